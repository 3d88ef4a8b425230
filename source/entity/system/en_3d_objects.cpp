// Entities' moving parts and identification digits.

#include "source/entity/system/en_3d_objects.h"

#include <cmath>

#include "engine/3d/3d_keyframes.h"
#include "engine/3d/3d_texture_animations.h"
#include "engine/system/timing.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_messages.h"

namespace {

constexpr float FULL_TURN = 6.28318530718f;
// The first value past the real animation indices. A digit argument equal to it or above, or a
// negative one, means that the slot is not used.
constexpr int NO_DIGIT = NUM_TEXTURE_ANIMATIONS;   // 38

// Runs visit on every sub-object of the type in search order; the number visited.
template <typename VISIT>
int for_each_sub_object_of_type(object_3d_instance *instance, int sub_object_type, VISIT visit)
{
	// One search record serves the whole walk and is overwritten by each step, so a visitor that
	// needs a result later must copy it.
	object_3d_sub_object_search_data search = {};
	search.search_source = instance;
	search.sub_object_id = sub_object_type;
	int n = 0;
	for (;; n++)
	{
		search.sub_object_number = n;
		// The first number not found ends the walk, and n is then the count of those visited: with
		// matches 0, 1 and 2 the search for 3 fails and 3 is returned.
		if (find_object_3d_sub_object(&search) != SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND)
			break;
		visit(search);
	}
	return n;
}

float wrap_angle(float angle)
{
	// fmod keeps the sign of its argument, so the result lies between minus and plus one full
	// turn: 7.0 becomes about 0.717, and -0.5 stays -0.5.
	return std::fmod(angle, FULL_TURN);
}

// The fraction of the open pose a state shows.
float get_articulation_fraction(float state)
{
	float stage;
	const float fraction = get_integer_and_fraction(state, &stage);
	// The whole part of a state is its stage: 0 closed, 1 opening, 2 open, 3 closing. The fraction
	// is the progress within a moving stage, so 1.25 shows a quarter open and 3.25 three quarters
	// open.
	switch ((int)stage)
	{
		case 1:
			return fraction;
		case 2:
			return 1.0f;
		case 3:
			return 1.0f - fraction;
		default:
			return 0.0f;
	}
}

}  // namespace

// ---- entity orders ----

namespace {

// Common path of the door and undercarriage orders. The order function only computes the new
// state; this stores it through the client-server setter and then tells the entity. Opening and
// closing send the same message, so a receiver has to read the state to tell them apart.
void order_articulation(entity *en, int float_type, int message, float (*order)(entity *en, float state))
{
	const float state = get_local_entity_float_value(en, float_type);
	set_client_server_entity_float_value(en, float_type, order(en, state));
	// Sent after the value is stored, so a handler reads the new state. It goes out even if the
	// order changed nothing, as when doors that are already open are opened again.
	notify_local_entity(message, en, en);
}

// Same as order_articulation, but the value is set with the local setter and no message is sent.
void order_local_articulation(entity *en, int float_type, float (*order)(entity *en, float state))
{
	set_local_entity_float_value(en, float_type, order(en, get_local_entity_float_value(en, float_type)));
}

}  // namespace

// Ship vehicles are left out entirely: neither their state nor a message is touched.
void open_entity_loading_doors(entity *en)
{
	if (en->type != ENTITY_TYPE_SHIP_VEHICLE)
		order_articulation(en, FLOAT_TYPE_LOADING_DOOR_STATE, ARTICULATE_LOADING_DOORS, open_articulation_state);
}

// Takes any entity type, ships included; a state of 0 stays 0, but the message is still sent.
void close_entity_loading_doors(entity *en)
{
	order_articulation(en, FLOAT_TYPE_LOADING_DOOR_STATE, ARTICULATE_LOADING_DOORS, close_articulation_state);
}

// Lowered counts as open, so a state of 2 is undercarriage fully down and 0 is fully up.
void lower_entity_undercarriage(entity *en)
{
	order_articulation(en, FLOAT_TYPE_UNDERCARRIAGE_STATE, ARTICULATE_UNDERCARRIAGE, open_articulation_state);
}

void raise_entity_undercarriage(entity *en)
{
	order_articulation(en, FLOAT_TYPE_UNDERCARRIAGE_STATE, ARTICULATE_UNDERCARRIAGE, close_articulation_state);
}

