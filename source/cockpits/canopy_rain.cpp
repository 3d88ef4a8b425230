/*
 * Keeps rain on the canopy glass as two small state machines, one for the wiper blade and one for
 * the wetness of the glass, sharing the single canopy_rain state. Each update moves the wiper
 * first and the rain second, because wiping clears the strip between the previous and the current
 * whole wiper position. Glass areas have to be registered before initialisation, which paints only
 * the areas marked present. The main texture gets drops and dries but is not wiped; the areas are
 * also wiped through their masks.
 */
#include "source/cockpits/canopy_rain.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/3d/3d_clouds.h"
#include "engine/graphics/screens.h"
#include "engine/graphics/textures.h"
#include "engine/maths/maths.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/entity.h"

// Static storage starts zeroed, so the screen pointers are null until initialise_canopy_rain fills
// them.
canopy_rain_state canopy_rain;

namespace
{
constexpr int TEXTURE_TYPE_RAIN = 3;

// The main texture is passed on even when it was not created, so the function given must accept
// null.
void for_each_texture(void (*function)(screen *texture))
{
	function(canopy_rain.main_texture);
	for (canopy_glass_area &a : canopy_rain.areas)
		if (a.present)
			function(a.texture);
}

void clear_textures(void)
{
	for_each_texture(clear_rain_texture);
}

void reset_textures(void)
{
	reset_rain_texture(canopy_rain.source, canopy_rain.main_texture);
	for (canopy_glass_area &a : canopy_rain.areas)
		if (a.present)
			reset_rain_texture(canopy_rain.source, a.texture);
}

// Wiping comes after the new drops, so a drop that lands in the strip swept during this update is
// removed at once.
void rain_on_glass(void)
{
	add_rain_drops(canopy_rain.source, canopy_rain.main_texture);
	for (canopy_glass_area &a : canopy_rain.areas)
		if (a.present)
		{
			add_rain_drops(canopy_rain.source, a.texture);
			wipe_rain_texture(a.mask, a.texture, a.wipe_type);
		}
}

void dry_glass(void)
{
	dry_rain_texture(canopy_rain.main_texture);
	for (canopy_glass_area &a : canopy_rain.areas)
		if (a.present)
		{
			dry_rain_texture(a.texture);
			wipe_rain_texture(a.mask, a.texture, a.wipe_type);
		}
}

// Takes the pointer by reference and nulls it, so a second call does nothing and the painting
// functions see that the screen is gone.
void destroy(screen *&s)
{
	if (s)
		destroy_screen(s);
	s = nullptr;
}
}

// Leaves the area's texture as it is, since initialise_canopy_rain creates that. The mask is only
// borrowed: deinitialise_canopy_rain destroys the textures but not the masks.
void register_canopy_glass_area(int area, int present, screen *mask, int wipe_type)
{
	if (area < 0 || area >= NUM_CANOPY_GLASS_AREAS)
		report_fatal_error("Invalid glass area = %d", area);
	// a present area with no band to wipe would never be cleared
	if (present && (wipe_type <= WIPE_TYPE_INVALID || wipe_type >= NUM_WIPE_TYPES))
		report_fatal_error("WIPE_TYPE_INVALID");
	canopy_glass_area &a = canopy_rain.areas[area];
	a.present = present;
	a.mask = mask;
	a.wipe_type = wipe_type;
}

// Also drops the texture pointers without destroying the screens, so deinitialise_canopy_rain has
// to run first if they exist.
void clear_canopy_glass_areas(void)
{
	for (canopy_glass_area &a : canopy_rain.areas)
		a = {};
}

// The mode is checked before the cloud base counts, so an invalid mode is fatal even above the
// clouds.
int get_rain_level_for_weather(int weather_mode, int above_cloud_base)
{
	int level = 0;
	switch (weather_mode)
	{
		case 1: level = 0; break;
		case 2: level = 1; break;
		case 3: level = 2; break;
		case 4: level = 1; break;
		default: report_fatal_error("Invalid weather mode = %d", weather_mode);
	}
	return above_cloud_base ? 0 : level;
}

