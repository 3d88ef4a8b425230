// The smoke list entity: a generator that emits short-lived smoke points into a fixed
// ring, moves them with the wind and towards their drift speed, and draws them as
// sprites or as a textured ribbon.

#include <cmath>
#include "engine/system/hook_registry.h"

#include "engine/3d/3d_scene.h"
#include "engine/3d/3d_smoke_trails.h"
#include "engine/3d/3d_texture_animations.h"
#include "engine/system/memory.h"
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
#include "source/entity/special/session/session.h"

namespace {

// Keeps smoke points in a ring of fixed size whose length is the point life divided by the
// emission period. A countdown timer turns time into ticks; on each tick the slot at the tail
// expires, and while the generator runs new points go in at the head. A point's age is not stored
// but follows from its distance to the tail, and the drawing code looks up colour and radius by
// that age. The ring must be allocated after the attributes or the stream have set both times, and
// these stay fixed from then on. A generator lifetime above 0 means emitting; at 0 the remaining
// points live out, after which the server destroys the list or an infinite generator leaves the
// update list to wait.
const char *const SL_INT_FILE = "entity\\special\\effect\\smokelst\\sl_int";
const char *const SL_FLOAT_FILE = "entity\\special\\effect\\smokelst\\sl_float";
const char *const SL_VEC3D_FILE = "entity\\special\\effect\\smokelst\\sl_vec3d";
constexpr float PI = 3.14159265358979f;
// The shortest emission period a smoke list runs with: a period of 0 (from a damaged
// stream or saved game) neither divides by zero nor loops for ever.
constexpr float MINIMUM_FREQUENCY = 0.001f;
// Upper limit for the ring, so an extreme life or period cannot ask for an unbounded allocation.
constexpr int MAXIMUM_SLOTS = 32767;

// The four point arrays share one slot number and have slots entries each. A non-null point_valid
// also marks that the ring exists, which set_float relies on.
struct smoke_list
{
	effect eff;
	int smoke_type;
	// The time between two points, not a rate; get_period gives the value to calculate with.
	float frequency;
	float generator_lifetime;
	// Time left until the next tick. It falls by delta_time and is topped up by one period per
	// tick.
	float generator_timer;
	float smoke_lifetime;
	// Length of trail that has already expired at the old end. It is passed along as the texture
	// offset, so the pattern stays in place while the ribbon loses points.
	float texture_distance;
	float width_adjustment;
	int point_count;
	int infinite_generator;
	// head is the slot that the next point is written to; tail is the slot that expires at the
	// next tick.
	int head;
	int tail;
	int slots;
	vec3d initial_velocity;
	vec3d relative_position;
	vec3d *point_velocity;
	vec3d *point_position;
	float *point_rotation;
	float texture_frame;
	unsigned char *point_valid;
};

// Replaces the session's wind when set; while it is null, move_points asks the session.
effect_wind_function wind_function;   // not a hook: seam

smoke_list *get_smoke_list_data(entity *en)
{
	return static_cast<smoke_list *>(en->raw);
}

// A smoke type outside the table falls back to row 0, so callers can use the row without a check
// of their own.
const smoke_type_data &get_row(const smoke_list *raw)
{
	return smoke_type_table[raw->smoke_type >= 0 && raw->smoke_type < NUM_SMOKE_TYPES ? raw->smoke_type : 0];
}

float get_period(const smoke_list *raw)
{
	return raw->frequency > MINIMUM_FREQUENCY ? raw->frequency : MINIMUM_FREQUENCY;
}

// Maps a random value of 0 to 32767 onto -1 up to just under 1; 16384 gives exactly 0.
float random_unit(void)
{
	return (float)(get_random_value() - 16384) / 16384.0f;
}

void allocate_points(smoke_list *raw)
{
	// The count is at least 1, so the remainders taken by the number of slots elsewhere cannot
	// divide by zero.
	const int n = get_smoke_list_slot_count(raw->smoke_lifetime, raw->frequency);
	raw->slots = n;
	raw->point_velocity = static_cast<vec3d *>(allocate_memory(n * (int)sizeof(vec3d)));
	raw->point_position = static_cast<vec3d *>(allocate_memory(n * (int)sizeof(vec3d)));
	raw->point_rotation = static_cast<float *>(allocate_memory(n * (int)sizeof(float)));
	raw->point_valid = static_cast<unsigned char *>(allocate_memory(n));
	for (int i = 0; i < n; i++)
	{
		raw->point_velocity[i] = {0.0f, 0.0f, 0.0f};
		// A placeholder for an empty slot. Code that reads a position has to look at point_valid,
		// since these coordinates look like any others.
		raw->point_position[i] = {-1.0f, -1.0f, -1.0f};
		raw->point_rotation[i] = 0.0f;
		raw->point_valid[i] = 0;
	}
	raw->head = raw->tail = 0;
	raw->point_count = 0;
}

entity *create_local(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	smoke_list *raw = get_smoke_list_data(en);
	get_effect_default_position(&raw->eff.position);
	set_local_entity_attributes(en, attributes);
	// Comes after the attributes, because the ring is sized from the life and the period they set.
	// From here on set_float ignores changes to both.
	allocate_points(raw);
	link_effect_to_parent(en);
	// The attribute list can leave a wanted predecessor in the update link. It is saved and the
	// link cleared, so a list that is not linked now has a null parent there, which
	// set_generator_state tests later.
	entity *pred = raw->eff.update_link.child_pred;
	raw->eff.update_link = {};
	// A generator that starts switched off costs no updates: it stays out of the list until
	// set_generator_state puts it in.
	if (raw->generator_lifetime > 0.0f)
		link_effect_to_update_list(en, pred);
	link_effect_to_sector(en);
	return en;
}

void destroy_local(entity *en)
{
	smoke_list *raw = get_smoke_list_data(en);
	free_memory(raw->point_velocity);
	free_memory(raw->point_position);
	free_memory(raw->point_rotation);
	free_memory(raw->point_valid);
	free_effect(en);
}

int get_int(entity *en, int int_type)
{
	smoke_list *raw = get_smoke_list_data(en);
	switch (int_type)
	{
		case INT_TYPE_SMOKE_TYPE: return raw->smoke_type;
		case INT_TYPE_INFINITE_GENERATOR: return raw->infinite_generator;
		default: report_invalid_int_type(en, int_type, SL_INT_FILE, __LINE__); return 0;
	}
}

void set_int(entity *en, int int_type, int value)
{
	smoke_list *raw = get_smoke_list_data(en);
	switch (int_type)
	{
		case INT_TYPE_SMOKE_TYPE: raw->smoke_type = value; break;
		// Only the lowest bit counts, so 1 means infinite while 2 is stored as 0.
		case INT_TYPE_INFINITE_GENERATOR: raw->infinite_generator = value & 1; break;
		default: report_invalid_int_type(en, int_type, SL_INT_FILE, __LINE__); break;
	}
}

// Maps a type to its field for both get_float and set_float; null stands for a type that this
// entity does not have.
float *get_float_field(smoke_list *raw, int float_type)
{
	switch (float_type)
	{
		case FLOAT_TYPE_FREQUENCY: return &raw->frequency;
		case FLOAT_TYPE_GENERATOR_LIFETIME: return &raw->generator_lifetime;
		case FLOAT_TYPE_SMOKE_LIFETIME: return &raw->smoke_lifetime;
		case FLOAT_TYPE_WIDTH_ADJUSTMENT: return &raw->width_adjustment;
		default: return nullptr;
	}
}

float get_float(entity *en, int float_type)
{
	if (float *field = get_float_field(get_smoke_list_data(en), float_type))
		return *field;
	report_invalid_float_type(en, float_type, SL_FLOAT_FILE, __LINE__);
	return 0.0f;
}

// The ring is sized at creation: later changes of the period or the point life would
// leave it the wrong size, so only the creation list sets them.
void set_float(entity *en, int float_type, float value)
{
	smoke_list *raw = get_smoke_list_data(en);
	// A late change is dropped without a report. The generator lifetime and the width adjustment
	// stay changeable throughout.
	if ((float_type == FLOAT_TYPE_FREQUENCY || float_type == FLOAT_TYPE_SMOKE_LIFETIME) && raw->point_valid)
		return;
	if (float *field = get_float_field(raw, float_type))
		*field = value;
	else
		report_invalid_float_type(en, float_type, SL_FLOAT_FILE, __LINE__);
}

vec3d *get_vec3d_field(smoke_list *raw, int vec3d_type)
{
	switch (vec3d_type)
	{
		case VEC3D_TYPE_INITIAL_VELOCITY: return &raw->initial_velocity;
		case VEC3D_TYPE_RELATIVE_POSITION: return &raw->relative_position;
		default: return nullptr;
	}
}

// For an unknown type the caller's value is left as it was.
void get_vec3d(entity *en, int vec3d_type, vec3d *value)
{
	if (vec3d *field = get_vec3d_field(get_smoke_list_data(en), vec3d_type))
		*value = *field;
	else
		report_invalid_vec3d_type(en, vec3d_type, SL_VEC3D_FILE, __LINE__);
}

// Hands out the live field and not a copy, so writing through the pointer changes the entity.
vec3d *get_vec3d_ptr(entity *en, int vec3d_type)
{
	if (vec3d *field = get_vec3d_field(get_smoke_list_data(en), vec3d_type))
		return field;
	report_invalid_vec3d_type(en, vec3d_type, SL_VEC3D_FILE, __LINE__);
	return nullptr;
}

void set_vec3d(entity *en, int vec3d_type, const vec3d *value)
{
	if (vec3d *field = get_vec3d_field(get_smoke_list_data(en), vec3d_type))
		*field = *value;
	else
		report_invalid_vec3d_type(en, vec3d_type, SL_VEC3D_FILE, __LINE__);
}

// Smoke of the explosion particle sub type is emitted from its own stored position, which a burst
// updates by message for each flying fragment. Other smoke is placed from its relative position
// through the common effect code.
void get_generator_position(entity *en, vec3d *position)
{
	smoke_list *raw = get_smoke_list_data(en);
	if (raw->eff.sub_type == ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_EXPLOSION_PARTICLE)
		*position = raw->eff.position;
	else
		get_effect_attached_position(en, &raw->relative_position, position);
}

void add_point(smoke_list *raw, const vec3d *position, const vec3d *velocity)
{
	const smoke_type_data &row = get_row(raw);
	const float j = row.velocity_jitter;
	const int h = raw->head;
	raw->point_position[h] = *position;
	raw->point_velocity[h].x = velocity->x + random_unit() * j;
	raw->point_velocity[h].z = velocity->z + random_unit() * j;
	// With rising jitter the random part lies between 0 and j, so it can speed a point up but not
	// push it down; otherwise it goes both ways.
	if (row.flags & SMOKE_TYPE_RISING_JITTER)
		raw->point_velocity[h].y = velocity->y + (float)get_random_value() / 32767.0f * j;
	else
		raw->point_velocity[h].y = velocity->y + random_unit() * j;
	raw->point_rotation[h] = random_unit() * PI;
	// When the ring is full the head overwrites a slot that still holds a point. The count must
	// then stay as it is, or it would exceed the number of valid slots.
	if (!raw->point_valid[h])
		raw->point_count++;
	raw->point_valid[h] = 1;
	raw->head = h + 1 >= raw->slots ? 0 : h + 1;
}

// Each slot that holds a point, newest first.
template <typename visit_point>
void for_each_point_newest_first(const smoke_list *raw, visit_point visit)
{
	const int n = raw->slots;
	// The head is the next free place, so the newest point lies just before it. With 4 slots and a
	// head of 1 the order is 0, 3, 2, 1.
	int i = raw->head;
	for (int k = 0; k < n; k++)
	{
		i = i == 0 ? n - 1 : i - 1;
		if (raw->point_valid[i])
			visit(i);
	}
}

void move_points(entity *en, smoke_list *raw)
{
	const smoke_type_data &row = get_row(raw);
	const float dt = delta_time;
	vec3d wind = {0.0f, 0.0f, 0.0f};
	if (row.flags & SMOKE_TYPE_WIND)
	{
		// The wind is looked up once per update at the list's own position and applied to all its
		// points.
		if (wind_function)
			wind_function(&raw->eff.position, &wind);
		else
			get_session_wind_velocity(&raw->eff.position, &wind);
	}
	for_each_point_newest_first(raw, [&](int i) {
		vec3d &p = raw->point_position[i];
		vec3d &v = raw->point_velocity[i];
		p.x += v.x * dt;
		p.y += v.y * dt;
		p.z += v.z * dt;
		if (row.flags & SMOKE_TYPE_WIND)
		{
			// The point closes in on the wind by the share dt of the difference. The random factor
			// lets the wind vary between half and one and a half times its strength, separately
			// for each point and axis, which spreads the smoke.
			v.x += (wind.x * (1.0f + 0.5f * random_unit()) - v.x) * dt;
			v.z += (wind.z * (1.0f + 0.5f * random_unit()) - v.z) * dt;
		}
		// The step towards the drift speed is limited to the type's acceleration. With a target of
		// 5, a speed of 1, a limit of 2 and dt = 0.1, the difference of 4 is cut to 2 and the
		// speed rises by 0.2; near the target the steps shrink.
		float d = row.target_vertical_velocity - v.y;
		if (d > row.vertical_acceleration)
			d = row.vertical_acceleration;
		else if (d < -row.vertical_acceleration)
			d = -row.vertical_acceleration;
		v.y += d * dt;
	});
	(void)en;
}

// 0 when the smoke list is finished and may go.
int update_points(entity *en)
{
	smoke_list *raw = get_smoke_list_data(en);
	const smoke_type_data &row = get_row(raw);
	const int n = raw->slots;
	const float period = get_period(raw);
	const float dt = delta_time;
	// An infinite generator keeps its lifetime, so it emits until someone sets that to 0. With the
	// lifetime used up but points left, the function goes on below to age and move them.
	if (raw->generator_lifetime > 0.0f)
	{
		if (!raw->infinite_generator)
			raw->generator_lifetime -= dt;
	}
	else if (raw->point_count == 0)
	{
		// An infinite generator waits, off the update list, for its owner to switch it on
		// again; one whose owner is gone never will, and goes like a finite one.
		if (raw->infinite_generator && raw->eff.special_effect_link.parent)
		{
			delete_local_entity_from_parents_child_list(en, LIST_TYPE_UPDATE);
			return 1;
		}
		return 0;
	}
	raw->generator_timer -= dt;
	int ticks = 0;
	// One pass per period that has gone by. With a timer of 0.02, dt = 0.13 and a period of 0.05,
	// the timer falls to -0.11 and three passes bring it back to 0.04.
	while (raw->generator_timer < 0.0f)
	{
		ticks++;
		raw->generator_timer += period;
		const int old = raw->tail;
		raw->tail = old + 1 >= n ? 0 : old + 1;
		if (raw->point_count > 0 && raw->point_valid[old])
		{
			// The segment that disappears runs from the expiring point to the next one, so it must
			// be measured before the old position is wiped. Points at (0, 0, 0) and (3, 0, 4) add
			// 5.
			if ((row.flags & SMOKE_TYPE_TRAIL) && raw->point_valid[raw->tail])
			{
				const vec3d &a = raw->point_position[raw->tail], &b = raw->point_position[old];
				const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
				raw->texture_distance += std::sqrt(dx * dx + dy * dy + dz * dz);
			}
			raw->point_position[old] = {-1.0f, -1.0f, -1.0f};
			raw->point_valid[old] = 0;
			raw->point_count--;
		}
	}
	if (ticks > 0)
	{
		// A stopped generator adds nothing, but its head still moves on with the tail, leaving
		// empty slots behind. The remaining points thus keep their place in the order and their
		// ages.
		if (raw->generator_lifetime <= 0.0f)
			raw->head = (raw->head + ticks) % n;
		else
		{
			vec3d g;
			get_generator_position(en, &g);
			const vec3d v = raw->initial_velocity;
			if (row.flags & SMOKE_TYPE_TRAIL)
			{
				const int prev = raw->head - 1 < 0 ? n - 1 : raw->head - 1;
				const vec3d p = raw->point_position[prev];
				const vec3d d = {g.x - p.x, g.y - p.y, g.z - p.z};
				// A trail whose generator has not moved gets no new point, because two points in
				// the same place give no direction to build a ribbon from.
				if (d.x != 0.0f || d.y != 0.0f || d.z != 0.0f)
				{
					// A long frame spans several ticks, and the missing points are spread along
					// the straight line from the last one. With 4 ticks they lie at 1/4, 1/2 and
					// 3/4, and the generator's position ends the row. The validity test keeps the
					// line from starting at an empty slot's placeholder.
					if (ticks > 1 && raw->point_valid[prev])
					{
						// With the final point at the generator this makes at most n points, so
						// one update cannot write a slot twice.
						const int extra = ticks - 1 < n - 1 ? ticks - 1 : n - 1;
						for (int k = 1; k <= extra; k++)
						{
							const float f = (float)k / (float)ticks;
							const vec3d q = {p.x + d.x * f, p.y + d.y * f, p.z + d.z * f};
							add_point(raw, &q, &v);
						}
					}
					add_point(raw, &g, &v);
				}
			}
			else
			{
				// These points all start in one place and drift apart through their jitter. More
				// than n would only overwrite each other.
				const int count = ticks < n ? ticks : n;
				for (int k = 0; k < count; k++)
					add_point(raw, &g, &v);
			}
		}
	}
	const int frames = get_texture_animation_frame_count(row.texture_animation);
	if (frames >= 2 && row.frame_period > 0.0f)
	{
		raw->texture_frame += dt / row.frame_period;
		// The remainder keeps the fraction, so the animation runs evenly past its last frame.
		raw->texture_frame = std::fmod(raw->texture_frame, (float)frames);
	}
	else
		raw->texture_frame = 0.0f;
	// Moving comes last, so points made in this update also get their first step.
	move_points(en, raw);
	return 1;
}

void update_server(entity *en)
{
	if (!update_points(en))
		destroy_client_server_entity_family(en);
}

void update_client(entity *en)
{
	// A finished list stays on the client, without points, until the server's removal arrives.
	update_points(en);
}

float get_point_age(const smoke_list *raw, int slot)
{
	const int n = raw->slots;
	const float period = get_period(raw);
	// Counts the ticks since the slot was filled, as seen from the tail. The double remainder is
	// needed because % can be negative in C++. With 4 slots and a tail of 2, slot 1 gives 0 and
	// slot 3 gives -2, which becomes 2.
	const int steps = ((raw->tail - slot - 1) % n + n) % n;
	// The part of the current period that has passed is added, so ages grow smoothly between
	// ticks. With a period of 0.05 and a timer of 0.04, slot 3 from above is 2 * 0.05 + 0.01 =
	// 0.11 old.
	float age = (float)steps * period + (period - raw->generator_timer);
	if (age < 0.0f)
		age = 0.0f;
	if (age > raw->smoke_lifetime)
		age = raw->smoke_lifetime;
	return age;
}

// Puts alpha in the top byte, then red, green and blue. The factor has to lie between 0 and 1, or
// alpha would not fit its byte.
std::uint32_t pack_colour(const smoke_colour &c, float alpha_factor)
{
	const unsigned a = (unsigned)((float)c.alpha * alpha_factor);
	return (a << 24) | ((unsigned)c.red << 16) | ((unsigned)c.green << 8) | c.blue;
}

void draw_sprites(smoke_list *raw)
{
	const smoke_type_data &row = get_row(raw);
	const int frames = get_texture_animation_frame_count(row.texture_animation);
	const float life = raw->smoke_lifetime > 0.0f ? raw->smoke_lifetime : 1.0f;
	for_each_point_newest_first(raw, [&](int i) {
		const float f = get_point_age(raw, i) / life;
		smoke_colour colour;
		float radius;
		get_smoke_type_key(raw->smoke_type, f, &colour, &radius);
		// The table radius is cut to a whole number before the adjustment is added: 2.7 with an
		// adjustment of 0.5 gives 2.5. Trails use the uncut radius.
		radius = (float)(int)radius + raw->width_adjustment;
		// This return leaves the lambda, so only this one point is skipped.
		if (radius <= 0.0f)
			return;
		sprite_3d record = {};
		record.position = raw->point_position[i];
		record.colour = pack_colour(colour, 1.0f);
		record.size = radius * 2.0f;
		// Starts at the point's random rotation and turns by a further 135 degrees over its life.
		record.roll = std::fmod(raw->point_rotation[i] + f * 0.75f * PI, 2.0f * PI);
		record.additive = (row.flags & SMOKE_TYPE_ADDITIVE) != 0;
		// Adding the slot number lets neighbouring points show different frames. With 8 frames, a
		// texture_frame of 6.4 and slot 5 the frame is (6 + 5) % 8 = 3.
		record.texture = frames > 0 ? get_texture_animation_frame_texture(row.texture_animation, ((int)raw->texture_frame + i) % frames) : nullptr;
		insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_SPRITE, &record, 0.0f);
	});
}

