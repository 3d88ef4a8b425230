// The tests' own entity types.

#include "tests/entity/entity_fixture.h"

#include <algorithm>
#include <cstring>

#include "engine/system/fatal.h"
#include "source/entity/entity_types.h"

// Link and collision messages received by the test types, in order of arrival. SetUp empties it
// after the world is made, so entries from start-up are not seen.
std::vector<logged_message> message_log;
// Filled only once a test has called connect, which installs log_transmission as the packer.
std::vector<logged_transmission> transmission_log;

namespace {

// ---- thing ----

int get_thing_int(entity *en, int int_type)
{
	test_thing_data *raw = get_test_thing(en);
	switch (int_type)
	{
		case INT_TYPE_ALIVE:
			return raw->alive;
		case INT_TYPE_SIDE:
			return raw->side;
		case INT_TYPE_UPDATED:
			// The updated flag is not in the thing's own data; the entity system keeps it, so
			// reading and writing both go through its functions.
			return get_local_entity_updated_flag(en);
		default:
			report_invalid_int_type(en, int_type, "tests\\entity\\thing", __LINE__);
			return 0;
	}
}

// Installed as both the ordinary and the raw setter, so the two kinds of write have the same
// effect on a thing.
void set_thing_int(entity *en, int int_type, int value)
{
	test_thing_data *raw = get_test_thing(en);
	switch (int_type)
	{
		case INT_TYPE_ALIVE:
			raw->alive = value;
			break;
		case INT_TYPE_SIDE:
			raw->side = value;
			break;
		case INT_TYPE_UPDATED:
			set_local_entity_updated_flag(en, value);
			break;
		default:
			report_invalid_int_type(en, int_type, "tests\\entity\\thing", __LINE__);
			break;
	}
}

// Heading can also be reached through the attitude functions; both use the same field, so a value
// set one way is read back by the other.
float get_thing_float(entity *en, int float_type)
{
	test_thing_data *raw = get_test_thing(en);
	switch (float_type)
	{
		case FLOAT_TYPE_HEADING:
			return raw->heading;
		case FLOAT_TYPE_RADIUS:
			return raw->radius;
		default:
			report_invalid_float_type(en, float_type, "tests\\entity\\thing", __LINE__);
			return 0.0f;
	}
}

void set_thing_float(entity *en, int float_type, float value)
{
	test_thing_data *raw = get_test_thing(en);
	switch (float_type)
	{
		case FLOAT_TYPE_HEADING:
			raw->heading = value;
			break;
		case FLOAT_TYPE_RADIUS:
			raw->radius = value;
			break;
		default:
			report_invalid_float_type(en, float_type, "tests\\entity\\thing", __LINE__);
			break;
	}
}

// The type argument is ignored here and in the string, pointer and vector functions below, because
// each is installed for a single type.
char get_thing_char(entity *en, int)
{
	return get_test_thing(en)->tag;
}

void set_thing_char(entity *en, int, char value)
{
	get_test_thing(en)->tag = value;
}

const char *get_thing_string(entity *en, int)
{
	return get_test_thing(en)->name;
}

// Null is stored as an empty string. Longer text is cut to the field's size less one, so the
// terminator always fits.
void set_thing_string(entity *en, int, const char *text)
{
	char *name = get_test_thing(en)->name;
	const char *source = text ? text : "";
	std::size_t length = std::min(std::strlen(source), sizeof(get_test_thing(en)->name) - 1);
	std::memcpy(name, source, length);
	name[length] = '\0';
}

void *get_thing_ptr(entity *en, int)
{
	return get_test_thing(en)->pointer;
}

// The thing does not own what it points to: destroy_thing never frees it.
void set_thing_ptr(entity *en, int, void *value)
{
	get_test_thing(en)->pointer = value;
}

void get_thing_vec3d(entity *en, int, vec3d *value)
{
	*value = get_test_thing(en)->position;
}

// Points into the entity's data block, so it must not be kept once the thing has been destroyed.
vec3d *get_thing_vec3d_ptr(entity *en, int)
{
	return &get_test_thing(en)->position;
}

void set_thing_vec3d(entity *en, int, const vec3d *value)
{
	get_test_thing(en)->position = *value;
}

void get_thing_angles(entity *en, float *heading, float *pitch, float *roll)
{
	*heading = get_test_thing(en)->heading;
	*pitch = get_test_thing(en)->pitch;
	*roll = get_test_thing(en)->roll;
}

void set_thing_angles(entity *en, float heading, float pitch, float roll)
{
	get_test_thing(en)->heading = heading;
	get_test_thing(en)->pitch = pitch;
	get_test_thing(en)->roll = roll;
}

// Runs in three steps: take a record, fill in defaults and then the caller's attributes, and
// finally turn the links those attributes named into real list entries.
entity *create_thing(int type, int index, const entity_argument_list *attributes)
{
	// Null when the record cannot be had, for example when received data names an index already in
	// use. Nothing has been changed by then, so the null is simply passed on.
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	test_thing_data *raw = get_test_thing(en);
	// Defaults go in before the attributes, so that a value the caller gives replaces them.
	raw->alive = 1;
	raw->position = {middle_map_x, 0.0f, middle_map_z};
	set_local_entity_attributes(en, attributes);
	// The attributes only name a link: each is made here, or a received one that the
	// parent's list does not hold would be unlinked from it later.
	const struct
	{
		int list_type;
		// A pointer to member, so that one loop can handle the three links by name.
		list_link test_thing_data::*link;
	} links[] = {{LIST_TYPE_MEMBER, &test_thing_data::member_link}, {LIST_TYPE_TARGET, &test_thing_data::target_link},
		{LIST_TYPE_AIRCREW, &test_thing_data::aircrew_link}};
	for (const auto &l : links)
	{
		list_link &link = raw->*l.link;
		// Copied out first, because link is a reference into the data and the next step wipes it.
		// The insertion then starts from an unset link and fills it in itself.
		entity *parent = link.parent, *pred = link.child_pred;
		link.parent = link.child_pred = nullptr;
		if (parent)
			insert_local_entity_into_parents_child_list(en, l.list_type, parent, pred);
	}
	// The parent given for the update list is used only as a yes or no: the thing always goes on
	// this machine's own update entity, at no particular place.
	if (raw->update_link.parent)
	{
		raw->update_link.parent = raw->update_link.child_pred = nullptr;
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_UPDATE, get_update_entity(), nullptr);
	}
	return en;
}

