#pragma once
// The force entity: the campaign organisation of one side, a child of the session's
// LIST_TYPE_FORCE. It heads the side's keysites, groups, pilots, regeneration points and
// frontline sectors, and keeps the side's attitude, its task generation settings and
// counts, its campaign criteria, its hardware counts by category and the objective
// sector figures. Application thread only.

#include "source/entity/special/force/force_names.h"
#include "source/entity/special/task/task_names.h"

struct entity;

enum campaign_criteria_results
{
	CAMPAIGN_CRITERIA_RESULT_NONE,
	CAMPAIGN_CRITERIA_RESULT_FAIL,
	CAMPAIGN_CRITERIA_RESULT_SUCCESS,
	CAMPAIGN_CRITERIA_RESULT_STALEMATE,
	NUM_CAMPAIGN_CRITERIA_RESULTS
};

extern const char *campaign_criteria_result_names[NUM_CAMPAIGN_CRITERIA_RESULTS + 1];

struct campaign_criteria_type
{
	int criteria_type;
	int valid;
	int result;
	int rank_points;
	int experience_points;
	int *rank_variable;
	int *experience_variable;
	int value1;   // the required count
	int value2;   // the current count
	int value3;
	int value4;
	campaign_criteria_type *next;
};

struct force_task_generation_row
{
	int valid;                  // the task type is enabled for this side
	float first_value;
	float frequency;            // the campaign gives it in percent
	float urgency;              // likewise
	int created;
	int completed;
	int failed;
};

struct force_hardware_counts
{
	int landing_capacity;
	int destroyed;
	int present;
	int reserve;
};

void overload_force_functions(void);
void overload_force_message_responses(void);

// The session's force of the side; none without a session or such a force.
entity *get_local_force_entity(int side);

// Set by every force creation and never cleared.
extern int forces_exist;

void add_entity_to_force_info(entity *force, entity *en);
void remove_entity_from_force_info(entity *force, entity *en);
void return_entity_to_force_reserve(entity *force, entity *en);
void update_force_percentages(void);

// The counts of a category; 0 for a category outside the table.
int get_force_hardware_counts(entity *force, int category, force_hardware_counts *counts);
// One more of the category destroyed: the new count, or -1 for a category outside the table.
int add_force_hardware_destroyed(entity *force, int category);
void set_force_hardware_reserve(entity *force, int category, int reserve);
void add_force_landing_capacity(entity *force, int category, int count);
// Every category's landing capacity to 0, before the landing sites count themselves in
// again.
void clear_force_landing_capacity(entity *force);

force_task_generation_row *get_force_task_generation_row(entity *force, int task_type);
// A TASK_GENERATION item of a campaign: enables the task type with its three values, the
// last two given in percent.
void set_force_task_generation_row(entity *force, int task_type, float first_value, float frequency_percent, float urgency_percent);

// A new active criterion at the head of the force's list.
campaign_criteria_type *add_force_campaign_criteria(entity *force, int criteria_type, int value1, int value2, int value3, int value4,
	int result, int experience_points, int rank_points, int *experience_variable, int *rank_variable);
campaign_criteria_type *get_force_campaign_criteria(entity *force);
