// Meta explosions: numbered recipes of sprites, explosion objects, debris bursts, smoke
// lists and one sound, made as a group under entity indices the server chooses and
// sends; the criteria that choose a recipe for a weapon; the weapon's detonation with
// its blast damage and crater; destruction and crash effects.

#include <cmath>
#include <vector>

#include "engine/3d/3d_objects.h"
#include "engine/system/hook_registry.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/system/en_values.h"
#include "source/entity/system/en_world.h"
#include "source/global/comms_model.h"
#include "source/misc/terrain_type_classes.h"
#include "engine/system/fatal.h"

namespace {

constexpr float PI = 3.14159265358979f;

// The kind picks the branch in both the counting switch and the creating switch further down, so a
// new kind needs a case in each, or the fatal error there is raised.
enum meta_explosion_component_kinds
{
	COMPONENT_SPRITE,
	COMPONENT_EXPLOSION,
	COMPONENT_PARTICLES,
	COMPONENT_SMOKE_LIST,
	COMPONENT_SOUND,
};

// These are bits of one flags byte. ADDITIVE has to stay 1 because create_sprites hands the masked
// bit straight on as a 0 or 1 value.
enum
{
	ADDITIVE = 1,
	UPPER_HALF = 2,
};

// One flat record serves the five kinds. The builders below start from a zeroed record and fill in
// just the fields their kind uses, so a field left out reads as 0, for example the radius of an
// explosion object.
struct component
{
	int kind;
	int count;
	int shape;   // sprite: texture animation; explosion: 3D object
	unsigned char red, green, blue, alpha, flags;
	// An upper bound for sprites, which each draw a random part of it, but an exact value for
	// explosion objects.
	float delay;
	float life_from, life_to;     // sprite life; explosion duration at the rim and the centre
	float scale_from, scale_to;   // sprite start and end; explosion at the rim and the centre
	// Above 0 it is the distance from the centre, and 0 keeps everything at the centre. For
	// sprites a negative value is a multiple of half the horizontal diagonal of the entity's 3D
	// object.
	float radius;
	float animation_frequency;
	int smoke_type;
	float speed;
	float generator_lifetime, frequency, smoke_lifetime;
	vec3d velocity;
	int sample;
	float amplification;
};

component sprite(int tex, int count, int r, int g, int b, int a, int flags, float delay, float life_from, float life_to, float scale_from,
	float scale_to, float radius, float frequency)
{
	component c = {};
	c.kind = COMPONENT_SPRITE, c.shape = tex, c.count = count;
	// Colours are narrowed to bytes, so they must lie within 0 to 255; 256 would wrap round to 0.
	c.red = (unsigned char)r, c.green = (unsigned char)g, c.blue = (unsigned char)b, c.alpha = (unsigned char)a, c.flags = (unsigned char)flags;
	c.delay = delay, c.life_from = life_from, c.life_to = life_to, c.scale_from = scale_from, c.scale_to = scale_to;
	c.radius = radius, c.animation_frequency = frequency;
	return c;
}

// Takes neither colour nor radius: the tint is fixed here and the radius stays 0, which makes
// create_explosions use the centre duration and scale.
component blast(int shape, int count, int flags, float delay, float duration_rim, float duration_centre, float scale_rim, float scale_centre)
{
	component c = {};
	c.kind = COMPONENT_EXPLOSION, c.shape = shape, c.count = count;
	c.red = c.green = c.blue = 160, c.alpha = 180, c.flags = (unsigned char)flags;
	c.delay = delay, c.life_from = duration_rim, c.life_to = duration_centre, c.scale_from = scale_rim, c.scale_to = scale_centre;
	return c;
}

// The count is the number of smoke trails. The burst that carries them is one more entity, so a
// component takes count + 1 index slots.
component particles(int count, int smoke_type, float speed)
{
	component c = {};
	c.kind = COMPONENT_PARTICLES, c.count = count, c.smoke_type = smoke_type, c.speed = speed;
	return c;
}

component smoke(int count, int smoke_type, float generator, float frequency, float life, float vy)
{
	component c = {};
	c.kind = COMPONENT_SMOKE_LIST, c.count = count, c.smoke_type = smoke_type;
	c.generator_lifetime = generator, c.frequency = frequency, c.smoke_lifetime = life, c.velocity = {0.0f, vy, 0.0f};
	return c;
}

component sound(int sample, float amplification)
{
	component c = {};
	c.kind = COMPONENT_SOUND, c.count = 1, c.sample = sample, c.amplification = amplification;
	return c;
}

// A blast radius of 0 marks a recipe that is only seen and heard; damage_entities_in_blast returns
// at once for it.
struct meta_explosion
{
	float blast_radius;
	std::vector<component> components;
};

constexpr int AU = ADDITIVE | UPPER_HALF;

const std::vector<meta_explosion> &get_meta_explosion_table(void)
{
	// Built on the first call and then shared by reference. The position of a row is its number,
	// and those numbers appear in the criteria lists, in the crash and destruction code and in the
	// message to peers, so inserting or reordering rows changes what all of them mean. Row 0 is
	// empty and stands for no explosion.
	static const std::vector<meta_explosion> table = {
		{0.0f, {}},
		{20.0f, {sprite(21, 5, 255, 255, 255, 255, ADDITIVE, 1.5f, 0.5f, 0.5f, 25, 40, 40, 1), sprite(21, 6, 255, 255, 255, 255, ADDITIVE, 1.5f, 0.5f, 0.5f, 25, 40, 10, 1),
					particles(4, 8, 30)}},
		{0.0f, {smoke(1, 6, 60, 0.3333f, 16, 0)}},
		{0.0f, {sprite(23, 1, 200, 200, 200, 200, 0, 0, 0.5f, 1, 0.5f, 1.5f, 0.5f, 2)}},
		{0.0f, {sprite(23, 2, 140, 140, 140, 200, 0, 0.25f, 0.75f, 1.5f, 2, 5, 2, 2), sprite(23, 2, 200, 200, 200, 200, 0, 0.25f, 1, 3, 2, 5, 2.5f, 2)}},
		{0.0f, {sprite(23, 5, 140, 140, 140, 200, 0, 2.5f, 1.5f, 3, 2, 6.5f, 4, 2), sprite(23, 6, 180, 180, 180, 120, 0, 2.5f, 3.2f, 5.5f, 3, 7, 4.5f, 2)}},
		{10.0f, {blast(1292, 0, UPPER_HALF, 0, 1, 1, 2, 2), sprite(13, 2, 255, 255, 255, 255, AU, 0.4f, 0.875f, 0.875f, 10, 2.5f, 3, 2),
					blast(1293, 0, UPPER_HALF, 0, 1, 1, 5, 5), sprite(21, 0, 255, 255, 255, 255, AU, 0.5f, 0.5f, 0.5f, 30, 5, 4, 2), sound(79, 0.8f)}},
		{25.0f, {blast(1292, 1, UPPER_HALF, 0, 1.5f, 1.5f, 3, 3), blast(1293, 0, UPPER_HALF, 0, 1.5f, 1.5f, 8, 8),
					sprite(13, 1, 255, 255, 255, 255, AU, 0, 1, 1, 40, 7.5f, 0, 2), sprite(13, 1, 255, 255, 255, 255, AU, 0.3f, 1, 1, 30, 5, 6, 2), sound(78, 1)}},
		{40.0f, {blast(1292, 1, UPPER_HALF, 0, 1.75f, 1.75f, 4, 4), blast(1293, 1, UPPER_HALF, 0, 1.75f, 1.75f, 10, 10),
					sprite(13, 3, 255, 255, 255, 255, AU, 1, 1, 1, 50, 10, 18, 2), sprite(21, 3, 255, 255, 255, 255, AU, 0.75f, 1, 1, 40, 8, 17, 2), sound(77, 1),
					blast(1293, 0, UPPER_HALF, 0.5f, 1.75f, 1.75f, 10, 10), particles(0, 8, 30)}},
		{0.0f, {sprite(23, 6, 200, 200, 200, 255, UPPER_HALF, 0.75f, 0.35f, 1, 5, 8, -1, 0)}},
		{0.0f, {sprite(23, 6, 200, 200, 200, 255, UPPER_HALF, 0.75f, 1, 2, 7, 10, -1, 0), sprite(23, 6, 140, 140, 140, 255, UPPER_HALF, 0.75f, 0.5f, 1, 7, 10, -1, 0),
				   sound(85, 0.65f), smoke(1, 7, 40, 0.6f, 10, 0.2f)}},
		{0.0f, {sprite(23, 4, 200, 200, 200, 255, UPPER_HALF, 0, 1.5f, 4, 25, 45, -1, 0), sprite(23, 4, 140, 140, 140, 255, UPPER_HALF, 1, 1, 3.5f, 20, 30, -1, 1),
				   particles(4, 12, 20), smoke(1, 7, 120, 0.5f, 16, 0.2f), sound(85, 1)}},
		{10.0f, {blast(1292, 1, UPPER_HALF, 0, 1, 1, 2, 2), sprite(13, 3, 255, 255, 255, 255, AU, 0.4f, 0.875f, 0.875f, 10, 2.5f, 3, 2), sound(79, 1)}},
		{25.0f, {blast(1292, 1, UPPER_HALF, 0, 1.5f, 1.5f, 4, 5), blast(1293, 1, UPPER_HALF, 0, 1.5f, 1.5f, 8, 10),
					sprite(13, 2, 255, 255, 255, 255, AU, 0, 1, 1, 40, 7.5f, 0, 2), particles(2, 8, 30), sound(78, 1), smoke(1, 4, 40, 0.5f, 10, 0.2f)}},
		{60.0f, {blast(1292, 1, UPPER_HALF, 0, 2, 2, 8, 10), blast(1293, 1, UPPER_HALF, 0, 1.75f, 1.75f, 12, 15),
					sprite(13, 5, 255, 255, 255, 255, AU, 1, 1, 1.5f, 50, 10, 18, 2), sprite(21, 3, 255, 255, 255, 255, AU, 0.75f, 1, 1, 40, 8, 17, 2), sound(77, 1),
					particles(8, 8, 30), smoke(1, 4, 120, 0.5f, 16, 0.2f)}},
		{0.0f, {sprite(23, 2, 80, 60, 20, 140, UPPER_HALF, 0.25f, 0.75f, 1.5f, 4, 6, 5, 2), sound(80, 1)}},
		{0.0f, {sprite(23, 2, 80, 60, 20, 140, UPPER_HALF, 0.25f, 0.75f, 1.5f, 4, 6, 5, 2), particles(4, 9, 15)}},
		{0.0f, {sprite(23, 5, 80, 60, 20, 140, UPPER_HALF, 0.25f, 1, 2.5f, 6, 8, 6, 2), particles(6, 9, 20)}},
		{0.0f, {particles(3, 10, 5), sound(83, 0.75f)}},
		{0.0f, {sprite(23, 2, 255, 255, 255, 140, UPPER_HALF, 0.25f, 0.75f, 1.5f, 4, 6, 5, 2), particles(4, 10, 15), sound(84, 0.7f)}},
		{0.0f, {sprite(23, 5, 255, 255, 255, 140, UPPER_HALF, 0.25f, 1, 2.5f, 6, 8, 6, 2), particles(6, 10, 25), sound(84, 1)}},
	};
	return table;
}

// One row of a criteria list: keys from minimum to maximum give the meta explosion.
struct criterion
{
	// Both ends are inclusive and the first matching row wins, so rows should meet without gaps: a
	// key of 99 falls in 0 to 99, and 100 in the next row.
	int minimum, maximum, meta_explosion;
};

// The largest 32-bit int, used to leave the last row of a list open at the top.
constexpr int MAX_KEY = 2147483647;

using criteria_list = std::vector<criterion>;

// A list that yields 0 ends quietly with no explosion, unlike a null list, which
// get_weapon_meta_explosion treats as a fatal error.
const criteria_list ALL_NONE = {{0, MAX_KEY, 0}};
const criteria_list HE_HIT = {{0, 99, 6}, {100, 999, 7}, {1000, MAX_KEY, 8}};
const criteria_list WATER = {{0, 99, 18}, {100, 999, 19}, {1000, MAX_KEY, 20}};

// By warhead 1 to 5 and kill code 1 to 7; a null entry has no list.
const criteria_list *get_criteria(int warhead, int kill_code)
{
	// The lists are static because the table holds their addresses and the caller gets a pointer
	// to one of them.
	static const criteria_list ball_land = {{0, MAX_KEY, 15}}, ball_water = {{0, MAX_KEY, 18}}, ball_hit = {{0, MAX_KEY, 3}};
	static const criteria_list ap_land = {{0, 99, 15}, {100, 999, 16}, {1000, MAX_KEY, 17}}, ap_hit = {{0, 99, 3}, {100, 999, 4}, {1000, MAX_KEY, 5}};
	static const criteria_list smoke_land = {{0, MAX_KEY, 2}};
	static const criteria_list *const table[5][7] = {
		{&ALL_NONE, &ALL_NONE, &ball_land, &ball_water, &ball_hit, &ALL_NONE, &ALL_NONE},
		{&ALL_NONE, &ALL_NONE, &HE_HIT, &WATER, &HE_HIT, &HE_HIT, &HE_HIT},
		{&ALL_NONE, &ALL_NONE, &ap_land, &WATER, &ap_hit, &ALL_NONE, &ALL_NONE},
		{&ALL_NONE, &ALL_NONE, &HE_HIT, &WATER, &HE_HIT, &HE_HIT, &HE_HIT},
		{&ALL_NONE, &ALL_NONE, &smoke_land, &ALL_NONE, nullptr, nullptr, nullptr},
	};
	// Both numbers start at 1, so they are checked before 1 is taken off to index the table.
	if (warhead < 1 || warhead > 5 || kill_code < 1 || kill_code > 7)
		return nullptr;
	return table[warhead - 1][kill_code - 1];
}

int random_value(void)
{
	return get_random_value();
}

void get_direction(float heading, float pitch, vec3d *direction)
{
	// Gives a unit vector: heading 0 with pitch 0 points along +z, and a pitch of half PI points
	// straight up along +y.
	direction->x = std::sin(heading) * std::cos(pitch);
	direction->y = std::sin(pitch);
	direction->z = std::cos(heading) * std::cos(pitch);
}

void get_random_direction(int upper_half, vec3d *direction)
{
	// The scaling expects random values from 0 to 32767. Heading then runs from -PI to just under
	// PI. Pitch runs from 0 to half PI for the upper half, which keeps y from going negative, and
	// otherwise from -half PI to just under half PI.
	const float heading = (float)(random_value() - 16384) / 16384.0f * PI;
	const int rd = random_value();
	const float pitch = upper_half ? (float)rd / 32767.0f * PI * 0.5f : (float)(rd - 16384) / 16384.0f * PI * 0.5f;
	get_direction(heading, pitch, direction);
}

// The next index of the array: taken by the entity made, -1 when none was.
int take_index(int *indices, int *next)
{
	return indices ? indices[(*next)++] : -1;
}

// Writes back the index the entity really has, so an array that went in filled with -1 comes out
// ready to send.
void give_index(int *indices, int slot, entity *en)
{
	if (indices)
		indices[slot] = get_local_entity_safe_index(en);
}

void create_sprites(const component &c, const vec3d *centre, entity *en, int *indices, int *next)
{
	float radius = c.radius;
	// Sizes the spread to the entity. With a box of 6 by 8 the diagonal is 10, so a radius of -1
	// becomes 10 * 1 * 0.5 = 5. With no entity, no usable shape or no loaded objects the radius
	// stays negative, and the sprites all start at the centre.
	if (radius < 0.0f && en)
	{
		const int shape = get_local_entity_int_value(en, INT_TYPE_OBJECT_3D_SHAPE);
		if (shape > 0 && shape < OBJECT_3D_LAST && get_3d_objects_initialised())
		{
			const object_3d_bounds *box = get_object_3d_bounding_box(shape);
			const float dx = box->xmax - box->xmin, dz = box->zmax - box->zmin;
			radius = std::sqrt(dx * dx + dz * dz) * -radius * 0.5f;
		}
	}
	for (int k = 0; k < c.count; k++)
	{
		const int ra = random_value(), rb = random_value();
		// The absolute value folds the random offset, so the life is never below life_from. For
		// 1.5 to 3, a draw of 16384 gives 1.5, 24576 gives 2.25 and 0 gives 3.
		const float life = c.life_from + std::fabs((c.life_to - c.life_from) * (float)(rb - 16384) / 16384.0f);
		// Each sprite draws its own share of the delay, so a group does not start all at once. It
		// is passed on negated as the starting effect lifetime.
		const float delay = (float)ra / 32767.0f * c.delay;
		vec3d position = *centre;
		if (radius > 0.0f)
		{
			vec3d d;
			get_random_direction(c.flags & UPPER_HALF, &d);
			position = {centre->x + d.x * radius, centre->y + d.y * radius, centre->z + d.z * radius};
		}
		// Done after the offset is added, since the offset can carry a sprite near the edge out of
		// the map volume.
		bound_position_to_map_volume(&position);
		// The slot is remembered before take_index moves next on, so that give_index writes to the
		// same place the index was read from.
		const int slot = *next;
		entity *made = create_local_entity(ENTITY_TYPE_SPRITE, take_index(indices, next), ENTITY_ATTR_INT_VALUE, INT_TYPE_ANIMATED_TEXTURE, c.shape,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_COLOUR_RED, (int)c.red, ENTITY_ATTR_INT_VALUE, INT_TYPE_COLOUR_GREEN, (int)c.green, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_COLOUR_BLUE, (int)c.blue, ENTITY_ATTR_INT_VALUE, INT_TYPE_COLOUR_ALPHA, (int)c.alpha, ENTITY_ATTR_INT_VALUE, INT_TYPE_ADDITIVE,
			(int)(c.flags & ADDITIVE), ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_START_SCALE, c.scale_from, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_END_SCALE,
			c.scale_to, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_EFFECT_LIFETIME, -delay, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_SPRITE_LIFETIME, life,
			ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_ANIMATION_FREQUENCY, c.animation_frequency, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, position.x,
			position.y, position.z, ENTITY_ATTR_END);
		give_index(indices, slot, made);
	}
}

void create_explosions(const component &c, const vec3d *centre, int *indices, int *next)
{
	for (int k = 0; k < c.count; k++)
	{
		vec3d position = *centre;
		// f is the fraction of the way out: 0 at the centre, 1 at the rim. Without a radius it
		// stays 0.
		float f = 0.0f;
		if (c.radius > 0.0f)
		{
			vec3d d;
			get_random_direction(c.flags & UPPER_HALF, &d);
			f = (float)random_value() / 32767.0f;
			position = {centre->x + d.x * c.radius * f, centre->y + d.y * c.radius * f, centre->z + d.z * c.radius * f};
		}
		// Blends from the rim value at f = 1 to the centre value at f = 0. A rim scale of 12 and a
		// centre scale of 15 give 13.5 halfway out and 15 at the centre. The difference is taken
		// as an absolute value, so the centre value must not be the smaller one. The duration must
		// not be 0 either, as the delay is divided by it.
		const float duration = c.life_from + std::fabs((1.0f - f) * (c.life_to - c.life_from));
		const float scale = c.scale_from + std::fabs((c.scale_to - c.scale_from) * (1.0f - f));
		bound_position_to_map_volume(&position);
		const int slot = *next;
		// The delay becomes a negative starting state measured in durations: 0.5 over a duration
		// of 2 starts at -0.25. The duration itself is passed under the animation frequency
		// attribute.
		entity *made = create_local_entity(ENTITY_TYPE_EXPLOSION, take_index(indices, next), ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, c.shape,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_COLOUR_RED, (int)c.red, ENTITY_ATTR_INT_VALUE, INT_TYPE_COLOUR_GREEN, (int)c.green, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_COLOUR_BLUE, (int)c.blue, ENTITY_ATTR_INT_VALUE, INT_TYPE_COLOUR_ALPHA, (int)c.alpha, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_SCALE, scale,
			ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_EXPLOSION_STATE, -std::fabs(c.delay) / duration, ENTITY_ATTR_FLOAT_VALUE,
			FLOAT_TYPE_ANIMATION_FREQUENCY, duration, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, position.x, position.y, position.z, ENTITY_ATTR_END);
		give_index(indices, slot, made);
	}
}

void create_particles(const component &c, const vec3d *centre, int *indices, int *next)
{
	// The burst takes the first slot and its trails the ones after it. In row 1 the sprites use
	// slots 0 to 10, so the burst gets 11, the four trails 12 to 15, and next becomes 16.
	const int first = *next;
	// Only the number of entities made is capped. next moves on by the uncapped count, in step
	// with get_meta_explosion_entity_count, so later components keep their slots on both sides
	// even if some here stay unused.
	const int count = c.count > MAX_PARTICLE_COUNT ? MAX_PARTICLE_COUNT : c.count;
	*next += c.count + 1;
	// A count of 0 makes nothing but has still used up the burst's slot, just as the counting
	// function reckons it.
	if (c.count <= 0)
		return;
	entity *burst = create_local_entity(ENTITY_TYPE_PARTICLE, indices ? indices[first] : -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
		(int)ENTITY_SUB_TYPE_EFFECT_PARTICLE, ENTITY_ATTR_INT_VALUE, INT_TYPE_PARTICLE_COUNT, count, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION,
		centre->x, centre->y, centre->z, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_INITIAL_SPEED, c.speed, ENTITY_ATTR_END);
	give_index(indices, first, burst);
	// trails without their burst would never be switched off
	if (!burst)
		return;
	for (int k = 0; k < count; k++)
	{
		// The trails generate without end and hang on the burst as children, so the burst has to
		// exist before them.
		entity *trail = create_local_entity(ENTITY_TYPE_SMOKE_LIST, indices ? indices[first + 1 + k] : -1, ENTITY_ATTR_PARENT,
			LIST_TYPE_SPECIAL_EFFECT, burst, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, (int)ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_EXPLOSION_PARTICLE,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_SMOKE_TYPE, c.smoke_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_INFINITE_GENERATOR, 1, ENTITY_ATTR_FLOAT_VALUE,
			FLOAT_TYPE_GENERATOR_LIFETIME, 1.0f, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_FREQUENCY, 0.1f, ENTITY_ATTR_FLOAT_VALUE,
			FLOAT_TYPE_SMOKE_LIFETIME, 1.5f, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, centre->x, centre->y, centre->z, ENTITY_ATTR_END);
		give_index(indices, first + 1 + k, trail);
	}
}

void create_smoke_lists(const component &c, const vec3d *centre, entity *en, int *indices, int *next)
{
	entity *parent = nullptr;
	// The smoke gets the entity as parent only if the entity is mobile, the smoke type carries the
	// attached flag and the entity's type can hold a list of special effects. Failing any of these
	// the parent is null and the smoke is placed at the centre on its own.
	if (en && get_local_entity_int_value(en, INT_TYPE_IDENTIFY_MOBILE) && (smoke_type_table[c.smoke_type].flags & SMOKE_TYPE_ATTACHED) &&
		get_entity_type_list_root_served(get_local_entity_type(en), LIST_TYPE_SPECIAL_EFFECT))
		parent = en;
	for (int k = 0; k < c.count; k++)
	{
		const int slot = *next;
		entity *made = create_local_entity(ENTITY_TYPE_SMOKE_LIST, take_index(indices, next), ENTITY_ATTR_PARENT, LIST_TYPE_SPECIAL_EFFECT, parent,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, (int)ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_EXPLOSION_TRAIL, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_SMOKE_TYPE, c.smoke_type, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_GENERATOR_LIFETIME, c.generator_lifetime, ENTITY_ATTR_FLOAT_VALUE,
			FLOAT_TYPE_FREQUENCY, c.frequency, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_SMOKE_LIFETIME, c.smoke_lifetime, ENTITY_ATTR_VEC3D,
			VEC3D_TYPE_INITIAL_VELOCITY, c.velocity.x, c.velocity.y, c.velocity.z, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, centre->x, centre->y,
			centre->z, ENTITY_ATTR_END);
		give_index(indices, slot, made);
	}
}

void create_sound(const component &c, const vec3d *centre, int *indices, int *next)
{
	const int slot = *next;
	const int index = take_index(indices, next);
	const int sample = c.sample;
	entity *sound = create_local_sound_effect(index, ENTITY_SUB_TYPE_EFFECT_SOUND_MISC, get_effect_sector_entity(centre), SOUND_LOCALITY_ALL,
		centre, c.amplification, 1, 0, 1, &sample);
	give_index(indices, slot, sound);
}

int get_alive_target(entity *en)
{
	return get_local_entity_int_value(en, INT_TYPE_ALIVE);
}

// Called through a pointer that set_weapon_crater_function fills in; while it is null, weapons
// leave no crater.
weapon_crater_function weapon_crater;
REGISTER_HOOK_TABLE(weapon_crater, "effects: weapon crater");

void make_crater_if_ground_takes_it(entity *weapon, float x, float z)
{
	// The map has to be loaded and the point has to lie on it before the elevation is looked up.
	if (!terrain_3d_map.loaded || !check_terrain_position_on_map(x, z))
		return;
	terrain_point_data data = {};
	// One lookup gives both the ground height and the point data from which the terrain type is
	// read. The crater is put at this height, not at the height of the weapon.
	const float y = get_terrain_elevation(x, z, &data);
	if (!check_terrain_type_allows_craters(get_terrain_point_data_type(&data)))
		return;
	const vec3d point = {x, y, z};
	if (weapon_crater)
		weapon_crater(weapon, &point);
}

// The entity types a blast can hurt. A type not listed here is passed over by
// damage_entities_in_blast, so a new damageable type has to be added.
int get_blast_damaged_type(int type)
{
	switch (type)
	{
		case ENTITY_TYPE_ANTI_AIRCRAFT:
		case ENTITY_TYPE_CITY_BUILDING:
		case ENTITY_TYPE_FIXED_WING:
		case ENTITY_TYPE_HELICOPTER:
		case ENTITY_TYPE_PYLON:
		case ENTITY_TYPE_ROUTED_VEHICLE:
		case ENTITY_TYPE_SCENIC:
		case ENTITY_TYPE_SEGMENT:
		case ENTITY_TYPE_SHIP_VEHICLE:
		case ENTITY_TYPE_SITE:
		case ENTITY_TYPE_SITE_UPDATABLE: return 1;
		default: return 0;
	}
}

// The maximum is itself a valid cell, which is why the sector loops run up to and including it.
int clamp_cell(int value, int maximum)
{
	return value < 0 ? 0 : value > maximum ? maximum : value;
}

}  // namespace