// Children are let go, not destroyed. Every link has to be undone before the record is freed,
// because the links live in the data block and neighbours in the lists would still refer to it.
void destroy_thing(entity *en)
{
	unlink_local_entity_children(en, LIST_TYPE_TARGET);
	unlink_local_entity_children(en, LIST_TYPE_AIRCREW);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_MEMBER);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_TARGET);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_UPDATE);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_AIRCREW);
	free_local_entity(en);
}

// A thing has no member list, so its family is the thing alone. Whatever is on its target or
// aircrew list survives, unlinked.
void destroy_thing_family(entity *en)
{
	destroy_local_entity(en);
}

// Only marks the thing as dead; its record and links stay until it is destroyed.
void kill_thing(entity *en)
{
	get_test_thing(en)->alive = 0;
}

void update_thing(entity *en)
{
	test_thing_data *raw = get_test_thing(en);
	raw->updates++;
	// The action comes last and raw is not touched after it, so an action that destroys its own
	// thing leaves nothing here reading freed data.
	if (raw->action)
		raw->action(en);
}

// Modes 0 and 1: the type, the index, every value and every link; mode 3 (an update):
// position and attitude; mode 2 (a browse): nothing.
void pack_thing(entity *en, int pack_mode)
{
	// unpack_thing reads these fields in exactly this order. A field added here has to be added at
	// the same place there, or everything after it is read wrongly.
	test_thing_data *raw = get_test_thing(en);
	if (pack_mode == PACK_MODE_UPDATE_ENTITY)
	{
		pack_vec3d(en, VEC3D_TYPE_POSITION, &raw->position);
		pack_attitude_angles(en, raw->heading, raw->pitch, raw->roll);
		return;
	}
	if (pack_mode == PACK_MODE_BROWSE_TRANSFER)
		return;
	// The type goes first, yet unpack_thing does not read it: by then it has been read and arrives
	// as an argument.
	pack_entity_type(get_local_entity_type(en));
	pack_entity_safe_ptr(en);
	pack_int_value(en, INT_TYPE_ALIVE, raw->alive);
	pack_int_value(en, INT_TYPE_SIDE, raw->side);
	pack_attitude_angles(en, raw->heading, raw->pitch, raw->roll);
	pack_float_value(en, FLOAT_TYPE_RADIUS, raw->radius);
	pack_char_value(en, CHAR_TYPE_TAG, raw->tag);
	pack_string(en, STRING_TYPE_FULL_NAME, raw->name);
	pack_vec3d(en, VEC3D_TYPE_POSITION, &raw->position);
	pack_list_link(en, LIST_TYPE_MEMBER, &raw->member_link);
	pack_list_link(en, LIST_TYPE_TARGET, &raw->target_link);
	// the update list is each machine's own: only whether the thing is on it
	pack_int_value(en, INT_TYPE_VALID, raw->update_link.parent != nullptr);
	pack_list_root(en, LIST_TYPE_TARGET, &raw->target_root);
	pack_list_link(en, LIST_TYPE_AIRCREW, &raw->aircrew_link);
	pack_list_root(en, LIST_TYPE_AIRCREW, &raw->aircrew_root);
}

