// The force entity type.

#include "source/entity/special/force/force.h"
#include "source/entity/special/force/force_update.h"

#include "engine/system/fatal.h"
#include "engine/system/memory.h"
#include "source/entity/system/en_pack_rows.h"
#include "source/entity/system/en_type_parts.h"
#include "source/entity/system/entity.h"
#include "source/global/game_state.h"

// Holds each side's running figures in a campaign: hardware counts by category, task generation
// settings, campaign criteria and sector totals. The figures live in one force_data block per
// force entity, and the forces hang from the session entity, where get_local_force_entity finds
// them by side. Other code changes the counts through the public functions, and
// update_force_percentages turns the present counts into relative strengths. Joins and browse
// replies create the forces while unpacking, whereas saved games fill forces that already stand in
// the session's list. overload_force_functions must run before a force is created.
const char *campaign_criteria_result_names[NUM_CAMPAIGN_CRITERIA_RESULTS + 1] = {"CAMPAIGN_CRITERIA_RESULT_NONE",
	"CAMPAIGN_CRITERIA_RESULT_FAIL", "CAMPAIGN_CRITERIA_RESULT_SUCCESS", "CAMPAIGN_CRITERIA_RESULT_STALEMATE",
	"NUM_CAMPAIGN_CRITERIA_RESULTS"};

// Set when a force is created or unpacked here; until then add_entity_to_force_info ignores what
// it is given.
int forces_exist;

