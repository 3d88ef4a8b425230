// The sprite entity: a camera-facing textured disc that grows or shrinks, plays a
// texture animation and fades over a fixed life, free-standing or carried by a weapon.

#include <cmath>

#include "engine/3d/3d_scene.h"
#include "engine/3d/3d_texture_animations.h"
#include "engine/system/timing.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/system/en_arguments.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_type_parts.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/system/en_pack.h"

namespace {

// Keeps an ageing textured disc as an entity and turns its age into a scene record whenever it is
// drawn. Creation, from attributes or from a stream, fills one sprite block in the entity's raw
// data, which the accessors, updates, drawing and packing share. The updates move effect_lifetime
// towards sprite_lifetime, and draw_local derives frame, fade and size from their ratio. The
// server destroys the entity at full age, while a client only keeps counting. The overload
// functions must run before a sprite is created, as they set the data size and fill the function
// tables.
const char *const SP_INT_FILE = "entity\\special\\effect\\sprite\\sp_int";
const char *const SP_FLOAT_FILE = "entity\\special\\effect\\sprite\\sp_float";
const char *const SP_VEC3D_FILE = "entity\\special\\effect\\sprite\\sp_vec3d";
constexpr float PI = 3.14159265358979f;

struct sprite
{
	effect eff;
	float animation_frequency;
	// The age, raised by delta_time on each update. A negative start delays the sprite: from -0.5
	// it stays undrawn until 0.5 has been added.
	float effect_lifetime;
	float sprite_lifetime;
	// Scales are radii; draw_local doubles the interpolated one for the scene record.
	float start_scale;
	float end_scale;
	int animated_texture;
	vec3d relative_position;
	unsigned char colour[4];
	unsigned char additive;
};

sprite *get_sprite_data(entity *en)
{
	return static_cast<sprite *>(en->raw);
}

entity *create_local(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	sprite *raw = get_sprite_data(en);
	// Defaults go in before the attributes so that the attributes can replace them; linking comes
	// last, when the fields have their final values.
	get_effect_default_position(&raw->eff.position);
	raw->eff.sub_type = ENTITY_SUB_TYPE_EFFECT_SPRITE;
	raw->start_scale = raw->end_scale = 1.0f;
	set_local_entity_attributes(en, attributes);
	link_new_effect(en);
	return en;
}

int get_int(entity *en, int int_type)
{
	sprite *raw = get_sprite_data(en);
	// Colour types map to an index into colour; a negative slot means the type is not a colour and
	// belongs to the switch.
	const int slot = get_effect_colour_slot(int_type);
	if (slot >= 0)
		return raw->colour[slot];
	switch (int_type)
	{
		case INT_TYPE_ANIMATED_TEXTURE: return raw->animated_texture;
		case INT_TYPE_ADDITIVE: return raw->additive & 1;
		default: report_invalid_int_type(en, int_type, SP_INT_FILE, __LINE__); return 0;
	}
}

void set_int(entity *en, int int_type, int value)
{
	sprite *raw = get_sprite_data(en);
	const int slot = get_effect_colour_slot(int_type);
	if (slot >= 0)
	{
		// The cast keeps the low 8 bits without clamping, so 300 is stored as 44.
		raw->colour[slot] = (unsigned char)value;
		return;
	}
	switch (int_type)
	{
		case INT_TYPE_ANIMATED_TEXTURE: raw->animated_texture = value; break;
		case INT_TYPE_ADDITIVE: raw->additive = (unsigned char)(value & 1); break;
		default: report_invalid_int_type(en, int_type, SP_INT_FILE, __LINE__); break;
	}
}

// One lookup serves both get_float and set_float, so a type added here becomes readable and
// writable together. Null marks a type the sprite does not hold, which the callers report.
float *get_float_field(sprite *raw, int float_type)
{
	switch (float_type)
	{
		case FLOAT_TYPE_ANIMATION_FREQUENCY: return &raw->animation_frequency;
		case FLOAT_TYPE_EFFECT_LIFETIME: return &raw->effect_lifetime;
		case FLOAT_TYPE_SPRITE_LIFETIME: return &raw->sprite_lifetime;
		case FLOAT_TYPE_START_SCALE: return &raw->start_scale;
		case FLOAT_TYPE_END_SCALE: return &raw->end_scale;
		default: return nullptr;
	}
}

float get_float(entity *en, int float_type)
{
	if (float *field = get_float_field(get_sprite_data(en), float_type))
		return *field;
	report_invalid_float_type(en, float_type, SP_FLOAT_FILE, __LINE__);
	return 0.0f;
}

void set_float(entity *en, int float_type, float value)
{
	if (float *field = get_float_field(get_sprite_data(en), float_type))
		*field = value;
	else
		report_invalid_float_type(en, float_type, SP_FLOAT_FILE, __LINE__);
}

void get_vec3d(entity *en, int vec3d_type, vec3d *value)
{
	if (vec3d_type == VEC3D_TYPE_RELATIVE_POSITION)
		*value = get_sprite_data(en)->relative_position;
	else
		report_invalid_vec3d_type(en, vec3d_type, SP_VEC3D_FILE, __LINE__);
}

// The pointer leads straight into the entity's data, so it must not be kept after the entity is
// destroyed.
vec3d *get_vec3d_ptr(entity *en, int vec3d_type)
{
	if (vec3d_type == VEC3D_TYPE_RELATIVE_POSITION)
		return &get_sprite_data(en)->relative_position;
	report_invalid_vec3d_type(en, vec3d_type, SP_VEC3D_FILE, __LINE__);
	return nullptr;
}

void set_vec3d(entity *en, int vec3d_type, const vec3d *value)
{
	if (vec3d_type == VEC3D_TYPE_RELATIVE_POSITION)
		get_sprite_data(en)->relative_position = *value;
	else
		report_invalid_vec3d_type(en, vec3d_type, SP_VEC3D_FILE, __LINE__);
}

void update_server(entity *en)
{
	sprite *raw = get_sprite_data(en);
	raw->effect_lifetime += delta_time;
	// Only the server decides the end of life. The entity must not be touched after the destroy
	// call, which is why it comes last.
	if (raw->effect_lifetime >= raw->sprite_lifetime)
		destroy_client_server_entity_family(en);
}

void update_client(entity *en)
{
	get_sprite_data(en)->effect_lifetime += delta_time;
}

void draw_local(entity *en, float)
{
	sprite *raw = get_sprite_data(en);
	if (raw->effect_lifetime < 0.0f)
		return;
	// The life fraction runs from 0 to 1. A zero or negative sprite_lifetime counts as fully aged,
	// which avoids the division; the clamp matters on clients, where the age can run past the end
	// until the destruction arrives.
	float t = raw->sprite_lifetime > 0.0f ? raw->effect_lifetime / raw->sprite_lifetime : 1.0f;
	if (t > 1.0f)
		t = 1.0f;
	const int frames = get_texture_animation_frame_count(raw->animated_texture);
	int frame = 0;
	if (raw->animation_frequency != 0.0f && t != 0.0f && frames > 1)
	{
		// The frequency is the number of passes through the animation over the whole life, not per
		// second. With 8 frames, a frequency of 2 and t of 0.25, passes is 0.5 and the frame is 4;
		// at t of 0.75 passes is 1.5, whose fraction gives frame 4 again.
		const float passes = t * raw->animation_frequency;
		frame = (int)((float)frames * (passes - std::floor(passes)));
		// Guards the last index should the float product round up to the frame count.
		if (frame > frames - 1)
			frame = frames - 1;
	}
	sprite_3d record = {};
	unsigned alpha, red = raw->colour[0], green = raw->colour[1], blue = raw->colour[2];
	if (raw->additive & 1)
	{
		// Additive sprites fade by darkening, since black adds nothing to the picture: a red of
		// 200 at t of 0.25 becomes 150. They also roll by half a turn per unit of age, wrapped to
		// one turn.
		alpha = 255;
		red = (unsigned)((float)red * (1.0f - t));
		green = (unsigned)((float)green * (1.0f - t));
		blue = (unsigned)((float)blue * (1.0f - t));
		record.roll = std::fmod(raw->effect_lifetime * PI, 2.0f * PI);
	}
	else
		alpha = (unsigned)((1.0f - t) * 255.0f);
	// Alpha takes the top byte, then red, green and blue: 191, 200, 100, 50 packs to 0xBFC86432.
	record.colour = (alpha << 24) | (red << 16) | (green << 8) | blue;
	// Linear from start to end: scales 1 and 3 at t of 0.25 give a radius of 1.5 and a size of 3.
	const float radius = raw->start_scale + (raw->end_scale - raw->start_scale) * t;
	record.size = radius * 2.0f;
	record.additive = raw->additive & 1;
	record.texture = frames > 0 ? get_texture_animation_frame_texture(raw->animated_texture, frame) : nullptr;
	get_effect_attached_position(en, &raw->relative_position, &record.position);
	insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_SPRITE, &record, -1.0f);
}

