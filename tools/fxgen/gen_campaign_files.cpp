// The demo map's campaign files and the briefing templates.

#include "tools/fxgen/gen_campaign_files.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/task/task_names.h"
#include "source/global/game_state.h"
#include "tools/fxgen/generator.h"
#include "tools/fxgen/gen_campaign_world.h"
#include "tools/fxgen/gen_terrain_world.h"

// The bases' names the campaign files give and the world's keysites carry.
const char *const generated_airfield_names[2] = {"Airfield 1", "Airfield 2"};
const char *const generated_rear_base_names[2] = {"Blue Rear Base", "Red Rear Base"};

namespace {

struct campaign_kind
{
	int game_type;
	const char *file_name;
	const char *title;
	const char *tour_of_duty;   // hours of a tour
	int frontline_groups;       // the largest frontline group; 0 for none
	int auto_assign_gunship;    // the player is put in a gunship of his side at the flight's start
};

const campaign_kind campaign_kinds[] = {
	{GAME_TYPE_FREE_FLIGHT, "campaign\\freeflt.FRE", "Free Flight", "2", 0, 1},
	{GAME_TYPE_DYNAMIC_MISSIONS, "campaign\\missions.SGL", "Missions: Valley Front", "24", 4, 0},
	{GAME_TYPE_DYNAMIC_CAMPAIGN, "campaign\\campaign.CMP", "Campaign: Valley Front", "24", 4, 0},
	{GAME_TYPE_DEMO, "campaign\\demo.DEM", "Demo: Valley Front", "1", 4, 0},
	{GAME_TYPE_SPECIAL, "campaign\\special.DMO", "Multiplayer: Valley Front", "4", 4, 1},
};

int is_landing_route_task(int type)
{
	return type == TASK_LANDING || type == TASK_LANDING_HOLDING || type == TASK_TAKEOFF || type == TASK_TAKEOFF_HOLDING;
}

const campaign_kind *find_kind(int game_type)
{
	for (const campaign_kind &k : campaign_kinds)
		if (k.game_type == game_type)
			return &k;
	return nullptr;
}

const char *member_name(int group_type, int side)
{
	const group_data_record &g = group_database[group_type];
	return entity_sub_type_aircraft_names[side == 1 ? g.blue_member_sub_type : g.red_member_sub_type];
}

void add(std::string *text, const char *format, ...) __attribute__((format(printf, 2, 3)));
void add(std::string *text, const char *format, ...)
{
	char line[512];
	va_list args;
	va_start(args, format);
	std::vsnprintf(line, sizeof line, format, args);
	va_end(args);
	*text += line;
}

void generate_campaign_files(const generator_context &context)
{
	const std::string folder = context.common_folder + "/maps/map1";
	for (const campaign_kind &k : campaign_kinds)
	{
		std::string name = k.file_name;
		for (char &c : name)
			c = c == '\\' ? '/' : c;
		write_file_text(folder + "/" + name, build_campaign_file_text(k.game_type));
	}
	write_file_text(folder + "/campaign/briefing.dat", build_briefing_text());
}

}  // namespace

std::string get_generated_campaign_file_name(int game_type)
{
	const campaign_kind *k = find_kind(game_type);
	return k ? k->file_name : "";
}

