// The entity drawing pass and the sound pass: the sectors visited around the viewpoint
// (clamped to the map), the visual-range tests with and without the fixed draw range,
// the drawn-once flags, the session-wide and sector sounds, and the reaping of finished
// and far channels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "engine/3d/3d_environment.h"
#include "engine/platform/audio.h"
#include "engine/sound/sound_channels.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/system/en_draw.h"
#include "tests/entity/entity_fixture.h"

namespace
{
// Sector and special-effect lists of the tests' own: children in order, and parents.
std::map<std::pair<entity *, int>, std::vector<entity *>> children;
// The reverse of children. child_succ needs both maps to step along a list, so join writes the two
// together.
std::map<std::pair<entity *, int>, entity *> parents;
// Sector entities by (x, z) grid position, filled by thing_in_sector the first time a thing lands
// in one.
std::map<std::pair<int, int>, entity *> sectors;
std::vector<std::pair<int, int>> sectors_asked;
std::vector<std::pair<entity *, float>> drawn, heard;
std::map<entity *, int> drawn_flags;
// Each entry is one call, so these show how often an entity was asked or cleared as well as which
// one.
std::vector<entity *> ranges_asked, sound_data_cleared;
std::map<entity *, float> visual_ranges;
std::map<entity *, int> sound_list_valid;

// Answers null both for a list that was never joined and for one that has been emptied. Only reads
// of a sector's LIST_TYPE_SECTOR are logged; reads of its special effects by the sound pass leave
// sectors_asked alone.
entity *first_child(entity *en, int list_type)
{
	// the pass reads each sector's entities once: which sectors it visited, in order
	if (get_local_entity_type(en) == ENTITY_TYPE_SECTOR && list_type == LIST_TYPE_SECTOR)
		sectors_asked.push_back({get_local_entity_int_value(en, INT_TYPE_X_SECTOR), get_local_entity_int_value(en, INT_TYPE_Z_SECTOR)});
	auto it = children.find({en, list_type});
	return it == children.end() || it->second.empty() ? nullptr : it->second.front();
}

entity *parent_of(entity *en, int list_type)
{
	auto it = parents.find({en, list_type});
	return it == parents.end() ? nullptr : it->second;
}

// Finds the entity in its parent's vector and answers the one after it. Null means no parent, the
// last child, or an entity that is no longer in the vector although its parent is still recorded.
entity *child_succ(entity *en, int list_type)
{
	entity *parent = parent_of(en, list_type);
	if (!parent)
		return nullptr;
	const std::vector<entity *> &list = children[{parent, list_type}];
	auto it = std::find(list.begin(), list.end(), en);
	return it == list.end() || it + 1 == list.end() ? nullptr : *(it + 1);
}

void join(entity *child, int list_type, entity *parent)
{
	children[{parent, list_type}].push_back(child);
	parents[{child, list_type}] = parent;
}

// Swaps the list, draw, range and sound functions of the test types for ones that read or fill the
// maps above, so a test sets up a scene with join and then reads what the passes called.
struct draw_pass_test : EntityTest
{
	environment_3d environment = {};
	environment_3d *saved_environment = nullptr;

