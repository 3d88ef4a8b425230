// The pilot entity type: attributes, lists, creation and destruction, packing, the local
// player's pilot and the top-10 kills table.

#include "source/entity/special/pilot/pilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/dplay/dplay.h"
#include "source/entity/system/en_pack_rows.h"
#include "source/entity/system/en_type_parts.h"
#include "source/entity/system/entity.h"
#include "source/global/front_end_records.h"
#include "source/global/comms_model.h"
#include "source/global/game_state.h"
#include "source/global_options.h"

// Keeps a record for each pilot as an entity's raw data, reached through the entity system's
// function tables, which overload_pilot_functions and overload_pilot_message_responses fill.
// Creation, attribute access, packing and notifications come in through those tables. One pointer,
// player_pilot, names the local player's pilot: set_player_pilot_entity moves it, destroy_local
// clears it, and set_raw_int reads it when it stores a player flag. The kills table is derived
// data, rebuilt from the forces' pilot lists, and in two game types a change of a player's kills
// through set_int sets off the rebuild.
pilot_kills_entry pilot_kills_table[PILOT_KILLS_TABLE_SIZE];

namespace {

constexpr char PI_INT_FILE[] = "entity\\special\\pilot\\pi_int";
constexpr char PI_STR_FILE[] = "entity\\special\\pilot\\pi_str";
constexpr char PI_VEC3D_FILE[] = "entity\\special\\pilot\\pi_vec3d";

// The two parent links do double duty: while a pilot is being created they hold the parent and
// predecessor wanted, and afterwards the real list links. The fields marked with a bit width are
// plain ints, kept in 0 to 3 by masks where values are set or unpacked.
struct pilot_data
{
	int sub_type;
	vec3d position;
	char name[PILOT_NAME_SIZE];
	int rank;
	int kills;
	int gunship_type;
	int unique_id;
	list_link aircrew_link;
	list_link pilot_link;
	list_link update_link;
	int side;         // 2 bits
	// 0 for no player, 1 for this machine's own player, 2 for a player on another machine.
	int player;       // 2 bits
	int difficulty;   // 2 bits
};

// Null while this machine has no pilot. It must be cleared before the entity it names is freed,
// which destroy_local sees to.
entity *player_pilot;
float blink_timer;

pilot_data *get_data(entity *en)
{
	return static_cast<pilot_data *>(en->raw);
}

int kills_table_game(void)
{
	return gametype == GAME_TYPE_NO_MENU_ENTRY || gametype == GAME_TYPE_SPECIAL;
}

// ---- attributes ----

int get_int(entity *en, int int_type)
{
	pilot_data *d = get_data(en);
	switch (int_type)
	{
		case INT_TYPE_ENTITY_SUB_TYPE: return d->sub_type;
		case INT_TYPE_PILOT_RANK: return d->rank;
		case INT_TYPE_KILLS: return d->kills;
		case INT_TYPE_GUNSHIP_TYPE: return d->gunship_type;
		case INT_TYPE_UNIQUE_ID: return d->unique_id;
		case INT_TYPE_SIDE: return d->side;
		case INT_TYPE_PLAYER: return d->player;
		case INT_TYPE_DIFFICULTY_LEVEL: return d->difficulty;
		default: report_invalid_int_type(en, int_type, PI_INT_FILE, __LINE__); return 0;
	}
}

// Stores the value and nothing more: the table rebuild belongs to set_int, which calls this first.
// The masks wrap values that are too large, so a side of 5 is kept as 1.
void set_raw_int(entity *en, int int_type, int value)
{
	pilot_data *d = get_data(en);
	switch (int_type)
	{
		case INT_TYPE_ENTITY_SUB_TYPE: d->sub_type = value; break;
		case INT_TYPE_PILOT_RANK: d->rank = value; break;
		case INT_TYPE_KILLS: d->kills = value; break;
		case INT_TYPE_GUNSHIP_TYPE: d->gunship_type = value; break;
		case INT_TYPE_UNIQUE_ID: d->unique_id = value; break;
		case INT_TYPE_SIDE: d->side = value & 3; break;
		// another machine's player is this machine's own when it is the local pilot
		case INT_TYPE_PLAYER: d->player = (value == 2 && en == player_pilot) ? 1 : value & 3; break;
		case INT_TYPE_DIFFICULTY_LEVEL: d->difficulty = value & 3; break;
		default: report_invalid_int_type(en, int_type, PI_INT_FILE, __LINE__); break;
	}
}

void set_int(entity *en, int int_type, int value)
{
	// The value is stored before the rebuild, because the rebuild reads the kills back from the
	// entities. A pilot with player flag 0 is not in the table, so its kills need no rebuild.
	set_raw_int(en, int_type, value);
	if (int_type == INT_TYPE_KILLS && kills_table_game() && get_data(en)->player != 0)
		rebuild_pilot_kills_table();
}

const char *get_string(entity *en, int string_type)
{
	if (string_type == STRING_TYPE_PILOTS_NAME)
		return get_data(en)->name;
	report_invalid_string_type(en, string_type, PI_STR_FILE, __LINE__);
	return "";
}

// Serves as both the normal and the raw setter, so a name is cut to the buffer's length on either
// path.
void set_string(entity *en, int string_type, const char *text)
{
	if (string_type == STRING_TYPE_PILOTS_NAME)
		copy_pilot_name(get_data(en)->name, text);
	else
		report_invalid_string_type(en, string_type, PI_STR_FILE, __LINE__);
}

// ---- creation and destruction ----

entity *create_local(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	pilot_data *d = get_data(en);
	// The defaults go in before the attribute list is applied, so that a name or position in the
	// list replaces them.
	copy_pilot_name(d->name, "UNKNOWN");
	d->position = {middle_map_x, middle_map_y, middle_map_z};
	set_local_entity_attributes(en, attributes);
	// the list gave the parents and predecessors; the links are made here
	list_link aircrew = d->aircrew_link, pilot = d->pilot_link;
	// The local copies keep the wanted parents while the entity's own links are emptied, so that
	// each insertion starts from an unlinked entity. A list for which no parent was given is left
	// alone.
	d->aircrew_link = {};
	d->pilot_link = {};
	if (aircrew.parent)
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_AIRCREW, aircrew.parent, aircrew.child_pred);
	if (pilot.parent)
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_PILOT, pilot.parent, pilot.child_pred);
	return en;
}

