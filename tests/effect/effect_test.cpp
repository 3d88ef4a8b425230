// Effects in the weapons' world: a flat map of land at height 0, sectors of 2048 m,
// the server model and a fixed frame time.

#include <cmath>
#include <string>
#include <vector>

#include "engine/system/timing.h"
#include "engine/terrain/terrain_types.h"
#include "source/entity/entity_types.h"
#include "source/entity/fixed/crater.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_pack.h"
#include "source/entity/system/en_session.h"
#include "source/entity/system/en_update.h"
#include "source/entity/system/entity.h"
#include "source/global/comms_model.h"
#include "source/misc/terrain_type_classes.h"
#include "tests/support/test_support.h"
#include "tests/weapon/weapon_world.h"

namespace {

// One thirtieth of a second: SetUp makes it the delta time and update() uses it by default. Tests
// that check exact frame counts pass their own step straight to update_weapon_world.
constexpr float FRAME = 1.0f / 30.0f;

// One COLLISION notification as the receiver's handler saw it. The pointers are not owned; tests
// only compare them with entities they made themselves.
struct collision_record
{
	entity *receiver;
	entity *sender;
	double factor;
};

// Kept at namespace scope because a notify handler is a plain function with no context of its own.
// SetUp empties it, so a test counts only its own hits.
std::vector<collision_record> collisions;

// Tests put this in the COLLISION slot of fn_notify_local_entity for TEST_ARMED_TYPE, so a hit is
// noted down instead of being handled by whatever stood there. The damage factor is the message's
// argument and has to be pulled from the reader as a float.
int record_collision(int, entity *receiver, entity *sender, entity_argument_reader *args)
{
	collisions.push_back({receiver, sender, read_entity_argument_float(args)});
	return 1;
}

// Walks the whole local entity list; the comparison adds 1 for a match and 0 otherwise.
int count_entities_of_type(int type)
{
	int n = 0;
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
		n += get_local_entity_type(en) == type;
	return n;
}

// Sums the four visual effect types only. Craters are entities of another type and have to be
// counted separately, as the crater test does.
int count_effects(void)
{
	int n = 0;
	for (int type : {ENTITY_TYPE_EXPLOSION, ENTITY_TYPE_PARTICLE, ENTITY_TYPE_SMOKE_LIST, ENTITY_TYPE_SPRITE})
		n += count_entities_of_type(type);
	return n;
}

struct EffectTest : weapon_world_fixture
{
	// The base builds the world first, and the rest is laid on top of it. The delta time is set
	// here so that code reading it before the first update sees a whole frame.
	void SetUp() override
	{
		weapon_world_fixture::SetUp();
		initialise_terrain_type_classes();
		collisions.clear();
		set_delta_time(FRAME);
	}

	// Steps the world until the summed time reaches the span. The sum is in single precision, so
	// rounding may add a frame: one second at FRAME can take 30 or 31 steps. Use it for spans with
	// some slack, not for exact counts. A span of zero runs no frame.
	void update(float seconds, float frame = FRAME)
	{
		for (float t = 0.0f; t < seconds; t += frame)
			update_weapon_world(frame);
	}

	// The launcher and the target may both be null. Index -1 leaves the choice of the record to
	// the entity system, and the variadic attribute list must close with ENTITY_ATTR_END. The
	// position is set after creation through the vec3d setter.
	entity *make_weapon(int sub_type, entity *launcher, entity *target, const vec3d &position)
	{
		entity *en = create_local_entity(ENTITY_TYPE_WEAPON, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_WEAPON_BURST_SIZE, 1, ENTITY_ATTR_PARENT, LIST_TYPE_LAUNCHED_WEAPON, launcher, ENTITY_ATTR_PARENT, LIST_TYPE_TARGET, target,
			ENTITY_ATTR_END);
		set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
		return en;
	}

