#pragma once
// The Drask's EKRAN: four lines of up to nine amber characters. Lines 1 and 2 carry the
// latest failure message, line 3 the chaff and flare counts, line 4 the fuel. Drawn on
// the 2D panel or into the 64 x 64 texture of the virtual cockpit.

struct screen;

enum
{
	DRASK_EKRAN_TEXTURE_INDEX = 841,
	DRASK_EKRAN_LINES = 4,
	DRASK_EKRAN_LINE_LENGTH = 9,
};

extern char drask_ekran_lines[DRASK_EKRAN_LINES][DRASK_EKRAN_LINE_LENGTH + 1];
extern screen *drask_ekran_screen;

void initialise_drask_ekran(void);
void deinitialise_drask_ekran(void);
// A null line stays as it is; the others are cut to nine characters.
void set_drask_ekran_lines(const char *line1, const char *line2, const char *line3, const char *line4);
void update_drask_ekran(void);
void draw_drask_ekran(float x, float y);
void draw_drask_ekran_on_panel(float x, float y);
void draw_drask_ekran_texture(void);

// Line 3 for the counts, each shown 0..99, "XX" for a failed dispenser.
void format_drask_ekran_countermeasures(int chaff, int flares, int chaff_failed, int flares_failed, char *buffer, int size);
// Line 4 for the fuel, shown 0..9999.
void format_drask_ekran_fuel(float fuel, char *buffer, int size);