void destroy_local(entity *en)
{
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_AIRCREW);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_PILOT);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_UPDATE);
	// Must come before the entity is freed: giving up the role still reads and writes the old
	// pilot's attributes. Without it player_pilot would go on naming a freed entity.
	if (en == player_pilot)
		set_player_pilot_entity(nullptr);
	free_local_entity(en);
}

// ---- packing ----

// The streams a pilot travels in, and its fields after its name (the player flag and
// the difficulty follow as each stream gives them).
enum
{
	// Separate bits, so that one row can name several streams: the aircrew link's row carries 1 |
	// 2 and is therefore left out of the browse stream.
	PILOT_STREAM_SAVED = 1,
	PILOT_STREAM_JOIN = 2,
	PILOT_STREAM_BROWSE = 4,
};

// Packing and unpacking both walk this table, so its order is the order in the stream. Adding,
// removing or moving a row changes the format of saved games and transfers alike.
const packed_field<pilot_data> pilot_rows[] = {
	packed_int(INT_TYPE_PILOT_RANK, &pilot_data::rank),
	packed_int(INT_TYPE_KILLS, &pilot_data::kills),
	packed_int(INT_TYPE_GUNSHIP_TYPE, &pilot_data::gunship_type),
	packed_int(INT_TYPE_UNIQUE_ID, &pilot_data::unique_id),
	packed_list_link(LIST_TYPE_AIRCREW, &pilot_data::aircrew_link, 0, PILOT_STREAM_SAVED | PILOT_STREAM_JOIN),
	packed_list_link(LIST_TYPE_PILOT, &pilot_data::pilot_link),
	packed_int(INT_TYPE_SIDE, &pilot_data::side, 0, 2),
};

// Anything that is neither a saved game nor a join counts as browse, so callers must turn other
// modes away first, as both packing functions do.
unsigned pilot_stream(int pack_mode)
{
	return pack_mode == PACK_MODE_SAVED_GAME ? PILOT_STREAM_SAVED : pack_mode == PACK_MODE_JOIN_TRANSFER ? PILOT_STREAM_JOIN : PILOT_STREAM_BROWSE;
}

