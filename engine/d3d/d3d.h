#pragma once
// The 3D device: our rasterizer behind the game's Direct3D-shaped device functions,
// with the render-state cache, the deferred state queue, fog and the frame bracket.

#include <atomic>
#include <cstdint>

#include "engine/platform/raster/raster.h"

// ---- render states (the device's own numbering; the few numbers the game's data
// and code rely on keep their values) ----
enum d3d_render_state
{
	D3DRENDERSTATE_ZENABLE = 7,
	D3DRENDERSTATE_SHADEMODE = 9,
	D3DRENDERSTATE_CULLMODE = 22,
	D3DRENDERSTATE_SPECULARENABLE = 29,
	D3DRENDERSTATE_LASTPIXEL = 64,
	D3DRENDERSTATE_FILLMODE,
	D3DRENDERSTATE_DITHERENABLE,
	D3DRENDERSTATE_ANTIALIAS,
	D3DRENDERSTATE_ALPHABLENDENABLE,
	D3DRENDERSTATE_COLORKEYENABLE,
	D3DRENDERSTATE_ALPHATESTENABLE,
	D3DRENDERSTATE_SRCBLEND,
	D3DRENDERSTATE_DESTBLEND,
	D3DRENDERSTATE_TEXTUREPERSPECTIVE,
	D3DRENDERSTATE_TEXTUREMAG,
	D3DRENDERSTATE_TEXTUREMIN,
	D3DRENDERSTATE_STIPPLEDALPHA,
	D3DRENDERSTATE_STIPPLEENABLE,
	D3DRENDERSTATE_MONOENABLE,
	D3DRENDERSTATE_ROP2,
	D3DRENDERSTATE_SUBPIXEL,
	D3DRENDERSTATE_TEXTUREADDRESS,
	D3DRENDERSTATE_WRAPU,
	D3DRENDERSTATE_WRAPV,
	D3DRENDERSTATE_ZVISIBLE,
	D3DRENDERSTATE_FOGENABLE,
	D3DRENDERSTATE_FOGTABLEMODE,
	D3DRENDERSTATE_FOGCOLOR,
	D3DRENDERSTATE_FOGTABLESTART,
	D3DRENDERSTATE_FOGTABLEDENSITY,
	D3DRENDERSTATE_FOGTABLEEND,
	D3DRENDERSTATE_ZWRITEENABLE,
	D3DRENDERSTATE_ZFUNC,
	D3D_RENDER_STATE_LAST = D3DRENDERSTATE_ZFUNC,
};

enum d3d_texture_stage_state
{
	D3DTSS_COLOROP = 1,
	D3DTSS_COLORARG1,
	D3DTSS_COLORARG2,
	D3DTSS_ALPHAOP,
	D3DTSS_ALPHAARG1,
	D3DTSS_ALPHAARG2,
	D3DTSS_BUMPENVMAT00,
	D3DTSS_BUMPENVMAT01,
	D3DTSS_BUMPENVMAT10,
	D3DTSS_BUMPENVMAT11,
	D3DTSS_TEXCOORDINDEX,
	D3DTSS_ADDRESS,
	D3DTSS_ADDRESSU,
	D3DTSS_ADDRESSV,
	D3DTSS_BORDERCOLOR,
	D3DTSS_MAGFILTER,
	D3DTSS_MINFILTER,
	D3DTSS_MIPFILTER,
	D3DTSS_MIPMAPLODBIAS,
	D3DTSS_MAXMIPLEVEL,
	D3DTSS_MAXANISOTROPY,
	D3DTSS_BUMPENVLSCALE,
	D3DTSS_BUMPENVLOFFSET,
	D3D_TEXTURE_STAGE_STATE_LAST = D3DTSS_BUMPENVLOFFSET,
};