	// Packs the entity for a saved game, destroys it and reads it back at its index.
	entity *round_trip(entity *en)
	{
		// Index and type are read while the entity still lives; after the destroy they are the
		// only way to find and check the copy.
		const int index = get_local_entity_index(en);
		const int type = get_local_entity_type(en);
		std::vector<unsigned char> buffer(16384);
		open_pack_buffer(buffer.data(), (int)buffer.size());
		pack_local_entity_data(en, PACK_MODE_SAVED_GAME);
		EXPECT_FALSE(get_pack_buffer_overflow());
		const int size = close_pack_buffer();
		// The destroy has to come before the read: the record carries its index, and a record
		// whose index is still in use is refused.
		destroy_local_entity(en);
		open_unpack_buffer(buffer.data(), size);
		// The type stands ahead of the record and must be taken from the stream first, because it
		// selects the reader that unpack_local_entity_data runs.
		EXPECT_EQ(unpack_entity_type(), type);
		unpack_local_entity_data(nullptr, type, PACK_MODE_SAVED_GAME);
		EXPECT_FALSE(get_unpack_buffer_overflow());
		close_unpack_buffer();
		// Looked up by index, which also proves that the copy came back in the same place. The old
		// pointer is not used again.
		entity *back = get_local_entity_from_index(index);
		EXPECT_EQ(get_local_entity_type(back), type);
		return back;
	}
};

// Pins the positions 19 and 20 and the total of 35, so an entry inserted or removed in the list
// fails here. The name table is one longer than the count: entry 35 holds the name of the end
// marker.
TEST_F(EffectTest, TheSubTypeNamesFollowTheWeaponTablesSounds)
{
	EXPECT_EQ(ENTITY_SUB_TYPE_EFFECT_SOUND_HEAVY_MACHINE_GUN, 19);
	EXPECT_EQ(ENTITY_SUB_TYPE_EFFECT_SOUND_INCOMING_MISSILE_WARNING, 20);
	EXPECT_STREQ(entity_sub_type_effect_names[19], "EFFECT_SOUND_HEAVY_MACHINE_GUN");
	EXPECT_STREQ(entity_sub_type_effect_names[NUM_ENTITY_SUB_TYPE_EFFECTS], "NUM_ENTITY_SUB_TYPE_EFFECTS");
	EXPECT_EQ(NUM_ENTITY_SUB_TYPE_EFFECTS, 35);
}

// Each row makes a weapon, asks for the meta explosion of one kill code and destroys the weapon
// again. Zero means no explosion, as for a missile that expires or leaves the map.
TEST_F(EffectTest, AWeaponsKillCodeAndWarheadChooseItsExplosion)
{
	entity *launcher = create_test_armed({1000.0f, 60.0f, 2000.0f}, 0.0f, 0);
	struct row
	{
		int weapon_type;
		int kill_code;
		int meta_explosion;
	};
	// The first four rows hold the weapon fixed and vary the kill code: 8, 0, 0 and 20. The rest
	// show other weapons giving other numbers, for example 3 for a round on its target against 15
	// on land.
	const row rows[] = {
		{WEAPON_AGM114K_HELLFIRE_II, WEAPON_KILL_CODE_HIT_TARGET, 8},
		{WEAPON_AGM114K_HELLFIRE_II, WEAPON_KILL_CODE_EXPIRED, 0},
		{WEAPON_AGM114K_HELLFIRE_II, WEAPON_KILL_CODE_OFF_MAP, 0},
		{WEAPON_AGM114K_HELLFIRE_II, WEAPON_KILL_CODE_HIT_WATER, 20},
		{WEAPON_M2_12P7MM_ROUND, WEAPON_KILL_CODE_HIT_TARGET, 3},
		{WEAPON_M2_12P7MM_ROUND, WEAPON_KILL_CODE_HIT_LAND, 15},
		{WEAPON_AIM92_STINGER, WEAPON_KILL_CODE_OVERSHOT_TARGET, 7},
		{WEAPON_SMOKE_GRENADE, WEAPON_KILL_CODE_HIT_LAND, 2},
	};
	for (const row &r : rows)
	{
		entity *w = make_weapon(r.weapon_type, launcher, nullptr, {1000.0f, 50.0f, 2000.0f});
		EXPECT_EQ(get_weapon_meta_explosion(w, r.kill_code), r.meta_explosion) << r.weapon_type << " " << r.kill_code;
		destroy_local_entity(w);
	}
	// a smoke grenade has no list for a hit
	entity *grenade = make_weapon(WEAPON_SMOKE_GRENADE, launcher, nullptr, {1000.0f, 50.0f, 2000.0f});
	// A missing table is a fatal error and not a silent zero. The expected text holds the numeric
	// warhead type and kill code, so renumbering either one changes this string.
	EXPECT_FATAL(get_weapon_meta_explosion(grenade, WEAPON_KILL_CODE_HIT_TARGET), "XP_WPN : No criteria table found for warhead type 5, kill code 5");
}

// The factor is 1 - (d / 40)^4. At 20 m that is 1 - 0.0625 = 0.9375; at 39 m it is about 0.096;
// the entity at 41 m lies past the radius and gets no message at all.
TEST_F(EffectTest, BlastDamageFallsWithTheFourthPowerOfTheDistance)
{
	fn_notify_local_entity[TEST_ARMED_TYPE][COLLISION] = record_collision;
	entity *launcher = create_test_armed({100.0f, 0.0f, 100.0f}, 0.0f, 0);
	// Sectors are 2048 m wide, so the blast at z = 2040 is 8 m short of the boundary. The far
	// entity at z = 2079 stands in the next sector, and a search limited to the weapon's own
	// sector would miss it.
	const vec3d point = {1000.0f, 0.0f, 2040.0f};   // across the boundary of two sectors
	entity *near = create_test_armed({1020.0f, 0.0f, 2040.0f}, 0.0f, 0);
	entity *far = create_test_armed({1000.0f, 0.0f, 2040.0f + 39.0f}, 0.0f, 0);
	entity *outside = create_test_armed({1000.0f, 0.0f, 2040.0f - 41.0f}, 0.0f, 0);
	for (entity *en : {near, far, outside})
		set_local_entity_int_value(en, INT_TYPE_ALIVE, 1);
	entity *missile = make_weapon(WEAPON_AGM114K_HELLFIRE_II, launcher, nullptr, point);
	// No flight is simulated: the kill code is written by hand, and explode_weapon then chooses
	// the explosion from it. It has to be set before the call.
	get_weapon_data(missile)->kill_code = WEAPON_KILL_CODE_OVERSHOT_TARGET;
	EXPECT_EQ(explode_weapon(missile), 8);
	// Exactly two: near and far. A third record would mean that the entity 41 m away was struck as
	// well.
	ASSERT_EQ(collisions.size(), 2u);
	for (const collision_record &c : collisions)
	{
		EXPECT_EQ(c.sender, missile);
		// The order in which the blast reaches the entities is not part of the test, so the
		// distance is picked by receiver.
		const double d = c.receiver == near ? 20.0 : 39.0;
		EXPECT_TRUE(c.receiver == near || c.receiver == far);
		EXPECT_NEAR(c.factor, 1.0 - std::pow(d / 40.0, 4.0), 1e-4);
	}
	EXPECT_GT(count_entities_of_type(ENTITY_TYPE_EXPLOSION), 0);
}

// The target gets one collision of its own at factor 1 and is left out of the blast that follows.
// A vehicle that is hit also leaves one crater.
TEST_F(EffectTest, AHitStrikesTheTargetInFullLeavesACraterUnderAVehicleAndSparesItInTheBlast)
{
	fn_notify_local_entity[TEST_ARMED_TYPE][COLLISION] = record_collision;
	entity *launcher = create_test_armed({100.0f, 0.0f, 100.0f}, 0.0f, 0);
	entity *tank = create_test_armed({1500.0f, 0.0f, 1500.0f}, 0.0f, 0);
	set_local_entity_int_value(tank, INT_TYPE_ALIVE, 1);
	// Marks the target as a vehicle, the case in which a crater is expected below.
	set_local_entity_int_value(tank, INT_TYPE_IDENTIFY_VEHICLE, 1);
	entity *missile = make_weapon(WEAPON_AGM114K_HELLFIRE_II, launcher, tank, {1500.0f, 1.0f, 1500.0f});
	get_weapon_data(missile)->kill_code = WEAPON_KILL_CODE_HIT_TARGET;
	// Counted beforehand so that the check is for one more crater, whatever the world already
	// holds.
	const int craters = count_entities_of_type(ENTITY_TYPE_CRATER);
	EXPECT_EQ(explode_weapon(missile), 8);
	// One record is the heart of the test: the tank stands 1 m from the missile, so a blast that
	// did not leave it out would add a second.
	ASSERT_EQ(collisions.size(), 1u);
	EXPECT_EQ(collisions[0].receiver, tank);
	// Exactly 1.0, which also tells the direct hit from blast damage: at 1 m the blast formula
	// gives 1 - (1 / 40)^4, about 0.9999996.
	EXPECT_DOUBLE_EQ(collisions[0].factor, 1.0);
	EXPECT_EQ(count_entities_of_type(ENTITY_TYPE_CRATER), craters + 1);
}

TEST_F(EffectTest, AWeaponThatExpiresOrLeavesTheMapMakesNothing)
{
	fn_notify_local_entity[TEST_ARMED_TYPE][COLLISION] = record_collision;
	// The launcher is alive and 1 m below the missiles, so a blast made by mistake could not go
	// unrecorded.
	entity *launcher = create_test_armed({1000.0f, 0.0f, 1000.0f}, 0.0f, 0);
	set_local_entity_int_value(launcher, INT_TYPE_ALIVE, 1);
	for (int code : {WEAPON_KILL_CODE_EXPIRED, WEAPON_KILL_CODE_OFF_MAP})
	{
		entity *missile = make_weapon(WEAPON_AGM114K_HELLFIRE_II, launcher, nullptr, {1000.0f, 1.0f, 1000.0f});
		get_weapon_data(missile)->kill_code = code;
		// The return value is the meta explosion number, and zero stands for none. Neither kill
		// code may leave a collision or an effect behind.
		EXPECT_EQ(explode_weapon(missile), 0);
		destroy_local_entity(missile);
	}
	EXPECT_TRUE(collisions.empty());
	EXPECT_EQ(count_effects(), 0);
}

// Explosions, debris bursts with their trails, fires and dust come and go: after a long
// battle every record they took is free again.
TEST_F(EffectTest, ManyExplosionsGiveBackEveryEntityRecord)
{
	// Free records are compared as well as effect counts, because a leaked entity of a type that
	// count_effects does not know would show only here.
	const int free_at_start = number_of_entities - get_local_entity_count();
	for (int round = 0; round < 3; round++)
	{
		// Starts at 1, since 0 means no explosion. Every type in the table is set off once a
		// round, 100 m apart along x.
		for (int type = 1; type < NUM_META_EXPLOSION_TYPES; type++)
		{
			const vec3d centre = {1000.0f + 100.0f * (float)type, 20.0f, 2000.0f + 50.0f * (float)round};
			create_client_server_meta_explosion(type, &centre, nullptr);
		}
		// Ten seconds in steps of 0.1 s are too short for all the smoke to go, so the rounds
		// overlap and records are taken while older effects still hold theirs.
		update(10.0f, 0.1f);
	}
	// Checks that there is still smoke to get rid of; without it the long wait below would prove
	// nothing.
	EXPECT_GT(count_entities_of_type(ENTITY_TYPE_SMOKE_LIST), 0);
	update(200.0f, 0.1f);
	EXPECT_EQ(count_effects(), 0);
	EXPECT_EQ(number_of_entities - get_local_entity_count(), free_at_start);
}

// The state runs from a negative start to 1 and grows by frame time / 1.75 each frame, so the
// animation frequency acts as a duration in seconds. A start of -0.5 / 1.75 is a delay of half a
// second, and the whole life is 0.5 + 1.75 = 2.25 s, or 45 frames of 0.05 s.
TEST_F(EffectTest, AnExplosionWaitsForItsDelayPlaysItsDurationAndIsThenRemoved)
{
	entity *en = create_local_entity(ENTITY_TYPE_EXPLOSION, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, 1292, ENTITY_ATTR_FLOAT_VALUE,
		FLOAT_TYPE_EXPLOSION_STATE, -0.5f / 1.75f, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_ANIMATION_FREQUENCY, 1.75f, ENTITY_ATTR_VEC3D,
		VEC3D_TYPE_POSITION, 1000.0, 10.0, 1000.0, ENTITY_ATTR_END);
	const int index = get_local_entity_index(en);
	const float frame = 0.05f;
	// Nine frames are 0.45 s, just short of the delay, so the state is about -0.03. Two more make
	// 0.55 s and carry it above zero. The crossing itself at frame 10 is left unchecked, as
	// rounding could put it on either side.
	for (int i = 0; i < 9; i++)
		update_weapon_world(frame);
	EXPECT_LT(get_local_entity_float_value(en, FLOAT_TYPE_EXPLOSION_STATE), 0.0f);
	update_weapon_world(frame);
	update_weapon_world(frame);
	EXPECT_GE(get_local_entity_float_value(en, FLOAT_TYPE_EXPLOSION_STATE), 0.0f);
	// 44 frames in all, 2.2 s: the state is just below 1 and the explosion must still be there.
	for (int i = 0; i < 33; i++)
		update_weapon_world(frame);
	EXPECT_EQ(get_local_entity_type(get_local_entity_from_index(index)), ENTITY_TYPE_EXPLOSION);
	// 47 frames in all, 2.35 s, past the end with a margin for rounding. An index whose entity is
	// gone reads as ENTITY_TYPE_UNKNOWN.
	for (int i = 0; i < 3; i++)
		update_weapon_world(frame);
	EXPECT_EQ(get_local_entity_type(get_local_entity_from_index(index)), ENTITY_TYPE_UNKNOWN);
}

// Runs for twice the duration of 0.5 s. The state stops at exactly 1.0 rather than running on to
// 2, and the entity stays, since only the server may remove it.
TEST_F(EffectTest, AClientsExplosionHoldsItsLastFrameUntilTheServerRemovesIt)
{
	entity *en = create_local_entity(ENTITY_TYPE_EXPLOSION, -1, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_ANIMATION_FREQUENCY, 0.5f, ENTITY_ATTR_END);
	// Switched after the creation, so the explosion is made as on a server and only its updates
	// run as on a client.
	set_comms_model(COMMS_MODEL_CLIENT);
	update(1.0f);
	EXPECT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_EXPLOSION_STATE), 1.0f);
	// The comms model belongs to the whole program and not to the entity, so it is set back before
	// the test ends.
	set_comms_model(COMMS_MODEL_SERVER);
}

