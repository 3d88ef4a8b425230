/*
 * Holds the table through which other modules reach the pilot's log, the debriefing and the
 * campaign result screens. Until functions are installed, and again after null is passed, its
 * entries are defaults that do nothing or return a neutral value. Installing overlays the non-null
 * members on those defaults, so callers can call through the table without a null test.
 */
#include "source/global/front_end_records.h"
#include "engine/system/hook_registry.h"

namespace
{
const char *no_pilot_name(void)
{
	// An empty string and not null, so the name can be used as text without a test.
	return "";
}

const char *no_rank_name(int)
{
	// Unlike the pilot's name this is null, so a caller must test a rank name before using it as
	// text.
	return nullptr;
}

void no_entity(entity *) {}
void nothing(void) {}
int not_expired(void)
{
	return 0;
}

int no_rank(int)
{
	return 0;
}

void no_count(int) {}
void no_result(entity *, int) {}
void no_time(int, int) {}

// Each member of the table needs a line here. One left out would be null without any error, and a
// call through it would crash. Designated initialisers must also follow the order in which the
// struct declares its members.
const front_end_record_functions defaults = {
	.get_current_player_log_name = no_pilot_name,
	.get_rank_name = no_rank_name,
	.start_mission_debriefing = no_entity,
	.update_debriefing_flight_time = nothing,
	.set_debriefing_player_killed = no_entity,
	.forget_debriefing_entity = no_entity,
	.apply_mission_debriefing = nothing,
	.draw_debriefing_page = nothing,
	.update_tour_of_duty = nothing,
	.check_tour_of_duty_expired = not_expired,
	.get_current_player_log_rank = no_rank,
	.add_player_log_campaign_won = no_count,
	.add_player_log_campaign_lost = no_count,
	.set_debriefing_estimated_time = no_count,
	.show_campaign_result_screen = no_result,
	.push_campaign_result_screen = nothing,
	.add_player_log_waypoint_time = no_time,
};
front_end_record_functions installed = defaults;
REGISTER_HOOK_TABLE_WITH_DEFAULTS(installed, defaults, "front end records");
}

void set_front_end_record_functions(const front_end_record_functions *functions)
{
	// Starts afresh each time: two partial tables installed one after the other do not add up, and
	// only the second one's members stay. A new member of the struct needs its own test and copy
	// below, or its default stays in force for good.
	installed = defaults;
	if (!functions)
		return;
	if (functions->get_current_player_log_name)
		installed.get_current_player_log_name = functions->get_current_player_log_name;
	if (functions->show_campaign_result_screen)
		installed.show_campaign_result_screen = functions->show_campaign_result_screen;
	if (functions->push_campaign_result_screen)
		installed.push_campaign_result_screen = functions->push_campaign_result_screen;
	if (functions->get_rank_name)
		installed.get_rank_name = functions->get_rank_name;
	if (functions->start_mission_debriefing)
		installed.start_mission_debriefing = functions->start_mission_debriefing;
	if (functions->update_debriefing_flight_time)
		installed.update_debriefing_flight_time = functions->update_debriefing_flight_time;
	if (functions->set_debriefing_player_killed)
		installed.set_debriefing_player_killed = functions->set_debriefing_player_killed;
	if (functions->forget_debriefing_entity)
		installed.forget_debriefing_entity = functions->forget_debriefing_entity;
	if (functions->apply_mission_debriefing)
		installed.apply_mission_debriefing = functions->apply_mission_debriefing;
	if (functions->draw_debriefing_page)
		installed.draw_debriefing_page = functions->draw_debriefing_page;
	if (functions->update_tour_of_duty)
		installed.update_tour_of_duty = functions->update_tour_of_duty;
	if (functions->check_tour_of_duty_expired)
		installed.check_tour_of_duty_expired = functions->check_tour_of_duty_expired;
	if (functions->get_current_player_log_rank)
		installed.get_current_player_log_rank = functions->get_current_player_log_rank;
	if (functions->add_player_log_campaign_won)
		installed.add_player_log_campaign_won = functions->add_player_log_campaign_won;
	if (functions->add_player_log_campaign_lost)
		installed.add_player_log_campaign_lost = functions->add_player_log_campaign_lost;
	if (functions->add_player_log_waypoint_time)
		installed.add_player_log_waypoint_time = functions->add_player_log_waypoint_time;
	if (functions->set_debriefing_estimated_time)
		installed.set_debriefing_estimated_time = functions->set_debriefing_estimated_time;
}

const front_end_record_functions &get_front_end_record_functions(void)
{
	// A reference to the live table and not a copy, so its contents change with the next
	// installation.
	return installed;
}