void pack_local_data(entity *en, int pack_mode)
{
	if (pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER && pack_mode != PACK_MODE_BROWSE_TRANSFER)
		return;
	pilot_data *d = get_data(en);
	// The reader mirrors this order. The type is taken out before unpack_local_data is called,
	// which gets it as an argument and starts with the index.
	pack_entity_type(get_local_entity_type(en));
	pack_entity_safe_ptr(en);
	pack_int_value(en, INT_TYPE_ENTITY_SUB_TYPE, d->sub_type);
	pack_string(en, STRING_TYPE_PILOTS_NAME, d->name);
	pack_fields(en, d, pilot_rows, pilot_stream(pack_mode));
	switch (pack_mode)
	{
		case PACK_MODE_SAVED_GAME:
			// a saved game brings its pilots back as no one's
			pack_int_value(en, INT_TYPE_PLAYER, 0);
			break;
		case PACK_MODE_JOIN_TRANSFER:
			// The sender's own player is another machine's player to the one joining, so 1 travels
			// as 2, while 0 and 2 go unchanged.
			pack_int_value(en, INT_TYPE_PLAYER, d->player == 1 ? 2 : d->player);
			pack_int_value(en, INT_TYPE_DIFFICULTY_LEVEL, d->difficulty);
			break;
		// The browse stream carries the player flag as it stands and no difficulty; the reader
		// likewise takes a difficulty from the join stream alone.
		default:
			pack_int_value(en, INT_TYPE_PLAYER, d->player);
			break;
	}
}

void unpack_local_data(entity *, int type, int pack_mode)
{
	if (pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER && pack_mode != PACK_MODE_BROWSE_TRANSFER)
		return;
	const int index = unpack_entity_index();
	// An index read past the end of the buffer is not used to allocate anything.
	entity *en = get_unpack_buffer_overflow() ? nullptr : allocate_local_entity(type, index);
	if (!en)
	{
		// Set for a failed allocation too: the rest of this pilot's fields stay unread, so
		// whatever follows in the stream could no longer be read in step.
		set_unpack_buffer_overflow();
		return;
	}
	pilot_data *d = get_data(en);
	d->sub_type = unpack_int_value(en, INT_TYPE_ENTITY_SUB_TYPE);
	// Large enough for the longest packed string, which is cut to the pilot's own limit only after
	// it has been read whole.
	char name[MAX_PACKED_STRING_LENGTH + 1];
	unpack_string(en, STRING_TYPE_PILOTS_NAME, name);
	copy_pilot_name(d->name, name);
	unpack_fields(en, d, pilot_rows, pilot_stream(pack_mode));
	// Written straight into the data, as the other fields are, so that unpacking does not set off
	// a rebuild of the kills table.
	d->player = unpack_int_value(en, INT_TYPE_PLAYER) & 3;
	if (pack_mode == PACK_MODE_JOIN_TRANSFER)
		d->difficulty = unpack_int_value(en, INT_TYPE_DIFFICULTY_LEVEL) & 3;
	// links read from a spoilt stream name nothing that will be fixed up
	if (get_unpack_buffer_overflow())
	{
		d->aircrew_link = {};
		d->pilot_link = {};
	}
}

// ---- messages ----

int response_to_link_parent(int, entity *receiver, entity *sender, entity_argument_reader *args)
{
	// The first argument is the list just joined. A pilot who joins an aircrew takes over the
	// sender's position; joining another list, or a message without a sender, leaves the position
	// alone.
	if (read_entity_argument_int(args) == LIST_TYPE_AIRCREW && sender)
	{
		vec3d position;
		get_local_entity_vec3d(sender, VEC3D_TYPE_POSITION, &position);
		set_local_entity_vec3d(receiver, VEC3D_TYPE_POSITION, &position);
	}
	return 1;
}

int response_to_set_entity_position(int, entity *receiver, entity *, entity_argument_reader *args)
{
	if (const vec3d *position = static_cast<const vec3d *>(read_entity_argument_pointer(args)))
		set_local_entity_vec3d(receiver, VEC3D_TYPE_POSITION, position);
	return 1;
}

}  // namespace

