// The weapon loading screen (weapon_loading.h).

#include "source/weapon_loading/weapon_loading.h"
#include "engine/system/hook_registry.h"

#include <cmath>
#include <cstdio>

#include "engine/3d/3d_instance_drawing.h"
#include "engine/3d/3d_lights.h"
#include "engine/input/events.h"
#include "engine/platform/scan_codes.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "engine/ui/ui_font.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/special/session/session.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_funcs.h"
#include "source/global/player_view.h"
#include "source/global_options.h"
#include "source/view3d/view3d_main.h"
#include "source/view3d/view3d_window.h"

namespace {

// Sub-object numbers must match the gunship models. Several of them are written again as plain
// numbers in hide_weapon_loading_sub_objects, so a change here has to be made there too.
enum
{
	FRAME_SUB_OBJECT = 15,
	FLOODLIGHT_POSITION_SUB_OBJECT = 16,
	FLOODLIGHT_SUB_OBJECT = 17,
	FUEL_GAUGE_SUB_OBJECT = 48,
	FUEL_GAUGE_BAR_SUB_OBJECT = 49,
	DAMAGE_GAUGE_SUB_OBJECT = 50,
	DAMAGE_GAUGE_BAR_SUB_OBJECT = 51,
	VIEW_MODE_COCKPIT = 17,
	TEXT_FONT = 24,
	DESCRIPTION_FONT = 25,
	FALLBACK_FONT = 15,
};

// Indexed by get_weapon_loading_gunship_type, then by station. The last number before the inner
// braces is the count of loads and must equal the entries listed, because the loops over choices
// run to it. The second type has one unused, zeroed station at its end.
const weapon_loading_station station_table[NUM_WEAPON_LOADING_GUNSHIP_TYPES][MAX_WEAPON_LOADING_STATIONS] = {
	{
		{39, 38, 0, 0, 0, 0, 5, {WEAPON_AGM114L_LONGBOW_HELLFIRE, WEAPON_AGM114K_HELLFIRE_II, WEAPON_HYDRA70_M255, WEAPON_HYDRA70_M261, WEAPON_NO_WEAPON}},
		{43, 42, 0, 0, 0, 0, 5, {WEAPON_AGM114L_LONGBOW_HELLFIRE, WEAPON_AGM114K_HELLFIRE_II, WEAPON_HYDRA70_M255, WEAPON_HYDRA70_M261, WEAPON_NO_WEAPON}},
		{45, 44, 0, 0, 0, 0, 2, {WEAPON_AIM92_STINGER, WEAPON_NO_WEAPON}},
		{53, 52, 0, 0, 0, 1, 1, {WEAPON_M230_30MM_ROUND}},
	},
	{
		{39, 38, 0, 0, 0, 0, 5, {WEAPON_IGLA_V, WEAPON_S8, WEAPON_S13, WEAPON_GSH23_23MM_ROUND, WEAPON_NO_WEAPON}},
		{43, 42, 0, 0, 0, 0, 6, {WEAPON_ATAKA, WEAPON_IGLA_V, WEAPON_S8, WEAPON_S13, WEAPON_GSH23_23MM_ROUND, WEAPON_NO_WEAPON}},
		{53, 52, 0, 0, 0, 1, 2, {WEAPON_2A42_30MM_HE_ROUND, WEAPON_2A42_30MM_AP_ROUND}},
	},
};
// The second table is one smaller for each type because the gun comes last: of the first type's
// four stations, 0 to 2 follow the configuration and 3 is the gun. A gun placed earlier would be
// read as a configured station.
const int station_counts[NUM_WEAPON_LOADING_GUNSHIP_TYPES] = {4, 3};
// the stations whose loads the configuration names (the guns are fixed)
const int configured_station_counts[NUM_WEAPON_LOADING_GUNSHIP_TYPES] = {3, 2};

// text sub-object type and the UI font its text is drawn in
struct text_font
{
	int sub_object_type, font;
};
// Ends with -1, where both lookups stop. The order matters in find_text_font, which takes the
// first entry found in the model. Font 0 is a real font here, so a missing one is shown by -1.
const text_font text_font_table[] = {{40, 24}, {41, 25}, {47, 0}, {-1, -1}};

// Indexed by the enum below, so both must keep the same order. The entries with a percent sign are
// formats: the range takes a floating value, the two loaded counts an int.
const char *const weapon_loading_text[] = {"FUEL", "Max Range %.1f Km", "Rounds Loaded %d", "Loaded %d", "F2 - AIR TO AIR", "F3 - AIR TO GROUND",
	"CURSOR KEYS - CHANGE WEAPONS", "Base Supply Levels", "Fuel:", "Ammo:", "All Up Weight", "Repairing"};
enum
{
	TEXT_FUEL,
	TEXT_MAX_RANGE,
	TEXT_ROUNDS_LOADED,
	TEXT_LOADED,
	TEXT_AIR_TO_AIR,
	TEXT_AIR_TO_GROUND,
	TEXT_CHANGE_WEAPONS,
	TEXT_BASE_SUPPLY_LEVELS,
	TEXT_SUPPLY_FUEL,
	TEXT_SUPPLY_AMMO,
	TEXT_ALL_UP_WEIGHT,
	TEXT_REPAIRING,
};

// Indexed by a weapon's description index. Entry 0 is the same "?" that an index out of range
// gets.
const char *const weapon_description_text[NUM_WEAPON_DESCRIPTION_TEXT_ITEMS] = {"?", "High explosive dual purpose rounds",
	"Two-barreled cannon", "High explosive rounds", "Armour piercing rounds", "70mm high explosive unguided rocket",
	"70mm multi-purpose unguided rocket", "80mm unguided rocket", "130mm unguided rocket", "Infra-red guided air-to-air missile",
	"Radar guided anti-tank missile", "Laser guided anti-tank missile", "Radio command guided anti-tank missile"};

// The working copy of the station table, which also holds the current choices and the fonts found
// in the model. It is all zero until initialise_weapon_loading fills it.
weapon_loading_station stations[NUM_WEAPON_LOADING_GUNSHIP_TYPES][MAX_WEAPON_LOADING_STATIONS];
weapon_loading_state state;
light_3d *floodlight;
// The environment the light was really added to, kept so that removal uses the same one even if
// the main environment has been replaced since.
environment_3d *floodlight_environment;
weapon_loading_functions functions;
REGISTER_HOOK_TABLE(functions, "weapon loading");

// Null while the hook that supplies the gunship is not set, as well as when there is no gunship,
// so each user tests the result.
entity *player_gunship(void)
{
	return entity_comms_game.get_gunship_entity ? entity_comms_game.get_gunship_entity() : nullptr;
}

object_3d_instance *instance_of(entity *en)
{
	return en ? static_cast<object_3d_instance *>(get_local_entity_ptr_value(en, PTR_TYPE_INSTANCE_3D_OBJECT)) : nullptr;
}

bool known_weapon(int weapon_type)
{
	return weapon_type >= 0 && weapon_type < NUM_ENTITY_SUB_TYPE_WEAPONS;
}

// The empty load is tested before the range, so it gives "NONE" whatever its number. An unknown
// number gives the same text and never reaches the weapon table.
const char *list_name(int weapon_type)
{
	return weapon_type == WEAPON_NO_WEAPON || !known_weapon(weapon_type) ? "NONE" : weapon_database[weapon_type].weapon_loading_list_name;
}

// The stations' loads as the gunship's configuration has them.
void get_configured_loads(entity *gunship, int type, int *loads)
{
	// The first type fills three loads and the second two, leaving the rest as the caller set
	// them. The array must have room for three.
	const int config = get_local_entity_int_value(gunship, INT_TYPE_WEAPON_CONFIG_TYPE);
	if (type == 0)
		get_weapon_configuration_stations(config, &loads[0], &loads[1], &loads[2]);
	else
		get_two_station_weapon_configuration(config, &loads[0], &loads[1]);
}

// Finds each configured load among its station's choices. A load that isn't listed is reported as
// fatal and ends the search, so that station and the ones after it keep their former choices.
void set_choices_from_configuration(entity *gunship, int type)
{
	int loads[MAX_WEAPON_LOADING_STATIONS] = {};
	get_configured_loads(gunship, type, loads);
	for (int s = 0; s < configured_station_counts[type]; s++)
	{
		weapon_loading_station &station = stations[type][s];
		int found = -1;
		for (int c = 0; c < station.choice_count && found < 0; c++)
			if (station.choices[c] == loads[s])
				found = c;
		if (found < 0)
		{
			report_fatal_error("WN_LOAD : Invalid weapon type ( %s ) on hardpoint %d", known_weapon(loads[s]) ? weapon_database[loads[s]].full_name : "?", s);
			return;
		}
		station.current_choice = found;
	}
}

// The font of the first text of the table found below the sub-object; -1 for none.
int find_text_font(object_3d_instance *instance, int sub_object_type)
{
	object_3d_sub_object_search_data found;
	if (!instance || !find_sub_object_type(instance, sub_object_type, 0, &found))
		return -1;
	for (const text_font *t = text_font_table; t->sub_object_type != -1; t++)
		if (find_sub_object_type_below(&found, t->sub_object_type, 0, nullptr))
			return t->font;
	return -1;
}

// Looks in the table only, without the model, for callers that know the kind of text. An unlisted
// type is reported as fatal, with the fallback font returned if the report comes back.
int text_font_of(int sub_object_type)
{
	for (const text_font *t = text_font_table; t->sub_object_type != -1; t++)
		if (t->sub_object_type == sub_object_type)
			return t->font;
	report_fatal_error("WN_LOAD : Invalid UI Font ( sub-object type %d )", sub_object_type);
	return FALLBACK_FONT;
}

// Passes the font on even when it is -1; the drawing code's fonts_ready test then skips the texts
// that would need it.
int font_or_fatal(int font, const char *message)
{
	if (font < 0)
		report_fatal_error("%s", message);
	return font;
}

// The sub-object's world position with the instance where the entity stands.
bool get_world_position(entity *en, object_3d_instance *instance, int sub_object_type, int index, vec3d *position)
{
	// The instance is moved to the entity before the offset is asked for, since the offset is
	// added to the world position as it stands, with no further rotation.
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &instance->position);
	get_local_entity_attitude_matrix(en, instance->attitude);
	vec3d offset;
	if (!get_sub_object_type_offset(instance, sub_object_type, index, &offset, nullptr))
		return false;
	*position = {instance->position.x + offset.x, instance->position.y + offset.y, instance->position.z + offset.z};
	return true;
}