int get_canopy_rain_level(void)
{
	if (!session_entity)
		return 0;
	// From halfway through a weather change the target mode decides: with mode 1 changing to mode
	// 3, the level goes from 0 to 2 when the status reaches 0.5.
	int mode = get_local_entity_float_value(session_entity, FLOAT_TYPE_WEATHER_MODE_TRANSITIONAL_STATUS) >= 0.5f
		? get_local_entity_int_value(session_entity, INT_TYPE_TARGET_WEATHER_MODE)
		: get_local_entity_int_value(session_entity, INT_TYPE_WEATHER_MODE);
	int above = 0;
	if (entity *gunship = get_gunship_entity())
		above = get_altitude_relative_to_3d_clouds(get_local_entity_float_value(gunship, FLOAT_TYPE_ALTITUDE)) != 0;
	return get_rain_level_for_weather(mode, above);
}

void initialise_canopy_rain(void)
{
	// a program without the texture bank has no glass to paint; the wiper still works
	if (get_number_of_bank_textures() > 0)
	{
		canopy_rain.source = create_system_texture_screen(RAIN_SOURCE_TEXTURE);
		canopy_rain.main_texture = create_texture_screen(RAIN_TEXTURE_SIZE, RAIN_TEXTURE_SIZE, RAIN_MAIN_TEXTURE, TEXTURE_TYPE_RAIN);
		// Both areas get a texture whether present or not; the present flag is tested later, when
		// painting.
		const int area_textures[NUM_CANOPY_GLASS_AREAS] = {RAIN_AREA_A_TEXTURE, RAIN_AREA_B_TEXTURE};
		for (int i = 0; i < NUM_CANOPY_GLASS_AREAS; i++)
			canopy_rain.areas[i].texture = create_texture_screen(RAIN_TEXTURE_SIZE, RAIN_TEXTURE_SIZE, area_textures[i], TEXTURE_TYPE_RAIN);
	}
	canopy_rain.wiper_on = 0;
	canopy_rain.intermittent = 0;
	canopy_rain.wiper_mode = WIPER_MODE_PARKED;
	canopy_rain.wiper_position = 0.0f;
	canopy_rain.whole_position = canopy_rain.previous_whole_position = 0;
	canopy_rain.pause_length = canopy_rain.pause_countdown = 0.0f;
	canopy_rain.drying_timer = 0.0f;
	canopy_rain.rain_level = get_canopy_rain_level();
	if (canopy_rain.rain_level > 0)
	{
		// If it is already raining, the glass starts fully covered instead of gathering drops from
		// dry.
		canopy_rain.rain_state = RAIN_STATE_RAINING;
		reset_textures();
	}
	else
	{
		canopy_rain.rain_state = RAIN_STATE_DRY;
		clear_textures();
	}
}

void deinitialise_canopy_rain(void)
{
	destroy(canopy_rain.source);
	destroy(canopy_rain.main_texture);
	for (canopy_glass_area &a : canopy_rain.areas)
		destroy(a.texture);
}

// Switching off does not stop the blade in mid-sweep: update_wiper finishes the sweep and then
// parks it. Clearing the countdown lets a parked wiper leave at the next update in which time
// passes.
void toggle_wiper(void)
{
	canopy_rain.wiper_on = !canopy_rain.wiper_on;
	canopy_rain.pause_countdown = 0.0f;
}

void toggle_wiper_intermittent(void)
{
	if (canopy_rain.intermittent)
	{
		canopy_rain.intermittent = 0;
		canopy_rain.pause_length = canopy_rain.pause_countdown = 0.0f;
	}
	else
	{
		canopy_rain.intermittent = 1;
		// The countdown runs only while the wiper is parked and switched on, so a sweep under way
		// ends first and the full pause follows.
		canopy_rain.pause_length = canopy_rain.pause_countdown = INTERMITTENT_PAUSE;
	}
}

