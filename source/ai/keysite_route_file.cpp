// The keysite route file and its route files: parsing, the world they make, the route
// check and the writers.

#include "source/ai/keysite_route_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_object_names.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "engine/terrain/terrain_grid.h"
#include "source/ai/ai_warnings.h"
#include "source/entity/fixed/fixed.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/regen/regen.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/waypoint/waypoint_names.h"
#include "source/entity/system/entity.h"
#include "source/entity/system/en_world.h"
#include "source/global/front_end_sessions.h"
#include "source/misc/file_tag.h"

namespace {

// Headings are degrees in the files and radians in the records. The readers multiply by this, and
// the writers go back with RADIANS_TO_DEGREES.
constexpr float DEGREES_TO_RADIANS = 0.017453292519944f;

// ---- parsing ----

struct parser
{
	// Borrowed: the parsing functions read from the file but do not close it. Whoever opened it
	// closes it, also when parsing throws.
	FILE *file;
	// Only used to name the file in error messages.
	const char *name;
};

// Does not return, so the parsing code after a call can rely on the refused condition being false.
[[noreturn]] void refuse(const parser &p, const char *what)
{
	report_fatal_error("KEYSITE_ROUTE: %s: %s", p.name, what);
}

// The tag loops stop only at particular tags, so a truncated file would keep them turning without
// this check. The end-of-file flag is set only once a read has run into the end, which is why it
// is tested after a tag read and not before.
void check_not_ended(const parser &p)
{
	if (std::feof(p.file))
		refuse(p, "the file ends before its END tag");
}

// A field group's tag, read and not checked.
void skip_field_tag(const parser &p)
{
	// Fields are taken by their place in the group, not by their tag. The order of the reads in
	// the callers is therefore the file format, and a field added to a reader must be added at the
	// same place in the writer.
	get_next_file_tag(p.file);
	check_not_ended(p);
}

// A word of the name list (0 for an empty word); a stranger is fatal, naming the file.
int read_enum(const parser &p, const char **names, int last)
{
	char word[MAX_FILE_VALUE_LENGTH + 1];
	get_next_file_word(p.file, word, sizeof word);
	if (!word[0])
		return 0;
	// The bound is inclusive: callers pass the last enumerator, or a count less one as for the
	// regens. The index in the name list is the enum value, and case is ignored.
	for (int i = 0; i <= last; i++)
		if (strcasecmp(names[i], word) == 0)
			return i;
	report_fatal_error("FILE_TAG: unrecognised tag %s (%s)", word, p.name);
}

int read_object(const parser &p)
{
	char word[MAX_FILE_VALUE_LENGTH + 1];
	get_next_file_word(p.file, word, sizeof word);
	// Entries of the table without a name are stepped over, since strcasecmp cannot take a null
	// pointer. An empty word gets no default here, unlike in read_enum.
	for (int i = 0; i < OBJECT_3D_LAST; i++)
		if (object_3d_name_table[i].name && strcasecmp(object_3d_name_table[i].name, word) == 0)
			return i;
	report_fatal_error("FILE_TAG: unrecognised tag %s (%s)", word, p.name);
}

vec3d read_vec3d(const parser &p)
{
	vec3d v;
	v.x = get_next_file_float(p.file);
	v.y = get_next_file_float(p.file);
	v.z = get_next_file_float(p.file);
	return v;
}

// Reads what follows a BUILDING tag. Inside a keysite no side field is expected and the record
// keeps the side -1 from blank_record; outside, the side is read. The writer relies on that -1 to
// tell the two forms apart.
void read_building(const parser &p, int inside_keysite, keysite_route_record *r)
{
	char word[MAX_FILE_VALUE_LENGTH + 1];
	r->kind = KEYSITE_ROUTE_RECORD_BUILDING;
	skip_field_tag(p);
	get_next_file_word(p.file, word, sizeof word);   // the entity type: not used
	skip_field_tag(p);
	r->object = read_object(p);
	skip_field_tag(p);
	r->heading = get_next_file_float(p.file) * DEGREES_TO_RADIANS;
	skip_field_tag(p);
	r->position = read_vec3d(p);
	// RADIUS is optional, so the next tag is looked at before it is taken. When present it must be
	// consumed, or the reads by position below would be one field out. The value is dropped and is
	// not written back.
	if (check_next_file_tag(p.file) == FILE_TAG_RADIUS)
	{
		get_next_file_tag(p.file);
		get_next_file_float(p.file);
	}
	if (!inside_keysite)
	{
		skip_field_tag(p);
		r->side = read_enum(p, entity_side_names, SIDE_RED_FORCE);
	}
	// The regeneration pair is optional too and comes last, after the side if there is one.
	// Without it has_regen stays 0 and the other two fields mean nothing.
	if (check_next_file_tag(p.file) == FILE_TAG_REGEN)
	{
		get_next_file_tag(p.file);
		r->has_regen = 1;
		r->regen_type = read_enum(p, entity_sub_type_regen_names, NUM_ENTITY_SUB_TYPE_REGENS - 1);
		skip_field_tag(p);
		r->regen_frequency = get_next_file_float(p.file);
	}
}

// Passes over tags up to the next ENDIF (or INVALID).
void skip_to_endif(const parser &p)
{
	for (;;)
	{
		const int tag = get_next_file_tag(p.file);
		check_not_ended(p);
		if (tag == FILE_TAG_ENDIF || tag == FILE_TAG_INVALID)
			return;
	}
}

// A condition that holds skips nothing: the main loop goes on with the lines inside the block, and
// the ENDIF later falls to its default case. A condition that fails drops everything up to the
// ENDIF.
void read_if(const parser &p)
{
	char variable[65], operator_text[MAX_FILE_VALUE_LENGTH + 1];
	get_next_file_word(p.file, variable, sizeof variable);
	get_next_file_word(p.file, operator_text, sizeof operator_text);
	const int value = get_next_file_int(p.file);
	if (!check_file_tag_variable(variable, operator_text, value))
		skip_to_endif(p);
}

// Zeroes every field, then sets those whose neutral value is not zero: side -1 for no side given,
// and a scale of 1 on each axis.
keysite_route_record blank_record(int kind)
{
	keysite_route_record r{};
	r.kind = kind;
	r.side = -1;
	r.scaling = {1.0f, 1.0f, 1.0f};
	return r;
}

}  // namespace

