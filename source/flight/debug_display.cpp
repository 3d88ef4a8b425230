// The debug pages and the processor-load average.

#include "source/flight/debug_display.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "engine/3d/3d_instances.h"
#include "engine/graphics/2d_draw.h"
#include "engine/graphics/mono_font.h"
#include "engine/graphics/screens.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/entity/system/operational_states.h"
#include "source/entity/special/camera/camera_modes.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/group/group_modes.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/session/session.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/waypoint/waypoint_names.h"
#include "source/entity/system/entity.h"
#include "source/flight/flight.h"
#include "source/global_options.h"
#include "source/view3d/view3d_window.h"

const char *debug_display_page_names[NUM_DEBUG_DISPLAY_PAGES + 1] = {"DEBUG_DISPLAY_PAGE_GENERAL", "DEBUG_DISPLAY_PAGE_KEYSITES",
	"DEBUG_DISPLAY_PAGE_SESSION", "DEBUG_DISPLAY_PAGE_DRONE", "DEBUG_DISPLAY_PAGE_TASK_STACK", "DEBUG_DISPLAY_PAGE_WEAPONS",
	"DEBUG_DISPLAY_PAGE_GUNSHIP_TARGETS", "NUM_DEBUG_DISPLAY_PAGES"};

int debug_display_page_flags[NUM_DEBUG_DISPLAY_PAGES];
processor_load_average processor_load;

namespace
{
constexpr int DEBUG_MONO_FONT = MONO_FONT_TYPE_7X12;
const colour debug_text_colour = {255, 255, 255, 255};

float text_y;
debug_display_line_function line_function;   // not a hook: seam
// Kept as an index, so a destroyed entity simply drops off the page.
int inspected_entity_index = -1;

void print_text(const char *text)
{
	if (line_function)
		line_function(text);
	set_mono_font_position(0.0f, text_y);
	print_mono_font_string(text);
	text_y += get_mono_font_char_height();
}

void print_line(const char *format, ...) __attribute__((format(printf, 1, 2)));
void print_line(const char *format, ...)
{
	char text[256];
	va_list args;
	va_start(args, format);
	std::vsnprintf(text, sizeof text, format, args);
	va_end(args);
	print_text(text);
}

// A line made of pieces.
struct line_builder
{
	char text[256] = {};
	std::size_t length = 0;

	void add(const char *format, ...) __attribute__((format(printf, 2, 3)))
	{
		if (length >= sizeof text - 1)
			return;
		va_list args;
		va_start(args, format);
		int written = std::vsnprintf(text + length, sizeof text - length, format, args);
		va_end(args);
		if (written > 0)
			length = std::min(sizeof text - 1, length + (std::size_t)written);
	}
};

// Entity values reach these pages unchecked: a value outside its table prints as such.
const char *name_of(const char *const *names, int count, int value)
{
	return value >= 0 && value < count ? names[value] : "INVALID";
}

// The pages walk lists of entities whose types may not serve them: such a list is empty.
entity *first_child(entity *en, int list_type)
{
	return en && get_entity_type_list_root_served(get_local_entity_type(en), list_type) ? get_local_entity_first_child(en, list_type) : nullptr;
}

entity *parent_of(entity *en, int list_type)
{
	return en && get_entity_type_list_link_served(get_local_entity_type(en), list_type) ? get_local_entity_parent(en, list_type) : nullptr;
}

const char *get_sub_type_name(entity *en)
{
	static char number[16];
	int sub_type = get_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE);
	switch (get_local_entity_type(en))
	{
		case ENTITY_TYPE_KEYSITE:
			return name_of(entity_sub_type_keysite_names, NUM_ENTITY_SUB_TYPE_KEYSITES, sub_type);
		case ENTITY_TYPE_TASK:
			return name_of(entity_sub_type_task_names, NUM_ENTITY_SUB_TYPE_TASKS, sub_type);
		case ENTITY_TYPE_WAYPOINT:
			return name_of(entity_sub_type_waypoint_names, NUM_ENTITY_SUB_TYPE_WAYPOINTS, sub_type);
		default:
			// The other types' sub type tables come with their types.
			std::snprintf(number, sizeof number, "%d", sub_type);
			return number;
	}
}

constexpr float METRES_PER_SECOND_TO_KNOTS = 1.943844f;
constexpr float RADIANS_TO_DEGREES = 57.29578f;