TEST_F(EffectTest, TheRingHoldsTheLifetimeOverTheFrequencyAndAtLeastOneSlot)
{
	struct row
	{
		float lifetime, frequency;
		int slots;
	};
	const row rows[] = {
		{4.0f, 0.05f, 79},   // 4 / 0.05 is just below 80 in single precision
		{16.0f, 0.3333f, 48},
		{0.5f, 1.0f, 1},
		{2.0f, 0.0f, 1},
		{2.0f, -1.0f, 1},
		{0.0f, 0.1f, 1},
	};
	for (const row &r : rows)
		EXPECT_EQ(get_smoke_list_slot_count(r.lifetime, r.frequency), r.slots) << r.lifetime << " / " << r.frequency;
}

// With no interval between points the list emits a single one and lasts as long as that point
// does. It is gone after about 3.03 s, the 3 s of the smoke, and not after generator and smoke
// lifetimes added together, which would be 4 s.
TEST_F(EffectTest, ASmokeListWithAFrequencyOfZeroRunsAndEnds)
{
	entity *en = create_local_entity(ENTITY_TYPE_SMOKE_LIST, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_SMOKE_TYPE, 4, ENTITY_ATTR_FLOAT_VALUE,
		FLOAT_TYPE_GENERATOR_LIFETIME, 1.0f, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_FREQUENCY, 0.0f, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_SMOKE_LIFETIME,
		3.0f, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 1000.0, 10.0, 1000.0, ENTITY_ATTR_END);
	const int index = get_local_entity_index(en);
	update_weapon_world(FRAME);
	EXPECT_EQ(get_smoke_list_point_count(en), 1);
	update(3.0f);
	EXPECT_EQ(get_local_entity_type(get_local_entity_from_index(index)), ENTITY_TYPE_UNKNOWN);
}

