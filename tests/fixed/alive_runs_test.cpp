// The alive-flag run blocks: runs as written, long runs, damaged blocks refused, and
// whole sessions whose fixed entities come back with their alive flags and ruins.

#include <vector>

#include "engine/3d/3d_object_names.h"
#include "source/entity/fixed/crater.h"
#include "source/entity/fixed/fixed.h"
#include "source/entity/fixed/fixed_support.h"
#include "source/entity/fixed/pylon.h"
#include "source/entity/fixed/segment.h"
#include "source/entity/fixed/structure_damage.h"
#include "source/global/comms_model.h"
#include "tests/fixed/fixed_world.h"
#include "tests/support/test_support.h"

namespace {

// One run as it stands in the stream: a count of 16 bits, then a flag of one bit.
struct run
{
	int count, flag;
};

// Packs the runs as given, with no check, so a test can build blocks that break the format's
// rules.
std::vector<unsigned char> pack_runs(const std::vector<run> &runs)
{
	std::vector<unsigned char> bytes(4096);
	open_pack_buffer(bytes.data(), (int)bytes.size());
	for (const run &r : runs)
	{
		pack_unsigned_data(r.count, 16);
		pack_unsigned_data(r.flag, 1);
	}
	// Closing returns the bytes used, and the spare room is cut off so that the vector's size is
	// the length of the stream.
	bytes.resize((std::size_t)close_pack_buffer());
	return bytes;
}

// Reads raw runs without the reader under test, so that the exact split into runs can be checked
// and not just the flags they give.
std::vector<run> read_runs(const unsigned char *bytes, int size)
{
	std::vector<run> runs;
	open_unpack_buffer(bytes, size);
	// A run takes 17 bits. The bits that fill up the last byte are at most 7 and are never taken
	// for one: three runs are 51 bits in 7 bytes, which leaves 5.
	while (get_unpack_buffer_bit_position() + 17 <= size * 8)
	{
		const int count = unpack_unsigned_data(16);
		runs.push_back({count, unpack_unsigned_data(1)});
	}
	close_unpack_buffer();
	return runs;
}

// Returns the pylons oldest first. Tests that compare with a block turn them round with
// in_chain_order.
std::vector<entity *> make_pylons(int count)
{
	std::vector<entity *> pylons;
	for (int i = 0; i < count; i++)
		pylons.push_back(create_local_entity(ENTITY_TYPE_PYLON, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
			FIXED_ELECTRICITY_PYLON_STANDARD, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 100.0 + i, 0.0, 100.0, ENTITY_ATTR_END));
	return pylons;
}

// Entities on the used chain are newest first: the block's order.
std::vector<entity *> in_chain_order(std::vector<entity *> made)
{
	return std::vector<entity *>(made.rbegin(), made.rend());
}

}  // namespace

TEST_F(FixedTest, PylonRunsAsWritten)
{
	const std::vector<entity *> pylons = in_chain_order(make_pylons(4));
	// The two middle ones of four die, so the chain reads alive, dead, dead, alive and packs as
	// (1, 1), (2, 0), (1, 1).
	kill_local_entity(pylons[1]);
	kill_local_entity(pylons[2]);
	std::vector<unsigned char> bytes(64);
	open_pack_buffer(bytes.data(), (int)bytes.size());
	pack_pylon_alive_states(PACK_MODE_SAVED_GAME);
	const int size = close_pack_buffer();
	const std::vector<run> runs = read_runs(bytes.data(), size);
	ASSERT_EQ(runs.size(), 3u);
	EXPECT_TRUE(runs[0].count == 1 && runs[0].flag == 1);
	EXPECT_TRUE(runs[1].count == 2 && runs[1].flag == 0);
	EXPECT_TRUE(runs[2].count == 1 && runs[2].flag == 1);

	// a first one dead opens with (0, 1); no pylons at all give (0, 1) alone
	for (entity *p : pylons)
		set_local_entity_int_value(p, INT_TYPE_ALIVE, 0);
	open_pack_buffer(bytes.data(), (int)bytes.size());
	// An entity update carries the same block as a saved game, while the browse transfer further
	// down writes nothing.
	pack_pylon_alive_states(PACK_MODE_UPDATE_ENTITY);
	const std::vector<run> dead = read_runs(bytes.data(), close_pack_buffer());
	ASSERT_EQ(dead.size(), 2u);
	EXPECT_TRUE(dead[0].count == 0 && dead[0].flag == 1);
	EXPECT_TRUE(dead[1].count == 4 && dead[1].flag == 0);

	open_pack_buffer(bytes.data(), (int)bytes.size());
	pack_pylon_alive_states(PACK_MODE_BROWSE_TRANSFER);
	EXPECT_EQ(close_pack_buffer(), 0);
}