// This machine's player's gunship, when it has one.
entity *get_debug_gunship(void)
{
	return entity_comms_game.get_gunship_entity ? entity_comms_game.get_gunship_entity() : nullptr;
}

void draw_general_page(void)
{
	print_line("%-20.20s: %.2f", "Frame rate", frame_rate);
	if (!session_entity)
	{
		entity *camera = get_camera_entity();
		if (!camera)
			return;
		entity *viewed = static_cast<entity *>(get_local_entity_ptr_value(camera, PTR_TYPE_EXTERNAL_VIEW_ENTITY));
		print_line("%-20.20s: %s (auto=%d, index=%d, interest=%.2f)", "Camera mode",
			name_of(camera_mode_names, NUM_CAMERA_MODES, get_local_entity_int_value(camera, INT_TYPE_CAMERA_MODE)),
			get_camera_auto_edit(camera), get_local_entity_safe_index(viewed),
			viewed ? get_local_entity_float_value(viewed, FLOAT_TYPE_VIEW_INTEREST_LEVEL) : 0.0f);
		float heading, pitch, roll;
		get_local_entity_attitude_angles(camera, &heading, &pitch, &roll);
		print_line("%-20.20s: (h = %.2f, p = %.2f, r = %.2f)", "Camera attitude", heading * RADIANS_TO_DEGREES, pitch * RADIANS_TO_DEGREES,
			roll * RADIANS_TO_DEGREES);
		return;
	}
	print_line("%-20.20s: %d", "Infinite weapons", get_local_entity_int_value(session_entity, INT_TYPE_INFINITE_WEAPONS));
	print_line("%-20.20s: %d", "Infinite fuel", get_local_entity_int_value(session_entity, INT_TYPE_INFINITE_FUEL));
	print_line("%-20.20s: %d", "Suppress AI fire", get_local_entity_int_value(session_entity, INT_TYPE_SUPPRESS_AI_FIRE));
	print_line("%-20.20s: %d", "Invulnerable", get_local_entity_int_value(session_entity, INT_TYPE_INVULNERABLE));
	entity *gunship = get_debug_gunship();
	if (!gunship)
		return;
	vec3d position, wind;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &position);
	get_session_wind_velocity(&position, &wind);
	const float speed = std::sqrt(wind.x * wind.x + wind.z * wind.z);
	const float heading = speed > 0.0f ? std::atan2(wind.x, wind.z) * RADIANS_TO_DEGREES : 0.0f;
	print_line("%-20.20s: %.2f kts, Heading %.2f", "Wind", speed * METRES_PER_SECOND_TO_KNOTS, heading);
	const int assist = global_options.cpg_assist_type;
	if (assist < CPG_ASSIST_TYPE_NONE || assist >= NUM_CPG_ASSIST_TYPES)
		report_fatal_error("Invalid cpg assist type = %d", assist);
	print_line("%-20.20s: %s", "CP/G Assistance", cpg_assist_type_names[assist]);
}

void draw_keysites_page(void)
{
	print_line("Keysite data");
	for (entity *force = first_child(session_entity, LIST_TYPE_FORCE); force; force = get_local_entity_child_succ(force, LIST_TYPE_FORCE))
		for (entity *keysite = first_child(force, LIST_TYPE_KEYSITE_FORCE); keysite; keysite = get_local_entity_child_succ(keysite, LIST_TYPE_KEYSITE_FORCE))
		{
			print_line("%s: %s: %s", get_local_entity_string(keysite, STRING_TYPE_KEYSITE_NAME), get_sub_type_name(keysite),
				name_of(keysite_usable_state_names, NUM_KEYSITE_USABLE_STATE_TYPES, get_local_entity_int_value(keysite, INT_TYPE_KEYSITE_USABLE_STATE)));
			print_line("     ammo %f, fuel %f. Awaiting %0x", get_local_entity_float_value(keysite, FLOAT_TYPE_AMMO_SUPPLY_LEVEL),
				get_local_entity_float_value(keysite, FLOAT_TYPE_FUEL_SUPPLY_LEVEL), (unsigned)get_local_entity_int_value(keysite, INT_TYPE_AWAITING_SUPPLY));
		}
}

// The share of part in whole, in percent; 0 of nothing.
float percentage(float part, float whole)
{
	return whole > 0.0f ? part * 100.0f / whole : 0.0f;
}