// Trails are built one at a time in these.
smoke_trail_source_point trail_ribbon_a[MAX_SMOKE_TRAIL_POINTS];
// The second ribbon stands at right angles to the first, so the trail has some width from any
// side. Entries in both are numbered by usable points and not by slots.
smoke_trail_source_point trail_ribbon_b[MAX_SMOKE_TRAIL_POINTS];
vec3d trail_points[MAX_SMOKE_TRAIL_POINTS];
float trail_ages[MAX_SMOKE_TRAIL_POINTS];
float trail_widths[MAX_SMOKE_TRAIL_POINTS];
std::uint32_t trail_colours[MAX_SMOKE_TRAIL_POINTS];

// Returns 0 and leaves the vector alone if it has no length, so callers can drop the point instead
// of dividing by zero.
int normalise(vec3d *v)
{
	const float length = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
	if (length <= 0.0f)
		return 0;
	v->x /= length, v->y /= length, v->z /= length;
	return 1;
}

// Draws one unbroken row of points, first being the oldest slot and last the newest, both
// included. The row may wrap round the ring: with 10 slots, 8 to 2 gives -6 + 10 = 4 segments and
// 5 points. A row too long for the arrays is not drawn.
void draw_trail_run(entity *en, smoke_list *raw, int first, int last)
{
	const smoke_type_data &row = get_row(raw);
	const int n = raw->slots;
	int count = last - first;
	if (count < 0)
		count += n;
	if (count + 1 > MAX_SMOKE_TRAIL_POINTS)
		return;
	const float life = raw->smoke_lifetime > 0.0f ? raw->smoke_lifetime : 1.0f;
	// The share of the current period that is left; it falls from 1 towards 0 until the next tick.
	const float q = raw->generator_timer / get_period(raw);
	for (int k = 0; k <= count; k++)
	{
		const int slot = (first + k) % n;
		// While the generator of an attached type runs, the newest end is drawn at its present
		// position and not at the last stored point. Otherwise the trail would hang behind its
		// carrier between ticks.
		if ((row.flags & SMOKE_TYPE_ATTACHED) && k == count && raw->generator_lifetime > 0.0f)
		{
			get_generator_position(en, &trail_points[k]);
			trail_ages[k] = 0.0f;
		}
		else
		{
			trail_points[k] = raw->point_position[slot];
			trail_ages[k] = get_point_age(raw, slot);
		}
		// Fades out the three oldest points without a jump. Just before a tick the second has
		// 0.33; after it, it is the oldest, q is back near 1 and it has 0.33 again.
		const float fade = k == 0 ? 0.33f * q : k == 1 ? 0.33f * q + 0.33f : k == 2 ? 0.33f * q + 0.66f : 1.0f;
		smoke_colour colour;
		float radius;
		get_smoke_type_key(raw->smoke_type, trail_ages[k] / life, &colour, &radius);
		trail_colours[k] = pack_colour(colour, fade > 1.0f ? 1.0f : fade);
		trail_widths[k] = radius + raw->width_adjustment;
	}
	int built = 0;
	for (int k = 0; k <= count; k++)
	{
		if (trail_widths[k] <= 0.0f)
			continue;
		const vec3d &p = trail_points[k];
		const vec3d &before = trail_points[k > 0 ? k - 1 : k];
		const vec3d &after = trail_points[k < count ? k + 1 : k];
		// Direction of the segment that arrives at the point and, next, of the one that leaves it.
		// At either end, where one of them is missing, both use the existing segment.
		vec3d d1 = k > 0 ? vec3d{p.x - before.x, p.y - before.y, p.z - before.z} : vec3d{after.x - p.x, after.y - p.y, after.z - p.z};
		vec3d d2 = k < count ? vec3d{after.x - p.x, after.y - p.y, after.z - p.z} : vec3d{p.x - before.x, p.y - before.y, p.z - before.z};
		if (!normalise(&d1) || !normalise(&d2))
			continue;
		// The sum of the two unit directions halves the bend, so the ribbon's edges meet there. If
		// the path turns straight back the sum is zero and the point is left out.
		vec3d dir = {d1.x + d2.x, d1.y + d2.y, d1.z + d2.z};
		if (!normalise(&dir))
			continue;
		const float heading = std::atan2(dir.x, dir.z);
		// The clamp is for rounding: a value slightly beyond 1 would make asin return no number.
		const float pitch = std::asin(dir.y > 1.0f ? 1.0f : dir.y < -1.0f ? -1.0f : dir.y);
		const float ch = std::cos(heading), sh = std::sin(heading), cp = std::cos(pitch), sp = std::sin(pitch);
		// Two unit vectors across the trail, with x level and y at right angles to both x and the
		// path. For a path along z they come out as (1, 0, 0) and (0, 1, 0).
		vec3d x = {ch, 0.0f, -sh};
		vec3d y = {-sp * sh, cp, -sp * ch};
		// Trails that are not flat twist with age by PI / 4 per unit of time, a full turn in 8.
		// Both new vectors are worked out from the old pair before either is replaced.
		if (!(row.flags & SMOKE_TYPE_FLAT_TRAIL))
		{
			const float a = std::fmod(trail_ages[k] * PI / 4.0f, 2.0f * PI);
			const float ca = std::cos(a), sa = std::sin(a);
			const vec3d x2 = {x.x * ca + y.x * sa, x.y * ca + y.y * sa, x.z * ca + y.z * sa};
			const vec3d y2 = {-x.x * sa + y.x * ca, -x.y * sa + y.y * ca, -x.z * sa + y.z * ca};
			x = x2, y = y2;
		}
		const float w = trail_widths[k];
		smoke_trail_source_point &a = trail_ribbon_a[built];
		smoke_trail_source_point &b = trail_ribbon_b[built];
		a = {};
		b = {};
		// The width is measured from the centre to each edge, so the ribbon is 2 * w across.
		a.left = {p.x - x.x * w, p.y - x.y * w, p.z - x.z * w};
		a.right = {p.x + x.x * w, p.y + x.y * w, p.z + x.z * w};
		b.left = {p.x - y.x * w, p.y - y.y * w, p.z - y.z * w};
		b.right = {p.x + y.x * w, p.y + y.y * w, p.z + y.z * w};
		a.colour = b.colour = trail_colours[k];
		built++;
	}
	// Skipped points can leave fewer than the two cross sections that a ribbon needs.
	if (built < 2)
		return;
	const int additive = (row.flags & SMOKE_TYPE_ADDITIVE) != 0;
	const int frames = get_texture_animation_frame_count(row.texture_animation);
	system_texture *texture = frames > 0 ? get_texture_animation_frame_texture(row.texture_animation, (int)raw->texture_frame % frames) : nullptr;
	const float bias = additive ? -50.0f : 50.0f;
	insert_smoke_trail_into_3d_scene(built, bias, additive, texture, raw->texture_distance, row.texture_length, trail_ribbon_a);
	if (!(row.flags & SMOKE_TYPE_FLAT_TRAIL))
		insert_smoke_trail_into_3d_scene(built, bias, additive, texture, raw->texture_distance, row.texture_length, trail_ribbon_b);
}