// Turns the file into a flat list of records in file order and makes no entities. A keysite is not
// nested: its record opens it, the landings and buildings that follow belong to it, and a
// KEYSITE_END record closes it. make_record later replays the list and depends on that order.
std::vector<keysite_route_record> parse_keysite_route_file(FILE *file, const char *name)
{
	const parser p = {file, name};
	std::vector<keysite_route_record> records;
	// Follows the KEYSITE and KEYSITE_END tags. It decides whether a building has a side field and
	// whether a landing is kept.
	int inside_keysite = 0;
	char text[MAX_FILE_VALUE_LENGTH + 2];
	for (;;)
	{
		const int tag = get_next_file_tag(file);
		// Tested before the end-of-file check, so a file that stops right after its END tag, with
		// the end already reached, is still accepted.
		if (tag == FILE_TAG_END)
			break;
		check_not_ended(p);
		switch (tag)
		{
			case FILE_TAG_KEYSITE:
			{
				keysite_route_record r = blank_record(KEYSITE_ROUTE_RECORD_KEYSITE);
				r.sub_type = read_enum(p, entity_sub_type_keysite_names, KEYSITE_SPECIAL);
				skip_field_tag(p);
				get_next_file_string(file, text, 258);
				r.text = text;
				skip_field_tag(p);
				r.side = read_enum(p, entity_side_names, SIDE_RED_FORCE);
				skip_field_tag(p);
				r.position = read_vec3d(p);
				records.push_back(r);
				inside_keysite = 1;
				break;
			}
			case FILE_TAG_TRAFFIC_ROUTE:
			{
				keysite_route_record r = blank_record(KEYSITE_ROUTE_RECORD_TRAFFIC_ROUTE);
				skip_field_tag(p);
				r.sub_type = read_enum(p, entity_sub_type_landing_names, LANDING_SEA);
				skip_field_tag(p);
				r.count = get_next_file_int(file);
				skip_field_tag(p);
				get_next_file_string(file, text, 130);
				r.text = text;
				// The text becomes part of a file name, so trailing blanks and the carriage return
				// of a DOS line end must go or the route file would not be found.
				while (!r.text.empty() && (r.text.back() == ' ' || r.text.back() == '\r'))
					r.text.pop_back();
				// Checked before the landing may be passed over, so a bad count is fatal outside a
				// keysite as well.
				if (r.count < 0 || r.count > 32)
					refuse(p, "a landing's site count is outside 0 to 32");
				// outside a keysite a landing has nothing to belong to: passed over
				if (inside_keysite)
					records.push_back(r);
				break;
			}
			case FILE_TAG_BUILDING:
			{
				keysite_route_record r = blank_record(KEYSITE_ROUTE_RECORD_BUILDING);
				read_building(p, inside_keysite, &r);
				records.push_back(r);
				break;
			}
			case FILE_TAG_KEYSITE_END:
				records.push_back(blank_record(KEYSITE_ROUTE_RECORD_KEYSITE_END));
				inside_keysite = 0;
				break;
			case FILE_TAG_SCENIC_OBJECT:
			{
				keysite_route_record r = blank_record(KEYSITE_ROUTE_RECORD_SCENIC_OBJECT);
				skip_field_tag(p);
				r.object = read_object(p);
				skip_field_tag(p);
				r.heading = get_next_file_float(file) * DEGREES_TO_RADIANS;
				skip_field_tag(p);
				r.position = read_vec3d(p);
				skip_field_tag(p);
				r.scaling = read_vec3d(p);
				records.push_back(r);
				break;
			}
			case FILE_TAG_TERRAIN_OBJECT:
			{
				keysite_route_record r = blank_record(KEYSITE_ROUTE_RECORD_TERRAIN_OBJECT);
				char word[MAX_FILE_VALUE_LENGTH + 1];
				skip_field_tag(p);
				// The type word is read only to get past it. The writer puts a fixed word in its
				// place.
				get_next_file_word(file, word, sizeof word);
				skip_field_tag(p);
				r.object = read_object(p);
				skip_field_tag(p);
				r.heading = get_next_file_float(file) * DEGREES_TO_RADIANS;
				skip_field_tag(p);
				r.position = read_vec3d(p);
				records.push_back(r);
				break;
			}
			case FILE_TAG_IF:
				read_if(p);
				break;
			// Tags without a case, such as START or the ENDIF of a condition that held, are passed
			// over without complaint.
			default:
				break;
		}
	}
	return records;
}

