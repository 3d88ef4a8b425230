// The fixed types' client/server forms, the structure kill and collisions, and the
// alive-flag run blocks.

#include "source/entity/fixed/fixed_support.h"

#include "engine/system/hook_registry.h"
#include "source/entity/fixed/crater.h"
#include "source/entity/fixed/fixed.h"
#include "source/entity/fixed/structure_damage.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_destroyed_objects.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_line_of_sight.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/system/en_pack.h"
#include "source/entity/system/en_world.h"
#include "source/global/comms_model.h"
#include "source/entity/special/effect/effect.h"

// ---- client/server forms ----

void destroy_server_fixed_entity(entity *en)
{
	transmit_entity_comms_message(ENTITY_COMMS_DESTROY, en);
	destroy_local_entity(en);
}

void destroy_client_fixed_entity(entity *en)
{
	// The client's own request leaves the entity in place; it goes only in a later call, made
	// while the server's data is being applied.
	if (get_comms_data_flow())
		destroy_local_entity(en);
	else
		transmit_entity_comms_message(ENTITY_COMMS_DESTROY, en);
}

void kill_server_fixed_entity(entity *en)
{
	// Sent before the local kill, so any message the kill itself causes goes out after this one.
	transmit_entity_comms_message(ENTITY_COMMS_KILL, en);
	kill_local_entity(en);
}

void kill_client_fixed_entity(entity *en)
{
	if (get_comms_data_flow())
		kill_local_entity(en);
	else
		transmit_entity_comms_message(ENTITY_COMMS_KILL, en);
}

void destroy_local_fixed_entity_family(entity *en)
{
	destroy_local_entity(en);
}

void install_fixed_client_server_functions(int type)
{
	install_client_server_create_functions(type);
	fn_destroy_client_server_entity[type][COMMS_MODEL_SERVER] = destroy_server_fixed_entity;
	fn_destroy_client_server_entity[type][COMMS_MODEL_CLIENT] = destroy_client_fixed_entity;
	// The family slots hold the same functions as the single destroy, so they suit only types
	// whose family is the entity alone. The local destroy and kill that these forms end in are not
	// installed here; the type sets them itself.
	fn_destroy_client_server_entity_family[type][COMMS_MODEL_SERVER] = destroy_server_fixed_entity;
	fn_destroy_client_server_entity_family[type][COMMS_MODEL_CLIENT] = destroy_client_fixed_entity;
	fn_kill_client_server_entity[type][COMMS_MODEL_SERVER] = kill_server_fixed_entity;
	fn_kill_client_server_entity[type][COMMS_MODEL_CLIENT] = kill_client_fixed_entity;
	fn_destroy_local_entity_family[type] = destroy_local_fixed_entity_family;
}

// ---- structures ----

void create_fixed_structure(entity *en, fixed_data *fixed, int *damage_level, list_link *member_link, const entity_argument_list *attributes)
{
	// The order matters. Defaults go first so the attributes can override them, the default shape
	// follows the attributes, and the starting damage level is taken from the shape finally
	// chosen.
	set_fixed_creation_defaults(fixed);
	set_local_entity_attributes(en, attributes);
	set_fixed_default_shape(fixed);
	*damage_level = get_structure_starting_damage_level(get_fixed_shape(fixed));
	if (member_link)
		link_new_fixed_member(en, member_link);
	// The sector follows from the position, which the attributes have set by now.
	link_fixed_entity_to_sector(en);
}

int release_killed_fixed_entity(entity *en, int notify_tasks)
{
	const int server = get_comms_model() == COMMS_MODEL_SERVER;
	// The notices go out while the task dependent children are still linked; the unlinks below
	// empty that list.
	if (server && notify_tasks)
		notify_fixed_entity_tasks_terminated(en);
	unlink_local_entity_children(en, LIST_TYPE_TASK_DEPENDENT);
	unlink_local_entity_children(en, LIST_TYPE_TARGET);
	return server;
}

void kill_local_fixed_structure(entity *en, int notify_tasks)
{
	// Cleared first, so the task notices and effects that follow already see the entity as dead.
	set_local_entity_int_value(en, INT_TYPE_ALIVE, 0);
	const int server = release_killed_fixed_entity(en, notify_tasks);
	fixed_data *raw = get_fixed_data(en);
	if (server)
	{
		create_entity_destruction_effects(en);
		// A copy, so that dropping the crater to ground height does not move the structure itself.
		vec3d position = raw->position;
		position.y = get_fixed_ground_height(position.x, position.z, position.y);
		create_crater(CRATER_TYPE_STRUCTURE, &position);
	}
	// Done on both sides and after the effects, which therefore still find the intact shape. The
	// wreck is looked up from the shape held at this moment.
	set_local_entity_int_value(en, INT_TYPE_OBJECT_3D_SHAPE, get_destroyed_object_3d_index(get_fixed_shape(raw)));
}