TEST(AliveRuns, RunsLongerThanTheCountSplitAndReadBack)
{
	// One dead, 65599 alive, 4400 dead: the middle stretch is longer than a 16 bit count can hold,
	// and the dead start forces an empty first run.
	std::vector<int> flags(70000, 1);
	flags[0] = 0;
	for (std::size_t i = 65600; i < flags.size(); i++)
		flags[i] = 0;
	std::vector<unsigned char> bytes(256);
	open_pack_buffer(bytes.data(), (int)bytes.size());
	alive_run_writer writer;
	start_alive_runs(&writer);
	for (int f : flags)
		add_alive_run_flag(&writer, f);
	// The last 4400 flags have no change of flag after them, so their run can't be completed
	// before this call. It has to come before the buffer is closed.
	finish_alive_runs(&writer);
	const int size = close_pack_buffer();
	const std::vector<run> runs = read_runs(bytes.data(), size);
	ASSERT_EQ(runs.size(), 5u);
	EXPECT_TRUE(runs[0].count == 0 && runs[0].flag == 1);
	EXPECT_TRUE(runs[1].count == 1 && runs[1].flag == 0);
	// 65599 alive: a full run and the rest with the same flag
	EXPECT_TRUE(runs[2].count == 65535 && runs[2].flag == 1);
	// 65599 - 65535 = 64. This is the one place where two neighbouring runs share a flag, and the
	// reader has to carry on across it.
	EXPECT_TRUE(runs[3].count == 64 && runs[3].flag == 1);
	EXPECT_TRUE(runs[4].count == 4400 && runs[4].flag == 0);

	open_unpack_buffer(bytes.data(), size);
	alive_run_reader reader;
	start_alive_run_reader(&reader);
	for (std::size_t i = 0; i < flags.size(); i++)
	{
		// Neither flag value, so a reader that reports success without storing anything fails the
		// comparison.
		int alive = -1;
		ASSERT_TRUE(read_alive_run_flag(&reader, &alive)) << i;
		ASSERT_EQ(alive, flags[i]) << i;
	}
	// Gives 1 here because the runs end exactly with the last flag asked for.
	EXPECT_EQ(finish_alive_run_reader(&reader, "test"), 1);
	close_unpack_buffer();
}