// Reads ROUTE groups until END and passes over other tags between them. Each group is a task type,
// a waypoint count and that many waypoints, kept in file order. The offsets stay relative here;
// make_route turns them into map positions.
std::vector<route_file_route> parse_route_file(FILE *file, const char *name)
{
	const parser p = {file, name};
	std::vector<route_file_route> routes;
	for (;;)
	{
		const int tag = get_next_file_tag(file);
		if (tag == FILE_TAG_END)
			break;
		check_not_ended(p);
		if (tag != FILE_TAG_ROUTE)
			continue;
		route_file_route route;
		skip_field_tag(p);
		route.task_type = read_enum(p, entity_sub_type_task_names, TASK_VISIT);
		skip_field_tag(p);
		const int count = get_next_file_int(file);
		// Refused before the loop, because the count alone decides how many waypoints are read by
		// position.
		if (count < 0 || count > MAXIMUM_ROUTE_FILE_WAYPOINTS)
			refuse(p, "a route's waypoint count is out of range");
		for (int i = 0; i < count; i++)
		{
			route_file_waypoint w{};
			skip_field_tag(p);
			w.type = read_enum(p, entity_sub_type_waypoint_names, WAYPOINT_TROOP_INSERT);
			skip_field_tag(p);
			w.formation = read_enum(p, formation_names, FORMATION_INVALID);
			skip_field_tag(p);
			w.offset = read_vec3d(p);
			// A waypoint may have no criteria tag or several in a row. The name at index c sets
			// bit c - 1, so index 1 gives 1 and index 3 gives 4, and both together give 5. Index 0
			// sets nothing.
			while (check_next_file_tag(file) == FILE_TAG_CRITERIA)
			{
				get_next_file_tag(file);
				const int c = read_enum(p, waypoint_criteria_names, 9);
				if (c != 0)
					w.criteria |= 1 << (c - 1);
			}
			skip_field_tag(p);
			w.velocity = get_next_file_float(file);
			skip_field_tag(p);
			w.radius = get_next_file_float(file);
			route.waypoints.push_back(w);
		}
		routes.push_back(std::move(route));
	}
	return routes;
}

// ---- the route check ----

namespace {

// The message goes through a "%s" format so that a percent sign in it could not be taken as a
// conversion.
[[noreturn]] void route_fails(const char *message)
{
	report_fatal_error("%s", message);
}

int waypoint_type(entity *wp)
{
	return get_local_entity_int_value(wp, INT_TYPE_ENTITY_SUB_TYPE);
}

// Walks the waypoints up to the first of final_type. Those before it must be of the allowed types,
// with the counted type there exactly once, and nothing may follow the final one. A caller with
// only two allowed types passes one of them twice.
void check_fixed_wing_route(entity *first, int final_type, const char *const *messages, int allowed_a, int allowed_b, int allowed_c,
	int counted)
{
	// messages: not allowed, wrong count, end missing, something after the end
	int seen = 0;
	entity *wp = first;
	for (; wp && waypoint_type(wp) != final_type; wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT))
	{
		const int t = waypoint_type(wp);
		if (t != allowed_a && t != allowed_b && t != allowed_c)
			route_fails(messages[0]);
		seen += t == counted;
	}
	// Comes before the test for a missing end, so a route that lacks both the counted waypoint and
	// the final one is reported with the count message.
	if (seen != 1)
		route_fails(messages[1]);
	// The walk ran off the list without meeting final_type, so wp is null and must not be used
	// below.
	if (!wp)
		route_fails(messages[2]);
	if (get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT))
		route_fails(messages[3]);
}

// The last waypoint must be of final_type and those before it plain navigation. A route of a
// single waypoint is therefore valid only if that one is of final_type.
void check_simple_route(entity *first, int final_type, const char *non_nav, const char *misplaced)
{
	for (entity *wp = first; wp; wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT))
	{
		const int last = !get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT);
		if (!last && waypoint_type(wp) != WAYPOINT_NAVIGATION)
			route_fails(non_nav);
		if (last && waypoint_type(wp) != final_type)
			route_fails(misplaced);
	}
}

}  // namespace