// For an update, en is the existing thing. For a full transfer the argument is overwritten with a
// record allocated at the index read from the data.
void unpack_thing(entity *en, int type, int pack_mode)
{
	if (pack_mode == PACK_MODE_UPDATE_ENTITY)
	{
		test_thing_data *raw = get_test_thing(en);
		unpack_vec3d(en, VEC3D_TYPE_POSITION, &raw->position);
		unpack_attitude_angles(en, &raw->heading, &raw->pitch, &raw->roll);
		return;
	}
	if (pack_mode == PACK_MODE_BROWSE_TRANSFER)
		return;
	en = allocate_local_entity(type, unpack_entity_index());
	if (!en)
	{
		// The thing's remaining fields are still unread, so whatever follows cannot be found.
		// Marking the buffer as overflowed makes the failure known to the reader.
		set_unpack_buffer_overflow();
		return;
	}
	test_thing_data *raw = get_test_thing(en);
	raw->alive = unpack_int_value(en, INT_TYPE_ALIVE);
	raw->side = unpack_int_value(en, INT_TYPE_SIDE);
	unpack_attitude_angles(en, &raw->heading, &raw->pitch, &raw->roll);
	raw->radius = unpack_float_value(en, FLOAT_TYPE_RADIUS);
	raw->tag = unpack_char_value(en, CHAR_TYPE_TAG);
	// Large enough for the longest packed string and its terminator; set_thing_string then cuts it
	// to the size of the thing's own field.
	char name[MAX_PACKED_STRING_LENGTH + 1];
	unpack_string(en, STRING_TYPE_FULL_NAME, name);
	set_thing_string(en, STRING_TYPE_FULL_NAME, name);
	unpack_vec3d(en, VEC3D_TYPE_POSITION, &raw->position);
	// Written straight into the data block without an insertion, since the matching roots are
	// transferred the same way. The update link below is the exception, being local to each
	// machine.
	unpack_list_link(en, LIST_TYPE_MEMBER, &raw->member_link);
	unpack_list_link(en, LIST_TYPE_TARGET, &raw->target_link);
	// The value must be tested first. With the operands the other way round, a machine without an
	// update entity would skip the read and take every later field from the wrong place.
	if (unpack_int_value(en, INT_TYPE_VALID) && get_update_entity())
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_UPDATE, get_update_entity(), nullptr);
	unpack_list_root(en, LIST_TYPE_TARGET, &raw->target_root);
	unpack_list_link(en, LIST_TYPE_AIRCREW, &raw->aircrew_link);
	unpack_list_root(en, LIST_TYPE_AIRCREW, &raw->aircrew_root);
}

// Takes the list type from the arguments, so a log entry tells which list was linked or unlinked
// as well as who was told.
int log_link_message(int message, entity *receiver, entity *sender, entity_argument_reader *args)
{
	int list_type = read_entity_argument_int(args);
	message_log.push_back({message, get_local_entity_index(receiver), get_local_entity_safe_index(sender), list_type, 0.0});
	return 1;
}

