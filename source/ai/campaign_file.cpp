// The campaign file loader and the saved games it resumes.

#include "source/ai/campaign_file.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "engine/3d/3d_object_names.h"
#include "engine/system/byte_reader.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "source/ai/ai_system.h"
#include "source/ai/ai_warnings.h"
#include "source/ai/faction.h"
#include "source/ai/frontline.h"
#include "source/ai/keysite_route_file.h"
#include "source/ai/population_file.h"
#include "source/ai/route_network.h"
#include "source/ai/sector_side_map.h"
#include "source/ai/task_assignment.h"
#include "source/ai/task_generation.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/mobile/mobile.h"
#include "source/entity/mobile/vehicle/vehicle.h"
#include "source/entity/special/bridge/bridge.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/session/session.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/waypoint/waypoint_database.h"
#include "source/entity/special/waypoint/waypoint_names.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_session.h"
#include "source/entity/system/en_world.h"
#include "source/entity/system/entity.h"
#include "source/global/dynamics_options.h"
#include "source/global/front_end_sessions.h"
#include "source/global_options.h"
#include "source/misc/file_tag.h"
#include "source/global/planner_access.h"

namespace
{

// The campaign criteria of the files, in the force's numbering.
const char *campaign_criteria_names[] = {"BALANCE_OF_POWER", "CAPTURED_SECTORS", "COMPLETED_TASKS", "DESTROYED_ALLIED_OBJECTS",
	"DESTROYED_ENEMY_OBJECTS", "ENEMY_FIRED", "FAILED_TASKS", "INEFFICIENT_ALLIED_KEYSITES", "INEFFICIENT_ENEMY_KEYSITES", "LOST_SECTORS",
	"REACHED_WAYPOINTS", "SECTOR_REACHED", "SURRENDERED_SIDES", "TIME_DURATION", nullptr};
// The values are indices into campaign_criteria_names, as read_enum returns them, so both lists
// must keep the same order. The number goes on unchanged to add_force_campaign_criteria.
enum
{
	CRITERIA_BALANCE_OF_POWER, CRITERIA_CAPTURED_SECTORS, CRITERIA_COMPLETED_TASKS, CRITERIA_DESTROYED_ALLIED_OBJECTS,
	CRITERIA_DESTROYED_ENEMY_OBJECTS, CRITERIA_ENEMY_FIRED, CRITERIA_FAILED_TASKS, CRITERIA_INEFFICIENT_ALLIED_KEYSITES,
	CRITERIA_INEFFICIENT_ENEMY_KEYSITES, CRITERIA_LOST_SECTORS, CRITERIA_REACHED_WAYPOINTS, CRITERIA_SECTOR_REACHED,
	CRITERIA_SURRENDERED_SIDES, CRITERIA_TIME_DURATION, NUM_CAMPAIGN_CRITERIAS
};

// The force colours the campaign files name; the loader passes the index to the force.
const char *campaign_colour_names[] = {"COL_BLACK", "COL_WHITE", "COL_RED_FORCE", "COL_BLUE_FORCE", nullptr};
// Counts the names without the closing null; save_campaign_game also uses it as the limit for a
// colour it may write.
enum { NUM_CAMPAIGN_COLOURS = 4 };

// Outlives a single parse: the file names are needed again by save_campaign_game, and the other
// values are read through the get_campaign functions. The three entity pointers are the cursor of
// the reading: each later tag works on the force, keysite and group member that earlier tags left
// here. The entities belong to the entity system, not to this structure.
struct loader_state
{
	std::string folder, sector_map, population, keysite_routes;
	entity *force = nullptr, *keysite = nullptr, *member = nullptr;
	// One bit per dynamics option, set by FLIGHT_DYNAMICS.
	int dynamics_override = 0;
	float regen_frequency[NUM_ENTITY_SIDES] = {1.0f, 1.0f, 1.0f};
	float planner_x = 0.0f, planner_z = 0.0f;
	int planner_zoom = 1;
	std::string error;
	bool saved_game_read = false;
	std::string path;   // the file being read, for the messages
};
loader_state state;

// Lives for one parse_campaign_file call. The keysite fields hold what the last KEYSITE tag
// described, until find_current_keysite looks the entity up.
struct file_state
{
	FILE *file;
	std::string folder, path;
	int faction_side = SIDE_NEUTRAL;
	int keysite_type = 0;
	char keysite_name[MAX_FILE_VALUE_LENGTH + 1] = {};
	float ammo = 0.0f, fuel = 0.0f;
	// Number of START_BASE tags on the player's side so far; read_start_base draws among them with
	// it.
	int start_bases = 0;
};

// parse_campaign_file does not call this, so names, cursor and dynamics bits carry over from one
// file to the next until reset_campaign_file_state is called.
void reset_state(void)
{
	state.folder.clear();
	state.sector_map.clear();
	state.population.clear();
	state.keysite_routes.clear();
	state.force = state.keysite = state.member = nullptr;
	state.dynamics_override = 0;
	state.regen_frequency[SIDE_BLUE_FORCE] = state.regen_frequency[SIDE_RED_FORCE] = 1.0f;
}

std::string in_folder(const file_state &f, const std::string &name)
{
	return f.folder + "\\" + name;
}

// A tag word that names a value: any tag serves, none is checked.
void skip_word(file_state &f)
{
	get_next_file_tag(f.file);
}

// The tag reader takes the last valid index rather than the count, hence the one less.
int read_enum(file_state &f, const char **names, int count)
{
	return get_next_file_enum(f.file, names, count - 1);
}

// The name must match exactly, case included. Table slots without a name are passed over, and a
// word found nowhere is a fatal error, not a default object.
int read_object(file_state &f)
{
	char word[MAX_FILE_VALUE_LENGTH + 1];
	get_next_file_word(f.file, word, sizeof word);
	for (int i = 0; i < OBJECT_3D_LAST; i++)
		if (object_3d_name_table[i].name && std::strcmp(object_3d_name_table[i].name, word) == 0)
			return i;
	report_fatal_error("FILE_TAG: unrecognised tag %s (%s)", word, f.path.c_str());
}

std::string read_text(file_state &f)
{
	char text[MAX_FILE_VALUE_LENGTH + 2];
	if (!get_next_file_string(f.file, text, sizeof text))
		return "";
	// the text begins after the tag's blank
	const char *start = text;
	while (*start == ' ' || *start == '\t')
		start++;
	std::string s(start);
	// The carriage return goes too, so that a file with CRLF line ends read without translation
	// gives the same names.
	while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
		s.pop_back();
	return s;
}

// Guards the tags that act on the current force; the tag's name is passed in just for the message.
entity *require_force(const char *tag)
{
	if (!state.force)
		report_fatal_error("PARSER: campaign load: %s before any FACTION (%s)", tag, state.path.c_str());
	return state.force;
}

// The end of the file reads as an unknown tag: the loop ends there with a warning.
int at_end(file_state &f, int tag)
{
	return tag == FILE_TAG_UNKNOWN && std::feof(f.file);
}

// The lookup is put off until a group or its members are created: a KEYSITE tag just notes type,
// name and supplies and clears state.keysite. The first creation after it finds the entity and
// stocks it, and later ones return at once with the same keysite.
void find_current_keysite(file_state &f)
{
	if (state.keysite)
		return;
	entity *force = require_force("CREATE_GROUP");
	for (entity *k = get_local_entity_first_child(force, LIST_TYPE_KEYSITE_FORCE); k; k = get_local_entity_child_succ(k, LIST_TYPE_KEYSITE_FORCE))
	{
		const char *name = get_local_entity_string(k, STRING_TYPE_KEYSITE_NAME);
		// Type, side and name must all agree, and the keysite must not be in use yet, so two
		// keysites of one name on different sides are told apart.
		if (get_local_entity_int_value(k, INT_TYPE_ENTITY_SUB_TYPE) == f.keysite_type && get_local_entity_int_value(k, INT_TYPE_IN_USE) == 0 &&
			get_local_entity_int_value(k, INT_TYPE_SIDE) == f.faction_side && name && std::strcmp(name, f.keysite_name) == 0)
		{
			state.keysite = k;
			set_local_entity_float_value(k, FLOAT_TYPE_AMMO_SUPPLY_LEVEL, f.ammo);
			set_local_entity_float_value(k, FLOAT_TYPE_FUEL_SUPPLY_LEVEL, f.fuel);
			return;
		}
	}
	// Groups without their keysite cannot be placed, so a name that matches nothing ends the load.
	report_fatal_error("PARSER: campaign load: Can't locate keysite %s (%s)", f.keysite_name, f.path.c_str());
}

// Builds the world the rest of the file works on. The items have a fixed order, and the optional
// ones are recognised by peeking at the next tag. Population and keysite routes both use FILENAME:
// before the map sizes it is the population file, after them the routes. save_campaign_game writes
// the same order and must change along with this.
void read_campaign_data(file_state &f)
{
	// 1. the planner's map
	state.planner_zoom = 1;
	state.planner_x = (maximum_map_x + 1.0f) * 0.5f;
	state.planner_z = (maximum_map_z + 1.0f) * 0.5f;
	// 2. and 3.
	skip_word(f);
	state.sector_map = read_text(f);
	if (check_next_file_tag(f.file) == FILE_TAG_FILENAME)
	{
		get_next_file_tag(f.file);
		state.population = read_text(f);
	}
	// 4. the map
	skip_word(f);
	const int x_sectors = get_next_file_int(f.file);
	skip_word(f);
	const int z_sectors = get_next_file_int(f.file);
	skip_word(f);
	const int sector_size = get_next_file_int(f.file);
	// The upper limits hold each side of the map to 4096 sectors and a sector to 65536 metres;
	// zero and negative sizes are refused too, before any of them reaches the map.
	if (x_sectors < 1 || z_sectors < 1 || sector_size < 1 || x_sectors > 4096 || z_sectors > 4096 || sector_size > 65536)
		report_fatal_error("PARSER: campaign load: map of %d x %d sectors of %d metres (%s)", x_sectors, z_sectors, sector_size, f.path.c_str());
	set_map_dimensions(x_sectors, z_sectors, sector_size);
	// Worked out again because set_map_dimensions has just changed the map's limits: the planner
	// starts at the centre of the new map, not of the former one.
	state.planner_x = (maximum_map_x + 1.0f) * 0.5f;
	state.planner_z = (maximum_map_z + 1.0f) * 0.5f;
	// 5.
	if (check_next_file_tag(f.file) == FILE_TAG_FILENAME)
	{
		get_next_file_tag(f.file);
		state.keysite_routes = read_text(f);
	}
	// 6. the local-only entities, formations and route networks
	create_campaign_local_only_entities(f.folder.c_str());
	initialise_campaign_ai_data();
	load_route_networks_in_folder(f.folder.c_str());
	load_city_names_in_folder(f.folder.c_str());
	// 7. the session
	if (!session_entity)
	{
		entity *session = create_local_entity(ENTITY_TYPE_SESSION, -1, ENTITY_ATTR_END);
		if (session)
		{
			create_session_ambient_sound_effects(session);
			randomise_session_weather(session);
		}
	}
	// 8. the forces
	while (check_next_file_tag(f.file) == FILE_TAG_FACTION)
	{
		get_next_file_tag(f.file);
		skip_word(f);
		const int side = read_enum(f, entity_side_names, NUM_ENTITY_SIDES);
		skip_word(f);
		const int colour = read_enum(f, campaign_colour_names, NUM_CAMPAIGN_COLOURS);
		// A side that already has its force keeps it, so a repeated side changes nothing.
		if (!get_local_force_entity(side))
			create_faction_force(side, colour);
	}
	// 9. the sector sides
	for (char &c : state.sector_map)
		c = (char)std::toupper((unsigned char)c);
	load_campaign_sector_sides(f.folder.c_str(), state.sector_map.c_str());
	// 10. to 13.
	set_route_node_sides();
	if (!state.population.empty())
		load_population_file(in_folder(f, state.population).c_str());
	if (!state.keysite_routes.empty())
		load_keysite_route_file_in_folder(in_folder(f, state.keysite_routes).c_str(), f.folder.c_str());
	// 14. to 16. other route networks
	struct { int tag; int slots[3]; void (*free_network)(void); } networks[] = {
		{FILE_TAG_AIR_NODE_ROUTE_DATA, {ROUTE_FILE_AIR_DATA, ROUTE_FILE_AIR_NODES, -1}, free_air_network},
		{FILE_TAG_ROAD_NODE_ROUTE_DATA, {ROUTE_FILE_ROAD_DATA, ROUTE_FILE_ROAD_NODES, ROUTE_FILE_ROAD_LINK_POINTS}, free_road_network},
		{FILE_TAG_SEA_NODE_ROUTE_DATA, {ROUTE_FILE_SEA_DATA, ROUTE_FILE_SEA_NODES, -1}, free_sea_network},
	};
	bool reload = false;
	for (const auto &n : networks)
		if (check_next_file_tag(f.file) == n.tag)
		{
			get_next_file_tag(f.file);
			const std::string base = read_text(f);
			for (int slot : n.slots)
				if (slot >= 0)
					set_route_file_name(slot, base.c_str());
			// The old network goes before the reload below, which is done once for all replaced
			// networks together.
			n.free_network();
			reload = true;
		}
	if (reload)
	{
		load_route_networks_in_folder(f.folder.c_str());
		// The reloaded nodes are new ones and have not had their sides set by the call above.
		set_route_node_sides();
	}
}

// Chooses the force that the following tags act on. The force itself must already exist from the
// campaign data; here it gets its attitude and its frontline.
void read_faction(file_state &f)
{
	skip_word(f);
	const int side = read_enum(f, entity_side_names, NUM_ENTITY_SIDES);
	skip_word(f);
	read_enum(f, campaign_colour_names, NUM_CAMPAIGN_COLOURS);   // the force keeps its own
	skip_word(f);
	const int attitude = read_enum(f, force_attitude_names, NUM_FORCE_ATTITUDES);
	entity *force = get_local_force_entity(side);
	if (!force)
		report_fatal_error("PARSER: campaign load: Undefined Faction %d (%s)", side, f.path.c_str());
	// Kept beside the force because find_current_keysite compares the side of each keysite with
	// it.
	f.faction_side = side;
	state.force = force;
	set_local_entity_int_value(force, INT_TYPE_FORCE_ATTITUDE, attitude);
	build_force_frontline(force);
}

// Reads a run of CRITERIA items for the current force. Which values follow depends on the type, so
// a new type needs its own case here unless it has a single number, which the default case reads.
void read_criteria(file_state &f)
{
	entity *force = require_force("CAMPAIGN_CRITERIA");
	while (check_next_file_tag(f.file) == FILE_TAG_CRITERIA)
	{
		get_next_file_tag(f.file);
		const int type = read_enum(f, campaign_criteria_names, NUM_CAMPAIGN_CRITERIAS);
		// The four values start at zero and unused ones stay so; v[1] is filled by none of the
		// cases. v[2] holds the index of a task, object, keysite or waypoint type where the
		// criterion has one, and a plain number for SECTOR_REACHED.
		int v[4] = {};
		// A value's tag word and its number are taken together, so the calls must stand in the
		// order of the file.
		auto word_int = [&f]() { skip_word(f); return get_next_file_int(f.file); };
		switch (type)
		{
		case CRITERIA_COMPLETED_TASKS:
		case CRITERIA_FAILED_TASKS:
			v[0] = word_int();
			skip_word(f);
			v[2] = read_enum(f, entity_sub_type_task_names, NUM_ENTITY_SUB_TYPE_TASKS);
			break;
		case CRITERIA_DESTROYED_ALLIED_OBJECTS:
		case CRITERIA_DESTROYED_ENEMY_OBJECTS:
			v[0] = word_int();
			skip_word(f);
			v[2] = read_object(f);
			break;
		case CRITERIA_INEFFICIENT_ALLIED_KEYSITES:
		case CRITERIA_INEFFICIENT_ENEMY_KEYSITES:
			v[0] = word_int();
			skip_word(f);
			v[2] = read_enum(f, entity_sub_type_keysite_names, NUM_ENTITY_SUB_TYPE_KEYSITES);
			break;
		case CRITERIA_REACHED_WAYPOINTS:
			v[0] = word_int();
			skip_word(f);
			v[2] = read_enum(f, entity_sub_type_waypoint_names, NUM_ENTITY_SUB_TYPE_WAYPOINTS);
			break;
		case CRITERIA_SECTOR_REACHED:
			v[0] = word_int();
			v[2] = word_int();
			v[3] = word_int();
			break;
		case CRITERIA_SURRENDERED_SIDES:
			break;
		default:
			v[0] = word_int();
			break;
		}
		int result = CAMPAIGN_CRITERIA_RESULT_NONE;
		// SURRENDERED_SIDES has neither a number nor a result in the file; reading a result here
		// would swallow the next tag.
		if (type != CRITERIA_SURRENDERED_SIDES)
		{
			skip_word(f);
			result = read_enum(f, campaign_criteria_result_names, NUM_CAMPAIGN_CRITERIA_RESULTS);
		}
		int experience = 0, rank = 0;
		// The points are optional, and so are the named variables that go with them; both pointers
		// stay null when the file gives none.
		int *experience_variable = nullptr, *rank_variable = nullptr;
		char name[MAX_FILE_VALUE_LENGTH + 1];
		if (check_next_file_tag(f.file) == FILE_TAG_EXPERIENCE_POINTS)
		{
			get_next_file_tag(f.file);
			experience = get_next_file_int(f.file);
			skip_word(f);
			get_next_file_word(f.file, name, sizeof name);
			experience_variable = get_file_tag_variable(name);
		}
		if (check_next_file_tag(f.file) == FILE_TAG_RANK_POINTS)
		{
			get_next_file_tag(f.file);
			rank = get_next_file_int(f.file);
			skip_word(f);
			get_next_file_word(f.file, name, sizeof name);
			rank_variable = get_file_tag_variable(name);
		}
		add_force_campaign_criteria(force, type, v[0], v[1], v[2], v[3], result, experience, rank, experience_variable, rank_variable);
	}
}

// Both names are read before the keysite is looked up, so the file stands behind this item when
// the lookup reports an error.
void read_create_group(file_state &f)
{
	skip_word(f);
	const int group_type = read_enum(f, entity_sub_type_group_names, NUM_ENTITY_SUB_TYPE_GROUPS);
	skip_word(f);
	const int formation = read_enum(f, formation_component_names, NUM_FORMATION_COMPONENT_TYPES);
	find_current_keysite(f);
	create_keysite_formation_group(state.keysite, state.force, group_type, formation, 1);
}

// Tells which name table a member's type is read from. The group type indexes the database
// unchecked, so it must come from read_enum.
bool aircraft_group(int group_type)
{
	const int type = group_database[group_type].member_entity_type;
	return type == ENTITY_TYPE_HELICOPTER || type == ENTITY_TYPE_FIXED_WING;
}

// Creates a group with its members and leaves the first member in state.member, where a following
// CREATE_TASK finds the group. Without a MOBILE_KEYSITE tag the members are created at the current
// keysite; with one, the keysite is tied to the group instead.
void read_create_members(file_state &f)
{
	skip_word(f);
	const int group_type = read_enum(f, entity_sub_type_group_names, NUM_ENTITY_SUB_TYPE_GROUPS);
	skip_word(f);
	const int sub_type = aircraft_group(group_type) ? read_enum(f, entity_sub_type_aircraft_names, NUM_ENTITY_SUB_TYPE_AIRCRAFT)
													: read_enum(f, entity_sub_type_vehicle_names, NUM_ENTITY_SUB_TYPE_VEHICLES);
	skip_word(f);
	const int count = get_next_file_int(f.file);
	find_current_keysite(f);
	entity *group = nullptr;
	if (check_next_file_tag(f.file) == FILE_TAG_MOBILE_KEYSITE)
	{
		get_next_file_tag(f.file);
		skip_word(f);
		const int formation = read_enum(f, formation_component_names, NUM_FORMATION_COMPONENT_TYPES);
		vec3d position;
		// The group is formed at the keysite's own position, so that the two are together when
		// they are linked.
		get_local_entity_vec3d(state.keysite, VEC3D_TYPE_POSITION, &position);
		group = create_mobile_formation_group(state.force, group_type, formation, count, get_local_entity_int_value(state.keysite, INT_TYPE_SIDE),
			&position, 1, 1);
		entity *first = group ? get_local_entity_first_child(group, LIST_TYPE_MEMBER) : nullptr;
		if (first)
		{
			// The keysite is taken off its present parent's list before it is put under the first
			// member, since one list link can hold one parent at a time.
			delete_local_entity_from_parents_child_list(state.keysite, LIST_TYPE_MOVEMENT_DEPENDENT);
			insert_local_entity_into_parents_child_list(state.keysite, LIST_TYPE_MOVEMENT_DEPENDENT, first, nullptr);
		}
		// Null when no group came about; read_create_task then warns and makes no task.
		state.member = first;
		return;
	}
	group = create_keysite_group_members(state.force, state.keysite, sub_type, group_type, count, 1);
	state.member = group ? get_local_entity_first_child(group, LIST_TYPE_MEMBER) : nullptr;
}

// The defaults stand for items the file leaves out. A criteria of 0 is replaced by the minimum
// radius when the waypoint entity is created.
struct scripted_waypoint
{
	int type = 0;
	vec3d position = {0.0f, 0.0f, 0.0f};
	float radius = 0.0f;
	int criteria = 0;
	int delta_time = 0;
};

// Reads the whole task before creating anything, then makes the task with its first waypoint as
// the route, hangs the waypoints under it in file order and hands it to the group of the last
// created members.
void read_create_task(file_state &f)
{
	skip_word(f);
	const int task_type = read_enum(f, entity_sub_type_task_names, NUM_ENTITY_SUB_TYPE_TASKS);
	skip_word(f);
	const int side = read_enum(f, entity_side_names, NUM_ENTITY_SIDES);
	skip_word(f);
	const int movement = read_enum(f, movement_type_names, NUM_MOVEMENT_TYPES);
	float times[3];
	for (float &t : times)
	{
		skip_word(f);
		t = get_next_file_float(f.file);
	}
	skip_word(f);
	skip_word(f);
	const int declared = get_next_file_int(f.file);
	// Checked before the count sizes the vector; a negative one would become a huge size.
	if (declared < 0 || declared > 1024)
		report_fatal_error("PARSER: campaign load: task of %d waypoints (%s)", declared, f.path.c_str());
	std::vector<scripted_waypoint> waypoints(declared);
	// items before the first TYPE, or past the declared count, fill nothing
	int current = -1;
	for (;;)
	{
		const int tag = get_next_file_tag(f.file);
		if (tag == FILE_TAG_TEXT_END || at_end(f, tag))
			break;
		// Made anew in each round, so what lands in it is forgotten; the values are still read
		// from the file, which keeps the tags in step.
		scripted_waypoint spare;
		scripted_waypoint &w = current >= 0 && current < declared ? waypoints[current] : spare;
		switch (tag)
		{
		case FILE_TAG_TYPE:
			// w was bound before the count moved on and still means the previous waypoint, so the
			// new one is looked up again for its type.
			current++;
			(current < declared ? waypoints[current] : spare).type = read_enum(f, entity_sub_type_waypoint_names, NUM_ENTITY_SUB_TYPE_WAYPOINTS);
			break;
		case FILE_TAG_POSITION:
			w.position.x = get_next_file_float(f.file);
			w.position.y = get_next_file_float(f.file);
			w.position.z = get_next_file_float(f.file);
			break;
		case FILE_TAG_RADIUS:
			w.radius = get_next_file_float(f.file);
			break;
		case FILE_TAG_CRITERIA:
		{
			const int criteria = read_enum(f, waypoint_criteria_names, NUM_WAYPOINT_CRITERIA_TYPES);
			// The first name, index 0, sets no bit; index 3 sets bit 2, the value 4. Several
			// CRITERIA items of one waypoint add up.
			if (criteria > 0)
				w.criteria |= 1 << (criteria - 1);
			break;
		}
		case FILE_TAG_DELTA_TIME:
			// Scaled by a thousand: 5 in the file is stored as 5000.
			w.delta_time = get_next_file_int(f.file) * 1000;
			break;
		default:
			break;
		}
	}
	// The smaller of the types read and the number declared: 3 declared with 2 TYPE items gives 2,
	// and 3 declared with 5 items gives 3. Declared waypoints that were not opened are not
	// created.
	const int opened = current + 1 < declared ? current + 1 : declared;
	entity *group = state.member ? get_local_entity_parent(state.member, LIST_TYPE_MEMBER) : nullptr;
	if (!group || opened < 1)
	{
		report_ai_warning("a scripted task of %s has %s", f.path.c_str(), group ? "no waypoints" : "no group to take it");
		return;
	}
	// The route holds one point and an end mark of -1 in each coordinate; the types likewise end
	// with their count.
	const vec3d route[2] = {waypoints[0].position, {-1.0f, -1.0f, -1.0f}};
	entity *const dependents[2] = {nullptr, nullptr};
	const int types[2] = {waypoints[0].type, NUM_ENTITY_SUB_TYPE_WAYPOINTS};
	const int formations[2] = {15, 0};
	entity *task = create_task(task_type, side, movement, nullptr, times[0], times[1], times[2], group, 10.0f, route, dependents, types,
		formations, 1, nullptr);
	if (!task)
		return;
	entity *previous = nullptr;
	for (int i = 0; i < opened; i++)
	{
		const scripted_waypoint &w = waypoints[i];
		const int entity_type = get_local_entity_type(state.member);
		// The previous waypoint is given as the predecessor, so the list under the task keeps the
		// order of the file. The first one has none.
		previous = create_local_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, task, ENTITY_ATTR_CHILD_PRED,
			LIST_TYPE_WAYPOINT, previous, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, w.type, ENTITY_ATTR_INT_VALUE, INT_TYPE_WAYPOINT_CRITERIA,
			w.criteria ? w.criteria : (int)CRITERIA_MIN_RADIUS, ENTITY_ATTR_INT_VALUE, INT_TYPE_WAYPOINT_FORMATION, 15, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_POSITION_TYPE, 0, ENTITY_ATTR_INT_VALUE, INT_TYPE_TERRAIN_CHECK, 1, ENTITY_ATTR_INT_VALUE, INT_TYPE_DELTA_TIME, w.delta_time,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_TIMER, w.delta_time, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, (double)w.position.x, (double)w.position.y,
			(double)w.position.z, ENTITY_ATTR_PTR_VALUE, PTR_TYPE_POSITION_ENTITY, nullptr, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_RADIUS,
			(double)w.radius, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_VELOCITY, (double)get_waypoint_database_velocity(w.type, entity_type),
			ENTITY_ATTR_END);
	}
	// Comes last, when the task's waypoints are all in place.
	assign_task_to_group(group, task, -1);
}