// Can be called at any time and more than once: the light is taken out only if it was added, and
// the flag is cleared in either case. The light itself is kept for the next night.
void remove_floodlight(void)
{
	if (state.floodlight_added && floodlight && floodlight_environment)
		remove_light_from_3d_environment(floodlight_environment, floodlight);
	state.floodlight_added = 0;
	floodlight_environment = nullptr;
}

// ---- drawing the texts ----

bool fonts_ready(int font)
{
	// The range test must come before the record lookup, and also rejects the -1 of a font that
	// was not found.
	return font >= 0 && font < get_ui_font_table_size() && get_ui_font_record(font);
}

// The width is measured in the current font, so set_ui_font must come first. A text 60 wide about
// x = 200 starts at 170.
void draw_centred(const char *text, float x, float y)
{
	draw_ui_font_string(text, x - get_ui_font_string_width(text) * 0.5f, y);
}

// Begins six lines above the bottom: with lines of 16 in a window 480 high, at 384. The weapon
// takes four lines and the weight a fifth. For an empty station the weight moves up to the first
// line, as y has not advanced.
void draw_description(entity *gunship, int weapon_type)
{
	if (!fonts_ready(DESCRIPTION_FONT))
		return;
	set_ui_font(DESCRIPTION_FONT);
	const float line = get_ui_font_height() + 2.0f;
	float y = (float)get_3d_window_height() - line * 6.0f;
	char text[128];
	if (weapon_type != WEAPON_NO_WEAPON && known_weapon(weapon_type))
	{
		const weapon_data &w = weapon_database[weapon_type];
		draw_ui_font_string(w.weapon_loading_name_text, 8.0f, y);
		y += line;
		const int description = w.weapon_loading_description_index;
		draw_ui_font_string(description >= 0 && description < NUM_WEAPON_DESCRIPTION_TEXT_ITEMS ? weapon_description_text[description] : "?", 8.0f, y);
		y += line;
		// The range is turned from metres to kilometres, so 8000 reads as 8.0 Km.
		std::snprintf(text, sizeof text, weapon_loading_text[TEXT_MAX_RANGE], w.max_range * 0.001f);
		draw_ui_font_string(text, 8.0f, y);
		y += line;
		// Gun rounds get the wording for rounds, while missiles and rockets get the plain count of
		// what is loaded.
		const bool gun = weapon_type == WEAPON_M230_30MM_ROUND || weapon_type == WEAPON_GSH23_23MM_ROUND || weapon_type == WEAPON_2A42_30MM_HE_ROUND ||
						 weapon_type == WEAPON_2A42_30MM_AP_ROUND;
		std::snprintf(text, sizeof text, weapon_loading_text[gun ? TEXT_ROUNDS_LOADED : TEXT_LOADED], get_weapon_rounds_available(gunship, weapon_type));
		draw_ui_font_string(text, 8.0f, y);
		y += line;
	}
	if (current_flight_dynamics)
	{
		// The mass is in kilograms and is shown as such for the red side; the others see pounds,
		// so 1000 reads as 2205 lbs. Without a flight model the line is left out.
		const float mass = current_flight_dynamics->mass.value;
		if (get_local_entity_int_value(gunship, INT_TYPE_SIDE) == SIDE_RED_FORCE)
			std::snprintf(text, sizeof text, "%s %.0f Kg", weapon_loading_text[TEXT_ALL_UP_WEIGHT], mass);
		else
			std::snprintf(text, sizeof text, "%s %.0f lbs", weapon_loading_text[TEXT_ALL_UP_WEIGHT], mass * 2.205f);
		draw_ui_font_string(text, 8.0f, y);
	}
}

