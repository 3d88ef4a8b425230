// The sun with its glare, and the moon.

#include "engine/3d/3d_sun.h"

#include "engine/3d/3d_clip.h"
#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_vertex_lists.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/textures.h"

namespace
{
// Written by the setters and read by draw_3d_sun, so a change shows at the next draw. All of it
// starts at zero, which means no disc size and no glare until the setters have run.
struct sun_state
{
	light_colour colour;
	float glare;
	float heading, pitch;
	float scale;
	int disc_texture, glare_texture;
};

struct moon_state
{
	light_colour colour;
	float heading, pitch;
	int texture;
};

sun_state sun;
moon_state moon;

// The bodies' sizes are lengths at this distance, so changing it alone changes how large they
// look.
constexpr float SKY_DISTANCE = 100000.0f;
// Same corner order as the quads' points; callers of get_3d_world_quad must pass their corners in
// this order or the texture is turned or mirrored.
const float quad_uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};

// Projects view-space corners (x and y not yet scaled) and clips the square.
clip_vertex *project_and_clip_quad(sky_quad_3d *quad, const vec3d view[4])
{
	for (int i = 0; i < 4; i++)
	{
		clip_vertex &c = quad->points[i];
		project_3d_clip_vertex(&c, view[i]);
		c.u = quad_uv[i][0];
		c.v = quad_uv[i][1];
		c.specular = 0;
		c.fog = 255;
		c.next = i < 3 ? &quad->points[i + 1] : nullptr;
	}
	// The list starts from the vertices inside quad, so the caller's quad must stay alive until
	// the list is drawn.
	return clip_3d_textured_face(quad->points);
}

std::uint32_t disc_colour(const light_colour &c)
{
	// The alpha byte stays 0. The sky bodies are blended one to one, so alpha has no weight in the
	// result.
	return (std::uint32_t)make_d3d_colour_byte(c.red * 255.0f) << 16 | (std::uint32_t)make_d3d_colour_byte(c.green * 255.0f) << 8 |
		(std::uint32_t)make_d3d_colour_byte(c.blue * 255.0f);
}

void use_texture(int index)
{
	set_d3d_texture(0, get_d3d_hardware_texture(get_system_texture(index)));
}

