// 2D environments: cached world-to-screen and screen-to-world transforms, and
// drawing in world coordinates.

#include "engine/ui/env2d.h"

#include <algorithm>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/mono_font.h"
#include "engine/graphics/screens.h"
#include "engine/system/memory.h"
#include "engine/ui/ui_draw.h"

namespace {

// The environment that the drawing calls and the position queries work through. They use it
// without a null test, so set_2d_active_environment must run before them. The setters take their
// environment as an argument and work on inactive ones too.
environment_2d *active_env = nullptr;

// Points are row vectors multiplied from the left, so a translation sits in the third row, and in
// a product a * b the matrix a acts first.
void set_translation(matrix3x3 m, float x, float y)
{
	get_identity_matrix3x3(m);
	m[2][0] = x;
	m[2][1] = y;
}

void set_scale(matrix3x3 m, float x, float y)
{
	get_identity_matrix3x3(m);
	m[0][0] = x;
	m[1][1] = y;
}

// With row vectors a positive angle turns the x axis towards the y axis: at a cosine of 0 and a
// sine of 1, (1, 0) becomes (0, 1). The same call with the negated angle gives the inverse.
void set_rotation(matrix3x3 m, float angle)
{
	get_identity_matrix3x3(m);
	float c = get_table_cosine(angle), s = get_table_sine(angle);
	m[0][0] = c;
	m[0][1] = s;
	m[1][0] = -s;
	m[1][1] = c;
}

// Pixels per world unit on each axis: a window 640 wide over an extent from -1 to 1 gives 640 / 2
// = 320. Neither the extent nor the window may have zero width or height, because the extent
// divides here and the resulting scale divides for the inverse.
void set_window_scale(environment_2d *env)
{
	float sx = (env->window_x2 - env->window_x1) / (env->extent_x2 - env->extent_x1);
	float sy = (env->window_y2 - env->window_y1) / (env->extent_y2 - env->extent_y1);
	set_scale(env->window_scale, sx, sy);
	set_scale(env->inverse_window_scale, 1.0f / sx, 1.0f / sy);
}

void set_window_centre(environment_2d *env, float x, float y)
{
	set_translation(env->window_centre, x, y);
	set_translation(env->inverse_window_centre, -x, -y);
}

// Enough for window, extent and view changes, which leave the cached object transform usable.
// Every setter that alters a source matrix has to end in this or in invalidate_all, or the getters
// go on returning the old product.
void invalidate_view(environment_2d *env)
{
	env->world_to_screen_valid = 0;
	env->screen_to_world_valid = 0;
}

void invalidate_all(environment_2d *env)
{
	env->object_transform_valid = 0;
	invalidate_view(env);
}

void set_clip_rectangle_to_window(const environment_2d *env)
{
	set_viewport(env->window_x1, env->window_y1, env->window_x2, env->window_y2);
}

// Rebuilds the cached matrix only when a setter has marked it stale. The order is object scale,
// rotation and position, then extent centring, window scale, view rotation, y flip and window
// centre. With a window of 640 by 480 and extents from -1 to 1, world (0.5, 0.5) scales to (160,
// 120), flips to (160, -120) and lands at (480, 120).
matrix3x3_pointer get_world_to_screen(environment_2d *env)
{
	if (!env->world_to_screen_valid)
	{
		if (!env->object_transform_valid)
		{
			// Scale comes before rotation and position so that a marker is sized and turned about
			// its own origin and only then moved to its place. The next call has the same matrix
			// as destination and first source, which the multiply must allow.
			multiply_2d_transform_matrices(env->object_transform, env->object_scale, env->object_rotation);
			multiply_2d_transform_matrices(env->object_transform, env->object_transform, env->object_position);
			env->object_transform_valid = 1;
		}
		matrix3x3 p;
		multiply_2d_transform_matrices(p, env->object_transform, env->extent_centring);
		multiply_2d_transform_matrices(p, p, env->window_scale);
		multiply_2d_transform_matrices(p, p, env->view_rotation);
		// screen y runs down while world y runs up
		p[0][1] = -p[0][1];
		p[1][1] = -p[1][1];
		p[2][1] = -p[2][1];
		// The centre is added after the flip because it is already a screen position; added
		// earlier, its y would be negated as well.
		multiply_2d_transform_matrices(env->world_to_screen, p, env->window_centre);
		env->world_to_screen_valid = 1;
	}
	return env->world_to_screen;
}

// Applies the inverse steps in reverse order, so screen (480, 120) in the example above returns to
// (0.5, 0.5). The object transform is left out: the result is a position in the world, not in a
// marker's own coordinates.
matrix3x3_pointer get_screen_to_world(environment_2d *env)
{
	if (!env->screen_to_world_valid)
	{
		matrix3x3 q;
		// Works on a copy, since the flip below would otherwise spoil the stored inverse, which
		// later rebuilds need again.
		std::copy(&env->inverse_window_centre[0][0], &env->inverse_window_centre[0][0] + 9, &q[0][0]);
		q[0][1] = -q[0][1];
		q[1][1] = -q[1][1];
		q[2][1] = -q[2][1];
		multiply_2d_transform_matrices(q, q, env->inverse_view_rotation);
		multiply_2d_transform_matrices(q, q, env->inverse_window_scale);
		multiply_2d_transform_matrices(env->screen_to_world, q, env->inverse_extent_centring);
		env->screen_to_world_valid = 1;
	}
	return env->screen_to_world;
}

inline void transform(const matrix3x3 m, float x, float y, float *sx, float *sy)
{
	*sx = x * m[0][0] + y * m[1][0] + m[2][0];
	*sy = x * m[0][1] + y * m[1][1] + m[2][1];
}

void to_screen(float x, float y, float *sx, float *sy)
{
	transform(get_world_to_screen(active_env), x, y, sx, sy);
}

}  // namespace