// A null name counts as empty. The buffer must hold at least 257 bytes: of a 300-character name,
// 256 are copied and the terminator goes to index 256. The two areas must not overlap, because
// memcpy does the copying.
void copy_pilot_name(char *buffer, const char *name)
{
	if (!name)
		name = "";
	std::size_t length = 0;
	while (length < PILOT_NAME_LENGTH && name[length])
		length++;
	std::memcpy(buffer, name, length);
	buffer[length] = '\0';
}

entity *get_player_pilot_entity(void)
{
	return player_pilot;
}

// Moves the local player's role from the old pilot, if there is one, to the new one, or just gives
// it up when given null. The kills go along with the player to a new pilot and are dropped when
// there is none.
void set_player_pilot_entity(entity *pilot)
{
	int kills = 0;
	if (entity *old = player_pilot)
	{
		// Read here because the old pilot's kills are set to 0 below. This also keeps the count
		// when the same pilot is passed again.
		if (pilot)
			kills = get_local_entity_int_value(old, INT_TYPE_KILLS);
		entity *aircraft = get_local_entity_parent(old, LIST_TYPE_AIRCREW);
		set_client_server_entity_string(old, STRING_TYPE_PILOTS_NAME, "UNKNOWN");
		set_client_server_entity_int_value(old, INT_TYPE_PLAYER, 0);
		// While a player has the pilot, this id is the DirectPlay player id. Afterwards it is the
		// index of the aircraft the pilot sits in, or -1 without one.
		set_client_server_entity_int_value(old, INT_TYPE_UNIQUE_ID, aircraft ? get_local_entity_index(aircraft) : -1);
		set_client_server_entity_int_value(old, INT_TYPE_KILLS, 0);
		set_client_server_entity_int_value(old, INT_TYPE_DIFFICULTY_LEVEL, 0);
	}
	// Has to move before the player flag is set below, since set_raw_int turns a 2 into 1 just for
	// the entity this pointer names.
	player_pilot = pilot;
	if (!pilot)
		return;
	// the front end's name may be of any length: the entity keeps its buffer's worth
	char name[PILOT_NAME_SIZE];
	copy_pilot_name(name, get_front_end_record_functions().get_current_player_log_name());
	set_client_server_entity_string(pilot, STRING_TYPE_PILOTS_NAME, name);
	set_client_server_entity_int_value(pilot, INT_TYPE_PILOT_RANK, get_front_end_record_functions().get_current_player_log_rank(global_options.gunship_type));
	set_client_server_entity_int_value(pilot, INT_TYPE_PLAYER, 2);
	// Set after the name and the player flag: set_int rebuilds the table for pilots whose flag is
	// not 0, and the rebuild copies the name as it finds it.
	set_client_server_entity_int_value(pilot, INT_TYPE_KILLS, kills);
	set_client_server_entity_int_value(pilot, INT_TYPE_UNIQUE_ID, (int)get_direct_play_player_id());
	set_client_server_entity_int_value(pilot, INT_TYPE_DIFFICULTY_LEVEL, global_options.difficulty_level);
}

void clear_pilot_kills_table(void)
{
	std::memset(pilot_kills_table, 0, sizeof pilot_kills_table);
}

// Returns the number of entries filled, 0 to 10. Clearing first leaves the entries past that
// number invalid, and without a session the table stays empty.
int rebuild_pilot_kills_table(void)
{
	clear_pilot_kills_table();
	if (!session_entity)
		return 0;
	std::vector<pilot_kills_entry> entries;
	for (entity *force = get_local_entity_first_child(session_entity, LIST_TYPE_FORCE); force;
		 force = get_local_entity_child_succ(force, LIST_TYPE_FORCE))
	{
		// A force whose type has no pilot list is passed over, so that its children are not asked
		// for.
		if (!get_entity_type_list_root_served(get_local_entity_type(force), LIST_TYPE_PILOT))
			continue;
		for (entity *p = get_local_entity_first_child(force, LIST_TYPE_PILOT); p; p = get_local_entity_child_succ(p, LIST_TYPE_PILOT))
		{
			if (get_local_entity_int_value(p, INT_TYPE_PLAYER) == 0)
				continue;
			pilot_kills_entry e = {};
			e.kills = get_local_entity_int_value(p, INT_TYPE_KILLS);
			e.valid = 1;
			e.side = get_local_entity_int_value(p, INT_TYPE_SIDE);
			copy_pilot_name(e.name, get_local_entity_string(p, STRING_TYPE_PILOTS_NAME));
			entries.push_back(e);
		}
	}
	// Most kills first. std::sort keeps no order among equals, so pilots with the same kills may
	// change places between rebuilds. With 12 players, the 10 highest are copied and two are left
	// out.
	std::sort(entries.begin(), entries.end(), [](const pilot_kills_entry &a, const pilot_kills_entry &b) { return a.kills > b.kills; });
	const int count = std::min((int)entries.size(), (int)PILOT_KILLS_TABLE_SIZE);
	std::copy(entries.begin(), entries.begin() + count, pilot_kills_table);
	return count;
}

