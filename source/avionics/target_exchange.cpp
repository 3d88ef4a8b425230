// The exchange of target lists between players: what the player's gunship offers to
// another player's request, and what it takes from an answer. An answer comes from a
// peer and may name anything.

#include "engine/system/fatal.h"
#include "source/avionics/targets.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/entity.h"

int dropped_exchanged_gunship_targets;

namespace
{
constexpr float list_range_squared = gunship_target_list_range * gunship_target_list_range;

float get_squared_range(entity *a, entity *b)
{
	vec3d pa, pb;
	get_local_entity_vec3d(a, VEC3D_TYPE_POSITION, &pa);
	get_local_entity_vec3d(b, VEC3D_TYPE_POSITION, &pb);
	const float dx = pb.x - pa.x, dy = pb.y - pa.y, dz = pb.z - pa.z;
	return dx * dx + dy * dy + dz * dz;
}

// An entity near the source that the gunship's list offers to other players.
int check_offered_target(entity *en, entity *source)
{
	return get_local_entity_int_value(en, INT_TYPE_IDENTIFY_MOBILE) && get_squared_range(en, source) < list_range_squared;
}
}

int count_gunship_targets_near(entity *source)
{
	entity *gunship = get_gunship_entity();
	// the requester comes from a peer's message
	if (!gunship || !source || get_local_entity_type(source) == ENTITY_TYPE_UNKNOWN)
		return 0;
	int count = 0;
	for (entity *en = get_local_entity_first_child(gunship, LIST_TYPE_GUNSHIP_TARGET); en; en = get_local_entity_child_succ(en, LIST_TYPE_GUNSHIP_TARGET))
		count += check_offered_target(en, source);
	return count < max_exchanged_gunship_targets ? count : max_exchanged_gunship_targets;
}

int get_gunship_target_near(entity *source, int depth)
{
	entity *gunship = get_gunship_entity();
	int seen = 0;
	for (entity *en = gunship && source ? get_local_entity_first_child(gunship, LIST_TYPE_GUNSHIP_TARGET) : nullptr; en;
		 en = get_local_entity_child_succ(en, LIST_TYPE_GUNSHIP_TARGET))
		if (check_offered_target(en, source) && seen++ == depth)
			return get_local_entity_index(en);
	report_fatal_error("Cannot find valid gunship target (count = %d, depth = %d)", seen, depth);
	return -1;
}

// A peer's list may name anything: only live entities that can be gunship targets,
// within the list range of a live sender, are taken.
void add_gunship_target_by_index(entity *sender, int index)
{
	entity *gunship = get_gunship_entity();
	entity *en = get_local_entity_safe_ptr(index);
	if (!gunship || !en || en == gunship || !sender || get_local_entity_type(sender) == ENTITY_TYPE_UNKNOWN ||
		!get_entity_type_list_link_served(get_local_entity_type(en), LIST_TYPE_GUNSHIP_TARGET))
	{
		dropped_exchanged_gunship_targets++;
		return;
	}
	if (get_local_entity_parent(en, LIST_TYPE_GUNSHIP_TARGET))
		return;
	if (!get_local_entity_int_value(en, INT_TYPE_ALIVE) || get_squared_range(sender, en) >= list_range_squared)
	{
		dropped_exchanged_gunship_targets++;
		return;
	}
	insert_local_entity_into_parents_child_list(en, LIST_TYPE_GUNSHIP_TARGET, gunship, nullptr);
}
