#pragma once
// What the entities ask of the high-level AI, which stands above them: its start-up
// installs the functions here. Until then the calls do nothing.

struct entity;

struct high_level_ai_functions
{
	// the frontline advance's cursor lets go of a group that is going
	void (*forget_frontline_group_cursor)(entity *group);
	// suppression and strike tasks against an enemy keysite a side has just seen
	void (*generate_keysite_strike_tasks)(int side, entity *keysite, entity *originator);
};

// None: the calls do nothing.
void install_high_level_ai_functions(const high_level_ai_functions *functions);

void forget_high_level_frontline_group(entity *group);
void request_keysite_strike_tasks(int side, entity *keysite, entity *originator);
