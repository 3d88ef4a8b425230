// The explosion entity: one animated 3D explosion object that plays once over its
// duration, after a wait, and is then removed by the server.

#include "engine/3d/3d_scene.h"
#include "engine/system/timing.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_type_parts.h"
#include "source/entity/system/en_pack.h"
#include "source/entity/system/en_update.h"

namespace {

// One number, the state, runs the whole life of an explosion: below 0 it waits undrawn, from 0 to
// 1 it is the animation fraction, and above 1 it is over. Both update functions move it on through
// advance_state; the server then destroys the entity, while a client holds the last frame until
// the entity is removed. Packing writes the state along with the duration, shape, scale and
// colour, so a loaded or joined game resumes in mid-animation. The function tables filled at the
// end connect all this to the entity system.
const char *const XP_INT_FILE = "entity\\special\\effect\\explosn\\xp_int";
const char *const XP_FLOAT_FILE = "entity\\special\\effect\\explosn\\xp_float";

struct explosion
{
	effect eff;
	int shape;
	// The time the state takes from 0 to 1, in the unit of delta_time. It is read and set as
	// FLOAT_TYPE_ANIMATION_FREQUENCY, although it is a length of time and not a rate.
	float duration;
	// A start below 0 gives the wait as a share of the duration: -0.5 with a duration of 2 waits
	// for 1 before the first frame shows.
	float state;
	float scale;
	unsigned char colour[4];
};

explosion *get_explosion_data(entity *en)
{
	return static_cast<explosion *>(en->raw);
}

entity *create_local(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	explosion *raw = get_explosion_data(en);
	// The default position and scale go in before the attribute list is applied, so that values in
	// the list replace them.
	get_effect_default_position(&raw->eff.position);
	raw->scale = 1.0f;
	set_local_entity_attributes(en, attributes);
	link_new_effect(en);
	return en;
}

int get_int(entity *en, int int_type)
{
	explosion *raw = get_explosion_data(en);
	if (int_type == INT_TYPE_OBJECT_3D_SHAPE)
		return raw->shape;
	const int slot = get_effect_colour_slot(int_type);
	if (slot >= 0)
		return raw->colour[slot];
	report_invalid_int_type(en, int_type, XP_INT_FILE, __LINE__);
	return 0;
}

void set_int(entity *en, int int_type, int value)
{
	explosion *raw = get_explosion_data(en);
	const int slot = get_effect_colour_slot(int_type);
	// A colour keeps the low 8 bits of the value: 255 stays 255, but 256 becomes 0.
	if (int_type == INT_TYPE_OBJECT_3D_SHAPE)
		raw->shape = value;
	else if (slot >= 0)
		raw->colour[slot] = (unsigned char)value;
	else
		report_invalid_int_type(en, int_type, XP_INT_FILE, __LINE__);
}

float get_float(entity *en, int float_type)
{
	explosion *raw = get_explosion_data(en);
	switch (float_type)
	{
		case FLOAT_TYPE_ANIMATION_FREQUENCY: return raw->duration;
		case FLOAT_TYPE_EXPLOSION_STATE: return raw->state;
		case FLOAT_TYPE_SCALE: return raw->scale;
		default: report_invalid_float_type(en, float_type, XP_FLOAT_FILE, __LINE__); return 0.0f;
	}
}

void set_float(entity *en, int float_type, float value)
{
	explosion *raw = get_explosion_data(en);
	switch (float_type)
	{
		case FLOAT_TYPE_ANIMATION_FREQUENCY: raw->duration = value; break;
		case FLOAT_TYPE_EXPLOSION_STATE: raw->state = value; break;
		case FLOAT_TYPE_SCALE: raw->scale = value; break;
		default: report_invalid_float_type(en, float_type, XP_FLOAT_FILE, __LINE__); break;
	}
}

// A duration of 0 (a damaged stream) ends the explosion at once instead of dividing by it.
void advance_state(explosion *raw)
{
	// With a duration of 2 and a delta_time of 0.1 the state grows by 0.05. The 2.0 lies above the
	// limit of 1 that both update functions test, and it cuts short a remaining wait as well.
	raw->state = raw->duration > 0.0f ? raw->state + delta_time / raw->duration : 2.0f;
}

void update_server(entity *en)
{
	explosion *raw = get_explosion_data(en);
	advance_state(raw);
	// A state of exactly 1 still lives on for another update. The destroy call stays last because
	// raw belongs to the entity that it removes.
	if (raw->state > 1.0f)
		destroy_client_server_entity_family(en);
}

void update_client(entity *en)
{
	explosion *raw = get_explosion_data(en);
	// After the end, each further update pushes the state past 1 and the clamp pulls it back, so
	// the client keeps showing the last frame.
	advance_state(raw);
	if (raw->state > 1.0f)
		raw->state = 1.0f;
}

void draw_local(entity *en, float)
{
	explosion *raw = get_explosion_data(en);
	if (raw->state < 0.0f)
		return;
	animated_3d_scene_object record = {};
	record.position = raw->eff.position;
	record.scale = raw->scale;
	record.animation_fraction = raw->state > 1.0f ? 1.0f : raw->state;
	record.object_3d_index = raw->shape;
	insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_ANIMATED_OBJECT, &record, 0.0f);
}