std::string build_campaign_file_text(int game_type)
{
	const campaign_kind *k = find_kind(game_type);
	if (!k)
		return "";
	const char *sides[3] = {"SIDE_NEUTRAL", "SIDE_BLUE_FORCE", "SIDE_RED_FORCE"};
	const char *colours[3] = {"COL_BLACK", "COL_BLUE_FORCE", "COL_RED_FORCE"};
	const char *bases[3] = {"", "Blue Airbase", "Red Airbase"};
	const char *farps[3] = {"", "Blue FARP", "Red FARP"};
	const char *gunship_pads[3] = {"", "Blue Gunship Pad", "Red Gunship Pad"};
	std::string t;
	t += "//////// The demo map's campaign of this game type, file names relative to the map folder\n";
	add(&t, ":START\n:TITLE %s\n:WARZONE_NAME map1\n", k->title);
	add(&t, ":CAMPAIGN_DATA\n:FILENAME campaign\\sides.psd\n:FILENAME campaign\\populate.dat\n");
	add(&t, ":MAP_X_SIZE %d\n:MAP_Z_SIZE %d\n:MAP_SECTOR_SIZE %d\n", DEMO_MAP_SECTORS, DEMO_MAP_SECTORS, DEMO_MAP_SECTOR_SIZE);
	add(&t, ":FILENAME campaign\\keysite.dat\n");
	for (int side : {1, 2})
		add(&t, ":FACTION :SIDE %s :COLOUR %s\n", sides[side], colours[side]);
	add(&t, "\n:DATE 14 6 2001\n:TIME 9 30 0\n:TOUR_OF_DUTY :HOURS %s\n", k->tour_of_duty);
	// the rain cell starts in a corner, away from the middle where a flight opens
	add(&t, ":WEATHER :POSITION %d 0 %d :VELOCITY 2 0 1 :RADIUS 20000\n", DEMO_MAP_SIZE / 8, DEMO_MAP_SIZE / 8);
	// the demo is watched through the camera; every other game puts the player in a gunship
	if (k->auto_assign_gunship)
		add(&t, ":AUTO_ASSIGN_GUNSHIP 1\n");
	if (game_type == GAME_TYPE_DEMO)
		add(&t, ":OPTION_INVULNERABLE 1\n:OPTION_INFINITE_WEAPONS 1\n");
	if (game_type == GAME_TYPE_FREE_FLIGHT)
		add(&t, ":OPTION_SUPPRESS_AI_FIRE 1\n:OPTION_INFINITE_FUEL 1\n");
	for (int side : {1, 2})
	{
		add(&t, "\n:FACTION :SIDE %s :COLOUR %s :ATTITUDE %s\n", sides[side], colours[side], side == 1 ? "FORCE_ATTITUDE_NORMAL" : "FORCE_ATTITUDE_AGGRESSIVE");
		add(&t, ":REGEN_FREQUENCY 1.0\n");
		add(&t, ":HARDWARE_RESERVES\n:TYPE ARMED_HELICOPTER :COUNT 12\n:TYPE UNARMED_HELICOPTER :COUNT 6\n:TYPE ARMED_ROUTED_VEHICLE :COUNT 40\n");
		if (game_type != GAME_TYPE_FREE_FLIGHT)
		{
			// every task goes through the side's rows: a type left out is never made, so the
			// whole war needs every type but the landing routes' own
			add(&t, ":TASK_GENERATION\n");
			for (int type = TASK_NOTHING + 1; type < NUM_ENTITY_SUB_TYPE_TASKS; type++)
				if (!is_landing_route_task(type))
					add(&t, ":TYPE %s 1.0 50 50\n", entity_sub_type_task_names[type]);
			// a side wins holding 90 percent of all hardware (a met criterion decides at once,
			// so a side's defeat is the other's win)
			add(&t, ":CAMPAIGN_CRITERIA\n:CRITERIA BALANCE_OF_POWER :COUNT 90 :RESULT CAMPAIGN_CRITERIA_RESULT_SUCCESS\n");
			add(&t, ":CRITERIA TIME_DURATION :COUNT %d :RESULT CAMPAIGN_CRITERIA_RESULT_STALEMATE\n", 3600 * std::atoi(k->tour_of_duty));
		}
		else
		{
			// no war, only the player's own task: recon from his base, a visit when his
			// gunship has none; a type left out is never made
			add(&t, ":TASK_GENERATION\n:TYPE %s 1.0 50 50\n:TYPE %s 1.0 50 50\n", entity_sub_type_task_names[TASK_RECON],
				entity_sub_type_task_names[TASK_VISIT]);
		}
		// ground forces along the front first
		if (k->frontline_groups > 0)
			add(&t, ":FRONTLINE_FORCES %d\n", k->frontline_groups);
		// the airbase: the side's gunships (the player's among them) and transports on its pads
		add(&t, ":KEYSITE KEYSITE_AIRBASE :NAME %s\n:TYPE LANDING_HELICOPTER :AMMO_SUPPLIES 100.0 :FUEL_SUPPLIES 100.0\n", bases[side]);
		add(&t, ":CREATE_MEMBERS :GROUP GROUP_ATTACK_HELICOPTER :MEMBER %s :COUNT 3\n", member_name(GROUP_ATTACK_HELICOPTER, side));
		add(&t, ":CREATE_MEMBERS :GROUP GROUP_MEDIUM_LIFT_TRANSPORT_HELICOPTER :MEMBER %s :COUNT 2\n",
			member_name(GROUP_MEDIUM_LIFT_TRANSPORT_HELICOPTER, side));
		// the player starts from his own side's airbase, a Falxon's pilot from the blue, a
		// Drask's from the red (the reader passes over the other side's)
		add(&t, ":START_BASE\n");
		add(&t, ":KEYSITE KEYSITE_FARP :NAME %s\n:TYPE LANDING_HELICOPTER :AMMO_SUPPLIES 100.0 :FUEL_SUPPLIES 100.0\n", farps[side]);
		add(&t, ":CREATE_MEMBERS :GROUP GROUP_ATTACK_ASSAULT_HELICOPTER :MEMBER %s :COUNT 2\n", member_name(GROUP_ATTACK_ASSAULT_HELICOPTER, side));
		// scouts near the front take the reconnaissance, leaving the gunships free to strike
		add(&t, ":CREATE_MEMBERS :GROUP GROUP_RECON_ATTACK_HELICOPTER :MEMBER %s :COUNT 2\n", member_name(GROUP_RECON_ATTACK_HELICOPTER, side));
		// the second airbase's runway: single fixed wing for the patrols, interceptions and
		// strikes beside the helicopters (each a flight of its own, so that the first
		// reconnaissance does not take them all), and on its pads heavy-lift helicopters for
		// troop insertions and a gunship pair
		if (game_type != GAME_TYPE_FREE_FLIGHT)
		{
			add(&t, ":KEYSITE KEYSITE_AIRBASE :NAME %s\n:TYPE LANDING_FIXED_WING :AMMO_SUPPLIES 100.0 :FUEL_SUPPLIES 100.0\n",
				generated_airfield_names[side - 1]);
			const int groups[][2] = {{GROUP_MULTI_ROLE_FIGHTER, 1}, {GROUP_MULTI_ROLE_FIGHTER, 1}, {GROUP_MULTI_ROLE_FIGHTER, 1},
				{GROUP_MULTI_ROLE_FIGHTER, 1}, {GROUP_CLOSE_AIR_SUPPORT_AIRCRAFT, 1}, {GROUP_CLOSE_AIR_SUPPORT_AIRCRAFT, 1},
				{GROUP_CLOSE_AIR_SUPPORT_AIRCRAFT, 1}, {GROUP_CLOSE_AIR_SUPPORT_AIRCRAFT, 1}, {GROUP_HEAVY_LIFT_TRANSPORT_HELICOPTER, 2},
				{GROUP_ATTACK_HELICOPTER, 2}};
			for (const auto &g : groups)
				add(&t, ":CREATE_MEMBERS :GROUP %s :MEMBER %s :COUNT %d\n", entity_sub_type_group_names[g[0]], member_name(g[0], side), g[1]);
		}
		// the rear base: two gunship pairs on guard, too far from the front to be sent there
		add(&t, ":KEYSITE KEYSITE_AIRBASE :NAME %s\n:TYPE LANDING_HELICOPTER :AMMO_SUPPLIES 100.0 :FUEL_SUPPLIES 100.0\n", generated_rear_base_names[side - 1]);
		for (int pair = 0; pair < 2; pair++)
			add(&t, ":CREATE_MEMBERS :GROUP GROUP_ATTACK_HELICOPTER :MEMBER %s :COUNT 2\n", member_name(GROUP_ATTACK_HELICOPTER, side));
		// the gunship pad: free gunships a player takes when his own is lost
		add(&t, ":KEYSITE KEYSITE_SPECIAL :NAME %s\n:TYPE LANDING_HELICOPTER :AMMO_SUPPLIES 100.0 :FUEL_SUPPLIES 100.0\n", gunship_pads[side]);
		add(&t, ":CREATE_MEMBERS :GROUP GROUP_ATTACK_HELICOPTER :MEMBER %s :COUNT 2\n", member_name(GROUP_ATTACK_HELICOPTER, side));
	}
	add(&t, "\n:PLANNER_DATA :POSITION %d %d :ZOOM 1\n:END\n", DEMO_MAP_SIZE / 2, DEMO_MAP_SIZE / 2);
	return t;
}

std::string build_briefing_text(void)
{
	std::string t = "//////// The briefing templates of every task type - thread texts (own side, other side), mission, two notes\n";
	for (int type = 0; type < NUM_ENTITY_SUB_TYPE_TASKS; type++)
	{
		const char *name = entity_sub_type_task_names[type];
		add(&t, ":TYPE %s\n", name);
		add(&t, ":BRIEFING_ALLIED_CAUSE_TEXT MISSION follows our task in SECTOR\n");
		add(&t, ":BRIEFING_ENEMY_CAUSE_TEXT MISSION answers the enemy's task in SECTOR\n");
		add(&t, ":BRIEFING_EFFECT_TEXT MISSION - fly to SECTOR and carry out the task\n");
		add(&t, ":DEBRIEFING_TEXT Keep to the route and report on arrival\n");
		add(&t, ":SHORT_TEXT_START Expect resistance near the front line\n");
	}
	t += ":END\n";
	return t;
}

FXGEN_REGISTER("campaign files", 46, generate_campaign_files);
