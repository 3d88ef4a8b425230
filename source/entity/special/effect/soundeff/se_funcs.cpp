// The sound effect entity: its data, attributes, timers, packing and the sound hook that
// drives a channel of the sound layer for it.

#include <cmath>

#include "engine/sound/sound_channels.h"
#include "engine/sound/sound_samples.h"
#include "engine/system/memory.h"
#include "engine/system/timing.h"
#include "source/entity/system/en_values.h"
#include "source/global/player_view.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/system/en_arguments.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_type_parts.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/system/en_pack.h"
#include "source/entity/system/en_session.h"
#include "source/global/comms_model.h"
#include "source/global_options.h"
#include "source/global/avionics_access.h"

namespace {

// Plays a timed list of samples for a parent entity. The update functions count an effect's time
// down, while the sound hook, update_local_sound_effect, decides whether it can be heard, claims a
// channel when it can, and gives the channel up when it can't. The two sides meet in the
// sound_effect record: its flags, its two lifetimes and its channel pointer. Since the remaining
// lifetime also fixes the start position, a sound that gets a channel late, or comes from a saved
// game, picks up in the right place. overload_sound_effect_functions must run before entities of
// this type are made.
const char *const SE_INT_FILE = "entity\\special\\effect\\soundeff\\se_int";
const char *const SE_FLOAT_FILE = "entity\\special\\effect\\soundeff\\se_float";
const char *const SE_PTR_FILE = "entity\\special\\effect\\soundeff\\se_ptr";
const char *const SE_VEC3D_FILE = "entity\\special\\effect\\soundeff\\se_vec3d";
constexpr float PI = 3.14159265358979f;

// One word holds it all: bits 0 and 1 the locality, 2 to 4 single flags, 5 to 8 the sample count
// and 9 the last flag. SOUND_FLAG_SEQUENCE_SHIFT is a bit distance, not a flag. A valid, looping
// sound with locality 1 and 3 samples is 1 + 4 + 8 + 96 = 109.
enum sound_effect_flags : unsigned
{
	SOUND_FLAG_LOCALITY_MASK = 3u,
	SOUND_FLAG_VALID = 1u << 2,
	SOUND_FLAG_LOOPING = 1u << 3,
	SOUND_FLAG_PANNING = 1u << 4,
	SOUND_FLAG_SEQUENCE_SHIFT = 5,
	SOUND_FLAG_SEQUENCE_MASK = 15u << 5,
	SOUND_FLAG_CHECK_CPG_OPTION = 1u << 9,
};

// The data behind en->raw. eff stands first, so the same address also serves as that of the effect
// part; keep it there, as the shared effect functions are installed for this type too.
struct sound_effect
{
	effect eff;
	// Owned here, with as many entries as the count in flags; null when there are none. Setting
	// the count attribute alone doesn't resize it, so change both through
	// set_sound_effect_sample_list.
	int *sample_list;
	float amplification;
	// Play time left, in seconds. It runs down only while the valid flag is set and the sound
	// doesn't loop.
	float effect_lifetime;
	// Time a sound may still be heard once its valid flag is clear; the last quarter second fades
	// out.
	float valid_effect_lifetime;
	// Null while the sound is silent; the hook claims it and silence gives it back.
	sound_channel *channel;
	unsigned flags;
};

sound_effect *get_data(entity *en)
{
	return static_cast<sound_effect *>(en->raw);
}

int get_sequence_count(const sound_effect *raw)
{
	return (int)((raw->flags & SOUND_FLAG_SEQUENCE_MASK) >> SOUND_FLAG_SEQUENCE_SHIFT);
}

void set_flag(sound_effect *raw, unsigned flag, int on)
{
	if (on)
		raw->flags |= flag;
	else
		raw->flags &= ~flag;
}

// The information of a sample index, none outside the table.
const sound_sample_information *get_sample(int sample)
{
	// Index 0 means no sample, so the usable ones run from 1 to NUM_SOUND_SAMPLE_INFORMATION - 1.
	if (sample <= 0 || sample >= NUM_SOUND_SAMPLE_INFORMATION)
		return nullptr;
	return &sound_sample_info[sample];
}

// Gives 0 for an empty list, which get_sample then answers with null, so callers need only one
// check.
int get_first_sample(const sound_effect *raw)
{
	return raw->sample_list && get_sequence_count(raw) > 0 ? raw->sample_list[0] : 0;
}

float get_sample_duration(int sample)
{
	const sound_sample_information *info = get_sample(sample);
	if (!info || info->rate <= 0)
		return 0.0f;
	// A size of 44100 at a rate of 22050 lasts 2 seconds.
	return (float)info->size / (float)info->rate;
}

void silence(entity *en, sound_effect *raw)
{
	(void)en;
	if (raw->channel)
	{
		destroy_sound_channel(raw->channel);
		// Clearing the pointer makes a second call harmless and lets the hook claim a new channel
		// later.
		raw->channel = nullptr;
	}
}

// Speech and other sounds have separate option bits; this picks which one the hook tests.
int is_speech_sub_type(int sub_type)
{
	switch (sub_type)
	{
		case ENTITY_SUB_TYPE_EFFECT_SOUND_MISC_SPEECH:
		case ENTITY_SUB_TYPE_EFFECT_SOUND_PERSONAL_MESSAGE:
		case ENTITY_SUB_TYPE_EFFECT_SOUND_RADIO_BLUE_FORCE_MESSAGE:
		case ENTITY_SUB_TYPE_EFFECT_SOUND_RADIO_RED_FORCE_MESSAGE: return 1;
		default: return 0;
	}
}

entity *get_gunship(void)
{
	return entity_comms_game.get_gunship_entity ? entity_comms_game.get_gunship_entity() : nullptr;
}

// The gunship's radio: only the two gunships have one that works undamaged.
int get_gunship_comms_damaged(entity *gunship)
{
	// No gunship counts as undamaged, so radio messages are still heard without one.
	if (!gunship)
		return 0;
	const int sub_type = get_local_entity_int_value(gunship, INT_TYPE_ENTITY_SUB_TYPE);
	if (sub_type != AIRCRAFT_AH64D_FALXON_LONGBOW && sub_type != AIRCRAFT_MI28N_DRASK_B)
		return 1;
	return !get_avionics_access_functions().check_gunship_comms_working();
}

// ---- create and destroy ----

entity *create_local(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	sound_effect *raw = get_data(en);
	// Defaults go in before the attributes so that an attribute can replace them, and the linking
	// waits until the attributes are set.
	get_effect_default_position(&raw->eff.position);
	raw->amplification = 1.0f;
	set_local_entity_attributes(en, attributes);
	link_effect_to_parent(en);
	link_effect_to_update_list(en, nullptr);
	return en;
}

void destroy_local(entity *en)
{
	sound_effect *raw = get_data(en);
	silence(en, raw);
	free_memory(raw->sample_list);
	raw->sample_list = nullptr;
	// Must come last: the channel and the sample list are reached through the entity's data.
	free_effect(en);
}

// The rotor's spool sounds stay to be resumed; every other sound goes.
void kill_local(entity *en)
{
	sound_effect *raw = get_data(en);
	if (raw->eff.sub_type == ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_WIND_DOWN || raw->eff.sub_type == ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_WIND_UP)
	{
		// With the valid flag clear and no time left, the hook keeps the sound silent until the
		// flag is set again, while the entity and its sample list stay.
		raw->valid_effect_lifetime = 0.0f;
		set_flag(raw, SOUND_FLAG_VALID, 0);
		silence(en, raw);
		return;
	}
	destroy_local_entity(en);
}

// ---- attributes ----

int get_int(entity *en, int int_type)
{
	sound_effect *raw = get_data(en);
	switch (int_type)
	{
		case INT_TYPE_CHECK_CPG_OPTION: return (raw->flags & SOUND_FLAG_CHECK_CPG_OPTION) != 0;
		case INT_TYPE_SOUND_EFFECT_LOOPING: return (raw->flags & SOUND_FLAG_LOOPING) != 0;
		case INT_TYPE_SOUND_EFFECT_PANNING: return (raw->flags & SOUND_FLAG_PANNING) != 0;
		case INT_TYPE_SOUND_EFFECT_SEQUENCE_COUNT: return get_sequence_count(raw);
		case INT_TYPE_SOUND_LOCALITY: return (int)(raw->flags & SOUND_FLAG_LOCALITY_MASK);
		case INT_TYPE_VALID_SOUND_EFFECT: return (raw->flags & SOUND_FLAG_VALID) != 0;
		case INT_TYPE_MAXIMUM_VOLUME:
		{
			// Volume, rate and range come from the first sample, even when the list holds several.
			const sound_sample_information *info = get_sample(get_first_sample(raw));
			return info ? info->volume : 0;
		}
		case INT_TYPE_SOUND_EFFECT_RATE:
		{
			const sound_sample_information *info = get_sample(get_first_sample(raw));
			return info ? info->rate : 0;
		}
		default: report_invalid_int_type(en, int_type, SE_INT_FILE, __LINE__); return 0;
	}
}

void set_int(entity *en, int int_type, int value)
{
	sound_effect *raw = get_data(en);
	switch (int_type)
	{
		// Only the lowest bit of the value counts for a flag, so 2 clears it just as 0 does.
		case INT_TYPE_CHECK_CPG_OPTION: set_flag(raw, SOUND_FLAG_CHECK_CPG_OPTION, value & 1); break;
		case INT_TYPE_SOUND_EFFECT_LOOPING: set_flag(raw, SOUND_FLAG_LOOPING, value & 1); break;
		case INT_TYPE_SOUND_EFFECT_PANNING: set_flag(raw, SOUND_FLAG_PANNING, value & 1); break;
		case INT_TYPE_SOUND_EFFECT_SEQUENCE_COUNT:
			// The count has four bits, so 15 is the most it can hold and 16 is stored as 0. The
			// old bits are cleared first, or the two counts would merge.
			raw->flags = (raw->flags & ~(unsigned)SOUND_FLAG_SEQUENCE_MASK) | (((unsigned)value & 15u) << SOUND_FLAG_SEQUENCE_SHIFT);
			break;
		case INT_TYPE_SOUND_LOCALITY: raw->flags = (raw->flags & ~(unsigned)SOUND_FLAG_LOCALITY_MASK) | ((unsigned)value & 3u); break;
		case INT_TYPE_VALID_SOUND_EFFECT: set_flag(raw, SOUND_FLAG_VALID, value & 1); break;
		default: report_invalid_int_type(en, int_type, SE_INT_FILE, __LINE__); break;
	}
}

// Shared by get_float and set_float so that both reach the same fields; null tells them the type
// isn't a stored one.
float *get_float_field(sound_effect *raw, int float_type)
{
	switch (float_type)
	{
		case FLOAT_TYPE_AMPLIFICATION: return &raw->amplification;
		case FLOAT_TYPE_EFFECT_LIFETIME: return &raw->effect_lifetime;
		case FLOAT_TYPE_VALID_EFFECT_LIFETIME: return &raw->valid_effect_lifetime;
		default: return nullptr;
	}
}

float get_float(entity *en, int float_type)
{
	sound_effect *raw = get_data(en);
	if (float *field = get_float_field(raw, float_type))
		return *field;
	// Read from the sample table, not stored in the entity, so set_float doesn't accept it.
	if (float_type == FLOAT_TYPE_ZERO_VOLUME_RANGE)
	{
		const sound_sample_information *info = get_sample(get_first_sample(raw));
		return info ? info->range : 0.0f;
	}
	report_invalid_float_type(en, float_type, SE_FLOAT_FILE, __LINE__);
	return 0.0f;
}

void set_float(entity *en, int float_type, float value)
{
	if (float *field = get_float_field(get_data(en), float_type))
		*field = value;
	else
		report_invalid_float_type(en, float_type, SE_FLOAT_FILE, __LINE__);
}

void *get_ptr(entity *en, int ptr_type)
{
	if (ptr_type == PTR_TYPE_SOUND_EFFECT_DATA)
		return get_data(en)->channel;
	report_invalid_ptr_type(en, ptr_type, SE_PTR_FILE, __LINE__);
	return nullptr;
}

void set_ptr(entity *en, int ptr_type, void *value)
{
	// Only the pointer is stored; no channel is made or destroyed here.
	if (ptr_type == PTR_TYPE_SOUND_EFFECT_DATA)
		get_data(en)->channel = static_cast<sound_channel *>(value);
	else
		report_invalid_ptr_type(en, ptr_type, SE_PTR_FILE, __LINE__);
}

// A sound effect is on no sector list: its position is only stored.
void set_vec3d(entity *en, int vec3d_type, const vec3d *value)
{
	if (vec3d_type == VEC3D_TYPE_POSITION)
		get_data(en)->eff.position = *value;
	else
		report_invalid_vec3d_type(en, vec3d_type, SE_VEC3D_FILE, __LINE__);
}

// ---- updates ----

void update_server(entity *en)
{
	sound_effect *raw = get_data(en);
	if (raw->flags & SOUND_FLAG_VALID)
	{
		// A looping sound isn't counted down, so it lasts until its flag or lifetime is changed
		// from outside.
		if (!(raw->flags & SOUND_FLAG_LOOPING))
			raw->effect_lifetime -= delta_time;
		// The test is strictly below zero: a lifetime of exactly 0, as a looping sound has after
		// its list is set, doesn't end it.
		if (raw->effect_lifetime < 0.0f)
		{
			// The timer can run out a little before the channel does; waiting lets the last
			// samples be heard.
			if (raw->channel && is_sound_channel_playing(raw->channel))
				return;
			kill_client_server_entity(en);
		}
		return;
	}
	// Stopping at exactly 0 keeps the fade factor in get_volume_index from going negative. Once at
	// 0 the sound is silenced but the entity isn't killed.
	if (raw->valid_effect_lifetime > 0.0f)
		raw->valid_effect_lifetime = std::fmax(raw->valid_effect_lifetime - delta_time, 0.0f);
	if (raw->valid_effect_lifetime <= 0.0f)
		silence(en, raw);
}

// A client waits for the server's kill.
void update_client(entity *en)
{
	sound_effect *raw = get_data(en);
	if (raw->flags & SOUND_FLAG_VALID)
	{
		if (!(raw->flags & SOUND_FLAG_LOOPING))
			raw->effect_lifetime -= delta_time;
		// Held at 0, where start_channel starts nothing, so the sound doesn't begin again while
		// the client waits.
		if (raw->effect_lifetime < 0.0f)
			raw->effect_lifetime = 0.0f;
		return;
	}
	if (raw->valid_effect_lifetime > 0.0f)
		raw->valid_effect_lifetime = std::fmax(raw->valid_effect_lifetime - delta_time, 0.0f);
	if (raw->valid_effect_lifetime <= 0.0f)
		silence(en, raw);
}

// ---- the sound hook ----

int get_volume_index(const sound_effect *raw, float distance)
{
	const sound_sample_information *info = get_sample(get_first_sample(raw));
	const float range = info ? info->range : 0.0f;
	float v = info ? (float)info->volume : 0.0f;
	if (range != 0.0f && distance != 0.0f)
	{
		// Past the range the square would grow again, so the sound has to be cut off here.
		if (distance >= range)
			return 0;
		v = v * (range - distance) * (range - distance) / (range * range);
	}
	v *= raw->amplification;
	// The factor is 1 at 0.25 seconds and 0 at the end, so the fade starts without a jump; 0.1
	// seconds left gives 0.4.
	if (!(raw->flags & SOUND_FLAG_VALID) && raw->valid_effect_lifetime < 0.25f)
		v *= 4.0f * raw->valid_effect_lifetime;
	if (v < 0.0f)
		v = 0.0f;
	if (v > 255.0f)
		v = 255.0f;
	// Anything below 1 becomes 0, which the hook takes as silence.
	return (int)v;
}

// Pan follows the angle between the direction to the sound and the first row of the listener's
// attitude: along it gives 10000, at right angles 0, opposite -10000, and 45 degrees about 5000.
// It is linear in the angle, not in the cosine.
int get_pan(const sound_effect *raw, const viewpoint *listener)
{
	vec3d u = {raw->eff.position.x - listener->position.x, raw->eff.position.y - listener->position.y,
		raw->eff.position.z - listener->position.z};
	const float length = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
	// A sound at the listener's own place has no direction and is centred; dividing by its length
	// would give no usable number.
	if (!(length > 0.0f))
		return 0;
	u.x /= length, u.y /= length, u.z /= length;
	float c = u.x * listener->attitude[0][0] + u.y * listener->attitude[0][1] + u.z * listener->attitude[0][2];
	// Rounding can push the cosine just past 1, where acos returns NaN.
	c = std::fmin(std::fmax(c, -1.0f), 1.0f);
	return (int)(std::fabs(std::acos(c)) / PI * -20000.0f + 10000.0f);
}

// Returns null when there is nothing to play or, for a single sample, when its index is unknown.
// The caller must cope with that and may try again on a later pass.
sound_channel *claim_channel(entity *en, sound_effect *raw, int volume)
{
	int count = get_sequence_count(raw);
	// The stored count may go up to 15, but the entries array below has room for only
	// MAX_SOUND_EFFECT_SEQUENCE.
	if (count > MAX_SOUND_EFFECT_SEQUENCE)
		count = MAX_SOUND_EFFECT_SEQUENCE;
	if (!raw->sample_list || count < 1)
		return nullptr;
	const int looping = (raw->flags & SOUND_FLAG_LOOPING) != 0;
	if (count == 1)
	{
		const sound_sample_information *info = get_sample(raw->sample_list[0]);
		if (!info)
			return nullptr;
		return create_sound_channel(raw->sample_list[0], 0, info->rate, volume, looping, en);
	}
	sound_channel_entry entries[MAX_SOUND_EFFECT_SEQUENCE];
	for (int i = 0; i < count; i++)
	{
		const sound_sample_information *info = get_sample(raw->sample_list[i]);
		// An unknown sample keeps its slot as an empty entry, so entry numbers still match
		// sample_list, which start_channel relies on.
		entries[i] = {info ? raw->sample_list[i] : 0, info ? info->rate : 0};
	}
	return create_sound_channel_sequence(count, entries, 0, volume, en);
}

// A one-shot starts where it would be had it played since it was made.
void start_channel(sound_effect *raw)
{
	if (raw->flags & SOUND_FLAG_LOOPING)
	{
		play_sound_channel(raw->channel, 0);
		return;
	}
	float t = raw->effect_lifetime;
	// Nothing is left to play, so a finished one-shot isn't started again.
	if (t <= 0.0f)
		return;
	int count = get_sequence_count(raw);
	if (count > MAX_SOUND_EFFECT_SEQUENCE)
		count = MAX_SOUND_EFFECT_SEQUENCE;
	// Walks back from the last sample, taking off whole durations until the time left falls inside
	// one. With samples of 2 and 3 seconds at rate 1000 and 4 seconds left, the last takes 3,
	// leaving 1 for the first, which starts at 2000 - 1000 = 1000.
	for (int k = count - 1; k >= 0; k--)
	{
		const sound_sample_information *info = get_sample(raw->sample_list[k]);
		const float duration = get_sample_duration(raw->sample_list[k]);
		if (t > duration && k > 0)
		{
			t -= duration;
			continue;
		}
		// More time is left than the whole list lasts, so the start waits for the lifetime to run
		// down to the list's length. An unknown sample lasts 0 and is passed over in the same way.
		if (t > duration)
			return;
		const float rate = info ? (float)info->rate : 0.0f;
		const float size = info ? (float)info->size : 0.0f;
		const int position = (int)std::fmin(std::fmax(size - t * rate, 0.0f), size);
		if (count == 1)
			play_sound_channel(raw->channel, position);
		else
			play_sound_channel_from_entry(raw->channel, k, position);
		return;
	}
}

// Stands in until a listener is set; the attitude is the identity, so pan is measured against the
// x axis.
viewpoint default_listener(void)
{
	viewpoint vp = {};
	get_effect_default_position(&vp.position);
	vp.attitude[0][0] = vp.attitude[1][1] = vp.attitude[2][2] = 1.0f;
	return vp;
}

viewpoint sound_listener = {};
int sound_listener_set = 0;

// ---- pack and unpack ----

void pack_local(entity *en, int pack_mode)
{
	// Other pack modes write nothing for this type.
	if (pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER)
		return;
	sound_effect *raw = get_data(en);
	// These sub types travel in the shorter record of pack_local_effect_sound instead.
	if (get_local_effect_sub_type(raw->eff.sub_type))
		return;
	if (pack_mode == PACK_MODE_SAVED_GAME && session_entity && raw->eff.special_effect_link.parent == session_entity)
		return;
	pack_effect_base(en, pack_mode);
	const int count = get_sequence_count(raw);
	// The count goes first because the reader needs it to know how many sample indices follow.
	// From here on, order and number of values must match unpack_local exactly.
	pack_int_value(en, INT_TYPE_SOUND_EFFECT_SEQUENCE_COUNT, count);
	// A missing list still writes its zeros, or the reader would lose its place.
	for (int i = 0; i < count; i++)
		pack_int_value(en, INT_TYPE_SOUND_EFFECT_INDEX, raw->sample_list ? raw->sample_list[i] : 0);
	pack_float_value(en, FLOAT_TYPE_AMPLIFICATION, raw->amplification);
	pack_float_value(en, FLOAT_TYPE_EFFECT_LIFETIME, raw->effect_lifetime);
	pack_float_value(en, FLOAT_TYPE_VALID_EFFECT_LIFETIME, raw->valid_effect_lifetime);
	pack_int_value(en, INT_TYPE_SOUND_LOCALITY, (int)(raw->flags & SOUND_FLAG_LOCALITY_MASK));
	pack_int_value(en, INT_TYPE_VALID_SOUND_EFFECT, (raw->flags & SOUND_FLAG_VALID) != 0);
	pack_int_value(en, INT_TYPE_SOUND_EFFECT_LOOPING, (raw->flags & SOUND_FLAG_LOOPING) != 0);
	pack_int_value(en, INT_TYPE_SOUND_EFFECT_PANNING, (raw->flags & SOUND_FLAG_PANNING) != 0);
	pack_int_value(en, INT_TYPE_CHECK_CPG_OPTION, (raw->flags & SOUND_FLAG_CHECK_CPG_OPTION) != 0);
}

void unpack_local(entity *, int type, int pack_mode)
{
	// The entity is made here, which is why the entity parameter has no name and isn't used.
	entity *en = unpack_effect_base(type, pack_mode);
	if (!en)
		return;
	sound_effect *raw = get_data(en);
	const int count = unpack_int_value(en, INT_TYPE_SOUND_EFFECT_SEQUENCE_COUNT);
	set_int(en, INT_TYPE_SOUND_EFFECT_SEQUENCE_COUNT, count);
	if (count > 0)
	{
		raw->sample_list = static_cast<int *>(allocate_memory((int)sizeof(int) * count));
		for (int i = 0; i < count; i++)
			raw->sample_list[i] = unpack_int_value(en, INT_TYPE_SOUND_EFFECT_INDEX);
	}
	raw->amplification = unpack_float_value(en, FLOAT_TYPE_AMPLIFICATION);
	// The channel isn't packed: the hook claims a new one, and start_channel finds the place to
	// resume from this lifetime.
	raw->effect_lifetime = unpack_float_value(en, FLOAT_TYPE_EFFECT_LIFETIME);
	raw->valid_effect_lifetime = unpack_float_value(en, FLOAT_TYPE_VALID_EFFECT_LIFETIME);
	set_int(en, INT_TYPE_SOUND_LOCALITY, unpack_int_value(en, INT_TYPE_SOUND_LOCALITY));
	set_int(en, INT_TYPE_VALID_SOUND_EFFECT, unpack_int_value(en, INT_TYPE_VALID_SOUND_EFFECT));
	set_int(en, INT_TYPE_SOUND_EFFECT_LOOPING, unpack_int_value(en, INT_TYPE_SOUND_EFFECT_LOOPING));
	set_int(en, INT_TYPE_SOUND_EFFECT_PANNING, unpack_int_value(en, INT_TYPE_SOUND_EFFECT_PANNING));
	set_int(en, INT_TYPE_CHECK_CPG_OPTION, unpack_int_value(en, INT_TYPE_CHECK_CPG_OPTION));
	link_effect_to_update_list(en, nullptr);
}

}  // namespace