void pack_local(entity *en, int pack_mode)
{
	if (pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER)
		return;
	explosion *raw = get_explosion_data(en);
	// unpack_local reads these values in this same order, so a value added, dropped or moved here
	// needs the same change there.
	pack_effect_base(en, pack_mode);
	pack_int_value(en, INT_TYPE_OBJECT_3D_SHAPE, raw->shape);
	pack_float_value(en, FLOAT_TYPE_ANIMATION_FREQUENCY, raw->duration);
	pack_float_value(en, FLOAT_TYPE_EXPLOSION_STATE, raw->state);
	pack_float_value(en, FLOAT_TYPE_SCALE, raw->scale);
	pack_effect_colour(en, raw->colour);
}

void unpack_local(entity *, int type, int pack_mode)
{
	entity *en = unpack_effect_base(type, pack_mode);
	if (!en)
		return;
	explosion *raw = get_explosion_data(en);
	raw->shape = unpack_int_value(en, INT_TYPE_OBJECT_3D_SHAPE);
	raw->duration = unpack_float_value(en, FLOAT_TYPE_ANIMATION_FREQUENCY);
	raw->state = unpack_float_value(en, FLOAT_TYPE_EXPLOSION_STATE);
	raw->scale = unpack_float_value(en, FLOAT_TYPE_SCALE);
	unpack_effect_colour(en, raw->colour);
	link_unpacked_effect(en);
}

}  // namespace

void overload_explosion_functions(void)
{
	const int type = ENTITY_TYPE_EXPLOSION;
	// The common effect entries go in first, so that the assignments below win where both fill the
	// same slot.
	overload_effect_functions(type);
	set_entity_type_data_size(type, sizeof(explosion));

	fn_create_local_entity[type] = create_local;
	install_lone_destroy_functions(type, free_effect);

	install_int_value_functions(type, {INT_TYPE_OBJECT_3D_SHAPE, INT_TYPE_COLOUR_RED, INT_TYPE_COLOUR_GREEN, INT_TYPE_COLOUR_BLUE,
		INT_TYPE_COLOUR_ALPHA}, get_int, set_int);
	install_float_value_functions(type, {FLOAT_TYPE_ANIMATION_FREQUENCY, FLOAT_TYPE_EXPLOSION_STATE, FLOAT_TYPE_SCALE},
		get_float, set_float);

	fn_draw_local_entity_3d_object[type] = draw_local;
	fn_pack_local_entity_data[type] = pack_local;
	fn_unpack_local_entity_data[type] = unpack_local;
	fn_update_client_server_entity[type][COMMS_MODEL_SERVER] = update_server;
	fn_update_client_server_entity[type][COMMS_MODEL_CLIENT] = update_client;
}

void overload_explosion_message_responses(void)
{
	overload_effect_message_responses(ENTITY_TYPE_EXPLOSION);
}