TEST_F(FixedTest, DamagedBlocksAreRefusedWithAMessage)
{
	const std::vector<entity *> pylons = in_chain_order(make_pylons(3));
	// Each case is read for three pylons. A block of (5, 1) leaves two flags over, and (2, 1), (3,
	// 0) gives the third pylon one dead flag and also leaves two. Three bytes are 24 bits, one
	// whole run and 7 bits of the next count; one byte is half of the first count.
	struct
	{
		const char *name;
		std::vector<run> runs;
		int keep;   // the bytes of the stream that arrive; -1 all
	} cases[] = {
		{"an empty run after the first", {{1, 1}, {0, 0}, {2, 1}}, -1},
		{"only empty runs", {{0, 1}, {0, 1}, {0, 1}, {0, 1}}, -1},
		{"the stream ends in the second run", {{1, 1}, {2, 0}}, 3},
		{"the stream ends in the first count", {{3, 1}}, 1},
		{"the first run not opened alive", {{3, 0}}, -1},
		{"flags left over", {{5, 1}}, -1},
		{"more runs than entities need", {{2, 1}, {3, 0}}, -1},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		for (entity *p : pylons)
		{
			// A case may have changed some pylons before its block was refused, so each starts
			// again alive and with the whole shape.
			set_local_entity_int_value(p, INT_TYPE_ALIVE, 1);
			set_local_entity_int_value(p, INT_TYPE_OBJECT_3D_SHAPE, OBJECT_3D_PYLON);
		}
		std::vector<unsigned char> bytes = pack_runs(c.runs);
		const int size = c.keep < 0 ? (int)bytes.size() : c.keep;
		reset_entity_data_errors();
		open_unpack_buffer(bytes.data(), size);
		unpack_pylon_alive_states(PACK_MODE_JOIN_TRANSFER);
		// A refused block marks the whole stream as overrun. The mark is read before the buffer is
		// closed.
		EXPECT_TRUE(get_unpack_buffer_overflow());
		close_unpack_buffer();
		EXPECT_EQ(get_entity_data_error_count(), 1);
		EXPECT_STREQ(get_last_entity_data_error(), "Damaged alive flags block (pylons)");
	}
	// a stream refused before the block keeps its first fault's report
	std::vector<unsigned char> bytes = pack_runs({{1, 1}, {1, 0}, {1, 1}});
	reset_entity_data_errors();
	report_entity_data_error("the first fault");
	open_unpack_buffer(bytes.data(), (int)bytes.size());
	// Puts the stream in the state an earlier fault leaves. The block is then given up without a
	// second report, so the message that names the real cause survives.
	set_unpack_buffer_overflow();
	unpack_pylon_alive_states(PACK_MODE_JOIN_TRANSFER);
	close_unpack_buffer();
	EXPECT_EQ(get_entity_data_error_count(), 1);
	EXPECT_STREQ(get_last_entity_data_error(), "the first fault");

	// and the sound block of the same shape is taken
	reset_entity_data_errors();
	// The same bytes as just before, now without the mark: one alive, one dead, one alive.
	open_unpack_buffer(bytes.data(), (int)bytes.size());
	unpack_pylon_alive_states(PACK_MODE_JOIN_TRANSFER);
	EXPECT_FALSE(get_unpack_buffer_overflow());
	close_unpack_buffer();
	EXPECT_EQ(get_entity_data_error_count(), 0);
	EXPECT_EQ(get_local_entity_int_value(pylons[1], INT_TYPE_ALIVE), 0);
	// Unpacking a dead flag also changes the pylon's shape to the damaged one.
	EXPECT_EQ(get_local_entity_int_value(pylons[1], INT_TYPE_OBJECT_3D_SHAPE), OBJECT_3D_PYLON_DAMAGE);
}