namespace {

fixed_weapon_damage_function weapon_damage;
REGISTER_HOOK_TABLE(weapon_damage, "fixed entities: weapon damage");

}  // namespace

void set_fixed_weapon_damage_function(fixed_weapon_damage_function function)
{
	weapon_damage = function;
}

int damage_fixed_entity_with_weapon(entity *target, entity *weapon, float damage_factor)
{
	// The returned damage is for callers that want it; the collision responses ignore it and read
	// the damage level again.
	return weapon && weapon_damage ? weapon_damage(target, weapon, damage_factor) : 0;
}

int fixed_structure_collision(int, entity *receiver, entity *sender, entity_argument_reader *args)
{
	// The factor is an optional message argument: with none left to read, the strike counts in
	// full.
	const float factor = get_entity_arguments_left(args) > 0 ? (float)read_entity_argument_float(args) : 1.0f;
	damage_fixed_entity_with_weapon(receiver, sender, factor);
	// The level is whole, so 1 still stands and 0 dies. It is read whether or not the strike did
	// damage.
	if (get_local_entity_int_value(receiver, INT_TYPE_DAMAGE_LEVEL) < 1)
		kill_client_server_entity(receiver);
	return 1;
}

int fixed_structure_credited_collision(int, entity *receiver, entity *sender, entity_argument_reader *args)
{
	const float factor = get_entity_arguments_left(args) > 0 ? (float)read_entity_argument_float(args) : 1.0f;
	entity *responsible = sender;
	// A weapon scores for the entity it hangs under in the launched weapon list. If that parent is
	// null nobody gets the credit, but the structure can still die.
	if (sender && sender->type == ENTITY_TYPE_WEAPON)
		responsible = get_local_entity_parent(sender, LIST_TYPE_LAUNCHED_WEAPON);
	damage_fixed_entity_with_weapon(receiver, sender, factor);
	if (get_local_entity_int_value(receiver, INT_TYPE_DAMAGE_LEVEL) >= 1)
		return 1;
	// Importance of exactly 0.5 already counts. Below it the kill goes ahead without being
	// credited.
	if (responsible && get_local_entity_float_value(receiver, FLOAT_TYPE_FIXED_OBJECT_IMPORTANCE) >= 0.5f)
	{
		// Player value 1 is logged here through the optional hook, 2 is sent as a message, and
		// other values earn nothing.
		const int player = get_local_entity_int_value(responsible, INT_TYPE_PLAYER);
		if (player == 1)
		{
			if (entity_comms_game.add_player_log_kill)
				entity_comms_game.add_player_log_kill(receiver);
		}
		else if (player == 2)
			transmit_entity_comms_message(ENTITY_COMMS_PLAYER_KILL, responsible, receiver);
	}
	// Comes after the credit, so the log hook and the message deal with a receiver that has not
	// been killed yet.
	kill_client_server_entity(receiver);
	return 1;
}

// ---- alive-flag runs ----

namespace {

constexpr int MAX_ALIVE_RUN = 65535;

// Count before flag, the order in which the reader takes them back. No entity is named because the
// values belong to the block as a whole.
void pack_run(int count, int flag)
{
	pack_int_value(nullptr, INT_TYPE_LENGTH, count);
	pack_int_value(nullptr, INT_TYPE_ALIVE, flag);
}

}  // namespace

void start_alive_runs(alive_run_writer *writer)
{
	writer->flag = 1;
	writer->count = 0;
}

void add_alive_run_flag(alive_run_writer *writer, int alive)
{
	// Reduced to 0 or 1, since the comparison with the run's flag below needs equal numbers.
	alive = alive ? 1 : 0;
	if (alive == writer->flag && writer->count < MAX_ALIVE_RUN)
	{
		writer->count++;
		return;
	}
	// Reached when the flag changes or the count is full. Alive, alive, dead, alive writes (2, 1)
	// and (1, 0) here and leaves (1, 1) open; 65536 alive in a row write (65535, 1) and leave (1,
	// 1).
	pack_run(writer->count, writer->flag);
	writer->flag = alive;
	writer->count = 1;
}

void finish_alive_runs(alive_run_writer *writer)
{
	// The last run is still open and exists only in the writer until now. With no entities at all
	// this writes (0, 1), which the reader accepts as an empty block.
	pack_run(writer->count, writer->flag);
}