// Goes round the ring once from the head, which is the old end, and draws each row of neighbouring
// valid slots as a ribbon of its own. An empty slot, left while the generator was off, splits the
// trail; bridging it would join two separate puffs.
void draw_trails(entity *en, smoke_list *raw)
{
	if (raw->point_count < 2)
		return;
	const int n = raw->slots;
	int run_start = -1;
	for (int k = 0; k < n; k++)
	{
		const int slot = (raw->head + k) % n;
		if (raw->point_valid[slot])
		{
			if (run_start < 0)
				run_start = slot;
		}
		else if (run_start >= 0)
		{
			// The row ended one slot earlier. With 5 slots, a head of 2 and points in 3, 4 and 0,
			// the walk closes the row at slot 1 with last = 0. A row of one point is not drawn.
			const int last = slot == 0 ? n - 1 : slot - 1;
			if (last != run_start)
				draw_trail_run(en, raw, run_start, last);
			run_start = -1;
		}
	}
	// A row that reaches the newest point meets no empty slot to close it, so it is finished here,
	// ending just before the head.
	if (run_start >= 0)
	{
		const int last = raw->head == 0 ? n - 1 : raw->head - 1;
		if (last != run_start)
			draw_trail_run(en, raw, run_start, last);
	}
}

void draw_local(entity *en, float)
{
	smoke_list *raw = get_smoke_list_data(en);
	if (get_row(raw).flags & SMOKE_TYPE_TRAIL)
		draw_trails(en, raw);
	else
		draw_sprites(raw);
}