void draw_station_texts(entity *gunship, object_3d_instance *instance, int type)
{
	for (int s = station_counts[type] - 1; s >= 0; s--)
	{
		const weapon_loading_station &station = stations[type][s];
		if (!fonts_ready(station.unselected_font))
			continue;
		set_ui_font(station.unselected_font);
		const float line = get_ui_font_height() + 2.0f;
		object_3d_sub_object_search_data board;
		// A model may carry several boards of the same type, so this goes on until no further one
		// is found. The text is placed from the unselected board, for the current station too.
		for (int n = 0; find_sub_object_type(instance, station.unselected_board, n, &board); n++)
		{
			object_3d_sub_object_search_data text;
			// The sub-object of type 41 below the board marks where its text goes. A board without
			// one, or whose point has no place on the screen, is skipped and the search goes on.
			if (!find_sub_object_type_below(&board, 41, 0, &text))
				continue;
			viewpoint vp;
			get_3d_sub_object_world_viewpoint(text.result_sub_object, &vp);
			float x, y;
			if (!get_3d_point_screen_position(&vp.position, &x, &y))
				continue;
			const bool current = s == state.current_station;
			// A fixed station shows all its rounds even when it is not current, as there is no
			// single choice to show. Other stations show just the chosen load until they become
			// current.
			if (station.fixed && !current)
			{
				for (int c = 0; c < station.choice_count; c++, y += line)
					draw_centred(list_name(station.choices[c]), x, y);
				continue;
			}
			if (!current)
			{
				draw_centred(list_name(station.choices[station.current_choice]), x, y);
				continue;
			}
			// the current station lists all its loads in the highlight, the chosen one marked
			if (fonts_ready(station.selected_font))
				set_ui_font(station.selected_font);
			for (int c = 0; c < station.choice_count; c++, y += line)
			{
				char text_line[64];
				// The current choice is set between arrows, and centring uses the finished line,
				// so the arrows stand evenly on both sides of the name.
				std::snprintf(text_line, sizeof text_line, c == station.current_choice ? "> %s <" : "%s", list_name(station.choices[c]));
				draw_centred(text_line, x, y);
			}
			draw_description(gunship, station.choices[station.current_choice]);
			// The highlight and the description have both changed the font, so it is set back for
			// the next board found in this loop.
			set_ui_font(station.unselected_font);
		}
	}
}

