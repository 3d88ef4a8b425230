// The entity drawing pass and the sound pass.

#include "source/entity/system/en_draw.h"

#include "engine/3d/3d_environment.h"
#include "engine/sound/sound_channels.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_debug.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_types.h"
#include "source/entity/system/en_update.h"
#include "source/entity/system/en_world.h"

namespace
{
// Debug markers are drawn within this of the viewpoint.
constexpr float DEBUG_MARKER_RANGE = 10000.0f;

// Both ends are inclusive: x1 equal to x2 still covers one column of sectors.
struct sector_rectangle
{
	int x1, z1, x2, z2;
};

int clamp(int v, int lo, int hi)
{
	return v < lo ? lo : v > hi ? hi : v;
}

// Turns the square around p into sector indices, each clamped to the map's limits. With a sector
// side of 2048, p.x = 5000 and range 3000, x runs from 2000 / 2048 = 0 to 8000 / 2048 = 3. The
// square is coarser than the range, so callers still measure the distance of each entity.
sector_rectangle get_sector_rectangle(const vec3d &p, float range)
{
	sector_rectangle r;
	r.x1 = clamp((int)(p.x - range) / world_sector_side, minimum_map_x_sector, maximum_map_x_sector);
	r.x2 = clamp((int)(p.x + range) / world_sector_side, minimum_map_x_sector, maximum_map_x_sector);
	r.z1 = clamp((int)(p.z - range) / world_sector_side, minimum_map_z_sector, maximum_map_z_sector);
	r.z2 = clamp((int)(p.z + range) / world_sector_side, minimum_map_z_sector, maximum_map_z_sector);
	return r;
}

// The result can be null, and the loops that call this skip such a sector.
entity *get_sector(int x, int z)
{
	return get_local_raw_sector_entity(x, z);
}

// Each sector of the grid within range of p (clamped to the map), z outer, x inner.
template <typename visit_sector>
void for_each_sector_in_range(vec3d p, float range, visit_sector visit)
{
	// The rectangle is found by dividing by the sector side, so a side of 0 must stop here.
	if (world_sector_side <= 0)
		return;
	// p is a copy, so moving it onto the map leaves the caller's position as it was; the distance
	// tests in the visitors use that unmoved position.
	bound_position_to_map_area(&p);
	sector_rectangle r = get_sector_rectangle(p, range);
	for (int z = r.z1; z <= r.z2; z++)
		for (int x = r.x1; x <= r.x2; x++)
			if (entity *sector = get_sector(x, z))
				visit(sector);
}

float range_to(entity *en, const vec3d *from)
{
	vec3d position;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
	return get_approx_3d_range(from, &position);
}

// A sound hanging directly from the session is heard without regard to distance, so the sound pass
// must not stop its channel for being out of range. Without a session the answer is false.
bool is_session_sound(entity *owner)
{
	return session_entity && get_local_entity_parent(owner, LIST_TYPE_SPECIAL_EFFECT) == session_entity;
}
}

// Entities pass through tests in order of cost: a table comparison for a drawing hook, then the
// measured distance against the far clip distance, then the limit of the entity itself. The
// measured distance is handed on to the hook.
void insert_local_entities_into_3d_scene(const viewpoint *vp)
{
	float range = active_3d_environment->far_clip_distance;
	for_each_sector_in_range(vp->position, range, [&](entity *sector) {
		for (entity *en = get_local_entity_first_child(sector, LIST_TYPE_SECTOR); en; en = get_local_entity_child_succ(en, LIST_TYPE_SECTOR))
		{
			if (!get_local_entity_3d_draw_overloaded(en))
				continue;
			float d = range_to(en, &vp->position);
			// Written as a negated less-than so that a distance that is not a number is rejected
			// too.
			if (!(d < range))
				continue;
			// The flag replaces only the entity's own limit; the far clip test above still holds.
			// With a far clip of 5000, an entity at 5500 is left out although the fixed range is
			// 6000.
			float limit = entity_fixed_draw_range_flag ? ENTITY_FIXED_DRAW_RANGE
													 : get_local_entity_float_value(en, FLOAT_TYPE_MAX_3D_OBJECT_VISUAL_RANGE);
			if (!(d < limit))
				continue;
			draw_local_entity_3d_object(en, d);
			// The mark stays until clear_local_entities_drawn_flags resets it, so that call
			// belongs between frames.
			set_local_entity_int_value(en, INT_TYPE_OBJECT_DRAWN_ONCE_THIS_FRAME, 1);
		}
	});
	draw_debug_3d_objects(vp, DEBUG_MARKER_RANGE);
	draw_debug_3d_lines(vp, DEBUG_MARKER_RANGE);
}

