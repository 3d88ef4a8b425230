#pragma once
// The force's judgement and reactions: its 5-second server update (the balance of power
// and the campaign criteria, which end the campaign on a decisive result), its message
// responses (counting the criteria and reacting to what happens to the side) and the
// time-limit countdown over the view. Decisions are the server's, and are taken only
// while the game runs. Application thread only.

#include "source/entity/special/force/force.h"

struct entity;

enum campaign_criteria_types
{
	CAMPAIGN_CRITERIA_BALANCE_OF_POWER,
	CAMPAIGN_CRITERIA_CAPTURED_SECTORS,
	CAMPAIGN_CRITERIA_COMPLETED_TASKS,
	CAMPAIGN_CRITERIA_DESTROYED_ALLIED_OBJECTS,
	CAMPAIGN_CRITERIA_DESTROYED_ENEMY_OBJECTS,
	CAMPAIGN_CRITERIA_ENEMY_FIRED,
	CAMPAIGN_CRITERIA_FAILED_TASKS,
	CAMPAIGN_CRITERIA_INEFFICIENT_ALLIED_KEYSITES,
	CAMPAIGN_CRITERIA_INEFFICIENT_ENEMY_KEYSITES,
	CAMPAIGN_CRITERIA_LOST_SECTORS,
	CAMPAIGN_CRITERIA_REACHED_WAYPOINTS,
	CAMPAIGN_CRITERIA_SECTOR_REACHED,
	CAMPAIGN_CRITERIA_SURRENDERED_SIDES,
	CAMPAIGN_CRITERIA_TIME_DURATION,
	CAMPAIGN_CRITERIA_TIME_LIMIT,   // its file word is "NUM_CAMPAIGN_CRITERIAS"
	NUM_CAMPAIGN_CRITERIA_TYPES
};

extern const char *campaign_criteria_type_names[NUM_CAMPAIGN_CRITERIA_TYPES + 1];

enum
{
	FORCE_UPDATE_PERIOD = 5,
	// the 3D object of a destroyed-objects criterion that counts any object
	CAMPAIGN_CRITERIA_ANY_OBJECT = 1469,
	NUM_FORCE_REACTIONS = 5,
};

// The reactions: a row's task type and its weight for each attitude (lower: likelier).
extern const int force_reaction_task_types[NUM_FORCE_REACTIONS];
extern const float force_reaction_weights[NUM_FORCE_REACTIONS][NUM_FORCE_ATTITUDES];

// The first criterion of the type whose value 3 is the identifier (-1: any), or none.
campaign_criteria_type *get_force_campaign_criteria(entity *force, int criteria_type, int identifier);

// The captured-sectors count set to the objective sectors the side holds.
void count_captured_objective_sectors(int side);

// Whether a criterion is met now (a balance-of-power criterion is counted first).
int is_force_campaign_criterion_met(entity *force, campaign_criteria_type *criterion);
// The result of the force's criteria: CAMPAIGN_CRITERIA_RESULT_NONE unless decisive; the
// criterion that decided is stored when there is one.
int evaluate_force_campaign_criteria(entity *force, campaign_criteria_type **chosen);

void update_force_server(entity *force);
void overload_force_update_message_responses(void);

// The reaction of the lowest score: each row's suitability (0 a perfect match), drawn
// at 0.75 to 1.25 of itself, times the row's weight for the attitude. A group type
// without attack power scores the most in every row, so the first row results.
int choose_force_reaction_row(int attitude, const int *suitability, int no_attack_power);
int choose_force_reaction(entity *force, entity *en, entity *other);
int choose_force_fallback_reaction(entity *force, entity *en, entity *other);
void perform_force_reaction(entity *force, entity *en, entity *other, int message);

// The seconds left of the player's force's time limit at the session's elapsed time.
int get_force_time_limit_remaining(entity *force);
void draw_force_time_limit_countdown(void);