// Picks one of the player's marked keysites at random without knowing how many there are. The
// first finds a remainder of 0 and is taken; the second replaces it one time in two, the third one
// time in three. With even random values each of three ends at a third.
void read_start_base(file_state &f)
{
	// The current keysite must have been looked up by a group creation before this tag; right
	// after KEYSITE it is still null and the tag does nothing.
	if (!state.keysite || get_local_entity_int_value(state.keysite, INT_TYPE_SIDE) != global_options.player_side)
		return;
	f.start_bases++;
	if (!get_planner_functions().get_planner_base() || get_random_value() % f.start_bases == 0)
		get_planner_functions().set_planner_base(state.keysite);
}

// The saved game named by a description, unpacked into the world its campaign data made.
int read_saved_campaign(file_state &f)
{
	skip_word(f);
	const std::string folder = read_text(f);
	skip_word(f);
	const std::string name = read_text(f);
	const std::string path = folder + "\\" + name;
	FILE *file = open_file(path.c_str(), "rb");
	if (!file)
	{
		state.error = "Saved game " + path + " cannot be opened";
		report_ai_warning("%s", state.error.c_str());
		return 0;
	}
	std::vector<std::uint8_t> bytes;
	std::uint8_t block[65536];
	// Read in blocks until nothing more comes, so the size need not be known beforehand.
	for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;)
		bytes.insert(bytes.end(), block, block + n);
	std::fclose(file);
	// the stream goes into the world the description's campaign data made
	std::string error;
	if (!load_saved_game_bytes(bytes.data(), bytes.size(), global_options.version_number, &error))
	{
		state.error = "Saved game " + path + " cannot be loaded: " + error;
		report_ai_warning("%s", state.error.c_str());
		return 0;
	}
	state.saved_game_read = true;
	return 1;
}

