#pragma once
// Every hook table names itself here: a record of function pointers (or one function
// pointer) through which a lower module calls what a higher one installs at start-up.
// A test runs the program's start-up and asks for the slots still empty, so nothing the
// program relies on is left to be filled only by tests. scripts/check_hook_tables.sh
// fails for a hook table that does not register (or say, by "// not a hook: <why>" on
// its line, that it is state a module keeps rather than a hook).
//
// A registered table holds function pointers only. A slot is empty when it is null or,
// for a table with defaults, still the default. A slot the program may leave empty is
// marked optional with the reason in one word.

#include <cstddef>
#include <string>
#include <vector>

struct hook_optional_slot
{
	std::size_t offset;   // bytes into the table
	const char *reason;   // one word
};

struct hook_table_registration
{
	const char *name;
	const void *(*current)(void);   // the table as it stands; null: every slot empty
	std::size_t size;
	const void *defaults;           // or null
	std::vector<hook_optional_slot> optional;
};

// Registered at static initialisation by REGISTER_HOOK_TABLE beside the table.
struct hook_table_registrar
{
	explicit hook_table_registrar(hook_table_registration registration);
};

const std::vector<hook_table_registration> &get_hook_tables(void);

// "table name: slot n" for each empty slot that is not optional, in registration order.
std::vector<std::string> find_empty_hook_slots(void);

#define HOOK_OPTIONAL(TYPE, MEMBER, REASON) hook_optional_slot{offsetof(TYPE, MEMBER), REASON}

#define HOOK_REGISTRAR_NAME2(LINE) hook_table_registrar_##LINE
#define HOOK_REGISTRAR_NAME(LINE) HOOK_REGISTRAR_NAME2(LINE)

// The table is the variable itself (a record or one function pointer).
#define REGISTER_HOOK_TABLE(VARIABLE, NAME, ...) \
	static const hook_table_registrar HOOK_REGISTRAR_NAME(__LINE__)(hook_table_registration{NAME, \
		[]() -> const void * { return &(VARIABLE); }, sizeof(VARIABLE), nullptr, std::vector<hook_optional_slot>{__VA_ARGS__}})

// As above, with the record of defaults that stands for "not installed".
#define REGISTER_HOOK_TABLE_WITH_DEFAULTS(VARIABLE, DEFAULTS, NAME, ...) \
	static const hook_table_registrar HOOK_REGISTRAR_NAME(__LINE__)(hook_table_registration{NAME, \
		[]() -> const void * { return &(VARIABLE); }, sizeof(VARIABLE), &(DEFAULTS), {__VA_ARGS__}})

// The variable points at the installed record (null or the defaults when none is).
#define REGISTER_HOOK_TABLE_POINTER(POINTER, DEFAULTS, NAME, ...) \
	static const hook_table_registrar HOOK_REGISTRAR_NAME(__LINE__)(hook_table_registration{NAME, \
		[]() -> const void * { return (POINTER); }, sizeof(*(POINTER)), DEFAULTS, {__VA_ARGS__}})