// The allocation is filled completely here: corners, matrices and valid flags. The window and
// extent corners do not affect the matrices yet; the scale is first derived from them when
// set_2d_window or set_2d_extent runs.
environment_2d *create_2d_environment(void)
{
	environment_2d *env = static_cast<environment_2d *>(allocate_memory(sizeof(environment_2d)));
	env->window_x1 = 0;
	env->window_y1 = 0;
	env->window_x2 = 639.999f;
	env->window_y2 = 479.999f;
	env->extent_x1 = -1;
	env->extent_y1 = -1;
	env->extent_x2 = 1;
	env->extent_y2 = 1;
	for (matrix3x3_pointer m : {env->object_scale, env->object_rotation, env->object_position, env->object_transform,
		env->extent_centring, env->window_scale, env->view_rotation, env->window_centre, env->world_to_screen,
		env->inverse_window_centre, env->inverse_view_rotation, env->inverse_window_scale,
		env->inverse_extent_centring, env->screen_to_world})
		get_identity_matrix3x3(m);
	// until a setter runs, world coordinates are screen coordinates
	env->object_transform_valid = 1;
	env->world_to_screen_valid = 1;
	env->screen_to_world_valid = 1;
	return env;
}

void destroy_2d_environment(environment_2d *env)
{
	// Clears the active pointer before the memory goes, so that it cannot be left pointing at a
	// freed environment.
	if (active_env == env)
		active_env = nullptr;
	free_memory(env);
}

// Also moves the clip rectangle to the environment's window, so env must not be null. A viewport
// set by hand before this call is replaced.
void set_2d_active_environment(environment_2d *env)
{
	active_env = env;
	set_clip_rectangle_to_window(env);
}

environment_2d *get_2d_active_environment(void)
{
	return active_env;
}

// Puts the window centre back in the middle, so an off-centre position from set_2d_window_centre
// has to be set again afterwards. The corners are stored first because the scale and the clip
// rectangle are computed from them.
void set_2d_window(environment_2d *env, float x1, float y1, float x2, float y2)
{
	env->window_x1 = x1;
	env->window_y1 = y1;
	env->window_x2 = x2;
	env->window_y2 = y2;
	set_window_centre(env, (x1 + x2) * 0.5f, (y1 + y2) * 0.5f);
	set_window_scale(env);
	invalidate_view(env);
	if (env == active_env)
		set_clip_rectangle_to_window(env);
}

// x and y are pixels from the window's first corner, not screen coordinates: with the window
// starting at (100, 50), (20, 30) puts the centre at (120, 80). Scale and clip rectangle stay as
// they are.
void set_2d_window_centre(environment_2d *env, float x, float y)
{
	set_window_centre(env, env->window_x1 + x, env->window_y1 + y);
	invalidate_view(env);
}

// The middle of the extent is what appears at the window centre. The scale depends on window and
// extent together, so it is recomputed here as well as in set_2d_window.
void set_2d_extent(environment_2d *env, float x1, float y1, float x2, float y2)
{
	env->extent_x1 = x1;
	env->extent_y1 = y1;
	env->extent_x2 = x2;
	env->extent_y2 = y2;
	set_translation(env->extent_centring, -(x1 + x2) * 0.5f, -(y1 + y2) * 0.5f);
	set_translation(env->inverse_extent_centring, (x1 + x2) * 0.5f, (y1 + y2) * 0.5f);
	set_window_scale(env);
	invalidate_view(env);
}