void write_separator(FILE *file)
{
	// A full line of slashes, written as a comment, divides the parts of a description.
	write_file_comment(file, std::string(128, '/').c_str());
}

// The keysites' supply boxes travel in the stream: those the description's files made
// (a keysite in use outside a session's start) go, so that the saved ones take their
// places.
void drop_file_made_cargo(void)
{
	// The inner loop asks for the first child again after each removal, as the one it had is gone.
	// The keysite itself stays, so stepping on from it remains valid.
	for (entity *e = get_local_entity_list(); e; e = get_local_entity_succ(e))
		if (get_local_entity_type(e) == ENTITY_TYPE_KEYSITE)
			while (entity *cargo = get_local_entity_first_child(e, LIST_TYPE_CARGO))
				destroy_local_entity_family(cargo);
}

// The groups the description's files made (a keysite's buildings group) stay out of the
// stream, so the registries the stream brings back do not hold them: they are taken off
// before it is read and put back behind its groups, where they were, being the oldest.
struct registered_group
{
	entity *group;
	int list_type;
};

// The session's lists that groups are registered in; a further registry must be added here to be
// kept over a load.
const int group_registries[] = {LIST_TYPE_AIR_REGISTRY, LIST_TYPE_FREE_REGISTRY, LIST_TYPE_GROUND_REGISTRY, LIST_TYPE_SEA_REGISTRY};