// Here -1 fills the list type, since a collision has none. The answer 7 differs from the 1 of the
// link messages, so a caller can tell whose result came back.
int log_collision(int message, entity *receiver, entity *sender, entity_argument_reader *args)
{
	double damage = read_entity_argument_float(args);
	message_log.push_back({message, get_local_entity_index(receiver), get_local_entity_safe_index(sender), -1, damage});
	return 7;
}

// Fills the thing's row in each function table. A value type left out here keeps the default
// functions that install_test_entity_types put there.
void install_thing(void)
{
	int t = TEST_THING;
	set_entity_type_data_size(t, sizeof(test_thing_data));
	for (int int_type : {INT_TYPE_ALIVE, INT_TYPE_SIDE, INT_TYPE_UPDATED})
	{
		fn_get_local_entity_int_value[t][int_type] = get_thing_int;
		fn_set_local_entity_int_value[t][int_type] = set_thing_int;
		fn_set_local_entity_raw_int_value[t][int_type] = set_thing_int;
		// Needed for each value as well as the local setters, so that the value can also be set
		// through the client/server calls.
		install_client_server_int_value(t, int_type);
	}
	for (int float_type : {FLOAT_TYPE_HEADING, FLOAT_TYPE_RADIUS})
	{
		fn_get_local_entity_float_value[t][float_type] = get_thing_float;
		fn_set_local_entity_float_value[t][float_type] = set_thing_float;
		fn_set_local_entity_raw_float_value[t][float_type] = set_thing_float;
		install_client_server_float_value(t, float_type);
	}
	fn_get_local_entity_char_value[t][CHAR_TYPE_TAG] = get_thing_char;
	fn_set_local_entity_char_value[t][CHAR_TYPE_TAG] = set_thing_char;
	fn_set_local_entity_raw_char_value[t][CHAR_TYPE_TAG] = set_thing_char;
	install_client_server_char_value(t, CHAR_TYPE_TAG);
	fn_get_local_entity_string[t][STRING_TYPE_FULL_NAME] = get_thing_string;
	fn_set_local_entity_string[t][STRING_TYPE_FULL_NAME] = set_thing_string;
	fn_set_local_entity_raw_string[t][STRING_TYPE_FULL_NAME] = set_thing_string;
	install_client_server_string(t, STRING_TYPE_FULL_NAME);
	// The pointer gets no raw setter and no client/server version, and pack_thing leaves it out
	// too: it has a meaning only on the machine that set it.
	fn_get_local_entity_ptr_value[t][PTR_TYPE_POSITION_ENTITY] = get_thing_ptr;
	fn_set_local_entity_ptr_value[t][PTR_TYPE_POSITION_ENTITY] = set_thing_ptr;
	fn_get_local_entity_vec3d[t][VEC3D_TYPE_POSITION] = get_thing_vec3d;
	fn_get_local_entity_vec3d_ptr[t][VEC3D_TYPE_POSITION] = get_thing_vec3d_ptr;
	fn_set_local_entity_vec3d[t][VEC3D_TYPE_POSITION] = set_thing_vec3d;
	fn_set_local_entity_raw_vec3d[t][VEC3D_TYPE_POSITION] = set_thing_vec3d;
	install_client_server_vec3d(t, VEC3D_TYPE_POSITION);
	fn_get_local_entity_attitude_angles[t] = get_thing_angles;
	fn_set_local_entity_attitude_angles[t] = set_thing_angles;
	fn_set_local_entity_raw_attitude_angles[t] = set_thing_angles;
	install_client_server_attitude_functions(t);

	fn_create_local_entity[t] = create_thing;
	install_client_server_create_functions(t);
	fn_destroy_local_entity[t] = destroy_thing;
	fn_destroy_local_entity_family[t] = destroy_thing_family;
	fn_kill_local_entity[t] = kill_thing;
	install_client_server_destroy_functions(t);
	// Server and client share one update, so a thing counts its updates and runs its action under
	// either model.
	fn_update_client_server_entity[t][COMMS_MODEL_SERVER] = update_thing;
	fn_update_client_server_entity[t][COMMS_MODEL_CLIENT] = update_thing;
	fn_pack_local_entity_data[t] = pack_thing;
	fn_unpack_local_entity_data[t] = unpack_thing;

	// Member and update have a link only, so a thing can be a child on those lists but not a
	// parent. Target and aircrew have a root as well, so things can be parents and children of one
	// another there.
	install_list_link<test_thing_data, &test_thing_data::member_link>(t, LIST_TYPE_MEMBER);
	install_list_link<test_thing_data, &test_thing_data::target_link>(t, LIST_TYPE_TARGET);
	install_list_link<test_thing_data, &test_thing_data::update_link>(t, LIST_TYPE_UPDATE);
	install_list_root<test_thing_data, &test_thing_data::target_root>(t, LIST_TYPE_TARGET);
	install_list_link<test_thing_data, &test_thing_data::aircrew_link>(t, LIST_TYPE_AIRCREW);
	install_list_root<test_thing_data, &test_thing_data::aircrew_root>(t, LIST_TYPE_AIRCREW);

	for (int message : {LINK_CHILD, LINK_PARENT, UNLINK_CHILD, UNLINK_PARENT})
		fn_notify_local_entity[t][message] = log_link_message;
	fn_notify_local_entity[t][COLLISION] = log_collision;
}