int get_sound_effect_sub_type(int sub_type)
{
	// Relies on the sound sub types standing together in the enumeration; a new one must go
	// between these two.
	return sub_type >= ENTITY_SUB_TYPE_EFFECT_SOUND_AMBIENT_HEAVY_RAIN && sub_type <= ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_WIND_UP;
}

// Replaces the list with a copy of samples and sets a one-shot's lifetime to the sum of their
// durations, so 2 and 3 seconds give 5. Set the looping flag before calling, since it decides
// whether the durations are added. samples must not be the entity's own list, which is freed
// before the copy.
void set_sound_effect_sample_list(entity *sound_effect_entity, int sample_count, const int *samples)
{
	sound_effect *raw = get_data(sound_effect_entity);
	set_int(sound_effect_entity, INT_TYPE_SOUND_EFFECT_SEQUENCE_COUNT, sample_count);
	free_memory(raw->sample_list);
	raw->sample_list = nullptr;
	// Read back from the flags rather than taken from sample_count, so the allocation agrees with
	// the count the other functions will see.
	const int count = get_sequence_count(raw);
	raw->effect_lifetime = 0.0f;
	if (count < 1)
		return;
	raw->sample_list = static_cast<int *>(allocate_memory((int)sizeof(int) * count));
	for (int i = 0; i < count; i++)
	{
		raw->sample_list[i] = samples[i];
		if (!(raw->flags & SOUND_FLAG_LOOPING))
			raw->effect_lifetime += get_sample_duration(samples[i]);
	}
}