std::vector<registered_group> take_file_made_groups_off_registries(void)
{
	std::vector<registered_group> groups;
	if (!session_entity)
		return groups;
	// First all are noted, then all are taken off: removing a group during the walk would cut the
	// link the walk follows.
	for (int list_type : group_registries)
		for (entity *g = get_local_entity_first_child(session_entity, list_type); g; g = get_local_entity_child_succ(g, list_type))
			groups.push_back({g, list_type});
	for (const registered_group &g : groups)
		delete_local_entity_from_parents_child_list(g.group, g.list_type);
	return groups;
}

void put_file_made_groups_back(const std::vector<registered_group> &groups)
{
	if (!session_entity)
		return;
	for (const registered_group &g : groups)
	{
		// The end is searched anew for each group, so they go back in the order noted: a stream's
		// S1, S2 with G1, G2 taken off before gives S1, S2, G1, G2. An empty list has no last
		// entry, and null is passed as the predecessor.
		entity *last = get_local_entity_first_child(session_entity, g.list_type);
		while (last && get_local_entity_child_succ(last, g.list_type))
			last = get_local_entity_child_succ(last, g.list_type);
		insert_local_entity_into_parents_child_list(g.group, g.list_type, session_entity, last);
	}
}

}  // namespace

void create_campaign_local_only_entities(const char *folder)
{
	create_local_only_entities(0);
	// the bridges come with the local-only entities from the front end's session; a
	// campaign read without one (a test, a tool) takes them from its own folder
	if (!get_front_end_session_functions().get_session_map_directory())
		load_bridges_in_folder(0, folder);
}