	void SetUp() override
	{
		// The base comes first: it fills the type tables, and would overwrite the entries replaced
		// below if it ran after them.
		EntityTest::SetUp();
		// The base fixture installs no grid function, so the sectors these tests need are made
		// here.
		create_sector_grid();
		children.clear();
		parents.clear();
		sectors.clear();
		sectors_asked.clear();
		drawn.clear();
		heard.clear();
		drawn_flags.clear();
		ranges_asked.clear();
		sound_data_cleared.clear();
		visual_ranges.clear();
		sound_list_valid.clear();
		for (int type : {(int)TEST_THING, (int)TEST_OWNER, (int)ENTITY_TYPE_SECTOR})
			for (int list_type : {LIST_TYPE_SECTOR, LIST_TYPE_SPECIAL_EFFECT})
			{
				fn_get_local_entity_first_child[type][list_type] = first_child;
				fn_get_local_entity_child_succ[type][list_type] = child_succ;
				fn_get_local_entity_parent[type][list_type] = parent_of;
			}
		// Only things get a 3D draw function. Owners get a visual range further down but no draw,
		// so a pass that asked an owner for its range would show up in ranges_asked.
		fn_draw_local_entity_3d_object[TEST_THING] = [](entity *en, float range) { drawn.push_back({en, range}); };
		fn_update_local_entity_sound_effect[TEST_THING] = [](entity *en, const vec3d *, float range) { heard.push_back({en, range}); };
		fn_get_local_entity_float_value[TEST_THING][FLOAT_TYPE_MAX_3D_OBJECT_VISUAL_RANGE] = [](entity *en, int) {
			ranges_asked.push_back(en);
			// A thing with no entry of its own is visible to 5000.
			return visual_ranges.count(en) ? visual_ranges[en] : 5000.0f;
		};
		fn_get_local_entity_float_value[TEST_OWNER][FLOAT_TYPE_MAX_3D_OBJECT_VISUAL_RANGE] = [](entity *en, int) {
			ranges_asked.push_back(en);
			return 100000.0f;
		};
		fn_set_local_entity_int_value[TEST_THING][INT_TYPE_OBJECT_DRAWN_ONCE_THIS_FRAME] = [](entity *en, int, int v) { drawn_flags[en] = v; };
		fn_get_local_entity_int_value[TEST_THING][INT_TYPE_SOUND_LIST_VALID] = [](entity *en, int) { return sound_list_valid[en]; };
		fn_set_local_entity_ptr_value[TEST_THING][PTR_TYPE_SOUND_EFFECT_DATA] = [](entity *en, int, void *) { sound_data_cleared.push_back(en); };
		environment.far_clip_distance = 10000.0f;
		saved_environment = active_3d_environment;
		// The global now points into this fixture object, so TearDown must put the old pointer
		// back before the object goes.
		active_3d_environment = &environment;
		entity_fixed_draw_range_flag = 0;
	}

	void TearDown() override
	{
		active_3d_environment = saved_environment;
		entity_fixed_draw_range_flag = 0;
		// The base teardown destroys the entity this points to.
		session_entity = nullptr;
		// the sectors' own lists again, empty, before the world goes
		for (int list_type : {LIST_TYPE_SECTOR, LIST_TYPE_SPECIAL_EFFECT})
		{
			fn_get_local_entity_first_child[ENTITY_TYPE_SECTOR][list_type] = [](entity *, int) -> entity * { return nullptr; };
			fn_get_local_entity_parent[ENTITY_TYPE_SECTOR][list_type] = [](entity *, int) -> entity * { return nullptr; };
		}
		children.clear();
		parents.clear();
		EntityTest::TearDown();
	}

	// A thing at (x, 0, z) in the sector under it.
	entity *thing_in_sector(float x, float z)
	{
		entity *en = create_test_thing();
		get_test_thing(en)->position = {x, 0.0f, z};
		// Integer division picks the sector: (17000, 10000) with a side of 1024 gives (16, 9).
		// Coordinates must be on the map and not negative, since the division truncates towards
		// zero.
		const std::pair<int, int> key = {(int)x / world_sector_side, (int)z / world_sector_side};
		if (!sectors.count(key))
			sectors[key] = get_local_raw_sector_entity(key.first, key.second);
		join(en, LIST_TYPE_SECTOR, sectors[key]);
		return en;
	}

	static viewpoint at(float x, float z)
	{
		viewpoint vp = {};
		vp.position = {x, 0.0f, z};
		return vp;
	}
};
}

TEST_F(draw_pass_test, only_the_sectors_in_range_are_visited_z_outer_x_inner)
{
	viewpoint vp = at(20000.0f, 30000.0f);
	insert_local_entities_into_3d_scene(&vp);
	// x from 10000 / 1024 = 9 to 30000 / 1024 = 29, z from 19 to 39
	ASSERT_EQ(sectors_asked.size(), 21u * 21u);
	EXPECT_EQ(sectors_asked.front(), std::make_pair(9, 19));
	// The second sector differs from the first in x, which is what shows x to be the inner loop.
	EXPECT_EQ(sectors_asked[1], std::make_pair(10, 19));
	EXPECT_EQ(sectors_asked.back(), std::make_pair(29, 39));

	// a viewpoint off the map is clamped onto it first: the corner's 10 x 10 sectors
	sectors_asked.clear();
	// x is held at 0, so sectors 0 to 9 lie within 10000. z is held at the far edge, near 65536,
	// and 55536 / 1024 gives 54, so z runs from 54 to the last sector, 63.
	vp = at(-50000.0f, 1.0e6f);
	insert_local_entities_into_3d_scene(&vp);
	ASSERT_EQ(sectors_asked.size(), 10u * 10u);
	EXPECT_EQ(sectors_asked.front(), std::make_pair(0, 54));
	EXPECT_EQ(sectors_asked.back(), std::make_pair(9, 63));
}

