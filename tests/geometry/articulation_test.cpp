// Moving parts of entities: articulation states and their orders, the cyclic step,
// operations on every sub-object of one type, and identification digits.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/3d/3d_texture_animations.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/comms/comms.h"
#include "source/entity/system/en_3d_objects.h"
#include "tests/geometry/geometry_world.h"

namespace {

// Checks the articulation state functions and the operations that pose, show, scale, turn and find
// the sub-objects of one type. The plain tests feed rows of numbers straight to the state
// functions; the fixture tests build the geometry world, hold one instance of the parts shape and
// read its sub-objects after each call. A state of 0 is closed, 1 to 2 opening, 2 open and 3 to 4
// closing; entity orders write it and the animation turns it into a fraction. Shapes must be
// loaded before the instance is created, and the instance is destroyed before they are released.
struct articulation_test : ::testing::Test
{
	object_3d_instance *instance = nullptr;

	void SetUp() override
	{
		set_fatal_errors_throw(true);
		load_geometry_shapes();
		start_geometry_world(2, 2, 1024);
		// The frame time is shared by all tests in the process, so it is set here and not taken
		// from whichever test ran before.
		set_delta_time(1.0f);
		instance = create_object_3d_instance(SHAPE_PARTS);
	}
	void TearDown() override
	{
		destroy_object_3d_instance(instance);
		end_geometry_world();
		deinitialise_3d_objects();
		set_fatal_errors_throw(false);
	}

	// The index counts from 0 among the sub-objects of that type, so part(PART_DOOR, 1) is the
	// door standing at y 5. The pointer belongs to the instance and is gone after TearDown.
	object_3d_sub_object_instance *part(int type, int index)
	{
		object_3d_sub_object_search_data search;
		EXPECT_TRUE(find_sub_object_type(instance, type, index, &search));
		return search.result_sub_object;
	}
};

// The level shares the flags word with the visible bit, so it has to be masked out before the
// shift.
int level_of(const object_3d_sub_object_instance *s)
{
	return (s->flags & SUB_OBJECT_INSTANCE_ALPHA_MASK) >> SUB_OBJECT_INSTANCE_ALPHA_SHIFT;
}

}  // namespace

// Reversing a moving part gives 5 minus the state, which keeps the pose: 1.25 is a quarter open,
// and 3.75 is three quarters through closing, again a quarter open. An order in the direction the
// part already moves leaves the state as it is.
TEST(ArticulationState, OrdersTurnAPartRoundAtTheSamePose)
{
	struct row
	{
		float state, opened, closed;
	} rows[] = {
		{0.0f, 1.0f, 0.0f},
		{1.0f, 1.0f, 0.0f},     // an opening that has not moved is closed at once
		{1.25f, 1.25f, 3.75f},
		{2.0f, 2.0f, 3.0f},
		{3.25f, 1.75f, 3.25f},
		{3.0f, 2.0f, 3.0f},
	};
	for (const row &r : rows)
	{
		EXPECT_FLOAT_EQ(open_articulation_state(nullptr, r.state), r.opened) << r.state;
		EXPECT_FLOAT_EQ(close_articulation_state(nullptr, r.state), r.closed) << r.state;
	}
}

TEST(ArticulationState, StepsEndOpenOrClosedAndReportTheStageStepped)
{
	// With half a second a frame, a rate of 1.0 steps by 0.5: 1.9 would reach 2.4 and stops at 2,
	// 3.9 would reach 4.4 and becomes 0. The stage returned is the one before the step, so the
	// first row reports 1 although it ends at 2. The resting states 0 and 2 do not move.
	set_delta_time(0.5f);
	struct row
	{
		float state, rate, after;
		int stage;
	} rows[] = {
		{1.9f, 1.0f, 2.0f, 1},
		{3.9f, 1.0f, 0.0f, 3},
		{1.2f, 0.4f, 1.4f, 1},
		{3.2f, 0.4f, 3.4f, 3},
		{0.0f, 1.0f, 0.0f, 0},
		{2.0f, 1.0f, 2.0f, 2},
	};
	for (const row &r : rows)
	{
		float state = r.state;
		EXPECT_EQ(animate_articulation_state(nullptr, &state, r.rate), r.stage) << r.state;
		EXPECT_FLOAT_EQ(state, r.after) << r.state;
	}
	set_delta_time(1.0f);
}