// Checks the finished waypoint list of one route task against what its task type and landing type
// demand. A breach is fatal and does not come back, so the result is 1 whenever the function
// returns.
int check_landing_route(entity *route_task)
{
	entity *landing = get_local_entity_parent(route_task, LIST_TYPE_GENERIC_TASK);
	entity *first = get_local_entity_first_child(route_task, LIST_TYPE_WAYPOINT);
	// A task with no waypoints yet, or with no landing above it, has nothing to check and passes.
	if (!first || !landing)
		return 1;
	const int landing_type = get_local_entity_int_value(landing, INT_TYPE_ENTITY_SUB_TYPE);
	switch (get_local_entity_int_value(route_task, INT_TYPE_ENTITY_SUB_TYPE))
	{
		case TASK_LANDING:
			if (landing_type == LANDING_FIXED_WING)
			{
				static const char *const messages[] = {"WARNING. Route parser failed on landing route. Non nav waypoint in route",
					"WARNING. Route parser failed on takeoff route. Incorrect number of Touch down waypoints",
					"WARNING. Route parser failed on landing route. Landed waypoint not in correct place",
					"WARNING. Route parser failed on landing route. Waypoint present after Landed waypoint"};
				check_fixed_wing_route(first, WAYPOINT_LANDED, messages, WAYPOINT_NAVIGATION, WAYPOINT_TOUCH_DOWN, WAYPOINT_TOUCH_DOWN,
					WAYPOINT_TOUCH_DOWN);
			}
			else
				check_simple_route(first, WAYPOINT_LANDED, "WARNING. Route parser failed on landing route. Non nav waypoint in route",
					"WARNING. Route parser failed on landing route. Landed waypoint not in correct place");
			break;
		case TASK_TAKEOFF:
			if (landing_type == LANDING_FIXED_WING)
			{
				static const char *const messages[] = {
					"WARNING. Route parser failed on takeoff route. Non nav / lift off / startup waypoint in route",
					"WARNING. Route parser failed on takeoff route. Incorrect number of Lift off waypoints",
					"WARNING. Route parser failed on takeoff route. Taken off waypoint not in correct place",
					"WARNING. Route parser failed on landing route. Waypoint present after Take off waypoint"};
				check_fixed_wing_route(first, WAYPOINT_TAKEN_OFF, messages, WAYPOINT_NAVIGATION, WAYPOINT_LIFT_OFF, WAYPOINT_START_UP,
					WAYPOINT_LIFT_OFF);
			}
			else
				check_simple_route(first, WAYPOINT_TAKEN_OFF, "WARNING. Route parser failed on takeoff route. Non nav waypoint in route",
					"WARNING. Route parser failed on takeoff route. Taken off waypoint not in correct place");
			break;
		case TASK_LANDING_HOLDING:
		case TASK_TAKEOFF_HOLDING:
		{
			// For a holding route only the end matters: the last waypoint must be a LOOP, and
			// those before it may be of any type.
			entity *last = first;
			while (entity *next = get_local_entity_child_succ(last, LIST_TYPE_WAYPOINT))
				last = next;
			if (waypoint_type(last) != WAYPOINT_LOOP)
				route_fails("WARNING. Route parser failed on holding route. Loop waypoint not in correct place");
			break;
		}
		default:
			break;
	}
	return 1;
}

// ---- the world the records make ----

namespace {

// What make_record carries from one record to the next. A keysite record sets the force and
// keysite, and KEYSITE_END clears only the keysite. A null keysite means that the next building
// stands alone.
struct reader_state
{
	entity *force;
	entity *keysite;
	entity *object;   // the last building made
	entity *landing;
};

// Without a loaded terrain the caller's own value comes back, so heights from the file are kept as
// they are.
float terrain_height(float x, float z, float otherwise)
{
	return terrain_3d_map.loaded ? get_terrain_elevation(x, z, nullptr) : otherwise;
}

// The largest axis difference plus a quarter of the other two, which avoids a square root.
// Differences of 40, 30 and 0 give 47.5, where the true distance is 50. Good enough to compare
// waypoints, not to measure with.
float approximate_range(const vec3d &a, const vec3d &b)
{
	float d[3] = {std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)};
	int largest = d[0] >= d[1] ? (d[0] >= d[2] ? 0 : 2) : (d[1] >= d[2] ? 1 : 2);
	float range = d[largest];
	for (int i = 0; i < 3; i++)
		if (i != largest)
			range += d[i] * 0.25f;
	return range;
}

// Which waypoints of a route are checked against the terrain, by landing type and task:
// none, every one, the route's first (the file's last) or the route's last.
enum { CHECK_NONE, CHECK_EVERY, CHECK_ROUTE_FIRST, CHECK_ROUTE_LAST };

// Fixed-wing routes are checked at every waypoint when holding and at none otherwise. A helicopter
// landing route is checked at its first waypoint, and its other non-holding routes at their last.
// All that remains, helicopter holding included, is checked throughout.
int terrain_check_rule(int landing_type, int task_type)
{
	const int holding = task_type == TASK_LANDING_HOLDING || task_type == TASK_TAKEOFF_HOLDING;
	if (landing_type == LANDING_FIXED_WING)
		return holding ? CHECK_EVERY : CHECK_NONE;
	if (landing_type == LANDING_HELICOPTER && !holding)
		return task_type == TASK_LANDING ? CHECK_ROUTE_FIRST : CHECK_ROUTE_LAST;
	return CHECK_EVERY;
}