void set_2d_view_rotation(environment_2d *env, float heading)
{
	set_rotation(env->view_rotation, heading);
	set_rotation(env->inverse_view_rotation, -heading);
	invalidate_view(env);
}

void set_2d_object_scale(environment_2d *env, float x_scale, float y_scale)
{
	set_scale(env->object_scale, x_scale, y_scale);
	invalidate_all(env);
}

void set_2d_object_rotation(environment_2d *env, float angle)
{
	set_rotation(env->object_rotation, angle);
	invalidate_all(env);
}

void set_2d_object_position(environment_2d *env, float x, float y)
{
	set_translation(env->object_position, x, y);
	invalidate_all(env);
}

// The object transform is part of every world-to-screen conversion, so without this call later
// lines, text and circles would still be moved and scaled like the last marker.
void reset_2d_object_transform(environment_2d *env)
{
	get_identity_matrix3x3(env->object_scale);
	get_identity_matrix3x3(env->object_rotation);
	get_identity_matrix3x3(env->object_position);
	invalidate_all(env);
}

void get_2d_screen_position(float x, float y, float *sx, float *sy)
{
	to_screen(x, y, sx, sy);
}

void get_2d_screen_position_int(float x, float y, int *sx, int *sy)
{
	float fx, fy;
	// The casts drop the fraction towards zero, so 10.9 becomes 10 and -0.5 becomes 0.
	to_screen(x, y, &fx, &fy);
	*sx = (int)fx;
	*sy = (int)fy;
}

// Leaves out the share that y has in screen x, so the result matches get_2d_screen_position only
// while neither the view nor the object is rotated. get_2d_screen_y does the same for x.
void get_2d_screen_x(float x, float *sx)
{
	const matrix3x3_pointer m = get_world_to_screen(active_env);
	*sx = x * m[0][0] + m[2][0];
}

void get_2d_screen_y(float y, float *sy)
{
	const matrix3x3_pointer m = get_world_to_screen(active_env);
	*sy = y * m[1][1] + m[2][1];
}

void get_2d_world_position(float sx, float sy, float *x, float *y)
{
	transform(get_screen_to_world(active_env), sx, sy, x, y);
}

void draw_2d_point(float x, float y, colour c)
{
	int sx, sy;
	get_2d_screen_position_int(x, y, &sx, &sy);
	set_pixel(sx, sy, c);
}

namespace {

using line_drawer = void (*)(float, float, float, float, colour);

// Clipping happens after the transform, in screen coordinates, and moves the end points in place;
// the drawer is called only when clip_2d_line returns non-zero.
void draw_clipped_2d_line(float x1, float y1, float x2, float y2, colour c, line_drawer draw)
{
	float sx1, sy1, sx2, sy2;
	to_screen(x1, y1, &sx1, &sy1);
	to_screen(x2, y2, &sx2, &sy2);
	if (clip_2d_line(&sx1, &sy1, &sx2, &sy2))
		draw(sx1, sy1, sx2, sy2, c);
}

}  // namespace

void draw_2d_line(float x1, float y1, float x2, float y2, colour c)
{
	draw_clipped_2d_line(x1, y1, x2, y2, c, draw_line);
}

void draw_2d_line_2_pixels(float x1, float y1, float x2, float y2, colour c)
{
	draw_clipped_2d_line(x1, y1, x2, y2, c, draw_double_line);
}

void draw_2d_line_3_pixels(float x1, float y1, float x2, float y2, colour c)
{
	draw_clipped_2d_line(x1, y1, x2, y2, c, draw_thick_line);
}

void draw_2d_filled_triangle(float x1, float y1, float x2, float y2, float x3, float y3, colour c)
{
	float sx1, sy1, sx2, sy2, sx3, sy3;
	to_screen(x1, y1, &sx1, &sy1);
	to_screen(x2, y2, &sx2, &sy2);
	to_screen(x3, y3, &sx3, &sy3);
	draw_2d_triangle(sx1, sy1, sx2, sy2, sx3, sy3, c);
}

