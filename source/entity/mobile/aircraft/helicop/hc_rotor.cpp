// The helicopter's rotors: turning, blurred discs, breaking and restoring, the rotor
// sounds and the player's gunship's exterior parts.

#include <cmath>
#include "engine/system/hook_registry.h"

#include "engine/system/timing.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/mobile/aircraft/helicop/hc_dynamics.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/system/en_main.h"

namespace {

// Poses the rotor sub-objects of a helicopter's 3D model from its rotor speeds, and runs the
// matching damage, debris and sounds. A rotor is drawn as separate blades when slow and as a
// blurred disc when fast, by switching visibility and turning the parts. Damage hides blade
// segments and marks the main rotor in the helicopter's flags; those flags steer later drawing
// until the rotors are restored. The gunship's cockpit rotor instances are broken and restored
// along with its outside model. Wind sounds are created idle and started when the rotor changes
// between speeding up and slowing down.
int (*paused_query)(void) = nullptr;
REGISTER_HOOK_TABLE(paused_query, "helicopter: paused");
// Set from outside and not freed here. Either may be null, since for_each_main_rotor then visits
// nothing.
object_3d_instance *virtual_cockpit_rotors[2] = {nullptr, nullptr};

float wrap_angle(float angle)
{
	return std::fmod(angle, 2.0f * HC_PI);
}

float clamp_rpm(float rpm)
{
	return rpm < 0.0f ? 0.0f : rpm > 100.0f ? 100.0f : rpm;
}

int drawn_once_this_frame(entity *en)
{
	return (get_helicopter_data(en)->ac.mob.flags & MOBILE_FLAG_DRAWN_ONCE_THIS_FRAME) ? 1 : 0;
}

// Tells whether the single blades may be shown at low speed. The gunship always may; other
// helicopters only while landing, landed or taking off, so in other states they keep their discs
// whatever the rotor speed.
int slow_rotor_state(entity *en)
{
	if (en == get_gunship_entity())
		return 1;
	const int state = get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE);
	return state == OPERATIONAL_STATE_LANDING || state == OPERATIONAL_STATE_LANDED || state == OPERATIONAL_STATE_TAKEOFF;
}

void set_visible(object_3d_sub_object_instance *sub, int visible)
{
	// Changes the visibility bit alone; the casts bring the result back to the width of the flags
	// after integer promotion.
	sub->flags = visible ? (std::uint16_t)(sub->flags | SUB_OBJECT_INSTANCE_VISIBLE) : (std::uint16_t)(sub->flags & ~SUB_OBJECT_INSTANCE_VISIBLE);
}

// Every sub-object of the type below a found one, in order.
template <typename F>
void for_each_below(const object_3d_sub_object_search_data *above, int sub_object_type, F f)
{
	object_3d_sub_object_search_data found;
	for (int i = 0; find_sub_object_type_below(above, sub_object_type, i, &found) == SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND; i++)
		f(&found);
}

// Visits the main rotors in search order with a sense that alternates +1, −1, so that a second
// rotor turns against the first. A null instance has no rotors.
template <typename F>
void for_each_main_rotor(object_3d_instance *instance, F f)
{
	if (!instance)
		return;
	object_3d_sub_object_search_data rotor;
	float s = 1.0f;
	for (int i = 0; find_sub_object_type(instance, ROTOR_SUB_OBJECT_MAIN_ROTOR, i, &rotor) == SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND; i++, s = -s)
		f(&rotor, s);
}

// The rotor's head and hub: 0 when the rotor has no head.
int find_head_and_hub(const object_3d_sub_object_search_data *rotor, object_3d_sub_object_search_data *head, object_3d_sub_object_search_data *hub)
{
	if (find_sub_object_type_below(rotor, ROTOR_SUB_OBJECT_HEAD, 0, head) != SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND)
		return 0;
	// The hub is searched for below the head, so a rotor whose hub hangs elsewhere counts as
	// having none.
	return find_sub_object_type_below(head, ROTOR_SUB_OBJECT_HUB, 0, hub) == SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND;
}