// When the carrier lets go of its smoke, the generator stops and the remaining points live out.
// Without a parent, update_points then treats even an infinite list as finished.
int response_to_unlink_parent(int, entity *receiver, entity *, entity_argument_reader *args)
{
	if (read_entity_argument_int(args) == LIST_TYPE_SPECIAL_EFFECT)
		set_local_entity_float_value(receiver, FLOAT_TYPE_GENERATOR_LIFETIME, 0.0f);
	return 1;
}

void pack_local(entity *en, int pack_mode)
{
	if (pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER)
		return;
	smoke_list *raw = get_smoke_list_data(en);
	// Smoke of a local sub type is left out of the stream entirely.
	if (get_local_effect_sub_type(raw->eff.sub_type))
		return;
	pack_effect_base(en, pack_mode);
	// unpack_local reads in this order. The points themselves are not written, so a loaded or
	// joined list starts with an empty ring and fills it anew.
	pack_int_value(en, INT_TYPE_SMOKE_TYPE, raw->smoke_type);
	pack_float_value(en, FLOAT_TYPE_FREQUENCY, raw->frequency);
	pack_float_value(en, FLOAT_TYPE_GENERATOR_LIFETIME, raw->generator_lifetime);
	pack_float_value(en, FLOAT_TYPE_SMOKE_LIFETIME, raw->smoke_lifetime);
	pack_int_value(en, INT_TYPE_INFINITE_GENERATOR, raw->infinite_generator);
	pack_vec3d(en, VEC3D_TYPE_INITIAL_VELOCITY, &raw->initial_velocity);
	pack_vec3d(en, VEC3D_TYPE_RELATIVE_POSITION, &raw->relative_position);
}