float get_sound_effect_first_sample_duration(entity *sound_effect_entity)
{
	return get_sample_duration(get_first_sample(get_data(sound_effect_entity)));
}

float get_sound_effect_play_position(entity *sound_effect_entity)
{
	sound_effect *raw = get_data(sound_effect_entity);
	const sound_sample_information *info = get_sample(get_first_sample(raw));
	if (!info || info->rate <= 0)
		return 0.0f;
	// The buffer's own position is used only while the first entry is playing; otherwise the
	// position is worked out from the time left. A single 3 second sample with 1 second left is at
	// 2.
	if (raw->channel && raw->channel->buffer && is_sound_channel_playing(raw->channel) && raw->channel->current_entry == 0)
		return (float)get_sound_buffer_position(raw->channel->buffer) / (float)info->rate;
	return std::fmax(get_sample_duration(get_first_sample(raw)) - raw->effect_lifetime, 0.0f);
}

void set_sound_effect_play_position(entity *sound_effect_entity, float seconds)
{
	sound_effect *raw = get_data(sound_effect_entity);
	const sound_sample_information *info = get_sample(get_first_sample(raw));
	if (!info || info->rate <= 0)
		return;
	const float duration = get_sample_duration(get_first_sample(raw));
	seconds = std::fmin(std::fmax(seconds, 0.0f), duration);
	// The later samples still have to play in full. For samples of 2 and 3 seconds, moving to 0.5
	// leaves 1.5 + 3 = 4.5 seconds.
	float rest = 0.0f;
	for (int i = 1; i < get_sequence_count(raw) && i < MAX_SOUND_EFFECT_SEQUENCE; i++)
		rest += get_sample_duration(raw->sample_list[i]);
	if (!(raw->flags & SOUND_FLAG_LOOPING))
		raw->effect_lifetime = duration - seconds + rest;
	// A live channel is moved at once; without one, a one-shot's new lifetime sets where
	// start_channel begins.
	if (raw->channel && raw->channel->buffer)
		set_sound_buffer_position(raw->channel->buffer, (int)(seconds * (float)info->rate));
}