void activate_entity_weapon_system(entity *en)
{
	order_local_articulation(en, FLOAT_TYPE_WEAPON_SYSTEM_READY_STATE, open_articulation_state);
}

void deactivate_entity_weapon_system(entity *en)
{
	order_local_articulation(en, FLOAT_TYPE_WEAPON_SYSTEM_READY_STATE, close_articulation_state);
}

// ---- articulation states ----

float open_articulation_state(entity *, float state)
{
	float stage;
	const float fraction = get_integer_and_fraction(state, &stage);
	switch ((int)stage)
	{
		case 0:
			return 1.0f;
		case 3:
			// Reverses a closing part without a jump in its pose: 3.25 is three quarters open and
			// becomes 1.75, which is three quarters open too. At exactly 3.0 the result is 2.0,
			// already fully open.
			return 2.0f - fraction;
		default:
			return state;
	}
}

float close_articulation_state(entity *, float state)
{
	float stage;
	const float fraction = get_integer_and_fraction(state, &stage);
	switch ((int)stage)
	{
		case 1:
			// The mirror of the reversal in open_articulation_state: 1.25 becomes 3.75, both a
			// quarter open. A fraction of 0 must go to 0.0, because 4.0 - 0 would give stage 4,
			// which animate_articulation_state does not advance.
			return fraction == 0.0f ? 0.0f : 4.0f - fraction;
		case 2:
			return 3.0f;
		default:
			return state;
	}
}

// Moves a state along by rate x delta_time while it is opening or closing; stages 0 and 2 are at
// rest and stay put until an order changes them. A full travel takes 1 / rate in units of
// delta_time. The return value is the stage before the step, so the step that finishes the
// movement still reports 1 or 3.
int animate_articulation_state(entity *, float *state, float rate)
{
	const int stage = (int)*state;
	if (stage == 1)
	{
		*state += rate * delta_time;
		// Stops exactly at 2.0 so that a long frame cannot carry the state past open towards stage
		// 3, which would start it closing.
		if (*state >= 2.0f)
			*state = 2.0f;
	}
	else if (stage == 3)
	{
		*state += rate * delta_time;
		// The end of closing is the closed state, so 4.0 and beyond wrap to 0.0, where a new open
		// order can start.
		if (*state >= 4.0f)
			*state = 0.0f;
	}
	return stage;
}

// Keeps a repeating state at 1 or below, for a positive rate. 3.25 loses ceil(2.25) = 3 turns and
// becomes 0.25; exactly 1.0 is left at 1.0 and does not become 0.
int advance_cyclic_state(entity *, float *state, float rate)
{
	float value = *state + rate * delta_time;
	// As many whole turns off as taking one at a time while above 1 would take (each
	// such step is exact), without a loop as long as the value is large.
	if (value > 1.0f)
		value -= std::ceil(value - 1.0f);
	*state = value;
	return 1;
}

int animate_sub_object_type_articulation(object_3d_instance *instance, int sub_object_type, float state)
{
	if (!instance)
		return 0;
	return animate_sub_object_type(instance, sub_object_type, get_articulation_fraction(state));
}

// ---- identification digits ----

void set_entity_sub_object_number_digits(entity *en, int a, int b, int c, int d, int e)
{
	// Gives the entity a number derived from its index, so the same index yields the same digits
	// on every call. The animations run from the most significant digit, a, to the least; a is
	// required, and the others are used up to the first one that is out of range or cannot be set.
	object_3d_instance *instance = static_cast<object_3d_instance *>(get_local_entity_ptr_value(en, PTR_TYPE_INSTANCE_3D_OBJECT));
	if (!instance || a < 0 || a >= NO_DIGIT)
		return;
	if (!set_object_3d_texture_animation_frame(instance, a, 0))
		return;
	int animations[5] = {a, b, c, d, e};
	int digits = 1;
	// The range test comes first so that an unused slot never reaches the animation call. A gap
	// ends the number: if c is unused, d and e are ignored.
	while (digits < 5 && animations[digits] >= 0 && animations[digits] < NO_DIGIT
		&& set_object_3d_texture_animation_frame(instance, animations[digits], 0))
		digits++;

	int modulus = 1;
	for (int i = 0; i < digits; i++)
		modulus *= 10;
	const unsigned seed = (unsigned)get_local_entity_index(en);
	// The unsigned arithmetic may wrap without harm, and the mask keeps the value within 0 to
	// 32767 before it is cut to the digits available. Index 1 gives 16838, which on three digits
	// is 838.
	int number = (int)(((seed * 1103515245u + 12345u) >> 16) & 0x7fff) % modulus;
	// A number of all zeros is never shown.
	if (number == 0)
		number = 1;
	// Filled from the last digit backwards, since number % 10 yields the lowest first. Short
	// numbers keep leading zeros: 42 on three digits shows 0, 4, 2.
	for (int i = digits - 1; i >= 0; i--)
	{
		set_object_3d_texture_animation_frame(instance, animations[i], number % 10);
		number /= 10;
	}
}