namespace {

// The raw data of a force entity. task_generation is indexed by task sub type and hardware by
// category, so both need a range check before use.
struct force_data
{
	list_root local_group_root;
	list_root group_root;
	list_root keysite_root;
	list_root pilot_root;
	list_root regen_root;
	list_root frontline_root;
	list_link force_link;
	list_link update_link;
	force_task_generation_row task_generation[NUM_ENTITY_SUB_TYPE_TASKS];
	// Head of a singly linked list of separate allocations owned by the force; null when there are
	// no criteria.
	campaign_criteria_type *campaign_criteria;
	force_hardware_counts hardware[NUM_FORCE_INFO_CATAGORIES];
	int objective_sectors_held;
	int objective_sectors_required;
	int sector_count;
	float objective_sectors_percentage;
	// A fraction from update_force_percentages, such as 0.75 for three quarters of the hardware
	// present, not a number out of 100.
	float force_percentage;
	float sleep;
	// the attitude, colour and side word
	int attitude;   // 8 bits
	int colour;     // 4
	int side;       // 2
};

// The cast checks nothing, so the entity has to be a force. Functions that may meet another type
// test it first.
force_data *get_data(entity *en)
{
	return static_cast<force_data *>(en->raw);
}

// A named array because a string literal cannot be a template argument; the float accessors
// installed below take it as one.
constexpr char this_file[] = __FILE__;

// Guards every index into the hardware array, as categories come from entity values and callers
// and may lie outside it.
int valid_category(int category)
{
	return category >= 0 && category < NUM_FORCE_INFO_CATAGORIES;
}

// ---- attributes ----

int get_int(entity *en, int int_type)
{
	force_data *d = get_data(en);
	switch (int_type)
	{
		case INT_TYPE_COLOUR: return d->colour;
		case INT_TYPE_FORCE_ATTITUDE: return d->attitude;
		case INT_TYPE_FORCE_SECTOR_COUNT: return d->sector_count;
		case INT_TYPE_OBJECTIVE_SECTORS_HELD: return d->objective_sectors_held;
		case INT_TYPE_OBJECTIVE_SECTORS_REQUIRED: return d->objective_sectors_required;
		case INT_TYPE_SIDE: return d->side;
		default: report_invalid_int_type(en, int_type, __FILE__, __LINE__); return 0;
	}
}

void set_int(entity *en, int int_type, int value)
{
	force_data *d = get_data(en);
	switch (int_type)
	{
		// The masks keep each value within its stated width of 4, 8 or 2 bits: a colour of 18 is
		// stored as 2.
		case INT_TYPE_COLOUR: d->colour = value & 0xf; break;
		case INT_TYPE_FORCE_ATTITUDE: d->attitude = value & 0xff; break;
		case INT_TYPE_FORCE_SECTOR_COUNT: d->sector_count = value; break;
		case INT_TYPE_OBJECTIVE_SECTORS_HELD: d->objective_sectors_held = value; break;
		case INT_TYPE_OBJECTIVE_SECTORS_REQUIRED: d->objective_sectors_required = value; break;
		case INT_TYPE_SIDE: d->side = value & 3; break;
		default: report_invalid_int_type(en, int_type, __FILE__, __LINE__); break;
	}
}

// Gives the generic float accessors the address of the field, so reading and writing share one
// list of types; null means the force has no such value.
float *get_float_field(force_data *d, int float_type)
{
	switch (float_type)
	{
		case FLOAT_TYPE_FORCE_PERCENTAGE: return &d->force_percentage;
		case FLOAT_TYPE_OBJECTIVE_SECTORS_PERCENTAGE: return &d->objective_sectors_percentage;
		case FLOAT_TYPE_SLEEP: return &d->sleep;
		default: return nullptr;
	}
}

// ---- criteria ----

void free_campaign_criteria(force_data *d)
{
	campaign_criteria_type *c = d->campaign_criteria;
	while (c)
	{
		// The successor is read before the node is freed, as the node's memory is gone afterwards.
		campaign_criteria_type *next = c->next;
		free_memory(c);
		c = next;
	}
	// Leaves an empty list, so the force can be refilled or the function called again.
	d->campaign_criteria = nullptr;
}

// Adds at the head, so the newest criterion comes first. The node is reset before use, which
// leaves the fields a stream does not carry, such as the experience pointers, empty after
// unpacking.
campaign_criteria_type *push_campaign_criteria(force_data *d)
{
	campaign_criteria_type *c = static_cast<campaign_criteria_type *>(allocate_memory((int)sizeof(campaign_criteria_type)));
	*c = {};
	c->next = d->campaign_criteria;
	d->campaign_criteria = c;
	return c;
}

// ---- creation and destruction ----

entity *create_local(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	force_data *d = get_data(en);
	// Defaults come before the attributes, which may replace them; 3 is the highest value the two
	// side bits can hold.
	d->attitude = FORCE_ATTITUDE_NORMAL;
	d->colour = 0;
	d->side = 3;
	set_local_entity_attributes(en, attributes);
	forces_exist = 1;
	// Cleared after the attributes, so a new force starts with no reserve until
	// set_force_hardware_reserve or a return adds some.
	for (force_hardware_counts &h : d->hardware)
		h.reserve = 0;
	// The attributes may have left a parent and predecessor in the link without joining the list.
	// They are copied out and the link is cleared, so that the insertion starts from an unlinked
	// state and sets both sides of the list.
	entity *parent = d->force_link.parent;
	entity *pred = d->force_link.child_pred;
	d->force_link = {};
	if (parent)
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_FORCE, parent, pred);
	if (entity *update = get_update_entity())
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_UPDATE, update, nullptr);
	return en;
}

// The order matters: the criteria are separate memory that only this block points to, and the
// lists still refer to the entity, so both are dealt with before the entity itself is freed.
void destroy_local(entity *en)
{
	force_data *d = get_data(en);
	free_campaign_criteria(d);
	unlink_local_entity_children(en, LIST_TYPE_SECTOR_FRONTLINE);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_FORCE);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_UPDATE);
	free_local_entity(en);
}

// The child lists that make up a force's family. The frontline sectors are not among them;
// destroy_local only unlinks those.
const int family_list_types[] = {LIST_TYPE_LOCAL_GROUP, LIST_TYPE_GROUP, LIST_TYPE_KEYSITE_FORCE, LIST_TYPE_PILOT, LIST_TYPE_REGEN};

// ---- packing ----