const char *get_pilot_kills_table_leader(void)
{
	// Relies on the rebuild's order: the first entry has the most kills and is invalid only in an
	// empty table. The pointer leads into the table itself, so its text changes with the next
	// clear or rebuild.
	return pilot_kills_table[0].valid ? pilot_kills_table[0].name : nullptr;
}

float get_pilot_blink_timer(void)
{
	return blink_timer;
}

void set_pilot_blink_timer(float value)
{
	// Keeps the fraction alone: 1.25 becomes 0.25, and -0.25 becomes 0.75.
	blink_timer = value - std::floor(value);
}

void overload_pilot_functions(void)
{
	const int t = ENTITY_TYPE_PILOT;
	set_entity_type_data_size(t, sizeof(pilot_data));
	fn_create_local_entity[t] = create_local;
	install_client_server_create_functions(t);
	install_lone_destroy_functions(t, destroy_local);

	// The types listed here need a case in both get_int and set_raw_int; one without would be
	// reported as invalid when used.
	install_int_value_functions(t, {INT_TYPE_ENTITY_SUB_TYPE, INT_TYPE_PILOT_RANK, INT_TYPE_KILLS, INT_TYPE_GUNSHIP_TYPE,
		INT_TYPE_UNIQUE_ID, INT_TYPE_SIDE, INT_TYPE_PLAYER, INT_TYPE_DIFFICULTY_LEVEL}, get_int, set_int, set_raw_int);
	fn_get_local_entity_string[t][STRING_TYPE_PILOTS_NAME] = get_string;
	fn_set_local_entity_string[t][STRING_TYPE_PILOTS_NAME] = set_string;
	fn_set_local_entity_raw_string[t][STRING_TYPE_PILOTS_NAME] = set_string;
	install_client_server_string(t, STRING_TYPE_PILOTS_NAME);
	install_vec3d_functions(t, {VEC3D_TYPE_POSITION}, get_position_vec3d<pilot_data, &pilot_data::position, PI_VEC3D_FILE>,
		get_position_vec3d_ptr<pilot_data, &pilot_data::position, PI_VEC3D_FILE>,
		set_position_vec3d<pilot_data, &pilot_data::position, PI_VEC3D_FILE>);

	install_list_link<pilot_data, &pilot_data::aircrew_link>(t, LIST_TYPE_AIRCREW);
	install_list_link<pilot_data, &pilot_data::pilot_link>(t, LIST_TYPE_PILOT);
	install_list_link<pilot_data, &pilot_data::update_link>(t, LIST_TYPE_UPDATE);

	fn_pack_local_entity_data[t] = pack_local_data;
	fn_unpack_local_entity_data[t] = unpack_local_data;
	// the crew seats: 0 pilot, 1 co-pilot
	set_received_sub_type_limit(t, 2);
}

void overload_pilot_message_responses(void)
{
	const int t = ENTITY_TYPE_PILOT;
	fn_notify_local_entity[t][LINK_PARENT] = response_to_link_parent;
	fn_notify_local_entity[t][SET_ENTITY_POSITION] = response_to_set_entity_position;
}

void install_pilot_type(void)
{
	register_entity_type_master(overload_pilot_functions, overload_pilot_message_responses);
	// Reset directly and not through set_player_pilot_entity, which would write to the old pilot.
	player_pilot = nullptr;
	clear_pilot_kills_table();
}