void update_wiper(void)
{
	canopy_rain_state &r = canopy_rain;
	// Saved before the move, so that the two positions bound exactly the strip crossed in this
	// update.
	r.previous_whole_position = r.whole_position;
	switch (r.wiper_mode)
	{
		case WIPER_MODE_PARKED:
			if (r.wiper_on)
			{
				r.pause_countdown -= delta_time;
				if (r.pause_countdown < 0.0f)
				{
					// Reloaded for the next time the blade parks. With a pause length of 0 the
					// blade leaves again without waiting.
					r.pause_countdown = r.pause_length;
					r.wiper_mode = WIPER_MODE_SWEEPING_OUT;
				}
			}
			r.wiper_position = 0.0f;
			break;
		case WIPER_MODE_SWEEPING_OUT:
			// The full range is crossed in one second, so a 0.1 second update moves the blade by
			// about 12.8. An intermittent cycle is therefore about one second out, one back and
			// five parked.
			r.wiper_position += WIPER_POSITION_MAX * delta_time;
			if (r.wiper_position > WIPER_POSITION_MAX)
			{
				r.wiper_position = WIPER_POSITION_MAX;
				r.wiper_mode = WIPER_MODE_SWEEPING_BACK;
			}
			break;
		case WIPER_MODE_SWEEPING_BACK:
			r.wiper_position -= WIPER_POSITION_MAX * delta_time;
			if (r.wiper_position < 0.0f)
			{
				r.wiper_position = 0.0f;
				// Intermittent mode parks after every return so that the pause can run; continuous
				// mode turns straight into the next sweep.
				r.wiper_mode = !r.wiper_on || r.intermittent ? WIPER_MODE_PARKED : WIPER_MODE_SWEEPING_OUT;
			}
			break;
		default:
			report_fatal_error("Invalid wiper mode = %d", r.wiper_mode);
	}
	// Truncation maps the largest position, 127.99, to 127, the last texel, so the strip never
	// leaves the texture.
	r.whole_position = (int)r.wiper_position;
}

void update_rain_state(void)
{
	step_rain_state(get_canopy_rain_level());
}

// A change of state into raining or drying paints nothing itself; drops or drying begin with the
// next update. Rain that returns during drying keeps what is still on the glass.
void step_rain_state(int rain_level)
{
	canopy_rain_state &r = canopy_rain;
	r.rain_level = rain_level;
	switch (r.rain_state)
	{
		case RAIN_STATE_DRY:
			if (r.rain_level > 0)
			{
				r.rain_state = RAIN_STATE_RAINING;
				r.drying_timer = 0.0f;
			}
			break;
		case RAIN_STATE_RAINING:
			if (r.rain_level == 0)
			{
				r.rain_state = RAIN_STATE_DRYING;
				r.drying_timer = DRYING_TIME;
			}
			else
				rain_on_glass();
			break;
		case RAIN_STATE_DRYING:
			if (r.rain_level > 0)
			{
				r.rain_state = RAIN_STATE_RAINING;
				r.drying_timer = 0.0f;
				break;
			}
			r.drying_timer -= delta_time;
			if (r.drying_timer < 0.0f)
			{
				r.rain_state = RAIN_STATE_DRY;
				r.drying_timer = 0.0f;
				// Drying picks texels at random and can miss some, so the end of the timer clears
				// whatever is left.
				clear_textures();
			}
			else
				dry_glass();
			break;
		default:
			break;
	}
}

void update_canopy_rain(void)
{
	update_wiper();
	update_rain_state();
}

// The fraction is dropped: a 0.016 second frame gives 1 drop in light rain (1.6) and 9 in heavy
// rain (9.6). Every level other than 1 gets the heavy rate, so callers must rule out level 0.
int get_rain_drop_count(float frame_time, int rain_level)
{
	return (int)(frame_time * (rain_level == 1 ? 100.0f : 600.0f));
}

int get_rain_dry_count(float frame_time)
{
	return (int)(frame_time * 1600.0f);
}

// The mask works as a remainder only because the size is a power of two: 300 becomes 44.
int get_rain_texel(int value)
{
	// the generator gives 15 bits: the low seven spread over the glass
	return value & (RAIN_TEXTURE_SIZE - 1);
}

void add_rain_drops(screen *source, screen *texture)
{
	if (!source || !texture)
		return;
	const int n = get_rain_drop_count(delta_time, canopy_rain.rain_level);
	for (int i = 0; i < n; i++)
	{
		const int x = get_rain_texel(get_random_value());
		const int y = get_rain_texel(get_random_value());
		blit_screen_rectangle(source, texture, x, y, x + 1, y + 1, x, y, x + 1, y + 1);
		// The same source texel is painted again half a texture away on both axes, wrapping at the
		// edge, so each pass places two drops: (100, 20) also lands on (36, 84).
		const int x2 = (x + 64) & 127, y2 = (y + 64) & 127;
		blit_screen_rectangle(source, texture, x, y, x + 1, y + 1, x2, y2, x2 + 1, y2 + 1);
	}
	invalidate_screen_texture(texture);
}

void dry_rain_texture(screen *texture)
{
	if (!texture)
		return;
	// The fill draws on the active screen, so the caller's screen is remembered and put back
	// afterwards.
	screen *previous = get_active_screen();
	set_active_screen(texture);
	const int n = get_rain_dry_count(delta_time);
	const colour none = {0, 0, 0, 0};
	for (int i = 0; i < n; i++)
	{
		const int x = get_rain_texel(get_random_value());
		const int y = get_rain_texel(get_random_value());
		fill_screen_rectangle(x, y, x, y, none);
	}
	set_active_screen(previous);
	invalidate_screen_texture(texture);
}