const packed_field<force_task_generation_row> task_generation_rows[] = {
	packed_int(INT_TYPE_VALID, &force_task_generation_row::valid),
	packed_float(FLOAT_TYPE_FREQUENCY, &force_task_generation_row::frequency),
	packed_float(FLOAT_TYPE_URGENCY, &force_task_generation_row::urgency),
};

// The valid flag is a single bit, as INT_TYPE_VALID is.
const packed_field<campaign_criteria_type> criterion_rows[] = {
	packed_int(INT_TYPE_CAMPAIGN_CRITERIA_TYPE, &campaign_criteria_type::criteria_type),
	packed_int(INT_TYPE_VALID, &campaign_criteria_type::valid),
	packed_int(INT_TYPE_CAMPAIGN_CRITERIA_RESULT, &campaign_criteria_type::result),
	packed_int(INT_TYPE_CAMPAIGN_CRITERIA_VALUE, &campaign_criteria_type::value1),
	packed_int(INT_TYPE_CAMPAIGN_CRITERIA_VALUE, &campaign_criteria_type::value2),
	packed_int(INT_TYPE_CAMPAIGN_CRITERIA_VALUE, &campaign_criteria_type::value3),
	packed_int(INT_TYPE_CAMPAIGN_CRITERIA_VALUE, &campaign_criteria_type::value4),
};

// All four counts travel under the same value type, so only their order tells them apart.
// Reordering the rows changes the stream.
const packed_field<force_hardware_counts> hardware_rows[] = {
	packed_int(INT_TYPE_VALUE, &force_hardware_counts::landing_capacity),
	packed_int(INT_TYPE_VALUE, &force_hardware_counts::destroyed),
	packed_int(INT_TYPE_VALUE, &force_hardware_counts::present),
	packed_int(INT_TYPE_VALUE, &force_hardware_counts::reserve),
};

// The streams the force's own figures travel in: all of them in saved games and joins,
// the attitude, colour and side in browse replies.
enum
{
	FORCE_STREAM_FULL = 1,
	FORCE_STREAM_BROWSE = 2,
};

// Masks for the rows below: FULL is 1 and BOTH is 3, so a browse stream, 2, takes only the rows
// marked BOTH.
constexpr unsigned FULL = FORCE_STREAM_FULL, BOTH = FORCE_STREAM_FULL | FORCE_STREAM_BROWSE;

// The same table packs and unpacks, so a row added here is written and read at the same place.
// force_percentage has no row; it is computed again from the counts.
const packed_field<force_data> force_rows[] = {
	packed_int(INT_TYPE_OBJECTIVE_SECTORS_HELD, &force_data::objective_sectors_held, FULL),
	packed_int(INT_TYPE_OBJECTIVE_SECTORS_REQUIRED, &force_data::objective_sectors_required, FULL),
	packed_int(INT_TYPE_FORCE_SECTOR_COUNT, &force_data::sector_count, FULL),
	packed_float(FLOAT_TYPE_SLEEP, &force_data::sleep, FULL),
	packed_int(INT_TYPE_FORCE_ATTITUDE, &force_data::attitude, BOTH, 8),
	packed_int(INT_TYPE_COLOUR, &force_data::colour, BOTH),
	packed_int(INT_TYPE_SIDE, &force_data::side, BOTH),
};

// Shared by joins and saved games. The order is task rows, criteria count, criteria, hardware,
// then the force's own figures, and unpack_task_generation_and_criteria must follow it step by
// step.
void pack_task_generation_and_criteria(entity *en, force_data *d)
{
	for (const force_task_generation_row &row : d->task_generation)
		pack_fields(en, &row, task_generation_rows);
	// The list keeps no length, so it is walked once to send the count ahead of the criteria.
	int count = 0;
	for (campaign_criteria_type *c = d->campaign_criteria; c; c = c->next)
		count++;
	pack_int_value(en, INT_TYPE_CAMPAIGN_CRITERIA_COUNT, count);
	// the receiver pushes each criterion at the head: the list arrives reversed
	begin_pack_unordered_run();
	for (campaign_criteria_type *c = d->campaign_criteria; c; c = c->next)
	{
		begin_pack_unordered_member();
		pack_fields(en, c, criterion_rows);
	}
	end_pack_unordered_run();
	for (const force_hardware_counts &h : d->hardware)
		pack_fields(en, &h, hardware_rows);
	pack_fields(en, d, force_rows, FORCE_STREAM_FULL);
}