// Whole turns are dropped, but a sum that lands on a whole turn stays at 1 instead of becoming 0:
// 0.5 + 2.5 = 3.0 gives 1.0, while 0.25 + 3.5 = 3.75 gives 0.75.
TEST(ArticulationState, CyclicStateWrapsIntoOneTurnKeepingOne)
{
	set_delta_time(1.0f);
	struct row
	{
		float state, rate, after;
	} rows[] = {
		{0.9f, 0.3f, 0.2f},
		{0.5f, 0.5f, 1.0f},
		{0.5f, 2.5f, 1.0f},
		{0.25f, 3.5f, 0.75f},
		{0.1f, 0.2f, 0.3f},
	};
	for (const row &r : rows)
	{
		float state = r.state;
		EXPECT_EQ(advance_cyclic_state(nullptr, &state, r.rate), 1);
		EXPECT_NEAR(state, r.after, 1e-6f) << r.state << " + " << r.rate;
	}
	// a huge step ends at once, inside one turn
	float state = 0.5f;
	// Floats near 3.0e9 lie 256 apart, so the starting 0.5 is lost in the sum and only the range
	// can be checked. Taking off one turn at a time would not even change such a value.
	advance_cyclic_state(nullptr, &state, 3.0e9f);
	EXPECT_GE(state, 0.0f);
	EXPECT_LE(state, 1.0f);
}

TEST_F(articulation_test, EntityOrdersSetTheStateAndNotifyTheEntity)
{
	entity *helicopter = create_geometry_entity(ENTITY_TYPE_HELICOPTER, SHAPE_AIRCRAFT, {100, 100, 100});
	geometry_entity_data *d = get_geometry_data(helicopter);
	open_entity_loading_doors(helicopter);
	EXPECT_EQ(d->loading_doors, 1.0f);
	EXPECT_EQ(d->articulate_messages[0], 1);
	// The test plays the finished opening by hand, since nothing animates the state here; closing
	// from 2 then gives 3, the start of the closing stage.
	d->loading_doors = 2.0f;
	close_entity_loading_doors(helicopter);
	EXPECT_EQ(d->loading_doors, 3.0f);
	EXPECT_EQ(d->articulate_messages[0], 2);

	lower_entity_undercarriage(helicopter);
	EXPECT_EQ(d->undercarriage, 1.0f);
	// The undercarriage was ordered down but has not moved from 1.0, so raising it goes straight
	// to 0. The message is still sent, which makes two.
	raise_entity_undercarriage(helicopter);
	EXPECT_EQ(d->undercarriage, 0.0f);
	EXPECT_EQ(d->articulate_messages[1], 2);

	activate_entity_weapon_system(helicopter);
	EXPECT_EQ(d->weapon_system, 1.0f);
	d->weapon_system = 2.0f;
	deactivate_entity_weapon_system(helicopter);
	EXPECT_EQ(d->weapon_system, 3.0f);
	EXPECT_EQ(d->articulate_messages[0] + d->articulate_messages[1], 4);   // the weapon system sends nothing
}

TEST_F(articulation_test, OnAClientTheDoorsWaitForTheServerButTheWeaponSystemMovesAtOnce)
{
	entity *helicopter = create_geometry_entity(ENTITY_TYPE_HELICOPTER, SHAPE_AIRCRAFT, {100, 100, 100});
	geometry_entity_data *d = get_geometry_data(helicopter);
	// From here float values set through the client-server table go to the client function. The
	// door and undercarriage orders leave the local state at 0 but still notify the entity once
	// each, while the weapon system's state changes locally.
	set_comms_model(COMMS_MODEL_CLIENT);
	open_entity_loading_doors(helicopter);
	lower_entity_undercarriage(helicopter);
	activate_entity_weapon_system(helicopter);
	// The model is global, so it is put back before TearDown destroys the entities.
	set_comms_model(COMMS_MODEL_SERVER);
	EXPECT_EQ(d->loading_doors, 0.0f);
	EXPECT_EQ(d->undercarriage, 0.0f);
	EXPECT_EQ(d->articulate_messages[0], 1);
	EXPECT_EQ(d->articulate_messages[1], 1);
	EXPECT_EQ(d->weapon_system, 1.0f);
}