// The helicopter's rotor values for one update, read once so that each rotor of the model is posed
// from the same numbers.
struct rotor_pose
{
	// Held between 0 and 100 by get_rotor_pose; the droop and step formulas rely on that range.
	float rpm;
	float coning;
	float tilt_pitch, tilt_roll;
	float droop;
	// A factor on the hub's turning step, multiplied by the alternating sense of the rotor.
	float direction;
};

// The rotor's head tilted with the pose and its hub turned on by step in the rotor's
// direction (s: the rotor's own sense); 0 when the rotor has no head and hub.
int pose_rotor_head_and_hub(const object_3d_sub_object_search_data *rotor, const rotor_pose &p, float step, float s, object_3d_sub_object_search_data *hub)
{
	object_3d_sub_object_search_data head;
	if (!find_head_and_hub(rotor, &head, hub))
		return 0;
	head.result_sub_object->pitch = p.tilt_pitch;
	head.result_sub_object->roll = p.tilt_roll;
	object_3d_sub_object_instance *h = hub->result_sub_object;
	// The step is added to the hub's present heading, so the angle lives in the model itself and
	// not in the helicopter's data.
	h->heading = wrap_angle(h->heading + step * p.direction * s);
	return 1;
}

// A rotor at rest shows its slow parts instead of its fast ones.
void show_slow_rotor_parts(const object_3d_sub_object_search_data *rotor)
{
	for_each_below(rotor, ROTOR_SUB_OBJECT_FAST_PART, [&](object_3d_sub_object_search_data *part) { set_visible(part->result_sub_object, 0); });
	for_each_below(rotor, ROTOR_SUB_OBJECT_SLOW_PART, [&](object_3d_sub_object_search_data *part) { set_visible(part->result_sub_object, 1); });
}

// The rotor's hub with the discs below it hidden; 0 when the rotor has no head and hub.
int find_hub_hiding_discs(const object_3d_sub_object_search_data *rotor, object_3d_sub_object_search_data *hub)
{
	object_3d_sub_object_search_data head;
	if (!find_head_and_hub(rotor, &head, hub))
		return 0;
	for_each_below(hub, ROTOR_SUB_OBJECT_DISC, [&](object_3d_sub_object_search_data *disc) { set_visible(disc->result_sub_object, 0); });
	return 1;
}

// Limits the raw values and flips the signs of the tilt for the model: a negative coning angle
// becomes 0 and a rotor speed of 120 becomes 100.
rotor_pose get_rotor_pose(entity *en)
{
	helicopter *raw = get_helicopter_data(en);
	rotor_pose p;
	p.rpm = clamp_rpm(raw->main_rotor_rpm);
	p.coning = std::fmax(raw->main_rotor_blade_coning_angle, 0.0f);
	p.tilt_pitch = -raw->main_rotor_pitch;
	p.tilt_roll = -raw->main_rotor_roll;
	p.droop = get_local_entity_float_value(en, FLOAT_TYPE_MAIN_ROTOR_BLADE_DROOP_ANGLE);
	p.direction = get_local_entity_float_value(en, FLOAT_TYPE_MAIN_ROTOR_DIRECTION);
	return p;
}