void release_entity_sound_channel(entity *en)
{
	sound_channel *channel = get_first_sound_channel();
	while (channel)
	{
		// The next channel is fetched first because the current one may be destroyed below.
		sound_channel *next = get_next_sound_channel(channel);
		if (get_sound_channel_owner(channel) == en)
			destroy_sound_channel(channel);
		channel = next;
	}
}

void set_sound_effect_listener(const viewpoint *listener)
{
	// Kept as a copy, so the caller's viewpoint needn't outlive the call.
	sound_listener = *listener;
	sound_listener_set = 1;
}

// Returns the shared copy, whose contents change with the next set_sound_effect_listener; copy it
// to alter it, as the hook does.
const viewpoint *get_sound_effect_listener(void)
{
	if (!sound_listener_set)
		sound_listener = default_listener();
	return &sound_listener;
}

// Runs the checks for whether the sound can be heard before it touches a channel, so a sound that
// can't be heard doesn't claim one. A sound that passes them gets its volume and pan renewed on
// each call, and is started only if its channel isn't already playing.
void update_local_sound_effect(entity *en, const vec3d *listener, float distance)
{
	sound_effect *raw = get_data(en);
	const int sub_type = raw->eff.sub_type;
	const unsigned option = is_speech_sub_type(sub_type) ? GLOBAL_OPTION_SPEECH : GLOBAL_OPTION_SOUND_EFFECTS;
	if (!(global_options.option_flags & option))
		return;
	if ((raw->flags & SOUND_FLAG_CHECK_CPG_OPTION) && !global_options.optional_speech)
		return;
	entity *parent = raw->eff.special_effect_link.parent;
	if (!parent)
	{
		silence(en, raw);
		return;
	}
	entity *gunship = get_gunship();
	const int inside = get_player_view_functions().get_view_inside_cockpit();
	const int locality = (int)(raw->flags & SOUND_FLAG_LOCALITY_MASK);
	// An exterior sound of the gunship isn't heard from inside its cockpit; exterior sounds of
	// other parents still are.
	if (locality == SOUND_LOCALITY_EXTERIOR && inside && gunship && parent == gunship)
	{
		silence(en, raw);
		return;
	}
	// An interior sound needs both a view from inside the cockpit and a parent that is the gunship
	// or the session.
	if (locality == SOUND_LOCALITY_INTERIOR && !(inside && ((gunship && parent == gunship) || parent == session_entity)))
	{
		silence(en, raw);
		return;
	}
	if ((sub_type == ENTITY_SUB_TYPE_EFFECT_SOUND_RADIO_BLUE_FORCE_MESSAGE || sub_type == ENTITY_SUB_TYPE_EFFECT_SOUND_RADIO_RED_FORCE_MESSAGE) &&
		get_gunship_comms_damaged(gunship))
	{
		silence(en, raw);
		return;
	}
	if (!(raw->flags & SOUND_FLAG_VALID) && raw->valid_effect_lifetime <= 0.0f)
	{
		silence(en, raw);
		return;
	}
	const int volume = get_volume_index(raw, distance);
	if (volume <= 0)
	{
		silence(en, raw);
		return;
	}
	if (!raw->channel)
	{
		raw->channel = claim_channel(en, raw, volume);
		// No channel could be had; the pointer stays null, so the next call tries again.
		if (!raw->channel)
			return;
	}
	set_sound_channel_volume(raw->channel, volume);
	// Interior sounds aren't panned, whatever their flag says.
	if ((raw->flags & SOUND_FLAG_PANNING) && locality != SOUND_LOCALITY_INTERIOR)
	{
		// the listener's orientation from the view, its place from the sound pass
		viewpoint vp = *get_sound_effect_listener();
		vp.position = *listener;
		set_sound_channel_pan(raw->channel, get_pan(raw, &vp));
	}
	if (is_sound_channel_playing(raw->channel))
		return;
	start_channel(raw);
}

