#pragma once
// The menu, font, cockpit and map graphics: a table of every graphic with where it
// lives, which convert tool makes it and in which start-up group it is loaded; the
// first-start conversion from the ".PSD" artwork.

#include "engine/graphics/convert_graphics_formats.h"
#include "source/global/install_log.h"

enum graphics_folder_type
{
	GRAPHICS_FOLDER_COCKPITS,
	GRAPHICS_FOLDER_FALXON_LEVEL1,
	GRAPHICS_FOLDER_FALXON_LEVEL2,
	GRAPHICS_FOLDER_FALXON_LEVEL3,
	GRAPHICS_FOLDER_DRASK_LEVEL1,
	GRAPHICS_FOLDER_DRASK_LEVEL2,
	GRAPHICS_FOLDER_DRASK_LEVEL3,
	GRAPHICS_FOLDER_UI_FALXON,
	GRAPHICS_FOLDER_UI_COMMON,
	GRAPHICS_FOLDER_UI_DRASK,
	NUM_GRAPHICS_FOLDER_TYPES
};

extern const char *const graphics_folder_type_names[NUM_GRAPHICS_FOLDER_TYPES + 1];

struct graphics_folder
{
	const char *destination;   // relative to the program's folder
	const char *source;        // on the graphics source drive
};

extern const graphics_folder graphics_folders[NUM_GRAPHICS_FOLDER_TYPES];

struct graphics_file
{
	int folder;
	char name[9];
	char source_extension[4];
	char destination_extension[7];   // RGB, RGA, RLE or MSK
	int converter;                   // graphics_converter_type
	void *data;                      // the mapped converted file while loaded
	int group;                       // 0 first start-up phase, 1 second
	int enabled;                     // 0: ignored by every operation
};

enum
{
	NUM_GRAPHICS_FILES = 457,

	// The first start-up phase's picture, pointer and UI font sheets.
	FIRST_UI_FONT_GRAPHICS_FILE = 4,
	NUM_UI_FONT_GRAPHICS_FILES = 41,

	// Each gunship has three consecutive cockpit sets, one per level; the panels
	// address a set's rows by offset from its first row.
	FIRST_FALXON_COCKPIT_GRAPHICS_FILE = 46,
	FALXON_COCKPIT_GRAPHICS_SET_SIZE = 47,
	FIRST_DRASK_COCKPIT_GRAPHICS_FILE = 187,
	DRASK_COCKPIT_GRAPHICS_SET_SIZE = 46,

	// The planner's map symbols, 31 per side, indexed by the entities' symbol numbers.
	FIRST_MAP_SYMBOL_GRAPHICS_FILE = 386,
	MAP_SYMBOL_GRAPHICS_SET_SIZE = 31,
};

extern graphics_file graphics_files[NUM_GRAPHICS_FILES];

// The UI font numbers and the sheet (a UI_COMMON graphic) each is cut from. They do
// not follow the table: the 15-point red and white swap places, and ARIA11BK, listed
// twice, is one font.
enum { NUM_UI_FONTS = 40 };
extern const char *const ui_font_graphics_names[NUM_UI_FONTS];

// The drive letter of the artwork's source folders ('Z').
extern char graphics_source_drive;

int count_missing_converted_graphics(int group);
// Enabled rows whose converted file or source is there: 0 outside an installation.
int count_installed_graphics(void);
// 1 when nothing of the group was left (group 1 then sets the options record's
// graphics-converted field), 0 after converting one file.
int convert_next_graphics_file(int group);
// Everything convert_next_graphics_file would convert, called until it gives 1: the same
// files with the same bytes, written and logged in the same order, while the pixel work
// of the next few runs on threads of their own. progress (when given) follows each file
// with the number converted so far. Returns that number.
int convert_missing_graphics(int group, void (*progress)(int converted, void *data), void *data);
// How many files convert_missing_graphics works on at once: 1 converts one after the
// other on the calling thread; 0 (the default) one per processor, up to 8.
void set_graphics_conversion_threads(int count);
int get_graphics_conversion_threads(void);
// Also clears the graphics-converted field.
void delete_converted_graphics(void);
void load_graphics_group(int group);
void unload_graphics(void);

// The converted file of a row relative to the program's folder, and the source the
// conversion would use (1 when that source exists).
void get_converted_graphics_file_path(int index, char *path, int size);
int find_graphics_source_file(int index, char *path, int size);

// The row of a folder's graphic (the extension tells "SPRITES.RGB" from
// "SPRITES.MSK"; null takes the first); -1 when there is none.
int get_graphics_file_index(int folder, const char *name, const char *destination_extension);
// The loaded converted graphic of a row, or null while it is not loaded.
void *get_graphics_file_data(int index);

// The loaded picture of a menu graphic of a folder (the Falxon folder for menus that
// do not choose); fatal when the program has no such graphic.
void *get_front_end_graphic(int folder, const char *name);
