// Texture animations: the fixed table, an instance's own frames and how they reach the
// table before a draw, and frames chosen by a fraction.

#include "tests/objects/object_fixture.h"

#include "engine/3d/3d_texture_animations.h"

namespace {

// Scene 7 carries three animations and scene 8 none, so the tests can compare an instance that has
// frames of its own with one that has no frame array at all.
struct texture_animation_fixture : object_fixture
{
	object_3d_instance *instance = nullptr;

	void SetUp() override
	{
		object_fixture::SetUp();
		objects = {make_box_object(-1, 1, -1, 1, -1, 1)};
		file_scene s = make_scene(7, 1);
		// The order here fixes the slots in an instance's texture_animation_frames: animation 0 is
		// slot 0, 14 is slot 1 and 23 is slot 2. The tests index by slot but call the functions by
		// animation number.
		s.texture_animations = {0, 14, 23};
		scenes = {s, make_scene(8, 1)};
		load();
		instance = create_object_3d_instance(7);
	}
	void TearDown() override
	{
		destroy_object_3d_instance(instance);
		object_fixture::TearDown();
	}
};

}  // namespace

TEST(TextureAnimations, TheTableRunsThroughConsecutiveBankTextures)
{
	struct row
	{
		int animation, frames, first;
	} rows[] = {{0, 10, 1164}, {4, 10, 1164}, {5, 10, 1061}, {12, 1, 735}, {14, 6, 712}, {23, 5, 779}, {33, 3, 1266}, {37, 10, 1184}};
	for (const row &r : rows)
	{
		EXPECT_EQ(get_texture_animation_frame_count(r.animation), r.frames) << r.animation;
		EXPECT_EQ(texture_animations[r.animation].textures[0], r.first) << r.animation;
		// Frames take consecutive texture numbers, so animation 14, with 6 frames from 712, ends
		// at 717.
		EXPECT_EQ(texture_animations[r.animation].textures[r.frames - 1], r.first + r.frames - 1) << r.animation;
		// A zero follows the last frame, so the array needs room for one entry more than the
		// longest animation.
		EXPECT_EQ(texture_animations[r.animation].textures[r.frames], 0) << r.animation;
	}
	EXPECT_EQ(texture_animations[23].textures[4], 783);
}

TEST_F(texture_animation_fixture, FramesAreSetWithinTheAnimationOnly)
{
	EXPECT_EQ(set_object_3d_texture_animation_frame(instance, 0, 9), 1);
	EXPECT_EQ(instance->texture_animation_frames[0], 9);
	// Ten frames allow 0 to 9, so 10 is the first value refused. A refused call returns 0 and
	// leaves the stored 9 untouched.
	EXPECT_EQ(set_object_3d_texture_animation_frame(instance, 0, 10), 0);
	EXPECT_EQ(set_object_3d_texture_animation_frame(instance, 0, -1), 0);
	EXPECT_EQ(instance->texture_animation_frames[0], 9);
	// not used by the scene
	EXPECT_EQ(set_object_3d_texture_animation_frame(instance, 5, 1), 0);
	EXPECT_EQ(advance_object_3d_texture_animation_frame(instance, 5), 0);
	EXPECT_EQ(instance->texture_animation_frames[1], 0);
	EXPECT_EQ(instance->texture_animation_frames[2], 0);
}

TEST_F(texture_animation_fixture, AdvancingWrapsToTheFirstFrame)
{
	// Animation 14 has six frames: five steps from 0 reach the last one, 5, and the sixth returns
	// to 0.
	for (int i = 0; i < 5; i++)
		EXPECT_EQ(advance_object_3d_texture_animation_frame(instance, 14), 1);
	EXPECT_EQ(instance->texture_animation_frames[1], 5);
	advance_object_3d_texture_animation_frame(instance, 14);
	EXPECT_EQ(instance->texture_animation_frames[1], 0);
}

TEST_F(texture_animation_fixture, EachInstanceShowsItsOwnFramesWhenApplied)
{
	// Both instances share one table with a single current frame per animation, so each must be
	// applied just before its own draw. Animation 23 starts at 779, so frames 4 and 1 give 783 and
	// 780.
	object_3d_instance *other = create_object_3d_instance(7);
	set_object_3d_texture_animation_frame(instance, 23, 4);
	set_object_3d_texture_animation_frame(other, 23, 1);
	texture_animations[5].current_frame = 3;   // not in the scene: left alone

	apply_object_3d_instance_texture_animations(instance);
	EXPECT_EQ(get_texture_animation_current_texture(23), 783);
	apply_object_3d_instance_texture_animations(other);
	EXPECT_EQ(get_texture_animation_current_texture(23), 780);
	EXPECT_EQ(texture_animations[5].current_frame, 3);
	destroy_object_3d_instance(other);

	// a scene without animations has no frames and applies nothing
	object_3d_instance *plain = create_object_3d_instance(8);
	EXPECT_EQ(plain->texture_animation_frames, nullptr);
	apply_object_3d_instance_texture_animations(plain);
	EXPECT_EQ(set_object_3d_texture_animation_frame(plain, 0, 1), 0);
	destroy_object_3d_instance(plain);
	// The table is global and outlives the fixture, so the frame changed above is put back for
	// later tests.
	texture_animations[5].current_frame = 0;
}

TEST_F(texture_animation_fixture, AFractionPicksTheFrameOfEveryAnimationOfTheScene)
{
	const struct
	{
		float fraction;
		// The expected frame is the fraction times the last frame index, rounded down. At 0.99
		// that is 8.91, 4.95 and 3.96, giving 8, 4 and 3; only 1.0 reaches the last frames.
		int frame_0, frame_14, frame_23;
	} cases[] = {{0.0f, 0, 0, 0}, {0.5f, 4, 2, 2}, {0.99f, 8, 4, 3}, {1.0f, 9, 5, 4}};
	for (const auto &c : cases)
	{
		set_object_3d_scene_texture_animations(7, c.fraction);
		EXPECT_EQ(texture_animations[0].current_frame, c.frame_0) << c.fraction;
		EXPECT_EQ(texture_animations[14].current_frame, c.frame_14) << c.fraction;
		EXPECT_EQ(texture_animations[23].current_frame, c.frame_23) << c.fraction;
	}
	set_object_3d_scene_texture_animations(7, 0.0f);
}