void unpack_local(entity *, int type, int pack_mode)
{
	entity *en = unpack_effect_base(type, pack_mode);
	if (!en)
		return;
	smoke_list *raw = get_smoke_list_data(en);
	raw->smoke_type = unpack_int_value(en, INT_TYPE_SMOKE_TYPE);
	if (raw->smoke_type >= NUM_SMOKE_TYPES)
		raw->smoke_type = 0;
	raw->frequency = unpack_float_value(en, FLOAT_TYPE_FREQUENCY);
	raw->generator_lifetime = unpack_float_value(en, FLOAT_TYPE_GENERATOR_LIFETIME);
	raw->smoke_lifetime = unpack_float_value(en, FLOAT_TYPE_SMOKE_LIFETIME);
	raw->infinite_generator = unpack_int_value(en, INT_TYPE_INFINITE_GENERATOR) & 1;
	unpack_vec3d(en, VEC3D_TYPE_INITIAL_VELOCITY, &raw->initial_velocity);
	unpack_vec3d(en, VEC3D_TYPE_RELATIVE_POSITION, &raw->relative_position);
	// The life and the period must have been read by now, as they size the ring.
	allocate_points(raw);
	link_unpacked_effect(en);
}

// Stores the state as the generator lifetime. The value of exactly 1.0 also puts a waiting list
// back on the update list; the parent test prevents linking it twice. After 0.0 the list stays
// linked until its points have gone, and update_points takes it off.
void set_generator_state(entity *child, float state)
{
	smoke_list *raw = get_smoke_list_data(child);
	raw->generator_lifetime = state;
	if (state == 1.0f && !raw->eff.update_link.parent)
		link_effect_to_update_list(child, nullptr);
}

}  // namespace

