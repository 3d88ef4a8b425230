/*
 * Draws the weapon-mode symbols of the helmet sight over a 256 pixel square at the centre of the
 * 3D view. The public draw call first decides whether anything may be shown, then fills one shared
 * record with the colour, gunship, target, weapon and projection flag. It sets up the 2D
 * environment borrowed from the head-up display, locks the screen and runs the drawing helpers.
 * Those helpers take their input from that record, so it must be filled before they run. Positions
 * are in units of about -1 to 1 across the square, with y upwards.
 */
#include "source/avionics/drask/drask_damage.h"
#include "source/avionics/drask/drask_hms.h"

#include <cmath>
#include <cstdio>

#include "engine/3d/3d_instance_drawing.h"
#include "engine/graphics/mono_font.h"
#include "engine/graphics/screens.h"
#include "engine/maths/maths.h"
#include "engine/system/fatal.h"
#include "engine/ui/env2d.h"
#include "source/avionics/avionics.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/drask/drask_hud.h"
#include "source/avionics/drask/drask_weapons.h"
#include "source/avionics/hud_state.h"
#include "source/avionics/targets.h"
#include "source/avionics/weapons.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/system/en_line_of_sight.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/entity.h"

namespace
{
constexpr float pi = 3.14159265f;

// Refilled on each draw. The target may be null, and the weapon is either a checked weapon type or
// WEAPON_NO_WEAPON, so helpers test both before using them.
struct hms_draw
{
	colour c;
	entity *gunship;
	entity *target;
	int weapon;
	int projection;
};

hms_draw draw;

void line(float x1, float y1, float x2, float y2)
{
	draw_2d_line(x1, y1, x2, y2, draw.c);
}

int is_gun(int weapon)
{
	return weapon == WEAPON_GSH23_23MM_ROUND || weapon == WEAPON_2A42_30MM_HE_ROUND || weapon == WEAPON_2A42_30MM_AP_ROUND;
}

// Needs a target: both callers test draw.target first.
float get_target_range(void)
{
	vec3d a, b;
	get_local_entity_vec3d(draw.gunship, VEC3D_TYPE_POSITION, &a);
	get_local_entity_vec3d(draw.target, VEC3D_TYPE_POSITION, &b);
	return get_3d_range(&a, &b);
}

// Returns 0 and leaves x and y unset when the view has no projection or the point has no usable
// screen position, so callers must test the result before drawing.
int project(const vec3d *point, float *x, float *y)
{
	if (!draw.projection)
		return 0;
	float sx, sy;
	const int result = get_3d_point_screen_position(point, &sx, &sy);
	if (result != 1 && result != 2)
		return 0;
	get_2d_world_position(sx, sy, x, y);
	clip_hud_point(x, y);
	return 1;
}

void draw_centre_cross(void)
{
	line(-0.1f, 0.0f, -0.05f, 0.0f);
	line(0.1f, 0.0f, 0.05f, 0.0f);
	line(0.0f, -0.1f, 0.0f, -0.05f);
	line(0.0f, 0.1f, 0.0f, 0.05f);
}

// With a range of 1000 and a maximum of 4000, the arc is the first 33 points of the table and the
// end tick stands a quarter turn from the top, on the right. The arc shortens as the target gets
// closer.
void draw_gun_range_arc(float x, float y, float range, float max_range)
{
	const int points = get_drask_hms_gun_arc_points(range, max_range);
	for (int k = 0; k < points; k++)
		draw_2d_point(x + drask_hud_circle[k][0], y + drask_hud_circle[k][1], draw.c);
	line(x, y + 0.15f, x, y + 0.18f);
	// the end tick, turned clockwise by the share of the circle
	const float a = range / max_range * 2.0f * pi;
	const float s = std::sin(a), c = std::cos(a);
	line(x + 0.15f * s, y + 0.15f * c, x + 0.18f * s, y + 0.18f * c);
}

void draw_ticked_circle(float x, float y)
{
	draw_2d_circle(x, y, 0.2f, draw.c);
	line(x, y + 0.2f, x, y + 0.25f);
	line(x, y - 0.2f, x, y - 0.25f);
	line(x + 0.2f, y, x + 0.25f, y);
	line(x - 0.2f, y, x - 0.25f, y);
}

// The circle gains detail with the lock: plain without a valid lock, ticked with one, and replaced
// by the range arc when a gun is selected and the target is inside its maximum range.
void draw_target_marker(void)
{
	if (draw.weapon == WEAPON_NO_WEAPON || !draw.target)
		return;
	const weapon_data &w = weapon_database[draw.weapon];
	vec3d point;
	get_entity_target_point(draw.target, &point);
	float x, y;
	if (project(&point, &x, &y))
	{
		if (weapon_lock_type == WEAPON_LOCK_VALID)
		{
			const float range = get_target_range();
			if (is_gun(draw.weapon) && range < w.max_range)
				draw_gun_range_arc(x, y, range, w.max_range);
			else
				draw_ticked_circle(x, y);
		}
		else
			draw_2d_circle(x, y, 0.2f, draw.c);
		// The centre dot marks a target that is not an airborne aircraft when the weapon is
		// unguided; airborne ones get the separate aiming cross below instead.
		if (!get_local_entity_int_value(draw.target, INT_TYPE_AIRBORNE_AIRCRAFT) && w.guidance_type == WEAPON_GUIDANCE_TYPE_NONE)
			draw_2d_point(x, y, draw.c);
	}
	// Tested outside the projection of the target itself, because the intercept point can be on
	// screen when the target is not.
	if (get_local_entity_int_value(draw.target, INT_TYPE_AIRBORNE_AIRCRAFT))
	{
		vec3d intercept;
		get_weapon_intercept_point(draw.gunship, draw.target, draw.weapon, &intercept);
		if (project(&intercept, &x, &y))
		{
			line(x - 0.05f, y, x + 0.05f, y);
			line(x, y - 0.05f, x, y + 0.05f);
		}
	}
}

void draw_range_scale(void)
{
	line(-0.8f, 0.5f, -0.8f, -0.5f);
	for (float y : {0.5f, 0.3f, 0.1f, -0.1f, -0.3f, -0.5f})
		line(-0.8f, y, -0.85f, y);
	const int weapon = draw.weapon;
	// The scale is one unit high, so 0.0002 per metre puts 5000 m at the top and 0.0001 puts 10000
	// m there. Without a weapon the long scale is used.
	const int short_scale = weapon != WEAPON_NO_WEAPON && weapon_database[weapon].max_range <= 5000.0f;
	const float scale = short_scale ? 0.0002f : 0.0001f;
	if (weapon != WEAPON_NO_WEAPON)
		for (float r : {weapon_database[weapon].min_range, weapon_database[weapon].max_range})
		{
			// Ranges past the scale's end stay at its top. On the short scale 2500 m gives 0.5 -
			// 0.5 = 0, the middle.
			const float y = std::fmin(r * scale, 1.0f) - 0.5f;
			line(-0.8f, y, -0.75f, y);
		}
	draw_drask_right_text(5, -0.85f, 0.5f, -1.0f, -4.0f, short_scale ? "5" : "10", draw.c);
	if (draw.target)
	{
		const float y = std::fmin(get_target_range() * scale, 1.0f) - 0.5f;
		line(-0.8f, y, -0.75f, y);
		draw_2d_glyph(drask_hud_vertical_speed_pointer_large, -0.75f, y, 0, 0, draw.c);
	}
}

void draw_weapon_texts(void)
{
	const int weapon = draw.weapon;
	if (weapon == WEAPON_NO_WEAPON)
		return;
	char s[64];
	std::snprintf(s, sizeof s, "%s:%d", weapon_database[weapon].hud_name, get_weapon_rounds_available(draw.gunship, weapon));
	draw_drask_text(4, -1.0f, -0.7f, 1.0f, 0.0f, s, draw.c);
	if (weapon == WEAPON_S8 || weapon == WEAPON_S13)
	{
		// A salvo size of 1000 stands for all rockets and is printed as a word, not a number.
		if (rocket_salvo_size == 1000)
			std::snprintf(s, sizeof s, "Salvo:ALL");
		else
			std::snprintf(s, sizeof s, "Salvo:%d", rocket_salvo_size);
		draw_drask_text(4, -1.0f, -0.8f, 1.0f, 0.0f, s, draw.c);
	}
	else if (weapon == WEAPON_ATAKA)
	{
		const float time_to_impact = get_drask_ataka_time_to_impact();
		if (time_to_impact > 0.01f)
		{
			// The cap at 99.9 keeps the text to four characters.
			std::snprintf(s, sizeof s, "%.1f", std::fmin(std::fmax(time_to_impact, 0.0f), 99.9f));
			draw_drask_text(4, -1.0f, -0.9f, 1.0f, 0.0f, s, draw.c);
		}
	}
}

void draw_acquisition_texts(void)
{
	const char *name = nullptr;
	switch (target_acquisition_system)
	{
		case TARGET_ACQUISITION_SYSTEM_OFF: break;
		case TARGET_ACQUISITION_SYSTEM_GROUND_RADAR: name = "GND RDR"; break;
		case TARGET_ACQUISITION_SYSTEM_AIR_RADAR: name = "AIR RDR"; break;
		case TARGET_ACQUISITION_SYSTEM_FLIR: name = "FLIR"; break;
		case TARGET_ACQUISITION_SYSTEM_LLLTV: name = "LLLTV"; break;
		case TARGET_ACQUISITION_SYSTEM_HMS: name = "HMS"; break;
		default: report_fatal_error("Invalid target acquisition system = %d", target_acquisition_system);
	}
	if (name)
		draw_drask_right_text(4, 1.0f, -0.6f, 0.0f, 0.0f, name, draw.c);
	// Checked before the value is used as an index into the text table.
	if (weapon_lock_type < 0 || weapon_lock_type >= NUM_WEAPON_LOCK_TYPES)
		report_fatal_error("Invalid weapon lock type = %d", weapon_lock_type);
	draw_drask_right_text(4, 1.0f, -0.7f, 0.0f, 0.0f, weapon_lock_type_texts[weapon_lock_type], draw.c);
	if (gunship_target_locked)
		draw_drask_right_text(4, 1.0f, -0.8f, 0.0f, 0.0f, "LOCKED", draw.c);
	if (draw.target)
	{
		char buffer[64];
		const char *identification = get_target_identification_text(draw.target, buffer, sizeof buffer, 0);
		if (identification && identification[0])
			draw_drask_right_text(4, 1.0f, -0.9f, 0.0f, 0.0f, identification, draw.c);
	}
}
}

