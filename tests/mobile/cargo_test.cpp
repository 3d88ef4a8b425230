// The cargo type on the mobile world: where a new cargo lies, a transport helicopter that
// picks it up at one site and drops it at another, its kill and destruction, its packing,
// and the settings a client may not ask for.

#include <algorithm>

#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/cargo/cargo.h"
#include "source/entity/special/task/task_names.h"
#include "tests/mobile/mobile_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Installs the cargo and helicopter types on the mobile test world and checks a cargo by the lists
// it hangs on. The tests make a cargo with create_local_cargo, then act on it through a message, a
// kill, a pack and unpack or a set call, and read the outcome back from its list parents and its
// values. A cargo waits on a site's cargo list or, when carried, on a carrier's movement-dependent
// list, while its sector link follows its position. The sites, tasks and groups around it are bag
// entities, whose received messages are counted in bag_messages; that log is shared, so a test
// clears it before the step it measures.
struct CargoTest : MobileTest
{
	void SetUp() override
	{
		// The base set-up comes first, so that the cargo and helicopter functions and responses
		// are laid over whatever it installs.
		MobileTest::SetUp();
		overload_cargo_functions();
		overload_cargo_message_responses();
		overload_helicopter_functions();
		overload_helicopter_message_responses();
	}
};

// Turns x and z into sector indices and fetches that sector; the height plays no part. Tests
// compare the result by pointer with a cargo's LIST_TYPE_SECTOR parent.
entity *get_sector_at(const vec3d &p)
{
	return get_local_raw_sector_entity(get_mobile_sector_coordinate(p.x), get_mobile_sector_coordinate(p.z));
}

}  // namespace

TEST_F(CargoTest, ANewCargoLiesAtTheHeadOfItsHoldersListAndInItsSectorAndIsNotUpdated)
{
	entity *site = create_bag(BAG_KEYSITE);
	const vec3d p = {3000.0f, 20.0f, 5000.0f};
	entity *first = create_local_cargo(-1, CARGO_FUEL, site, &p);
	entity *second = create_local_cargo(-1, CARGO_AMMO, site, &p);
	// New children go in at the head: with the fuel made first and the ammunition second, the
	// site's first child is the ammunition and the fuel is its successor.
	EXPECT_EQ(get_local_entity_first_child(site, LIST_TYPE_CARGO), second);
	EXPECT_EQ(get_local_entity_child_succ(second, LIST_TYPE_CARGO), first);
	EXPECT_EQ(get_local_entity_parent(first, LIST_TYPE_CARGO), site);
	EXPECT_EQ(get_local_entity_parent(first, LIST_TYPE_SECTOR), get_sector_at(p));
	// No parent on the update list means that list does not step the cargo. A carried cargo gets
	// its new position through its carrier instead, as the helicopter test shows.
	EXPECT_EQ(get_local_entity_parent(first, LIST_TYPE_UPDATE), nullptr);
	EXPECT_EQ(get_local_entity_int_value(first, INT_TYPE_ENTITY_SUB_TYPE), CARGO_FUEL);
	EXPECT_EQ(get_local_entity_int_value(first, INT_TYPE_OBJECT_3D_SHAPE), CARGO_DEFAULT_3D_SHAPE);
	EXPECT_EQ(get_local_entity_int_value(first, INT_TYPE_IDENTIFY_CARGO), 1);
	EXPECT_EQ(get_local_entity_int_value(first, INT_TYPE_TASK_TARGET_TYPE), 1060);
	EXPECT_EQ(get_local_entity_int_value(first, INT_TYPE_ALIVE), 1);
	// without a holder it lies only in its sector
	entity *loose = create_local_cargo(-1, CARGO_SUPPLIES, nullptr, &p);
	EXPECT_EQ(get_local_entity_parent(loose, LIST_TYPE_CARGO), nullptr);
	EXPECT_EQ(get_local_entity_parent(loose, LIST_TYPE_SECTOR), get_sector_at(p));
	// a hit leaves it whole
	EXPECT_EQ(notify_local_entity(COLLISION, loose, static_cast<entity *>(nullptr), 1.0), 1);
	// The collision was sent with a null sender and answered with 1, meaning handled, yet the
	// cargo is still alive: its response does no damage.
	EXPECT_EQ(get_local_entity_int_value(loose, INT_TYPE_ALIVE), 1);
	// what it does not have is a programming error
	EXPECT_FATAL(set_local_entity_int_value(first, INT_TYPE_IDENTIFY_CARGO, 0), "cg_int");
	EXPECT_FATAL(set_local_entity_ptr_value(first, PTR_TYPE_INSTANCE_3D_OBJECT, nullptr), "cg_ptr");
}