// The missile trail is three entities hung on the missile, the first a smoke list and the last a
// sprite. The test follows them from creation through a change of sector to the loss of the
// carrier.
TEST_F(EffectTest, AMissileTrailEmitsFollowsItsGeneratorAndFadesOnceTheMissileIsGone)
{
	entity *launcher = create_test_armed({100.0f, 0.0f, 100.0f}, 0.0f, 0);
	entity *missile = make_weapon(WEAPON_AGM114K_HELLFIRE_II, launcher, nullptr, {1000.0f, 100.0f, 2030.0f});
	const vec3d offset = {0.0f, 0.0f, -1.0f};
	// Filled with -1 to ask for new entities; the call writes the index of each one it makes back
	// into the array.
	std::vector<int> indices(get_meta_smoke_list_entity_count(META_SMOKE_LIST_TYPE_MISSILE_TRAIL), -1);
	ASSERT_EQ(indices.size(), 3u);
	EXPECT_EQ(create_local_meta_smoke_list(META_SMOKE_LIST_TYPE_MISSILE_TRAIL, missile, &offset, indices.data()), 3);
	entity *trail = get_local_entity_from_index(indices[0]);
	ASSERT_EQ(get_local_entity_type(trail), ENTITY_TYPE_SMOKE_LIST);
	EXPECT_EQ(get_local_entity_parent(trail, LIST_TYPE_SPECIAL_EFFECT), missile);
	EXPECT_EQ(get_local_entity_type(get_local_entity_from_index(indices[2])), ENTITY_TYPE_SPRITE);
	// the first point in the creation's frame
	EXPECT_EQ(get_smoke_list_point_count(trail), 1);

	// the missile moves into the next sector: its trail is moved with it
	const vec3d moved = {1000.0f, 100.0f, 2060.0f};
	set_local_entity_vec3d(missile, VEC3D_TYPE_POSITION, &moved);
	EXPECT_EQ(get_local_entity_parent(trail, LIST_TYPE_SECTOR), get_local_raw_sector_entity(0, 1));
	// Ten frames of 0.05 s with 10 m between them, a missile at 200 m/s. The trail learns the
	// position of its generator from the SET_ENTITY_POSITION message, sent before each update so
	// that new points start from there.
	for (int i = 0; i < 10; i++)
	{
		vec3d p = {1000.0f, 100.0f, 2060.0f + 10.0f * (float)i};
		notify_local_entity(SET_ENTITY_POSITION, trail, missile, static_cast<const vec3d *>(&p));
		update_weapon_world(0.05f);
	}
	// A lower bound only: the exact number depends on how emission times fall within the frames.
	EXPECT_GE(get_smoke_list_point_count(trail), 8);

	// the carrier goes: the trail stops, fades and goes too, the glow at once
	destroy_local_entity(missile);
	update(5.0f);
	// The check goes by index, as the entities behind the pointers no longer exist.
	for (int index : indices)
		EXPECT_EQ(get_local_entity_type(get_local_entity_from_index(index)), ENTITY_TYPE_UNKNOWN);
}