// Writes the short form: the index for a join only, then sub type, valid flag and first sample.
// unpack_local_effect_sound reads them in the same order.
void pack_local_effect_sound(entity *sound_effect_entity, int pack_mode)
{
	sound_effect *raw = get_data(sound_effect_entity);
	if (pack_mode == PACK_MODE_JOIN_TRANSFER)
		pack_entity_index(get_local_entity_index(sound_effect_entity));
	pack_int_value(sound_effect_entity, INT_TYPE_ENTITY_SUB_TYPE, raw->eff.sub_type);
	pack_int_value(sound_effect_entity, INT_TYPE_VALID_SOUND_EFFECT, (raw->flags & SOUND_FLAG_VALID) != 0);
	pack_int_value(sound_effect_entity, INT_TYPE_SOUND_EFFECT_INDEX, get_first_sample(raw));
}

void unpack_local_effect_sound(entity *owner, int pack_mode)
{
	// Without an index in the record, -1 is passed on.
	const int index = pack_mode == PACK_MODE_JOIN_TRANSFER ? unpack_entity_index() : -1;
	const int sub_type = unpack_int_value(nullptr, INT_TYPE_ENTITY_SUB_TYPE);
	const int valid = unpack_int_value(nullptr, INT_TYPE_VALID_SOUND_EFFECT);
	const int sample = unpack_int_value(nullptr, INT_TYPE_SOUND_EFFECT_INDEX);
	// Checked before the values are used, since a read past the end leaves nothing to rely on.
	if (get_unpack_buffer_overflow())
		return;
	// only what the owner's compact record can hold
	if (!get_sound_effect_sub_type(sub_type) || !get_local_effect_sub_type(sub_type))
	{
		set_unpack_buffer_overflow();
		return;
	}
	queue_local_sound_effect(owner, index, sub_type, valid, sample);
}

