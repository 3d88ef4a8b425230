#pragma once
// The cells of the Falxon's "WPN_MFD" sprite sheet: where each picture of the weapon
// page lies on the sheet. The generator paints the sheet from this table and the weapon
// page copies from it, so the two cannot drift apart. Plain data, no game includes.

// What a cell shows; each comes in a large form (331-pixel displays) and a small one.
enum falxon_weapon_sheet_pictures
{
	FALXON_SHEET_BACKGROUND,              // the gunship from above
	FALXON_SHEET_SELECTED_TAG,
	FALXON_SHEET_COUNTERMEASURES_TAG,
	FALXON_SHEET_SALVO_LABEL,
	FALXON_SHEET_SALVO_ALL,
	FALXON_SHEET_DIGITS,                  // "1" of a strip 1..9, 0; the selected row
	FALXON_SHEET_DIGITS_OTHER,            // the same strip in the other row
	FALXON_SHEET_POD_DIGITS,              // the rocket pods' strip
	FALXON_SHEET_POD_DIGITS_OTHER,
	FALXON_SHEET_GUN,
	FALXON_SHEET_GUN_SELECTED,
	FALXON_SHEET_GUN_EMPTY_SELECTED,
	FALXON_SHEET_GUN_DAMAGE,
	FALXON_SHEET_POD,
	FALXON_SHEET_POD_SELECTED,
	FALXON_SHEET_POD_EMPTY,
	FALXON_SHEET_POD_EMPTY_SELECTED,
	FALXON_SHEET_STATION_DAMAGE,          // over a wing station's pod or launcher
	FALXON_SHEET_LAUNCHER,                // a four-rail Hellfire launcher
	FALXON_SHEET_RADAR_MISSILE,
	FALXON_SHEET_RADAR_MISSILE_SELECTED,
	FALXON_SHEET_LASER_MISSILE,
	FALXON_SHEET_LASER_MISSILE_SELECTED,
	FALXON_SHEET_RADAR_KIND,              // "RF" under the launcher
	FALXON_SHEET_RADAR_KIND_SELECTED,
	FALXON_SHEET_LASER_KIND,              // "L"
	FALXON_SHEET_LASER_KIND_SELECTED,
	FALXON_SHEET_STINGER_LAUNCHER,
	FALXON_SHEET_STINGER,
	FALXON_SHEET_STINGER_SELECTED,
	FALXON_SHEET_STINGER_EMPTY,
	FALXON_SHEET_STINGER_EMPTY_SELECTED,
	FALXON_SHEET_STINGER_DAMAGE,
	FALXON_SHEET_CHAFF,                   // the "available" icons
	FALXON_SHEET_FLARE,
	FALXON_SHEET_DECOY_DAMAGE,
	NUM_FALXON_WEAPON_SHEET_PICTURES
};

inline constexpr const char *falxon_weapon_sheet_picture_names[NUM_FALXON_WEAPON_SHEET_PICTURES + 1] = {
	"FALXON_SHEET_BACKGROUND", "FALXON_SHEET_SELECTED_TAG", "FALXON_SHEET_COUNTERMEASURES_TAG",
	"FALXON_SHEET_SALVO_LABEL", "FALXON_SHEET_SALVO_ALL", "FALXON_SHEET_DIGITS", "FALXON_SHEET_DIGITS_OTHER",
	"FALXON_SHEET_POD_DIGITS", "FALXON_SHEET_POD_DIGITS_OTHER", "FALXON_SHEET_GUN", "FALXON_SHEET_GUN_SELECTED",
	"FALXON_SHEET_GUN_EMPTY_SELECTED", "FALXON_SHEET_GUN_DAMAGE", "FALXON_SHEET_POD", "FALXON_SHEET_POD_SELECTED",
	"FALXON_SHEET_POD_EMPTY", "FALXON_SHEET_POD_EMPTY_SELECTED", "FALXON_SHEET_STATION_DAMAGE", "FALXON_SHEET_LAUNCHER",
	"FALXON_SHEET_RADAR_MISSILE", "FALXON_SHEET_RADAR_MISSILE_SELECTED", "FALXON_SHEET_LASER_MISSILE",
	"FALXON_SHEET_LASER_MISSILE_SELECTED", "FALXON_SHEET_RADAR_KIND", "FALXON_SHEET_RADAR_KIND_SELECTED",
	"FALXON_SHEET_LASER_KIND", "FALXON_SHEET_LASER_KIND_SELECTED", "FALXON_SHEET_STINGER_LAUNCHER",
	"FALXON_SHEET_STINGER", "FALXON_SHEET_STINGER_SELECTED", "FALXON_SHEET_STINGER_EMPTY",
	"FALXON_SHEET_STINGER_EMPTY_SELECTED", "FALXON_SHEET_STINGER_DAMAGE", "FALXON_SHEET_CHAFF", "FALXON_SHEET_FLARE",
	"FALXON_SHEET_DECOY_DAMAGE", "NUM_FALXON_WEAPON_SHEET_PICTURES"};

