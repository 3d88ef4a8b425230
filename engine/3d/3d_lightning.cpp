// Lightning strikes: flashes under the cloud base and animated bolts.

#include "engine/3d/3d_lightning.h"
#include "engine/system/hook_registry.h"

#include <cmath>

#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_sun.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/textures.h"
#include "engine/system/fatal.h"

const char *lightning_type_names[NUM_LIGHTNING_TYPES + 1] =
{
	"LIGHTNING_TYPE_INVALID",
	"LIGHTNING_TYPE_FLASH",
	"LIGHTNING_TYPE_BOLT_1",
	"LIGHTNING_TYPE_BOLT_2",
	"LIGHTNING_TYPE_BOLT_3",
	"LIGHTNING_TYPE_BOLT_4",
	"NUM_LIGHTNING_TYPES",
};

// A fixed pool: a slot is free while its active field is 0, and its other fields then mean
// nothing.
lightning_3d lightning_strikes[MAX_3D_LIGHTNING_STRIKES];

namespace
{
constexpr float CLOUD_BASE = 6000.0f;
constexpr float DRAWING_RANGE = 15000.0f;

int bolt_animation;
int flash_texture;
// The three hooks may be null. Each use tests for that and falls back to height 0, one frame or
// system texture 0.
lightning_elevation_function elevation_function;
REGISTER_HOOK_TABLE(elevation_function, "lightning: terrain height");
texture_animation_frame_count_function frame_count_function;
REGISTER_HOOK_TABLE(frame_count_function, "lightning: bolt frame count");
texture_animation_frame_texture_function frame_texture_function;
REGISTER_HOOK_TABLE(frame_texture_function, "lightning: bolt frame texture");

int bolt_frame_count(void)
{
	// Never below 1, so that the last frame number, count - 1, is a valid index even when the
	// animation reports no frames.
	int count = frame_count_function ? frame_count_function(bolt_animation) : 1;
	return count > 0 ? count : 1;
}

bool known_type(int type)
{
	// The two end markers of the enum are excluded, which leaves the flash and the four bolts.
	return type > LIGHTNING_TYPE_INVALID && type < NUM_LIGHTNING_TYPES;
}

void set_lightning_states(int texture)
{
	set_d3d_translucent_render_states();
	// Source and destination are both taken in full and added: the quad can only brighten what
	// lies behind it, and black texels leave no mark.
	set_d3d_render_state(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
	set_d3d_render_state(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
	set_d3d_texture(0, get_d3d_hardware_texture(get_system_texture(texture)));
	set_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
	set_d3d_texture_stage_state(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
	set_d3d_texture_stage_state(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
	set_d3d_texture_stage_state(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
	// Clamped so that filtering at the quad's border does not blend in texels from the opposite
	// edge.
	set_d3d_texture_stage_state(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
	set_d3d_texture_stage_state(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
	set_d3d_texture_stage_state(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
	set_d3d_texture_stage_state(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
	set_d3d_texture_stage_state(0, D3DTSS_MIPFILTER, D3DTFP_LINEAR);
	set_d3d_render_state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
}

void restore_states(void)
{
	set_d3d_texture_stage_state(0, D3DTSS_MIPFILTER, D3DTFP_NONE);
	set_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
	set_d3d_texture(0, nullptr);
	set_d3d_opaque_render_states();
}

void draw_quad(const vec3d corners[4], int texture, std::uint32_t colour)
{
	sky_quad_3d quad;
	clip_vertex *list = get_3d_world_quad(corners, &quad);
	// A null list means there is nothing to draw; returning here leaves the render states
	// unchanged.
	if (!list)
		return;
	set_lightning_states(texture);
	draw_d3d_textured_polygon(list, colour, 0);
	restore_states();
}

// A vertical strip from the cloud base to the ground, turned across the view.
void draw_bolt(const lightning_3d &strike)
{
	int frame = strike.frame;
	int texture = frame_texture_function ? frame_texture_function(bolt_animation, frame) : 0;
	const matrix3x3 &view = current_3d_viewpoint->attitude;
	// Only the horizontal part of the view's third row is used, so the strip stays upright however
	// the eye pitches. With that row along +z, h is 0, dx is 3000 and dz is 0: the strip runs
	// along x and is 6000 wide.
	float h = std::atan2(view[2][0], view[2][2]);
	float dx = std::cos(-h) * 3000.0f, dz = std::sin(-h) * 3000.0f;
	const vec3d corners[4] = {{strike.x - dx, strike.top_y, strike.z - dz}, {strike.x + dx, strike.top_y, strike.z + dz},
		{strike.x + dx, strike.ground_y, strike.z + dz}, {strike.x - dx, strike.ground_y, strike.z - dz}};
	draw_quad(corners, texture, 0xFFFFFFFF);
}

// A square under the cloud base, brightest at its first steps.
void draw_flash(const lightning_3d &strike)
{
	// Step 0 has a value of its own to avoid dividing by zero. b * 255 is 42.5 at step 0, 85 at
	// step 1, 42.5 again at step 2 and about 9.4 at step 9, so the flash peaks just after its
	// start and then fades.
	float b = (strike.frame ? 1.0f / (float)strike.frame : 0.5f) * 0.3333333f;
	std::uint32_t level = (std::uint32_t)make_d3d_colour_byte(b * 255.0f);
	// Half the side: the square is 30000 across and lies flat at the height of the strike's top.
	const float s = 15000.0f;
	const vec3d corners[4] = {{strike.x - s, strike.top_y, strike.z + s}, {strike.x + s, strike.top_y, strike.z + s},
		{strike.x + s, strike.top_y, strike.z - s}, {strike.x - s, strike.top_y, strike.z - s}};
	draw_quad(corners, flash_texture, level << 24 | level << 16 | level << 8 | level);
}
}

void set_3d_lightning_elevation_function(lightning_elevation_function function)
{
	elevation_function = function;
}

void set_3d_lightning_texture_animation_functions(texture_animation_frame_count_function count,
	texture_animation_frame_texture_function texture)
{
	frame_count_function = count;
	frame_texture_function = texture;
}

lightning_elevation_function get_3d_lightning_elevation_function(void)
{
	return elevation_function;
}

texture_animation_frame_count_function get_3d_lightning_frame_count_function(void)
{
	return frame_count_function;
}

texture_animation_frame_texture_function get_3d_lightning_frame_texture_function(void)
{
	return frame_texture_function;
}

void initialise_3d_lightning(int animation, int texture)
{
	// Ends all strikes by clearing the pool; the hooks keep their values, so they can be set
	// before or after this call.
	bolt_animation = animation;
	flash_texture = texture;
	for (lightning_3d &strike : lightning_strikes)
		strike = {};
}

void start_3d_lightning_strike(int type, float duration, float x, float z)
{
	const environment_3d *environment = active_3d_environment;
	// A strike is timed by the active environment's clock, so without an environment the request
	// is dropped.
	if (!environment)
		return;
	// Takes the first free slot. When all 32 are in use the loop runs out and the strike is
	// dropped without notice.
	for (lightning_3d &strike : lightning_strikes)
		if (!strike.active)
		{
			strike = {};
			strike.x = x;
			strike.top_y = CLOUD_BASE;
			strike.z = z;
			// The terrain is sampled once, here; the bolt keeps this ground height for its whole
			// life.
			strike.ground_y = elevation_function ? elevation_function(x, z) : 0.0f;
			strike.start_time = environment->time_of_day;
			strike.duration = duration;
			strike.type = type;
			strike.active = 1;
			return;
		}
}

void update_3d_lightning(environment_3d *environment)
{
	for (lightning_3d &strike : lightning_strikes)
	{
		if (!strike.active)
			continue;
		if (!known_type(strike.type))
			report_fatal_error("Updating unknown lightning type");
		float f;
		// A non-zero result means the strike's time is over: its slot is freed for the next start.
		// Otherwise f holds the elapsed share of the duration.
		if (get_time_of_day_interval_fraction(strike.start_time, strike.duration, environment->time_of_day, &f))
		{
			strike.active = 0;
			continue;
		}
		// A flash has ten steps, used only for its brightness: an f of 0.25 gives step 2.
		if (strike.type == LIGHTNING_TYPE_FLASH)
			strike.frame = (int)(f * 10.0f);
		else
		{
			// At the very end the fraction reaches 1: stay on the last frame.
			int count = bolt_frame_count();
			// With 8 frames, an f of 0.5 gives frame 4, and an f of 1 gives 8, which is held at 7.
			int frame = (int)(f * (float)count);
			strike.frame = frame < 0 ? 0 : frame >= count ? count - 1 : frame;
		}
	}
}

void draw_3d_lightning(void)
{
	const viewpoint *vp = current_3d_viewpoint;
	if (!active_3d_environment || !vp)
		return;
	for (const lightning_3d &strike : lightning_strikes)
	{
		if (!strike.active)
			continue;
		vec3d top = {strike.x, strike.top_y, strike.z};
		// The range is measured to the top of the strike, not to its foot. Written as a negated
		// test, it also skips a strike whose range is not a number.
		if (!(get_3d_range(&top, &vp->position) < DRAWING_RANGE))
			continue;
		if (strike.type == LIGHTNING_TYPE_FLASH)
			draw_flash(strike);
		else if (known_type(strike.type))
			draw_bolt(strike);
		else
			report_fatal_error("Drawing unknown lightning type");
	}
}