// Poses undamaged rotors on any instance, whether the outside model or a cockpit one, and chooses
// between blades and disc for all of its rotors together.
void animate_main_rotors_on(entity *en, object_3d_instance *instance)
{
	const rotor_pose p = get_rotor_pose(en);
	const int fast = p.rpm >= 50.0f || !slow_rotor_state(en);
	// The disc creeps round at a quarter turn per second whatever the rotor speed. Single blades
	// follow the speed: at 25 they turn half of π radians per second.
	float step = fast ? delta_time * HC_PI / 2.0f : 0.02f * HC_PI * p.rpm * delta_time;
	// Blades straighten as they speed up: the full droop at 0, half of it at 25, and none just as
	// 50 is reached and the disc takes over.
	const float droop = fast ? p.droop : p.droop * (1.0f - 0.02f * p.rpm);
	// A pause only stops the turning; the parts are still shown, hidden and tilted below.
	if (get_helicopter_paused())
		step = 0.0f;
	int disc_was_visible = 0;
	for_each_main_rotor(instance, [&](object_3d_sub_object_search_data *rotor, float s) {
		object_3d_sub_object_search_data hub;
		if (!pose_rotor_head_and_hub(rotor, p, step, s, &hub))
			return;
		object_3d_sub_object_instance *h = hub.result_sub_object;
		if (!fast)
		{
			for_each_below(&hub, ROTOR_SUB_OBJECT_DISC, [&](object_3d_sub_object_search_data *disc) {
				// The flag has to be read before the disc is hidden, as it is the only sign that
				// the last pose was the fast one.
				disc_was_visible |= disc->result_sub_object->flags & SUB_OBJECT_INSTANCE_VISIBLE;
				set_visible(disc->result_sub_object, 0);
			});
			for_each_below(&hub, ROTOR_SUB_OBJECT_BLADE, [&](object_3d_sub_object_search_data *blade) {
				set_visible(blade->result_sub_object, 1);
				blade->result_sub_object->pitch = droop;
				for_each_below(blade, ROTOR_SUB_OBJECT_SEGMENT, [&](object_3d_sub_object_search_data *segment) { segment->result_sub_object->pitch = droop; });
			});
			for_each_below(rotor, ROTOR_SUB_OBJECT_FAST_PART, [&](object_3d_sub_object_search_data *part) { set_visible(part->result_sub_object, 0); });
			for_each_below(rotor, ROTOR_SUB_OBJECT_SLOW_PART, [&](object_3d_sub_object_search_data *part) {
				set_visible(part->result_sub_object, 1);
				// These parts are found below the rotor and are given the hub's heading directly,
				// which keeps them turning together with it.
				part->result_sub_object->heading = h->heading;
			});
		}
		else
		{
			for_each_below(&hub, ROTOR_SUB_OBJECT_BLADE, [&](object_3d_sub_object_search_data *blade) { set_visible(blade->result_sub_object, 0); });
			for_each_below(&hub, ROTOR_SUB_OBJECT_DISC, [&](object_3d_sub_object_search_data *disc) {
				set_visible(disc->result_sub_object, 1);
				disc->result_sub_object->pitch = p.coning;
			});
			for_each_below(rotor, ROTOR_SUB_OBJECT_SLOW_PART, [&](object_3d_sub_object_search_data *part) { set_visible(part->result_sub_object, 0); });
			for_each_below(rotor, ROTOR_SUB_OBJECT_FAST_PART, [&](object_3d_sub_object_search_data *part) {
				set_visible(part->result_sub_object, 1);
				part->result_sub_object->heading = h->heading;
			});
		}
	});
	// True only in the update where the disc gives way to blades, because the disc is hidden
	// afterwards. The wind-down sound therefore starts once per change, and not for a rotor that
	// stands still.
	if (disc_was_visible && p.rpm > 0.0f)
		switch_helicopter_rotor_wind_sound(en, 0);
}

// A linear congruential step; unsigned overflow wraps by definition, so the sequence is
// repeatable.
unsigned next_seed(unsigned seed)
{
	return seed * 1103515245u + 12345u;
}

float seed_jitter(unsigned seed)
{
	// Takes 15 bits, 0 to 32767, and maps them to about −π/16 to π/16, or 11.25 degrees either
	// way: 0 gives −π/16, 16384 gives 0.
	return (float)((int)((seed >> 16) & 0x7fff) - 16384) / 16384.0f * HC_PI / 16.0f;
}

