// Making sound effects, the operations on a parent's sounds by sub type, and what the
// other machines' messages ask of them.

#include <vector>

#include "engine/maths/maths.h"
#include "engine/sound/sound_samples.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_main.h"
#include "source/entity/special/force/force_names.h"
#include "source/global/comms_model.h"
#include "source/global_options.h"

namespace {

// Null also comes back while the hook in entity_comms_game is not set, so callers treat both cases
// as having no gunship.
entity *get_gunship(void)
{
	return entity_comms_game.get_gunship_entity ? entity_comms_game.get_gunship_entity() : nullptr;
}

// Calls f on each child sound effect of en with the given sub type; a null en has none. The
// special effect list can hold other entity types, so the type is tested before the sub type is
// read.
template <typename F>
void for_each_sound_of_type(entity *en, int sub_type, F f)
{
	if (!en)
		return;
	entity *next;
	for (entity *sound = get_local_entity_first_child(en, LIST_TYPE_SPECIAL_EFFECT); sound; sound = next)
	{
		// The successor is read before f runs, because the kill and destroy callers may take the
		// sound off this list, and its links could not be followed afterwards.
		next = get_local_entity_child_succ(sound, LIST_TYPE_SPECIAL_EFFECT);
		if (get_local_entity_type(sound) == ENTITY_TYPE_SOUND_EFFECT && get_local_entity_int_value(sound, INT_TYPE_ENTITY_SUB_TYPE) == sub_type)
			f(sound);
	}
}

// The same walk without the sub type test, for the callers that remove a parent's sounds whatever
// they are. It also reads the successor first.
template <typename F>
void for_each_sound(entity *en, F f)
{
	if (!en)
		return;
	entity *next;
	for (entity *sound = get_local_entity_first_child(en, LIST_TYPE_SPECIAL_EFFECT); sound; sound = next)
	{
		next = get_local_entity_child_succ(sound, LIST_TYPE_SPECIAL_EFFECT);
		if (get_local_entity_type(sound) == ENTITY_TYPE_SOUND_EFFECT)
			f(sound);
	}
}

// A peer's creation is used only when every value fits this machine's tables.
void create_sound_effect_from_comms(int index, int sub_type, entity *parent, int locality, const vec3d *position, float amplification,
	int valid, int looping, int count, const int *samples)
{
	// The count is checked before the loop below uses it to index samples. A count of 0 passes and
	// leaves the loop with nothing to read.
	if (!get_sound_effect_sub_type(sub_type) || count < 0 || count > MAX_SOUND_EFFECT_SEQUENCE)
	{
		report_entity_data_error("sound effect: sub type %d, %d samples", sub_type, count);
		return;
	}
	// A null parent is accepted. For a given one the unknown type is ruled out first, so the list
	// table is asked only about a known type.
	if (parent && (get_local_entity_type(parent) == ENTITY_TYPE_UNKNOWN ||
					  !get_entity_type_list_root_served(get_local_entity_type(parent), LIST_TYPE_SPECIAL_EFFECT)))
	{
		report_entity_data_error("sound effect: parent %d cannot hold it", get_local_entity_index(parent));
		return;
	}
	// All samples are checked before anything is created, so a bad one late in the list leaves no
	// half-made sound behind.
	for (int i = 0; i < count; i++)
		if (samples[i] < 0 || samples[i] >= NUM_SOUND_SAMPLE_INFORMATION)
		{
			report_entity_data_error("sound effect: sample %d", samples[i]);
			return;
		}
	// The local form is used because the sender has already told the other machines; the
	// client-server form would send the message out again.
	create_local_sound_effect(index, sub_type, parent, locality, position, amplification, valid, looping, count, samples);
}

// Goes to the local pause for the same reason: a received pause must not be transmitted again.
void pause_sound_from_comms(entity *en, int sub_type, float fade_time)
{
	pause_local_entity_sound_type(en, sub_type, fade_time);
}

}  // namespace