// Centres the title on the gauge's text sub-object of type 47 and puts the value one line below.
// Nothing is drawn if the font, the gauge, its text or the screen position is missing.
void draw_gauge_text(entity *gunship, object_3d_instance *instance, int gauge, int font, const char *title, const char *value)
{
	if (!fonts_ready(font))
		return;
	object_3d_sub_object_search_data found, text;
	if (!find_sub_object_type(instance, gauge, 0, &found) || !find_sub_object_type_below(&found, 47, 0, &text))
		return;
	(void)gunship;
	viewpoint vp;
	get_3d_sub_object_world_viewpoint(text.result_sub_object, &vp);
	float x, y;
	if (!get_3d_point_screen_position(&vp.position, &x, &y))
		return;
	set_ui_font(font);
	draw_centred(title, x, y);
	draw_centred(value, x, y + get_ui_font_height() + 2.0f);
}

void draw_fixed_texts(void)
{
	if (!fonts_ready(TEXT_FONT))
		return;
	set_ui_font(TEXT_FONT);
	const float line = get_ui_font_height() + 2.0f;
	draw_ui_font_string("F1 - Cockpit", 8.0f, 8.0f);
	const char *keys = weapon_loading_text[TEXT_CHANGE_WEAPONS];
	draw_ui_font_string(keys, (float)get_3d_window_width() - get_ui_font_string_width(keys) - 8.0f, 8.0f);
	// The supply levels belong to the keysite the gunship has landed at; away from one, only the
	// key help is shown.
	entity *keysite = get_dynamics_landed_keysite();
	if (!keysite)
		return;
	draw_ui_font_string(weapon_loading_text[TEXT_BASE_SUPPLY_LEVELS], 8.0f, 8.0f + line * 2.0f);
	// Labels, levels and blink timers are paired by position, so the three must stay in the same
	// order.
	const int labels[2] = {TEXT_SUPPLY_FUEL, TEXT_SUPPLY_AMMO};
	const int levels[2] = {FLOAT_TYPE_FUEL_SUPPLY_LEVEL, FLOAT_TYPE_AMMO_SUPPLY_LEVEL};
	for (int i = 0; i < 2; i++)
	{
		const float level = get_local_entity_float_value(keysite, levels[i]);
		const float y = 8.0f + line * (float)(3 + i);
		draw_ui_font_string(weapon_loading_text[labels[i]], 8.0f, y);
		// an empty supply blinks at 1 Hz
		state.blink_timers[i] = std::fmod(state.blink_timers[i] + delta_time, 1.0f);
		// Any level but zero is shown steadily, even 0.3, which prints as 0%. At exactly zero the
		// text shows in the first half of each second: a timer of 0.9 advanced by 0.2 wraps to 0.1
		// and shows it again.
		if (level != 0.0f || state.blink_timers[i] < 0.5f)
		{
			char text[32];
			std::snprintf(text, sizeof text, "%.0f%%", level);
			draw_ui_font_string(text, 80.0f, y);
		}
	}
}