// Walks the update entity's list rather than the sectors, so it reaches the entities on that list
// wherever they are.
void clear_local_entities_drawn_flags(void)
{
	entity *update = get_update_entity();
	if (!update)
		return;
	for (entity *en = get_local_entity_first_child(update, LIST_TYPE_UPDATE); en; en = get_local_entity_child_succ(en, LIST_TYPE_UPDATE))
		set_local_entity_int_value(en, INT_TYPE_OBJECT_DRAWN_ONCE_THIS_FRAME, 0);
}

// Takes the lower corner first: if x1 falls in a higher sector than x2, the loop has nothing to
// visit. The sectors of both corners are included, and whole sectors are drawn, so entities
// slightly outside the rectangle can appear.
void draw_local_entities_on_map(float x1, float z1, float x2, float z2)
{
	if (world_sector_side <= 0)
		return;
	int sx1 = (int)x1 / world_sector_side, sz1 = (int)z1 / world_sector_side;
	int sx2 = (int)x2 / world_sector_side, sz2 = (int)z2 / world_sector_side;
	for (int z = sz1; z <= sz2; z++)
		for (int x = sx1; x <= sx2; x++)
			if (entity *sector = get_sector(x, z))
				for (entity *en = get_local_entity_first_child(sector, LIST_TYPE_SECTOR); en;
					 en = get_local_entity_child_succ(en, LIST_TYPE_SECTOR))
					draw_local_entity_on_map(en);
}

void update_local_entity_sound_effects(const vec3d *listener)
{
	// Returning here also skips the clearing of channels at the end, so while sound is paused the
	// channels and their owners' data stay as they are.
	if (!get_sound_enabled() || get_sound_paused())
		return;
	update_sound_channels();

	// Session sounds are passed distance 0, as if they were at the listener.
	if (session_entity)
		for (entity *child = get_local_entity_first_child(session_entity, LIST_TYPE_SPECIAL_EFFECT); child;
			 child = get_local_entity_child_succ(child, LIST_TYPE_SPECIAL_EFFECT))
			update_local_entity_sound_effect(child, listener, 0.0f);

	const float range = entity_sound_range;
	for_each_sector_in_range(*listener, range, [&](entity *sector) {
		for (entity *c = get_local_entity_first_child(sector, LIST_TYPE_SPECIAL_EFFECT); c; c = get_local_entity_child_succ(c, LIST_TYPE_SPECIAL_EFFECT))
		{
			float d = range_to(c, listener);
			if (d < range)
				update_local_entity_sound_effect(c, listener, d);
		}
		// Sounds attached to an entity are placed by that entity: its distance is measured once
		// and given to each of its sound effects.
		for (entity *e = get_local_entity_first_child(sector, LIST_TYPE_SECTOR); e; e = get_local_entity_child_succ(e, LIST_TYPE_SECTOR))
		{
			if (!get_local_entity_int_value(e, INT_TYPE_SOUND_LIST_VALID))
				continue;
			float d = range_to(e, listener);
			if (!(d < range))
				continue;
			for (entity *c = get_local_entity_first_child(e, LIST_TYPE_SPECIAL_EFFECT); c; c = get_local_entity_child_succ(c, LIST_TYPE_SPECIAL_EFFECT))
				if (c->type == ENTITY_TYPE_SOUND_EFFECT)
					update_local_entity_sound_effect(c, listener, d);
		}
	});

	// Channels that finished, or whose owner went out of range, go.
	sound_channel *channel = get_first_sound_channel();
	while (channel)
	{
		// The successor is fetched first because the channel may be destroyed below.
		sound_channel *next = get_next_sound_channel(channel);
		entity *owner = static_cast<entity *>(get_sound_channel_owner(channel));
		// The limit here is inclusive while the updates above need a distance below the range, so
		// an owner exactly at the range gets no update but keeps its channel. A channel without an
		// owner goes only when it stops playing.
		bool reap = false;
		if (!is_sound_channel_playing(channel))
			reap = true;
		else if (owner && !is_session_sound(owner) && !(range_to(owner, listener) <= range))
			reap = true;
		if (reap)
		{
			// The channel and the owner's sound data go together, so that the owner does not keep
			// data for a channel that no longer exists.
			destroy_sound_channel(channel);
			if (owner)
				set_local_entity_ptr_value(owner, PTR_TYPE_SOUND_EFFECT_DATA, nullptr);
		}
		channel = next;
	}
}

// Channels without an owner are left playing. As in the sound pass, the successor is read before
// the channel is destroyed.
void stop_local_entity_sound_channels(void)
{
	sound_channel *channel = get_first_sound_channel();
	while (channel)
	{
		sound_channel *next = get_next_sound_channel(channel);
		if (entity *owner = static_cast<entity *>(get_sound_channel_owner(channel)))
		{
			destroy_sound_channel(channel);
			set_local_entity_ptr_value(owner, PTR_TYPE_SOUND_EFFECT_DATA, nullptr);
		}
		channel = next;
	}
}