// Number of whole periods that fit into a point's life: 8.5 at 0.25 gives 34. The negated
// comparisons also catch values that are not numbers, and the result lies between 1 and
// MAXIMUM_SLOTS.
int get_smoke_list_slot_count(float smoke_lifetime, float frequency)
{
	if (!(frequency > 0.0f) || !(smoke_lifetime > 0.0f))
		return 1;
	// in double, as the periods were meant: 4 s at 0.05 s holds 79 points, not 80
	const double n = (double)smoke_lifetime / (double)frequency;
	// Compared while still a double, because converting a value beyond the range of int is
	// undefined.
	if (!(n < (double)MAXIMUM_SLOTS))
		return MAXIMUM_SLOTS;
	return n >= 1.0 ? (int)n : 1;
}

// Passing null brings the session's wind back.
void set_effect_wind_function(effect_wind_function function)
{
	wind_function = function;
}

// The entity must be a smoke list, since its data is read as one without a check.
int get_smoke_list_point_count(entity *en)
{
	return get_smoke_list_data(en)->point_count;
}

// Switches the infinite generators of one sub type on an entity, such as a wake or damage smoke,
// on with 1.0 or off with 0.0. Finite ones are passed over, because the state would overwrite the
// time they have left. An entity type that cannot carry effects counts as done and returns 1.
int set_entity_smoke_list_generator_state(entity *en, int sub_type, float state)
{
	if (!get_entity_type_list_root_served(get_local_entity_type(en), LIST_TYPE_SPECIAL_EFFECT))
		return 1;
	for (entity *child = get_local_entity_first_child(en, LIST_TYPE_SPECIAL_EFFECT); child;
		 child = get_local_entity_child_succ(child, LIST_TYPE_SPECIAL_EFFECT))
		if (get_local_entity_type(child) == ENTITY_TYPE_SMOKE_LIST && get_smoke_list_data(child)->eff.sub_type == sub_type &&
			get_smoke_list_data(child)->infinite_generator)
			set_generator_state(child, state);
	return 1;
}

