/*
 * Collects the hook tables that registrars hand over during static initialisation, and on request
 * reads each one through its accessor and compares it, one pointer-sized slot at a time, with null
 * and with its defaults. Nothing is cached, so a search made after start-up sees what has been
 * installed by then.
 */
#include "engine/system/hook_registry.h"

#include <cstring>

namespace {

using any_function = void (*)(void);

// A function-local list: registrars run during static initialisation in any order.
std::vector<hook_table_registration> &tables(void)
{
	static std::vector<hook_table_registration> list;
	return list;
}

const char *optional_reason(const hook_table_registration &table, std::size_t offset)
{
	for (const hook_optional_slot &slot : table.optional)
		if (slot.offset == offset)
			return slot.reason;
	return nullptr;
}

}  // namespace

hook_table_registrar::hook_table_registrar(hook_table_registration registration)
{
	tables().push_back(std::move(registration));
}

const std::vector<hook_table_registration> &get_hook_tables(void)
{
	return tables();
}

std::vector<std::string> find_empty_hook_slots(void)
{
	std::vector<std::string> empty;
	for (const hook_table_registration &table : tables())
	{
		const unsigned char *bytes = static_cast<const unsigned char *>(table.current());
		const unsigned char *defaults = static_cast<const unsigned char *>(table.defaults);
		for (std::size_t offset = 0; offset + sizeof(any_function) <= table.size; offset += sizeof(any_function))
		{
			// Stays null when there is no table, so its slots count as empty. With 8-byte
			// pointers, offset 16 is reported as slot 2.
			any_function slot = nullptr;
			if (bytes)
				std::memcpy(&slot, bytes + offset, sizeof slot);
			const bool at_default = bytes && defaults && std::memcmp(bytes + offset, defaults + offset, sizeof slot) == 0;
			if ((slot && !at_default) || optional_reason(table, offset))
				continue;
			empty.push_back(std::string(table.name) + ": slot " + std::to_string(offset / sizeof(any_function)));
		}
	}
	return empty;
}
