// Language text lists: dense lists indexed by button id, checked on every look-up.

#include "source/global/language.h"

#include "engine/system/fatal.h"

// Button ids count from 0 and languages from 1: button 3 in French (3) is entries[3].items[2]. The
// id and language stored in the entry are compared with those asked for, which catches a list
// whose rows are out of order. The result points into the list itself.
const language_item *get_language_item(const language_list &text_list, int button_id, int language)
{
	const language_list_entry *list = text_list.entries;

	ASSERT(list);
	ASSERT((button_id >= 0) && (button_id < text_list.size));
	ASSERT(list [button_id].button_id == button_id);

	int language_index = language - 1;
	ASSERT((language_index >=0) && (language_index < NUM_LANGUAGES));

	const struct language_item *language_item = &list[button_id].items[language_index];
	ASSERT(language_item->language == language);

	return language_item;
}

const char *get_language_item_text(const language_list &text_list, int button_id)
{
	return get_language_item(text_list, button_id, LANGUAGE_ENGLISH)->text;
}

int get_language_item_x(const language_list &text_list, int button_id)
{
	return get_language_item(text_list, button_id, LANGUAGE_ENGLISH)->x;
}

int get_language_item_y(const language_list &text_list, int button_id)
{
	return get_language_item(text_list, button_id, LANGUAGE_ENGLISH)->y;
}

int get_language_item_width(const language_list &text_list, int button_id)
{
	return get_language_item(text_list, button_id, LANGUAGE_ENGLISH)->width;
}

int get_language_item_height(const language_list &text_list, int button_id)
{
	return get_language_item(text_list, button_id, LANGUAGE_ENGLISH)->height;
}

// English gives 0. The five getters above name English themselves, so a change of language has to
// be made there as well as here.
int get_current_language_index(void)
{
	return LANGUAGE_ENGLISH - 1;
}