void unpack_task_generation_and_criteria(entity *en, force_data *d)
{
	for (force_task_generation_row &row : d->task_generation)
		unpack_fields(en, &row, task_generation_rows);
	// Criteria the force already has are dropped first; otherwise those read would be added to
	// them. Packed as A, B, C, the criteria end up as C, B, A.
	free_campaign_criteria(d);
	const int count = unpack_int_value(en, INT_TYPE_CAMPAIGN_CRITERIA_COUNT);
	// each criterion is 57 bits: a count the rest of the stream cannot hold is not true
	if (!check_unpack_count(count, 57))
		return;
	for (int i = 0; i < count; i++)
		unpack_fields(en, push_campaign_criteria(d), criterion_rows);
	for (force_hardware_counts &h : d->hardware)
		unpack_fields(en, &h, hardware_rows);
	unpack_fields(en, d, force_rows, FORCE_STREAM_FULL);
}

void pack_local_data(entity *en, int pack_mode)
{
	force_data *d = get_data(en);
	switch (pack_mode)
	{
		// A join sends the group and pilot lists with all the figures, a browse reply only the
		// pilot list and the short set of rows. Both start with the type and the entity's
		// reference, from which the receiver makes its own copy.
		case PACK_MODE_JOIN_TRANSFER:
			pack_entity_type(get_local_entity_type(en));
			pack_entity_safe_ptr(en);
			pack_list_root(en, LIST_TYPE_GROUP, &d->group_root);
			pack_list_root(en, LIST_TYPE_PILOT, &d->pilot_root);
			pack_list_link(en, LIST_TYPE_FORCE, &d->force_link);
			pack_task_generation_and_criteria(en, d);
			break;
		case PACK_MODE_BROWSE_TRANSFER:
			pack_entity_type(get_local_entity_type(en));
			pack_entity_safe_ptr(en);
			pack_list_root(en, LIST_TYPE_PILOT, &d->pilot_root);
			pack_list_link(en, LIST_TYPE_FORCE, &d->force_link);
			pack_fields(en, d, force_rows, FORCE_STREAM_BROWSE);
			break;
		default:
			// saved games carry the forces in the forces block
			break;
	}
}

void unpack_local_data(entity *en, int type, int pack_mode)
{
	// Other modes create nothing here; unpack_forces_block handles saved games.
	if (pack_mode != PACK_MODE_JOIN_TRANSFER && pack_mode != PACK_MODE_BROWSE_TRANSFER)
		return;
	// The entity passed in is replaced by a new one at the sender's index, so that references to
	// the force elsewhere in the stream mean the same entity on this machine.
	en = allocate_local_entity(type, unpack_entity_index());
	if (!en)
	{
		// Without an entity the force's data cannot be placed, so the stream is marked as failed
		// rather than read on from the wrong position.
		set_unpack_buffer_overflow();
		return;
	}
	forces_exist = 1;
	force_data *d = get_data(en);
	if (pack_mode == PACK_MODE_JOIN_TRANSFER)
	{
		unpack_list_root(en, LIST_TYPE_GROUP, &d->group_root);
		unpack_list_root(en, LIST_TYPE_PILOT, &d->pilot_root);
		unpack_list_link(en, LIST_TYPE_FORCE, &d->force_link);
		unpack_task_generation_and_criteria(en, d);
		// as every type does on a join: the update list is this machine's own, never sent
		if (entity *update = get_update_entity())
			insert_local_entity_into_parents_child_list(en, LIST_TYPE_UPDATE, update, nullptr);
		return;
	}
	// A browse reply restores only the pilot list, the force link and the short rows, and the
	// force does not join the update list.
	unpack_list_root(en, LIST_TYPE_PILOT, &d->pilot_root);
	unpack_list_link(en, LIST_TYPE_FORCE, &d->force_link);
	unpack_fields(en, d, force_rows, FORCE_STREAM_BROWSE);
}