// The session's force of a side.
entity *find_force(int side)
{
	for (entity *force = first_child(session_entity, LIST_TYPE_FORCE); force; force = get_local_entity_child_succ(force, LIST_TYPE_FORCE))
		if (get_local_entity_int_value(force, INT_TYPE_SIDE) == side)
			return force;
	return nullptr;
}

struct hardware_counts
{
	int present, reserve, capacity;
};

// 0 without a force of ours to count.
int get_hardware_counts(entity *force, int category, hardware_counts *counts)
{
	*counts = {};
	force_hardware_counts kept;
	if (!force || get_local_entity_type(force) != ENTITY_TYPE_FORCE || !get_force_hardware_counts(force, category, &kept))
		return 0;
	*counts = {kept.present, kept.reserve, kept.landing_capacity};
	return 1;
}

void draw_session_page(void)
{
	if (!session_entity)
		return;
	float hours, minutes, seconds, elapsed_hours, elapsed_minutes, elapsed_seconds;
	convert_seconds_to_clock_time(get_local_entity_float_value(session_entity, FLOAT_TYPE_TIME_OF_DAY), &hours, &minutes, &seconds);
	convert_seconds_to_clock_time(get_local_entity_float_value(session_entity, FLOAT_TYPE_ELAPSED_TIME_OF_DAY), &elapsed_hours,
		&elapsed_minutes, &elapsed_seconds);
	const int month = get_local_entity_int_value(session_entity, INT_TYPE_MONTH);
	print_line("Date : %02d.%02d:%02d %s %d %s %d. Elapsed %d days %.0f Hrs %.0f Mins %.0f Secs", (int)hours, (int)minutes, (int)seconds,
		name_of(day_segment_type_names, NUM_DAY_SEGMENT_TYPES, get_local_entity_int_value(session_entity, INT_TYPE_DAY_SEGMENT_TYPE)),
		get_local_entity_int_value(session_entity, INT_TYPE_DAY), month >= 1 && month <= NUM_MONTH_TYPES ? month_table[month - 1].name : "INVALID",
		get_local_entity_int_value(session_entity, INT_TYPE_YEAR), get_local_entity_int_value(session_entity, INT_TYPE_ELAPSED_DAYS),
		elapsed_hours, elapsed_minutes, elapsed_seconds);

	for (entity *force = first_child(session_entity, LIST_TYPE_FORCE); force; force = get_local_entity_child_succ(force, LIST_TYPE_FORCE))
	{
		print_line("side %s, attitude %s", name_of(entity_side_names, NUM_ENTITY_SIDES, get_local_entity_int_value(force, INT_TYPE_SIDE)),
			name_of(force_attitude_names, NUM_FORCE_ATTITUDES, get_local_entity_int_value(force, INT_TYPE_FORCE_ATTITUDE)));
		for (int category = 0; category < NUM_FORCE_INFO_CATAGORIES; category++)
		{
			hardware_counts counts;
			if (get_hardware_counts(force, category, &counts))
				print_line("     %s = cur %d, res %d, cap %d", force_info_catagory_names[category], counts.present, counts.reserve, counts.capacity);
		}
	}

	// Two columns: the blue force, then the red.
	entity *const sides[2] = {find_force(SIDE_BLUE_FORCE), find_force(SIDE_RED_FORCE)};
	print_line("Percentages :");
	for (int category = 0; category < NUM_FORCE_INFO_CATAGORIES; category++)
	{
		hardware_counts counts[2];
		int kept = 0;
		for (int i = 0; i < 2; i++)
			kept |= get_hardware_counts(sides[i], category, &counts[i]);
		if (!kept)
			continue;
		line_builder line;
		line.add("     %s:", force_info_catagory_names[category]);
		const float all_present = (float)(counts[0].present + counts[1].present);
		for (const hardware_counts &c : counts)
			line.add("%.01f %% (%.01f %% capacity)   ", percentage((float)c.present, all_present),
				percentage((float)c.present, (float)(c.present + c.reserve)));
		print_text(line.text);
	}
	float sectors[2];
	for (int i = 0; i < 2; i++)
		sectors[i] = sides[i] ? (float)get_local_entity_int_value(sides[i], INT_TYPE_FORCE_SECTOR_COUNT) : 0.0f;
	print_line("     Land %.01f %%                   %.01f %%", percentage(sectors[0], sectors[0] + sectors[1]),
		percentage(sectors[1], sectors[0] + sectors[1]));

	// Supplies: the mean level over the force's keysites.
	print_line("Supplies");
	for (entity *force = first_child(session_entity, LIST_TYPE_FORCE); force; force = get_local_entity_child_succ(force, LIST_TYPE_FORCE))
	{
		float ammo = 0.0f, fuel = 0.0f;
		int keysites = 0;
		for (entity *keysite = first_child(force, LIST_TYPE_KEYSITE_FORCE); keysite; keysite = get_local_entity_child_succ(keysite, LIST_TYPE_KEYSITE_FORCE))
		{
			ammo += get_local_entity_float_value(keysite, FLOAT_TYPE_AMMO_SUPPLY_LEVEL);
			fuel += get_local_entity_float_value(keysite, FLOAT_TYPE_FUEL_SUPPLY_LEVEL);
			keysites++;
		}
		if (keysites)
		{
			ammo /= (float)keysites;
			fuel /= (float)keysites;
		}
		print_line("%s     Ammo %f %%     Fuel %0.1f %%", name_of(entity_side_names, NUM_ENTITY_SIDES, get_local_entity_int_value(force, INT_TYPE_SIDE)),
			ammo, fuel);
	}
}

