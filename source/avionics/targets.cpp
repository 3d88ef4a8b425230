/*
 * Keeps the gunship's target list and its one target, and runs the co-pilot's identification of
 * that target. Each update_gunship_targets call prunes the list by range and then advances the
 * identification countdown, which set_gunship_target starts and get_target_identification_text
 * reads. The stepping functions only return a candidate that passes the caller's check; making it
 * the target is left to set_gunship_target. The target is the gunship's parent on LIST_TYPE_TARGET
 * while listed entities are its children on LIST_TYPE_GUNSHIP_TARGET, so an entity can be the
 * target without being listed.
 */
#include "source/avionics/targets.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/maths/maths.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/avionics/eo_sensor.h"
#include "source/avionics/helmet_sight.h"
#include "source/avionics/weapons.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/entity.h"
#include "source/global_options.h"

const char *target_acquisition_system_names[NUM_TARGET_ACQUISITION_SYSTEMS + 1] = {"TARGET_ACQUISITION_SYSTEM_OFF",
	"TARGET_ACQUISITION_SYSTEM_GROUND_RADAR", "TARGET_ACQUISITION_SYSTEM_AIR_RADAR", "TARGET_ACQUISITION_SYSTEM_FLIR", "TARGET_ACQUISITION_SYSTEM_DTV",
	"TARGET_ACQUISITION_SYSTEM_DVO", "TARGET_ACQUISITION_SYSTEM_LLLTV", "TARGET_ACQUISITION_SYSTEM_IHADSS", "TARGET_ACQUISITION_SYSTEM_HMS",
	"NUM_TARGET_ACQUISITION_SYSTEMS"};

const char *pending_avionics_key_names[NUM_PENDING_AVIONICS_KEYS + 1] = {"PENDING_AVIONICS_KEY_NUMPAD_4", "PENDING_AVIONICS_KEY_NUMPAD_6",
	"PENDING_AVIONICS_KEY_NUMPAD_8", "PENDING_AVIONICS_KEY_NUMPAD_2", "PENDING_AVIONICS_KEY_NUMPAD_PLUS", "PENDING_AVIONICS_KEY_NUMPAD_MINUS",
	"PENDING_AVIONICS_KEY_NUMPAD_9", "PENDING_AVIONICS_KEY_NUMPAD_3", "PENDING_AVIONICS_KEY_NUMPAD_0", "NUM_PENDING_AVIONICS_KEYS"};

const char *pending_avionics_key_modifier_names[NUM_PENDING_AVIONICS_MODIFIERS + 1] = {"PENDING_AVIONICS_MODIFIER_NONE",
	"PENDING_AVIONICS_MODIFIER_SHIFT", "PENDING_AVIONICS_MODIFIER_ALT", "NUM_PENDING_AVIONICS_MODIFIERS"};

int target_acquisition_system;
// Cleared when set_gunship_target is given none, but kept when one target replaces another.
int gunship_target_locked;
// Counts down by delta_time; zero means no identification is under way, whether finished or not
// needed.
float identify_countdown;
pending_avionics_key_presses pending_key_presses;

namespace
{
constexpr float list_range_squared = gunship_target_list_range * gunship_target_list_range;

float get_squared_range(entity *a, entity *b)
{
	vec3d pa, pb;
	get_local_entity_vec3d(a, VEC3D_TYPE_POSITION, &pa);
	get_local_entity_vec3d(b, VEC3D_TYPE_POSITION, &pb);
	const float dx = pb.x - pa.x, dy = pb.y - pa.y, dz = pb.z - pa.z;
	return dx * dx + dy * dy + dz * dz;
}

void prune_gunship_targets(entity *gunship)
{
	entity *target = get_local_entity_parent(gunship, LIST_TYPE_TARGET);
	entity *en = get_local_entity_first_child(gunship, LIST_TYPE_GUNSHIP_TARGET);
	while (en)
	{
		// Read before the removal, which takes en out of the list and with it the link to its
		// successor.
		entity *next = get_local_entity_child_succ(en, LIST_TYPE_GUNSHIP_TARGET);
		// Compares squares, so no root is needed; an entity at exactly 35000 stays listed.
		if (get_squared_range(gunship, en) > list_range_squared)
		{
			// the target first stops being the target; it leaves the list next time
			if (en == target)
			{
				set_gunship_target(nullptr);
				target = nullptr;
			}
			else
				delete_local_entity_from_parents_child_list(en, LIST_TYPE_GUNSHIP_TARGET);
		}
		en = next;
	}
}

void advance_identification(entity *gunship)
{
	entity *target = get_local_entity_parent(gunship, LIST_TYPE_TARGET);
	if (!target)
	{
		identify_countdown = 0.0f;
		return;
	}
	// Losing sight pauses the countdown rather than restarting it, so it resumes from where it
	// stopped.
	if (!eo.on_target)
		return;
	if ((target_acquisition_system == TARGET_ACQUISITION_SYSTEM_GROUND_RADAR || target_acquisition_system == TARGET_ACQUISITION_SYSTEM_AIR_RADAR) &&
		!get_local_entity_int_value(target, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR))
		return;
	if (identify_countdown > 0.0f)
	{
		identify_countdown -= delta_time;
		if (identify_countdown < 0.0f)
		{
			identify_countdown = 0.0f;
			// The mark is kept on the entity, and set_gunship_target starts no countdown for one
			// that has it.
			set_local_entity_int_value(target, INT_TYPE_CPG_IDENTIFIED, 1);
		}
	}
}
}