void make_route(entity *landing, const route_file_route &route)
{
	entity *task = get_landing_route_task(landing, route.task_type);
	// Only this route is dropped, with a warning; the other routes of the file are still made.
	if (!task)
	{
		report_ai_warning("a route of task type %s has no task at its landing: passed over", entity_sub_type_task_names[route.task_type]);
		return;
	}
	vec3d base;
	get_local_entity_vec3d(landing, VEC3D_TYPE_POSITION, &base);
	const int landing_type = get_local_entity_int_value(landing, INT_TYPE_ENTITY_SUB_TYPE);
	const int rule = terrain_check_rule(landing_type, route.task_type);
	const int n = (int)route.waypoints.size();
	for (int i = 0; i < n; i++)
	{
		const route_file_waypoint &w = route.waypoints[(std::size_t)i];
		// Waypoint offsets are relative to the landing, so one route file can serve landings at
		// different places.
		vec3d p = {base.x + w.offset.x, base.y + w.offset.y, base.z + w.offset.z};
		const float ground = terrain_height(p.x, p.z, p.y);
		// Keeps the waypoint between the ground and the map's ceiling. With a base of 100 and an
		// offset of -20 over ground at 95, the height 80 becomes 95. Without terrain the ground
		// equals p.y, so only the ceiling can apply.
		if (p.y < ground)
			p.y = ground;
		else if (p.y > maximum_map_y)
			p.y = maximum_map_y;
		entity *wp = create_local_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, task, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_ENTITY_SUB_TYPE, w.type, ENTITY_ATTR_INT_VALUE, INT_TYPE_WAYPOINT_FORMATION, w.formation, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_WAYPOINT_CRITERIA, w.criteria, ENTITY_ATTR_INT_VALUE, INT_TYPE_POSITION_TYPE, 1, ENTITY_ATTR_INT_VALUE, INT_TYPE_TERRAIN_CHECK, 0,
			ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_VELOCITY, w.velocity, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_RADIUS, w.radius, ENTITY_ATTR_VEC3D,
			VEC3D_TYPE_POSITION, p.x, p.y, p.z, ENTITY_ATTR_PTR_VALUE, PTR_TYPE_POSITION_ENTITY, nullptr, ENTITY_ATTR_END);
		// File order is the reverse of route order. With four waypoints, i = 3 is where the route
		// begins and i = 0 where it ends, so CHECK_ROUTE_FIRST marks i = 3 and CHECK_ROUTE_LAST
		// marks i = 0.
		const int checked = rule == CHECK_EVERY || (rule == CHECK_ROUTE_FIRST && i == n - 1) || (rule == CHECK_ROUTE_LAST && i == 0);
		if (checked)
			set_local_entity_int_value(wp, INT_TYPE_TERRAIN_CHECK, 1);
	}
	// Must wait until the whole route is linked, because the check walks the list to its end.
	check_landing_route(task);
}

// The folder whose "route" folder holds the route files: the session's.
std::string route_files_folder = ".";

// The keysites and buildings made by the latest load; landings, regens and scenic objects are not
// listed. The next load clears the list without destroying the entities.
std::vector<entity *> made_entities;
// The terrain object records of the latest load, kept whether or not a terrain was there to place
// them in.
std::vector<keysite_route_record> read_terrain_objects;
// Counts loads as they begin, so one that fails on its file is counted too.
int load_count;

std::string trimmed(std::string text)
{
	while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n'))
		text.pop_back();
	return text;
}

// A keysite the population file made at the spot, of the type, side and name: its
// buildings added in the editor come back to it instead of a second keysite.
entity *find_population_keysite(entity *force, const keysite_route_record &r)
{
	// Names from the two sources may differ in trailing blanks or line ends, so both sides are
	// trimmed before they are compared.
	const std::string name = trimmed(r.text);
	for (entity *k = get_local_entity_first_child(force, LIST_TYPE_KEYSITE_FORCE); k; k = get_local_entity_child_succ(k, LIST_TYPE_KEYSITE_FORCE))
	{
		// Keysites made by this load do not count as population keysites. Two matching records in
		// one file thus give two keysites rather than one merged.
		if (std::find(made_entities.begin(), made_entities.end(), k) != made_entities.end())
			continue;
		vec3d p;
		get_local_entity_vec3d(k, VEC3D_TYPE_POSITION, &p);
		const char *k_name = get_local_entity_string(k, STRING_TYPE_KEYSITE_NAME);
		// The spot matches within 1 unit in x and in z. Height is left out, as a keysite made here
		// takes it from the terrain and not from the record. The name is tested for null before a
		// string is built from it.
		if (get_local_entity_int_value(k, INT_TYPE_ENTITY_SUB_TYPE) == r.sub_type && get_local_entity_int_value(k, INT_TYPE_SIDE) == r.side &&
			std::fabs(p.x - r.position.x) < 1.0f && std::fabs(p.z - r.position.z) < 1.0f && k_name && trimmed(k_name) == name)
			return k;
	}
	return nullptr;
}

// The routes of an open route file onto the landing; the file is closed.
void make_routes_of_file(entity *landing, FILE *file, const std::string &path)
{
	std::vector<route_file_route> routes;
	try
	{
		// The whole file is parsed before the first waypoint is made, so a file that is refused
		// leaves the landing as it was.
		routes = parse_route_file(file, path.c_str());
	}
	catch (...)
	{
		std::fclose(file);
		throw;
	}
	std::fclose(file);
	for (const route_file_route &route : routes)
		make_route(landing, route);
}

void read_route_file(entity *landing, const std::string &file_name)
{
	const std::string path = route_files_folder + "\\route\\" + file_name;
	make_routes_of_file(landing, safe_fopen(path.c_str(), "r"), path);
}

// Ties a building to the landing route of the matching landing type: the regen is made on the
// waypoint nearest the building, and the building then becomes the regen's member. If the landing
// route, force or building is missing, only a warning follows and the building stays.
void make_regen(reader_state *s, const keysite_route_record &r, const vec3d &position)
{
	entity *landing = s->keysite ? get_keysite_landing_entity(s->keysite, regen_landing_type[r.regen_type]) : nullptr;
	entity *landing_route = get_landing_route_task(landing, TASK_LANDING);
	if (!landing_route || !s->force || !s->object)
	{
		report_ai_warning("a regeneration point (%s) at a keysite without a matching landing: passed over",
			entity_sub_type_regen_names[r.regen_type]);
		return;
	}
	entity *nearest = nullptr;
	float best = 10000000.0f;
	for (entity *wp = get_local_entity_first_child(landing_route, LIST_TYPE_WAYPOINT); wp; wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT))
	{
		vec3d p;
		get_local_entity_vec3d(wp, VEC3D_TYPE_POSITION, &p);
		const float range = approximate_range(p, position);
		// Strictly less, so of two waypoints equally near the first in the list is kept.
		if (range < best)
		{
			best = range;
			nearest = wp;
		}
	}
	entity *regen = create_regen_entity(s->force, nearest, r.regen_type, get_local_entity_int_value(s->force, INT_TYPE_SIDE),
		&position, r.regen_frequency);
	if (!regen)
		return;
	// The building is already linked through its member list to the keysite's group. It has to
	// leave that list before the same link can be used under the regen.
	delete_local_entity_from_parents_child_list(s->object, LIST_TYPE_MEMBER);
	insert_local_entity_into_parents_child_list(s->object, LIST_TYPE_MEMBER, regen, nullptr);
}