void reset_campaign_file_state(void)
{
	reset_state();
}

// Sets the names without reading a file, for a world made by other means that is to be saved
// later. Null counts as empty, and an empty population or routes name is left out of the
// description.
void set_campaign_file_names(const char *folder, const char *population, const char *sector_map, const char *keysite_routes)
{
	state.folder = folder ? folder : "";
	state.population = population ? population : "";
	state.sector_map = sector_map ? sector_map : "";
	state.keysite_routes = keysite_routes ? keysite_routes : "";
}

// The pointers of these functions lead into the state's strings and hold until the next parse,
// reset or set_campaign_file_names changes them.
const char *get_campaign_load_error(void) { return state.error.c_str(); }
int get_campaign_saved_game_read(void) { return state.saved_game_read; }
const char *get_campaign_folder(void) { return state.folder.c_str(); }
const char *get_campaign_sector_map_name(void) { return state.sector_map.c_str(); }
const char *get_campaign_population_name(void) { return state.population.c_str(); }
const char *get_campaign_keysite_route_name(void) { return state.keysite_routes.c_str(); }
int get_campaign_flight_dynamics_override(void) { return state.dynamics_override; }

// A side outside the range gives 0; a valid one without a REGEN_FREQUENCY tag gives the starting
// value of 1.
float get_campaign_regen_frequency(int side)
{
	return side >= 0 && side < NUM_ENTITY_SIDES ? state.regen_frequency[side] : 0.0f;
}

void get_campaign_planner_start(float *x, float *z, int *zoom)
{
	*x = state.planner_x;
	*z = state.planner_z;
	*zoom = state.planner_zoom;
}