TEST_F(CargoTest, ATransportHelicopterPicksACargoUpAtOneSiteCarriesItAndDropsItAtAnother)
{
	const vec3d from = {3000.0f, 20.0f, 3000.0f}, to = {9000.0f, 40.0f, 12000.0f};
	entity *pick_up_site = create_bag(BAG_KEYSITE);
	entity *drop_off_site = create_bag(BAG_KEYSITE);
	entity *box = create_local_cargo(-1, CARGO_SUPPLIES, pick_up_site, &from);
	// The helicopter starts landed at the very position of the box, so the pick-up begins with
	// both in the same sector.
	entity *helicopter = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, AIRCRAFT_CH47D_CHINOOK,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OPERATIONAL_STATE, (int)OPERATIONAL_STATE_LANDED, ENTITY_ATTR_VEC3D,
		VEC3D_TYPE_POSITION, from.x, from.y, from.z, ENTITY_ATTR_END);
	create_bag_child(BAG_WAYPOINT, LIST_TYPE_WAYPOINT, helicopter);
	// the route's pick-up and drop-off waypoints name their sites
	entity *task = create_test_task(0, {from, to});
	// The task's waypoints hang in the order in which the positions were given, so the first child
	// stands at "from" and its successor at "to".
	entity *pick_up = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT);
	entity *drop_off = get_local_entity_child_succ(pick_up, LIST_TYPE_WAYPOINT);
	// The messages sent later name just the helicopter and a waypoint. This link is the one tie
	// the test makes from waypoint to site, and the box in turn is found on the site's cargo list.
	insert_local_entity_into_parents_child_list(pick_up, LIST_TYPE_TASK_DEPENDENT, pick_up_site, nullptr);
	insert_local_entity_into_parents_child_list(drop_off, LIST_TYPE_TASK_DEPENDENT, drop_off_site, nullptr);
	connect();

	notify_local_entity(WAYPOINT_PICK_UP_REACHED, helicopter, pick_up);
	// A pick-up has two halves: the box must leave the site's cargo list and join the helicopter's
	// movement-dependent list. Checking both ends catches a box left hanging on two holders.
	EXPECT_EQ(get_local_entity_first_child(pick_up_site, LIST_TYPE_CARGO), nullptr);
	EXPECT_EQ(get_local_entity_parent(box, LIST_TYPE_CARGO), nullptr);
	EXPECT_EQ(get_local_entity_parent(box, LIST_TYPE_MOVEMENT_DEPENDENT), helicopter);
	EXPECT_EQ(count_bag_messages(WAYPOINT_PICK_UP_REACHED), 1);

	// carried, it goes where the helicopter goes, from sector to sector
	const vec3d on_the_way = {6000.0f, 150.0f, 8000.0f};
	// No update is run here. Setting the carrier's position must by itself move the box and hang
	// it in the new sector.
	set_local_entity_vec3d(helicopter, VEC3D_TYPE_POSITION, &on_the_way);
	vec3d at;
	get_local_entity_vec3d(box, VEC3D_TYPE_POSITION, &at);
	EXPECT_FLOAT_EQ(at.x, on_the_way.x);
	EXPECT_FLOAT_EQ(at.z, on_the_way.z);
	EXPECT_EQ(get_local_entity_parent(box, LIST_TYPE_SECTOR), get_sector_at(on_the_way));
	// The helicopter goes to the second site before the drop-off message, because the box is left
	// where the helicopter stands, not at a position read from the site.
	set_local_entity_vec3d(helicopter, VEC3D_TYPE_POSITION, &to);

	// Emptied so that the count below covers the drop-off alone and not the pick-up or the flight.
	mobile_transmissions.clear();
	notify_local_entity(WAYPOINT_DROP_OFF_REACHED, helicopter, drop_off);
	EXPECT_EQ(get_local_entity_parent(box, LIST_TYPE_MOVEMENT_DEPENDENT), nullptr);
	EXPECT_EQ(get_local_entity_first_child(helicopter, LIST_TYPE_MOVEMENT_DEPENDENT), nullptr);
	EXPECT_EQ(get_local_entity_parent(box, LIST_TYPE_CARGO), drop_off_site);
	EXPECT_EQ(get_local_entity_parent(box, LIST_TYPE_SECTOR), get_sector_at(to));
	// The change of list must be told to the other machines exactly once for the box; a second
	// switch message would repeat the move there.
	EXPECT_EQ(std::count_if(mobile_transmissions.begin(), mobile_transmissions.end(),
				  [&](const logged_mobile_transmission &t) { return t.message == ENTITY_COMMS_SWITCH_LIST && t.en == box; }),
		1);
	// left behind, it no longer follows
	const vec3d away = {1000.0f, 100.0f, 1000.0f};
	// The helicopter is now at x = 1000 while the box must still report x = 9000, the place of the
	// drop-off.
	set_local_entity_vec3d(helicopter, VEC3D_TYPE_POSITION, &away);
	get_local_entity_vec3d(box, VEC3D_TYPE_POSITION, &at);
	EXPECT_FLOAT_EQ(at.x, to.x);
}

