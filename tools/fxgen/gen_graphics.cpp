// The artwork of the converted graphics: one ".PSD" beside each converted file the
// graphics table names (the UI font sheets come with the fonts). Simple generated
// pictures, each at the size its users draw it and recognisable for what it is.

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/graphics/psd.h"
#include "source/cockpits/drask_cockpit_layout.h"
#include "source/misc/graphics_files.h"
#include "tools/fxgen/gen_falxon_cockpit.h"
#include "tools/fxgen/gen_drask_cockpit.h"
#include "tools/fxgen/gen_graphics_art.h"
#include "tools/fxgen/gen_weapon_sheet.h"
#include "tools/fxgen/generator.h"

namespace
{
const art_colour white{235, 235, 235}, black{0, 0, 0}, grey{120, 120, 125}, dark{40, 42, 48};
const art_colour falxon_blue{40, 80, 150}, drask_red{150, 45, 40}, amber{230, 170, 40}, green{60, 170, 80};

art_colour folder_colour(int folder)
{
	switch (folder)
	{
		case GRAPHICS_FOLDER_UI_FALXON: case GRAPHICS_FOLDER_FALXON_LEVEL1: case GRAPHICS_FOLDER_FALXON_LEVEL2: case GRAPHICS_FOLDER_FALXON_LEVEL3:
			return falxon_blue;
		case GRAPHICS_FOLDER_UI_DRASK: case GRAPHICS_FOLDER_DRASK_LEVEL1: case GRAPHICS_FOLDER_DRASK_LEVEL2: case GRAPHICS_FOLDER_DRASK_LEVEL3:
			return drask_red;
		default:
			return {70, 75, 85};
	}
}

const char *folder_side(int folder)
{
	art_colour c = folder_colour(folder);
	return c.b == falxon_blue.b ? "FALXON" : c.r == drask_red.r ? "DRASK" : "";
}

// Menu backgrounds: the screen's caption over a clean gradient with a frame.
const std::map<std::string, std::string> background_captions =
{
	{"INIT", "INITIALISING"}, {"TITLE", "FALXON DRASK"}, {"CZONE", "COMBAT ZONE"}, {"EXIT", "EXIT"},
	{"GAMEOP", "OPTIONS"}, {"LOADING", "LOADING"}, {"MAIN", "MAIN MENU"}, {"MULTI", "MULTIPLAYER"},
	{"PLAYER", "PILOTS"}, {"GUNSHIP", "SELECT GUNSHIP"}, {"DEMO", "DEMO"}, {"AVAILS", "SESSIONS"},
	{"AVAILG", "GAMES"}, {"AVAILGD", "GAME TYPE"}, {"CAMPOVER", "CAMPAIGN RESULT"}, {"AITOOL", "CAMPAIGN EDITOR"},
	{"FARP", "FARP"}, {"AIRBASE", "AIRBASE"}, {"SHIP", "SHIP"}, {"DYN_MIS", "MISSIONS"},
};

struct button_art
{
	int width, height;
	const char *caption;
};

// Picture buttons at the sizes the screens give them.
const std::map<std::string, button_art> buttons =
{
	{"MAINPLAY", {170, 38, "PLAY"}}, {"MAINMULT", {258, 38, "MULTIPLAYER"}}, {"MAINOPTI", {202, 39, "OPTIONS"}},
	{"MAINCOMB", {244, 36, "COMBAT"}}, {"MAINEXIT", {170, 38, "EXIT"}}, {"MAINDEMO", {170, 38, "DEMO"}},
	{"CZONE_N", {120, 28, "NEXT"}}, {"CZONE_B", {120, 28, "BACK"}}, {"COMBAT_B", {170, 38, "COMBAT"}},
	{"COMBAT_N", {170, 38, "NEXT"}}, {"COMBAT_M", {170, 38, "MISSION"}},
	{"GUNSHPAU", {189, 49, "FALXON"}}, {"GUNSHP_A", {189, 49, "FALXON"}}, {"GUNSHPHU", {189, 49, "DRASK"}},
	{"GUNSHP_H", {189, 49, "DRASK"}}, {"GUNSHPBX", {165, 49, ""}},
};

// Translucent front-end panels and planner controls (RGB with alpha).
const std::map<std::string, button_art> panels =
{
	{"UA_BRIEF", {308, 48, "BRIEFING"}}, {"UA_BAL", {280, 60, "BALANCE"}}, {"UA_GSHIP", {280, 60, "GUNSHIP"}},
	{"UA_TASKS", {280, 60, "TASKS"}}, {"UA_VLINE", {8, 338, ""}}, {"AIRPORT", {32, 32, "A"}},
	{"UA_MPBAR", {640, 48, ""}}, {"UA_V", {240, 160, ""}}, {"UA_DTOP", {640, 40, "DEBRIEFING"}},
	{"UA_DLOW", {340, 40, ""}}, {"LOGO", {220, 64, "DEMO"}},
};

// Where each menu background's picture buttons stand. The background carries their
// normal look; a button's own picture is drawn over it only while lit or pressed.
struct placed_button
{
	const char *picture;
	int x, y;
};

const std::map<std::string, std::vector<placed_button>> background_buttons =
{
	{"MAIN", {{"MAINPLAY", 118, 328}, {"MAINMULT", 349, 369}, {"MAINOPTI", 354, 327}, {"MAINCOMB", 42, 367}}},
};

// Normal: raised with a pale label. Lit: sunk in a glowing rim, its label pushed in.
void draw_button_face(art_canvas &art, int x, int y, const button_art &b, art_colour face, art_colour label, bool lit)
{
	int w = b.width, h = b.height;
	if (lit)
	{
		art.frame(x, y, x + w, y + h, {255, 225, 130}, 2);
		art.bevel(x + 2, y + 2, x + w - 2, y + h - 2, face, true);
	}
	else
		art.bevel(x, y, x + w, y + h, face, false);
	int scale = 3;
	while (scale > 1 && (art_canvas::text_width(b.caption, scale) > w - 10 || 7 * scale > h - 8))
		scale--;
	int shift = lit ? 1 : 0;
	art.text_centred(x + w / 2 + shift, y + (h - 7 * scale) / 2 + shift, b.caption, scale, label);
}

// A gunship seen from the side, nose to the right, to fill the title and the menu's
// open sky; s is the size of one unit in pixels.
void draw_gunship_silhouette(art_canvas &art, int cx, int cy, int s, art_colour c)
{
	art.disc(cx + 8 * s, cy, 5 * s, c);                                              // nose
	art.fill(cx - 8 * s, cy - 5 * s, cx + 8 * s, cy + 5 * s, c);                     // cabin
	art.disc(cx - 8 * s, cy, 5 * s, c);
	art.triangle(cx - 10 * s, cy - 3 * s, cx - 10 * s, cy + 3 * s, cx - 34 * s, cy - s, c);   // boom
	art.triangle(cx - 34 * s, cy - s, cx - 30 * s, cy - 9 * s, cx - 28 * s, cy - s, c);        // fin
	art.fill(cx - 2 * s, cy - 8 * s, cx + 2 * s, cy - 5 * s, c);                     // mast
	art.fill(cx - 26 * s, cy - 9 * s, cx + 26 * s, cy - 8 * s, c);                   // rotor
	art.fill(cx + 4 * s, cy + 2 * s, cx + 16 * s, cy + 3 * s, c);                    // stub wing
	art.fill(cx - 10 * s, cy + 8 * s, cx + 10 * s, cy + 8 * s + std::max(1, s / 2), c);  // skid
	art.fill(cx - 6 * s, cy + 5 * s, cx - 5 * s, cy + 8 * s, c);
	art.fill(cx + 5 * s, cy + 5 * s, cx + 6 * s, cy + 8 * s, c);
}

bool is_planner_page_background(const std::string &name)
{
	return name == "FARP" || name == "AIRBASE" || name == "SHIP" || name == "DYN_MIS";
}

void draw_background(art_canvas &art, const graphics_file &row)
{
	art_colour c = folder_colour(row.folder);
	art.gradient({c.r / 3, c.g / 3, c.b / 3}, {c.r, c.g, c.b});
	art.frame(8, 8, art.width - 8, art.height - 8, {c.r + 60, c.g + 60, c.b + 60}, 2);
	art.fill(8, 60, art.width - 8, 62, {c.r + 60, c.g + 60, c.b + 60});
	auto caption = background_captions.find(row.name);
	std::string name = row.name;
	if (is_planner_page_background(name))
	{
		// the planner's pages write their own titles and clocks over the header: their
		// picture's name stands small in its top right corner
		const std::string label = std::string(folder_side(row.folder)) + " " + caption->second;
		art.text(art.width - 20 - art_canvas::text_width(label, 2), 14, label, 2, {c.r + 90, c.g + 90, c.b + 90});
		return;
	}
	art.text_centred(art.width / 2, 20, caption == background_captions.end() ? row.name : caption->second, 4, white);
	// the side in the header, as the bottom corners hold the back and forward buttons;
	// the title's caption names both sides
	if (name != "TITLE")
		art.text(20, 27, folder_side(row.folder), 2, {c.r + 90, c.g + 90, c.b + 90});
	if (name == "TITLE" || name == "MAIN")
		draw_gunship_silhouette(art, art.width / 2 + 20, name == "MAIN" ? 190 : 260, name == "MAIN" ? 5 : 7, {c.r / 4, c.g / 4, c.b / 4});
	auto placed = background_buttons.find(name);
	if (placed != background_buttons.end())
		for (const placed_button &p : placed->second)
			draw_button_face(art, p.x, p.y, buttons.at(p.picture), {c.r / 3 + 40, c.g / 3 + 40, c.b / 3 + 40}, {215, 215, 220}, false);
}

void draw_button(art_canvas &art, const graphics_file &row, const button_art &b)
{
	std::string name = row.name;
	if (name.rfind("GUNSHP", 0) == 0)
	{
		// "GUNSHPAU" / "GUNSHPHU" are the unselected frames, "GUNSHP_A" / "GUNSHP_H" the lit buttons
		bool lit = name[6] == '_';
		art_colour side = (lit ? name[7] : name[6]) == 'H' ? drask_red : falxon_blue;
		if (name == "GUNSHPBX")
			art.bevel(0, 0, art.width, art.height, dark, false);
		else if (lit)
			draw_button_face(art, 0, 0, b, {side.r + 60, side.g + 60, side.b + 60}, white, true);
		else
			draw_button_face(art, 0, 0, b, {side.r / 2, side.g / 2, side.b / 2}, {200, 200, 205}, false);
		return;
	}
	// the others are drawn only while lit or pressed, over the normal look on their background
	draw_button_face(art, 0, 0, b, amber, {30, 20, 5}, true);
}

void draw_panel(art_canvas &art, const std::string &name, const button_art &p)
{
	// the planner pages' headings are a tab over the top of their lists, clear below
	const bool heading = name == "UA_GSHIP" || name == "UA_TASKS" || name == "UA_BAL";
	const int height = heading ? 30 : art.height;
	art.fill(0, 0, art.width, art.height, dark, 255);
	art.fill(0, 0, art.width, height, dark, 96);   // see-through
	art.frame(0, 0, art.width, height, amber, art.width > 8 ? 2 : 1);
	for (int y = 0; y < height; y++)
		for (int x = 0; x < art.width; x++)
			if (x < 2 || y < 2 || x >= art.width - 2 || y >= height - 2)
				art.set_alpha(x, y, 0);
	art.text_centred(art.width / 2, (height - 14) / 2, p.caption, 2, white);
	for (int y = 0; y < art.height; y++)
		for (int x = 0; x < art.width; x++)
		{
			const std::uint8_t *px = &art.rgba[((std::size_t)y * art.width + x) * 4];
			if (px[0] == white.r && px[1] == white.g)
				art.set_alpha(x, y, 0);
		}
}

// Planner arrow buttons: back, forward, zoom, goto and view; "S" is the pressed form.
void draw_plan_button(art_canvas &art, const std::string &name)
{
	bool pressed = name.back() == 'S';
	art.fill(0, 0, art.width, art.height, black, 255);
	art_colour face = pressed ? amber : grey;
	art.bevel(2, 2, art.width - 2, art.height - 2, face, pressed);
	int h = art.height;
	if (name.rfind("PLAN_B", 0) == 0)
		// an arrow alone: what the button does is the screen's to say (the exit screen
		// writes "Exit" over its back button, which leaves the program)
		art.triangle(8, h / 2, 22, 5, 22, h - 6, white);
	else if (name.rfind("PLAN_F", 0) == 0)
		art.triangle(art.width - 9, h / 2, art.width - 23, 5, art.width - 23, h - 6, white);
	else
	{
		const char *caption = name.rfind("PLAN_ZI", 0) == 0 ? "ZOOM IN" : name.rfind("PLAN_ZO", 0) == 0 ? "ZOOM OUT" : name.rfind("PLAN_G", 0) == 0 ? "GO" : "VIEW";
		art.text_centred(art.width / 2, (h - 7) / 2, caption, 1, white);
	}
	for (int y = 2; y < art.height - 2; y++)
		for (int x = 2; x < art.width - 2; x++)
			art.set_alpha(x, y, 0);
}

void draw_pointer(art_canvas &art)
{
	// black is the pointer's transparent colour
	art.fill(0, 0, art.width, art.height, black);
	art.triangle(0, 0, 0, 15, 9, 11, white);
	art.fill(3, 12, 5, 19, white);
	art.line(0, 0, 9, 11, {90, 90, 90});
}

// Map symbols: blue for the western side, red for the eastern; the shape tells the
// kind (units boxes, keysites squares, aircraft triangles, waypoints discs).
void draw_map_symbol(art_canvas &art, const graphics_file &row)
{
	std::string name = row.name;
	bool us = name.rfind("US_", 0) == 0;
	std::string kind = name.substr(us ? 3 : 4);
	art_colour side = us ? art_colour{60, 110, 230} : art_colour{220, 50, 40};
	bool masked = row.converter == CONVERT_PSD_TO_RGB_ALPHA;
	int clear = masked ? 255 : 0;
	art.fill(0, 0, art.width, art.height, masked ? black : dark, clear);
	int w = art.width, h = art.height;
	if (kind == "HELI" || kind == "FIXW" || kind == "JET" || kind == "USER" || kind == "MULT")
		art.triangle(w / 2, 1, 1, h - 2, w - 2, h - 2, kind == "USER" ? amber : side);
	else if (kind.rfind("WP", 0) == 0)
		art.disc(w / 2, h / 2, w / 2 - 2, kind == "WPNS" ? amber : kind == "WPTG" ? art_colour{230, 60, 60} : side);
	else if (kind == "SML4" || kind == "SML8")
		art.fill(1, 1, w - 1, h - 1, side);
	else
	{
		bool keysite = kind == "BLD" || kind == "FARP" || kind == "RWAY" || kind == "SHIP" || kind.rfind("MIS") == 1 || kind.rfind("LND", 0) == 0 || kind[0] == 'G';
		art_colour fill_colour = kind[0] == 'G' ? grey : side;
		art.fill(1, 1, w - 1, h - 1, fill_colour);
		if (keysite)
			art.frame(1, 1, w - 1, h - 1, white);
		art.text_centred(w / 2, h / 2 - 3, kind.substr(0, 1), 1, white);
	}
	if (masked)
		for (int y = 0; y < h; y++)
			for (int x = 0; x < w; x++)
				if (art.rgba[((std::size_t)y * w + x) * 4 + 3] == 0 && art.rgba[((std::size_t)y * w + x) * 4] == 0 && art.rgba[((std::size_t)y * w + x) * 4 + 1] == 0)
					art.set_alpha(x, y, 255);
}

void draw_arrow(art_canvas &art, const std::string &name)
{
	bool up = name[0] == 'U';
	bool pressed = name.back() == 'S';
	art.bevel(0, 0, art.width, art.height, pressed ? amber : grey, pressed);
	int w = art.width, h = art.height;
	if (up)
		art.triangle(w / 2, 3, 3, h - 4, w - 4, h - 4, white);
	else
		art.triangle(w / 2, h - 4, 3, 3, w - 4, 3, white);
}

// A cockpit panel seen in one look direction: the canopy opening is clear, the frame
// and the instrument coaming are opaque, and the direction is written on it.
void draw_cockpit_panel(art_canvas &art, const graphics_file &row, const std::string &direction)
{
	art_colour frame_colour = row.folder >= GRAPHICS_FOLDER_DRASK_LEVEL1 ? art_colour{70, 80, 70} : art_colour{60, 62, 70};
	art.fill(0, 0, art.width, art.height, black, 255);
	std::string pitch = direction.substr(0, 3);
	std::string heading = direction.substr(4);
	int coaming = pitch == "U40" ? 470 : pitch == "U20" ? 420 : pitch == "LVL" ? 320 : 190;
	art.fill(0, coaming, art.width, art.height, frame_colour);
	art.fill(0, 0, art.width, 26, frame_colour);   // canopy arch
	int strut = heading == "AHD" ? -1 : heading[0] == 'L' ? 440 + (heading[1] - '3') * 40 : 200 - (heading[1] - '3') * 40;
	if (strut >= 0)
		art.fill(strut, 0, strut + 24, coaming, frame_colour);
	if (pitch == "D20" || pitch == "LVL")
		for (int i = 0; i < 5; i++)
			art.disc(120 + i * 100, coaming + 60, 26, dark);
	art.text(14, coaming < 460 ? coaming + 8 : 2, std::string(folder_side(row.folder)) + " " + pitch + " " + heading, 2, amber);
}

void draw_cockpit_overlay(art_canvas &art, const std::string &name)
{
	art.fill(0, 0, art.width, art.height, black, 255);
	art_colour c{75, 75, 80};
	if (name[0] == 'W')   // parked wiper
	{
		for (int t = -3; t <= 3; t++)
			art.line(260 + t, 300, 420 + t, 150, c);
	}
	else   // frames around the displays
	{
		art.frame(200, 340, 300, 440, c, 6);
		art.frame(390, 340, 490, 440, c, 6);
	}
}

void draw_cockpit_picture(art_canvas &art, const graphics_file &row)
{
	std::string name = row.name;
	bool mask = std::strcmp(row.destination_extension, "MSK") == 0;
	if (name == "WPN_MFD")
	{
		paint_falxon_weapon_sheet(art, mask);
		return;
	}
	art.fill(0, 0, art.width, art.height, {50, 52, 58});
	if (name == "SPRITES")
	{
		// sheet cells: each 16 x 16 cell carries its own mask value
		for (int y = 0; y < art.height; y += 16)
			for (int x = 0; x < art.width; x += 16)
			{
				int value = (x / 16 + y / 16 * 40) % 255 + 1;
				art_colour lamp = (value % 3) == 0 ? art_colour{220, 40, 40} : (value % 3) == 1 ? amber : green;
				art.fill(x + 1, y + 1, x + 15, y + 15, lamp, mask ? value : 0);
			}
		return;
	}
	if (name == "TWD")
	{
		art.frame(0, 0, art.width, art.height, grey, 2);
		art.text_centred(art.width / 2, 4, "TWD", 2, amber);
		return;
	}
	// the MFD and CRT close-ups: a large dark screen in its bezel
	art.fill(140, 60, 500, 420, {8, 12, 8});
	art.frame(130, 50, 510, 430, grey, 10);
	art.text_centred(320, 440, name, 3, amber);
}
}