// ---- keys ----

void cockpit_key(input_event *)
{
	// Goes through the general view change, where leaving the external view also closes the weapon
	// loading camera.
	get_player_view_functions().set_view_mode(VIEW_MODE_COCKPIT);
}

// Bound to F2 and F3, so that these keys have no effect on this screen.
void nothing_key(input_event *)
{
}

void next_station_key(input_event *)
{
	select_next_weapon_loading_station();
}

void previous_station_key(input_event *)
{
	select_previous_weapon_loading_station();
}

void next_choice_key(input_event *)
{
	select_next_weapon_loading_choice();
}

void previous_choice_key(input_event *)
{
	select_previous_weapon_loading_choice();
}

// Leaves the loading first, so the flight model is released and the key set removed before the
// game's exit begins.
void exit_key(int mode)
{
	leave_weapon_loading();
	if (entity_comms_game.start_game_exit)
		entity_comms_game.start_game_exit(mode);
}

void quit_key(input_event *)
{
	exit_key(1);
}

void program_exit_key(input_event *)
{
	exit_key(4);
}

// Returns to the cockpit view before switching the flight display, and does only the first when
// that hook is not set.
void planner_key(input_event *)
{
	get_player_view_functions().set_view_mode(VIEW_MODE_COCKPIT);
	if (functions.toggle_flight_display_mode)
		functions.toggle_flight_display_mode();
}

// Also serves as the key set's name: leave_weapon_loading removes the set by this same function,
// so the push and the pop must both use it.
void set_weapon_loading_events(void)
{
	set_event(KEY_F1, MODIFIER_NONE, KEY_STATE_DOWN, cockpit_key);
	set_event(KEY_F2, MODIFIER_NONE, KEY_STATE_DOWN, nothing_key);
	set_event(KEY_F3, MODIFIER_NONE, KEY_STATE_DOWN, nothing_key);
	set_event(KEY_RIGHT_ARROW, MODIFIER_NONE, KEY_STATE_DOWN, next_station_key);
	set_event(KEY_LEFT_ARROW, MODIFIER_NONE, KEY_STATE_DOWN, previous_station_key);
	// the loads of the station
	set_event(KEY_UP_ARROW, MODIFIER_NONE, KEY_STATE_DOWN, previous_choice_key);
	set_event(KEY_DOWN_ARROW, MODIFIER_NONE, KEY_STATE_DOWN, next_choice_key);
	set_event(KEY_Q, MODIFIER_LEFT_CONTROL, KEY_STATE_UP, quit_key);
	set_event(KEY_X, MODIFIER_LEFT_CONTROL, KEY_STATE_UP, program_exit_key);
	set_event(KEY_ENTER, MODIFIER_NONE, KEY_STATE_DOWN, planner_key);
}