// A maximum range of zero or less returns one point and so avoids the division. At full range n
// would be 130, one past the table, so it is held at 129 and all 130 points are drawn.
int get_drask_hms_gun_arc_points(float range, float max_range)
{
	if (max_range <= 0.0f)
		return 1;
	int n = (int)(range / max_range * (float)DRASK_HUD_CIRCLE_POINTS);
	if (n < 0)
		n = 0;
	if (n > DRASK_HUD_CIRCLE_POINTS - 1)
		n = DRASK_HUD_CIRCLE_POINTS - 1;
	return n + 1;
}

void draw_drask_hms(void)
{
	// only for a Drask whose avionics were started, whatever the options say now
	if (!avionics_initialised || avionics_gunship_type != GUNSHIP_TYPE_DRASK || !drask_hud_env || !active_screen)
		return;
	if ((drask_avionics_damage & DRASK_DAMAGE_HMS) || hud_mode != HUD_MODE_WEAPON)
		return;
	draw.gunship = get_gunship_entity();
	if (!draw.gunship)
		return;
	draw.c = make_colour(hud_colour.red, hud_colour.green, hud_colour.blue, hud_colour.alpha);
	draw.target = get_local_entity_parent(draw.gunship, LIST_TYPE_TARGET);
	draw.weapon = get_local_entity_int_value(draw.gunship, INT_TYPE_SELECTED_WEAPON);
	// The weapon indexes weapon_database in the helpers, so a value that fails the check becomes
	// WEAPON_NO_WEAPON here.
	if (!check_weapon_sub_type(draw.weapon))
		draw.weapon = WEAPON_NO_WEAPON;
	float centre_x, centre_y;
	// Supplies the centre used for the window below and the projection flag that project() tests.
	set_hud_display_view(&centre_x, &centre_y, &draw.projection);
	set_2d_active_environment(drask_hud_env);
	set_2d_extent(drask_hud_env, -1.0f, -1.0f, 0.999f, 0.999f);
	set_2d_window(drask_hud_env, centre_x - 128.0f, centre_y - 128.0f, centre_x + 127.999f, centre_y + 127.999f);
	// Leaves without unlocking, since the lock was not obtained; drawing must stay between this
	// and the unlock at the end.
	if (!lock_screen(active_screen))
		return;
	set_mono_font_colour(draw.c);
	draw_centre_cross();
	draw_target_marker();
	draw_range_scale();
	draw_weapon_texts();
	draw_acquisition_texts();
	unlock_screen(active_screen);
}