// Only two opposite corners are transformed, so the result stays parallel to the screen edges even
// in a rotated view. The first corner must be the lower left one in world terms.
void draw_2d_filled_rectangle(float x1, float y1, float x2, float y2, colour c)
{
	float sx1, sy1, sx2, sy2;
	to_screen(x1, y1, &sx1, &sy1);
	to_screen(x2, y2, &sx2, &sy2);
	const clip_rectangle_record &r = clip_rectangle;
	// Cuts the rectangle to the clip area by moving each edge: with limits 0 and 639.999, edges at
	// -50 and 100 become 0 and 100.
	sx1 = std::clamp(sx1, r.x_min, r.x_max);
	sx2 = std::clamp(sx2, r.x_min, r.x_max);
	sy1 = std::clamp(sy1, r.y_min, r.y_max);
	sy2 = std::clamp(sy2, r.y_min, r.y_max);
	// world y runs up: the second corner's y is the top
	fill_screen_rectangle((int)sx1, (int)sy2, (int)sx2, (int)sy1, c);
}

// The radius is scaled by the horizontal window scale alone, so the shape stays round when the
// axes differ, and an object scale moves the centre but does not change the size. At 320 pixels
// per unit a radius of 0.5 gives 160 pixels.
void draw_2d_circle(float x, float y, float radius, colour c)
{
	float sx, sy;
	to_screen(x, y, &sx, &sy);
	draw_circle(sx, sy, radius * active_env->window_scale[0][0], c);
}

void draw_2d_filled_circle(float x, float y, float radius, colour c)
{
	float sx, sy;
	to_screen(x, y, &sx, &sy);
	fill_stippled_circle(sx, sy, radius * active_env->window_scale[0][0], c);
}

void set_2d_boxed_viewport(float x1, float y1, float x2, float y2)
{
	// The box is drawn relative to the new origin, hence from (0, 0), and before the clip shrinks,
	// which would cut off its edges. For (100, 100) to (200, 150) the clip ends up as (101, 101)
	// to (199, 149) with the origin at (101, 101), and both stay that way for the caller.
	set_viewport(x1, y1, x2, y2);
	set_ui_draw_origin(x1, y1);
	draw_ui_panel_box(0.0f, 0.0f, x2 - x1, y2 - y1);
	// what follows draws inside the box's edges
	set_viewport(x1 + 1.0f, y1 + 1.0f, x2 - 1.0f, y2 - 1.0f);
	set_ui_draw_origin(x1 + 1.0f, y1 + 1.0f);
}

void set_2d_text_position(float x, float y)
{
	float sx, sy;
	to_screen(x, y, &sx, &sy);
	set_mono_font_position(sx, sy);
}

void draw_2d_text(const char *text, float x, float y, colour c)
{
	set_2d_text_position(x, y);
	set_mono_font_colour(c);
	print_mono_font_string(text);
}

// dx and dy are added after the transform, so they remain screen pixels, with positive dy
// downwards, whatever the scale or rotation.
void draw_2d_glyph(const std::uint8_t *glyph, float x, float y, int dx, int dy, colour c)
{
	float sx, sy;
	to_screen(x, y, &sx, &sy);
	draw_mono_font_glyph(glyph, sx + (float)dx, sy + (float)dy, c);
}

// The unit shapes span -0.5 to 0.5 around the object's origin, so the object transform gives them
// size, heading and place: an object scale of 10 makes this square 10 world units wide.
void draw_2d_unit_square(colour c)
{
	draw_2d_line(-0.5f, -0.5f, 0.5f, -0.5f, c);
	draw_2d_line(0.5f, -0.5f, 0.5f, 0.5f, c);
	draw_2d_line(0.5f, 0.5f, -0.5f, 0.5f, c);
	draw_2d_line(-0.5f, 0.5f, -0.5f, -0.5f, c);
}

void draw_2d_unit_diamond(colour c)
{
	draw_2d_line(-0.5f, 0.0f, 0.0f, 0.5f, c);
	draw_2d_line(0.0f, 0.5f, 0.5f, 0.0f, c);
	draw_2d_line(0.5f, 0.0f, 0.0f, -0.5f, c);
	draw_2d_line(0.0f, -0.5f, -0.5f, 0.0f, c);
}

void draw_2d_unit_triangle(colour c)
{
	draw_2d_line(-0.5f, -0.5f, 0.0f, 0.5f, c);
	draw_2d_line(0.0f, 0.5f, 0.5f, -0.5f, c);
	draw_2d_line(0.5f, -0.5f, -0.5f, -0.5f, c);
}

void draw_2d_unit_cross(colour c)
{
	draw_2d_line(-0.5f, -0.5f, 0.5f, 0.5f, c);
	draw_2d_line(-0.5f, 0.5f, 0.5f, -0.5f, c);
}