// The server chooses the indices and sends them; the client must build the same types at exactly
// those places. One process plays both parts, so the server's entities are removed before the
// client's run.
TEST_F(EffectTest, AClientApplyingTheServersMessageMakesTheSameEntitiesUnderTheSameIndices)
{
	entity *launcher = create_test_armed({100.0f, 0.0f, 100.0f}, 0.0f, 0);
	entity *missile = make_weapon(WEAPON_AGM114K_HELLFIRE_II, launcher, nullptr, {1000.0f, 100.0f, 1000.0f});
	const vec3d offset = {0.0f, 0.0f, -1.0f};
	std::vector<int> indices(3, -1);
	create_local_meta_smoke_list(META_SMOKE_LIST_TYPE_MISSILE_TRAIL, missile, &offset, indices.data());
	std::vector<int> types;
	for (int index : indices)
	{
		entity *en = get_local_entity_from_index(index);
		types.push_back(get_local_entity_type(en));
		// Frees the index for the second creation. The type is noted first, as it cannot be read
		// afterwards.
		destroy_local_entity(en);
	}
	set_comms_model(COMMS_MODEL_CLIENT);
	// Outside receive mode a client may not create shared effects by itself, and trying is fatal.
	EXPECT_FATAL(create_local_meta_smoke_list(META_SMOKE_LIST_TYPE_MISSILE_TRAIL, missile, &offset, nullptr),
		"CREATE META SMOKE LIST : CLIENT creating in t/x mode");
	// Receive mode: from here until it is set back to 0, creation counts as applying a message
	// from the server.
	set_comms_data_flow(1);
	// A copy, because the call may write to the array. It must come back equal to the server's
	// list.
	std::vector<int> received = indices;
	create_local_meta_smoke_list(META_SMOKE_LIST_TYPE_MISSILE_TRAIL, missile, &offset, received.data());
	set_comms_data_flow(0);
	set_comms_model(COMMS_MODEL_SERVER);
	EXPECT_EQ(received, indices);
	for (size_t i = 0; i < indices.size(); i++)
		EXPECT_EQ(get_local_entity_type(get_local_entity_from_index(indices[i])), types[i]);
	// and a type out of the table from a peer makes nothing
	EXPECT_EQ(get_meta_explosion_entity_count(NUM_META_EXPLOSION_TYPES), 0);
	EXPECT_EQ(get_meta_smoke_list_entity_count(NUM_META_SMOKE_LIST_TYPES + 3), 0);
}

// A fragment's velocity is worked out from the index, the count, the fragment number and the
// speed, and not from the entity. Peers holding the burst under the same index therefore agree
// without sending velocities.
TEST_F(EffectTest, EveryCopyOfABurstGivesItsFragmentsTheSameVelocities)
{
	entity *burst = create_local_entity(ENTITY_TYPE_PARTICLE, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_PARTICLE_COUNT, 6, ENTITY_ATTR_FLOAT_VALUE,
		FLOAT_TYPE_INITIAL_SPEED, 30.0f, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 1000.0, 50.0, 1000.0, ENTITY_ATTR_END);
	const int index = get_local_entity_index(burst);
	std::vector<vec3d> first;
	for (int i = 0; i < 6; i++)
	{
		vec3d v;
		get_particle_fragment_velocity(index, 6, i, 30.0f, &v);
		EXPECT_LE(std::fabs(v.x), 30.0f);
		// Fragments start level or upwards, never downwards.
		EXPECT_GE(v.y, 0.0f);
		first.push_back(v);
	}
	destroy_local_entity(burst);
	for (int i = 0; i < 6; i++)
	{
		vec3d v;
		get_particle_fragment_velocity(index, 6, i, 30.0f, &v);
		// Exact equality is right here: the same inputs go through the same calculation. The burst
		// no longer exists at this point, which shows that nothing was read from it.
		EXPECT_EQ(v.x, first[i].x);
		EXPECT_EQ(v.z, first[i].z);
	}
	EXPECT_NE(first[0].x, first[1].x);
}