void start_alive_run_reader(alive_run_reader *reader)
{
	// Noted before anything is unpacked, to tell an earlier fault from one in this block.
	reader->refused_before = get_unpack_buffer_overflow();
	reader->count = unpack_int_value(nullptr, INT_TYPE_LENGTH);
	reader->flag = unpack_int_value(nullptr, INT_TYPE_ALIVE);
	reader->damaged = get_unpack_buffer_overflow() || reader->flag != 1;
}

int read_alive_run_flag(alive_run_reader *reader, int *alive)
{
	if (reader->damaged)
		return 0;
	// The next run is fetched only when a flag is asked for, so reading never goes past the
	// block's last run.
	if (reader->count == 0)
	{
		reader->count = unpack_int_value(nullptr, INT_TYPE_LENGTH);
		reader->flag = unpack_int_value(nullptr, INT_TYPE_ALIVE);
		// only the opening run may be empty; a stream that ran out reads empty too
		if (get_unpack_buffer_overflow() || reader->count <= 0)
		{
			reader->damaged = 1;
			return 0;
		}
	}
	reader->count--;
	*alive = reader->flag;
	return 1;
}

int finish_alive_run_reader(alive_run_reader *reader, const char *block_name)
{
	// A count left over means the block describes more entities than this machine has.
	if (!reader->damaged && reader->count == 0 && !get_unpack_buffer_overflow())
		return 1;
	if (reader->refused_before)
		return 0;
	report_entity_data_error("Damaged alive flags block (%s)", block_name);
	set_unpack_buffer_overflow();
	return 0;
}

void pack_type_alive_states(int type)
{
	alive_run_writer writer;
	start_alive_runs(&writer);
	// No index is written, so a flag belongs to an entity by position alone: the reading side must
	// hold the same entities of the type in the same order.
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
		if (en->type == type)
			add_alive_run_flag(&writer, get_fixed_alive(get_fixed_data(en)));
	finish_alive_runs(&writer);
}

namespace {

// The next entity of the type on the used chain after en (from the head for none), with
// its flag; none at the chain's end or once the block is damaged.
entity *read_next_alive_state(alive_run_reader *reader, entity *en, int type, int *alive)
{
	for (en = en ? get_local_entity_succ(en) : get_local_entity_list(); en && !reader->damaged; en = get_local_entity_succ(en))
		if (en->type == type)
			return read_alive_run_flag(reader, alive) ? en : nullptr;
	return nullptr;
}

}  // namespace

int unpack_type_alive_states(int type, const char *block_name, dead_structure_function extra_step)
{
	alive_run_reader reader;
	start_alive_run_reader(&reader);
	int alive;
	for (entity *en = nullptr; (en = read_next_alive_state(&reader, en, type, &alive));)
	{
		// A flag of 1 changes nothing; an entity already dead here is not revived.
		if (alive)
			continue;
		// Runs only for an entity still standing here, and before its flag and shape change.
		if (extra_step && get_fixed_alive(get_fixed_data(en)))
			extra_step(en);
		fixed_data *raw = get_fixed_data(en);
		// The fields are set directly instead of killing the entity, so loading makes no craters,
		// effects or task notices.
		set_fixed_alive(raw, 0);
		set_fixed_shape(raw, get_destroyed_object_3d_index(get_fixed_shape(raw)));
	}
	return finish_alive_run_reader(&reader, block_name);
}

int read_type_alive_states(int type, const char *block_name, alive_state_function apply)
{
	alive_run_reader reader;
	start_alive_run_reader(&reader);
	int alive;
	for (entity *en = nullptr; (en = read_next_alive_state(&reader, en, type, &alive));)
		apply(en, alive);
	// Flags read before a fault have already been applied; the result does not undo them.
	return finish_alive_run_reader(&reader, block_name);
}

void pack_saved_type_alive_states(int type, int pack_mode)
{
	if (pack_mode == PACK_MODE_SAVED_GAME || pack_mode == PACK_MODE_JOIN_TRANSFER)
		pack_type_alive_states(type);
}

void unpack_saved_type_alive_states(int type, int pack_mode, const char *block_name, dead_structure_function extra_step)
{
	// The modes must match those of the packing side, or the stream would slip. The result can be
	// dropped because a damaged block has already marked the stream.
	if (pack_mode == PACK_MODE_SAVED_GAME || pack_mode == PACK_MODE_JOIN_TRANSFER)
		unpack_type_alive_states(type, block_name, extra_step);
}

void link_new_fixed_member(entity *en, list_link *member_link)
{
	// Until now the link holds only the wished parent and pred. They are copied and the link
	// cleared, so the insertion starts from an unlinked entity.
	entity *parent = member_link->parent, *pred = member_link->child_pred;
	*member_link = {};
	if (parent)
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_MEMBER, parent, pred);
}