void print_position(const char *label, const vec3d &p)
{
	print_line("   %s = %f, %f, %f", label, p.x, p.y, p.z);
}

void draw_waypoint_lines(entity *en, entity *waypoint)
{
	print_line("Waypoint data");
	print_line("   Sub type = %s, Position type = %d", get_sub_type_name(waypoint), get_local_entity_int_value(waypoint, INT_TYPE_POSITION_TYPE));
	vec3d position;
	if (entity *previous = get_entity_type_list_link_served(get_local_entity_type(waypoint), LIST_TYPE_WAYPOINT) ? get_local_entity_child_pred(waypoint, LIST_TYPE_WAYPOINT) : nullptr)
	{
		get_local_entity_vec3d(previous, VEC3D_TYPE_POSITION, &position);
		print_position("Previous position", position);
	}
	get_local_entity_vec3d(waypoint, VEC3D_TYPE_POSITION, &position);
	print_position("Current position", position);
	const int criteria = get_local_entity_int_value(waypoint, INT_TYPE_WAYPOINT_CRITERIA);
	for (int bit = 1; bit <= CRITERIA_LAST_TO_REACH; bit <<= 1)
		if (criteria & bit)
			print_line("   Criteria %s", get_waypoint_criterion_name(bit));
	print_line("   Terrain check = %d", get_local_entity_int_value(waypoint, INT_TYPE_TERRAIN_CHECK));
	print_line("   Velocity = %f kts", get_local_entity_float_value(waypoint, FLOAT_TYPE_VELOCITY) * METRES_PER_SECOND_TO_KNOTS);
	print_line("   Formation = %d", get_local_entity_int_value(waypoint, INT_TYPE_WAYPOINT_FORMATION));
	print_line("   Radius = %f", get_local_entity_float_value(waypoint, FLOAT_TYPE_RADIUS));
	print_line("   Index = %d, next index = %d", get_local_entity_int_value(waypoint, INT_TYPE_WAYPOINT_THIS_INDEX),
		get_local_entity_int_value(waypoint, INT_TYPE_WAYPOINT_NEXT_INDEX));
	vec3d en_position;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &en_position);
	print_line("   Range = %f", get_3d_range(&en_position, &position));
}

