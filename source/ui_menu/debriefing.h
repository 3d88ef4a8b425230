#pragma once
// The debriefing: one record of the player's current mission, from the task assignment to
// the end of the flight; the points and rank it earns the current pilot, the campaign's
// tour of duty and the debriefing page over the debriefing camera's view.

struct entity;

struct debriefing_destroyed_entity
{
	int type;
	int sub_type;
	int friendly_count;
	int enemy_count;
	debriefing_destroyed_entity *next;
};

struct debriefing_record
{
	int task_type;
	entity *killer;
	entity *task;
	float flight_time;          // seconds
	float rating;               // 0 to 1
	int active;
	int finished;
	int player_killed;
	int result;
	int estimated_time;         // milliseconds
	int enemy_kills;
	int friendly_kills;
	int points;
	int pass_percentage;
	int difficulty;
	int task_losses;
	int objective_less;
	entity *objective;
	debriefing_destroyed_entity *destroyed;
};

extern debriefing_record debriefing;

void start_mission_debriefing(entity *task);
void update_debriefing_flight_time(void);
// the estimated time from the gunship along its route to the route's end (waypoint stepping)
void set_debriefing_estimated_time(int milliseconds);
void add_debriefing_destroyed_entity(entity *en);
// The player's gunship went down; the killer is none when the player crashed.
void set_debriefing_player_killed(entity *killer);
// An entity that goes leaves no pointer in the record.
void forget_debriefing_entity(entity *en);
void finish_mission_debriefing(entity *task, float rating, int result);
void apply_mission_debriefing(void);

// trunc (level x rating x 100 + enemy x 10 - friendly x 1000), never below 0
int get_mission_points(int task_level, float rating, int enemy_kills, int friendly_kills);
// Whether the debriefing reaches the pilot's log: the campaign always, dynamic missions
// without the infinite weapons, infinite fuel and invulnerable options.
int get_debriefing_counts(void);
int get_tour_of_duty_bonus(void);

void update_tour_of_duty(void);
// 1 when the tour of duty ran out now and the pilot was relieved.
int check_tour_of_duty_expired(void);

void draw_debriefing_page(void);
void set_debriefing_view_flag(void);
int get_debriefing_view_flag(void);

// The texts the page shows, exposed so the page can be checked without a screen.
enum debriefing_page_rows
{
	DEBRIEFING_ROW_MISSION,
	DEBRIEFING_ROW_RATING,
	DEBRIEFING_ROW_OBJECTIVE,
	DEBRIEFING_ROW_DIFFICULTY,
	DEBRIEFING_ROW_FLIGHT_TIME,
	DEBRIEFING_ROW_TARGETS,
	DEBRIEFING_ROW_FRIENDLY_FIRE,
	DEBRIEFING_ROW_LOSSES,
	DEBRIEFING_ROW_POINTS,
	DEBRIEFING_ROW_TIME_BONUS,
	NUM_DEBRIEFING_PAGE_ROWS
};

extern const char *debriefing_page_row_names[NUM_DEBRIEFING_PAGE_ROWS + 1];

// The value text of a row, "" when the row is not shown.
void get_debriefing_row_value(int row, char *text, int size);

// The start-up hands the modules below the front end the debriefing and the pilot records.
void install_front_end_records(void);
