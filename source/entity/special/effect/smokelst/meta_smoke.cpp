// Meta smoke lists: recipes of smoke lists and sprites made as one unit on an entity
// (a missile's trail and glow, a fire, a wake, damage smoke), under entity indices the
// server chooses and sends.

#include <cmath>
#include <vector>

#include "engine/3d/3d_instances.h"
#include "engine/system/fatal.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_funcs.h"
#include "source/global/comms_model.h"

// Turns a meta type into a row of components and creates one entity per sprite or smoke list in
// it. On the server, create_client_server_meta_smoke_list counts the entities, creates them
// locally, collects their indices in an array and sends that array with the type, carrier and
// offset. The components use the array strictly in table order, so the counting function, the
// creators and the table must agree on how many slots each component takes. Where an entity is not
// made, its slot is still used up, and the later ones keep their places.
const char *meta_smoke_list_type_names[NUM_META_SMOKE_LIST_TYPES + 1] = {
	"META_SMOKE_LIST_TYPE_NONE",
	"META_SMOKE_LIST_TYPE_MISSILE_TRAIL",
	"META_SMOKE_LIST_TYPE_FLARE_TRAIL",
	"META_SMOKE_LIST_TYPE_ATTACHED_FIRE",
	"META_SMOKE_LIST_TYPE_GROUND_FIRE",
	"META_SMOKE_LIST_TYPE_WRECK_FIRE",
	"META_SMOKE_LIST_TYPE_VEHICLE_WAKE",
	"META_SMOKE_LIST_TYPE_SHIP_WAKE_1",
	"META_SMOKE_LIST_TYPE_SHIP_WAKE_2",
	"META_SMOKE_LIST_TYPE_LIGHT_DAMAGE",
	"META_SMOKE_LIST_TYPE_MEDIUM_DAMAGE",
	"META_SMOKE_LIST_TYPE_HEAVY_DAMAGE",
	"NUM_META_SMOKE_LIST_TYPES",
};