static void generate_graphics(const generator_context &context)
{
	for (int i = 0; i < NUM_GRAPHICS_FILES; i++)
	{
		const graphics_file &row = graphics_files[i];
		if (!row.enabled || (i >= FIRST_UI_FONT_GRAPHICS_FILE && i < FIRST_UI_FONT_GRAPHICS_FILE + NUM_UI_FONT_GRAPHICS_FILES))
			continue;
		std::string name = row.name;
		int width = 640, height = 480;
		bool cockpit = row.folder >= GRAPHICS_FOLDER_FALXON_LEVEL1 && row.folder <= GRAPHICS_FOLDER_DRASK_LEVEL3;
		auto button = buttons.find(name);
		auto panel = panels.find(name);
		if (button != buttons.end())
			width = button->second.width, height = button->second.height;
		else if (panel != panels.end())
			width = panel->second.width, height = panel->second.height;
		else if (name == "POINTER")
			width = 10, height = 20;
		else if (name.rfind("PLAN_", 0) == 0)
		{
			bool small = name.rfind("PLAN_B", 0) != 0 && name.rfind("PLAN_F", 0) != 0;
			width = small ? (name.rfind("PLAN_Z", 0) == 0 ? 80 : 40) : 120;
			height = small ? (name.rfind("PLAN_Z", 0) == 0 ? 14 : 20) : 28;
		}
		else if (i >= FIRST_MAP_SYMBOL_GRAPHICS_FILE && i < FIRST_MAP_SYMBOL_GRAPHICS_FILE + 2 * MAP_SYMBOL_GRAPHICS_SET_SIZE)
		{
			width = height = name.find("SML4") != std::string::npos ? 9 : name.find("SML8") != std::string::npos ? 11 : 15;
		}
		else if (name.find("_ARR_") != std::string::npos)
			width = height = 16;
		else if (name == "TWD")
			width = drask_threat_display_width, height = drask_threat_display_height;

		art_canvas art(width, height);
		const bool falxon_cockpit = row.folder >= GRAPHICS_FOLDER_FALXON_LEVEL1 && row.folder <= GRAPHICS_FOLDER_FALXON_LEVEL3;
		if (falxon_cockpit && paint_falxon_cockpit_graphic(art, name))
		{
			// painted from the cockpit's layout
		}
		else if (background_captions.count(name) && !cockpit)
			draw_background(art, row);
		else if (button != buttons.end())
			draw_button(art, row, button->second);
		else if (panel != panels.end())
			draw_panel(art, name, panel->second);
		else if (name == "POINTER")
			draw_pointer(art);
		else if (name.rfind("PLAN_", 0) == 0)
			draw_plan_button(art, name);
		else if (i >= FIRST_MAP_SYMBOL_GRAPHICS_FILE && i < FIRST_MAP_SYMBOL_GRAPHICS_FILE + 2 * MAP_SYMBOL_GRAPHICS_SET_SIZE)
			draw_map_symbol(art, row);
		else if (name.find("_ARR_") != std::string::npos)
			draw_arrow(art, name);
		else if (cockpit && std::strcmp(row.destination_extension, "RLE") == 0)
		{
			std::string pitch = name.substr(0, 3);
			bool view = name.size() == 7 && name[3] == '_' && (pitch == "U40" || pitch == "U20" || pitch == "LVL" || pitch == "D20");
			if (view)
				draw_cockpit_panel(art, row, name);
			else if (name == "RHS_MFD" || name == "HUD")
			{
				draw_cockpit_picture(art, row);
				art.fill(140, 60, 500, 420, black, 255);   // the display shows through
			}
			else
				draw_cockpit_overlay(art, name);
		}
		else
			draw_cockpit_picture(art, row);

		// the Drask's cockpit is painted from the layout its panels read
		paint_drask_cockpit_graphic(art, row);

		// the source goes beside its converted file
		std::string folder = graphics_folders[row.folder].destination;
		for (char &c : folder)
			if (c == '\\')
				c = '/';
		std::string path = context.game_folder + "/" + folder + name + "." + row.source_extension;
		make_folders(context.game_folder + "/" + folder);
		bool three = row.converter == CONVERT_PSD_TO_RGB || row.converter == CONVERT_AND_DITHER_PSD_TO_RGB;
		int channels = three ? 3 : 4;
		std::vector<std::uint8_t> pixels = art.pixels(channels);
		// the generator writes plain files: the game's file functions resolve game paths
		write_file_bytes(path, make_psd_channels_file(width, height, channels, pixels.data()));
	}
}
FXGEN_REGISTER("graphics", 20, generate_graphics);
