// Rain and snow in a box around the eye.

#include "engine/3d/3d_precipitation.h"
#include "engine/system/hook_registry.h"

#include <cmath>

#include "engine/3d/3d_clip.h"
#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_lights.h"
#include "engine/3d/3d_scene.h"
#include "engine/3d/3d_vertex_lists.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/textures.h"

// Keeps a fixed pool of raindrops and snowflakes around the eye, moves them with wind and fall,
// and draws them as lines and textured squares. Positions are offsets from the eye in axes that do
// not turn with the view. Initialisation comes first, as it sets the target counts and the
// starting time; each update then derives targets from the weather, moves particles, refills free
// slots and places rain tails, and drawing projects the result. Both update and drawing free
// particles, so the two running counts must stay in step with the particle kinds.
precipitation_state_3d precipitation;

namespace
{
// Null until set, and update then leaves out the terrain test.
precipitation_terrain_function terrain_function;
REGISTER_HOOK_TABLE(terrain_function, "precipitation: terrain");

// Both tables are indexed by weather mode and give the number of particles to keep alive. They are
// copied into the state at initialisation, and update reads only those copies.
const int rain_targets[WEATHERMODE_LAST] = {0, 0, 256, 512, 0};
const int snow_targets[WEATHERMODE_LAST] = {0, 0, 0, 0, 256};

int random15(void)
{
	return get_random_value();
}

// Expects random values from 0 to 32767, giving -1 up to just under 1: 0 gives -1, 16384 gives 0
// and 24576 gives 0.5.
float signed_random(void)
{
	return (float)(random15() - 16384) / 16384.0f;
}

// The limits themselves still count as inside, so a particle at x = 160 is kept.
bool outside_box(const vec3d &p)
{
	return p.x < -160.0f || p.x > 160.0f || p.y < -80.0f || p.y > 80.0f || p.z < -512.0f || p.z > 512.0f;
}

// Reads the old kind to lower the matching count before overwriting it. Freeing a slot that is
// already free changes no count.
void free_particle(precipitation_particle_3d &p)
{
	if (p.kind == PRECIPITATION_PARTICLE_RAINDROP)
		precipitation.raindrops--;
	else if (p.kind == PRECIPITATION_PARTICLE_SNOWFLAKE)
		precipitation.snowflakes--;
	p.kind = PRECIPITATION_PARTICLE_FREE;
}

// A new particle somewhere ahead of the eye, spread wider with distance.
void emit(precipitation_particle_3d &p, int kind, const vec3d &e, const matrix3x3 attitude)
{
	// Depth runs from 20.4 to 102 and k from 0.408 to 2.04, so sideways spread grows from about 13
	// units at the nearest depth to about 65 at the farthest, and vertical spread is half that.
	float depth = ((float)random15() / 32767.0f * 0.8f + 0.2f) * 102.0f;
	float k = 0.02f * depth;
	float spread_x = signed_random() * 32.0f * k;
	float spread_y = signed_random() * 16.0f * k;
	float s = (float)random15() / 32767.0f * 8.0f;
	float lx = e.x * s + spread_x, ly = e.y * s + spread_y, lz = e.z * s + depth;
	// Multiplies by the rows of attitude, turning right, up and forward amounts into the axes that
	// positions are kept in.
	p.position = {lx * attitude[0][0] + ly * attitude[1][0] + lz * attitude[2][0], lx * attitude[0][1] + ly * attitude[1][1] + lz * attitude[2][1],
		lx * attitude[0][2] + ly * attitude[1][2] + lz * attitude[2][2]};
	// The slot must be free on entry: a previous kind would be overwritten without lowering its
	// count.
	p.kind = kind;
	if (kind == PRECIPITATION_PARTICLE_SNOWFLAKE)
	{
		// A snowflake has no tail, so tail_x holds its own fall factor, 0.5 to 1, which update
		// reads when moving it.
		p.tail_x = (float)random15() / 32767.0f * 0.5f + 0.5f;
		precipitation.snowflakes++;
	}
	else
		precipitation.raindrops++;
}

void draw_raindrops(void)
{
	const light_colour &a = ambient_3d_light.colour;
	// Weighted brightness of the ambient light, times four: a brightness of 0.1 gives 0.1 * 4 *
	// 255 = 102, used for all three colour channels.
	std::uint32_t g = (std::uint32_t)make_d3d_colour_byte((0.3f * a.red + 0.59f * a.green + 0.11f * a.blue) * 4.0f * 255.0f);
	std::uint32_t grey = g << 16 | g << 8 | g;
	set_d3d_translucent_render_states();
	set_d3d_render_state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
	set_d3d_texture(0, nullptr);
	set_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
	set_d3d_texture_stage_state(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
	for (precipitation_particle_3d &p : precipitation.particles)
	{
		if (p.kind != PRECIPITATION_PARTICLE_RAINDROP)
			continue;
		clip_vertex line[2] = {};
		project_3d_clip_vertex(&line[0], get_3d_view_direction(p.position));
		// A drop whose head is nearer than the near plane gives up its slot, which the next update
		// can refill.
		if (line[0].outcode & CLIP_NEAR)
		{
			free_particle(p);
			continue;
		}
		project_3d_clip_vertex(&line[1], get_3d_view_direction({p.tail_x, p.tail_y, p.tail_z}));
		// A tail behind the near plane is left as it is, to be cut by the near plane clip below.
		// Otherwise the outcode is taken again, because the shift can carry the point over a
		// screen edge.
		if (!(line[1].outcode & CLIP_NEAR))
		{
			// The tail a pixel right and down, so that a drop falling straight at the eye
			// still shows.
			line[1].screen_x += 1.0f;
			line[1].screen_y += 1.0f;
			line[1].outcode = (std::uint8_t)get_3d_screen_outcode(line[1].screen_x, line[1].screen_y);
		}
		// The line fades from faint at the head to strong at the tail, which lies ahead in the
		// direction of movement.
		line[0].colour = 0x20000000u | grey;
		line[1].colour = 0xC0000000u | grey;
		line[0].next = &line[1];
		// A shared bit means both ends lie beyond the same edge, so no part can show.
		if (line[0].outcode & line[1].outcode)
			continue;
		int outcode = line[0].outcode | line[1].outcode;
		clip_vertex *list = line;
		reset_3d_clip_vertex_pool();
		// The near plane goes first and updates outcode, so the edge clip works on the codes of
		// the shortened line. Either clip may leave nothing to draw.
		if (outcode & CLIP_NEAR)
			list = clip_3d_polygon_to_near_plane(list, &outcode);
		if (list && outcode)
			list = clip_3d_polygon_to_screen_edges(list, outcode);
		if (list)
			draw_d3d_vertex_coloured_line(list);
	}
	// Must come before the opaque states return, so that buffered lines are drawn with the
	// translucent ones.
	flush_d3d_line_buffer();
	set_d3d_opaque_render_states();
}

void draw_snowflakes(void)
{
	const environment_3d *environment = active_3d_environment;
	set_d3d_translucent_render_states();
	set_d3d_texture(0, get_d3d_hardware_texture(get_system_texture(precipitation.snow_texture)));
	set_d3d_texture_stage_state(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
	set_d3d_texture_stage_state(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
	set_d3d_texture_stage_state(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
	set_d3d_texture_stage_state(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
	set_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
	set_d3d_texture_stage_state(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
	set_d3d_render_state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
	const float size = precipitation.snowflake_size;
	for (precipitation_particle_3d &p : precipitation.particles)
	{
		if (p.kind != PRECIPITATION_PARTICLE_SNOWFLAKE)
			continue;
		vec3d view = get_3d_view_direction(p.position);
		if (view.z < clip_3d.near_distance)
		{
			free_particle(p);
			continue;
		}
		float q = 1.0f / view.z;
		float sx = environment->screen_centre_x + view.x * environment->x_projection_scale * q;
		float sy = environment->screen_centre_y - view.y * environment->y_projection_scale * q;
		// Size in pixels shrinks with depth: with a projection scale of 500, size 0.3 and depth
		// 30, half the width is 500 * 0.3 / 30 * 0.5 = 2.5 pixels.
		float half_x = environment->x_projection_scale * size * q * 0.5f, half_y = environment->y_projection_scale * size * q * 0.5f;
		const float corners[4][4] = {{-half_x, -half_y, 0.0f, 0.0f}, {half_x, -half_y, 1.0f, 0.0f}, {half_x, half_y, 1.0f, 1.0f},
			{-half_x, half_y, 0.0f, 1.0f}};
		clip_vertex square[4] = {};
		int code_and = 0xFF, code_or = 0;
		for (int i = 0; i < 4; i++)
		{
			clip_vertex &c = square[i];
			c.screen_x = sx + corners[i][0];
			c.screen_y = sy + corners[i][1];
			c.u = corners[i][2];
			c.v = corners[i][3];
			c.q = q;
			c.z = view.z;
			c.colour = 0xFFFFFFFF;
			c.fog = 255;
			c.outcode = (std::uint8_t)get_3d_screen_outcode(c.screen_x, c.screen_y);
			c.next = i < 3 ? &square[i + 1] : nullptr;
			// code_and keeps the edges that all four corners are beyond, which rejects the flake;
			// code_or keeps those that at least one is beyond, which calls for clipping.
			code_and &= c.outcode;
			code_or |= c.outcode;
		}
		if (code_and)
			continue;
		clip_vertex *list = square;
		if (code_or)
		{
			reset_3d_clip_vertex_pool();
			// The edge clip works on coordinates multiplied by q; the multiplication by z
			// afterwards restores plain u and v, which the unclipped path also hands to the
			// polygon call.
			multiply_texture_coordinates_by_q(list);
			list = clip_3d_polygon_to_screen_edges(list, code_or);
			if (!list)
				continue;
			multiply_texture_coordinates_by_z(list);
		}
		draw_d3d_textured_polygon(list, 0xFFFFFFFF, d3d_state.constant_fog_value);
	}
	set_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
	set_d3d_texture(0, nullptr);
	set_d3d_opaque_render_states();
}
}

void initialise_3d_precipitation(float time_of_day)
{
	// Makes the first update measure its step from this time rather than from whatever was stored
	// before.
	precipitation.last_time_of_day = time_of_day;
	for (int m = 0; m < WEATHERMODE_LAST; m++)
	{
		precipitation.rain_targets[m] = rain_targets[m];
		precipitation.snow_targets[m] = snow_targets[m];
	}
	precipitation.snowflake_size = 0.3f;
	clear_3d_precipitation();
}

void clear_3d_precipitation(void)
{
	for (precipitation_particle_3d &p : precipitation.particles)
		p.kind = PRECIPITATION_PARTICLE_FREE;
	precipitation.raindrops = 0;
	precipitation.snowflakes = 0;
}

void set_3d_snow_texture(int texture)
{
	precipitation.snow_texture = texture;
}

// A positive speed moves particles towards negative y. Rain uses it in full, snowflakes between an
// eighth and a quarter of it.
void set_3d_precipitation_fall_speed(float speed)
{
	precipitation.fall_speed = speed;
}

void set_3d_precipitation_terrain_check(int flag)
{
	precipitation.terrain_check = flag;
}

precipitation_terrain_function get_3d_precipitation_terrain_function(void)
{
	return terrain_function;
}

void set_3d_precipitation_terrain_function(precipitation_terrain_function function)
{
	terrain_function = function;
}

// Particles move against this vector, so it points to where the wind comes from. It is not
// normalised here, so its length scales the speed too.
void set_3d_wind(const vec3d *direction, float speed)
{
	precipitation.wind_direction = *direction;
	precipitation.wind_speed = speed;
}

void update_3d_precipitation(environment_3d *environment, float time_of_day, const matrix3x3 attitude)
{
	precipitation_state_3d &s = precipitation;
	const viewpoint *vp = current_3d_viewpoint;
	// Above the cloud height no particles are added, but existing ones go on moving until they
	// leave the box or are freed in drawing.
	const bool emitting = vp && vp->position.y <= scene_lists.cloud_height;

	int m1 = environment->weather_mode, m2 = environment->target_weather_mode;
	// Modes outside the tables count as dry, which keeps the indexing below in range.
	m1 = m1 > WEATHERMODE_INVALID && m1 < WEATHERMODE_LAST ? m1 : WEATHERMODE_DRY;
	m2 = m2 > WEATHERMODE_INVALID && m2 < WEATHERMODE_LAST ? m2 : WEATHERMODE_DRY;
	float x = environment->weather_transition;
	int rain, snow;
	if (x == 0.0f)
	{
		rain = s.rain_targets[m1];
		snow = s.snow_targets[m1];
	}
	else if (x == 1.0f)
	{
		rain = s.rain_targets[m2];
		snow = s.snow_targets[m2];
	}
	else
	{
		// Blends the two modes' targets and drops the fraction: from 256 to 512 at 0.25 gives 320.
		rain = (int)((float)s.rain_targets[m1] + x * (float)(s.rain_targets[m2] - s.rain_targets[m1]));
		snow = (int)((float)s.snow_targets[m1] + x * (float)(s.snow_targets[m2] - s.snow_targets[m1]));
	}
	if (s.terrain_check && vp && terrain_function)
	{
		bool snowy = false;
		// Samples a three by three grid, 2048 units apart, centred on the eye. One snowy point is
		// enough, and the function is not called again after it.
		for (float dz : {-2048.0f, 0.0f, 2048.0f})
			for (float dx : {-2048.0f, 0.0f, 2048.0f})
				snowy = snowy || terrain_function(vp->position.x + dx, vp->position.z + dz);
		if (snowy)
		{
			snow = rain;
			rain = 0;
		}
	}

	float dt = time_of_day - s.last_time_of_day;
	s.last_time_of_day = time_of_day;
	s.step_time = dt;
	const vec3d wind = {s.wind_direction.x * s.wind_speed, s.wind_direction.y * s.wind_speed, s.wind_direction.z * s.wind_speed};
	const vec3d w = {wind.x * dt, wind.y * dt, wind.z * dt};
	const vec3d r = {w.x, w.y + s.fall_speed * dt, w.z};
	const float fall = s.fall_speed * 0.25f * dt;
	vec3d e = {0.5f * wind.x, 0.5f * (wind.y + s.fall_speed), 0.5f * wind.z};
	normalise_any_3d_vector(&e);
	vec3d tail = r;
	float length = get_3d_vector_magnitude(&r);
	// Gives the tail a fixed length of 1.5 units whatever the step. With no movement it stays
	// zero, and head and tail coincide.
	if (length > 0.0f)
		tail = {r.x * 1.5f / length, r.y * 1.5f / length, r.z * 1.5f / length};

	for (precipitation_particle_3d &p : s.particles)
	{
		if (p.kind == PRECIPITATION_PARTICLE_RAINDROP)
		{
			p.position.x -= r.x;
			p.position.y -= r.y;
			p.position.z -= r.z;
			if (outside_box(p.position))
				free_particle(p);
		}
		else if (p.kind == PRECIPITATION_PARTICLE_SNOWFLAKE)
		{
			// The same jitter goes into x and z, so flakes waver along one diagonal, by less than
			// or equal to dt in each axis.
			float jitter = signed_random() * dt;
			random15();
			random15();
			p.position.x -= w.x + jitter;
			p.position.y -= w.y;
			p.position.z -= w.z + jitter;
			p.position.y -= fall * p.tail_x;
			if (outside_box(p.position))
				free_particle(p);
		}
		// Not an else branch, so a slot freed just above can be refilled in the same pass. Rain is
		// filled before snow, and a count above its target is not cut but falls as particles
		// leave.
		if (p.kind == PRECIPITATION_PARTICLE_FREE && emitting)
		{
			if (s.raindrops < rain)
				emit(p, PRECIPITATION_PARTICLE_RAINDROP, e, attitude);
			else if (s.snowflakes < snow)
				emit(p, PRECIPITATION_PARTICLE_SNOWFLAKE, e, attitude);
		}
	}
	// Runs after all moves and emissions so that new drops get a tail too. The kind test protects
	// the fall factor that snowflakes keep in tail_x.
	for (precipitation_particle_3d &p : s.particles)
		if (p.kind == PRECIPITATION_PARTICLE_RAINDROP)
		{
			p.tail_x = p.position.x - tail.x;
			p.tail_y = p.position.y - tail.y;
			p.tail_z = p.position.z - tail.z;
		}
}

void draw_3d_precipitation(void)
{
	// The drawing functions read the active environment without testing it themselves.
	if (!active_3d_environment || !current_3d_viewpoint)
		return;
	if (precipitation.raindrops)
		draw_raindrops();
	if (precipitation.snowflakes)
		draw_snowflakes();
}
