#pragma once
// The campaign result screen: who won a campaign, how long it lasted and how the forces
// stand, why a client's connection ended, or the deathmatch scores.

struct entity;
struct ui_object;

// What the callers pass: 2 and 4 end a campaign (4 when a side ran out of resources), 3
// the server ended this client's connection, 5 refused or lost it, 6 the player quit the
// campaign, 7 the tour of duty ran out.
enum campaign_result_kinds
{
	CAMPAIGN_RESULT_NONE,
	CAMPAIGN_RESULT_KEEP_TITLE,
	CAMPAIGN_RESULT_CAMPAIGN_OVER,
	CAMPAIGN_RESULT_SERVER_TERMINATED,
	CAMPAIGN_RESULT_NO_RESOURCES,
	CAMPAIGN_RESULT_SERVER_REJECTED,
	CAMPAIGN_RESULT_QUIT,
	CAMPAIGN_RESULT_RELIEVED_FROM_DUTY,
	NUM_CAMPAIGN_RESULT_KINDS
};

extern const char *campaign_result_kind_names[NUM_CAMPAIGN_RESULT_KINDS + 1];

// The screen's objects that a test or a caller looks at.
enum campaign_result_objects
{
	CAMPAIGN_RESULT_TITLE,
	CAMPAIGN_RESULT_SUBTITLE,
	CAMPAIGN_RESULT_OBJECTIVE_LINE,
	CAMPAIGN_RESULT_ALLIED_LINE,
	CAMPAIGN_RESULT_ENEMY_LINE,
	CAMPAIGN_RESULT_STRIP,
	CAMPAIGN_RESULT_TOUR_LINE,
	CAMPAIGN_RESULT_TIME_LINE,
	CAMPAIGN_RESULT_LEFT_SCORES,
	CAMPAIGN_RESULT_RIGHT_SCORES,
	NUM_CAMPAIGN_RESULT_OBJECTS
};

extern const char *campaign_result_object_names[NUM_CAMPAIGN_RESULT_OBJECTS + 1];

extern ui_object *campaign_result_screen;

void create_campaign_result_screen(void);
ui_object *get_campaign_result_object(int object);

// Fills the texts for the force (the player's side's, or the one whose criteria decided)
// and the kind; a campaign's end without a force changes nothing, the other endings
// need none.
void show_campaign_result_screen(entity *force, int result_kind);
// The words a dropped connection came with, shown under the title of kinds 3 and 5
// (none clears them); the next fill takes them.
void set_campaign_result_reason(const char *reason);
void push_campaign_result_screen(void);

// "Time in Campaign: ..." with the day and hour plurals of the counts.
const char *get_campaign_time_format(int days, int hours);
// The player's side's and the other side's whole percentages; they add up to 100.
void get_campaign_result_percentages(float share, int force_is_players, int *allied, int *enemy);
