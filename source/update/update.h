#pragma once
// Functions run at a fixed period of game time, counted down once per simulation update.

using update_function = void (*)(void);

struct update_function_node
{
	update_function function;
	float period;
	float countdown;
	update_function_node *next;
};

void initialise_update_functions(void);
void deinitialise_update_functions(void);
void unregister_all_update_functions(void);

// 1 when the function was not listed yet, 0 when it was (a second node is added anyway)
// or when there is no function.
int register_update_function(update_function function, float period, float first_countdown);

// Removes the newest node of the function: 1 when one was removed.
int unregister_update_function(update_function function);

void process_update_functions(void);
