#pragma once
// The developers' text pages over the 3D view, each with its own flag (all off at start),
// and a 100-sample average of a processor-load figure. Application thread.

enum debug_display_pages
{
	DEBUG_DISPLAY_PAGE_GENERAL,
	DEBUG_DISPLAY_PAGE_KEYSITES,
	DEBUG_DISPLAY_PAGE_SESSION,
	DEBUG_DISPLAY_PAGE_DRONE,
	DEBUG_DISPLAY_PAGE_TASK_STACK,
	DEBUG_DISPLAY_PAGE_WEAPONS,
	DEBUG_DISPLAY_PAGE_GUNSHIP_TARGETS,
	NUM_DEBUG_DISPLAY_PAGES
};

extern const char *debug_display_page_names[NUM_DEBUG_DISPLAY_PAGES + 1];

extern int debug_display_page_flags[NUM_DEBUG_DISPLAY_PAGES];

enum { PROCESSOR_LOAD_SAMPLES = 100 };

struct processor_load_average
{
	double samples[PROCESSOR_LOAD_SAMPLES];
	int index;
	double largest;
	double average;
	double load;
};

extern processor_load_average processor_load;

// Draws the pages whose flag is set, each below the one before, over the 3D window.
void draw_debug_display(void);
// The y the next line goes to; reset to the window's top at each draw.
float get_debug_display_y(void);
void update_processor_load_average(void);
void clear_processor_load_average(void);

struct entity;

// The entity the entity page inspects (none: the page is empty); chosen by the debug keys.
void set_debug_display_entity(entity *en);
entity *get_debug_display_entity(void);

// The weapons page leaves out the weapon packages until the gunships' weapon tables are
// in the program. A page's text lines can be read back by tests.
using debug_display_line_function = void (*)(const char *line);
void set_debug_display_line_function(debug_display_line_function function);