// ---- sub-objects of one type ----

int find_sub_object_type(object_3d_instance *instance, int sub_object_type, int index, object_3d_sub_object_search_data *result)
{
	object_3d_sub_object_search_data search = {};
	search.search_source = instance;
	search.sub_object_id = sub_object_type;
	search.sub_object_number = index;
	if (find_object_3d_sub_object(&search) != SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND)
		return 0;
	// The caller's record is written only on success, and may be null if just the existence
	// matters.
	if (result)
		*result = search;
	return 1;
}

// Like find_sub_object_type, but the search starts from a sub-object found earlier, so found must
// come from a successful search.
int find_sub_object_type_below(const object_3d_sub_object_search_data *found, int sub_object_type, int index, object_3d_sub_object_search_data *result)
{
	object_3d_sub_object_search_data search = {};
	search.search_source = found->search_source;
	search.sub_object_id = sub_object_type;
	search.sub_object_number = index;
	if (find_object_3d_sub_object_from_sub_object(found, &search) != SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND)
		return 0;
	if (result)
		*result = search;
	return 1;
}

int count_sub_object_type(object_3d_instance *instance, int sub_object_type)
{
	return for_each_sub_object_of_type(instance, sub_object_type, [](object_3d_sub_object_search_data &) {});
}

// Poses every sub-object of the type at the given fraction of its keys. The result is 1 if at
// least one was found, even if it has no keys and was left as it was.
int animate_sub_object_type(object_3d_instance *instance, int sub_object_type, float fraction)
{
	return for_each_sub_object_of_type(instance, sub_object_type, [fraction](object_3d_sub_object_search_data &search) {
		const object_3d_sub_object *definition = search.result_sub_object_definition;
		object_3d_sub_object_instance *sub_object = search.result_sub_object;
		if (definition->number_of_keyframes > 0)
		{
			keyframe_3d key;
			interpolate_3d_keyframes(definition->number_of_keyframes, definition->keyframes, &key, fraction);
			sub_object->position = {key.x, key.y, key.z};
			sub_object->heading = key.heading;
			sub_object->pitch = key.pitch;
			sub_object->roll = key.roll;
			sub_object->scale = {key.scale_x, key.scale_y, key.scale_z};
		}
		if (definition->number_of_dissolve_keys > 0)
		{
			value_keyframe_3d value;
			interpolate_3d_value_keyframes(definition->number_of_dissolve_keys, definition->dissolve_keys, &value, fraction);
			// A dissolve value of 0 gives level 255 and 1 gives 0; 0.25 gives 255 - 63.75, cut to
			// 191. The mask holds the level to eight bits before it is shifted into the flags,
			// whose other bits are kept.
			const int level = (int)(255.0f - value.value * 255.0f) & 0xff;
			sub_object->flags = (std::uint16_t)((sub_object->flags & ~SUB_OBJECT_INSTANCE_ALPHA_MASK) | (level << SUB_OBJECT_INSTANCE_ALPHA_SHIFT));
		}
	}) > 0;
}

int animate_sub_object_type_checked(object_3d_instance *instance, int sub_object_type, float fraction)
{
	return instance ? animate_sub_object_type(instance, sub_object_type, fraction) : 0;
}