// Poses broken rotors with uneven blades. It does not touch visibility, so it relies on
// break_main_rotors_on having shown the blades and hidden the discs and the lost segments.
void animate_damaged_main_rotors_on(entity *en, object_3d_instance *instance)
{
	const rotor_pose p = get_rotor_pose(en);
	const float step = 0.02f * HC_PI * p.rpm * delta_time;
	const float droop = p.droop * (1.0f - 0.02f * p.rpm);
	// Starting from the entity's index on each call gives a blade the same crooked angle every
	// frame; a running seed would make the blades flicker.
	unsigned seed = (unsigned)get_local_entity_index(en);
	for_each_main_rotor(instance, [&](object_3d_sub_object_search_data *rotor, float s) {
		object_3d_sub_object_search_data hub;
		if (!pose_rotor_head_and_hub(rotor, p, step, s, &hub))
			return;
		object_3d_sub_object_instance *h = hub.result_sub_object;
		for_each_below(&hub, ROTOR_SUB_OBJECT_BLADE, [&](object_3d_sub_object_search_data *blade) {
			seed = next_seed(seed);
			blade->result_sub_object->pitch = droop + seed_jitter(seed);
			object_3d_sub_object_search_data segment;
			for (int i = 0; find_sub_object_type_below(blade, ROTOR_SUB_OBJECT_SEGMENT, i, &segment) == SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND; i++)
			{
				if (!(segment.result_sub_object->flags & SUB_OBJECT_INSTANCE_VISIBLE))
					break;
				seed = next_seed(seed);
				segment.result_sub_object->pitch = droop + seed_jitter(seed);
			}
		});
		for_each_below(rotor, ROTOR_SUB_OBJECT_SLOW_PART, [&](object_3d_sub_object_search_data *part) { part->result_sub_object->heading = h->heading; });
	});
}

// The main rotors as at rest: each rotor's discs hidden and slow parts shown, and each of
// its blades shown and handed to visit.
template <typename F>
void for_each_resting_main_rotor_blade(object_3d_instance *instance, F visit)
{
	for_each_main_rotor(instance, [&](object_3d_sub_object_search_data *rotor, float) {
		object_3d_sub_object_search_data hub;
		// A rotor without head and hub is left out altogether, including its slow and fast parts.
		if (!find_hub_hiding_discs(rotor, &hub))
			return;
		for_each_below(&hub, ROTOR_SUB_OBJECT_BLADE, [&](object_3d_sub_object_search_data *blade) {
			set_visible(blade->result_sub_object, 1);
			visit(blade);
		});
		show_slow_rotor_parts(rotor);
	});
}

// Breaks the blades of one instance; the same seed start gives the same breaks.
int break_main_rotors_on(entity *en, object_3d_instance *instance)
{
	unsigned seed = (unsigned)get_local_entity_index(en);
	int broken = 0;
	for_each_resting_main_rotor_blade(instance, [&](object_3d_sub_object_search_data *blade) {
		int n = 0;
		for_each_below(blade, ROTOR_SUB_OBJECT_SEGMENT, [&](object_3d_sub_object_search_data *) { n++; });
		// A blade without segments cannot break, and the test also keeps the remainder below from
		// dividing by 0.
		if (n > 0)
		{
			seed = next_seed(seed);
			// The first segment to go. With 4 segments and a draw of 10, k is 2, so segments 2 and
			// 3 are hidden and count as broken. As k is less than n, a blade with segments loses
			// at least its last one.
			const int k = (int)((seed >> 16) & 0x7fff) % n;
			int i = 0;
			for_each_below(blade, ROTOR_SUB_OBJECT_SEGMENT, [&](object_3d_sub_object_search_data *segment) {
				if (i++ >= k)
				{
					set_visible(segment->result_sub_object, 0);
					broken++;
				}
			});
		}
	});
	return broken;
}

// Shows all blade segments again and leaves the rotor in its resting look; the next animation
// picks blades or disc by speed.
void restore_main_rotors_on(object_3d_instance *instance)
{
	for_each_resting_main_rotor_blade(instance, [](object_3d_sub_object_search_data *blade) {
		for_each_below(blade, ROTOR_SUB_OBJECT_SEGMENT, [&](object_3d_sub_object_search_data *segment) { set_visible(segment->result_sub_object, 1); });
	});
}

// Every sub-object of the type in the instance.
template <typename F>
void for_each_of_type(object_3d_instance *instance, int sub_object_type, F f)
{
	if (!instance)
		return;
	object_3d_sub_object_search_data found;
	for (int i = 0; find_sub_object_type(instance, sub_object_type, i, &found) == SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND; i++)
		f(found.result_sub_object);
}