void reset_pending_avionics_key_presses(void)
{
	pending_key_presses = {};
}

void initialise_gunship_targets(void)
{
	target_acquisition_system = TARGET_ACQUISITION_SYSTEM_OFF;
	gunship_target_locked = 0;
	identify_countdown = 0.0f;
	weapon_lock_type = WEAPON_LOCK_NO_ACQUIRE;
	reset_pending_avionics_key_presses();
	initialise_eo();
	initialise_helmet_sight();
}

void deinitialise_gunship_targets(void)
{
	set_gunship_target(nullptr);
	if (entity *gunship = get_gunship_entity())
		unlink_local_entity_children(gunship, LIST_TYPE_GUNSHIP_TARGET);
	deinitialise_helmet_sight();
}

void update_gunship_targets(void)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	prune_gunship_targets(gunship);
	advance_identification(gunship);
}

void set_gunship_target(entity *target)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	// Choosing the same target again must not restart its countdown; choosing none again still
	// clears the lock.
	if (target == get_local_entity_parent(gunship, LIST_TYPE_TARGET))
	{
		if (!target)
			gunship_target_locked = 0;
		return;
	}
	set_client_server_entity_parent(gunship, LIST_TYPE_TARGET, target);
	identify_countdown = 0.0f;
	if (!target)
	{
		gunship_target_locked = 0;
		return;
	}
	if (!get_local_entity_int_value(target, INT_TYPE_CPG_IDENTIFIED))
	{
		const float range = std::sqrt(get_squared_range(gunship, target));
		const float r = (float)get_random_value() * 3.05185e-5f;
		// The wait grows with range up to 5000 and has a random part. At range 3000 with a random
		// value of 16384 it is about 1.2 + 0.5 + 0.25 = 1.95; beyond 5000 the range part stays at
		// 2.0.
		identify_countdown = (range < 5000.0f ? range : 5000.0f) * 0.0004f + r + 0.25f;
	}
}

// Only the easy mode with a target writes to the buffer; the other cases return literals, null or
// the entity's own string, so callers must use the returned pointer.
const char *get_target_identification_text(entity *target, char *buffer, int size, int long_form)
{
	entity *gunship = get_gunship_entity();
	switch (global_options.cpg_assist_type)
	{
		case CPG_ASSIST_TYPE_NONE: return nullptr;
		case CPG_ASSIST_TYPE_EASY:
		{
			if (!target)
				return "NO TARGET";
			const char *name = get_local_entity_string(target, STRING_TYPE_EASY_DISPLAY_NAME);
			name = name ? name : "";
			if (get_local_entity_int_value(target, INT_TYPE_IDENTIFY_MOBILE))
			{
				const int allied = gunship && get_local_entity_int_value(target, INT_TYPE_SIDE) == get_local_entity_int_value(gunship, INT_TYPE_SIDE);
				if (long_form)
					std::snprintf(buffer, (std::size_t)size, allied ? "ALLIED %s" : "ENEMY %s", name);
				else
					std::snprintf(buffer, (std::size_t)size, allied ? "A/%s" : "E/%s", name);
			}
			else
				std::snprintf(buffer, (std::size_t)size, "%s", name);
			return buffer;
		}
		case CPG_ASSIST_TYPE_REAL:
			if (!target)
				return "NO TARGET";
			// Low light is tested first and hides both the countdown text and the name.
			if (eo.low_light)
				return "LOW LIGHT";
			if (identify_countdown > 0.0f)
				return long_form ? "CP/G IDENTIFYING..." : "CP/G ID...";
			return get_local_entity_string(target, long_form ? STRING_TYPE_LONG_DISPLAY_NAME : STRING_TYPE_SHORT_DISPLAY_NAME);
		default:
			report_fatal_error("Invalid cpg assist type = %d", global_options.cpg_assist_type);
			return nullptr;
	}
}

int check_on_gunship_target_list(entity *en)
{
	return get_local_entity_parent(en, LIST_TYPE_GUNSHIP_TARGET) != nullptr;
}

entity *find_next_gunship_target(entity *target, int forward, int (*check)(entity *en))
{
	const auto next = [forward](entity *en) {
		return forward ? get_local_entity_child_succ_circular(en, LIST_TYPE_GUNSHIP_TARGET)
					   : get_local_entity_child_pred_circular(en, LIST_TYPE_GUNSHIP_TARGET);
	};
	// Ends on coming back to the target, which must itself be on the list. With A, B, C listed and
	// B the target, going forward tries C, then A, then gives none.
	for (entity *en = next(target); en && en != target; en = next(en))
		if (check(en))
			return en;
	return nullptr;
}

entity *step_gunship_target(entity *gunship, int forward, int (*check)(entity *en))
{
	entity *target = get_local_entity_parent(gunship, LIST_TYPE_TARGET);
	if (target && check_on_gunship_target_list(target))
		return find_next_gunship_target(target, forward, check);
	// With no listed target to start from, the search runs from the head, and forward has no
	// effect.
	for (entity *en = get_local_entity_first_child(gunship, LIST_TYPE_GUNSHIP_TARGET); en; en = get_local_entity_child_succ(en, LIST_TYPE_GUNSHIP_TARGET))
		if (check(en))
			return en;
	return nullptr;
}

void add_to_gunship_target_list(entity *en)
{
	entity *gunship = get_gunship_entity();
	// The check is true for any gunship's list, so an entity held by another gunship is left
	// there.
	if (gunship && en && !check_on_gunship_target_list(en))
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_GUNSHIP_TARGET, gunship, nullptr);
}