// Makes the entity or object for one record, using what earlier records left in the state. Records
// must therefore come in file order, a keysite before its landings and buildings.
void make_record(reader_state *s, const keysite_route_record &r)
{
	switch (r.kind)
	{
		case KEYSITE_ROUTE_RECORD_KEYSITE:
		{
			s->force = get_local_force_entity(r.side);
			if (!s->force)
				report_fatal_error("KEYSITE_ROUTE: keysite %s of side %s has no force", r.text.c_str(), entity_side_names[r.side]);
			// A keysite that is already there is used as it stands: it is neither moved nor added
			// to made_entities, but the landings and buildings that follow are attached to it.
			if ((s->keysite = find_population_keysite(s->force, r)) != nullptr)
			{
				s->object = nullptr;
				break;
			}
			// The file's height counts only when no terrain is loaded.
			const float y = terrain_height(r.position.x, r.position.z, r.position.y);
			s->keysite = create_local_entity(ENTITY_TYPE_KEYSITE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_KEYSITE_FORCE, s->force, ENTITY_ATTR_INT_VALUE,
				INT_TYPE_ENTITY_SUB_TYPE, r.sub_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, get_local_entity_int_value(s->force, INT_TYPE_SIDE),
				ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, r.position.x, y, r.position.z, ENTITY_ATTR_STRING, STRING_TYPE_KEYSITE_NAME, r.text.c_str(),
				ENTITY_ATTR_END);
			made_entities.push_back(s->keysite);
			s->object = nullptr;
			break;
		}
		case KEYSITE_ROUTE_RECORD_TRAFFIC_ROUTE:
		{
			if (!s->keysite)
				break;
			vec3d k;
			get_local_entity_vec3d(s->keysite, VEC3D_TYPE_POSITION, &k);
			// The landing takes the keysite's position, which makes the waypoint offsets in its
			// route file relative to the keysite. It must exist before the route file is read,
			// since the routes go onto its tasks.
			s->landing = create_local_entity(ENTITY_TYPE_LANDING, -1, ENTITY_ATTR_PARENT, LIST_TYPE_LANDING_SITE, s->keysite, ENTITY_ATTR_VEC3D,
				VEC3D_TYPE_POSITION, k.x, k.y, k.z, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, r.sub_type, ENTITY_ATTR_INT_VALUE,
				INT_TYPE_TOTAL_LANDING_SITES, r.count, ENTITY_ATTR_END);
			// Adds this landing type's bit to those the keysite already has: sub-type 2 adds 4.
			// The shift binds tighter than the or.
			set_local_entity_int_value(s->keysite, INT_TYPE_LANDING_TYPES,
				get_local_entity_int_value(s->keysite, INT_TYPE_LANDING_TYPES) | 1 << r.sub_type);
			read_route_file(s->landing, r.text);
			break;
		}
		case KEYSITE_ROUTE_RECORD_BUILDING:
		{
			vec3d p = r.position;
			// Inside a keysite the record's position is an offset from it, set on the ground when
			// a terrain is loaded. Outside it is a map position, used with its height unchanged.
			if (s->keysite)
			{
				vec3d k;
				get_local_entity_vec3d(s->keysite, VEC3D_TYPE_POSITION, &k);
				p = {k.x + p.x, k.y + p.y, k.z + p.z};
				p.y = terrain_height(p.x, p.z, p.y);
				entity *buildings = get_local_entity_first_child(s->keysite, LIST_TYPE_GROUP);
				s->object = create_local_entity(ENTITY_TYPE_SITE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, buildings, ENTITY_ATTR_INT_VALUE,
					INT_TYPE_ENTITY_SUB_TYPE, FIXED_MILITARY_BUILDING, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, r.object, ENTITY_ATTR_INT_VALUE,
					INT_TYPE_SIDE, get_local_entity_int_value(s->keysite, INT_TYPE_SIDE), ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, p.x, p.y, p.z,
					ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_HEADING, r.heading, ENTITY_ATTR_END);
			}
			else
				s->object = create_local_entity(ENTITY_TYPE_SCENIC, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, r.object, ENTITY_ATTR_INT_VALUE,
					INT_TYPE_SIDE, r.side < 0 ? 0 : r.side, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, p.x, p.y, p.z, ENTITY_ATTR_FLOAT_VALUE,
					FLOAT_TYPE_HEADING, r.heading, ENTITY_ATTR_END);
			made_entities.push_back(s->object);
			// Runs after s->object is set, because make_regen moves that building. It gets p, the
			// map position, as r.position may still be an offset.
			if (r.has_regen)
				make_regen(s, r, p);
			break;
		}
		case KEYSITE_ROUTE_RECORD_KEYSITE_END:
			// From here until the next keysite record, buildings become scenic entities at map
			// positions.
			s->keysite = nullptr;
			break;
		case KEYSITE_ROUTE_RECORD_SCENIC_OBJECT:
			create_local_entity(ENTITY_TYPE_OBJECT, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, FIXED_SCENIC_OBJECT, ENTITY_ATTR_INT_VALUE,
				INT_TYPE_OBJECT_3D_SHAPE, r.object, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, r.position.x, r.position.y, r.position.z,
				ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_HEADING, r.heading, ENTITY_ATTR_VEC3D, VEC3D_TYPE_OBJECT_SCALING, r.scaling.x, r.scaling.y,
				r.scaling.z, ENTITY_ATTR_END);
			break;
		case KEYSITE_ROUTE_RECORD_TERRAIN_OBJECT:
		{
			// Recorded before the terrain test, so the list is complete even when nothing can be
			// placed.
			read_terrain_objects.push_back(r);
			if (!terrain_3d_map.loaded)
				break;
			object_3d_instance *instance = create_object_3d_instance(r.object);
			if (!instance)
				break;
			// Position and attitude are set before the insertion, which gets only the instance to
			// go by.
			instance->position = r.position;
			instance->flags &= ~(std::uint32_t)INSTANCE_FLAG_SHADOW;
			get_3d_transformation_matrix(instance->attitude, r.heading, 0.0f, 0.0f);
			insert_object_3d_instance_into_terrain_3d_sector(instance);
			break;
		}
	}
}

}  // namespace