// Steps the current station to the next load that fits with the others and returns 1, or returns 0
// and changes nothing. Fixed stations, those with a single load and those outside the
// configuration are refused.
int change_choice(int step)
{
	entity *gunship = player_gunship();
	if (!state.active || !gunship)
		return 0;
	const int type = get_weapon_loading_gunship_type();
	weapon_loading_station &station = stations[type][state.current_station];
	if (station.fixed || station.choice_count < 2 || state.current_station >= configured_station_counts[type])
		return 0;
	int loads[MAX_WEAPON_LOADING_STATIONS] = {};
	// Starts from the loads now chosen at every configured station; the search below changes just
	// the current one, so the others keep their weapons.
	for (int s = 0; s < configured_station_counts[type]; s++)
		loads[s] = stations[type][s].choices[stations[type][s].current_choice];
	// the next load that some configuration of the gunship can carry with the others
	for (int tries = 1; tries < station.choice_count; tries++)
	{
		// Adding the count once for each try keeps the value from going negative. With 5 loads,
		// choice 0 and step -1, the first try gives (0 - 1 + 5) % 5 = 4 and the second (0 - 2 +
		// 10) % 5 = 3. The loop ends before it comes back to the present choice.
		const int choice = (station.current_choice + step * tries + station.choice_count * tries) % station.choice_count;
		loads[state.current_station] = station.choices[choice];
		const int config = find_weapon_loading_configuration(gunship, loads, configured_station_counts[type]);
		if (config >= 0)
		{
			station.current_choice = choice;
			// The gunship's configuration is the real record of its loads, and the station's
			// choice only mirrors it. Both are changed together, or the next reading of the
			// configuration would undo the choice.
			set_client_server_entity_int_value(gunship, INT_TYPE_WEAPON_CONFIG_TYPE, config);
			return 1;
		}
	}
	return 0;
}

}  // namespace

const weapon_loading_state &weapon_loading = state;

// Copies the fixed table over the working stations, which resets choices and fonts. The light is
// created only if there is none, so calling this again does not make a second one.
void initialise_weapon_loading(void)
{
	for (int type = 0; type < NUM_WEAPON_LOADING_GUNSHIP_TYPES; type++)
		for (int s = 0; s < MAX_WEAPON_LOADING_STATIONS; s++)
			stations[type][s] = station_table[type][s];
	state = {};
	if (!floodlight)
	{
		const vec3d origin = {0.0f, 0.0f, 0.0f};
		floodlight = create_light(LIGHT_3D_TYPE_POINT, &origin, 40.0f * 40.0f, 1.0f, 0.95f, 0.8f);
	}
}

void deinitialise_weapon_loading(void)
{
	// The light must be out of the environment before it is destroyed, or the environment would
	// keep a pointer to a destroyed light. Clearing the pointer afterwards lets the next
	// initialisation create a new one.
	remove_floodlight();
	if (floodlight)
		destroy_light(floodlight);
	floodlight = nullptr;
	state = {};
}

void set_weapon_loading_functions(const weapon_loading_functions *given)
{
	// The table is copied, so the caller's need not outlive the call. Null clears every hook.
	functions = given ? *given : weapon_loading_functions{};
}

// Returns the working stations themselves, not a copy, so changes made through the pointer act on
// the screen. An unknown type gives null with a count of 0.
weapon_loading_station *get_weapon_loading_stations(int gunship_type, int *count)
{
	if (gunship_type < 0 || gunship_type >= NUM_WEAPON_LOADING_GUNSHIP_TYPES)
	{
		*count = 0;
		return nullptr;
	}
	*count = station_counts[gunship_type];
	return stations[gunship_type];
}

int get_weapon_loading_gunship_type(void)
{
	return get_dynamics_eastern_model(global_options.gunship_type) ? 1 : 0;
}

// Does nothing if already active or without a gunship. The choices are read before the gauges are
// set up, the fonts are then found in the model, and the key set is pushed last.
// leave_weapon_loading has to follow, as it alone in this code lets the flight model go again.
void enter_weapon_loading(void)
{
	entity *gunship = player_gunship();
	if (state.active || !gunship)
		return;
	// The first station always has loads once the table is copied, so a count of zero means that
	// has not yet happened.
	if (!stations[0][0].choice_count)
		initialise_weapon_loading();
	// Takes out a light left from before, so that the update below adds it afresh at the gunship's
	// present place.
	remove_floodlight();
	state.current_station = 0;
	state.active = 1;
	// the flight model rests while the gunship is being loaded
	dynamics_hold = 1;
	const int type = get_weapon_loading_gunship_type();
	set_choices_from_configuration(gunship, type);
	update_weapon_loading_gauges();
	update_weapon_loading_lights();
	object_3d_instance *instance = instance_of(gunship);
	for (int s = 0; s < station_counts[type]; s++)
	{
		weapon_loading_station &station = stations[type][s];
		// The fonts come from the text sub-objects below each board, so they must be looked up
		// again for the model now in use.
		station.selected_font = font_or_fatal(find_text_font(instance, station.selected_board), "WN_LOAD : No font found for selected text");
		station.unselected_font = font_or_fatal(find_text_font(instance, station.unselected_board), "WN_LOAD : No font found for unselected text");
	}
	state.fuel_gauge_font = font_or_fatal(find_text_font(instance, FUEL_GAUGE_SUB_OBJECT), "WN_LOAD : No font found for fuel gauge");
	state.damage_gauge_font = font_or_fatal(find_text_font(instance, DAMAGE_GAUGE_SUB_OBJECT), "WN_LOAD : No font found for damage gauge");
	push_event_set(set_weapon_loading_events, "Weapon loading events");
}