void set_weapon_crater_function(weapon_crater_function function)
{
	weapon_crater = function;
}

int check_terrain_type_allows_craters(int terrain_type)
{
	// Type 0, negative types and types past the class table are refused before the table is read.
	if (terrain_type <= 0 || terrain_type >= NUM_TERRAIN_TYPE_CLASS_ROWS)
		return 0;
	return get_terrain_type_class(terrain_type) != TERRAIN_CLASS_WATER && get_terrain_type_ground(terrain_type);
}

float get_meta_explosion_blast_radius(int meta_explosion_type)
{
	// An unknown number gives 0, which callers take as no blast damage.
	if (meta_explosion_type < 0 || meta_explosion_type >= NUM_META_EXPLOSION_TYPES)
		return 0.0f;
	return get_meta_explosion_table()[meta_explosion_type].blast_radius;
}

// Types from a peer are checked: one outside the table makes nothing.
int get_meta_explosion_entity_count(int meta_explosion_type)
{
	if (meta_explosion_type < 0 || meta_explosion_type >= NUM_META_EXPLOSION_TYPES)
		return 0;
	// Adds up index slots rather than entities really made. Row 8 gives 1 + 1 + 3 + 3 + 1 + 0 + 1
	// = 10, where the last 1 is the slot of a burst with no trails. The sums must match how far
	// the create functions move next, or the index array would be too short or its slots would
	// shift.
	int n = 0;
	for (const component &c : get_meta_explosion_table()[meta_explosion_type].components)
	{
		switch (c.kind)
		{
			case COMPONENT_SPRITE:
			case COMPONENT_EXPLOSION:
			case COMPONENT_SMOKE_LIST: n += c.count; break;
			case COMPONENT_PARTICLES: n += c.count + 1; break;
			case COMPONENT_SOUND: n += 1; break;
			default: report_fatal_error("EXPLOSION : Unknown component type %d", c.kind);
		}
	}
	return n;
}