// ---- the forces block of saved games ----

void pack_forces_block(int pack_mode)
{
	if (pack_mode != PACK_MODE_SAVED_GAME || !session_entity)
		return;
	// Nothing in the block identifies a force. Each record is matched by its position in the
	// session's list, so loading needs the same forces in the same order.
	for (entity *en = get_local_entity_first_child(session_entity, LIST_TYPE_FORCE); en; en = get_local_entity_child_succ(en, LIST_TYPE_FORCE))
	{
		force_data *d = get_data(en);
		pack_list_root(en, LIST_TYPE_GROUP, &d->group_root);
		pack_list_root(en, LIST_TYPE_PILOT, &d->pilot_root);
		pack_task_generation_and_criteria(en, d);
	}
}

// Into the forces the loader made, in list order.
void unpack_forces_block(int pack_mode)
{
	if (pack_mode != PACK_MODE_SAVED_GAME || !session_entity)
		return;
	for (entity *en = get_local_entity_first_child(session_entity, LIST_TYPE_FORCE); en; en = get_local_entity_child_succ(en, LIST_TYPE_FORCE))
	{
		if (get_local_entity_type(en) != ENTITY_TYPE_FORCE)
			continue;
		force_data *d = get_data(en);
		unpack_list_root(en, LIST_TYPE_GROUP, &d->group_root);
		unpack_list_root(en, LIST_TYPE_PILOT, &d->pilot_root);
		unpack_task_generation_and_criteria(en, d);
	}
}

// The hook for the comms code, set in overload_force_functions. Unlike
// add_force_hardware_destroyed it also checks the entity's type, and it returns no total.
void add_hardware_destroyed(entity *force, int category)
{
	if (get_local_entity_type(force) == ENTITY_TYPE_FORCE && valid_category(category))
		get_data(force)->hardware[category].destroyed++;
}

// Counts read from a stream can be anything: their sum is taken wide.
long long get_present_total(force_data *d)
{
	long long total = 0;
	for (const force_hardware_counts &h : d->hardware)
		total += h.present;
	return total;
}

}  // namespace

// Walks the session's forces and returns the first one on the side, or null when there is no
// session or no match.
entity *get_local_force_entity(int side)
{
	if (!session_entity)
		return nullptr;
	for (entity *force = get_local_entity_first_child(session_entity, LIST_TYPE_FORCE); force;
		 force = get_local_entity_child_succ(force, LIST_TYPE_FORCE))
		if (get_local_entity_int_value(force, INT_TYPE_SIDE) == side)
			return force;
	return nullptr;
}

void add_entity_to_force_info(entity *force, entity *en)
{
	if (!forces_exist)
		return;
	const int category = get_local_entity_int_value(en, INT_TYPE_FORCE_INFO_CATAGORY);
	if (!valid_category(category))
		return;
	force_data *d = get_data(force);
	// Every counted entity raises the present count, but only one added once the game is
	// initialised is taken from the reserve. With 5 present and 10 in reserve, an addition during
	// set-up gives 6 and 10, and one in play gives 6 and 9.
	d->hardware[category].present++;
	if (game_status == GAME_STATUS_INITIALISED)
		d->hardware[category].reserve--;
}

void remove_entity_from_force_info(entity *force, entity *en)
{
	// A client leaves the count alone here.
	if (get_comms_model() == COMMS_MODEL_CLIENT)
		return;
	const int category = get_local_entity_int_value(en, INT_TYPE_FORCE_INFO_CATAGORY);
	if (valid_category(category))
		get_data(force)->hardware[category].present--;
}