void leave_weapon_loading(void)
{
	// Makes a second call harmless, so the key set is popped once for each time it was pushed.
	if (!state.active)
		return;
	state.active = 0;
	dynamics_hold = 0;
	if (entity *gunship = player_gunship())
		hide_weapon_loading_sub_objects(gunship);
	remove_floodlight();
	pop_event_set(set_weapon_loading_events);
}

// Hides the boards, gauges and floodlight of any entity given, not just the player's. The light is
// removed even when the entity has no 3D instance.
void hide_weapon_loading_sub_objects(entity *en)
{
	if (object_3d_instance *instance = instance_of(en))
		for (int type : {39, 43, 45, 53, 38, 42, 44, 52, 48, 49, 50, 51, 17})
			set_sub_object_type_visible(instance, type, 0);
	remove_floodlight();
}

void update_weapon_loading_gauges(void)
{
	object_3d_instance *instance = instance_of(player_gunship());
	if (!instance)
		return;
	const int type = get_weapon_loading_gunship_type();
	for (int s = 0; s < station_counts[type]; s++)
	{
		// Each station shows one of its two boards, so both are set at every call; a change of
		// station needs no memory of the previous one.
		set_sub_object_type_visible(instance, stations[type][s].selected_board, s == state.current_station);
		set_sub_object_type_visible(instance, stations[type][s].unselected_board, s != state.current_station);
	}
	set_sub_object_type_visible(instance, FUEL_GAUGE_SUB_OBJECT, 1);
	set_sub_object_type_visible(instance, FUEL_GAUGE_BAR_SUB_OBJECT, 1);
	// The bar is scaled along y alone, from 0 for empty to 1 for full. Without a flight model it
	// shows empty.
	const vec3d fuel_scale = {1.0f, current_flight_dynamics ? get_dynamics_fuel_fraction() : 0.0f, 1.0f};
	set_sub_object_type_scale(instance, FUEL_GAUGE_BAR_SUB_OBJECT, &fuel_scale);
	// Row 0 stands for nothing under repair, so the damage gauge is shown for rows from 1 up to
	// the last. The test also covers a missing flight model, whose data is read only when a repair
	// is going on.
	const int row = current_flight_dynamics ? get_dynamics_repair_damage_type() : 0;
	const int repairing = row > 0 && row < NUM_DYNAMICS_DAMAGE_TYPES;
	set_sub_object_type_visible(instance, DAMAGE_GAUGE_SUB_OBJECT, repairing);
	set_sub_object_type_visible(instance, DAMAGE_GAUGE_BAR_SUB_OBJECT, repairing);
	if (repairing)
	{
		const float whole = dynamics_damage_database[row].repair_time;
		// the record counts the time left down; the bar shows the time spent
		const float spent = whole - current_flight_dynamics->repair_time;
		// A repair of 20 seconds with 15 left has spent 5, giving a bar of 0.25. The clamp holds
		// it between 0 and 1, and a repair time of zero gives 0 instead of dividing by it.
		const float done = whole > 0.0f ? std::fmax(0.0f, std::fmin(1.0f, spent / whole)) : 0.0f;
		const vec3d repair_scale = {1.0f, done, 1.0f};
		set_sub_object_type_scale(instance, DAMAGE_GAUGE_BAR_SUB_OBJECT, &repair_scale);
	}
}

void update_weapon_loading_lights(void)
{
	entity *gunship = player_gunship();
	object_3d_instance *instance = instance_of(gunship);
	if (!instance)
		return;
	// Without a session, noon is assumed and the floodlight stays off. Day runs from 8:00 up to
	// but not including 18:00, so at exactly 18:00 the light comes on.
	const float time_of_day = session_entity ? get_local_entity_float_value(session_entity, FLOAT_TYPE_TIME_OF_DAY) : 12.0f * 3600.0f;
	const bool day = time_of_day >= 8.0f * 3600.0f && time_of_day < 18.0f * 3600.0f;
	if (day)
	{
		remove_floodlight();
		set_sub_object_type_visible(instance, FLOODLIGHT_SUB_OBJECT, 0);
		return;
	}
	// This runs for each frame drawn by the loading camera, so the flag keeps the light from being
	// added again. If the model has no position for it, the light is added where it last stood.
	if (!state.floodlight_added && floodlight && main_3d_env)
	{
		vec3d position;
		if (get_world_position(gunship, instance, FLOODLIGHT_POSITION_SUB_OBJECT, 0, &position))
			floodlight->position = position;
		add_light_to_3d_environment(main_3d_env, floodlight);
		floodlight_environment = main_3d_env;
		state.floodlight_added = 1;
	}
	set_sub_object_type_visible(instance, FLOODLIGHT_SUB_OBJECT, 1);
}