// When indices is given it must hold at least get_meta_explosion_entity_count entries, as nothing
// here checks its length. Components are walked in table order and share one running slot number,
// so sender and receiver need the same table for an index to reach the same entity. With a null
// array the entities are asked for with -1.
int create_local_meta_explosion(int meta_explosion_type, const vec3d *position, entity *en, int *indices)
{
	if (meta_explosion_type < 0 || meta_explosion_type >= NUM_META_EXPLOSION_TYPES)
		return 0;
	int next = 0;
	for (const component &c : get_meta_explosion_table()[meta_explosion_type].components)
	{
		switch (c.kind)
		{
			case COMPONENT_SPRITE: create_sprites(c, position, en, indices, &next); break;
			case COMPONENT_EXPLOSION: create_explosions(c, position, indices, &next); break;
			case COMPONENT_PARTICLES: create_particles(c, position, indices, &next); break;
			case COMPONENT_SMOKE_LIST: create_smoke_lists(c, position, en, indices, &next); break;
			case COMPONENT_SOUND: create_sound(c, position, indices, &next); break;
			default: report_fatal_error("EXPLOSION : Unknown component type %d", c.kind);
		}
	}
	return next;
}

void create_client_server_meta_explosion(int meta_explosion_type, const vec3d *position, entity *en)
{
	// Only the server starts a group this way; on a client the call does nothing.
	if (get_comms_model() != COMMS_MODEL_SERVER)
		return;
	const int n = get_meta_explosion_entity_count(meta_explosion_type);
	// Every slot starts at -1. The local creation then replaces it with the index of the entity
	// made, so the creation must come before the message is sent.
	std::vector<int> indices((size_t)n, -1);
	create_local_meta_explosion(meta_explosion_type, position, en, indices.empty() ? nullptr : indices.data());
	transmit_entity_comms_message(ENTITY_COMMS_CREATE_META_EXPLOSION, nullptr, meta_explosion_type, position, en, n,
		indices.empty() ? nullptr : indices.data());
}