// Ordering the two positions first makes the strip the same for outward and return sweeps. Both
// ends are included, so a blade that has not moved still covers one line. Moving from 10 to 14
// right to left gives columns 113 to 117.
void get_wipe_band(int wipe_type, int previous, int current, int *x1, int *y1, int *x2, int *y2)
{
	const int low = std::min(previous, current), high = std::max(previous, current);
	const int last = RAIN_TEXTURE_SIZE - 1;
	switch (wipe_type)
	{
		case WIPE_TYPE_RIGHT_TO_LEFT: *x1 = last - high, *x2 = last - low, *y1 = 0, *y2 = last; break;
		case WIPE_TYPE_LEFT_TO_RIGHT: *x1 = low, *x2 = high, *y1 = 0, *y2 = last; break;
		case WIPE_TYPE_BOTTOM_TO_TOP: *y1 = last - high, *y2 = last - low, *x1 = 0, *x2 = last; break;
		case WIPE_TYPE_TOP_TO_BOTTOM: *y1 = low, *y2 = high, *x1 = 0, *x2 = last; break;
		default: report_fatal_error("WIPE_TYPE_INVALID");
	}
}

void wipe_rain_texture(screen *mask, screen *texture, int wipe_type)
{
	if (canopy_rain.wiper_mode == WIPER_MODE_PARKED || !mask || !texture)
		return;
	int x1, y1, x2, y2;
	get_wipe_band(wipe_type, canopy_rain.previous_whole_position, canopy_rain.whole_position, &x1, &y1, &x2, &y2);
	if (!lock_screen(mask))
		return;
	// Both screens must be locked before their pixels are touched; if the second lock fails, the
	// first is released.
	if (!lock_screen(texture))
	{
		unlock_screen(mask);
		return;
	}
	std::uint32_t red, green, blue, alpha;
	get_screen_colour_masks(mask, &red, &green, &blue, &alpha);
	const int mask_bytes = get_screen_bytes_per_pixel(mask), texture_bytes = get_screen_bytes_per_pixel(texture);
	// the band stays inside both screens whatever their sizes
	x2 = std::min({x2, get_screen_width(mask) - 1, get_screen_width(texture) - 1});
	y2 = std::min({y2, get_screen_height(mask) - 1, get_screen_height(texture) - 1});
	auto *mask_data = reinterpret_cast<std::uint8_t *>(get_screen_data(mask));
	auto *texture_data = reinterpret_cast<std::uint8_t *>(get_screen_data(texture));
	const int mask_pitch = get_screen_pitch(mask), texture_pitch = get_screen_pitch(texture);
	for (int y = y1; y <= y2; y++)
		for (int x = x1; x <= x2; x++)
		{
			// Starts at zero because a two-byte pixel fills only part of the value before the
			// alpha test.
			std::uint32_t m = 0;
			std::memcpy(&m, mask_data + (std::size_t)y * mask_pitch + (std::size_t)x * mask_bytes, mask_bytes == 4 ? 4 : 2);
			// A set alpha bit marks glass the blade does not reach, so its drops stay.
			if (m & alpha)
				continue;
			std::memset(texture_data + (std::size_t)y * texture_pitch + (std::size_t)x * texture_bytes, 0, texture_bytes == 4 ? 4 : 2);
		}
	invalidate_screen_texture(texture);
	unlock_screen(texture);
	unlock_screen(mask);
}

void reset_rain_texture(screen *source, screen *texture)
{
	if (source && texture)
		blit_screen_rectangle(source, texture, 0, 0, RAIN_TEXTURE_SIZE, RAIN_TEXTURE_SIZE, 0, 0, RAIN_TEXTURE_SIZE, RAIN_TEXTURE_SIZE);
	invalidate_screen_texture(texture);
}

void clear_rain_texture(screen *texture)
{
	if (!texture)
		return;
	screen *previous = get_active_screen();
	set_active_screen(texture);
	fill_screen_rectangle(0, 0, RAIN_TEXTURE_SIZE - 1, RAIN_TEXTURE_SIZE - 1, colour{0, 0, 0, 0});
	set_active_screen(previous);
	invalidate_screen_texture(texture);
}