TEST_F(articulation_test, AShipTakesNoLoadingDoorOpenOrderButCloses)
{
	entity *ship = create_geometry_entity(ENTITY_TYPE_SHIP_VEHICLE, SHAPE_AIRCRAFT, {100, 0, 100});
	geometry_entity_data *d = get_geometry_data(ship);
	// The open order is dropped whole: neither the state nor the message count changes. Closing
	// has no such exception, so a state of 2 still becomes 3.
	open_entity_loading_doors(ship);
	EXPECT_EQ(d->loading_doors, 0.0f);
	EXPECT_EQ(d->articulate_messages[0], 0);
	d->loading_doors = 2.0f;
	close_entity_loading_doors(ship);
	EXPECT_EQ(d->loading_doors, 3.0f);
	EXPECT_EQ(d->articulate_messages[0], 1);
}

TEST_F(articulation_test, SubObjectsOfATypeAreFoundCountedAndFoundBelowOthers)
{
	EXPECT_EQ(count_sub_object_type(instance, PART_DOOR), 2);
	EXPECT_EQ(count_sub_object_type(instance, PART_TARGET), 1);
	EXPECT_EQ(count_sub_object_type(instance, 99), 0);

	object_3d_sub_object_search_data first, second, handle;
	ASSERT_TRUE(find_sub_object_type(instance, PART_DOOR, 0, &first));
	ASSERT_TRUE(find_sub_object_type(instance, PART_DOOR, 1, &second));
	EXPECT_NE(first.result_sub_object, second.result_sub_object);
	// Two doors have indices 0 and 1, so 2 and -1 both fail. The result argument may be null when
	// only the answer matters.
	EXPECT_FALSE(find_sub_object_type(instance, PART_DOOR, 2, nullptr));
	EXPECT_FALSE(find_sub_object_type(instance, PART_DOOR, -1, nullptr));
	EXPECT_TRUE(find_sub_object_type_below(&first, PART_DOOR_HANDLE, 0, &handle));
	EXPECT_EQ(handle.result_sub_object->link.parent, &first.result_sub_object->link);
	EXPECT_FALSE(find_sub_object_type_below(&second, PART_DOOR_HANDLE, 0, nullptr));
}

TEST_F(articulation_test, AnimationPosesEverySubObjectOfTheTypeAndSetsItsLevel)
{
	// Halfway between the door's two keys x goes from 0 to 2 and the heading from 0 to 0.5. The
	// second door keeps its own y of 5, which shows that each door uses its own keys.
	EXPECT_EQ(animate_sub_object_type(instance, PART_DOOR, 0.5f), 1);
	for (int i = 0; i < 2; i++)
	{
		object_3d_sub_object_instance *door = part(PART_DOOR, i);
		EXPECT_NEAR(door->position.x, 2.0f, 1e-4f) << i;
		EXPECT_NEAR(door->heading, 0.5f, 1e-4f) << i;
		EXPECT_EQ(level_of(door), 127) << i;
		EXPECT_TRUE(door->flags & SUB_OBJECT_INSTANCE_VISIBLE) << i;
	}
	EXPECT_NEAR(part(PART_DOOR, 1)->position.y, 5.0f, 1e-4f);
	EXPECT_EQ(animate_sub_object_type(instance, 99, 0.5f), 0);
	EXPECT_EQ(animate_sub_object_type_checked(nullptr, PART_DOOR, 0.5f), 0);
	EXPECT_EQ(animate_sub_object_type_checked(instance, PART_DOOR, 1.0f), 1);
	EXPECT_NEAR(part(PART_DOOR, 0)->position.x, 4.0f, 1e-4f);
	// The level does not follow the position to its end: it is 127 at half way and 0 at the full
	// fraction.
	EXPECT_EQ(level_of(part(PART_DOOR, 0)), 0);
}

