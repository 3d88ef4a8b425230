#pragma once
// The Falxon's upfront display: four lines of 14 characters, the latest failure or damage
// message on the first two, the time of day and the fuel on the last two. The 2D panel
// draws it straight onto the screen; the virtual cockpit maps its texture.

enum
{
	FALXON_UPFRONT_LINE_LENGTH = 14,
	FALXON_UPFRONT_LINES = 4,
	FALXON_UPFRONT_TEXTURE_INDEX = 217,
};

extern char falxon_upfront_lines[FALXON_UPFRONT_LINES][FALXON_UPFRONT_LINE_LENGTH + 1];

void initialise_falxon_upfront_display(void);
void deinitialise_falxon_upfront_display(void);
// A null line is left as it is; a longer one is cut to 14 characters.
void set_falxon_upfront_lines(const char *line_1, const char *line_2, const char *line_3, const char *line_4);
// On the locked active screen, the text area's top left at (x, y).
void draw_falxon_upfront_text(float x, float y);
void draw_falxon_upfront_display_on_panel(float x, float y);
void draw_falxon_upfront_display_texture(void);
void update_falxon_upfront_clock_and_fuel(void);
// Lines 3 and 4 from a time of day (seconds) and a fuel load (kilograms).
void format_falxon_upfront_clock(float time_of_day, char *line, int size);
void format_falxon_upfront_fuel(float fuel_kilograms, char *line, int size);