namespace {

// The same fixed world made again in the same order, as every machine makes it from the
// map's and the campaign's files.
struct fixed_world
{
	std::vector<entity *> made;   // in creation order
};

// Tests pick entities by their index in creation order: 0 is the city, 1 to 5 its buildings, 6 to
// 10 scenic, site, updatable, scenic, updatable, 11 to 14 the pylons and 15 to 18 the segments.
// Adding or moving an entity here shifts the indices used in the session test.
fixed_world make_fixed_world(void)
{
	fixed_world w;
	// Hands the entity back, so that the city can be recorded and still serve as the parent of its
	// buildings.
	auto add = [&](entity *en) { w.made.push_back(en); return en; };
	entity *city = add(create_local_entity(ENTITY_TYPE_CITY, -1, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 3000.0, 0.0, 3000.0, ENTITY_ATTR_END));
	for (int i = 0; i < 5; i++)
		add(create_local_entity(ENTITY_TYPE_CITY_BUILDING, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, (int)OBJECT_3D_GRG_HOUSING1_2X2,
			ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 3000.0 + 30 * i, 0.0, 3000.0, ENTITY_ATTR_PARENT, LIST_TYPE_CITY_BUILDING, city,
			ENTITY_ATTR_END));
	for (int type : {ENTITY_TYPE_SCENIC, ENTITY_TYPE_SITE, ENTITY_TYPE_SITE_UPDATABLE, ENTITY_TYPE_SCENIC, ENTITY_TYPE_SITE_UPDATABLE})
		add(create_local_entity(type, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, (int)OBJECT_3D_AMERICAN_HANGAR02, ENTITY_ATTR_VEC3D,
			VEC3D_TYPE_POSITION, 5000.0, 0.0, 1000.0, ENTITY_ATTR_END));
	for (int i = 0; i < 4; i++)
		add(create_local_entity(ENTITY_TYPE_PYLON, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, (int)FIXED_ELECTRICITY_PYLON_STANDARD,
			ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 100.0, 0.0, 100.0 + 300 * i, ENTITY_ATTR_END));
	for (int i = 0; i < 4; i++)
	{
		// The first and last of the four take types 14 and 15, the two between them type 16. Shape
		// and sub type are then looked up from the type, so the three agree.
		const int segment_type = i == 0 ? 14 : i == 3 ? 15 : 16;
		add(create_local_entity(ENTITY_TYPE_SEGMENT, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_BRIDGE_SEGMENT_TYPE, segment_type, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_OBJECT_3D_SHAPE, get_segment_type_data(segment_type).shapes[0], ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
			get_segment_type_data(segment_type).sub_type, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 7000.0 + 20 * i, 10.0, 7000.0, ENTITY_ATTR_END));
	}
	return w;
}

struct fixed_state
{
	int type, alive, shape;
	vec3d position;
};

// Entries follow creation order, so index i means the same entity in a world made again.
std::vector<fixed_state> read_state(const fixed_world &w)
{
	std::vector<fixed_state> s;
	for (entity *en : w.made)
	{
		vec3d p;
		get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
		s.push_back({en->type, get_local_entity_int_value(en, INT_TYPE_ALIVE), get_local_entity_int_value(en, INT_TYPE_OBJECT_3D_SHAPE), p});
	}
	return s;
}

}  // namespace