int get_weapon_meta_explosion(entity *weapon, int kill_code)
{
	const int warhead = get_local_entity_int_value(weapon, INT_TYPE_WEAPON_WARHEAD_TYPE);
	// Warhead 0 has no row in the criteria table, so it ends here with no explosion whatever the
	// kill code is.
	if (warhead == 0)
		return 0;
	if (warhead < 0 || warhead > 5)
		report_fatal_error("XP_WPN : Invalid warhead type %d", warhead);
	// Warheads 1, 2 and 4 are graded by soft damage and 3 by hard damage. Warhead 5 keeps key 0,
	// which is enough because its lists have a single row for all keys. For example, warhead 2
	// with soft damage 1500 and a kill code that uses HE_HIT gives meta explosion 8.
	int key = 0;
	if (warhead == 1 || warhead == 2 || warhead == 4)
		key = get_local_entity_int_value(weapon, INT_TYPE_SOFT_DAMAGE_CAPABILITY);
	else if (warhead == 3)
		key = get_local_entity_int_value(weapon, INT_TYPE_HARD_DAMAGE_CAPABILITY);
	// Null here means a combination that should not occur, such as warhead 5 with kill code 5, 6
	// or 7.
	const criteria_list *list = get_criteria(warhead, kill_code);
	if (!list)
		report_fatal_error("XP_WPN : No criteria table found for warhead type %d, kill code %d", warhead, kill_code);
	for (const criterion &row : *list)
		if (key >= row.minimum && key <= row.maximum)
			return row.meta_explosion;
	// Reached when no row holds the key, for example a negative damage value.
	return 0;
}