// The same kill is run as server and as client. The local results must agree on both; the
// difference is whether the tasks are told.
TEST_F(CargoTest, AKilledCargoEndsTheTasksOnItOnlyOnTheServerLeavesItsListsAndStaysInItsSector)
{
	const vec3d p = {4000.0f, 10.0f, 4000.0f};
	for (int model : {COMMS_MODEL_SERVER, COMMS_MODEL_CLIENT})
	{
		entity *site = create_bag(BAG_KEYSITE);
		entity *carrier = create_bag(BAG_GROUP);
		entity *box = create_local_cargo(-1, CARGO_AMMO, site, &p);
		// The box is put on a carrier while it still hangs on its site, so that one kill has to
		// clear both lists.
		insert_local_entity_into_parents_child_list(box, LIST_TYPE_MOVEMENT_DEPENDENT, carrier, nullptr);
		entity *tasks[2] = {create_bag(BAG_TASK), create_bag(BAG_TASK)};
		for (entity *task : tasks)
			insert_local_entity_into_parents_child_list(task, LIST_TYPE_TASK_DEPENDENT, box, nullptr);
		bag_messages.clear();
		set_comms_model(model);
		// Data flow is switched on for the client's kill alone. Both settings are put back before
		// the checks, so the second pass and later tests start out as a server.
		set_comms_data_flow(model == COMMS_MODEL_CLIENT);
		kill_local_entity(box);
		set_comms_data_flow(0);
		set_comms_model(COMMS_MODEL_SERVER);
		// Two tasks hang on the box, so the server sends two messages and the client none.
		EXPECT_EQ(count_bag_messages(TASK_TERMINATED), model == COMMS_MODEL_SERVER ? 2 : 0);
		for (const bag_message &m : bag_messages)
			if (m.message == TASK_TERMINATED)
			{
				EXPECT_EQ(m.sender, box);
				EXPECT_EQ(m.value, TASK_TERMINATED_OBJECTIVE_MESSAGE);
			}
		EXPECT_EQ(get_local_entity_int_value(box, INT_TYPE_ALIVE), 0);
		// The task links are cut on both machines, including the client that sent no message;
		// otherwise the tasks would go on pointing at a dead objective.
		EXPECT_EQ(get_local_entity_first_child(box, LIST_TYPE_TASK_DEPENDENT), nullptr);
		EXPECT_EQ(get_local_entity_parent(tasks[0], LIST_TYPE_TASK_DEPENDENT), nullptr);
		EXPECT_EQ(get_local_entity_parent(box, LIST_TYPE_CARGO), nullptr);
		EXPECT_EQ(get_local_entity_parent(box, LIST_TYPE_MOVEMENT_DEPENDENT), nullptr);
		EXPECT_EQ(get_local_entity_first_child(site, LIST_TYPE_CARGO), nullptr);
		EXPECT_EQ(get_local_entity_parent(box, LIST_TYPE_SECTOR), get_sector_at(p));
		// destroyed, the record is free again and the sector forgets it
		const int index = get_local_entity_index(box);
		// The index was read beforehand because the entity pointer must not be used once the
		// record is freed; the lookup by index then shows the record as unknown.
		destroy_local_entity_family(box);
		EXPECT_EQ(get_local_entity_type(get_local_entity_from_index(index)), ENTITY_TYPE_UNKNOWN);
		EXPECT_EQ(get_local_entity_first_child(get_sector_at(p), LIST_TYPE_SECTOR), nullptr);
	}
}