// Reads tag by tag to END and gives each tag to its reader; tags without a case are passed over.
// The order in the file matters: CAMPAIGN_DATA makes the session and forces, FACTION then chooses
// a force, KEYSITE a keysite, and the creating tags use both. Returns 0 only when a saved game
// could not be read; bad data elsewhere ends in a fatal error.
int parse_campaign_file(const char *folder, const char *file_name)
{
	file_state f;
	f.folder = folder;
	f.path = std::string(folder) + "\\" + file_name;
	state.error.clear();
	state.saved_game_read = false;
	state.folder = folder;
	state.path = f.path;
	f.file = safe_fopen(f.path.c_str(), "r");
	const file_tag_file_name naming(f.file, f.path.c_str());
	// a fatal error that returns (tests, fuzzing) leaves no file open
	struct file_closer
	{
		// A reference, not a copy: clearing f.file after the regular close at the end keeps the
		// destructor from closing the stream twice.
		FILE *&file;
		~file_closer()
		{
			if (file)
				safe_fclose(file);
		}
	} closer{f.file};
	int loaded = 1;
	for (bool reading = true; reading;)
	{
		const int tag = get_next_file_tag(f.file);
		if (at_end(f, tag))
		{
			report_ai_warning("%s ends without END", f.path.c_str());
			break;
		}
		switch (tag)
		{
		case FILE_TAG_END:
			reading = false;
			break;
		case FILE_TAG_AUTO_ASSIGN_GUNSHIP:
		case FILE_TAG_OPTION_INFINITE_FUEL:
		case FILE_TAG_OPTION_INFINITE_WEAPONS:
		case FILE_TAG_OPTION_INVULNERABLE:
		case FILE_TAG_OPTION_SUPPRESS_AI_FIRE:
		{
			const int value = get_next_file_int(f.file);
			const int type = tag == FILE_TAG_AUTO_ASSIGN_GUNSHIP ? INT_TYPE_AUTO_ASSIGN_GUNSHIP
				: tag == FILE_TAG_OPTION_INFINITE_FUEL          ? INT_TYPE_INFINITE_FUEL
				: tag == FILE_TAG_OPTION_INFINITE_WEAPONS       ? INT_TYPE_INFINITE_WEAPONS
				: tag == FILE_TAG_OPTION_INVULNERABLE           ? INT_TYPE_INVULNERABLE
																: INT_TYPE_SUPPRESS_AI_FIRE;
			// Options, date, time, tour and weather are read in any case but kept only when a
			// session exists, so they belong behind CAMPAIGN_DATA.
			if (session_entity)
				set_local_entity_int_value(session_entity, type, value);
			break;
		}
		case FILE_TAG_CAMPAIGN_CRITERIA:
			read_criteria(f);
			break;
		case FILE_TAG_CAMPAIGN_DATA:
			read_campaign_data(f);
			break;
		case FILE_TAG_CREATE_GROUP:
			read_create_group(f);
			break;
		case FILE_TAG_CREATE_MEMBERS:
			read_create_members(f);
			break;
		case FILE_TAG_CREATE_TASK:
			read_create_task(f);
			break;
		case FILE_TAG_DATE:
		{
			// Separate declarators are initialised from left to right, which ties the reads to the
			// file's order; as arguments of one call they would have no fixed order.
			const int day = get_next_file_int(f.file), month = get_next_file_int(f.file), year = get_next_file_int(f.file);
			if (session_entity)
			{
				set_local_entity_int_value(session_entity, INT_TYPE_DAY, day);
				set_local_entity_int_value(session_entity, INT_TYPE_MONTH, month);
				set_local_entity_int_value(session_entity, INT_TYPE_YEAR, year);
			}
			break;
		}
		case FILE_TAG_FACTION:
			read_faction(f);
			break;
		case FILE_TAG_FLAG_PYLONS:
			// Read and dropped, so that the number is not taken for the next tag.
			get_next_file_int(f.file);
			break;
		case FILE_TAG_FLIGHT_DYNAMICS:
			while (check_next_file_tag(f.file) == FILE_TAG_TYPE)
			{
				get_next_file_tag(f.file);
				const int option = read_enum(f, dynamics_options_type_names, NUM_DYNAMICS_OPTIONS_TYPES);
				// An option is added when its number is not 0; a 0 does not clear a bit set
				// earlier.
				if (get_next_file_int(f.file))
					state.dynamics_override |= 1 << option;
			}
			break;
		case FILE_TAG_FRONTLINE_FORCES:
		{
			const int count = get_next_file_int(f.file);
			entity *force = require_force("FRONTLINE_FORCES");
			// This break leaves the switch: without a positive count nothing is placed and no
			// helicopter groups are created.
			if (count < 1)
				break;
			place_frontline_forces(force, count);
			int farps = 0;
			for (entity *k = get_local_entity_first_child(force, LIST_TYPE_KEYSITE_FORCE); k; k = get_local_entity_child_succ(k, LIST_TYPE_KEYSITE_FORCE))
				if (get_local_entity_int_value(k, INT_TYPE_IN_USE) && get_local_entity_int_value(k, INT_TYPE_ENTITY_SUB_TYPE) == KEYSITE_FARP)
				{
					// The last FARP found stays the current keysite for the tags that follow.
					state.keysite = k;
					// The formations alternate: the first FARP gets the recon group, the second
					// the scout group, the third recon again.
					create_keysite_formation_group(k, force, GROUP_ATTACK_HELICOPTER, farps++ % 2 ? FORMATION_COMPONENT_HELICOPTER_SCOUT_GROUP : FORMATION_COMPONENT_HELICOPTER_RECON_GROUP, 1);
				}
			break;
		}
		case FILE_TAG_HARDWARE_RESERVES:
		{
			entity *force = require_force("HARDWARE_RESERVES");
			while (check_next_file_tag(f.file) == FILE_TAG_TYPE)
			{
				get_next_file_tag(f.file);
				const int category = read_enum(f, force_info_catagory_names, NUM_FORCE_INFO_CATAGORIES);
				skip_word(f);
				set_force_hardware_reserve(force, category, get_next_file_int(f.file));
			}
			break;
		}
		case FILE_TAG_IF:
		{
			char name[MAX_FILE_VALUE_LENGTH + 1], op[MAX_FILE_VALUE_LENGTH + 1];
			get_next_file_word(f.file, name, sizeof name);
			get_next_file_word(f.file, op, sizeof op);
			const int value = get_next_file_int(f.file);
			// When the condition holds, reading simply goes on and the later ENDIF falls to the
			// default case. Otherwise the tags are dropped up to ENDIF, with an invalid tag or the
			// end of the file stopping the skip as well.
			if (!check_file_tag_variable(name, op, value))
				for (int skipped;;)
				{
					skipped = get_next_file_tag(f.file);
					if (skipped == FILE_TAG_ENDIF || skipped == FILE_TAG_INVALID || at_end(f, skipped))
						break;
				}
			break;
		}
		case FILE_TAG_KEYSITE:
			f.keysite_type = read_enum(f, entity_sub_type_keysite_names, NUM_ENTITY_SUB_TYPE_KEYSITES);
			skip_word(f);
			std::snprintf(f.keysite_name, sizeof f.keysite_name, "%s", read_text(f).c_str());
			// The landing type is read just to get past it. With several TYPE items the supplies
			// of the last one count.
			while (check_next_file_tag(f.file) == FILE_TAG_TYPE)
			{
				get_next_file_tag(f.file);
				read_enum(f, entity_sub_type_landing_names, NUM_ENTITY_SUB_TYPE_LANDINGS);
				skip_word(f);
				f.ammo = get_next_file_float(f.file);
				skip_word(f);
				f.fuel = get_next_file_float(f.file);
			}
			// Forces a new lookup; otherwise the next group would be created at the former
			// keysite.
			state.keysite = nullptr;
			break;
		case FILE_TAG_PLANNER_DATA:
			// Position and zoom may each be missing; the centre and zoom from the campaign data
			// then stand and are passed to the planner all the same.
			if (check_next_file_tag(f.file) == FILE_TAG_POSITION)
			{
				get_next_file_tag(f.file);
				state.planner_x = get_next_file_float(f.file);
				state.planner_z = get_next_file_float(f.file);
			}
			if (check_next_file_tag(f.file) == FILE_TAG_ZOOM)
			{
				get_next_file_tag(f.file);
				state.planner_zoom = get_next_file_int(f.file);
			}
			{
				const vec3d start = {state.planner_x, 0.0f, state.planner_z};
				get_planner_functions().set_planner_map_position(&start);
				get_planner_functions().set_planner_map_zoom(state.planner_zoom);
			}
			break;
		case FILE_TAG_REGEN_FREQUENCY:
		{
			const float frequency = get_next_file_float(f.file);
			const int side = get_local_entity_int_value(require_force("REGEN_FREQUENCY"), INT_TYPE_SIDE);
			if (side >= 0 && side < NUM_ENTITY_SIDES)
				state.regen_frequency[side] = frequency;
			break;
		}
		case FILE_TAG_SAVED_CAMPAIGN:
			if (!read_saved_campaign(f))
			{
				// A failed load may leave the description's world half changed, so the entities
				// are cleared before 0 is returned.
				reinitialise_entity_system();
				loaded = 0;
				reading = false;
			}
			break;
		case FILE_TAG_START_BASE:
			read_start_base(f);
			break;
		case FILE_TAG_TASK_GENERATION:
		{
			entity *force = require_force("TASK_GENERATION");
			while (check_next_file_tag(f.file) == FILE_TAG_TYPE)
			{
				get_next_file_tag(f.file);
				const int task_type = read_enum(f, entity_sub_type_task_names, NUM_ENTITY_SUB_TYPE_TASKS);
				const float a = get_next_file_float(f.file), b = get_next_file_float(f.file), c = get_next_file_float(f.file);
				set_force_task_generation_row(force, task_type, a, b, c);
			}
			break;
		}
		case FILE_TAG_TIME:
		{
			const float h = get_next_file_float(f.file), m = get_next_file_float(f.file), s = get_next_file_float(f.file);
			// Seconds of the day: 6 hours 30 minutes 0 seconds give 23400.
			if (session_entity)
				set_local_entity_float_value(session_entity, FLOAT_TYPE_TIME_OF_DAY, h * 3600.0f + m * 60.0f + s);
			break;
		}
		case FILE_TAG_TITLE:
			read_text(f);
			break;
		case FILE_TAG_TOUR_OF_DUTY:
		{
			int parts[3] = {};
			const int tags[3] = {FILE_TAG_HOURS, FILE_TAG_MINUTES, FILE_TAG_SECONDS};
			// Each part may be missing and then counts as 0, but those present must come in the
			// order hours, minutes, seconds. 1 hour, 30 minutes and 5 seconds make 5405.
			for (int i = 0; i < 3; i++)
				if (check_next_file_tag(f.file) == tags[i])
				{
					get_next_file_tag(f.file);
					parts[i] = get_next_file_int(f.file);
				}
			// the tour is kept, and written back, in whole seconds of an int
			const long long seconds = parts[0] * 3600LL + parts[1] * 60LL + parts[2];
			if (parts[0] < 0 || parts[1] < 0 || parts[2] < 0 || seconds > INT_MAX)
				report_fatal_error("PARSER: campaign load: tour of duty of %d hours %d minutes %d seconds (%s)", parts[0], parts[1], parts[2],
					f.path.c_str());
			if (session_entity)
				set_local_entity_float_value(session_entity, FLOAT_TYPE_TOUR_OF_DUTY_TIME, (float)seconds);
			break;
		}
		case FILE_TAG_WEATHER:
		{
			vec3d v[2];
			// Position first, velocity second, each behind a tag word of its own.
			for (vec3d &p : v)
			{
				skip_word(f);
				p.x = get_next_file_float(f.file);
				p.y = get_next_file_float(f.file);
				p.z = get_next_file_float(f.file);
			}
			skip_word(f);
			const float radius = get_next_file_float(f.file);
			if (session_entity)
			{
				set_local_entity_vec3d(session_entity, VEC3D_TYPE_WEATHER_POSITION, &v[0]);
				set_local_entity_vec3d(session_entity, VEC3D_TYPE_WEATHER_VELOCITY, &v[1]);
				set_local_entity_float_value(session_entity, FLOAT_TYPE_RADIUS, radius);
			}
			break;
		}
		default:
			break;
		}
	}
	safe_fclose(f.file);
	f.file = nullptr;
	return loaded;
}