int response_to_unlink_parent(int, entity *receiver, entity *, entity_argument_reader *args)
{
	// The first argument names the list being left. Losing the parent in the special effect list
	// sets the age to the full life, so the next server update destroys the sprite and a client
	// draws it fully faded meanwhile.
	if (read_entity_argument_int(args) == LIST_TYPE_SPECIAL_EFFECT)
		set_local_entity_float_value(receiver, FLOAT_TYPE_EFFECT_LIFETIME, get_sprite_data(receiver)->sprite_lifetime);
	return 1;
}

// The order of the values is the stream format: unpack_local must read them in exactly this order.
void pack_local(entity *en, int pack_mode)
{
	if (pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER)
		return;
	sprite *raw = get_sprite_data(en);
	pack_effect_base(en, pack_mode);
	pack_float_value(en, FLOAT_TYPE_ANIMATION_FREQUENCY, raw->animation_frequency);
	pack_float_value(en, FLOAT_TYPE_EFFECT_LIFETIME, raw->effect_lifetime);
	pack_float_value(en, FLOAT_TYPE_SPRITE_LIFETIME, raw->sprite_lifetime);
	pack_float_value(en, FLOAT_TYPE_START_SCALE, raw->start_scale);
	pack_float_value(en, FLOAT_TYPE_END_SCALE, raw->end_scale);
	pack_int_value(en, INT_TYPE_ANIMATED_TEXTURE, raw->animated_texture);
	pack_vec3d(en, VEC3D_TYPE_RELATIVE_POSITION, &raw->relative_position);
	pack_effect_colour(en, raw->colour);
	pack_int_value(en, INT_TYPE_ADDITIVE, raw->additive & 1);
}