// The fraction is the state less 1 while opening and 4 less the state while closing: 1.25 gives
// 0.25 and x 1, 3.25 gives 0.75 and x 3.
TEST_F(articulation_test, ArticulationStatesShowTheirStagesFraction)
{
	struct row
	{
		float state, x;
	} rows[] = {{0.0f, 0.0f}, {1.25f, 1.0f}, {2.0f, 4.0f}, {3.25f, 3.0f}};
	for (const row &r : rows)
	{
		EXPECT_EQ(animate_sub_object_type_articulation(instance, PART_DOOR, r.state), 1);
		EXPECT_NEAR(part(PART_DOOR, 0)->position.x, r.x, 1e-4f) << r.state;
	}
	EXPECT_EQ(animate_sub_object_type_articulation(nullptr, PART_DOOR, 2.0f), 0);
}

TEST_F(articulation_test, VisibilityScaleAndRotationReachEverySubObjectOfTheType)
{
	object_3d_sub_object_instance *a = part(PART_DOOR, 0), *b = part(PART_DOOR, 1);
	// Kept to show that hiding a sub-object clears its visible bit without disturbing the level in
	// the same flags word.
	const int level = level_of(a);
	EXPECT_EQ(set_sub_object_type_visible(instance, PART_DOOR, 2), 1);   // bit 0 of 2 is clear
	EXPECT_FALSE(a->flags & SUB_OBJECT_INSTANCE_VISIBLE);
	EXPECT_FALSE(b->flags & SUB_OBJECT_INSTANCE_VISIBLE);
	EXPECT_EQ(level_of(a), level);
	EXPECT_EQ(set_sub_object_type_visible(instance, 99, 1), 0);

	const vec3d scale = {2, 3, 4};
	EXPECT_EQ(set_sub_object_type_scale(instance, PART_DOOR, &scale), 1);
	EXPECT_EQ(b->scale.y, 3.0f);

	EXPECT_EQ(set_sub_object_type_rotation(instance, PART_DOOR, 6.0f, 1.0f, -1.0f), 1);
	const vec3d increments = {0.5f, 0.25f, 0.0f};
	EXPECT_EQ(rotate_sub_object_type(instance, PART_DOOR, &increments), 1);
	// The heading wraps at a full turn: 6.0 + 0.5 = 6.5, less 2 pi, is 0.2168147.
	EXPECT_NEAR(a->heading, 0.2168147f, 1e-5f);
	EXPECT_NEAR(b->pitch, 1.25f, 1e-6f);
	EXPECT_NEAR(b->roll, -1.0f, 1e-6f);

	EXPECT_EQ(set_sub_object_type_visible_and_rotate(instance, PART_DOOR, 1, &increments), 1);
	EXPECT_TRUE(a->flags & SUB_OBJECT_INSTANCE_VISIBLE);
	EXPECT_NEAR(a->heading, 0.7168147f, 1e-5f);
	EXPECT_EQ(set_sub_object_type_visible_and_rotate(instance, 99, 1, &increments), 0);
	// Rotating reports 1 even when no sub-object has the type, unlike the visibility, scale and
	// fraction calls, which report 0.
	EXPECT_EQ(rotate_sub_object_type(instance, 99, &increments), 1);
}

TEST_F(articulation_test, RotationFractionRunsBetweenTheDefinitionsLimits)
{
	// Each angle is its lower limit plus 0.75 of its range: heading -1 + 0.75 * 2 = 0.5, pitch 0 +
	// 0.75 * 0.5 = 0.375. The shape sets no roll limits, and the roll stays 0.
	EXPECT_EQ(set_sub_object_type_rotation_fraction(instance, PART_ROTOR, 0.75f), 1);
	object_3d_sub_object_instance *rotor = part(PART_ROTOR, 0);
	EXPECT_NEAR(rotor->heading, 0.5f, 1e-6f);
	EXPECT_NEAR(rotor->pitch, 0.375f, 1e-6f);
	EXPECT_NEAR(rotor->roll, 0.0f, 1e-6f);
	EXPECT_EQ(set_sub_object_type_rotation_fraction(instance, 99, 0.5f), 0);
}