// State values the game sets.
enum
{
	D3DSHADE_FLAT = 1,
	D3DSHADE_GOURAUD = 2,
	D3DFILL_SOLID = 3,
	D3DBLEND_ONE = 2,
	D3DBLEND_SRCALPHA = 5,
	D3DBLEND_INVSRCALPHA = 6,
	D3DCULL_NONE = 1,
	D3DCULL_CCW = 3,
	D3DCMP_LESS = 2,
	D3DCMP_LESSEQUAL = 4,
	D3DCMP_ALWAYS = 8,
	D3DROP2_COPYPEN = 13,
	D3DTOP_DISABLE = 1,
	D3DTOP_SELECTARG1 = 2,
	D3DTOP_SELECTARG2 = 3,
	D3DTOP_MODULATE = 4,
	D3DTA_DIFFUSE = 0,
	D3DTA_TEXTURE = 2,
	D3DTADDRESS_WRAP = 1,
	D3DTADDRESS_MIRROR = 2,
	D3DTADDRESS_CLAMP = 3,
	D3DTFG_POINT = 1,
	D3DTFG_LINEAR = 2,
	D3DTFN_POINT = 1,
	D3DTFN_LINEAR = 2,
	D3DTFP_NONE = 1,
	D3DTFP_POINT = 2,
	D3DTFP_LINEAR = 3,
	D3DFOG_NONE = 0,
};

enum
{
	D3D_RENDER_STATE_TABLE_SIZE = 256,
	D3D_TEXTURE_STAGES = 8,
	D3D_TEXTURE_STAGE_STATE_TABLE_SIZE = 32,
	D3D_QUEUED_RENDER_STATES = 256,
	D3D_QUEUED_TEXTURE_STAGE_STATES = 256,
	D3D_QUEUED_TEXTURES = 8,
};

// A texture as the device takes it: the rasterizer's texture. The texture module makes
// one per system texture (raster_create_texture) and hands it to set_d3d_texture.
using d3d_texture = raster_texture;

// ---- device state ----
struct d3d_shadow_value
{
	std::uint32_t value;
	std::uint32_t changes;
};

struct d3d_shadow_texture
{
	d3d_texture *texture;
	std::uint32_t changes;
};

// What a device reports about itself.
struct d3d_device_description
{
	bool has_triangle_caps;
	bool texture_agp_memory, texture_video_memory, tlvertex_video_memory;
	bool gouraud_alpha_blending, square_textures_only, trilinear, mipmapping;
	bool modulate, modulate_alpha, line_caps, textured_line_caps;
	int vendor, device;
};
const d3d_device_description *get_rasterizer_device_description(void);

// Frame statistics.
struct d3d_frame_statistics
{
	int triangles;             // added this frame
	int flushes;               // batch flushes this frame
	int extra;                 // the further per-frame counter
	int previous_triangles;
	int previous_flushes;
	int dropped_queue_entries; // deferred states beyond the queue's room
};

// The device's state: one record, filled by the device module and read by the drawing
// modules above it.
struct d3d_device_state
{
	d3d_shadow_value render_state_shadow[D3D_RENDER_STATE_TABLE_SIZE];
	d3d_shadow_texture texture_shadow[D3D_TEXTURE_STAGES];
	d3d_shadow_value texture_stage_state_shadow[D3D_TEXTURE_STAGES][D3D_TEXTURE_STAGE_STATE_TABLE_SIZE];

	int device_ready;
	std::atomic<int> device_active{0};
	std::atomic<int> rebuild_needed{0};
	int render_target_set_once;

	// Capability flags.
	int texture_agp_memory;
	int texture_video_memory;
	int tlvertex_video_memory;
	int no_gouraud_alpha_blending;
	int square_textures_only;
	int trilinear_filtering;
	int mipmapping;
	int modulate_blending;
	int modulate_alpha_blending;
	int textured_lines;

	int zbuffer_compare_function = D3DCMP_LESSEQUAL;
	int translucent_mode;

	// Fog.
	int fog_on;
	std::uint32_t fog_colour;         // colour: red, green, blue, alpha bytes (0xAABBGGRR)
	float fog_start, fog_end;
	float fog_reference_distance;
	float fog_scale;
	float fog_density;
	std::uint32_t constant_fog_value = 0xFF000000;

	d3d_frame_statistics statistics;
};
extern d3d_device_state d3d_state;