void load_keysite_route_file(const char *path)
{
	const char *folder = get_front_end_session_functions().get_session_map_directory();
	// With no session folder the current directory is used. The other loader needs a real string,
	// since it assigns the pointer to a std::string.
	load_keysite_route_file_in_folder(path, folder ? folder : ".");
}

// Refers to the live list, which the next load clears and refills. Copy it to keep it longer.
const std::vector<entity *> &get_keysite_route_file_entities(void)
{
	return made_entities;
}

const std::vector<keysite_route_record> &get_keysite_route_file_terrain_objects(void)
{
	return read_terrain_objects;
}

int get_keysite_route_file_load_count(void)
{
	return load_count;
}

// Resets the results of the previous load, parses the whole file, closes it and only then makes
// the world, so a file that is refused adds no entities. The path is opened as given; the folder
// serves only the route files.
void load_keysite_route_file_in_folder(const char *path, const char *folder)
{
	// Set before any record is made, because read_route_file builds its paths from it.
	route_files_folder = folder;
	made_entities.clear();
	read_terrain_objects.clear();
	load_count++;
	FILE *file = safe_fopen(path, "r");
	std::vector<keysite_route_record> records;
	try
	{
		records = parse_keysite_route_file(file, path);
	}
	catch (...)
	{
		std::fclose(file);
		throw;
	}
	std::fclose(file);
	reader_state state{};
	for (const keysite_route_record &r : records)
		make_record(&state, r);
}

// Adds the routes of one file to a landing that already exists, leaving the stored folder and the
// lists of the last load alone. A file that cannot be opened gives 0 and changes nothing; one that
// opens but does not parse is fatal.
int load_landing_route_file(entity *landing, const char *folder, const char *file_name)
{
	const std::string path = std::string(folder) + "\\route\\" + file_name;
	FILE *file = open_file(path.c_str(), "r");
	if (!file)
		return 0;
	make_routes_of_file(landing, file, path);
	return 1;
}

// ---- the writers ----

namespace {

// The line break comes before the tag, not after the value. Free text such as a name can thus be
// added raw and is ended by the next tag.
void add_tag(std::string *text, int tag)
{
	*text += "\n:";
	*text += file_tag_names[tag];
	*text += ' ';
}

void add_float(std::string *text, float value)
{
	char buffer[64];
	// Two decimals, so 1.239 is written as 1.24 and finer detail is lost when a file is read and
	// written again. The longest float in this form is under 50 characters and fits the buffer.
	// The trailing blank parts it from the next value.
	std::snprintf(buffer, sizeof buffer, "%.02f ", value);
	*text += buffer;
}

void add_int(std::string *text, int value)
{
	*text += std::to_string(value) + " ";
}

void add_word(std::string *text, const char *word)
{
	*text += word;
	*text += ' ';
}

void add_vec3d(std::string *text, const vec3d &v)
{
	add_float(text, v.x);
	add_float(text, v.y);
	add_float(text, v.z);
}

constexpr float RADIANS_TO_DEGREES = 57.29577951308232f;

}  // namespace