// ---- saved games ----

std::vector<std::uint8_t> make_saved_game_bytes(int version)
{
	for (int capacity = 1 << 20; capacity <= 1 << 28; capacity *= 2)
	{
		std::vector<std::uint8_t> bytes(4 + (std::size_t)capacity);
		// Goes in as the room available and is then used as the length packed, so it is set afresh
		// for each try.
		int size = capacity;
		if (pack_session(bytes.data() + 4, &size, PACK_MODE_SAVED_GAME))
			continue;
		// Lowest byte first: version 258 is stored as 2, 1, 0, 0.
		for (int i = 0; i < 4; i++)
			bytes[i] = (std::uint8_t)((std::uint32_t)version >> (8 * i));
		bytes.resize(4 + (std::size_t)size);
		return bytes;
	}
	return {};
}

// The version is checked before the world is touched, so a stream of another version leaves it as
// it was. After that, file-made cargo and registered groups are taken out of the way, the stream
// is unpacked, and the groups go back. A failed unpacking empties the entity system.
int load_saved_game_bytes(const std::uint8_t *bytes, std::size_t size, int version, std::string *error)
{
	byte_reader in{bytes, size, 0};
	int found;
	if (!read_int32(&in, &found))
	{
		*error = "shorter than its version";
		return 0;
	}
	if (found != version)
	{
		char text[96];
		std::snprintf(text, sizeof text, "written by version %d, this program is version %d", found, version);
		*error = text;
		return 0;
	}
	drop_file_made_cargo();
	const std::vector<registered_group> file_made_groups = take_file_made_groups_off_registries();
	// The size is held to 1 GiB so that it fits the int the unpacker takes; a result other than 0
	// means failure.
	if (bytes_left(&in) > (std::size_t)(1 << 30) || unpack_session(bytes + in.at, (int)bytes_left(&in), PACK_MODE_SAVED_GAME))
	{
		*error = std::string("its stream is short or overflows: ") + get_last_entity_data_error();
		// nothing half loaded stays
		reinitialise_entity_system();
		return 0;
	}
	put_file_made_groups_back(file_made_groups);
	return 1;
}

// Keeps the folder and extension and shortens the name to four characters plus the number:
// "maps\DESERT.CMP" with number 3 becomes "maps\DESEA03.CMP". A shorter name is used up to its
// dot.
std::string get_saved_game_description_name(const char *campaign_file_name, int number)
{
	const std::string name = campaign_file_name;
	const std::size_t slash = name.find('\\');
	const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
	std::string stem;
	for (std::size_t i = start; i < name.size() && stem.size() < 4 && name[i] != '.'; i++)
		stem += name[i];
	// A dot inside the folder part is not an extension, hence the comparison with start.
	const std::size_t dot = name.rfind('.');
	char suffix[16];
	std::snprintf(suffix, sizeof suffix, "A%02d", number);
	return name.substr(0, start) + stem + suffix + (dot == std::string::npos || dot < start ? "" : name.substr(dot));
}