// ---- the render target ----
// The display module tells the device where the back buffer and the z-buffer are: the
// function fills the record and returns false when there is none (no display yet).
// It is called when the device is made and at every begin_d3d_scene, because a flip
// swaps the back buffer.
using d3d_render_target_function = bool (*)(raster_target *target);
void set_d3d_render_target_function(d3d_render_target_function function);
// The display's render surface and z-buffer (what initialise_direct3d uses when no
// other function was set); also hands the display the release and rebuild functions.
void bind_d3d_device_to_display(void);

// ---- device ----
int initialise_d3d_system(void);
void initialise_direct3d(void);
int create_d3d_device(void);
int rebuild_d3d_device(void);
void deinitialise_d3d_device(void);
// Back to before the first device: none made, no render target function, no activation
// or rebuild pending, nothing queued, no fog, the display's own textures, the statistics
// cleared (a new program, as tests start).
void reset_d3d_device(void);
void set_d3d_render_target(void);
void get_d3d_device_capabilities(const d3d_device_description *description);
int find_hardware_d3d_device(void);
void set_d3d_default_render_states(void);
void d3d_activate_application(int active);
int begin_d3d_scene(void);
int end_d3d_scene(void);
// Clears the depth buffer the device draws into to the far value, in order with what was
// drawn before and after it; the rasterizer's workers clear it a tile at a time.
void clear_d3d_depth_buffer(void);

// ---- state cache ----
void set_d3d_render_state(int state, std::uint32_t value);
void set_d3d_render_state_float(int state, float value);
void set_d3d_texture(int stage, d3d_texture *texture);
void set_d3d_texture_stage_state(int stage, int state, std::uint32_t value);
void set_d3d_render_state_unflushed(int state, std::uint32_t value);
void set_d3d_render_state_float_unflushed(int state, float value);
void set_d3d_texture_unflushed(int stage, d3d_texture *texture);
void set_d3d_texture_stage_state_unflushed(int stage, int state, std::uint32_t value);
std::uint32_t get_d3d_render_state(int state);
std::uint32_t get_d3d_texture_stage_state(int stage, int state);
d3d_texture *get_d3d_texture(int stage);

void clear_queued_d3d_states(void);
void queue_d3d_render_state(int state, std::uint32_t value);
void queue_d3d_render_state_float(int state, float value);
void queue_d3d_texture_stage_state(int stage, int state, std::uint32_t value);
void queue_d3d_texture(int stage, d3d_texture *texture);
void commit_queued_d3d_states(void);

void set_d3d_translucent_render_states(void);
void set_d3d_opaque_render_states(void);

void reset_d3d_frame_statistics(void);
void store_d3d_frame_statistics(void);

const char *get_d3d_render_state_name(int state);
const char *get_d3d_texture_stage_state_name(int state);

// ---- fog ----
void set_d3d_fog_parameters(int fog_on, std::uint32_t colour, float start, float end);
void set_d3d_fog_render_states(void);
void resume_d3d_fog(void);
void suspend_d3d_fog(void);
void set_d3d_constant_fog_value(int value);
float get_d3d_fog_value(float z);
// Truncation as the game has it; only values an int cannot hold are held at its ends.
// Every terrain point asks it: inline.
inline int get_d3d_fog_value_integer(float z)
{
	float v = (d3d_state.fog_reference_distance - z) * d3d_state.fog_scale;
	if (!(v > -2147483520.0f))
		return v != v ? 0 : INT32_MIN;
	if (v >= 2147483520.0f)
		return INT32_MAX;
	return (int)v;
}

// ---- for the batches, the translucent lists and the trace ----
// Hands the device's current states to the rasterizer before a primitive is drawn.
void apply_d3d_states_to_rasterizer(void);
// Device drawing: the rasterizer's calls, recorded when a trace is running.
void d3d_draw_indexed_triangles(const raster_vertex *vertices, int vertex_count, const std::uint16_t *indices, int index_count);
void d3d_draw_indexed_lines(const raster_vertex *vertices, int vertex_count, const std::uint16_t *indices, int index_count);
void d3d_draw_triangle_fan(const raster_vertex *vertices, int vertex_count);
void d3d_draw_line_list(const raster_vertex *vertices, int vertex_count);
void d3d_draw_point_list(const raster_vertex *vertices, int vertex_count);