TEST_F(FixedTest, SessionsCarryAliveFlagsRuinsAndCraters)
{
	for (int pack_mode : {PACK_MODE_SAVED_GAME, PACK_MODE_JOIN_TRANSFER})
	{
		SCOPED_TRACE(pack_mode);
		fixed_world w = make_fixed_world();
		// Kills one or more of each kind except the city, and leaves others of most kinds
		// standing, so both flags occur in the session.
		for (int i : {1, 3, 6, 7, 8, 12, 13, 16})   // buildings, scenic, site, updatable, pylons, a segment
			kill_client_server_entity(w.made[(std::size_t)i]);
		// Taken after the kills, so it holds the ruins' shapes that the loaded session has to
		// show.
		const std::vector<fixed_state> before = read_state(w);
		std::vector<entity *> craters;
		for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
			if (en->type == ENTITY_TYPE_CRATER)
				craters.push_back(en);
		// Eight entities were killed and the segment leaves no crater, which makes 7.
		ASSERT_EQ(craters.size(), 7u);   // none for the segment
		// Values copied out of the craters, since the entities themselves don't outlive the
		// restart below.
		struct crater_fields
		{
			int index, shape, sub_type, alive, side;
			vec3d position;
			float heading, lifetime, scale;
		};
		std::vector<crater_fields> crater_before;
		for (entity *c : craters)
		{
			vec3d p;
			get_local_entity_vec3d(c, VEC3D_TYPE_POSITION, &p);
			crater_before.push_back({get_local_entity_index(c), get_local_entity_int_value(c, INT_TYPE_OBJECT_3D_SHAPE),
				get_local_entity_int_value(c, INT_TYPE_ENTITY_SUB_TYPE), get_local_entity_int_value(c, INT_TYPE_ALIVE),
				get_local_entity_int_value(c, INT_TYPE_SIDE), p, get_local_entity_float_value(c, FLOAT_TYPE_HEADING),
				get_local_entity_float_value(c, FLOAT_TYPE_CRATER_LIFETIME), get_local_entity_float_value(c, FLOAT_TYPE_SCALE)});
		}

		std::vector<unsigned char> stream(1 << 16);
		// Goes in as the room in the stream and comes back as the bytes packed, which is the
		// length unpacked later.
		int size = (int)stream.size();
		ASSERT_EQ(pack_session(stream.data(), &size, pack_mode), 0);

		restart();
		// Has to be made before unpacking, and in the same order: a run holds only a count and a
		// flag, so flags find their entities by position in the chain alone.
		fixed_world again = make_fixed_world();
		ASSERT_EQ(unpack_session(stream.data(), size, pack_mode), 0) << get_last_entity_data_error();
		const std::vector<fixed_state> after = read_state(again);
		ASSERT_EQ(after.size(), before.size());
		for (std::size_t i = 0; i < before.size(); i++)
		{
			SCOPED_TRACE(i);
			EXPECT_EQ(after[i].type, before[i].type);
			EXPECT_EQ(after[i].alive, before[i].alive);
			// segments take their shapes from their neighbours on the bridge (none here)
			const int shape = after[i].type == ENTITY_TYPE_SEGMENT ? get_segment_3d_shape(again.made[i], nullptr, nullptr) : before[i].shape;
			// The shape expected for a segment is worked out with null for both neighbours, from
			// the restored entity, so its alive flag must already be right.
			EXPECT_EQ(after[i].shape, shape);
		}
		for (const crater_fields &c : crater_before)
		{
			// Craters are not remade by make_fixed_world. They come from the stream and must
			// return at the index they had.
			entity *en = get_local_entity_safe_ptr(c.index);
			ASSERT_EQ(en->type, ENTITY_TYPE_CRATER);
			vec3d p;
			get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
			// Positions, lifetime and scale are compared within a small step, while index, shape,
			// sub type, alive flag and side must match exactly.
			EXPECT_NEAR(p.x, c.position.x, 1.0f / 16);
			EXPECT_NEAR(p.y, c.position.y, 1.0f / 16);
			EXPECT_NEAR(p.z, c.position.z, 1.0f / 16);
			EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_OBJECT_3D_SHAPE), c.shape);
			EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE), c.sub_type);
			EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_ALIVE), c.alive);
			EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_SIDE), c.side);
			EXPECT_NEAR(get_local_entity_float_value(en, FLOAT_TYPE_CRATER_LIFETIME), c.lifetime, 1.0f / 64);
			EXPECT_NEAR(get_local_entity_float_value(en, FLOAT_TYPE_SCALE), c.scale, 1.0f / 16);
			// A restored crater must also be linked in, on the update list and in a sector, and
			// not just hold the right values.
			EXPECT_EQ(get_local_entity_parent(en, LIST_TYPE_UPDATE), get_update_entity());
			EXPECT_NE(get_local_entity_parent(en, LIST_TYPE_SECTOR), nullptr);
		}
		// a dead updatable site no longer moves
		EXPECT_EQ(get_local_entity_parent(again.made[8], LIST_TYPE_UPDATE), nullptr);
		// The second updatable site was not killed, so it must still be on the update list. This
		// shows the check above isn't met by a list that lost everyone.
		EXPECT_EQ(get_local_entity_parent(again.made[10], LIST_TYPE_UPDATE), get_update_entity());
		// The next pass counts every crater in the entity list, so those of this pass must be gone
		// by then.
		restart();
	}
}