// Each pass packs a cargo, destroys it, and unpacks it into the same index, so that what is read
// back can come from the buffer alone.
TEST_F(CargoTest, PackedItKeepsItsPlaceShapeAndListsAndAJoinCarriesNoTasks)
{
	for (int mode : {PACK_MODE_SAVED_GAME, PACK_MODE_JOIN_TRANSFER})
	{
		entity *site = create_bag(BAG_KEYSITE);
		const vec3d p = {5000.0f, 12.5f, 7000.0f};
		entity *box = create_local_cargo(-1, CARGO_FUEL, site, &p);
		entity *task = create_bag(BAG_TASK);
		insert_local_entity_into_parents_child_list(task, LIST_TYPE_TASK_DEPENDENT, box, nullptr);
		const int index = get_local_entity_index(box);
		unsigned char buffer[1024];
		open_pack_buffer(buffer, sizeof buffer);
		pack_local_entity_data(box, mode);
		const int size = close_pack_buffer();
		// the record and its links go; the others stay for the stream to name
		unlink_local_entity_children(box, LIST_TYPE_TASK_DEPENDENT);
		// The site and the task stay alive because the packed links refer to them; the box's own
		// record must be free before the stream fills it again.
		destroy_local_entity(box);

		open_unpack_buffer(buffer, size);
		// The type comes first in the stream and has to be read before the data, since
		// unpack_local_entity_data is told which type to build.
		const int type = unpack_entity_type();
		ASSERT_EQ(type, ENTITY_TYPE_CARGO);
		unpack_local_entity_data(nullptr, type, mode);
		EXPECT_FALSE(get_unpack_buffer_overflow());
		close_unpack_buffer();
		entity *back = get_local_entity_from_index(index);
		ASSERT_EQ(get_local_entity_type(back), ENTITY_TYPE_CARGO);
		vec3d at;
		get_local_entity_vec3d(back, VEC3D_TYPE_POSITION, &at);
		EXPECT_FLOAT_EQ(at.x, p.x);
		EXPECT_FLOAT_EQ(at.z, p.z);
		EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_ENTITY_SUB_TYPE), CARGO_FUEL);
		EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_OBJECT_3D_SHAPE), CARGO_DEFAULT_3D_SHAPE);
		EXPECT_EQ(get_local_entity_parent(back, LIST_TYPE_CARGO), site) << mode;
		EXPECT_EQ(get_local_entity_parent(back, LIST_TYPE_SECTOR), get_sector_at(p));
		// A saved game brings the task link back, while a join transfer leaves the list empty; the
		// cargo's site and sector are restored in both modes.
		if (mode == PACK_MODE_SAVED_GAME)
			EXPECT_EQ(get_local_entity_first_child(back, LIST_TYPE_TASK_DEPENDENT), task);
		else
			EXPECT_EQ(get_local_entity_first_child(back, LIST_TYPE_TASK_DEPENDENT), nullptr);
		// the links read back are stored; the test takes them down by hand
		set_local_entity_first_child(back, LIST_TYPE_TASK_DEPENDENT, nullptr);
		// With its link emptied, the cargo no longer claims a place on the site's list when it is
		// destroyed, and the next pass starts with nothing left over.
		get_cargo_data(back)->cargo_link = {};
		destroy_local_entity(back);
	}
}

TEST_F(CargoTest, AClientsRequestForASettingThatIsOnlyAnAnswerIsTurnedAway)
{
	// The shape is stored and may be set. The other two values are answers worked out by the type,
	// so there is nothing for a request to change.
	EXPECT_TRUE(get_entity_type_int_value_settable(ENTITY_TYPE_CARGO, INT_TYPE_OBJECT_3D_SHAPE));
	EXPECT_FALSE(get_entity_type_int_value_settable(ENTITY_TYPE_CARGO, INT_TYPE_IDENTIFY_CARGO));
	EXPECT_FALSE(get_entity_type_int_value_settable(ENTITY_TYPE_CARGO, INT_TYPE_TASK_TARGET_TYPE));
	// through the client/server table nothing happens, on either machine
	const vec3d p = {4000.0f, 10.0f, 4000.0f};
	entity *box = create_local_cargo(-1, CARGO_AMMO, nullptr, &p);
	// Set locally, this value is a fatal error, as the first test shows. Asked for through the
	// client/server call it is dropped quietly, and the answer stays 1.
	set_client_server_entity_int_value(box, INT_TYPE_IDENTIFY_CARGO, 0);
	EXPECT_EQ(get_local_entity_int_value(box, INT_TYPE_IDENTIFY_CARGO), 1);
}