// Replaces the description's extension: "maps\DESERT.CMP" with number 3 gives "maps\DESEA03.SAV".
// Both names come from the same number, which keeps the pair together.
std::string get_saved_game_stream_name(const char *campaign_file_name, int number)
{
	std::string name = get_saved_game_description_name(campaign_file_name, number);
	const std::size_t dot = name.rfind('.');
	const std::size_t slash = name.rfind('\\');
	if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
		name.resize(dot);
	return name + ".SAV";
}

// Writes two files: the stream with the packed session, and a description that parse_campaign_file
// can read to rebuild the world and then load the stream. Returns 1 when both are in place, 0
// otherwise. The file names come from the state, so the state must still belong to the running
// campaign.
int save_campaign_game(const char *folder, const char *campaign_file_name, const char *title, int number)
{
	if (!session_entity)
		return 0;
	const std::string description = get_saved_game_description_name(campaign_file_name, number);
	const std::string stream = get_saved_game_stream_name(campaign_file_name, number);
	const int version = get_local_entity_int_value(session_entity, INT_TYPE_VERSION_NUMBER);
	const std::vector<std::uint8_t> bytes = make_saved_game_bytes(version);
	if (bytes.empty())
		return 0;
	const std::string stream_path = std::string(folder) + "\\" + stream;
	// The stream goes first; if it cannot be replaced, the description is not touched.
	if (!replace_file(stream_path.c_str(), bytes.data(), bytes.size(), 1))
		return 0;

	// the description is written beside and renamed over the old one, so that a failed
	// write leaves the old saved game, never half a new one
	const std::string path = std::string(folder) + "\\" + description;
	const std::string temporary = path + ".tmp";
	FILE *file = open_file(temporary.c_str(), "w");
	if (!file)
		return 0;
	write_separator(file);
	write_file_tag(file, FILE_TAG_START);
	write_separator(file);
	write_file_new_lines(file, 1);
	write_file_tag(file, FILE_TAG_TITLE);
	// Saving a resumed game does not pile up the word: "Desert" becomes "Saved Desert", and that
	// title stays as it is next time.
	const std::string saved_title = std::strstr(title, "Saved") ? std::string(title) : std::string("Saved ") + title;
	write_file_string(file, saved_title.c_str());
	write_separator(file);
	write_file_new_lines(file, 1);
	write_separator(file);
	write_file_tag(file, FILE_TAG_SHORT_TEXT_START);
	write_file_new_lines(file, 1);
	{
		const float time_of_day = get_local_entity_float_value(session_entity, FLOAT_TYPE_ELAPSED_TIME_OF_DAY);
		// Negative times are shown as 0. 3725 seconds are written as 01:02:05.
		const int whole = time_of_day > 0.0f ? (int)time_of_day : 0;
		const float tour = get_local_entity_float_value(session_entity, FLOAT_TYPE_TOUR_OF_DUTY_TIME);
		const int tour_whole = tour > 0.0f ? (int)tour : 0;
		std::fprintf(file, "Elapsed time %d days, %02d:%02d:%02d\n", get_local_entity_int_value(session_entity, INT_TYPE_ELAPSED_DAYS),
			whole / 3600, whole / 60 % 60, whole % 60);
		std::fprintf(file, "Tour of Duty %02d:%02d:%02d\n", tour_whole / 3600, tour_whole / 60 % 60, tour_whole % 60);
	}
	write_file_tag(file, FILE_TAG_TEXT_END);
	write_separator(file);
	write_file_new_lines(file, 1);
	// From here to the forces the items must stand as read_campaign_data expects them; an empty
	// population or routes name leaves out its tag as well, since the reader peeks for it.
	write_file_tag(file, FILE_TAG_CAMPAIGN_DATA);
	write_file_tag(file, FILE_TAG_FILENAME);
	write_file_string(file, state.sector_map.c_str());
	if (!state.population.empty())
	{
		write_file_tag(file, FILE_TAG_FILENAME);
		write_file_string(file, state.population.c_str());
	}
	write_file_tag(file, FILE_TAG_MAP_X_SIZE);
	write_file_int(file, num_map_x_sectors);
	write_file_tag(file, FILE_TAG_MAP_Z_SIZE);
	write_file_int(file, num_map_z_sectors);
	write_file_tag(file, FILE_TAG_MAP_SECTOR_SIZE);
	write_file_int(file, world_sector_side);
	if (!state.keysite_routes.empty())
	{
		write_file_tag(file, FILE_TAG_FILENAME);
		write_file_string(file, state.keysite_routes.c_str());
	}
	// from the last force to the first, so that reading them back makes the same list
	entity *last = get_local_entity_first_child(session_entity, LIST_TYPE_FORCE);
	while (last && get_local_entity_child_succ(last, LIST_TYPE_FORCE))
		last = get_local_entity_child_succ(last, LIST_TYPE_FORCE);
	for (entity *force = last; force; force = get_local_entity_child_pred(force, LIST_TYPE_FORCE))
	{
		write_file_tag(file, FILE_TAG_FACTION);
		write_file_tag(file, FILE_TAG_SIDE);
		write_file_enum(file, entity_side_names, get_local_entity_int_value(force, INT_TYPE_SIDE));
		write_file_tag(file, FILE_TAG_COLOUR);
		const int colour = get_local_entity_int_value(force, INT_TYPE_COLOUR);
		// A colour outside the table is written as the first name, because an index beyond it has
		// no word.
		write_file_enum(file, campaign_colour_names, colour >= 0 && colour < NUM_CAMPAIGN_COLOURS ? colour : 0);
	}
	write_file_new_lines(file, 1);
	write_separator(file);
	// Placed after the forces, since the stream is unpacked into the world that the lines above
	// make. The reader joins the path and file name with a backslash.
	write_file_tag(file, FILE_TAG_SAVED_CAMPAIGN);
	write_file_tag(file, FILE_TAG_PATH);
	write_file_string(file, folder);
	write_file_tag(file, FILE_TAG_FILENAME);
	write_file_string(file, stream.c_str());
	write_separator(file);
	// parse_campaign_file has no case for this tag; the version that decides is the one at the
	// head of the stream.
	write_file_tag(file, FILE_TAG_VERSION_NUMBER);
	write_file_int(file, version);
	write_separator(file);
	write_file_tag(file, FILE_TAG_END);
	write_separator(file);
	// what the buffer still held is written by the close: a full disk shows there
	const int ok = std::ferror(file) == 0;
	// The close stands first in the condition so that it happens even after a write error. The
	// rename follows only when both went well.
	if (std::fclose(file) == 0 && ok && rename_file(temporary.c_str(), path.c_str()))
		return 1;
	delete_file(temporary.c_str());
	return 0;
}