TEST_F(articulation_test, OffsetIsTheWorldPositionLessTheInstances)
{
	instance->position = {100, 50, 200};
	get_3d_transformation_matrix(instance->attitude, (float)M_PI / 2.0f, 0.0f, 0.0f);
	vec3d offset = {-7, -7, -7};
	object_3d_sub_object_search_data search;
	ASSERT_EQ(get_sub_object_type_offset(instance, PART_TARGET, 0, &offset, &search), 1);
	EXPECT_NEAR(offset.x, 2.0f, 1e-4f);   // (1, 8, 2) turned a quarter
	EXPECT_NEAR(offset.y, 8.0f, 1e-4f);
	EXPECT_NEAR(offset.z, -1.0f, 1e-4f);
	EXPECT_EQ(search.sub_object_id, PART_TARGET);
	// There is only one target, so index 1 fails and must leave the offset from the call before
	// untouched.
	EXPECT_EQ(get_sub_object_type_offset(instance, PART_TARGET, 1, &offset, nullptr), 0);
	EXPECT_NEAR(offset.x, 2.0f, 1e-4f);
}

TEST_F(articulation_test, DigitsAreTheSameNumberForTheSameIndexWithLeadingZeros)
{
	entity *helicopter = create_geometry_entity(ENTITY_TYPE_HELICOPTER, SHAPE_PARTS, {100, 100, 100});
	get_geometry_data(helicopter)->instance = instance;
	// animation 5 is not the shape's: two digits
	set_entity_sub_object_number_digits(helicopter, PART_DIGIT_A, PART_DIGIT_B, 5, PART_DIGIT_A, 38);
	// The number is worked out again from the entity's index, in unsigned arithmetic so that the
	// product wraps. Two digits take it modulo 100; a number of 42, say, puts frame 4 on the first
	// animation and 2 on the second.
	const unsigned index = (unsigned)get_local_entity_index(helicopter);
	int expected = (int)(((index * 1103515245u + 12345u) >> 16) & 0x7fff) % 100;
	if (expected == 0)
		expected = 1;
	EXPECT_EQ(instance->texture_animation_frames[0], expected / 10);
	EXPECT_EQ(instance->texture_animation_frames[1], expected % 10);

	// an absent first animation leaves the frames alone
	instance->texture_animation_frames[0] = 7;
	set_entity_sub_object_number_digits(helicopter, 38, PART_DIGIT_B, 38, 38, 38);
	set_entity_sub_object_number_digits(helicopter, 5, PART_DIGIT_B, 38, 38, 38);
	EXPECT_EQ(instance->texture_animation_frames[0], 7);
	// With the instance detached the same call must simply return, as there are no frames to
	// write.
	get_geometry_data(helicopter)->instance = nullptr;
	set_entity_sub_object_number_digits(helicopter, PART_DIGIT_A, PART_DIGIT_B, 38, 38, 38);
}

TEST_F(articulation_test, ZeroShowsAsOne)
{
	// the first free index whose number is a multiple of a hundred shows 01 on two digits
	int index = 10;
	// Starting at 10 keeps clear of the four sector entities the world has already created. The
	// check after the loop makes sure that the index fits the 1024 entities.
	while ((((unsigned)index * 1103515245u + 12345u) >> 16 & 0x7fff) % 100 != 0)
		index++;
	ASSERT_LT(index, 1024);
	entity *en = create_local_entity(ENTITY_TYPE_OBJECT, index, ENTITY_ATTR_END);
	get_geometry_data(en)->instance = instance;
	set_entity_sub_object_number_digits(en, PART_DIGIT_A, PART_DIGIT_B, 38, 38, 38);
	EXPECT_EQ(instance->texture_animation_frames[0], 0);
	EXPECT_EQ(instance->texture_animation_frames[1], 1);
	get_geometry_data(en)->instance = nullptr;
}