// Added to the sky, untested against depth, unfogged.
void set_sky_body_states(int shade_mode)
{
	// Every caller must end with restore_sky_body_states, or the scene would be drawn without
	// depth testing and added to the sky.
	set_d3d_render_state(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
	set_d3d_render_state(D3DRENDERSTATE_ZWRITEENABLE, 0);
	set_d3d_render_state(D3DRENDERSTATE_SHADEMODE, (std::uint32_t)shade_mode);
	set_d3d_render_state(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
	set_d3d_render_state(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
	set_d3d_render_state(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
	set_d3d_texture_stage_state(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
	set_d3d_texture_stage_state(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
	set_d3d_texture_stage_state(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
	set_d3d_texture_stage_state(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
	set_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
	set_d3d_texture_stage_state(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
	set_d3d_texture_stage_state(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
}

void restore_sky_body_states(void)
{
	// Addressing, filtering and shade mode are not put back here: a later drawer that needs
	// wrapping must set it itself, as the smoke trail drawer does.
	set_d3d_render_state(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
	set_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
	set_d3d_texture_stage_state(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
	set_d3d_texture_stage_state(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
	set_d3d_texture_stage_state(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
	set_d3d_texture_stage_state(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
	set_d3d_texture(0, nullptr);
	resume_d3d_fog();
	set_d3d_render_state(D3DRENDERSTATE_ZFUNC, (std::uint32_t)d3d_state.zbuffer_compare_function);
	set_d3d_render_state(D3DRENDERSTATE_ZWRITEENABLE, 1);
}
}

clip_vertex *get_3d_sky_quad(const matrix3x3 attitude, sky_quad_3d *quad, float width, float height, float distance)
{
	const float corners[4][2] = {{-width * 0.5f, height * 0.5f}, {width * 0.5f, height * 0.5f}, {width * 0.5f, -height * 0.5f},
		{-width * 0.5f, -height * 0.5f}};
	vec3d view[4];
	for (int i = 0; i < 4; i++)
	{
		vec3d local = {corners[i][0], corners[i][1], distance}, world;
		multiply_matrix3x3_vec3d(&world, attitude, &local);
		// Turned as a direction, without the eye's position, so travelling never brings the square
		// nearer.
		view[i] = get_3d_view_direction(world);
	}
	return project_and_clip_quad(quad, view);
}

clip_vertex *get_3d_world_quad(const vec3d corners[4], sky_quad_3d *quad)
{
	vec3d view[4];
	for (int i = 0; i < 4; i++)
		view[i] = get_3d_view_point(corners[i]);
	return project_and_clip_quad(quad, view);
}

// ---- the sun ----

void set_3d_sun_textures(int disc_texture, int glare_texture)
{
	sun.disc_texture = disc_texture;
	sun.glare_texture = glare_texture;
}

void set_3d_sun_position(float heading, float pitch)
{
	sun.heading = heading;
	sun.pitch = pitch;
}

void set_3d_sun_colour(const light_colour *colour)
{
	// Copied, so the caller's colour need not outlive the call.
	sun.colour = *colour;
}

void set_3d_sun_glare(float value)
{
	sun.glare = value;
}

void set_3d_sun_scale(float scale)
{
	sun.scale = scale;
}

void draw_3d_sun(void)
{
	if (!active_3d_environment || !current_3d_viewpoint)
		return;
	matrix3x3 attitude;
	get_3d_transformation_matrix(attitude, sun.heading, sun.pitch, 0.0f);
	set_sky_body_states(D3DSHADE_FLAT);
	set_d3d_render_state(D3DRENDERSTATE_FOGENABLE, 0);
	set_d3d_texture_stage_state(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);

	sky_quad_3d quad;
	// At a scale of 1 the side of 32000 at a distance of 100000 spans about 18 degrees of the
	// view.
	float side = 32000.0f * sun.scale;
	if (clip_vertex *disc = get_3d_sky_quad(attitude, &quad, side, side, SKY_DISTANCE))
	{
		use_texture(sun.disc_texture);
		draw_d3d_textured_polygon(disc, disc_colour(sun.colour), 0);
	}

	// The glare grows sharply as the view turns into the sun.
	const matrix3x3 &view = current_3d_viewpoint->attitude;
	// The dot product of the two z axes is the cosine of the angle between the view and the sun.
	// Seven squarings raise it to the power 128: 1 straight at the sun, about 0.61 at 5 degrees
	// off and 0.14 at 10. The even power also gives 1 when looking directly away, but the square
	// is then behind the eye and get_3d_sky_quad returns null.
	float c = attitude[2][0] * view[2][0] + attitude[2][1] * view[2][1] + attitude[2][2] * view[2][2];
	for (int i = 0; i < 7; i++)
		c = c * c;
	// The glare setting is cubed, so a value of 0.5 leaves an eighth of the full strength.
	float g = c * sun.glare * sun.glare * sun.glare * 255.0f;
	// Reuses quad, which is possible because the disc has already been drawn.
	if (clip_vertex *glare = get_3d_sky_quad(attitude, &quad, 144000.0f, 69750.0f, SKY_DISTANCE))
	{
		// A g of 255 gives about 74, 177 and 248 for red, green and blue; smaller values dim all
		// three in proportion.
		std::uint32_t colour = (std::uint32_t)make_d3d_colour_byte(g * 0.2901960784313726f) << 16 |
			(std::uint32_t)make_d3d_colour_byte(g * 0.6941176470588235f) << 8 | (std::uint32_t)make_d3d_colour_byte(g * 0.9725490196078432f);
		use_texture(sun.glare_texture);
		draw_d3d_textured_polygon(glare, colour, 0);
	}
	// Reached even when both squares were clipped away, since the states were changed before
	// either was built.
	restore_sky_body_states();
}

// ---- the moon ----

void set_3d_moon_texture(int texture)
{
	moon.texture = texture;
}

void set_3d_moon_position(float heading, float pitch)
{
	moon.heading = heading;
	moon.pitch = pitch;
}

void set_3d_moon_colour(const light_colour *colour)
{
	moon.colour = *colour;
}

const light_colour *get_3d_moon_colour(void)
{
	// Points at the live state, so a later set_3d_moon_colour changes what the holder reads.
	return &moon.colour;
}

void draw_3d_moon(void)
{
	if (!active_3d_environment || !current_3d_viewpoint)
		return;
	matrix3x3 attitude;
	get_3d_transformation_matrix(attitude, moon.heading, moon.pitch, 0.0f);
	sky_quad_3d quad;
	// Built before any state is changed, so the early return below has nothing to restore.
	clip_vertex *list = get_3d_sky_quad(attitude, &quad, 12000.0f, 12000.0f, SKY_DISTANCE);
	if (!list)
		return;
	set_sky_body_states(D3DSHADE_GOURAUD);
	suspend_d3d_fog();
	set_d3d_texture_stage_state(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
	set_d3d_texture_stage_state(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
	set_d3d_texture_stage_state(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
	use_texture(moon.texture);
	draw_d3d_textured_polygon(list, disc_colour(moon.colour), 0);
	restore_sky_body_states();
}