// Unlike the function above, this also stops finite generators. The smoke already in the air stays
// and fades in its own time.
int clear_entity_smoke_list_generator_state(entity *en, int sub_type)
{
	if (!get_entity_type_list_root_served(get_local_entity_type(en), LIST_TYPE_SPECIAL_EFFECT))
		return 1;
	for (entity *child = get_local_entity_first_child(en, LIST_TYPE_SPECIAL_EFFECT); child;
		 child = get_local_entity_child_succ(child, LIST_TYPE_SPECIAL_EFFECT))
		if (get_local_entity_type(child) == ENTITY_TYPE_SMOKE_LIST && get_smoke_list_data(child)->eff.sub_type == sub_type)
			get_smoke_list_data(child)->generator_lifetime = 0.0f;
	return 1;
}

void stop_entity_vehicle_wake(entity *en)
{
	set_entity_smoke_list_generator_state(en, ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_VEHICLE_WAKE, 0.0f);
}

void overload_smoke_list_functions(void)
{
	const int type = ENTITY_TYPE_SMOKE_LIST;
	overload_effect_functions(type);
	set_entity_type_data_size(type, sizeof(smoke_list));

	fn_create_local_entity[type] = create_local;
	install_client_server_create_functions(type);
	// destroy_local is installed in place of the bare free_effect, because the point arrays have
	// to be freed as well.
	install_lone_destroy_functions(type, destroy_local);

	install_int_value_functions(type, {INT_TYPE_SMOKE_TYPE, INT_TYPE_INFINITE_GENERATOR}, get_int, set_int);
	install_float_value_functions(type, {FLOAT_TYPE_FREQUENCY, FLOAT_TYPE_GENERATOR_LIFETIME, FLOAT_TYPE_SMOKE_LIFETIME,
		FLOAT_TYPE_WIDTH_ADJUSTMENT}, get_float, set_float);
	install_vec3d_functions(type, {VEC3D_TYPE_INITIAL_VELOCITY, VEC3D_TYPE_RELATIVE_POSITION}, get_vec3d, get_vec3d_ptr, set_vec3d);

	fn_draw_local_entity_3d_object[type] = draw_local;
	fn_pack_local_entity_data[type] = pack_local;
	fn_unpack_local_entity_data[type] = unpack_local;
	fn_update_client_server_entity[type][COMMS_MODEL_SERVER] = update_server;
	fn_update_client_server_entity[type][COMMS_MODEL_CLIENT] = update_client;
	// Registers the number of smoke types as the limit for values received under this type.
	set_received_int_value_limit(INT_TYPE_SMOKE_TYPE, NUM_SMOKE_TYPES);
}

void overload_smoke_list_message_responses(void)
{
	overload_effect_message_responses(ENTITY_TYPE_SMOKE_LIST);
	// Comes after the common effect responses, so that this handler is the one that stays in the
	// slot.
	fn_notify_local_entity[ENTITY_TYPE_SMOKE_LIST][UNLINK_PARENT] = response_to_unlink_parent;
}
