#pragma once
// The pilot records and the debriefing as the modules below the front end see them: the
// current pilot's name, the rank names, and the debriefing of the player's mission. The
// start-up installs the front end's functions; until then there is no pilot and no
// debriefing, and every call does nothing.

struct entity;

struct front_end_record_functions
{
	const char *(*get_current_player_log_name)(void);   // "" without a pilot
	const char *(*get_rank_name)(int rank);             // none for no rank
	void (*start_mission_debriefing)(entity *task);
	void (*update_debriefing_flight_time)(void);
	void (*set_debriefing_player_killed)(entity *killer);
	void (*forget_debriefing_entity)(entity *en);
	void (*apply_mission_debriefing)(void);
	void (*draw_debriefing_page)(void);
	void (*update_tour_of_duty)(void);
	int (*check_tour_of_duty_expired)(void);
	int (*get_current_player_log_rank)(int gunship_type);   // 0 without a pilot
	// the current pilot's tours: a campaign ended won or lost in the gunship type
	void (*add_player_log_campaign_won)(int gunship_type);
	void (*add_player_log_campaign_lost)(int gunship_type);
	// the estimated time (milliseconds) from the gunship along its route to the route's end
	void (*set_debriefing_estimated_time)(int milliseconds);
	// the campaign result screen filled for a force and a result kind, and shown
	void (*show_campaign_result_screen)(entity *force, int result_kind);
	void (*push_campaign_result_screen)(void);
	// a waypoint's time (milliseconds) reached by the player's gunship, into the current
	// pilot's flight time for the gunship type
	void (*add_player_log_waypoint_time)(int gunship_type, int milliseconds);
};

// Null restores the defaults; a null member keeps its default.
void set_front_end_record_functions(const front_end_record_functions *functions);
const front_end_record_functions &get_front_end_record_functions(void);