namespace {

// Fills in what the short record leaves out: heard in all localities, amplification 1. &sample
// points at this function's own parameter, so it holds only during the call.
void create_unpacked_local_effect_sound(int index, int sub_type, entity *parent, int valid, int sample)
{
	create_local_sound_effect(index, sub_type, parent, SOUND_LOCALITY_ALL, nullptr, 1.0f, valid, 1, 1, &sample);
}

}  // namespace

void overload_sound_effect_functions(void)
{
	const int type = ENTITY_TYPE_SOUND_EFFECT;
	// The shared effect functions go in first so that the entries set below replace them for this
	// type.
	overload_effect_functions(type);
	// get_data casts en->raw to sound_effect, so the size must be that of the whole record, not
	// just its effect part.
	set_entity_type_data_size(type, sizeof(sound_effect));

	fn_create_local_entity[type] = create_local;
	install_client_server_create_functions(type);
	install_lone_destroy_functions(type, destroy_local);
	fn_kill_local_entity[type] = kill_local;

	install_int_value_functions(type, {INT_TYPE_CHECK_CPG_OPTION, INT_TYPE_SOUND_EFFECT_LOOPING, INT_TYPE_SOUND_EFFECT_PANNING,
		INT_TYPE_SOUND_EFFECT_SEQUENCE_COUNT, INT_TYPE_SOUND_LOCALITY, INT_TYPE_VALID_SOUND_EFFECT}, get_int, set_int);
	// Only getters are installed for these, because the values belong to the sample table and
	// set_int has no case for them.
	for (int t : {INT_TYPE_MAXIMUM_VOLUME, INT_TYPE_SOUND_EFFECT_RATE})
		fn_get_local_entity_int_value[type][t] = get_int;
	install_float_value_functions(type, {FLOAT_TYPE_AMPLIFICATION, FLOAT_TYPE_EFFECT_LIFETIME, FLOAT_TYPE_VALID_EFFECT_LIFETIME},
		get_float, set_float);
	fn_get_local_entity_float_value[type][FLOAT_TYPE_ZERO_VOLUME_RANGE] = get_float;
	fn_get_local_entity_ptr_value[type][PTR_TYPE_SOUND_EFFECT_DATA] = get_ptr;
	fn_set_local_entity_ptr_value[type][PTR_TYPE_SOUND_EFFECT_DATA] = set_ptr;
	fn_set_local_entity_vec3d[type][VEC3D_TYPE_POSITION] = set_vec3d;

	fn_update_local_entity_sound_effect[type] = update_local_sound_effect;
	fn_pack_local_entity_data[type] = pack_local;
	fn_unpack_local_entity_data[type] = unpack_local;
	// The server may kill a finished sound, while the client only counts down, so each model gets
	// its own update.
	fn_update_client_server_entity[type][COMMS_MODEL_SERVER] = update_server;
	fn_update_client_server_entity[type][COMMS_MODEL_CLIENT] = update_client;

	// Received sample indices are bounded by the size of the table they index.
	set_received_int_value_limit(INT_TYPE_SOUND_EFFECT_INDEX, NUM_SOUND_SAMPLE_INFORMATION);
	session_unpack_game.create_local_sound_effect = create_unpacked_local_effect_sound;
	install_sound_effect_comms_functions();
}

void overload_sound_effect_message_responses(void)
{
	overload_effect_message_responses(ENTITY_TYPE_SOUND_EFFECT);
}