// Returns the meta explosion used, or 0 if there was none. With 0 it leaves before the switch, so
// there is no crater, no collision and no blast damage either.
int explode_weapon(entity *weapon)
{
	vec3d p;
	get_local_entity_vec3d(weapon, VEC3D_TYPE_POSITION, &p);
	const int kill_code = get_local_entity_int_value(weapon, INT_TYPE_WEAPON_KILL_CODE);
	const int warhead = get_local_entity_int_value(weapon, INT_TYPE_WEAPON_WARHEAD_TYPE);
	const int m = get_weapon_meta_explosion(weapon, kill_code);
	if (m == 0)
		return 0;
	if (kill_code < 1 || kill_code > 7)
		report_fatal_error("EXPLOSN : Invalid weapon kill code ( %d )", kill_code);
	// Kill codes without a case of their own do no damage and leave no crater, but still show the
	// explosion after the switch.
	switch (kill_code)
	{
		case WEAPON_KILL_CODE_HIT_LAND:
			make_crater_if_ground_takes_it(weapon, p.x, p.z);
			damage_entities_in_blast(weapon, nullptr, m);
			break;
		case WEAPON_KILL_CODE_OVERSHOT_TARGET:
		case WEAPON_KILL_CODE_EXACT_TERRAIN_HIT: damage_entities_in_blast(weapon, nullptr, m); break;
		case WEAPON_KILL_CODE_HIT_TARGET:
		{
			entity *target = get_local_entity_parent(weapon, LIST_TYPE_TARGET);
			if (target)
			{
				// A direct hit counts in full, hence the factor 1.0. A target already dead is not
				// notified, yet the blast and the explosion still follow.
				if (get_alive_target(target))
					notify_local_entity(COLLISION, target, weapon, 1.0);
				// For these two warheads a hit on a vehicle also marks the ground at the weapon's
				// position.
				if ((warhead == 2 || warhead == 4) && get_local_entity_int_value(target, INT_TYPE_IDENTIFY_VEHICLE))
					make_crater_if_ground_takes_it(weapon, p.x, p.z);
			}
			// The target is passed as the one to skip, since it has had its full collision above
			// and would otherwise be damaged twice.
			damage_entities_in_blast(weapon, target, m);
			break;
		}
		default: break;
	}
	// No entity is given, so smoke gets no parent and the group stays at the point of impact.
	create_client_server_meta_explosion(m, &p, nullptr);
	return m;
}