// Undoes the reserve half of an addition in play; the present count is lowered separately by
// remove_entity_from_force_info.
void return_entity_to_force_reserve(entity *force, entity *en)
{
	if (get_comms_model() == COMMS_MODEL_CLIENT)
		return;
	const int category = get_local_entity_int_value(en, INT_TYPE_FORCE_INFO_CATAGORY);
	if (valid_category(category))
		get_data(force)->hardware[category].reserve++;
}

// Compares the first force in the session with the one on the opposing side and gives each its
// share of all hardware present: totals of 30 and 10 become 0.75 and 0.25. When either force
// cannot be found the old shares stay.
void update_force_percentages(void)
{
	if (!session_entity)
		return;
	entity *first = get_local_entity_first_child(session_entity, LIST_TYPE_FORCE);
	if (!first || get_local_entity_type(first) != ENTITY_TYPE_FORCE)
		return;
	const int side = get_data(first)->side;
	// A first force that is not blue is paired with blue, whatever its side value.
	entity *other = get_local_force_entity(side == SIDE_BLUE_FORCE ? SIDE_RED_FORCE : SIDE_BLUE_FORCE);
	if (!other || get_local_entity_type(other) != ENTITY_TYPE_FORCE)
		return;
	const float p = (float)get_present_total(get_data(first)), q = (float)get_present_total(get_data(other));
	// With nothing present on either side both shares are zero, which avoids dividing by zero.
	if (p + q == 0.0f)
	{
		get_data(first)->force_percentage = 0.0f;
		get_data(other)->force_percentage = 0.0f;
		return;
	}
	get_data(first)->force_percentage = p / (p + q);
	get_data(other)->force_percentage = q / (p + q);
}

// Copies the counts out, so changing the result does not alter the force. A category out of range
// gives zeroed counts and returns 0.
int get_force_hardware_counts(entity *force, int category, force_hardware_counts *counts)
{
	if (!valid_category(category))
	{
		*counts = {};
		return 0;
	}
	*counts = get_data(force)->hardware[category];
	return 1;
}

// Returns the new destroyed total for the category, or -1 when it is out of range, which no
// ordinary total can be confused with.
int add_force_hardware_destroyed(entity *force, int category)
{
	if (!valid_category(category))
		return -1;
	return ++get_data(force)->hardware[category].destroyed;
}

void set_force_hardware_reserve(entity *force, int category, int reserve)
{
	if (valid_category(category))
		get_data(force)->hardware[category].reserve = reserve;
}

void add_force_landing_capacity(entity *force, int category, int count)
{
	if (valid_category(category))
		get_data(force)->hardware[category].landing_capacity += count;
}

// Zeroes the capacity of every category, so that it can be summed afresh through
// add_force_landing_capacity, which only ever adds.
void clear_force_landing_capacity(entity *force)
{
	if (get_local_entity_type(force) != ENTITY_TYPE_FORCE)
		return;
	for (force_hardware_counts &h : get_data(force)->hardware)
		h.landing_capacity = 0;
}

// Returns a pointer into the force itself, so changes through it take effect directly; null for a
// task type outside the table.
force_task_generation_row *get_force_task_generation_row(entity *force, int task_type)
{
	if (task_type < 0 || task_type >= NUM_ENTITY_SUB_TYPE_TASKS)
		return nullptr;
	return &get_data(force)->task_generation[task_type];
}

void set_force_task_generation_row(entity *force, int task_type, float first_value, float frequency_percent, float urgency_percent)
{
	force_task_generation_row *row = get_force_task_generation_row(force, task_type);
	ASSERT(row);
	row->valid = 1;
	row->first_value = first_value;
	// Callers give percentages and the row holds fractions: 50 is stored as 0.5.
	row->frequency = frequency_percent * 0.01f;
	row->urgency = urgency_percent * 0.01f;
}