TEST_F(draw_pass_test, the_visual_range_or_the_fixed_draw_range_decides)
{
	// Seen from x = 10000 these are 7000, 5500 and 10500 away. Against their own ranges of 8000,
	// 3000 and 100000 only the first can be drawn: the second is past its range, and the third
	// stands in sector 20 while the visited ones end at 20000 / 1024 = 19.
	entity *far_big = thing_in_sector(17000.0f, 10000.0f), *near_small = thing_in_sector(15500.0f, 10000.0f);
	entity *beyond_clip = thing_in_sector(20500.0f, 10000.0f);
	visual_ranges[far_big] = 8000.0f;
	visual_ranges[near_small] = 3000.0f;
	visual_ranges[beyond_clip] = 100000.0f;
	viewpoint vp = at(10000.0f, 10000.0f);

	insert_local_entities_into_3d_scene(&vp);
	ASSERT_EQ(drawn.size(), 1u);
	EXPECT_EQ(drawn[0].first, far_big);
	EXPECT_FLOAT_EQ(drawn[0].second, 7000.0f);
	EXPECT_EQ(drawn_flags[far_big], 1);
	// Tests that the flag was never written, not merely that it is 0.
	EXPECT_EQ(drawn_flags.count(near_small), 0u);

	drawn.clear();
	// Now the answers swap: 5500 is inside 6000 and 7000 is not, whatever the entities' own ranges
	// say.
	entity_fixed_draw_range_flag = 1;   // 6000 for everyone
	insert_local_entities_into_3d_scene(&vp);
	ASSERT_EQ(drawn.size(), 1u);
	EXPECT_EQ(drawn[0].first, near_small);
	EXPECT_FLOAT_EQ(drawn[0].second, 5500.0f);
}

TEST_F(draw_pass_test, a_type_without_a_3d_draw_is_never_asked_its_range)
{
	entity *thing = thing_in_sector(1000.0f, 1000.0f);
	entity *owner = create_test_owner();
	// Sector (0, 0) is already in the map because the thing at (1000, 1000) was placed in it just
	// above.
	join(owner, LIST_TYPE_SECTOR, sectors[{0, 0}]);
	viewpoint vp = at(1000.0f, 1000.0f);
	insert_local_entities_into_3d_scene(&vp);
	EXPECT_EQ(ranges_asked, std::vector<entity *>{thing});
	ASSERT_EQ(drawn.size(), 1u);
}

TEST_F(draw_pass_test, the_drawn_flags_are_cleared_on_the_update_list)
{
	entity *updated = create_test_thing(-1, nullptr, 1), *not_updated = create_test_thing();
	// Set by hand, so that an entity the clearing does not reach keeps its 1.
	drawn_flags[updated] = drawn_flags[not_updated] = 1;
	clear_local_entities_drawn_flags();
	EXPECT_EQ(drawn_flags[updated], 0);
	EXPECT_EQ(drawn_flags[not_updated], 1);
}

namespace
{
// Adds real sound channels to the scene, played without an audio device, so that the reaping of
// channels can be counted.
struct sound_pass_test : draw_pass_test
{
	void SetUp() override
	{
		draw_pass_test::SetUp();
		// Has to be chosen before the sound system starts in the next step.
		platform_set_audio_without_device(true);
		ASSERT_EQ(initialise_sound_channels(), 1);
		// Two slots, so that index 1, the sample the channels play, exists.
		allocate_sound_samples(2);
		create_sound_sample(1, SOUND_SAMPLE_TYPE_8BIT_MONO, 11025, 1000);
		std::memset(lock_sound_sample(1), 0x80, 1000);
		unlock_sound_sample(1);
	}

	void TearDown() override
	{
		// Taken down in reverse: channels before the samples they play, and both before the base
		// fixture destroys the entities that own the channels.
		destroy_all_sound_channels();
		free_sound_samples();
		deinitialise_sound_system();
		platform_set_audio_without_device(false);
		draw_pass_test::TearDown();
	}

	// The owner may be null, which gives a channel that belongs to no entity.
	sound_channel *playing_channel(entity *owner)
	{
		sound_channel *channel = create_sound_channel(1, 0, 0, 255, 1, owner);
		play_sound_channel(channel, 0);
		return channel;
	}