namespace {

enum meta_smoke_list_component_kinds
{
	META_SMOKE_LIST_COMPONENT_NONE,
	META_SMOKE_LIST_COMPONENT_SPRITE,
	META_SMOKE_LIST_COMPONENT_SMOKE_LIST,
};

// One flat record serves both kinds; kind decides which group of fields below is read, and the
// other group stays zero. count is the number of sprites, while a smoke list component makes a
// single entity for a count of 1 or more.
struct meta_smoke_list_component
{
	int kind;
	int count;
	// sprite
	int animated_texture;
	unsigned char red, green, blue, alpha;
	float animation_frequency;
	float sprite_lifetime;
	float scale;
	int additive;
	// smoke list
	int smoke_type;
	int sub_type;
	int infinite_generator;
	float generator_lifetime;
	// Despite the name this is the time between two emitted points, so a smaller value gives
	// denser smoke.
	float frequency;
	float smoke_lifetime;
};

// The times are, in order, how long the generator runs, the pause between points and the life of a
// point. An infinite generator does not count its lifetime down, so there the value acts as an on
// or off switch.
meta_smoke_list_component trail(int smoke_type, int sub_type, int infinite, float generator, float frequency, float life)
{
	meta_smoke_list_component c = {};
	c.kind = META_SMOKE_LIST_COMPONENT_SMOKE_LIST, c.count = 1, c.smoke_type = smoke_type, c.sub_type = sub_type;
	c.infinite_generator = infinite, c.generator_lifetime = generator, c.frequency = frequency, c.smoke_lifetime = life;
	return c;
}

meta_smoke_list_component glow(int texture, float frequency, float life, float scale)
{
	meta_smoke_list_component c = {};
	c.kind = META_SMOKE_LIST_COMPONENT_SPRITE, c.count = 1, c.animated_texture = texture;
	// Full white and full alpha, so the component's colour does not tint the texture.
	c.red = c.green = c.blue = c.alpha = 255;
	c.animation_frequency = frequency, c.sprite_lifetime = life, c.scale = scale, c.additive = 1;
	return c;
}

constexpr int MISSILE = ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_MISSILE_TRAIL;
constexpr int FIRE = ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_FIRE;
constexpr int WAKE = ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_VEHICLE_WAKE;

// The caller must have checked the type, since it indexes the table directly.
const std::vector<meta_smoke_list_component> &get_meta_smoke_list_row(int type)
{
	// Rows stand in the order of the type names above. An infinite generator with a lifetime of 0
	// starts switched off and waits for set_entity_smoke_list_generator_state, while the attached
	// fire, with 1.0, burns from the start. Moving a component within a row also moves its index
	// in the transmitted array.
	static const std::vector<meta_smoke_list_component> table[NUM_META_SMOKE_LIST_TYPES] = {
		{},
		{trail(0, MISSILE, 0, 10, 0.05f, 4), trail(2, MISSILE, 0, 10, 0.05f, 0.6f), glow(21, 0.1f, 1.5f, 3.0f)},
		{trail(1, MISSILE, 0, 8, 0.05f, 3), trail(2, MISSILE, 0, 8, 0.05f, 1.2f), glow(15, 0.1f, 5.0f, 12.5f)},
		{trail(4, FIRE, 1, 1.0f, 0.25f, 8.5f)},
		{trail(4, FIRE, 0, 200, 0.5f, 8.5f)},
		{trail(5, FIRE, 0, 60, 0.2f, 4.5f)},
		{trail(11, WAKE, 1, 0.0f, 0.1f, 0.75f)},
		{trail(13, WAKE, 1, 0.0f, 1, 35)},
		{trail(14, WAKE, 1, 0.0f, 1, 35)},
		{trail(15, ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_LIGHT_DAMAGE, 1, 0.0f, 0.06f, 2)},
		{trail(16, ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_MEDIUM_DAMAGE, 1, 0.0f, 0.06f, 2)},
		{trail(17, ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_HEAVY_DAMAGE, 1, 0.0f, 0.06f, 2.5f),
			trail(18, ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_HEAVY_DAMAGE, 1, 0.0f, 0.05f, 0.55f)},
	};
	return table[type];
}

// Without an array the answer is -1, meaning that no particular index is asked for. The counter
// moves on in both cases, so slots are numbered alike.
int take_index(int *indices, int *next)
{
	return indices ? indices[(*next)++] : ((*next)++, -1);
}

// Overwrites the slot with the index that the entity really got, which is how the server learns
// what to send.
void give_index(int *indices, int slot, entity *en)
{
	if (indices)
		indices[slot] = get_local_entity_safe_index(en);
}

int create_sprites(const meta_smoke_list_component &c, entity *en, const vec3d *offset, int *indices, int *next)
{
	if (c.count < 1)
		return 0;
	for (int k = 0; k < c.count; k++)
	{
		// The slot is noted before take_index moves the counter on, so that give_index can write
		// back to the same place.
		const int slot = *next;
		const int index = take_index(indices, next);
		// an attached glow needs its carrier
		if (!en || !get_entity_type_list_root_served(get_local_entity_type(en), LIST_TYPE_SPECIAL_EFFECT))
			continue;
		// The sprite starts at the carrier's position and gets the offset separately as its
		// relative position. Start and end scale are equal, so a glow keeps its size for life.
		vec3d position;
		get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
		entity *made = create_local_entity(ENTITY_TYPE_SPRITE, index, ENTITY_ATTR_PARENT, LIST_TYPE_SPECIAL_EFFECT, en, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_ANIMATED_TEXTURE, c.animated_texture, ENTITY_ATTR_INT_VALUE, INT_TYPE_COLOUR_RED, (int)c.red, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_COLOUR_GREEN, (int)c.green, ENTITY_ATTR_INT_VALUE, INT_TYPE_COLOUR_BLUE, (int)c.blue, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_COLOUR_ALPHA, (int)c.alpha, ENTITY_ATTR_INT_VALUE, INT_TYPE_ADDITIVE, c.additive, ENTITY_ATTR_FLOAT_VALUE,
			FLOAT_TYPE_START_SCALE, c.scale, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_END_SCALE, c.scale, ENTITY_ATTR_FLOAT_VALUE,
			FLOAT_TYPE_SPRITE_LIFETIME, c.sprite_lifetime, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_ANIMATION_FREQUENCY, c.animation_frequency,
			ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, position.x, position.y, position.z, ENTITY_ATTR_VEC3D, VEC3D_TYPE_RELATIVE_POSITION, offset->x,
			offset->y, offset->z, ENTITY_ATTR_END);
		give_index(indices, slot, made);
	}
	// Returns the slots used and not the sprites made, in line with
	// get_meta_smoke_list_entity_count.
	return c.count;
}

int create_smoke_list(const meta_smoke_list_component &c, entity *en, const vec3d *offset, int given_offset, float width, int *indices, int *next)
{
	if (c.count < 1)
		return 0;
	// With a carrier the offset is relative and the carrier's position is the starting point;
	// without one the offset itself is taken as the position.
	vec3d position = *offset;
	if (en)
		get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
	// The adjustment is later added to every radius of the smoke type, so it is chosen to make the
	// first radius equal to the width: a width of 3 and a radius_0 of 2 give 1. A width of 0
	// leaves the type's own radii alone.
	const float adjustment = width != 0.0f ? width - smoke_type_table[c.smoke_type].radius_0 : 0.0f;
	// Smoke becomes a child of the carrier only if its type is meant to be attached and the
	// carrier's type serves the list. Otherwise it is created at the carrier's position but stays
	// without a parent.
	entity *parent = en && (smoke_type_table[c.smoke_type].flags & SMOKE_TYPE_ATTACHED) &&
						 get_entity_type_list_root_served(get_local_entity_type(en), LIST_TYPE_SPECIAL_EFFECT)
		? en
		: nullptr;
	const int slot = *next;
	// The carrier is passed both as parent and as predecessor in the update list, which the smoke
	// list's create_local reads when it links itself there.
	entity *made = create_local_entity(ENTITY_TYPE_SMOKE_LIST, take_index(indices, next), ENTITY_ATTR_PARENT, LIST_TYPE_SPECIAL_EFFECT, parent,
		ENTITY_ATTR_CHILD_PRED, LIST_TYPE_UPDATE, parent, ENTITY_ATTR_INT_VALUE, INT_TYPE_SMOKE_TYPE, c.smoke_type, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_ENTITY_SUB_TYPE, c.sub_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_INFINITE_GENERATOR, c.infinite_generator, ENTITY_ATTR_FLOAT_VALUE,
		FLOAT_TYPE_GENERATOR_LIFETIME, c.generator_lifetime, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_FREQUENCY, c.frequency, ENTITY_ATTR_FLOAT_VALUE,
		FLOAT_TYPE_SMOKE_LIFETIME, c.smoke_lifetime, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_WIDTH_ADJUSTMENT, adjustment, ENTITY_ATTR_VEC3D,
		VEC3D_TYPE_POSITION, position.x, position.y, position.z, ENTITY_ATTR_END);
	give_index(indices, slot, made);
	if (!made)
		return 1;
	// The relative position is set only if the caller gave an offset, which is why the flag comes
	// in beside an offset pointer that is valid either way.
	if (en && given_offset)
		set_local_entity_vec3d(made, VEC3D_TYPE_RELATIVE_POSITION, offset);
	// the first point in the same frame
	update_client_server_entity(made);
	return 1;
}

}  // namespace

