// The regen tables: which 3D objects are regeneration buildings, learnt from their
// sub-objects once each; and the type's installation, which starts them.

#include "engine/3d/3d_instances.h"
#include "engine/system/fatal.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/regen/regen.h"
#include "source/entity/system/entity.h"

namespace {

// Learns from a 3D object's sub-objects which class of regeneration building it is, and keeps each
// answer in an array indexed by object, so an instance is built only on the first question.
// install_regen_type registers the type's callbacks, marks both arrays as not known and hands the
// gunship search and switch to entity_comms_game. The lookups need that marking first, because
// zero-filled arrays would read as REGEN_NONE and as no marker.
enum
{
	REGEN_CLASS_NOT_KNOWN = 5,
	REGEN_MARKER_NOT_KNOWN = -1,
	LANDING_TYPE_NONE = 4,
	SUB_OBJECT_FIXED_WING_REGEN = 128,
	SUB_OBJECT_REGEN_MARKER = 129,
	SUB_OBJECT_HELICOPTER_REGEN = 130,
	SUB_OBJECT_GROUND_REGEN = 131,
	SUB_OBJECT_SECOND_REGEN_MARKER = 132,
};

// REGEN_CLASS_NOT_KNOWN, 5, lies just past the real classes 0 to 4, so an unlearnt entry can't
// pass for an answer.
int object_regen_class[OBJECT_3D_LAST];
int object_regen_marker[OBJECT_3D_LAST];

int valid_object(int object_3d_index)
{
	// Index 0 is refused along with the negatives and counts as no object.
	return object_3d_index > 0 && object_3d_index < OBJECT_3D_LAST;
}

int object_has_sub_object(object_3d_instance *instance, int id)
{
	object_3d_sub_object_search_data search = {};
	search.search_source = instance;
	search.sub_object_id = id;
	return find_object_3d_sub_object(&search) == SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND;
}

}  // namespace

void initialise_regen_tables(void)
{
	regen_landing_type[REGEN_NONE] = LANDING_FIXED_WING;
	regen_landing_type[REGEN_FIXED_WING] = LANDING_FIXED_WING;
	regen_landing_type[REGEN_HELICOPTER] = LANDING_HELICOPTER;
	regen_landing_type[REGEN_GROUND] = LANDING_GROUND;
	regen_landing_type[REGEN_SEA] = LANDING_SEA;
	regen_default_frequency = 600.0f;
	for (int i = 0; i < OBJECT_3D_LAST; i++)
	{
		object_regen_class[i] = REGEN_CLASS_NOT_KNOWN;
		object_regen_marker[i] = REGEN_MARKER_NOT_KNOWN;
	}
}

int get_object_regen_type(int object_3d_index, int *landing_type)
{
	// an index from a file outside the object table names no building
	if (!valid_object(object_3d_index))
	{
		if (landing_type)
			*landing_type = LANDING_TYPE_NONE;
		return REGEN_NONE;
	}
	// A reference, so the class learnt below lands in the array and later calls build no instance.
	int &cached = object_regen_class[object_3d_index];
	if (cached == REGEN_CLASS_NOT_KNOWN)
	{
		object_3d_instance *instance = create_object_3d_instance(object_3d_index);
		cached = REGEN_NONE;
		// the last one found wins
		if (object_has_sub_object(instance, SUB_OBJECT_FIXED_WING_REGEN))
			cached = REGEN_FIXED_WING;
		if (object_has_sub_object(instance, SUB_OBJECT_HELICOPTER_REGEN))
			cached = REGEN_HELICOPTER;
		// An object with sub-objects 128 and 131 is first set to REGEN_FIXED_WING and ends here as
		// REGEN_GROUND.
		if (object_has_sub_object(instance, SUB_OBJECT_GROUND_REGEN))
			cached = REGEN_GROUND;
		destroy_object_3d_instance(instance);
	}
	int landing;
	switch (cached)
	{
		case REGEN_NONE: landing = LANDING_TYPE_NONE; break;
		case REGEN_FIXED_WING: landing = LANDING_FIXED_WING; break;
		case REGEN_HELICOPTER: landing = LANDING_HELICOPTER; break;
		case REGEN_GROUND: landing = LANDING_GROUND; break;
		// The search above never yields REGEN_SEA, so that class would end here too.
		default: report_fatal_error("REGEN: unknown regen type"); landing = LANDING_TYPE_NONE; break;
	}
	if (landing_type)
		*landing_type = landing;
	return cached;
}

int get_object_regen_marker(int object_3d_index)
{
	if (!valid_object(object_3d_index))
		return 0;
	int &cached = object_regen_marker[object_3d_index];
	if (cached == REGEN_MARKER_NOT_KNOWN)
	{
		object_3d_instance *instance = create_object_3d_instance(object_3d_index);
		// Either marker is enough. The result is 0 or 1, distinct from the -1 of an unlearnt
		// entry.
		cached = object_has_sub_object(instance, SUB_OBJECT_REGEN_MARKER) || object_has_sub_object(instance, SUB_OBJECT_SECOND_REGEN_MARKER);
		destroy_object_3d_instance(instance);
	}
	return cached;
}

void install_regen_type(void)
{
	register_entity_type_master(overload_regen_functions, overload_regen_message_responses);
	initialise_regen_tables();
	entity_comms_game.find_free_gunship_of_type = find_free_gunship_of_type;
	// The lambda drops the int result, which the hook doesn't pass on.
	entity_comms_game.switch_player_to_gunship = [](entity *helicopter) { switch_player_to_gunship(helicopter); };
}