void unpack_local(entity *, int type, int pack_mode)
{
	// The base unpacker supplies the entity, so the one passed in is ignored. Without an entity
	// the sprite's own values are left unread.
	entity *en = unpack_effect_base(type, pack_mode);
	if (!en)
		return;
	sprite *raw = get_sprite_data(en);
	raw->animation_frequency = unpack_float_value(en, FLOAT_TYPE_ANIMATION_FREQUENCY);
	raw->effect_lifetime = unpack_float_value(en, FLOAT_TYPE_EFFECT_LIFETIME);
	raw->sprite_lifetime = unpack_float_value(en, FLOAT_TYPE_SPRITE_LIFETIME);
	raw->start_scale = unpack_float_value(en, FLOAT_TYPE_START_SCALE);
	raw->end_scale = unpack_float_value(en, FLOAT_TYPE_END_SCALE);
	raw->animated_texture = unpack_int_value(en, INT_TYPE_ANIMATED_TEXTURE);
	unpack_vec3d(en, VEC3D_TYPE_RELATIVE_POSITION, &raw->relative_position);
	unpack_effect_colour(en, raw->colour);
	raw->additive = (unsigned char)(unpack_int_value(en, INT_TYPE_ADDITIVE) & 1);
	// Linked only after every value has been read into the entity.
	link_unpacked_effect(en);
}

}  // namespace

void overload_sprite_functions(void)
{
	const int type = ENTITY_TYPE_SPRITE;
	// The shared effect functions go in first so that the sprite's own entries, written below, are
	// the ones that stay.
	overload_effect_functions(type);
	set_entity_type_data_size(type, sizeof(sprite));

	fn_create_local_entity[type] = create_local;
	install_lone_destroy_functions(type, free_effect);

	install_int_value_functions(type, {INT_TYPE_ANIMATED_TEXTURE, INT_TYPE_ADDITIVE, INT_TYPE_COLOUR_RED, INT_TYPE_COLOUR_GREEN,
		INT_TYPE_COLOUR_BLUE, INT_TYPE_COLOUR_ALPHA}, get_int, set_int);
	install_float_value_functions(type, {FLOAT_TYPE_ANIMATION_FREQUENCY, FLOAT_TYPE_EFFECT_LIFETIME, FLOAT_TYPE_SPRITE_LIFETIME,
		FLOAT_TYPE_START_SCALE, FLOAT_TYPE_END_SCALE}, get_float, set_float);
	install_vec3d_functions(type, {VEC3D_TYPE_RELATIVE_POSITION}, get_vec3d, get_vec3d_ptr, set_vec3d);

	fn_draw_local_entity_3d_object[type] = draw_local;
	fn_pack_local_entity_data[type] = pack_local;
	fn_unpack_local_entity_data[type] = unpack_local;
	fn_update_client_server_entity[type][COMMS_MODEL_SERVER] = update_server;
	fn_update_client_server_entity[type][COMMS_MODEL_CLIENT] = update_client;
}

void overload_sprite_message_responses(void)
{
	overload_effect_message_responses(ENTITY_TYPE_SPRITE);
	fn_notify_local_entity[ENTITY_TYPE_SPRITE][UNLINK_PARENT] = response_to_unlink_parent;
}