// The size that an index array needs for this type. A missile trail has two smoke lists and one
// sprite, so it takes 3; an unknown type or the empty row takes 0.
int get_meta_smoke_list_entity_count(int meta_smoke_list_type)
{
	if (meta_smoke_list_type < 0 || meta_smoke_list_type >= NUM_META_SMOKE_LIST_TYPES)
		return 0;
	int n = 0;
	for (const meta_smoke_list_component &c : get_meta_smoke_list_row(meta_smoke_list_type))
	{
		switch (c.kind)
		{
			case META_SMOKE_LIST_COMPONENT_NONE: break;
			case META_SMOKE_LIST_COMPONENT_SPRITE: n += c.count > 0 ? c.count : 0; break;
			case META_SMOKE_LIST_COMPONENT_SMOKE_LIST: n += c.count > 0 ? 1 : 0; break;
			default: report_fatal_error("META SMOKE LIST : Unknown component type %d", c.kind);
		}
	}
	return n;
}

// The width is the distance of the marker sub object from the origin of its position: a marker at
// (3, 0, 4) gives 5. Without an exhaust or a marker it is 0, which the smoke code reads as no
// adjustment.
float get_sub_object_exhaust_width(const object_3d_sub_object_search_data *exhaust)
{
	object_3d_sub_object_search_data marker;
	if (!exhaust || !find_sub_object_type_below(exhaust, SUB_OBJECT_EXHAUST_WIDTH, 0, &marker))
		return 0.0f;
	const vec3d &p = marker.result_sub_object->position;
	return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
}