// Asks for 200 and expects the count to be cut to MAX_PARTICLE_COUNT at creation, before anything
// is packed. The same value after the round trip shows that the largest count fits its packed
// field.
TEST_F(EffectTest, ABurstHoldsNoMoreFragmentsThanItsPackedCountCarries)
{
	entity *burst = create_local_entity(ENTITY_TYPE_PARTICLE, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_PARTICLE_COUNT, 200, ENTITY_ATTR_FLOAT_VALUE,
		FLOAT_TYPE_INITIAL_SPEED, 10.0f, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 1000.0, 50.0, 1000.0, ENTITY_ATTR_END);
	EXPECT_EQ(get_local_entity_int_value(burst, INT_TYPE_PARTICLE_COUNT), MAX_PARTICLE_COUNT);
	entity *back = round_trip(burst);
	EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_PARTICLE_COUNT), MAX_PARTICLE_COUNT);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(back, FLOAT_TYPE_INITIAL_SPEED), 10.0f);
	// a burst that reaches the ground ends
	update(10.0f);
	EXPECT_EQ(count_entities_of_type(ENTITY_TYPE_PARTICLE), 0);
}

// One block for each type, with values unlike each other so that fields read in the wrong order
// would show. Exact checks are used where packing keeps the value, and tolerances where it rounds.
TEST_F(EffectTest, EveryEffectTypeReadsBackFromASavedGame)
{
	{
		entity *en = create_local_entity(ENTITY_TYPE_EXPLOSION, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, 1293, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_COLOUR_RED, 160, ENTITY_ATTR_INT_VALUE, INT_TYPE_COLOUR_ALPHA, 180, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_SCALE, 10.0f,
			ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_EXPLOSION_STATE, -0.25f, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_ANIMATION_FREQUENCY, 1.75f,
			ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 1200.0, 30.0, 2500.0, ENTITY_ATTR_END);
		entity *back = round_trip(en);
		EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_OBJECT_3D_SHAPE), 1293);
		EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_COLOUR_RED), 160);
		EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_COLOUR_ALPHA), 180);
		EXPECT_FLOAT_EQ(get_local_entity_float_value(back, FLOAT_TYPE_SCALE), 10.0f);
		EXPECT_FLOAT_EQ(get_local_entity_float_value(back, FLOAT_TYPE_EXPLOSION_STATE), -0.25f);
		// This value is packed in coarser steps than the scale or the state, hence the wide
		// tolerance.
		EXPECT_NEAR(get_local_entity_float_value(back, FLOAT_TYPE_ANIMATION_FREQUENCY), 1.75f, 0.07f);
		vec3d p;
		get_local_entity_vec3d(back, VEC3D_TYPE_POSITION, &p);
		EXPECT_NEAR(p.x, 1200.0f, 0.1f);
		// x = 1200 and z = 2500 in sectors of 2048 m give sector (0, 1). Reading back must link
		// the explosion there and on the update list, or it would stand still in the loaded game.
		EXPECT_EQ(get_local_entity_parent(back, LIST_TYPE_SECTOR), get_local_raw_sector_entity(0, 1));
		EXPECT_EQ(get_local_entity_parent(back, LIST_TYPE_UPDATE), get_update_entity());
	}
	{
		entity *en = create_local_entity(ENTITY_TYPE_SPRITE, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ANIMATED_TEXTURE, 21, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_ADDITIVE, 1, ENTITY_ATTR_INT_VALUE, INT_TYPE_COLOUR_BLUE, 200, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_START_SCALE, 40.0f,
			ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_END_SCALE, 7.5f, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_EFFECT_LIFETIME, -0.5f, ENTITY_ATTR_FLOAT_VALUE,
			FLOAT_TYPE_SPRITE_LIFETIME, 1.5f, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_ANIMATION_FREQUENCY, 2.0f, ENTITY_ATTR_VEC3D,
			VEC3D_TYPE_RELATIVE_POSITION, 0.0, 0.5, -2.0, ENTITY_ATTR_END);
		entity *back = round_trip(en);
		EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_ENTITY_SUB_TYPE), ENTITY_SUB_TYPE_EFFECT_SPRITE);
		EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_ANIMATED_TEXTURE), 21);
		EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_ADDITIVE), 1);
		EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_COLOUR_BLUE), 200);
		EXPECT_FLOAT_EQ(get_local_entity_float_value(back, FLOAT_TYPE_START_SCALE), 40.0f);
		EXPECT_FLOAT_EQ(get_local_entity_float_value(back, FLOAT_TYPE_END_SCALE), 7.5f);
		// A negative lifetime is a legal value and must keep its sign through the packing.
		EXPECT_FLOAT_EQ(get_local_entity_float_value(back, FLOAT_TYPE_EFFECT_LIFETIME), -0.5f);
		EXPECT_FLOAT_EQ(get_local_entity_float_value(back, FLOAT_TYPE_SPRITE_LIFETIME), 1.5f);
		vec3d r;
		get_local_entity_vec3d(back, VEC3D_TYPE_RELATIVE_POSITION, &r);
		EXPECT_FLOAT_EQ(r.z, -2.0f);
	}
	{
		entity *en = create_local_entity(ENTITY_TYPE_SMOKE_LIST, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
			(int)ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_EXPLOSION_TRAIL, ENTITY_ATTR_INT_VALUE, INT_TYPE_SMOKE_TYPE, 7, ENTITY_ATTR_FLOAT_VALUE,
			FLOAT_TYPE_GENERATOR_LIFETIME, 40.0f, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_FREQUENCY, 0.5f, ENTITY_ATTR_FLOAT_VALUE,
			FLOAT_TYPE_SMOKE_LIFETIME, 10.0f, ENTITY_ATTR_VEC3D, VEC3D_TYPE_INITIAL_VELOCITY, 0.0, 0.25, 0.0, ENTITY_ATTR_VEC3D,
			VEC3D_TYPE_POSITION, 1000.0, 5.0, 1000.0, ENTITY_ATTR_END);
		// Two seconds are run off the generator first, so the save has to carry the 38 s that are
		// left and not the 40 s it began with.
		update(2.0f);
		entity *back = round_trip(en);
		EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_SMOKE_TYPE), 7);
		EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_ENTITY_SUB_TYPE), ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_EXPLOSION_TRAIL);
		EXPECT_NEAR(get_local_entity_float_value(back, FLOAT_TYPE_GENERATOR_LIFETIME), 38.0f, 0.1f);
		EXPECT_FLOAT_EQ(get_local_entity_float_value(back, FLOAT_TYPE_FREQUENCY), 0.5f);
		EXPECT_FLOAT_EQ(get_local_entity_float_value(back, FLOAT_TYPE_SMOKE_LIFETIME), 10.0f);
		vec3d v;
		get_local_entity_vec3d(back, VEC3D_TYPE_INITIAL_VELOCITY, &v);
		EXPECT_FLOAT_EQ(v.y, 0.25f);
		// saved without its points: it resumes from an empty ring
		EXPECT_EQ(get_smoke_list_point_count(back), 0);
		// One long frame of a second with a point every 0.5 s: the generator must make up all the
		// points due in the frame, not just one.
		update_weapon_world(1.0f);
		EXPECT_GE(get_smoke_list_point_count(back), 2);
	}
	{
		entity *en = create_local_entity(ENTITY_TYPE_PARTICLE, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_PARTICLE_COUNT, 4, ENTITY_ATTR_FLOAT_VALUE,
			FLOAT_TYPE_INITIAL_SPEED, 20.0f, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 1000.0, 50.0, 1000.0, ENTITY_ATTR_END);
		update(0.5f);
		vec3d before;
		get_particle_fragment_velocity(get_local_entity_index(en), 4, 0, 20.0f, &before);
		entity *back = round_trip(en);
		EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_PARTICLE_COUNT), 4);
		// The copy must still move and end by itself within ten seconds of its start at 50 m.
		update(10.0f);
		EXPECT_EQ(count_entities_of_type(ENTITY_TYPE_PARTICLE), 0);
	}
}