// The new criterion goes to the head of the list and stays owned by the force, so the caller must
// not free the result. The two variable pointers are stored as given, and what they point to must
// outlive their use.
campaign_criteria_type *add_force_campaign_criteria(entity *force, int criteria_type, int value1, int value2, int value3, int value4,
	int result, int experience_points, int rank_points, int *experience_variable, int *rank_variable)
{
	campaign_criteria_type *c = push_campaign_criteria(get_data(force));
	c->criteria_type = criteria_type;
	c->valid = 1;
	c->result = result;
	c->value1 = value1;
	c->value2 = value2;
	c->value3 = value3;
	c->value4 = value4;
	c->experience_points = experience_points;
	c->rank_points = rank_points;
	c->experience_variable = experience_variable;
	c->rank_variable = rank_variable;
	return c;
}

// The head of the live list, newest criterion first, or null when it is empty. The pointers stop
// being valid when the force is destroyed or its criteria are unpacked again.
campaign_criteria_type *get_force_campaign_criteria(entity *force)
{
	return get_data(force)->campaign_criteria;
}

void overload_force_functions(void)
{
	const int t = ENTITY_TYPE_FORCE;
	// The size has to be that of force_data, since get_data treats the raw block as one.
	set_entity_type_data_size(t, sizeof(force_data));
	fn_create_local_entity[t] = create_local;
	install_client_server_create_functions(t);
	fn_destroy_local_entity[t] = destroy_local;
	install_client_server_destroy_functions(t);
	install_family_of_lists<family_list_types>(t);

	install_int_value_functions(t, {INT_TYPE_COLOUR, INT_TYPE_FORCE_ATTITUDE, INT_TYPE_FORCE_SECTOR_COUNT, INT_TYPE_OBJECTIVE_SECTORS_HELD,
		INT_TYPE_OBJECTIVE_SECTORS_REQUIRED, INT_TYPE_SIDE}, get_int, set_int);
	install_float_value_functions(t, {FLOAT_TYPE_FORCE_PERCENTAGE, FLOAT_TYPE_OBJECTIVE_SECTORS_PERCENTAGE, FLOAT_TYPE_SLEEP},
		get_float_field_value<force_data, get_float_field, this_file>, set_float_field_value<force_data, get_float_field, this_file>);
	install_list_root<force_data, &force_data::local_group_root>(t, LIST_TYPE_LOCAL_GROUP);
	install_list_root<force_data, &force_data::group_root>(t, LIST_TYPE_GROUP);
	install_list_root<force_data, &force_data::keysite_root>(t, LIST_TYPE_KEYSITE_FORCE);
	install_list_root<force_data, &force_data::pilot_root>(t, LIST_TYPE_PILOT);
	install_list_root<force_data, &force_data::regen_root>(t, LIST_TYPE_REGEN);
	install_list_root<force_data, &force_data::frontline_root>(t, LIST_TYPE_SECTOR_FRONTLINE);
	install_list_link<force_data, &force_data::force_link>(t, LIST_TYPE_FORCE);
	install_list_link<force_data, &force_data::update_link>(t, LIST_TYPE_UPDATE);
	fn_pack_local_entity_data[t] = pack_local_data;
	fn_unpack_local_entity_data[t] = unpack_local_data;
	// Only the server entry is set here.
	fn_update_client_server_entity[t][COMMS_MODEL_SERVER] = update_force_server;
	set_session_block_functions(SESSION_BLOCK_FORCES, pack_forces_block, unpack_forces_block);
	// Holds received categories to the size of the hardware array they index.
	set_received_int_value_limit(INT_TYPE_FORCE_INFO_CATAGORY, NUM_FORCE_INFO_CATAGORIES);
	entity_comms_game.add_force_hardware_destroyed = add_hardware_destroyed;
	// The shares are not part of the stream, so the session unpacking gets this function to work
	// them out from the loaded counts.
	session_unpack_game.recompute_force_strengths = update_force_percentages;
}

void overload_force_message_responses(void)
{
	overload_force_update_message_responses();
}