void damage_entities_in_blast(entity *weapon, entity *skip, int meta_explosion_type)
{
	const float r = get_meta_explosion_blast_radius(meta_explosion_type);
	// The sector side is tested too because it is the divisor below.
	if (r <= 0.0f || world_sector_side <= 0)
		return;
	vec3d p;
	get_local_entity_vec3d(weapon, VEC3D_TYPE_POSITION, &p);
	const int side = world_sector_side;
	// Finds the range of sectors the blast square touches, so entities across a border are found
	// as well. With a side of 1000, a position of 1990 and a radius of 20, the cells are 1 and 2.
	// Clamping keeps a blast at the map edge within existing cells.
	const int x0 = clamp_cell((int)((p.x - r) / (float)side), maximum_map_x_sector), x1 = clamp_cell((int)((p.x + r) / (float)side), maximum_map_x_sector);
	const int z0 = clamp_cell((int)((p.z - r) / (float)side), maximum_map_z_sector), z1 = clamp_cell((int)((p.z + r) / (float)side), maximum_map_z_sector);
	// the targets are gathered first: a collision may move or destroy entities of the lists
	std::vector<entity *> hits;
	std::vector<double> factors;
	for (int z = z0; z <= z1; z++)
		for (int x = x0; x <= x1; x++)
		{
			entity *sector = get_local_raw_sector_entity(x, z);
			if (!sector)
				continue;
			for (entity *en = get_local_entity_first_child(sector, LIST_TYPE_SECTOR); en; en = get_local_entity_child_succ(en, LIST_TYPE_SECTOR))
			{
				// skip may be null, and then no entity is left out by it.
				if (en == skip || !get_blast_damaged_type(get_local_entity_type(en)) || !get_local_entity_int_value(en, INT_TYPE_ALIVE))
					continue;
				vec3d *q = get_local_entity_vec3d_ptr(en, VEC3D_TYPE_POSITION);
				if (!q)
					continue;
				const float dx = q->x - p.x, dy = q->y - p.y, dz = q->z - p.z;
				const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
				// An entity exactly at the radius is left out, where the factor would be 0 anyway.
				if (d < r)
				{
					// The factor stays high near the centre and drops steeply towards the edge: at
					// half the radius it is 1 - 0.0625 = 0.9375, at nine tenths about 0.34.
					const double t = (double)(d / r);
					hits.push_back(en);
					factors.push_back(1.0 - t * t * t * t);
				}
			}
		}
	for (size_t i = 0; i < hits.size(); i++)
		notify_local_entity(COLLISION, hits[i], weapon, factors[i]);
}