// ---- owner ----

entity *create_owner(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	// Unlike create_thing, no links are made afterwards: an owner has only the root of its member
	// list and is no one's child.
	set_local_entity_attributes(en, attributes);
	return en;
}

// Members outlive an owner destroyed on its own; only their link to it is undone.
void destroy_owner(entity *en)
{
	unlink_local_entity_children(en, LIST_TYPE_MEMBER);
	free_local_entity(en);
}

void destroy_owner_family(entity *en)
{
	// The members are destroyed first, while the list can still be walked, so the owner's own
	// destruction finds the list empty.
	destroy_local_entity_children(en, LIST_TYPE_MEMBER);
	destroy_local_entity(en);
}

// Packed on request: for saves and joins, the type, index, side and member list (a
// browse, like the things', carries nothing).
void pack_owner(entity *en, int pack_mode)
{
	if (pack_mode == PACK_MODE_UPDATE_ENTITY || pack_mode == PACK_MODE_BROWSE_TRANSFER)
		return;
	test_owner_data *raw = static_cast<test_owner_data *>(en->raw);
	pack_entity_type(get_local_entity_type(en));
	pack_entity_safe_ptr(en);
	pack_int_value(en, INT_TYPE_SIDE, raw->side);
	pack_list_root(en, LIST_TYPE_MEMBER, &raw->member_root);
}

// Follows unpack_thing: the record is allocated at the index received, and a failure marks the
// buffer because the side and the member list are left unread.
void unpack_owner(entity *en, int type, int pack_mode)
{
	if (pack_mode == PACK_MODE_UPDATE_ENTITY || pack_mode == PACK_MODE_BROWSE_TRANSFER)
		return;
	en = allocate_local_entity(type, unpack_entity_index());
	if (!en)
	{
		set_unpack_buffer_overflow();
		return;
	}
	test_owner_data *raw = static_cast<test_owner_data *>(en->raw);
	raw->side = unpack_int_value(en, INT_TYPE_SIDE);
	unpack_list_root(en, LIST_TYPE_MEMBER, &raw->member_root);
}

int get_owner_side(entity *en, int)
{
	return static_cast<test_owner_data *>(en->raw)->side;
}

void set_owner_side(entity *en, int, int value)
{
	static_cast<test_owner_data *>(en->raw)->side = value;
}

// Side and packing are left out here; a test that needs them calls install_test_owner_packing.
void install_owner(void)
{
	int t = TEST_OWNER;
	set_entity_type_data_size(t, sizeof(test_owner_data));
	fn_create_local_entity[t] = create_owner;
	fn_destroy_local_entity[t] = destroy_owner;
	fn_destroy_local_entity_family[t] = destroy_owner_family;
	install_list_root<test_owner_data, &test_owner_data::member_root>(t, LIST_TYPE_MEMBER);

	for (int message : {LINK_CHILD, LINK_PARENT, UNLINK_CHILD, UNLINK_PARENT})
		fn_notify_local_entity[t][message] = log_link_message;
}