void draw_drone_page(void)
{
	entity *en = get_debug_display_entity();
	if (!en)
		return;
	print_line("Drone data (%d)", get_local_entity_index(en));
	print_line("   Type = %s", get_local_entity_type_name(en));
	print_line("   Sub type = %s", get_sub_type_name(en));
	vec3d position, motion;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
	const float elevation = get_local_entity_float_value(en, FLOAT_TYPE_TERRAIN_ELEVATION);
	print_line("   Position = %f, %f, %f, alt %f el %f", position.x, position.y, position.z, position.y - elevation, elevation);
	print_line("   Heading = %f, Pitch = %f, Roll = %f", get_local_entity_float_value(en, FLOAT_TYPE_HEADING) * RADIANS_TO_DEGREES,
		get_local_entity_float_value(en, FLOAT_TYPE_PITCH) * RADIANS_TO_DEGREES, get_local_entity_float_value(en, FLOAT_TYPE_ROLL) * RADIANS_TO_DEGREES);
	get_local_entity_vec3d(en, VEC3D_TYPE_MOTION_VECTOR, &motion);
	print_line("   Velocity = %f kts ( %.2f, %.2f, %.2f )", get_local_entity_float_value(en, FLOAT_TYPE_VELOCITY) * METRES_PER_SECOND_TO_KNOTS,
		motion.x, motion.y, motion.z);
	print_line("   Desired Velocity = %f", get_local_entity_float_value(en, FLOAT_TYPE_DESIRED_VELOCITY) * METRES_PER_SECOND_TO_KNOTS);
	print_line("   Operational state = %s",
		name_of(operational_state_names, NUM_OPERATIONAL_STATE_TYPES, get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE)));
	print_line("   Damage Level = %d", get_local_entity_int_value(en, INT_TYPE_DAMAGE_LEVEL));
	print_line("   Formation position = %d", get_local_entity_int_value(en, INT_TYPE_FORMATION_POSITION));
	print_line("   Interest level = %f", get_local_entity_float_value(en, FLOAT_TYPE_VIEW_INTEREST_LEVEL));
	print_line("   Rotor rpm = %f (main), %f (tail)", get_local_entity_float_value(en, FLOAT_TYPE_MAIN_ROTOR_RPM),
		get_local_entity_float_value(en, FLOAT_TYPE_TAIL_ROTOR_RPM));

	if (entity *waypoint = parent_of(en, LIST_TYPE_CURRENT_WAYPOINT))
		draw_waypoint_lines(en, waypoint);

	if (entity *group = parent_of(en, LIST_TYPE_MEMBER))
	{
		print_line("Group data (%d)", get_local_entity_index(group));
		const int on_list = get_entity_type_list_root_served(get_local_entity_type(group), LIST_TYPE_MEMBER)
			? get_local_entity_child_count(group, LIST_TYPE_MEMBER) : 0;
		print_line("   Members = %d (member count %d)", on_list, get_local_entity_int_value(group, INT_TYPE_MEMBER_COUNT));
		print_line("   Sleep timer = %f", get_local_entity_float_value(group, FLOAT_TYPE_SLEEP));
		print_line("   engage enemy %d (losses %d kills %d)", get_local_entity_int_value(group, INT_TYPE_ENGAGE_ENEMY),
			get_local_entity_int_value(group, INT_TYPE_GROUP_LOSSES), get_local_entity_int_value(group, INT_TYPE_GROUP_KILLS));
	}

	if (auto *object = static_cast<object_3d_instance *>(get_local_entity_ptr_value(en, PTR_TYPE_INSTANCE_3D_OBJECT)))
	{
		print_line("3D Object data");
		print_line("   Distance = %f", object->view_position.z);
		print_line("   Approximation = %d", get_object_3d_instance_approximation(object));
		print_line("   ID number (LSD's should match) = %05d", object->object_3d_index);
		print_position("Position", object->position);
		print_line("   Road node = %d", get_local_entity_int_value(en, INT_TYPE_ROUTE_NODE));
	}
}

// Hours, minutes and seconds of a time left.
void print_time_left(const char *format, float t)
{
	float hours, minutes, seconds;
	hours = std::floor(t / 3600.0f);
	minutes = std::floor((t - hours * 3600.0f) / 60.0f);
	seconds = std::floor(t - hours * 3600.0f - minutes * 60.0f);
	print_line(format, hours, minutes, seconds);
}