int create_local_meta_smoke_list(int meta_smoke_list_type, entity *en, const vec3d *offset, int *indices)
{
	return create_local_meta_smoke_list_of_width(meta_smoke_list_type, en, offset, 0.0f, indices);
}

// Does the creation for all callers. indices may be null; if not, it must hold
// get_meta_smoke_list_entity_count entries, which are read as wanted indices and overwritten with
// the real ones.
int create_local_meta_smoke_list_of_width(int meta_smoke_list_type, entity *en, const vec3d *offset, float width, int *indices)
{
	// A client may create these only while it is receiving, as the indices have to come from the
	// server.
	if (!get_comms_data_flow() && get_comms_model() == COMMS_MODEL_CLIENT)
		report_fatal_error("CREATE META SMOKE LIST : CLIENT creating in t/x mode");
	if (meta_smoke_list_type < 0 || meta_smoke_list_type >= NUM_META_SMOKE_LIST_TYPES)
		return 0;
	const vec3d zero = {0.0f, 0.0f, 0.0f};
	const vec3d *place = offset ? offset : &zero;
	// One counter runs through all components of the row, so each takes up the array where the one
	// before it stopped.
	int next = 0, created = 0;
	for (const meta_smoke_list_component &c : get_meta_smoke_list_row(meta_smoke_list_type))
	{
		switch (c.kind)
		{
			case META_SMOKE_LIST_COMPONENT_NONE: break;
			case META_SMOKE_LIST_COMPONENT_SPRITE: created += create_sprites(c, en, place, indices, &next); break;
			case META_SMOKE_LIST_COMPONENT_SMOKE_LIST: created += create_smoke_list(c, en, place, offset != nullptr, width, indices, &next); break;
			default: report_fatal_error("META SMOKE LIST : Unknown component type %d", c.kind);
		}
	}
	return created;
}

int create_client_server_meta_smoke_list(int meta_smoke_list_type, entity *en, const vec3d *offset, float width)
{
	if (get_comms_model() != COMMS_MODEL_SERVER)
		return 0;
	const int n = get_meta_smoke_list_entity_count(meta_smoke_list_type);
	// Filled with -1, so the local creation asks for no particular indices and then writes back
	// those it was given.
	std::vector<int> indices((size_t)n, -1);
	create_local_meta_smoke_list_of_width(meta_smoke_list_type, en, offset, width, indices.empty() ? nullptr : indices.data());
	// Must follow the local creation, which fills the array. The caller's offset is sent as it
	// came, null included, so the receiver can also tell a missing offset from a zero one.
	transmit_entity_comms_message(ENTITY_COMMS_CREATE_META_SMOKE_LIST_SPECIFIED_OFFSET, nullptr, meta_smoke_list_type, en, offset, n,
		indices.empty() ? nullptr : indices.data());
	return n;
}