// Stands in for the real packer: it writes down what would have been sent and sends nothing.
void log_transmission(int message, entity *en, entity_argument_reader *fields)
{
	logged_transmission t = {message, get_local_entity_safe_index(en), {}, {}};
	// Starts at the reader's position, so arguments already consumed before the call are not
	// logged.
	for (int i = fields->position; i < fields->count; i++)
	{
		t.fields.push_back(fields->values[i]);
		if (fields->values[i].kind == ENTITY_ARGUMENT_LIST && fields->values[i].list)
		{
			const entity_argument_list *list = fields->values[i].list;
			// The values are copied because the logged field holds only a pointer to a list that
			// belongs to the caller. If a message had several lists, the last one would be kept.
			t.list_values.assign(list->values, list->values + list->count);
		}
	}
	transmission_log.push_back(t);
}

}  // namespace

void install_test_entity_types(void)
{
	// the rows are the tests' own: nothing of the real types stays in them
	for (int t : {TEST_THING, TEST_OWNER})
	{
		// The defaults come first, since they overwrite the whole row and would undo the two
		// installs below.
		install_default_entity_functions(t);
		install_default_entity_message_responses(t);
	}
	install_thing();
	install_owner();
	// the tests' world keeps its records from index 0 for its own types: a test that
	// wants the map's sectors makes the grid itself
	set_create_sector_grid_function(nullptr);
}

// Call this after SetUp, and again after reinitialise, because both fill the owner's row afresh
// without these entries.
void install_test_owner_packing(void)
{
	int t = TEST_OWNER;
	fn_get_local_entity_int_value[t][INT_TYPE_SIDE] = get_owner_side;
	fn_set_local_entity_int_value[t][INT_TYPE_SIDE] = set_owner_side;
	fn_set_local_entity_raw_int_value[t][INT_TYPE_SIDE] = set_owner_side;
	fn_pack_local_entity_data[t] = pack_owner;
	fn_unpack_local_entity_data[t] = unpack_owner;
}

// An index of -1 takes the first free record. With update 0 the update parent is passed as null,
// which create_thing reads as not wanting a place on that list.
entity *create_test_thing(int index, entity *owner, int update)
{
	if (owner)
		return create_local_entity(TEST_THING, index, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, owner,
			ENTITY_ATTR_PARENT, LIST_TYPE_UPDATE, update ? get_update_entity() : nullptr, ENTITY_ATTR_END);
	return create_local_entity(TEST_THING, index, ENTITY_ATTR_PARENT, LIST_TYPE_UPDATE, update ? get_update_entity() : nullptr,
		ENTITY_ATTR_END);
}

entity *create_test_owner(int index)
{
	return create_local_entity(TEST_OWNER, index, ENTITY_ATTR_END);
}

// The order matters: the map's size is set before the world is made, the types are installed once
// the system's tables exist, and the update entity is created last, taking index 0. The logs and
// error count are reset at the end, so a test sees only what it causes itself.
void EntityTest::SetUp()
{
	set_comms_model(COMMS_MODEL_SERVER);
	set_comms_data_flow(0);
	set_entity_comms_packer(nullptr);
	set_map_dimensions(64, 64, 1024);
	initialise_entity_system(TEST_ENTITY_COUNT);
	install_test_entity_types();
	create_local_only_entities(0);
	message_log.clear();
	transmission_log.clear();
	reset_entity_data_errors();
}

// A test may have left the client model, the data flow or the packer set. They are put back first,
// so that the destruction runs as a plain local one and is not logged as sent.
void EntityTest::TearDown()
{
	set_comms_model(COMMS_MODEL_SERVER);
	set_comms_data_flow(0);
	set_entity_comms_packer(nullptr);
	// Must come before the system is shut down, because destroying an entity goes through its
	// type's functions and frees its record in the array.
	destroy_all_local_entities();
	deinitialise_entity_system();
}

// Refills the tables and installs the test types again, but makes no world: a test that needs the
// update entity afterwards calls create_local_only_entities itself.
void EntityTest::reinitialise(void)
{
	reinitialise_entity_system();
	install_test_entity_types();
}

// From here on, what the server or client would send is recorded in transmission_log. Before it is
// called there is no packer and that log stays empty.
void EntityTest::connect(void)
{
	set_entity_comms_packer(log_transmission);
}