// Creates the looping sound, silent but valid, and up to two wind sounds that are not valid yet.
// Those wait until switch_helicopter_rotor_wind_sound starts them. A wind sample of 0 means that
// there is no such sound.
void create_rotor_sound_set(entity *en, int locality, int looping_sample, int wind_up_sample, int wind_down_sample)
{
	play_helicopter_sound(en, ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_LOOPING, locality, looping_sample, 0.0f, 1, 1);
	if (wind_up_sample)
		play_helicopter_sound(en, ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_WIND_UP, locality, wind_up_sample, 1.0f, 0, 0);
	if (wind_down_sample)
		play_helicopter_sound(en, ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_WIND_DOWN, locality, wind_down_sample, 1.0f, 0, 0);
}

template <typename F>
void for_each_sound_of_type(entity *en, int sub_type, F f)
{
	entity *next;
	for (entity *sound = get_local_entity_first_child(en, LIST_TYPE_SPECIAL_EFFECT); sound; sound = next)
	{
		// The successor is taken before the visit, because visitors here kill the sound they are
		// given.
		next = get_local_entity_child_succ(sound, LIST_TYPE_SPECIAL_EFFECT);
		if (get_local_entity_type(sound) == ENTITY_TYPE_SOUND_EFFECT && get_local_entity_int_value(sound, INT_TYPE_ENTITY_SUB_TYPE) == sub_type)
			f(sound);
	}
}

}  // namespace

void set_helicopter_paused_query(int (*paused)(void))
{
	paused_query = paused;
}

// Without a registered query the game counts as not paused.
int get_helicopter_paused(void)
{
	return paused_query ? paused_query() : 0;
}

void set_helicopter_virtual_cockpit_rotor_instances(object_3d_instance *first, object_3d_instance *second)
{
	virtual_cockpit_rotors[0] = first;
	virtual_cockpit_rotors[1] = second;
}

void animate_helicopter_main_rotors(entity *en, int force)
{
	// The flag stops the rotors from being turned again when the helicopter is drawn more than
	// once in a frame; force overrides this.
	if (!force && drawn_once_this_frame(en))
		return;
	animate_main_rotors_on(en, get_helicopter_data(en)->ac.inst3d);
}

void animate_damaged_helicopter_main_rotors(entity *en, int force)
{
	// A pause leaves broken rotors exactly as they were last posed, and force does not override
	// it.
	if (get_helicopter_paused() || (!force && drawn_once_this_frame(en)))
		return;
	animate_damaged_main_rotors_on(en, get_helicopter_data(en)->ac.inst3d);
}

// Poses a cockpit instance without looking at the drawn-once flag. A dead helicopter gets the
// broken pose even when its main rotor flag is not set.
void animate_helicopter_virtual_cockpit_main_rotors(entity *en, object_3d_instance *instance)
{
	if (!instance)
		return;
	if (get_local_entity_int_value(en, INT_TYPE_MAIN_ROTOR_DAMAGED) || !get_local_entity_int_value(en, INT_TYPE_ALIVE))
	{
		if (!get_helicopter_paused())
			animate_damaged_main_rotors_on(en, instance);
	}
	else
		animate_main_rotors_on(en, instance);
}

void animate_helicopter_tail_rotors(entity *en)
{
	if (drawn_once_this_frame(en))
		return;
	helicopter *raw = get_helicopter_data(en);
	// a broken tail rotor stays hidden until it is restored
	if (raw->flags & HELICOPTER_FLAG_TAIL_ROTOR_DAMAGED)
		return;
	const float t = clamp_rpm(raw->tail_rotor_rpm);
	const float dir = get_local_entity_float_value(en, FLOAT_TYPE_TAIL_ROTOR_DIRECTION);
	const int slow = t < 25.0f && slow_rotor_state(en);
	// Slow blades reach π radians per second at 25, which is also the disc's fixed rate, so the
	// turning does not jump when one replaces the other.
	float step = slow ? t * HC_PI * 0.04f * dir * delta_time : dir * HC_PI * delta_time;
	if (get_helicopter_paused())
		step = 0.0f;
	for_each_of_type(raw->ac.inst3d, ROTOR_SUB_OBJECT_TAIL_DISC, [&](object_3d_sub_object_instance *sub) {
		set_visible(sub, !slow);
		// Both the disc and the blades are turned, hidden or not, so the angle carries on when
		// their visibility is swapped.
		sub->pitch = wrap_angle(sub->pitch + step);
	});
	for_each_of_type(raw->ac.inst3d, ROTOR_SUB_OBJECT_TAIL_BLADES, [&](object_3d_sub_object_instance *sub) {
		set_visible(sub, slow);
		sub->pitch = wrap_angle(sub->pitch + step);
	});
}