void draw_task_lines(entity *task, entity *group)
{
	print_line("%s (%d): sub type %s", get_local_entity_type_name(task), get_local_entity_index(task), get_sub_type_name(task));
	for (entity *waypoint = first_child(task, LIST_TYPE_WAYPOINT); waypoint; waypoint = get_local_entity_child_succ(waypoint, LIST_TYPE_WAYPOINT))
		print_line("   Waypoint %d %s: pursuing 0x%x, reached 0x%x", get_local_entity_int_value(waypoint, INT_TYPE_WAYPOINT_THIS_INDEX),
			get_sub_type_name(waypoint), (unsigned)get_local_entity_int_value(waypoint, INT_TYPE_MEMBERS_PURSUING),
			(unsigned)get_local_entity_int_value(waypoint, INT_TYPE_MEMBERS_REACHED));
	print_line("Task data");
	for (entity *dependent = first_child(task, LIST_TYPE_TASK_DEPENDENT); dependent; dependent = get_local_entity_child_succ(dependent, LIST_TYPE_TASK_DEPENDENT))
		print_line("   Dependent %s (%d)", get_local_entity_type_name(dependent), get_local_entity_index(dependent));
	const float stop = get_local_entity_float_value(task, FLOAT_TYPE_STOP_TIMER);
	if (stop > 0.0f)
		print_time_left("   Time till stop = %02.0f hrs %02.0f mins %02.0f secs", stop);
	else
		print_line("   Time till stop = Expired...");
	print_line("   Assigned list %s, terminated %s", get_list_type_name(get_local_entity_int_value(task, INT_TYPE_LIST_TYPE)),
		name_of(task_terminated_names, NUM_TASK_TERMINATED_TYPES, get_local_entity_int_value(task, INT_TYPE_TASK_TERMINATED)));
	print_line("   Player task %d", get_local_entity_int_value(task, INT_TYPE_PLAYER_TASK));
	print_line("   Group mode %s", name_of(group_mode_names, NUM_GROUP_MODE_TYPES, get_local_entity_int_value(group, INT_TYPE_GROUP_MODE)));
	if (parent_of(task, LIST_TYPE_UPDATE))
		print_line("ON UPDATE LIST (sleep timer %.2f)", get_local_entity_float_value(task, FLOAT_TYPE_SLEEP));
}

void draw_task_stack_page(void)
{
	entity *gunship = get_debug_gunship();
	entity *group = parent_of(gunship, LIST_TYPE_MEMBER);
	if (!group)
	{
		print_line("No Group");
		return;
	}
	if (entity *waypoint = parent_of(gunship, LIST_TYPE_CURRENT_WAYPOINT))
	{
		// The time the waypoint waits for, on the millisecond clock.
		const double left = ((double)get_local_entity_int_value(waypoint, INT_TYPE_TIME) - (double)get_system_milliseconds()) / 1000.0;
		print_time_left("Waypoint countdown %02.0f hrs %02.0f mins %02.0f secs", (float)std::max(0.0, left));
	}
	print_line("Task stack data");
	if (entity *keysite = parent_of(gunship, LIST_TYPE_KEYSITE_MEMBER))
		print_line("   Base %s", get_local_entity_string(keysite, STRING_TYPE_KEYSITE_NAME));
	entity *task = first_child(group, LIST_TYPE_TASK_STACK);
	if (!task)
	{
		print_line("No Tasks");
		return;
	}
	for (; task; task = get_local_entity_child_succ(task, LIST_TYPE_TASK_STACK))
		draw_task_lines(task, group);
}

const char *on_off(entity *en, int int_type, const char *on, const char *off)
{
	return get_local_entity_int_value(en, int_type) ? on : off;
}

void draw_weapons_page(void)
{
	entity *gunship = get_debug_gunship();
	if (!gunship)
	{
		print_line("NO WEAPONS");
		return;
	}
	print_line("SELECTED WEAPON       = %d", get_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON));
	print_line("WEAPONS CONFIGURATION = %d (%d to %d)", get_local_entity_int_value(gunship, INT_TYPE_WEAPON_CONFIG_TYPE),
		get_local_entity_int_value(gunship, INT_TYPE_MIN_WEAPON_CONFIG_TYPE), get_local_entity_int_value(gunship, INT_TYPE_MAX_WEAPON_CONFIG_TYPE));
	// The weapon packages and their load weight join with the gunships' weapon tables.
	print_line("WEAPON BURST TIMER = %.2f", get_local_entity_float_value(gunship, FLOAT_TYPE_WEAPON_BURST_TIMER));
	print_line("RADAR        : %s", on_off(gunship, INT_TYPE_RADAR_ON, "ON", "OFF"));
	print_line("LASER        : %s", on_off(gunship, INT_TYPE_LASER_ON, "ON", "OFF"));
	print_line("LOS TO TARGET: %s", on_off(gunship, INT_TYPE_LOS_TO_TARGET, "CLEAR", "OBSCURED"));
	print_line("RADAR JAMMER : %s", on_off(gunship, INT_TYPE_RADAR_JAMMER_ON, "ON", "OFF"));
	print_line("IR JAMMER    : %s", on_off(gunship, INT_TYPE_INFRA_RED_JAMMER_ON, "ON", "OFF"));
	print_line("HELLFIRE     : %s", on_off(gunship, INT_TYPE_LOCK_ON_AFTER_LAUNCH, "LOAL", "LOBL"));
	print_line("WEAPONS      : %s", on_off(gunship, INT_TYPE_WEAPONS_HOLD, "HOLD", "FREE"));
	vec3d position;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &position);
	const float scan_timer = get_local_entity_float_value(gunship, FLOAT_TYPE_TARGET_SCAN_TIMER);
	entity *target = get_local_entity_parent(gunship, LIST_TYPE_TARGET);
	if (target)
	{
		vec3d target_position;
		get_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &target_position);
		print_line("TARGET (TARGET SCAN TIMER = %.2f):", scan_timer);
		print_line("%-25.25s (INDEX = %5d, RANGE = %8.2f, DAMAGE = %d)", get_local_entity_type_name(target), get_local_entity_index(target),
			get_3d_range(&position, &target_position), get_local_entity_int_value(target, INT_TYPE_DAMAGE_LEVEL));
	}
	else
		print_line("NO TARGET (TARGET SCAN TIMER = %.2f):", scan_timer);
	entity *pursuer = get_local_entity_first_child(gunship, LIST_TYPE_TARGET);
	print_line(pursuer ? "PERSUERS:" : "NO PERSUERS");
	for (; pursuer; pursuer = get_local_entity_child_succ(pursuer, LIST_TYPE_TARGET))
	{
		vec3d pursuer_position;
		get_local_entity_vec3d(pursuer, VEC3D_TYPE_POSITION, &pursuer_position);
		print_line("%-25.25s (INDEX = %5d, RANGE = %8.2f, DAMAGE = %d)", get_local_entity_type_name(pursuer), get_local_entity_index(pursuer),
			get_3d_range(&position, &pursuer_position), get_local_entity_int_value(pursuer, INT_TYPE_DAMAGE_LEVEL));
	}
}

