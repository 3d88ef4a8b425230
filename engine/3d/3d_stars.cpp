// The star field: loaded once, drawn as one point list faded by height and moonlight.

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/3d/3d_clip.h"
#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_precipitation.h"
#include "engine/3d/3d_sun.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/2d_draw.h"
#include "engine/system/files.h"

void load_3d_stars(const char *file_name)
{
	FILE *file = safe_fopen(file_name, "rb");
	std::int64_t size = get_file_size(file_name);
	// An empty file, or a size of 0 or less, skips the read and reaches read_3d_stars with no
	// bytes, which reports it as too short for its counts.
	std::vector<std::uint8_t> bytes(size > 0 ? (std::size_t)size : 0);
	if (!bytes.empty())
		safe_fread(bytes.data(), 1, bytes.size(), file);
	safe_fclose(file);
	read_3d_stars(bytes.data(), bytes.size(), file_name);
}

void draw_3d_stars(void)
{
	const environment_3d *environment = active_3d_environment;
	const viewpoint *vp = current_3d_viewpoint;
	if (!environment || !vp || star_field.star_count == 0)
		return;

	// The moon's light brings the stars out.
	const light_colour &moon = *get_3d_moon_colour();
	float moonlight = 0.3f * moon.red + 0.59f * moon.green + 0.11f * moon.blue;
	bool any = false;
	for (int i = 0; i < star_field.colour_count; i++)
	{
		// Colours are packed once per frame for the whole palette, and each star then looks its
		// own up by index. Alpha carries brightness times moonlight.
		star_colour_3d &c = star_field.colours[i];
		std::uint32_t alpha = (std::uint32_t)make_d3d_colour_byte(c.brightness * moonlight * 255.0f);
		c.frame_colour = alpha << 24 | (std::uint32_t)make_d3d_colour_byte(c.red * 255.0f) << 16 |
			(std::uint32_t)make_d3d_colour_byte(c.green * 255.0f) << 8 | (std::uint32_t)make_d3d_colour_byte(c.blue * 255.0f);
		any = any || alpha;
	}
	// With every alpha at 0 no star could show, so the projection loop is skipped.
	if (!any)
		return;

	const float xs = environment->x_projection_scale, ys = environment->y_projection_scale;
	const float cx = environment->screen_centre_x, cy = environment->screen_centre_y;
	const clip_rectangle_record &r = clip_rectangle;
	tl_vertex points[MAX_VISIBLE_STARS];
	int count = 0;
	for (int i = 0; i < star_field.star_count && count < MAX_VISIBLE_STARS; i++)
	{
		const star_3d &star = star_field.stars[i];
		// Star positions are stored as 16-bit steps; scale and offset turn them back into a
		// direction.
		vec3d d = {star.x * star_field.scale[0] + star_field.offset[0], star.y * star_field.scale[1] + star_field.offset[1],
			star.z * star_field.scale[2] + star_field.offset[2]};
		vec3d view = get_3d_view_direction(d);
		const float x = view.x, y = view.y, z = view.z;
		// Tested before the division by z. Written as a negated comparison, it rejects a NaN as
		// well.
		if (!(z >= clip_3d.near_distance))
			continue;
		float q = 1.0f / z;
		float sx = cx + xs * x * q, sy = cy - ys * y * q;
		if (!(sx >= r.x_min && sx <= r.x_max && sy >= r.y_min && sy <= r.y_max))
			continue;
		// Faded toward the horizon: nothing below half height, full at the top.
		float a = std::fmin(1.0f, (1.0f - (float)star.y * 1.5259021896696422e-05f) * 2.0f);
		// y / 65535 is the stored height. At 65535 a is 0 and the star keeps its full alpha; at
		// 49151 a is about 0.5, squared 0.25, leaving 75 percent; at 32767 or lower a is 1 and the
		// alpha is 0.
		a *= a;
		std::uint32_t colour = star_field.colours[star.colour].frame_colour;
		std::uint32_t alpha = (std::uint32_t)make_d3d_colour_byte((1.0f - a) * (float)(colour >> 24));
		points[count++] = {sx, sy, (float)(d3d_zbuffer_constant - q), q, (colour & 0x00FFFFFF) | alpha << 24, 0, 0.0f, 0.0f};
	}
	set_d3d_translucent_render_states();
	// Set after the translucent states and put back from d3d_state before the opaque ones, so
	// later drawing gets its usual depth test.
	set_d3d_render_state(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
	set_d3d_untextured_flat_shading();
	draw_d3d_point_list(count, points);
	set_d3d_render_state(D3DRENDERSTATE_ZFUNC, (std::uint32_t)d3d_state.zbuffer_compare_function);
	set_d3d_opaque_render_states();
}