	static int channel_count(void)
	{
		int n = 0;
		for (sound_channel *c = get_first_sound_channel(); c; c = get_next_sound_channel(c))
			n++;
		return n;
	}
};
}

TEST_F(sound_pass_test, session_sounds_are_heard_everywhere_and_sector_sounds_within_range)
{
	session_entity = create_test_owner();
	entity *everywhere = create_test_thing();
	join(everywhere, LIST_TYPE_SPECIAL_EFFECT, session_entity);
	entity *near_sound = thing_in_sector(12000.0f, 10000.0f);
	entity *far_sound = thing_in_sector(15500.0f, 10000.0f);
	// sector sounds are the sector's special effects, not its standing entities
	for (entity *en : {near_sound, far_sound})
	{
		// Empties the sector's whole list, so it must come before the carrier is placed. The
		// parents map is untouched, so parent_of still names the sector for the join that follows.
		children[{parent_of(en, LIST_TYPE_SECTOR), LIST_TYPE_SECTOR}].clear();
		join(en, LIST_TYPE_SPECIAL_EFFECT, parent_of(en, LIST_TYPE_SECTOR));
	}
	// an entity with a sound list: only sound effect children are heard (a thing is not one)
	entity *carrier = thing_in_sector(10500.0f, 10000.0f);
	sound_list_valid[carrier] = 1;
	join(create_test_thing(), LIST_TYPE_SPECIAL_EFFECT, carrier);

	const vec3d listener = {10000.0f, 0.0f, 10000.0f};
	update_local_entity_sound_effects(&listener);
	ASSERT_EQ(heard.size(), 2u);
	// The session's sound comes first and is given a range of 0, although the thing stands at the
	// middle of the map and not at the listener.
	EXPECT_EQ(heard[0], std::make_pair(everywhere, 0.0f));
	EXPECT_EQ(heard[1].first, near_sound);
	// The sound 2000 away is heard and the one 5500 away is not.
	EXPECT_FLOAT_EQ(heard[1].second, 2000.0f);

	// paused: nothing at all
	heard.clear();
	pause_all_sound_channels();
	update_local_entity_sound_effects(&listener);
	EXPECT_TRUE(heard.empty());
	resume_all_sound_channels();
}

TEST_F(sound_pass_test, finished_and_far_channels_are_reaped_but_not_the_sessions)
{
	session_entity = create_test_owner();
	entity *session_sound = create_test_thing();
	// Further from the listener than far_owner, which is reaped, so only its place under the
	// session entity can save its channel.
	get_test_thing(session_sound)->position = {60000.0f, 0.0f, 60000.0f};
	join(session_sound, LIST_TYPE_SPECIAL_EFFECT, session_entity);
	entity *near_owner = thing_in_sector(11000.0f, 10000.0f), *far_owner = thing_in_sector(15500.0f, 10000.0f);
	// Stands exactly at the listener, so distance cannot be the reason its channel is reaped.
	entity *stopped_owner = thing_in_sector(10000.0f, 10000.0f);
	playing_channel(session_sound);
	sound_channel *near_channel = playing_channel(near_owner);
	playing_channel(far_owner);
	sound_channel *stopped = playing_channel(stopped_owner);
	stop_sound_channel(stopped);
	ASSERT_EQ(channel_count(), 4);

	const vec3d listener = {10000.0f, 0.0f, 10000.0f};
	update_local_entity_sound_effects(&listener);
	// Four channels less the far one and the stopped one.
	EXPECT_EQ(channel_count(), 2);
	// The order of reaping is not part of the test, so both lists are sorted before they are
	// compared.
	std::sort(sound_data_cleared.begin(), sound_data_cleared.end());
	std::vector<entity *> expected = {far_owner, stopped_owner};
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(sound_data_cleared, expected);
	EXPECT_TRUE(is_sound_channel_playing(near_channel));

	// stopping the entities' sounds takes the rest, and only channels with an owner
	sound_data_cleared.clear();
	// With the session's and the near one this makes three channels. The two with owners go, each
	// clearing its owner's sound data once, and this one stays.
	playing_channel(nullptr);
	stop_local_entity_sound_channels();
	EXPECT_EQ(channel_count(), 1);
	EXPECT_EQ(sound_data_cleared.size(), 2u);
}