// Writes the records in the field order the parser reads, which matters because the parser goes by
// position. It is no exact copy of a file that was read: conditions, building radii and the type
// words are not in the records.
std::string write_keysite_route_file_text(const std::vector<keysite_route_record> &records)
{
	std::string text;
	add_tag(&text, FILE_TAG_START);
	for (const keysite_route_record &r : records)
		switch (r.kind)
		{
			case KEYSITE_ROUTE_RECORD_KEYSITE:
				add_tag(&text, FILE_TAG_KEYSITE);
				add_word(&text, entity_sub_type_keysite_names[r.sub_type]);
				add_tag(&text, FILE_TAG_NAME);
				text += r.text;
				add_tag(&text, FILE_TAG_SIDE);
				add_word(&text, entity_side_names[r.side]);
				add_tag(&text, FILE_TAG_POSITION);
				add_vec3d(&text, r.position);
				break;
			case KEYSITE_ROUTE_RECORD_TRAFFIC_ROUTE:
				add_tag(&text, FILE_TAG_TRAFFIC_ROUTE);
				add_tag(&text, FILE_TAG_TYPE);
				add_word(&text, entity_sub_type_landing_names[r.sub_type]);
				add_tag(&text, FILE_TAG_COUNT);
				add_int(&text, r.count);
				add_tag(&text, FILE_TAG_FILENAME);
				text += r.text;
				break;
			case KEYSITE_ROUTE_RECORD_BUILDING:
				add_tag(&text, FILE_TAG_BUILDING);
				add_tag(&text, FILE_TAG_TYPE);
				// A side of -1 marks a building that belongs to a keysite. The parser ignores this
				// word and goes by whether a keysite is open.
				add_word(&text, r.side < 0 ? "ENTITY_TYPE_SITE" : "ENTITY_TYPE_SCENIC");
				add_tag(&text, FILE_TAG_OBJECT_NUMBER);
				add_word(&text, object_3d_name_table[r.object].name);
				add_tag(&text, FILE_TAG_HEADING);
				add_float(&text, r.heading * RADIANS_TO_DEGREES);
				add_tag(&text, FILE_TAG_POSITION);
				add_vec3d(&text, r.position);
				// Must agree with the parser, which takes a side field for every building outside
				// a keysite and for none inside. A line too many or too few would shift the fields
				// after it.
				if (r.side >= 0)
				{
					add_tag(&text, FILE_TAG_SIDE);
					add_word(&text, entity_side_names[r.side]);
				}
				if (r.has_regen)
				{
					add_tag(&text, FILE_TAG_REGEN);
					add_word(&text, entity_sub_type_regen_names[r.regen_type]);
					add_tag(&text, FILE_TAG_REGEN_FREQUENCY);
					add_float(&text, r.regen_frequency);
				}
				break;
			case KEYSITE_ROUTE_RECORD_KEYSITE_END:
				add_tag(&text, FILE_TAG_KEYSITE_END);
				break;
			case KEYSITE_ROUTE_RECORD_SCENIC_OBJECT:
				add_tag(&text, FILE_TAG_SCENIC_OBJECT);
				add_tag(&text, FILE_TAG_OBJECT_NUMBER);
				add_word(&text, object_3d_name_table[r.object].name);
				add_tag(&text, FILE_TAG_HEADING);
				add_float(&text, r.heading * RADIANS_TO_DEGREES);
				add_tag(&text, FILE_TAG_POSITION);
				add_vec3d(&text, r.position);
				add_tag(&text, FILE_TAG_OBJECT_SCALING);
				add_vec3d(&text, r.scaling);
				break;
			case KEYSITE_ROUTE_RECORD_TERRAIN_OBJECT:
				add_tag(&text, FILE_TAG_TERRAIN_OBJECT);
				add_tag(&text, FILE_TAG_TYPE);
				add_word(&text, "ENTITY_TYPE_OBJECT");
				add_tag(&text, FILE_TAG_OBJECT_NUMBER);
				add_word(&text, object_3d_name_table[r.object].name);
				add_tag(&text, FILE_TAG_HEADING);
				add_float(&text, r.heading * RADIANS_TO_DEGREES);
				add_tag(&text, FILE_TAG_POSITION);
				add_vec3d(&text, r.position);
				break;
		}
	// Required: the parser refuses a file that ends without this tag.
	add_tag(&text, FILE_TAG_END);
	text += "\n";
	return text;
}

// The counterpart of parse_route_file, with the waypoints in the order given. The count written
// ahead of them tells the parser how many to read, so the two must agree.
std::string write_route_file_text(const std::vector<route_file_route> &routes)
{
	std::string text;
	for (const route_file_route &route : routes)
	{
		add_tag(&text, FILE_TAG_ROUTE);
		add_tag(&text, FILE_TAG_TYPE);
		add_word(&text, entity_sub_type_task_names[route.task_type]);
		add_tag(&text, FILE_TAG_COUNT);
		add_int(&text, (int)route.waypoints.size());
		for (const route_file_waypoint &w : route.waypoints)
		{
			add_tag(&text, FILE_TAG_TYPE);
			add_word(&text, entity_sub_type_waypoint_names[w.type]);
			add_tag(&text, FILE_TAG_FORMATION);
			add_word(&text, formation_names[w.formation]);
			add_tag(&text, FILE_TAG_POSITION);
			add_vec3d(&text, w.offset);
			// One criteria line for each bit set, undoing the parser's shift: a mask of 5 has bits
			// 0 and 2 and writes the names at index 1 and 3. A mask of 0 writes no line, which
			// reads back as 0.
			for (int bit = 0; bit < 9; bit++)
				if (w.criteria & 1 << bit)
				{
					add_tag(&text, FILE_TAG_CRITERIA);
					add_word(&text, waypoint_criteria_names[bit + 1]);
				}
			add_tag(&text, FILE_TAG_VELOCITY);
			add_float(&text, w.velocity);
			add_tag(&text, FILE_TAG_RADIUS);
			add_float(&text, w.radius);
		}
	}
	add_tag(&text, FILE_TAG_END);
	text += "\n";
	return text;
}