// The limits are tested from the farthest inwards, so the first one exceeded decides. At a range
// of 30000 an amplification of 1.0 gives 0.6; at exactly 2000 it is unchanged, since the tests are
// strict. Without a gunship or a position the amplification is returned as it came.
float get_radio_message_amplification(float amplification, const vec3d *position)
{
	entity *gunship = get_gunship();
	if (!gunship || !position)
		return amplification;
	vec3d from;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &from);
	const float r = get_approx_3d_range(&from, position);
	if (r > 120000.0f)
		return 0.0f;
	if (r > 75000.0f)
		return amplification * 0.2f;
	if (r > 50000.0f)
		return amplification * 0.4f;
	if (r > 25000.0f)
		return amplification * 0.6f;
	if (r > 10000.0f)
		return amplification * 0.7f;
	if (r > 2000.0f)
		return amplification * 0.8f;
	return amplification;
}

entity *create_local_sound_effect(int index, int sub_type, entity *parent, int sound_locality, const vec3d *position, float amplification,
	int valid, int looping, int sample_count, const int *samples)
{
	vec3d where;
	int panning = 1;
	if (position)
		where = *position;
	else if (parent && get_local_entity_vec3d_ptr(parent, VEC3D_TYPE_POSITION))
		get_local_entity_vec3d(parent, VEC3D_TYPE_POSITION, &where);
	else
	{
		// With no place of its own the sound is put at the default position, and panning is
		// switched off because the direction to that point means nothing.
		get_effect_default_position(&where);
		panning = 0;
	}

	// Radio and personal messages replace the caller's amplification and are never panned. One
	// that should not be heard here is still created, with an amplification of 0, so the entity
	// exists whichever side the player is on.
	switch (sub_type)
	{
		case ENTITY_SUB_TYPE_EFFECT_SOUND_RADIO_BLUE_FORCE_MESSAGE:
		case ENTITY_SUB_TYPE_EFFECT_SOUND_RADIO_RED_FORCE_MESSAGE:
		{
			const int side = sub_type == ENTITY_SUB_TYPE_EFFECT_SOUND_RADIO_BLUE_FORCE_MESSAGE ? SIDE_BLUE_FORCE : SIDE_RED_FORCE;
			amplification = global_options.player_side == side ? get_radio_message_amplification(amplification, &where) : 0.0f;
			panning = 0;
			break;
		}
		case ENTITY_SUB_TYPE_EFFECT_SOUND_PERSONAL_MESSAGE:
			// The parent is tested for null first; otherwise a null parent would equal a null
			// gunship and the message would play at full volume.
			amplification = parent && parent == get_gunship() ? 1.0f : 0.0f;
			panning = 0;
			break;
		default: break;
	}

	// The attribute list has variable arguments, so floats are passed as doubles and
	// ENTITY_ATTR_END must close it.
	entity *en = create_local_entity(ENTITY_TYPE_SOUND_EFFECT, index, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, sub_type,
		ENTITY_ATTR_PARENT, LIST_TYPE_SPECIAL_EFFECT, parent, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, (double)where.x, (double)where.y,
		(double)where.z, ENTITY_ATTR_INT_VALUE, INT_TYPE_SOUND_EFFECT_LOOPING, looping, ENTITY_ATTR_INT_VALUE, INT_TYPE_SOUND_EFFECT_PANNING,
		panning, ENTITY_ATTR_INT_VALUE, INT_TYPE_SOUND_LOCALITY, sound_locality, ENTITY_ATTR_INT_VALUE, INT_TYPE_VALID_SOUND_EFFECT, valid,
		ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_AMPLIFICATION, (double)amplification, ENTITY_ATTR_END);
	// The samples go in after creation because the list is stored on the entity, which also gets
	// its lifetime from them.
	if (en)
		set_sound_effect_sample_list(en, sample_count, samples);
	return en;
}

entity *create_client_server_sound_effect(int sub_type, entity *parent, int sound_locality, const vec3d *position, float amplification,
	int valid, int looping, int sample_count, const int *samples)
{
	// Made here first so that the message can carry the index of the new entity, or -1 when none
	// was made.
	entity *en = create_local_sound_effect(-1, sub_type, parent, sound_locality, position, amplification, valid, looping, sample_count, samples);
	// The caller's own position and amplification are sent, not the adjusted ones: each receiver
	// runs create_local_sound_effect and works out radio range and side for its own player.
	transmit_entity_comms_message(ENTITY_COMMS_CREATE_SOUND_EFFECT, nullptr, en ? get_local_entity_index(en) : -1, sub_type, parent,
		sound_locality, position, amplification, valid, looping, sample_count, samples);
	return en;
}