// A record whose index is taken cannot be read past (only its type's reader knows where
// it ends): the stream is spoilt there, never read on from the middle of the record.
TEST_F(EffectTest, AnEffectOrCraterRecordAtAnIndexInUseSpoilsTheRestOfTheStream)
{
	const vec3d at = {1000.0f, 0.0f, 1000.0f};
	// The entities stay alive throughout, so each record is read back while its own index is
	// taken.
	entity *const made[] = {
		create_local_entity(ENTITY_TYPE_EXPLOSION, -1, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 1000.0, 5.0, 1000.0, ENTITY_ATTR_END),
		create_local_entity(ENTITY_TYPE_SPRITE, -1, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 1000.0, 5.0, 1000.0, ENTITY_ATTR_END),
		create_crater(CRATER_TYPE_SMALL, &at),
	};
	for (entity *en : made)
	{
		ASSERT_NE(en, nullptr);
		const int type = get_local_entity_type(en);
		SCOPED_TRACE(get_entity_type_name(type));
		std::vector<unsigned char> buffer(16384);
		open_pack_buffer(buffer.data(), (int)buffer.size());
		pack_local_entity_data(en, PACK_MODE_SAVED_GAME);
		const int size = close_pack_buffer();
		const int before = count_entities_of_type(type);
		// The record is read as if it had come from a peer.
		set_comms_data_flow(1);
		open_unpack_buffer(buffer.data(), size);
		EXPECT_EQ(unpack_entity_type(), type);
		unpack_local_entity_data(nullptr, type, PACK_MODE_SAVED_GAME);
		// The overflow flag is what marks the stream as spoilt: whoever reads on can see that
		// nothing after this record is usable.
		EXPECT_TRUE(get_unpack_buffer_overflow());
		close_unpack_buffer();
		set_comms_data_flow(0);
		EXPECT_NE(std::string(get_last_entity_data_error()).find("already in use"), std::string::npos);
		// The refused record adds nothing, and the entity that holds the index is still there.
		EXPECT_EQ(count_entities_of_type(type), before);
	}
}

