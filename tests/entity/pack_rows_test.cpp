// Records packed by a table of rows: a record comes back whole through its table, each
// stream carries only its rows and in the table's order, and an int read keeps only
// the bits its row gives it.

#include <cstring>
#include <vector>

#include "source/entity/system/en_pack_rows.h"
#include "tests/entity/entity_fixture.h"

namespace {

struct sample_record
{
	int side;
	int attitude;
	short packages;   // held otherwise than as an int
	float sleep;
	vec3d motion;
	list_root members;
	list_root targets;   // may be empty
	list_link member_link;
	list_link target_link;   // may be empty
};

enum
{
	SAMPLE_SAVED = 1,
	SAMPLE_UPDATE = 2,
};

const packed_field<sample_record> sample_rows[] = {
	packed_int(INT_TYPE_SIDE, &sample_record::side),
	packed_float(FLOAT_TYPE_SLEEP, &sample_record::sleep, SAMPLE_SAVED),
	packed_vec3d(VEC3D_TYPE_MOTION_VECTOR, &sample_record::motion, SAMPLE_SAVED | SAMPLE_UPDATE),
	packed_int(INT_TYPE_FORCE_ATTITUDE, &sample_record::attitude, 0, 8),
	packed_int<sample_record>(
		INT_TYPE_WEAPON_PACKAGE_NUMBER, [](const sample_record *r) { return (int)r->packages; },
		[](sample_record *r, int value) { r->packages = (short)value; }, SAMPLE_SAVED),
	packed_list_root(LIST_TYPE_MEMBER, &sample_record::members, 0, SAMPLE_SAVED),
	packed_list_root(LIST_TYPE_TARGET, &sample_record::targets, 1, SAMPLE_SAVED),
	packed_list_link(LIST_TYPE_MEMBER, &sample_record::member_link, 0, SAMPLE_SAVED),
	packed_list_link(LIST_TYPE_TARGET, &sample_record::target_link, 1, SAMPLE_SAVED),
};

struct EntityPackRows : EntityTest
{
	unsigned char memory[1024];
	entity *owner = nullptr, *a = nullptr, *b = nullptr, *c = nullptr;
	sample_record filled{};

	void SetUp() override
	{
		EntityTest::SetUp();
		pack_buffers = {};
		set_map_dimensions(64, 64, 1024);
		owner = create_local_entity(TEST_THING, -1, ENTITY_ATTR_END);
		a = create_local_entity(TEST_THING, -1, ENTITY_ATTR_END);
		b = create_local_entity(TEST_THING, -1, ENTITY_ATTR_END);
		c = create_local_entity(TEST_THING, -1, ENTITY_ATTR_END);
		filled.side = 2;
		filled.attitude = 0xa5;   // past the signed field's top bit
		filled.packages = 1234;
		filled.sleep = 12.5f;
		filled.motion = {1.5f, -2.0f, 30.25f};
		filled.members.first_child = a;
		filled.member_link = {b, c, a};
	}

	void TearDown() override
	{
		pack_buffers = {};
		EntityTest::TearDown();
	}

	struct packed_stream
	{
		std::vector<unsigned char> bytes;
		int bits;
	};

	packed_stream pack(const sample_record &record, unsigned stream)
	{
		open_pack_buffer(memory, sizeof memory);
		pack_fields(owner, &record, sample_rows, stream);
		const int bits = get_pack_buffer_bit_size();
		return {std::vector<unsigned char>(memory, memory + close_pack_buffer()), bits};
	}

	// Reads every bit the stream packed, and no more.
	sample_record unpack(const packed_stream &packed, unsigned stream, const sample_record &start)
	{
		sample_record record = start;
		open_unpack_buffer(packed.bytes.data(), (int)packed.bytes.size());
		unpack_fields(owner, &record, sample_rows, stream);
		EXPECT_EQ(get_unpack_buffer_overflow(), 0);
		EXPECT_EQ(get_unpack_buffer_bit_position(), packed.bits);
		close_unpack_buffer();
		return record;
	}
};

TEST_F(EntityPackRows, ARecordComesBackWholeThroughItsTable)
{
	const sample_record back = unpack(pack(filled, SAMPLE_SAVED), SAMPLE_SAVED, sample_record{});
	EXPECT_EQ(back.side, 2);
	EXPECT_EQ(back.attitude, 0xa5);   // read signed, cut back to its 8 bits
	EXPECT_EQ(back.packages, 1234);
	EXPECT_EQ(back.sleep, 12.5f);
	EXPECT_EQ(back.motion.x, 1.5f);
	EXPECT_EQ(back.motion.y, -2.0f);
	EXPECT_EQ(back.motion.z, 30.25f);
	EXPECT_EQ(back.members.first_child, a);
	EXPECT_EQ(back.targets.first_child, nullptr);
	EXPECT_EQ(back.member_link.parent, b);
	EXPECT_EQ(back.member_link.child_succ, c);
	EXPECT_EQ(back.member_link.child_pred, a);
	EXPECT_EQ(back.target_link.parent, nullptr);
}

TEST_F(EntityPackRows, AStreamCarriesItsOwnRowsInTheTablesOrder)
{
	// the update's rows by hand: those with no streams and those naming the update
	open_pack_buffer(memory, sizeof memory);
	pack_int_value(owner, INT_TYPE_SIDE, filled.side);
	pack_vec3d(owner, VEC3D_TYPE_MOTION_VECTOR, &filled.motion);
	pack_int_value(owner, INT_TYPE_FORCE_ATTITUDE, filled.attitude);
	const int bits = get_pack_buffer_bit_size();
	const packed_stream by_hand = {std::vector<unsigned char>(memory, memory + close_pack_buffer()), bits};
	const packed_stream update = pack(filled, SAMPLE_UPDATE);
	EXPECT_EQ(update.bytes, by_hand.bytes);
	EXPECT_EQ(update.bits, by_hand.bits);

	// what the update leaves out stays as it was
	sample_record start{};
	start.sleep = 99.0f;
	start.packages = 7;
	start.members.first_child = c;
	const sample_record back = unpack(by_hand, SAMPLE_UPDATE, start);
	EXPECT_EQ(back.side, 2);
	EXPECT_EQ(back.motion.z, 30.25f);
	EXPECT_EQ(back.attitude, 0xa5);
	EXPECT_EQ(back.sleep, 99.0f);
	EXPECT_EQ(back.packages, 7);
	EXPECT_EQ(back.members.first_child, c);
}

TEST_F(EntityPackRows, AnEmptyOptionalListIsItsFlagAloneAndAFullOneItsFlagAndData)
{
	sample_record with_targets = filled;
	with_targets.targets.first_child = c;
	with_targets.target_link = {a, nullptr, b};
	const packed_stream empty = pack(filled, SAMPLE_SAVED), full = pack(with_targets, SAMPLE_SAVED);
	// the root is one entity index, the link three
	EXPECT_EQ(full.bits - empty.bits, 4 * ENTITY_INDEX_PACK_SIZE);
	const sample_record back = unpack(full, SAMPLE_SAVED, sample_record{});
	EXPECT_EQ(back.targets.first_child, c);
	EXPECT_EQ(back.target_link.parent, a);
	EXPECT_EQ(back.target_link.child_succ, nullptr);
	EXPECT_EQ(back.target_link.child_pred, b);
	EXPECT_EQ(back.member_link.parent, b);
}

}  // namespace
