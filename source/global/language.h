#pragma once
// Texts the player sees, with their place and size, in five languages; English is shown.

// Languages are numbered from 1, as the lists store them.
enum
{
	LANGUAGE_ENGLISH = 1,
	LANGUAGE_GERMAN = 2,
	LANGUAGE_FRENCH = 3,
	LANGUAGE_ITALIAN = 4,
	LANGUAGE_SPANISH = 5,
	NUM_LANGUAGES = 5,
};

struct language_item
{
	int language;
	const char *text;
	int x;
	int y;
	int width;
	int height;
};

struct language_list_entry
{
	int button_id;   // equal to the entry's index in its list
	language_item items[NUM_LANGUAGES];
};

// A list and its length, so that a button id is checked against both.
struct language_list
{
	const language_list_entry *entries;
	int size;
};

const language_item *get_language_item(const language_list &text_list, int button_id, int language);
const char *get_language_item_text(const language_list &text_list, int button_id);
int get_language_item_x(const language_list &text_list, int button_id);
int get_language_item_y(const language_list &text_list, int button_id);
int get_language_item_width(const language_list &text_list, int button_id);
int get_language_item_height(const language_list &text_list, int button_id);

// The zero-based index of the language in use, for tables kept per language.
int get_current_language_index(void);
