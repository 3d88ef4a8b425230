#include "source/avionics/falxon/falxon_target_acquisition.h"

#include <cmath>
#include <iterator>

#include "engine/system/fatal.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/eo_sensor.h"
#include "source/avionics/falxon/falxon_eo.h"
#include "source/avionics/falxon/falxon_mfd.h"
#include "source/avionics/helmet_sight.h"
#include "source/avionics/hud_state.h"
#include "source/avionics/radar.h"
#include "source/avionics/targets.h"
#include "source/avionics/weapons.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/entity.h"
#include "source/pending_modules.h"

namespace
{
constexpr std::uint32_t failed_radar = 0x1;
constexpr std::uint32_t failed_flir = 0x4;
constexpr std::uint32_t failed_dtv = 0x8;
constexpr std::uint32_t failed_dvo = 0x10;
constexpr std::uint32_t failed_laser_designator = 0x40;
constexpr std::uint32_t failed_ihadss = 0x4000;

constexpr float pi = 3.1415927f;
constexpr float ground_radar_limit = pi / 4.0f;

// The steps compare the stored value with these exact floats; one off the list stays.
const float ground_radar_arcs[] = {pi / 12.0f, pi / 6.0f, pi / 4.0f, pi / 3.0f, pi / 2.0f};
const float air_radar_arcs[] = {pi / 6.0f, pi / 4.0f, pi / 3.0f, pi / 2.0f, pi, radar_full_circle};
const float radar_ranges[] = {500.0f, 1000.0f, 2000.0f, 4000.0f, 8000.0f};

float step_up(const float *list, int n, float value)
{
	for (int i = 0; i < n - 1; i++)
		if (list[i] == value)
			return list[i + 1];
	return value;
}

float step_down(const float *list, int n, float value)
{
	for (int i = 1; i < n; i++)
		if (list[i] == value)
			return list[i - 1];
	return value;
}

int failed(std::uint32_t bits)
{
	return (falxon_avionics_damage & bits) != 0;
}

// Takes the presses of one key and modifier, leaving none.
int take(int key, int modifier)
{
	const int count = pending_key_presses.count[key][modifier];
	pending_key_presses.count[key][modifier] = 0;
	return count;
}

void clamp_ground_radar_datum(void)
{
	radar_params &r = ground_radar;
	if (r.scan_datum - r.scan_arc_size * 0.5f < -ground_radar_limit)
		r.scan_datum = -ground_radar_limit + r.scan_arc_size * 0.5f;
	if (r.scan_datum + r.scan_arc_size * 0.5f > ground_radar_limit)
		r.scan_datum = ground_radar_limit - r.scan_arc_size * 0.5f;
}

// The datum moves, the beam keeps its bearing.
void move_datum_to(radar_params &r, float datum)
{
	r.sweep_offset -= datum - r.scan_datum;
	r.scan_datum = datum;
}

float wrap_air_datum(float datum)
{
	if (datum < -pi)
		return datum + 2.0f * pi;
	if (datum > pi)
		return datum - 2.0f * pi;
	return datum;
}

radar_params *get_radar_in_use(void)
{
	if (target_acquisition_system == TARGET_ACQUISITION_SYSTEM_GROUND_RADAR)
		return &ground_radar;
	if (target_acquisition_system == TARGET_ACQUISITION_SYSTEM_AIR_RADAR)
		return &air_radar;
	return nullptr;
}

int *get_lock_of_system_in_use(void)
{
	switch (target_acquisition_system)
	{
		case TARGET_ACQUISITION_SYSTEM_GROUND_RADAR: return &ground_radar.target_locked;
		case TARGET_ACQUISITION_SYSTEM_AIR_RADAR: return &air_radar.target_locked;
		case TARGET_ACQUISITION_SYSTEM_FLIR:
		case TARGET_ACQUISITION_SYSTEM_DTV:
		case TARGET_ACQUISITION_SYSTEM_DVO: return &eo.target_locked;
		case TARGET_ACQUISITION_SYSTEM_IHADSS: return &helmet_sight.target_locked;
		default: return nullptr;
	}
}

void set_gunship_int_value(entity *gunship, int int_type, int wanted)
{
	if (get_local_entity_int_value(gunship, int_type) != wanted)
		set_client_server_entity_int_value(gunship, int_type, wanted);
}

void follow_with_eo(void)
{
	slave_eo_to_target();
	update_falxon_eo_auto_zoom();
}

void update_helmet_sight_keys(void)
{
	for (int n = take(PENDING_AVIONICS_KEY_NUMPAD_0, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
		select_next_helmet_sight_target();
	for (int n = take(PENDING_AVIONICS_KEY_NUMPAD_0, PENDING_AVIONICS_MODIFIER_SHIFT); n > 0; n--)
		select_previous_helmet_sight_target();
}
}

void initialise_falxon_radar(void)
{
	const radar_params ground = {8000.0f, 0.0f, pi / 2.0f, 0.0f, pi / 3.0f, 1.0f, 10000.0f, 1, 0, 1, RADAR_SWEEP_MODE_CONTINUOUS, 0};
	radar_params air = ground;
	air.scan_arc_size = radar_full_circle;
	ground_radar = ground;
	air_radar = air;
}

void initialise_falxon_target_acquisition(void)
{
	initialise_falxon_radar();
	// the sensor in use starts as the FLIR; the sensor's own set-up gives the rest
	eo.eo_sensor = TARGET_ACQUISITION_SYSTEM_FLIR;
	initialise_falxon_eo();
	initialise_falxon_helmet_sight();
}

void deinitialise_falxon_target_acquisition(void)
{
	deinitialise_falxon_eo();
}

void deselect_falxon_target_acquisition_system(int system)
{
	switch (system)
	{
		case TARGET_ACQUISITION_SYSTEM_OFF: break;
		case TARGET_ACQUISITION_SYSTEM_GROUND_RADAR: deactivate_ground_radar(); break;
		case TARGET_ACQUISITION_SYSTEM_AIR_RADAR: deactivate_air_radar(); break;
		case TARGET_ACQUISITION_SYSTEM_FLIR:
		case TARGET_ACQUISITION_SYSTEM_DTV:
		case TARGET_ACQUISITION_SYSTEM_DVO: deactivate_eo(); break;
		case TARGET_ACQUISITION_SYSTEM_IHADSS: deactivate_helmet_sight(); break;
		default: report_fatal_error("Invalid target acquisition system = %d", system);
	}
}

void select_falxon_target_acquisition_system(int system)
{
	reset_pending_avionics_key_presses();
	deselect_falxon_target_acquisition_system(target_acquisition_system);
	switch (system)
	{
		case TARGET_ACQUISITION_SYSTEM_OFF:
			target_acquisition_system = system;
			set_gunship_target(nullptr);
			break;
		case TARGET_ACQUISITION_SYSTEM_GROUND_RADAR:
			if (failed(failed_radar))
				return;
			target_acquisition_system = system;
			activate_ground_radar();
			show_falxon_mfd_ground_radar_page();
			hud_mode = HUD_MODE_WEAPON;
			break;
		case TARGET_ACQUISITION_SYSTEM_AIR_RADAR:
			if (failed(failed_radar))
				return;
			target_acquisition_system = system;
			activate_air_radar();
			show_falxon_mfd_air_radar_page();
			hud_mode = HUD_MODE_WEAPON;
			break;
		case TARGET_ACQUISITION_SYSTEM_FLIR:
		case TARGET_ACQUISITION_SYSTEM_DTV:
		case TARGET_ACQUISITION_SYSTEM_DVO:
		{
			const std::uint32_t bit = system == TARGET_ACQUISITION_SYSTEM_FLIR ? failed_flir : system == TARGET_ACQUISITION_SYSTEM_DTV ? failed_dtv : failed_dvo;
			if (failed(bit))
				return;
			target_acquisition_system = system;
			activate_eo();
			show_falxon_mfd_eo_page();
			hud_mode = HUD_MODE_WEAPON;
			break;
		}
		case TARGET_ACQUISITION_SYSTEM_IHADSS:
			if (failed(failed_ihadss))
				return;
			target_acquisition_system = system;
			activate_helmet_sight();
			hud_mode = HUD_MODE_WEAPON;
			break;
		default: report_fatal_error("Invalid target acquisition system = %d", system);
	}
}

namespace
{
// Both radars' range keys: a step up or down the ranges, or straight to the longest or
// shortest.
void take_radar_range_presses(radar_params &r)
{
	for (int n = take(PENDING_AVIONICS_KEY_NUMPAD_PLUS, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
		r.scan_range = step_up(radar_ranges, (int)std::size(radar_ranges), r.scan_range);
	if (take(PENDING_AVIONICS_KEY_NUMPAD_PLUS, PENDING_AVIONICS_MODIFIER_SHIFT))
		r.scan_range = 8000.0f;
	for (int n = take(PENDING_AVIONICS_KEY_NUMPAD_MINUS, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
		r.scan_range = step_down(radar_ranges, (int)std::size(radar_ranges), r.scan_range);
	if (take(PENDING_AVIONICS_KEY_NUMPAD_MINUS, PENDING_AVIONICS_MODIFIER_SHIFT))
		r.scan_range = 500.0f;
}
}  // namespace

void update_falxon_ground_radar_keys(void)
{
	radar_params &r = ground_radar;
	const float step = pi / 24.0f;
	for (int n = take(PENDING_AVIONICS_KEY_NUMPAD_4, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
	{
		if (r.scan_datum - step - r.scan_arc_size * 0.5f < -ground_radar_limit)
			r.scan_datum = -ground_radar_limit + r.scan_arc_size * 0.5f;
		else
		{
			r.scan_datum -= step;
			r.sweep_offset += step;
		}
		clamp_radar_sweep(&r);
	}
	for (int n = take(PENDING_AVIONICS_KEY_NUMPAD_4, PENDING_AVIONICS_MODIFIER_SHIFT); n > 0; n--)
	{
		move_datum_to(r, -ground_radar_limit + r.scan_arc_size * 0.5f);
		clamp_radar_sweep(&r);
	}
	for (int n = take(PENDING_AVIONICS_KEY_NUMPAD_6, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
	{
		if (r.scan_datum + step + r.scan_arc_size * 0.5f > ground_radar_limit)
			r.scan_datum = ground_radar_limit - r.scan_arc_size * 0.5f;
		else
		{
			r.scan_datum += step;
			r.sweep_offset -= step;
		}
		clamp_radar_sweep(&r);
	}
	for (int n = take(PENDING_AVIONICS_KEY_NUMPAD_6, PENDING_AVIONICS_MODIFIER_SHIFT); n > 0; n--)
	{
		move_datum_to(r, ground_radar_limit - r.scan_arc_size * 0.5f);
		clamp_radar_sweep(&r);
	}
	for (int n = take(PENDING_AVIONICS_KEY_NUMPAD_8, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
	{
		r.scan_arc_size = step_up(ground_radar_arcs, (int)std::size(ground_radar_arcs), r.scan_arc_size);
		clamp_ground_radar_datum();
		clamp_radar_sweep(&r);
	}
	for (int n = take(PENDING_AVIONICS_KEY_NUMPAD_8, PENDING_AVIONICS_MODIFIER_SHIFT); n > 0; n--)
	{
		r.scan_arc_size = pi / 2.0f;
		r.scan_datum = 0.0f;
		clamp_radar_sweep(&r);
	}
	for (int n = take(PENDING_AVIONICS_KEY_NUMPAD_2, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
	{
		r.scan_arc_size = step_down(ground_radar_arcs, (int)std::size(ground_radar_arcs), r.scan_arc_size);
		clamp_radar_sweep(&r);
	}
	for (int n = take(PENDING_AVIONICS_KEY_NUMPAD_2, PENDING_AVIONICS_MODIFIER_SHIFT); n > 0; n--)
	{
		r.scan_arc_size = pi / 12.0f;
		clamp_radar_sweep(&r);
	}
	take_radar_range_presses(r);
	for (int n = take(PENDING_AVIONICS_KEY_NUMPAD_9, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
		r.target_priority = r.target_priority < 3 ? r.target_priority + 1 : 3;
	if (take(PENDING_AVIONICS_KEY_NUMPAD_9, PENDING_AVIONICS_MODIFIER_SHIFT))
		r.target_priority = 3;
	for (int n = take(PENDING_AVIONICS_KEY_NUMPAD_3, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
		r.target_priority = r.target_priority > 0 ? r.target_priority - 1 : 0;
	if (take(PENDING_AVIONICS_KEY_NUMPAD_3, PENDING_AVIONICS_MODIFIER_SHIFT))
		r.target_priority = 0;
	for (int n = take(PENDING_AVIONICS_KEY_NUMPAD_0, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
		select_next_ground_radar_target();
	for (int n = take(PENDING_AVIONICS_KEY_NUMPAD_0, PENDING_AVIONICS_MODIFIER_SHIFT); n > 0; n--)
		select_previous_ground_radar_target();
}

void update_falxon_air_radar_keys(void)
{
	radar_params &r = air_radar;
	const struct
	{
		int key, modifier;
		float datum_change;
	} turns[] = {
		{PENDING_AVIONICS_KEY_NUMPAD_4, PENDING_AVIONICS_MODIFIER_NONE, -pi / 12.0f},
		{PENDING_AVIONICS_KEY_NUMPAD_4, PENDING_AVIONICS_MODIFIER_SHIFT, -pi / 2.0f},
		{PENDING_AVIONICS_KEY_NUMPAD_6, PENDING_AVIONICS_MODIFIER_NONE, pi / 12.0f},
		{PENDING_AVIONICS_KEY_NUMPAD_6, PENDING_AVIONICS_MODIFIER_SHIFT, pi / 2.0f},
	};
	for (const auto &turn : turns)
		for (int n = take(turn.key, turn.modifier); n > 0; n--)
		{
			r.scan_datum = wrap_air_datum(r.scan_datum + turn.datum_change);
			r.sweep_offset -= turn.datum_change;
			clamp_radar_sweep(&r);
		}
	for (int n = take(PENDING_AVIONICS_KEY_NUMPAD_8, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
	{
		const float arc = step_up(air_radar_arcs, (int)std::size(air_radar_arcs), r.scan_arc_size);
		if (arc == radar_full_circle && r.scan_arc_size != radar_full_circle)
			r.sweep_direction = 1.0f;
		r.scan_arc_size = arc;
		clamp_radar_sweep(&r);
	}
	for (int n = take(PENDING_AVIONICS_KEY_NUMPAD_8, PENDING_AVIONICS_MODIFIER_SHIFT); n > 0; n--)
	{
		r.scan_arc_size = radar_full_circle;
		r.sweep_direction = 1.0f;
		clamp_radar_sweep(&r);
	}
	for (int n = take(PENDING_AVIONICS_KEY_NUMPAD_2, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
	{
		r.scan_arc_size = step_down(air_radar_arcs, (int)std::size(air_radar_arcs), r.scan_arc_size);
		clamp_radar_sweep(&r);
	}
	for (int n = take(PENDING_AVIONICS_KEY_NUMPAD_2, PENDING_AVIONICS_MODIFIER_SHIFT); n > 0; n--)
	{
		r.scan_arc_size = pi / 6.0f;
		clamp_radar_sweep(&r);
	}
	take_radar_range_presses(r);
	for (int n = take(PENDING_AVIONICS_KEY_NUMPAD_0, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
		select_next_air_radar_target();
	for (int n = take(PENDING_AVIONICS_KEY_NUMPAD_0, PENDING_AVIONICS_MODIFIER_SHIFT); n > 0; n--)
		select_previous_air_radar_target();
}

void update_falxon_target_acquisition(void)
{
	const int system = target_acquisition_system;
	switch (system)
	{
		case TARGET_ACQUISITION_SYSTEM_OFF:
			gunship_target_locked = 0;
			update_weapon_lock_type(system);
			follow_with_eo();
			break;
		case TARGET_ACQUISITION_SYSTEM_GROUND_RADAR:
			update_falxon_ground_radar_keys();
			update_ground_radar();
			update_weapon_lock_type(system);
			follow_with_eo();
			break;
		case TARGET_ACQUISITION_SYSTEM_AIR_RADAR:
			update_falxon_air_radar_keys();
			update_air_radar();
			update_weapon_lock_type(system);
			follow_with_eo();
			break;
		case TARGET_ACQUISITION_SYSTEM_FLIR:
		case TARGET_ACQUISITION_SYSTEM_DTV:
		case TARGET_ACQUISITION_SYSTEM_DVO:
			update_falxon_eo_keys(system);
			update_eo_target();
			update_weapon_lock_type(system);
			break;
		case TARGET_ACQUISITION_SYSTEM_IHADSS:
			update_helmet_sight_keys();
			update_helmet_sight();
			update_weapon_lock_type(system);
			follow_with_eo();
			break;
		default: break;
	}

	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	entity *target = get_local_entity_parent(gunship, LIST_TYPE_TARGET);

	const int radar_on = (system == TARGET_ACQUISITION_SYSTEM_GROUND_RADAR && ground_radar.sweep_mode != RADAR_SWEEP_MODE_SINGLE_INACTIVE) ||
		(system == TARGET_ACQUISITION_SYSTEM_AIR_RADAR && air_radar.sweep_mode != RADAR_SWEEP_MODE_SINGLE_INACTIVE);
	set_gunship_int_value(gunship, INT_TYPE_RADAR_ON, radar_on);

	set_gunship_int_value(gunship, INT_TYPE_LASER_ON, system != TARGET_ACQUISITION_SYSTEM_OFF && !failed(failed_laser_designator));

	int los = 0;
	if (target)
	{
		if (system == TARGET_ACQUISITION_SYSTEM_GROUND_RADAR || system == TARGET_ACQUISITION_SYSTEM_AIR_RADAR)
			los = get_local_entity_int_value(target, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR);
		else if (system == TARGET_ACQUISITION_SYSTEM_FLIR || system == TARGET_ACQUISITION_SYSTEM_DTV || system == TARGET_ACQUISITION_SYSTEM_DVO ||
			system == TARGET_ACQUISITION_SYSTEM_IHADSS)
			los = 1;
	}
	set_gunship_int_value(gunship, INT_TYPE_LOS_TO_TARGET, los);
}

void set_falxon_target_acquisition_lock(int flag)
{
	if (int *lock = get_lock_of_system_in_use())
		*lock = flag;
}

void toggle_falxon_target_acquisition_lock(void)
{
	if (int *lock = get_lock_of_system_in_use())
		*lock = !*lock;
}

void toggle_falxon_radar_auto_target(void)
{
	if (radar_params *r = get_radar_in_use())
		r->auto_target = !r->auto_target;
}

void toggle_falxon_radar_single_sweep(void)
{
	if (radar_params *r = get_radar_in_use())
		r->sweep_mode = r->sweep_mode != RADAR_SWEEP_MODE_CONTINUOUS ? RADAR_SWEEP_MODE_CONTINUOUS : RADAR_SWEEP_MODE_SINGLE_ACTIVE;
}

void restart_falxon_radar_single_sweep(void)
{
	radar_params *r = get_radar_in_use();
	if (r && r->sweep_mode == RADAR_SWEEP_MODE_SINGLE_INACTIVE)
		r->sweep_mode = RADAR_SWEEP_MODE_SINGLE_ACTIVE;
}

void toggle_falxon_air_radar_allied_targets(void)
{
	if (target_acquisition_system == TARGET_ACQUISITION_SYSTEM_AIR_RADAR)
		air_radar.show_allied_targets = !air_radar.show_allied_targets;
}

void centre_falxon_scan(void)
{
	if (radar_params *r = get_radar_in_use())
	{
		r->sweep_offset += r->scan_datum;
		r->scan_datum = 0.0f;
		clamp_radar_sweep(r);
		return;
	}
	if (target_acquisition_system == TARGET_ACQUISITION_SYSTEM_FLIR || target_acquisition_system == TARGET_ACQUISITION_SYSTEM_DTV ||
		target_acquisition_system == TARGET_ACQUISITION_SYSTEM_DVO)
	{
		eo.heading_offset = 0.0f;
		eo.pitch_offset = 0.0f;
	}
}