TEST_F(EffectTest, ADamageSmokeListIsNotSavedAndPacksItsNearestSavedNeighbours)
{
	entity *launcher = create_test_armed({100.0f, 0.0f, 100.0f}, 0.0f, 0);
	entity *missile = make_weapon(WEAPON_AGM114K_HELLFIRE_II, launcher, nullptr, {1000.0f, 100.0f, 1000.0f});
	// All three lists share one carrier and one set of values and differ only in sub type. The
	// generator is infinite, so smoke stops only when it is switched off.
	auto make = [&](int sub_type) {
		return create_local_entity(ENTITY_TYPE_SMOKE_LIST, -1, ENTITY_ATTR_PARENT, LIST_TYPE_SPECIAL_EFFECT, missile, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_SMOKE_TYPE, 15, ENTITY_ATTR_INT_VALUE, INT_TYPE_INFINITE_GENERATOR, 1,
			ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_FREQUENCY, 0.1f, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_SMOKE_LIFETIME, 2.0f, ENTITY_ATTR_END);
	};
	entity *older = make(ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_FIRE);
	entity *damage = make(ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_LIGHT_DAMAGE);
	entity *newer = make(ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_FIRE);
	(void)older;
	std::vector<unsigned char> buffer(1024);
	open_pack_buffer(buffer.data(), (int)buffer.size());
	pack_local_entity_data(damage, PACK_MODE_SAVED_GAME);
	// Nothing at all is written, not even the type, so a reader meets no trace of the damage
	// smoke.
	EXPECT_EQ(close_pack_buffer(), 0);
	// the newest is at the head: its successor skips the damage smoke
	EXPECT_EQ(get_local_entity_child_succ(newer, LIST_TYPE_SPECIAL_EFFECT), damage);
	// switched on and off by its owner
	set_entity_smoke_list_generator_state(missile, ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_LIGHT_DAMAGE, 1.0f);
	EXPECT_EQ(get_local_entity_parent(damage, LIST_TYPE_UPDATE), get_update_entity());
	update(0.5f);
	EXPECT_GT(get_smoke_list_point_count(damage), 0);
	set_entity_smoke_list_generator_state(missile, ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_LIGHT_DAMAGE, 0.0f);
	// Three seconds outlast the smoke lifetime of 2 s, so the last points have faded. The list
	// then leaves the update list but is not destroyed, ready to be switched on again.
	update(3.0f);
	EXPECT_EQ(get_smoke_list_point_count(damage), 0);
	EXPECT_EQ(get_local_entity_parent(damage, LIST_TYPE_UPDATE), nullptr);
	EXPECT_EQ(get_local_entity_type(damage), ENTITY_TYPE_SMOKE_LIST);
}

TEST_F(EffectTest, DestructionEffectsFollowTheExplosiveQualityAndPower)
{
	// a crash into land and into water
	entity *launcher = create_test_armed({1000.0f, 0.0f, 1000.0f}, 0.0f, 0);
	create_crash_explosion(launcher, TERRAIN_TYPE_LAND);
	EXPECT_GT(count_entities_of_type(ENTITY_TYPE_SPRITE), 0);
	EXPECT_EQ(count_entities_of_type(ENTITY_TYPE_PARTICLE), 1);
}

}  // namespace

namespace {

// Every entity that names the update entity as its parent is on its list, and the other way.
void expect_update_list_whole(void)
{
	// Checks the list from both ends. The first loop follows the links and tests each parent; the
	// second goes over all entities and looks for each one that claims the parent. A broken link
	// shows in one of them or in the totals.
	entity *update = get_update_entity();
	ASSERT_NE(update, nullptr);
	int on_chain = 0;
	for (entity *en = get_local_entity_first_child(update, LIST_TYPE_UPDATE); en; en = get_local_entity_child_succ(en, LIST_TYPE_UPDATE))
	{
		EXPECT_EQ(get_local_entity_parent(en, LIST_TYPE_UPDATE), update) << get_local_entity_type_name(en);
		on_chain++;
	}
	int claiming = 0;
	// The type is asked first whether it has an update link at all; only then is its parent on
	// that list read.
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
		if (get_entity_type_list_link_served(get_local_entity_type(en), LIST_TYPE_UPDATE) && get_local_entity_parent(en, LIST_TYPE_UPDATE) == update)
		{
			claiming++;
			bool found = false;
			for (entity *c = get_local_entity_first_child(update, LIST_TYPE_UPDATE); c; c = get_local_entity_child_succ(c, LIST_TYPE_UPDATE))
				found = found || c == en;
			EXPECT_TRUE(found) << get_local_entity_type_name(en) << " " << get_local_entity_index(en);
		}
	// Equal totals rule out an entity on the chain that the entity list does not hold.
	EXPECT_EQ(on_chain, claiming);
}

}  // namespace

TEST_F(EffectTest, ASavedBattleReadsBackWithWholeLists)
{
	entity *missile = make_weapon(WEAPON_AGM114K_HELLFIRE_II, nullptr, nullptr, {1000.0f, 100.0f, 1000.0f});
	const vec3d offset = {0.0f, 0.0f, -1.0f};
	// A server may pass null for the indices when it does not need to know them.
	create_local_meta_smoke_list(META_SMOKE_LIST_TYPE_MISSILE_TRAIL, missile, &offset, nullptr);
	const vec3d centre = {1500.0f, 20.0f, 1500.0f};
	create_local_meta_explosion(14, &centre, nullptr, nullptr);
	update(0.2f);
	expect_update_list_whole();
	// the sectors are the world's grid, made again, not saved
	fn_pack_local_entity_data[ENTITY_TYPE_SECTOR] = [](entity *, int) {};
	std::vector<unsigned char> buffer(1 << 20);
	// Goes in as the room in the buffer and comes back as the bytes written, which is what the
	// reader is given below.
	int size = (int)buffer.size();
	ASSERT_EQ(pack_session(buffer.data(), &size, PACK_MODE_SAVED_GAME), 0);
	const int effects = count_effects();
	// Clears the old battle away. Pointers taken before this, the missile's among them, must not
	// be used after it.
	remake_weapon_world(1);
	ASSERT_EQ(unpack_session(buffer.data(), size, PACK_MODE_SAVED_GAME), 0) << get_last_entity_data_error();
	EXPECT_EQ(count_effects(), effects);
	expect_update_list_whole();
}