void create_crash_explosion(entity *en, int terrain_type)
{
	vec3d p;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
	// A terrain type outside the class table counts as dry ground, so the class is looked up only
	// for a valid one.
	const int water = terrain_type > 0 && terrain_type < NUM_TERRAIN_TYPE_CLASS_ROWS && get_terrain_type_class(terrain_type) == TERRAIN_CLASS_WATER;
	create_client_server_meta_explosion(water ? 19 : 16, &p, nullptr);
}

void create_entity_destruction_effects(entity *en)
{
	const int quality = get_local_entity_int_value(en, INT_TYPE_EXPLOSIVE_QUALITY);
	const int power = get_local_entity_int_value(en, INT_TYPE_EXPLOSIVE_POWER);
	// Power is added to a base number below, so it has to stay within 1 to 3; a larger one would
	// run into the rows of another group.
	if (power <= 0 || power > 3)
		return;
	vec3d p;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
	// The quality bits are independent and can add up. Bit 1 picks rows 9 to 11 and bit 2 rows 12
	// to 14, so quality 3 with power 2 makes both 10 and 13. The entity is passed along because
	// rows 9 to 11 spread their sprites by its size and smoke may attach to it.
	if (quality & 1)
		create_client_server_meta_explosion(8 + power, &p, en);
	if (quality & 2)
		create_client_server_meta_explosion(11 + power, &p, en);
	// The wreck fire goes with the lowest power only, and it is given the entity instead of a
	// position.
	if ((quality & 4) && power == 1)
		create_client_server_meta_smoke_list(META_SMOKE_LIST_TYPE_WRECK_FIRE, en, nullptr);
}