int get_helicopter_main_rotors_spinning(entity *en)
{
	// Uses the same threshold of 50 at which animate_main_rotors_on changes to the disc.
	return get_local_entity_int_value(en, INT_TYPE_ALIVE) && get_helicopter_data(en)->main_rotor_rpm >= 50.0f;
}

// Sets the hubs to a given angle, mirrored on each second rotor, where
// turn_helicopter_tail_rotor_shafts adds its angle to the present one.
void set_helicopter_main_rotor_shaft_angle(object_3d_instance *instance, float angle)
{
	for_each_main_rotor(instance, [&](object_3d_sub_object_search_data *rotor, float s) {
		object_3d_sub_object_search_data head, hub;
		if (find_head_and_hub(rotor, &head, &hub))
			hub.result_sub_object->heading = wrap_angle(angle * s);
	});
}

void turn_helicopter_tail_rotor_shafts(object_3d_instance *instance, float angle)
{
	for (int type : {ROTOR_SUB_OBJECT_TAIL_BLADES, ROTOR_SUB_OBJECT_TAIL_DISC})
		for_each_of_type(instance, type, [&](object_3d_sub_object_instance *sub) { sub->pitch = wrap_angle(sub->pitch + angle); });
}

// Breaks the rotors and returns the number of segments hidden on the outside model; breaks on the
// cockpit instances are not counted.
int damage_helicopter_main_rotors(entity *en)
{
	helicopter *raw = get_helicopter_data(en);
	const int broken = break_main_rotors_on(en, raw->ac.inst3d);
	// The cockpit instances start from the same seed, so rotors built with the same blades and
	// segments lose the same ones as outside.
	if (en == get_gunship_entity())
		for (object_3d_instance *cockpit : virtual_cockpit_rotors)
			break_main_rotors_on(en, cockpit);
	raw->flags |= HELICOPTER_FLAG_MAIN_ROTOR_DAMAGED;
	return broken;
}

// Hides the tail rotor and returns how many blade sub-objects it has. It leaves the tail damage
// flag alone: until that flag is set, the next tail animation shows the parts again.
int damage_helicopter_tail_rotor(entity *en)
{
	int blades = 0;
	for (int type : {ROTOR_SUB_OBJECT_TAIL_DISC, ROTOR_SUB_OBJECT_TAIL_BLADES})
		for_each_of_type(get_helicopter_data(en)->ac.inst3d, type, [&](object_3d_sub_object_instance *sub) {
			set_visible(sub, 0);
			blades += type == ROTOR_SUB_OBJECT_TAIL_BLADES;
		});
	return blades;
}

void create_main_rotor_debris(entity *en, int count)
{
	// The server creates the particles for all; a count of 0, as returned when nothing broke,
	// creates none.
	if (get_comms_model() == COMMS_MODEL_SERVER && count > 0)
	{
		vec3d position;
		get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
		create_client_server_particle(count, &position, 20.0f, 13);
	}
}

void create_tail_rotor_debris(entity *en, int count)
{
	if (get_comms_model() == COMMS_MODEL_SERVER && count > 0)
	{
		vec3d position;
		get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
		create_client_server_particle(count, &position, 20.0f, 14);
	}
}