void draw_gunship_targets_page(void)
{
	entity *gunship = get_debug_gunship();
	if (!gunship)
		return;
	vec3d position;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &position);
	print_line("GUNSHIP TARGET LIST: ");
	for (entity *target = get_local_entity_first_child(gunship, LIST_TYPE_GUNSHIP_TARGET); target;
		target = get_local_entity_child_succ(target, LIST_TYPE_GUNSHIP_TARGET))
	{
		vec3d target_position;
		get_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &target_position);
		print_line(" %-25.25s (INDEX = %5d, RANGE = %8.2f)", get_local_entity_type_name(target), get_local_entity_index(target),
			get_3d_range(&position, &target_position));
	}
}

// In drawing order.
void (*const page_functions[NUM_DEBUG_DISPLAY_PAGES])(void) = {draw_general_page, draw_keysites_page, draw_session_page,
	draw_drone_page, draw_task_stack_page, draw_weapons_page, draw_gunship_targets_page};

// A page: the 2D viewport over the 3D window, the screen locked, the debug font.
void draw_page(void (*lines)(void))
{
	set_3d_window_viewport();
	if (!lock_screen(get_active_screen()))
		return;
	set_mono_font_type(DEBUG_MONO_FONT);
	set_mono_font_colour(debug_text_colour);
	lines();
	unlock_screen(get_active_screen());
}
}

void set_debug_display_entity(entity *en)
{
	inspected_entity_index = get_local_entity_safe_index(en);
}

entity *get_debug_display_entity(void)
{
	entity *en = get_local_entity_safe_ptr(inspected_entity_index);
	return en && get_local_entity_type(en) != ENTITY_TYPE_UNKNOWN ? en : nullptr;
}

void set_debug_display_line_function(debug_display_line_function function)
{
	line_function = function;
}

float get_debug_display_y(void)
{
	return text_y;
}

void draw_debug_display(void)
{
	text_y = 0.0f;
	for (int page = 0; page < NUM_DEBUG_DISPLAY_PAGES; page++)
		if (debug_display_page_flags[page])
			draw_page(page_functions[page]);
}

void update_processor_load_average(void)
{
	processor_load_average &p = processor_load;
	double sample = delta_time > 0.0f ? get_timing_counter_difference() / delta_time : 0.0;
	p.samples[p.index] = sample;
	p.index = (p.index + 1) % PROCESSOR_LOAD_SAMPLES;
	if (sample > p.largest)
		p.largest = sample;
	double sum = 0.0;
	for (double s : p.samples)
		sum += s;
	p.average = sum * 0.01;
	p.load = p.average * 5e-9 * 100.0;
}

void clear_processor_load_average(void)
{
	processor_load = {};
}
