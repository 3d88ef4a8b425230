// The update-function list: newest first, walked once per simulation update.

#include "source/update/update.h"

#include "engine/system/memory.h"
#include "engine/system/timing.h"

namespace {

update_function_node *update_function_list = nullptr;

// While a walk is under way nodes are only marked dead (function cleared) and freed
// when it ends: a function may then remove itself, its neighbours or the whole list.
int update_walk_depth = 0;
bool dead_nodes_pending = false;

void remove_node(update_function_node **link)
{
	update_function_node *node = *link;
	if (update_walk_depth > 0)
	{
		node->function = nullptr;
		dead_nodes_pending = true;
		return;
	}
	*link = node->next;
	free_memory_block(node);
}

void free_dead_nodes(void)
{
	update_function_node **link = &update_function_list;
	while (*link)
	{
		update_function_node *node = *link;
		if (node->function)
			link = &node->next;
		else
		{
			*link = node->next;
			free_memory_block(node);
		}
	}
	dead_nodes_pending = false;
}

}  // namespace

void initialise_update_functions(void)
{
	unregister_all_update_functions();
}

void deinitialise_update_functions(void)
{
	unregister_all_update_functions();
}

void unregister_all_update_functions(void)
{
	if (update_walk_depth > 0)
	{
		for (update_function_node *node = update_function_list; node; node = node->next)
			node->function = nullptr;
		if (update_function_list)
			dead_nodes_pending = true;
		return;
	}
	while (update_function_list)
		remove_node(&update_function_list);
}

int register_update_function(update_function function, float period, float first_countdown)
{
	if (!function)
		return 0;

	int listed = 0;
	for (update_function_node *node = update_function_list; node; node = node->next)
		if (node->function == function)
		{
			listed = 1;
			break;
		}

	update_function_node *node = static_cast<update_function_node *>(allocate_memory_block(sizeof(update_function_node)));
	*node = update_function_node{function, period, first_countdown, update_function_list};
	update_function_list = node;
	return !listed;
}

int unregister_update_function(update_function function)
{
	if (!function)
		return 0;
	for (update_function_node **link = &update_function_list; *link; link = &(*link)->next)
		if ((*link)->function == function)
		{
			remove_node(link);
			return 1;
		}
	return 0;
}

void process_update_functions(void)
{
	update_walk_depth++;
	update_function_node *next;
	for (update_function_node *node = update_function_list; node; node = next)
	{
		next = node->next;
		if (!node->function)
			continue;
		node->countdown -= delta_time;
		if (node->countdown <= 0.0f)
		{
			// a period shorter than the frame runs once per update, not several times
			node->countdown = node->period;
			node->function();
		}
	}
	update_walk_depth--;
	if (update_walk_depth == 0 && dead_nodes_pending)
		free_dead_nodes();
}