void restore_helicopter_rotors(entity *en)
{
	helicopter *raw = get_helicopter_data(en);
	// Only a rotor marked as damaged is touched, so calling this on an intact helicopter does
	// nothing.
	if (raw->flags & HELICOPTER_FLAG_MAIN_ROTOR_DAMAGED)
	{
		restore_main_rotors_on(raw->ac.inst3d);
		if (en == get_gunship_entity())
			for (object_3d_instance *cockpit : virtual_cockpit_rotors)
				restore_main_rotors_on(cockpit);
		raw->flags &= ~(unsigned int)HELICOPTER_FLAG_MAIN_ROTOR_DAMAGED;
	}
	if (raw->flags & HELICOPTER_FLAG_TAIL_ROTOR_DAMAGED)
	{
		// The tail comes back as blades and not as a disc; animate_helicopter_tail_rotors then
		// chooses again by speed.
		for_each_of_type(raw->ac.inst3d, ROTOR_SUB_OBJECT_TAIL_DISC, [](object_3d_sub_object_instance *sub) { set_visible(sub, 0); });
		for_each_of_type(raw->ac.inst3d, ROTOR_SUB_OBJECT_TAIL_BLADES, [](object_3d_sub_object_instance *sub) { set_visible(sub, 1); });
		// the tail rotor turns again once its flag is cleared
		raw->flags &= ~(unsigned int)HELICOPTER_FLAG_TAIL_ROTOR_DAMAGED;
	}
}

// Sets the identification digits once the destroyed shape has been taken; when it could not be
// taken, nothing more is done.
void set_helicopter_destroyed_3d_object(entity *en)
{
	helicopter *raw = get_helicopter_data(en);
	if (!take_aircraft_destroyed_shape(en, &raw->ac))
		return;
	set_helicopter_identification_digits(en);
}

// Two types get two full sets, one for each of two localities. The others get a single looping
// sample from their database row and no wind sounds.
void create_helicopter_rotor_sounds(entity *en)
{
	switch (get_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE))
	{
		case AIRCRAFT_AH64D_FALXON_LONGBOW:
			create_rotor_sound_set(en, 2, 1, 2, 3);
			create_rotor_sound_set(en, 1, 4, 5, 6);
			break;
		case AIRCRAFT_MI28N_DRASK_B:
			create_rotor_sound_set(en, 2, 9, 10, 11);
			create_rotor_sound_set(en, 1, 12, 13, 14);
			break;
		default:
			create_rotor_sound_set(en, 0, get_aircraft_database_row(en)->engine_sounds[0], 0, 0);
			break;
	}
}

// Replaces one wind sound by its opposite at the matching point, so that a rotor turned back
// halfway does not sound as if it started from the end of its range.
void switch_helicopter_rotor_wind_sound(entity *en, int up)
{
	const int old_type = up ? ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_WIND_DOWN : ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_WIND_UP;
	const int new_type = up ? ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_WIND_UP : ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_WIND_DOWN;
	float played = 0.0f;
	for_each_sound_of_type(en, old_type, [&](entity *sound) {
		if (get_local_entity_int_value(sound, INT_TYPE_VALID_SOUND_EFFECT))
		{
			// With several old sounds, the position of the last valid one serves for all the new
			// ones.
			played = get_sound_effect_play_position(sound);
			kill_local_entity(sound);
		}
	});
	for_each_sound_of_type(en, new_type, [&](entity *sound) {
		// A wind sound that is already running is not started over.
		if (get_local_entity_int_value(sound, INT_TYPE_VALID_SOUND_EFFECT))
			return;
		const float length = get_sound_effect_first_sample_duration(sound);
		set_local_entity_int_value(sound, INT_TYPE_VALID_SOUND_EFFECT, 1);
		// The new sample starts as far from its end as the old one had got from its start: 3 s
		// into the wind-up, an 8 s wind-down begins at 5 s. The limits keep the position inside
		// the sample.
		set_sound_effect_play_position(sound, length - std::fmin(std::fmax(played, 0.0f), length));
	});
}

// Removes the looping sound and both wind sounds, valid or not, so none of the rotor's sounds
// outlives a crash.
void kill_helicopter_rotor_sounds(entity *en)
{
	for (int type : {ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_LOOPING, ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_WIND_UP, ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_WIND_DOWN})
		for_each_sound_of_type(en, type, [](entity *sound) { kill_client_server_entity(sound); });
}

void play_helicopter_sound(entity *en, int sub_type, int locality, int sample, float amplification, int valid, int looping)
{
	// The single sample is handed over as a list of one, hence the count of 1 and the address of
	// the parameter.
	create_client_server_sound_effect(sub_type, en, locality, nullptr, amplification, valid, looping, 1, &sample);
}