void pause_local_entity_sound_type(entity *en, int sub_type, float fade_time)
{
	for_each_sound_of_type(en, sub_type, [&](entity *sound) {
		// A sound already paused is left alone, so pausing twice does not start its fade time
		// again.
		if (!get_local_entity_int_value(sound, INT_TYPE_VALID_SOUND_EFFECT))
			return;
		set_local_entity_int_value(sound, INT_TYPE_VALID_SOUND_EFFECT, 0);
		set_local_entity_float_value(sound, FLOAT_TYPE_VALID_EFFECT_LIFETIME, fade_time);
	});
}

void pause_client_server_entity_sound_type(entity *en, int sub_type, float fade_time)
{
	// One message naming the parent and sub type covers all matching sounds; the receiver repeats
	// the walk on its own children.
	pause_local_entity_sound_type(en, sub_type, fade_time);
	transmit_entity_comms_message(ENTITY_COMMS_PAUSE_SOUND_TYPE, en, sub_type, fade_time);
}

void resume_local_entity_sound_type(entity *en, int sub_type)
{
	const viewpoint *listener = get_sound_effect_listener();
	float range = 0.0f;
	// The session's sounds keep a range of 0, as the session is not at a place to measure from.
	if (en != session_entity)
	{
		vec3d position;
		get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
		range = get_approx_3d_range(&listener->position, &position);
	}
	for_each_sound_of_type(en, sub_type, [&](entity *sound) {
		if (get_local_entity_int_value(sound, INT_TYPE_VALID_SOUND_EFFECT))
			return;
		set_local_entity_int_value(sound, INT_TYPE_VALID_SOUND_EFFECT, 1);
		// The sound hook is run at once, so the sound need not wait for the next sound pass to be
		// taken up again.
		update_local_sound_effect(sound, &listener->position, range);
	});
}

// Sets the valid bit sound by sound through the client-server setter. Sounds that were already
// valid are set and counted too, so the result is the number of matches, not of sounds that
// changed.
int resume_client_server_entity_sound_type(entity *en, int sub_type)
{
	int count = 0;
	for_each_sound_of_type(en, sub_type, [&](entity *sound) {
		set_client_server_entity_int_value(sound, INT_TYPE_VALID_SOUND_EFFECT, 1);
		count++;
	});
	return count;
}

void kill_local_entity_sound_type(entity *en, int sub_type)
{
	for_each_sound_of_type(en, sub_type, [](entity *sound) { kill_local_entity(sound); });
}

void kill_client_server_entity_sound_type(entity *en, int sub_type)
{
	for_each_sound_of_type(en, sub_type, [](entity *sound) { kill_client_server_entity(sound); });
}

void destroy_local_entity_sound_effects(entity *en)
{
	for_each_sound(en, [](entity *sound) { destroy_local_entity(sound); });
}

void destroy_client_server_entity_sound_effects(entity *en)
{
	for_each_sound(en, [](entity *sound) { destroy_client_server_entity_family(sound); });
}

int get_local_entity_sound_type_valid(entity *en, int sub_type)
{
	// Starting at -1 tells "none seen yet" from a first sound whose bit is 0. With bits 0 then 1
	// the result is 0, because the second no longer finds valid below 0.
	int valid = -1;
	for_each_sound_of_type(en, sub_type, [&](entity *sound) {
		if (valid < 0)
			valid = get_local_entity_int_value(sound, INT_TYPE_VALID_SOUND_EFFECT);
	});
	return valid > 0;
}

void install_sound_effect_comms_functions(void)
{
	entity_comms_game.create_local_sound_effect = create_sound_effect_from_comms;
	entity_comms_game.pause_local_entity_sound_type = pause_sound_from_comms;
}