// The instance is placed at the gunship first, because the texts are found from world positions on
// the model. It must follow the drawing of the scene, or the scene would cover the texts.
void draw_weapon_loading_text(void)
{
	entity *gunship = player_gunship();
	object_3d_instance *instance = instance_of(gunship);
	if (!state.active || !instance)
		return;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &instance->position);
	get_local_entity_attitude_matrix(gunship, instance->attitude);
	const int type = get_weapon_loading_gunship_type();
	draw_station_texts(gunship, instance, type);
	char value[64];
	const float fuel = current_flight_dynamics ? current_flight_dynamics->fuel.value : 0.0f;
	if (global_options.player_side == SIDE_BLUE_FORCE)
		std::snprintf(value, sizeof value, "%.0f lbs", fuel * 2.205f);
	else
		std::snprintf(value, sizeof value, "%.0f kg", fuel);
	draw_gauge_text(gunship, instance, FUEL_GAUGE_SUB_OBJECT, text_font_of(47), weapon_loading_text[TEXT_FUEL], value);
	const int row = current_flight_dynamics ? get_dynamics_repair_damage_type() : 0;
	if (row > 0 && row < NUM_DYNAMICS_DAMAGE_TYPES)
		draw_gauge_text(gunship, instance, DAMAGE_GAUGE_SUB_OBJECT, text_font_of(47), weapon_loading_text[TEXT_REPAIRING], dynamics_damage_database[row].name);
	draw_fixed_texts();
}

// Both boards of each station get the same fraction, the hidden ones too, so a change of station
// during the movement shows a board in the right place.
void animate_weapon_loading_boards(float fraction)
{
	object_3d_instance *instance = instance_of(player_gunship());
	if (!instance)
		return;
	const int type = get_weapon_loading_gunship_type();
	for (int s = 0; s < station_counts[type]; s++)
	{
		animate_sub_object_type_checked(instance, stations[type][s].selected_board, fraction);
		animate_sub_object_type_checked(instance, stations[type][s].unselected_board, fraction);
	}
	animate_sub_object_type_checked(instance, FRAME_SUB_OBJECT, fraction);
}

// For a configuration changed by something other than this screen's keys: it reads the choices
// again, and does nothing while the screen is closed.
void refresh_weapon_loading_choices(void)
{
	entity *gunship = player_gunship();
	if (state.active && gunship)
		set_choices_from_configuration(gunship, get_weapon_loading_gunship_type());
}

void select_next_weapon_loading_station(void)
{
	const int count = station_counts[get_weapon_loading_gunship_type()];
	// Wraps from the last station to the first: with 4 stations, 3 goes to 0. The gauges are
	// updated at once so that the highlighted board follows.
	state.current_station = (state.current_station + 1) % count;
	update_weapon_loading_gauges();
}

void select_previous_weapon_loading_station(void)
{
	const int count = station_counts[get_weapon_loading_gunship_type()];
	// The count is added before the subtraction so that station 0 gives (0 + 4 - 1) % 4 = 3 and
	// not a negative index.
	state.current_station = (state.current_station + count - 1) % count;
	update_weapon_loading_gauges();
}

int select_next_weapon_loading_choice(void)
{
	return change_choice(1);
}

int select_previous_weapon_loading_choice(void)
{
	return change_choice(-1);
}

// Searches the gunship's own range in rising order and returns the first configuration whose loads
// all match, or -1. Numbers without a configuration are skipped. At most three stations are
// compared, which is as many as a configuration's loads are read for here.
int find_weapon_loading_configuration(entity *gunship, const int *station_weapons, int station_count)
{
	const int minimum = get_local_entity_int_value(gunship, INT_TYPE_MIN_WEAPON_CONFIG_TYPE);
	const int maximum = get_local_entity_int_value(gunship, INT_TYPE_MAX_WEAPON_CONFIG_TYPE);
	for (int config = minimum; config <= maximum; config++)
	{
		if (!get_weapon_configuration(config))
			continue;
		int loads[3] = {};
		get_weapon_configuration_stations(config, &loads[0], &loads[1], &loads[2]);
		bool same = true;
		for (int s = 0; s < station_count && s < 3 && same; s++)
			same = loads[s] == station_weapons[s];
		if (same)
			return config;
	}
	return -1;
}
