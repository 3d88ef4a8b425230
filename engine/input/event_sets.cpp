// The stack of named event sets: each set's set-up binds its keys into the table.

#include <string>

#include "engine/input/events.h"

// Keeps a doubly linked stack of event sets, each holding a set-up function that fills the shared
// event table. A push runs the new set-up on a cleared table, or on top of the present bindings
// for an overlay. The table holds no record of which set made a binding, so taking a set out means
// clearing it and running the remaining set-ups again, from the newest replacing set up to the
// top. A set-up function therefore runs many times and must be repeatable.
const char *event_set_kind_names[NUM_EVENT_SET_KINDS + 1] = {
	"EVENT_SET_REPLACING", "EVENT_SET_ADDING", "NUM_EVENT_SET_KINDS",
};

namespace {

struct event_set_node
{
	std::int16_t kind;
	std::int16_t sequence;
	event_set_function setup;
	bool has_name;
	std::string name;
	event_set_node *below;
	event_set_node *above;
};

event_set_node *event_set_top;
event_set_node *event_set_bottom;
int event_set_sequence_counter;
int number_of_event_sets;

event_set_node *make_event_set(int kind, event_set_function setup, const char *name)
{
	event_set_node *node = new event_set_node;
	node->kind = (std::int16_t)kind;
	node->sequence = (std::int16_t)event_set_sequence_counter++;
	node->setup = setup;
	// Kept apart from the string, so that a set pushed without a name reports null and not an
	// empty name.
	node->has_name = name != nullptr;
	node->name = name ? name : "";
	node->below = nullptr;
	node->above = nullptr;
	return node;
}

void link_on_top(event_set_node *node)
{
	node->below = event_set_top;
	node->above = nullptr;
	if (event_set_top)
		event_set_top->above = node;
	else
		event_set_bottom = node;
	event_set_top = node;
	number_of_event_sets++;
}

// The stack must not be empty. The node is only unlinked; the caller owns it and deletes it.
event_set_node *unlink_top(void)
{
	event_set_node *node = event_set_top;
	event_set_top = node->below;
	if (event_set_top)
		event_set_top->above = nullptr;
	else
		event_set_bottom = nullptr;
	number_of_event_sets--;
	return node;
}

bool on_stack(event_set_function setup)
{
	for (event_set_node *node = event_set_top; node; node = node->below)
		if (node->setup == setup)
			return true;
	return false;
}

// A set-up function is on the stack at most once: pushing one that is already there pops the sets
// above it and adds nothing, and its old kind and name stay. Sets without a set-up function are
// exempt from this and can be stacked repeatedly.
void push(int kind, event_set_function setup, const char *name)
{
	if (setup && on_stack(setup))
	{
		// on_stack has found the function, so this ends before the stack runs out. The null
		// argument pops whatever is on top.
		while (event_set_top->setup != setup)
			pop_event_set(nullptr);
		return;
	}
	// The clear comes before the set-up, which would otherwise lose its own bindings. An overlay
	// skips it and overwrites only the entries it sets.
	if (kind == EVENT_SET_REPLACING)
		clear_event_table();
	if (setup)
		setup();
	link_on_top(make_event_set(kind, setup, name));
}

}  // namespace

void initialise_event_sets(void)
{
	// a stack left by an earlier run of the input module is freed, not dropped
	while (event_set_top)
		delete unlink_top();
	event_set_top = nullptr;
	event_set_bottom = nullptr;
	event_set_sequence_counter = 0;
	number_of_event_sets = 0;
}

void deinitialise_event_sets(void)
{
	while (event_set_top)
		delete unlink_top();
}

void push_event_set(event_set_function setup, const char *name)
{
	push(EVENT_SET_REPLACING, setup, name);
}

void push_event_overlay(event_set_function setup, const char *name)
{
	push(EVENT_SET_ADDING, setup, name);
}

void push_empty_event_set(void)
{
	event_set_node *node = make_event_set(EVENT_SET_REPLACING, nullptr, nullptr);
	clear_event_table();
	link_on_top(node);
}

// With a function given, pops only if that set is on top; with null, pops any top set.
void pop_event_set(event_set_function setup)
{
	if (!event_set_top)
		return;
	if (setup && event_set_top->setup != setup)
		return;
	delete unlink_top();
	if (!event_set_top)
		return;

	// rebuild the table from the newest replacing set upward
	clear_event_table();
	// With replacing A, overlay B, replacing C and overlay D from the bottom up, the walk stops at
	// C and then runs C and D; A and B stay hidden. Should no replacing set exist, it starts at
	// the bottom one.
	event_set_node *node = event_set_top;
	while (node->below && node->kind != EVENT_SET_REPLACING)
		node = node->below;
	for (; node; node = node->above)
		if (node->setup)
			node->setup();
}

void remove_event_set(event_set_function setup)
{
	if (!setup)
		return;
	event_set_node *node = event_set_top;
	while (node && node->setup != setup)
		node = node->below;
	if (!node)
		return;
	if (node == event_set_top)
	{
		pop_event_set(setup);
		return;
	}
	// not the top: there is a set above it
	node->above->below = node->below;
	if (node->below)
		node->below->above = node->above;
	else
		event_set_bottom = node->above;
	number_of_event_sets--;
	delete node;

	// The removed set was not the top, so at least one set is left and start is not null.
	clear_event_table();
	event_set_node *start = event_set_top;
	while (start->below && start->kind != EVENT_SET_REPLACING)
		start = start->below;
	for (; start; start = start->above)
		if (start->setup)
			start->setup();
}

// Drops the sets above the newest empty set, then that set as well. They are deleted without a
// rebuild each time; the final pop_event_set does a single one for the set that comes to light.
void pop_event_sets_to_empty_set(void)
{
	while (event_set_top && event_set_top->setup)
		delete unlink_top();
	pop_event_set(nullptr);
}

event_set_function get_top_event_set_function(void)
{
	return event_set_top ? event_set_top->setup : nullptr;
}

event_set_function get_active_base_event_set_function(void)
{
	const event_set_node *node = event_set_top;
	while (node && node->below && node->kind != EVENT_SET_REPLACING)
		node = node->below;
	return node ? node->setup : nullptr;
}

const char *get_top_event_set_name(void)
{
	return event_set_top && event_set_top->has_name ? event_set_top->name.c_str() : nullptr;
}

int get_number_of_event_sets(void)
{
	return number_of_event_sets;
}