struct falxon_weapon_sheet_cell
{
	int source_x, source_y;
	int width, height;
};

// Digits stand this far apart on their strips (large, small).
constexpr int falxon_sheet_digit_pitch[2] = {10, 5};

constexpr int falxon_weapon_sheet_width = 640;
constexpr int falxon_weapon_sheet_height = 480;

// [picture][0 large, 1 small]
// clang-format off
inline constexpr falxon_weapon_sheet_cell falxon_weapon_sheet_cells[NUM_FALXON_WEAPON_SHEET_PICTURES][2] = {
	{{4, 4, 256, 256},    {4, 262, 128, 128}},   // background
	{{422, 3, 59, 22},    {213, 261, 29, 11}},   // selected tag
	{{520, 3, 47, 14},    {262, 261, 23, 7}},    // countermeasures tag
	{{264, 165, 98, 16},  {133, 342, 49, 8}},    // salvo label
	{{365, 165, 34, 16},  {183, 342, 18, 8}},    // salvo "all"
	{{364, 32, 8, 12},    {184, 276, 4, 6}},     // digits
	{{364, 47, 8, 12},    {184, 283, 4, 6}},     // digits, other row
	{{263, 62, 8, 12},    {184, 290, 4, 6}},     // pod digits
	{{263, 77, 8, 12},    {184, 297, 4, 6}},     // pod digits, other row
	{{300, 190, 26, 30},  {140, 400, 13, 15}},   // gun
	{{330, 190, 26, 30},  {155, 400, 13, 15}},   // gun selected
	{{360, 190, 26, 30},  {170, 400, 13, 15}},   // gun empty, selected
	{{390, 190, 32, 32},  {185, 400, 16, 16}},   // gun damage
	{{300, 230, 26, 33},  {140, 420, 13, 17}},   // pod
	{{330, 230, 26, 33},  {155, 420, 13, 17}},   // pod selected
	{{360, 230, 26, 33},  {170, 420, 13, 17}},   // pod empty
	{{390, 230, 26, 33},  {185, 420, 13, 17}},   // pod empty, selected
	{{420, 230, 30, 37},  {200, 420, 15, 19}},   // station damage
	{{300, 275, 26, 33},  {140, 442, 13, 17}},   // launcher
	{{330, 275, 5, 14},   {155, 442, 3, 7}},     // radar missile
	{{340, 275, 5, 14},   {160, 442, 3, 7}},     // radar missile selected
	{{350, 275, 5, 14},   {165, 442, 3, 7}},     // laser missile
	{{360, 275, 5, 14},   {170, 442, 3, 7}},     // laser missile selected
	{{370, 275, 14, 9},   {175, 442, 9, 6}},     // radar kind
	{{390, 275, 14, 9},   {185, 442, 9, 6}},     // radar kind selected
	{{410, 275, 14, 9},   {195, 442, 9, 6}},     // laser kind
	{{430, 275, 14, 9},   {205, 442, 9, 6}},     // laser kind selected
	{{300, 315, 12, 34},  {140, 460, 6, 17}},    // stinger launcher
	{{315, 315, 4, 14},   {148, 460, 2, 7}},     // stinger
	{{322, 315, 4, 14},   {152, 460, 2, 7}},     // stinger selected
	{{329, 315, 4, 14},   {156, 460, 2, 7}},     // stinger empty
	{{336, 315, 4, 14},   {160, 460, 2, 7}},     // stinger empty, selected
	{{345, 315, 16, 38},  {165, 460, 8, 19}},    // stinger damage
	{{300, 360, 20, 12},  {220, 400, 10, 6}},    // chaff
	{{325, 360, 20, 12},  {232, 400, 10, 6}},    // flare
	{{350, 360, 40, 14},  {244, 400, 20, 7}},    // decoy damage
};
// clang-format on