int set_sub_object_type_visible(object_3d_instance *instance, int sub_object_type, int visible)
{
	return for_each_sub_object_of_type(instance, sub_object_type, [visible](object_3d_sub_object_search_data &search) {
		object_3d_sub_object_instance *sub_object = search.result_sub_object;
		// visible is masked, not tested for non-zero, so it must contain the
		// SUB_OBJECT_INSTANCE_VISIBLE bit to show the sub-object; a value without that bit hides
		// it.
		sub_object->flags = (std::uint16_t)((sub_object->flags & ~SUB_OBJECT_INSTANCE_VISIBLE) | (visible & SUB_OBJECT_INSTANCE_VISIBLE));
	}) > 0;
}

int set_sub_object_type_scale(object_3d_instance *instance, int sub_object_type, const vec3d *scale)
{
	return for_each_sub_object_of_type(instance, sub_object_type, [scale](object_3d_sub_object_search_data &search) {
		search.result_sub_object->scale = *scale;
	}) > 0;
}

// Sets absolute angles, replacing whatever pose was there. Unlike the visibility and scale setters
// it returns 1 even when nothing matched.
int set_sub_object_type_rotation(object_3d_instance *instance, int sub_object_type, float heading, float pitch, float roll)
{
	for_each_sub_object_of_type(instance, sub_object_type, [=](object_3d_sub_object_search_data &search) {
		object_3d_sub_object_instance *sub_object = search.result_sub_object;
		sub_object->heading = heading;
		sub_object->pitch = pitch;
		sub_object->roll = roll;
	});
	return 1;
}

// Adds to the present angles: x to heading, y to pitch, z to roll. The increments apply per call
// and are not scaled by delta_time here, so the caller must do that. Wrapping stops the angles
// growing and losing precision.
int rotate_sub_object_type(object_3d_instance *instance, int sub_object_type, const vec3d *increments)
{
	for_each_sub_object_of_type(instance, sub_object_type, [increments](object_3d_sub_object_search_data &search) {
		object_3d_sub_object_instance *sub_object = search.result_sub_object;
		sub_object->heading = wrap_angle(sub_object->heading + increments->x);
		sub_object->pitch = wrap_angle(sub_object->pitch + increments->y);
		sub_object->roll = wrap_angle(sub_object->roll + increments->z);
	});
	return 1;
}

int set_sub_object_type_visible_and_rotate(object_3d_instance *instance, int sub_object_type, int visible, const vec3d *increments)
{
	// The result is taken from this call because the rotation reports 1 in any case. Hidden
	// sub-objects are turned as well, so they reappear at the angle they would have reached.
	const int any = set_sub_object_type_visible(instance, sub_object_type, visible);
	rotate_sub_object_type(instance, sub_object_type, increments);
	return any;
}

int set_sub_object_type_rotation_fraction(object_3d_instance *instance, int sub_object_type, float fraction)
{
	return for_each_sub_object_of_type(instance, sub_object_type, [fraction](object_3d_sub_object_search_data &search) {
		object_3d_sub_object_instance *sub_object = search.result_sub_object;
		// Linear between the limits that the search returned for this sub-object: a range of -1 to
		// 1 at fraction 0.25 gives -0.5. The fraction is not clamped, so values outside 0 to 1 go
		// beyond the range.
		sub_object->heading = search.heading_range[0] + (search.heading_range[1] - search.heading_range[0]) * fraction;
		sub_object->pitch = search.pitch_range[0] + (search.pitch_range[1] - search.pitch_range[0]) * fraction;
		sub_object->roll = search.roll_range[0] + (search.roll_range[1] - search.roll_range[0]) * fraction;
	}) > 0;
}

int get_sub_object_type_offset(object_3d_instance *instance, int sub_object_type, int index, vec3d *offset, object_3d_sub_object_search_data *result)
{
	object_3d_sub_object_search_data search;
	if (!find_sub_object_type(instance, sub_object_type, index, &search))
		return 0;
	viewpoint vp;
	get_3d_sub_object_world_viewpoint(search.result_sub_object, &vp);
	// The difference of two world positions, so the offset is along the world axes and already
	// includes the instance's rotation. offset and result stay untouched when the sub-object is
	// not found.
	offset->x = vp.position.x - instance->position.x;
	offset->y = vp.position.y - instance->position.y;
	offset->z = vp.position.z - instance->position.z;
	if (result)
		*result = search;
	return 1;
}
