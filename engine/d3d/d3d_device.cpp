// The 3D device over the rasterizer: creation and rebuild, the frame bracket, the
// render-state cache with its shadow tables and deferred queue, and fog.

#include <algorithm>
#include "engine/system/hook_registry.h"
#include <cmath>
#include <cstring>

#include "engine/d3d/d3d.h"
#include "engine/system/timing.h"
#include "engine/graphics/textures.h"
#include "engine/d3d/d3d_trace.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/system/fatal.h"
#include "engine/system/shell.h"

// Turns Direct3D-style state and draw calls into calls on a software rasterizer. A state set goes
// through a check against the permitted values into the device tables and raises a dirty flag; the
// next draw translates the tables into one raster_state. Primitives batched elsewhere are flushed
// first when a set would change what they are drawn with. Frames run from begin_d3d_scene, which
// rebuilds the device if asked and binds the current target, to end_d3d_scene, and draws outside
// that bracket are dropped. d3d_state is shared with other code and holds the shadow tables, fog
// values, capabilities and statistics.
d3d_device_state d3d_state;

namespace
{
// The device itself: what the rasterizer draws with.
bool device_exists;
// True between begin_d3d_scene and end_d3d_scene, and briefly while create_d3d_device sets the
// defaults. ready_to_draw refuses to draw while it is false.
bool in_scene;
// The values draws are made from. The getters read this table and not the shadow in d3d_state, so
// a write that goes only to the shadow has no effect on the picture.
std::uint32_t device_render_states[D3D_RENDER_STATE_TABLE_SIZE];
std::uint32_t device_stage_states[D3D_TEXTURE_STAGES][D3D_TEXTURE_STAGE_STATE_TABLE_SIZE];
d3d_texture *device_textures[D3D_TEXTURE_STAGES];
// Starts true so that the first draw sends a full state. Whatever alters the device tables or the
// bound target must raise it, or the rasterizer goes on with the old state.
bool device_states_dirty = true;
// A lasting copy of the surface last bound. raster_set_target is given its address, and
// begin_d3d_scene compares it with the new surface to see whether the back buffer has changed.
raster_target device_target;
d3d_render_target_function render_target_function;
REGISTER_HOOK_TABLE(render_target_function, "d3d: render target");

// The deferred queue.
struct queued_render_state { int state; std::uint32_t value; };
struct queued_stage_state { int stage, state; std::uint32_t value; };
struct queued_texture { int stage; d3d_texture *texture; };
// Three fixed arrays, one for each kind of change, each filled from 0 up to its own count. The
// order between kinds is not kept: a commit applies render states, then stage states, then
// textures.
queued_render_state queued_render_states[D3D_QUEUED_RENDER_STATES];
queued_stage_state queued_stage_states[D3D_QUEUED_TEXTURE_STAGE_STATES];
queued_texture queued_textures[D3D_QUEUED_TEXTURES];
int number_of_queued_render_states, number_of_queued_stage_states, number_of_queued_textures;
// Set by any accepted entry and cleared by a commit, so that a commit with nothing new queued
// returns at once.
bool queued_states_pending;

// ---- names and the values the game sets ----
struct state_name { int state; const char *name; };

// Each state in render_state_values needs an entry here as well, because check_render_state prints
// the name through %s and the lookup gives null for a state without one.
const state_name render_state_names[] =
{
	{D3DRENDERSTATE_ZENABLE, "D3DRENDERSTATE_ZENABLE"},
	{D3DRENDERSTATE_SHADEMODE, "D3DRENDERSTATE_SHADEMODE"},
	{D3DRENDERSTATE_CULLMODE, "D3DRENDERSTATE_CULLMODE"},
	{D3DRENDERSTATE_SPECULARENABLE, "D3DRENDERSTATE_SPECULARENABLE"},
	{D3DRENDERSTATE_LASTPIXEL, "D3DRENDERSTATE_LASTPIXEL"},
	{D3DRENDERSTATE_FILLMODE, "D3DRENDERSTATE_FILLMODE"},
	{D3DRENDERSTATE_DITHERENABLE, "D3DRENDERSTATE_DITHERENABLE"},
	{D3DRENDERSTATE_ANTIALIAS, "D3DRENDERSTATE_ANTIALIAS"},
	{D3DRENDERSTATE_ALPHABLENDENABLE, "D3DRENDERSTATE_ALPHABLENDENABLE"},
	{D3DRENDERSTATE_COLORKEYENABLE, "D3DRENDERSTATE_COLORKEYENABLE"},
	{D3DRENDERSTATE_ALPHATESTENABLE, "D3DRENDERSTATE_ALPHATESTENABLE"},
	{D3DRENDERSTATE_SRCBLEND, "D3DRENDERSTATE_SRCBLEND"},
	{D3DRENDERSTATE_DESTBLEND, "D3DRENDERSTATE_DESTBLEND"},
	{D3DRENDERSTATE_TEXTUREPERSPECTIVE, "D3DRENDERSTATE_TEXTUREPERSPECTIVE"},
	{D3DRENDERSTATE_TEXTUREMAG, "D3DRENDERSTATE_TEXTUREMAG"},
	{D3DRENDERSTATE_TEXTUREMIN, "D3DRENDERSTATE_TEXTUREMIN"},
	{D3DRENDERSTATE_STIPPLEDALPHA, "D3DRENDERSTATE_STIPPLEDALPHA"},
	{D3DRENDERSTATE_STIPPLEENABLE, "D3DRENDERSTATE_STIPPLEENABLE"},
	{D3DRENDERSTATE_MONOENABLE, "D3DRENDERSTATE_MONOENABLE"},
	{D3DRENDERSTATE_ROP2, "D3DRENDERSTATE_ROP2"},
	{D3DRENDERSTATE_SUBPIXEL, "D3DRENDERSTATE_SUBPIXEL"},
	{D3DRENDERSTATE_TEXTUREADDRESS, "D3DRENDERSTATE_TEXTUREADDRESS"},
	{D3DRENDERSTATE_WRAPU, "D3DRENDERSTATE_WRAPU"},
	{D3DRENDERSTATE_WRAPV, "D3DRENDERSTATE_WRAPV"},
	{D3DRENDERSTATE_ZVISIBLE, "D3DRENDERSTATE_ZVISIBLE"},
	{D3DRENDERSTATE_FOGENABLE, "D3DRENDERSTATE_FOGENABLE"},
	{D3DRENDERSTATE_FOGTABLEMODE, "D3DRENDERSTATE_FOGTABLEMODE"},
	{D3DRENDERSTATE_FOGCOLOR, "D3DRENDERSTATE_FOGCOLOR"},
	{D3DRENDERSTATE_FOGTABLESTART, "D3DRENDERSTATE_FOGTABLESTART"},
	{D3DRENDERSTATE_FOGTABLEDENSITY, "D3DRENDERSTATE_FOGTABLEDENSITY"},
	{D3DRENDERSTATE_FOGTABLEEND, "D3DRENDERSTATE_FOGTABLEEND"},
	{D3DRENDERSTATE_ZWRITEENABLE, "D3DRENDERSTATE_ZWRITEENABLE"},
	{D3DRENDERSTATE_ZFUNC, "D3DRENDERSTATE_ZFUNC"},
};

// Indexed directly by state number. The states count from 1, so slot 0 is null, and the names must
// stay in the numeric order of the D3DTSS constants.
const char *stage_state_names[D3D_TEXTURE_STAGE_STATE_LAST + 1] =
{
	nullptr,
	"D3DTSS_COLOROP", "D3DTSS_COLORARG1", "D3DTSS_COLORARG2", "D3DTSS_ALPHAOP", "D3DTSS_ALPHAARG1",
	"D3DTSS_ALPHAARG2", "D3DTSS_BUMPENVMAT00", "D3DTSS_BUMPENVMAT01", "D3DTSS_BUMPENVMAT10",
	"D3DTSS_BUMPENVMAT11", "D3DTSS_TEXCOORDINDEX", "D3DTSS_ADDRESS", "D3DTSS_ADDRESSU",
	"D3DTSS_ADDRESSV", "D3DTSS_BORDERCOLOR", "D3DTSS_MAGFILTER", "D3DTSS_MINFILTER",
	"D3DTSS_MIPFILTER", "D3DTSS_MIPMAPLODBIAS", "D3DTSS_MAXMIPLEVEL", "D3DTSS_MAXANISOTROPY",
	"D3DTSS_BUMPENVLSCALE", "D3DTSS_BUMPENVLOFFSET",
};

// Values the game sets; anything else would draw a picture the game never asked for.
// Empty list: any value (colours and floats).
struct allowed_values { int state; int count; int values[4]; };

// A state missing here is a fatal error, and one with a single value can be set but not altered.
// Adding a value is only half the work: apply_d3d_states_to_rasterizer must translate it too, or
// its fallback is drawn instead. A further depth compare, for example, would pass the check and
// then be drawn as LESSEQUAL.
const allowed_values render_state_values[] =
{
	{D3DRENDERSTATE_ZENABLE, 2, {0, 1}},
	{D3DRENDERSTATE_SHADEMODE, 2, {D3DSHADE_FLAT, D3DSHADE_GOURAUD}},
	{D3DRENDERSTATE_CULLMODE, 2, {D3DCULL_NONE, D3DCULL_CCW}},
	{D3DRENDERSTATE_SPECULARENABLE, 2, {0, 1}},
	{D3DRENDERSTATE_LASTPIXEL, 1, {1}},
	{D3DRENDERSTATE_FILLMODE, 1, {D3DFILL_SOLID}},
	{D3DRENDERSTATE_DITHERENABLE, 2, {0, 1}},
	{D3DRENDERSTATE_ANTIALIAS, 1, {0}},
	{D3DRENDERSTATE_ALPHABLENDENABLE, 2, {0, 1}},
	{D3DRENDERSTATE_COLORKEYENABLE, 1, {0}},
	{D3DRENDERSTATE_ALPHATESTENABLE, 1, {0}},
	{D3DRENDERSTATE_SRCBLEND, 2, {D3DBLEND_ONE, D3DBLEND_SRCALPHA}},
	{D3DRENDERSTATE_DESTBLEND, 2, {D3DBLEND_ONE, D3DBLEND_INVSRCALPHA}},
	{D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1, {1}},
	{D3DRENDERSTATE_TEXTUREMAG, 2, {D3DTFG_POINT, D3DTFG_LINEAR}},
	{D3DRENDERSTATE_TEXTUREMIN, 2, {D3DTFN_POINT, D3DTFN_LINEAR}},
	{D3DRENDERSTATE_STIPPLEDALPHA, 1, {0}},
	{D3DRENDERSTATE_STIPPLEENABLE, 1, {0}},
	{D3DRENDERSTATE_MONOENABLE, 1, {0}},
	{D3DRENDERSTATE_ROP2, 1, {D3DROP2_COPYPEN}},
	{D3DRENDERSTATE_SUBPIXEL, 1, {1}},
	{D3DRENDERSTATE_TEXTUREADDRESS, 1, {D3DTADDRESS_WRAP}},
	{D3DRENDERSTATE_WRAPU, 1, {0}},
	{D3DRENDERSTATE_WRAPV, 1, {0}},
	{D3DRENDERSTATE_ZVISIBLE, 1, {0}},
	{D3DRENDERSTATE_FOGENABLE, 2, {0, 1}},
	{D3DRENDERSTATE_FOGTABLEMODE, 1, {D3DFOG_NONE}},
	{D3DRENDERSTATE_FOGCOLOR, 0, {}},
	{D3DRENDERSTATE_FOGTABLESTART, 0, {}},
	{D3DRENDERSTATE_FOGTABLEDENSITY, 0, {}},
	{D3DRENDERSTATE_FOGTABLEEND, 0, {}},
	{D3DRENDERSTATE_ZWRITEENABLE, 2, {0, 1}},
	{D3DRENDERSTATE_ZFUNC, 3, {D3DCMP_LESS, D3DCMP_LESSEQUAL, D3DCMP_ALWAYS}},
};

// One list serves all stages; the tighter rule for the stages above 0 is in check_stage_state. The
// second colour and alpha arguments can only be the diffuse colour, which is what lets texture_op
// translate SELECTARG2 without looking at the argument.
const allowed_values stage_state_values[] =
{
	{D3DTSS_COLOROP, 3, {D3DTOP_DISABLE, D3DTOP_SELECTARG2, D3DTOP_MODULATE}},
	{D3DTSS_COLORARG1, 1, {D3DTA_TEXTURE}},
	{D3DTSS_COLORARG2, 1, {D3DTA_DIFFUSE}},
	{D3DTSS_ALPHAOP, 3, {D3DTOP_DISABLE, D3DTOP_SELECTARG2, D3DTOP_MODULATE}},
	{D3DTSS_ALPHAARG1, 1, {D3DTA_TEXTURE}},
	{D3DTSS_ALPHAARG2, 1, {D3DTA_DIFFUSE}},
	{D3DTSS_BUMPENVMAT00, 1, {0}},
	{D3DTSS_BUMPENVMAT01, 1, {0}},
	{D3DTSS_BUMPENVMAT10, 1, {0}},
	{D3DTSS_BUMPENVMAT11, 1, {0}},
	{D3DTSS_TEXCOORDINDEX, 1, {0}},
	{D3DTSS_ADDRESS, 3, {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP}},
	{D3DTSS_ADDRESSU, 3, {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP}},
	{D3DTSS_ADDRESSV, 3, {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP}},
	{D3DTSS_BORDERCOLOR, 1, {0}},
	{D3DTSS_MAGFILTER, 2, {D3DTFG_POINT, D3DTFG_LINEAR}},
	{D3DTSS_MINFILTER, 2, {D3DTFN_POINT, D3DTFN_LINEAR}},
	{D3DTSS_MIPFILTER, 3, {D3DTFP_NONE, D3DTFP_POINT, D3DTFP_LINEAR}},
	{D3DTSS_MIPMAPLODBIAS, 1, {0}},
	{D3DTSS_MAXMIPLEVEL, 1, {0}},
	{D3DTSS_MAXANISOTROPY, 1, {1}},
	{D3DTSS_BUMPENVLSCALE, 1, {0}},
	{D3DTSS_BUMPENVLOFFSET, 1, {0}},
};

// Returns null for a state that is not listed, which the callers treat as unsupported.
const allowed_values *find_allowed(const allowed_values *table, int count, int state)
{
	for (int i = 0; i < count; i++)
		if (table[i].state == state)
			return &table[i];
	return nullptr;
}

// A count of 0 accepts everything, so an entry with no values means unrestricted and not
// forbidden.
bool value_allowed(const allowed_values &a, std::uint32_t value)
{
	if (a.count == 0)
		return true;
	for (int i = 0; i < a.count; i++)
		if ((std::uint32_t)a.values[i] == value)
			return true;
	return false;
}

// Looks the state up first and then its value. The line after the null test dereferences the
// entry, so this relies on report_fatal_error not returning.
void check_render_state(int state, std::uint32_t value)
{
	const allowed_values *a = find_allowed(render_state_values, (int)std::size(render_state_values), state);
	if (!a)
		report_fatal_error("D3D: unsupported render state %d", state);
	if (!value_allowed(*a, value))
		report_fatal_error("D3D: unsupported value %u for %s", value, get_d3d_render_state_name(state));
}

// Tests the stage, then the state, then the value, and last the rule for later stages. On stage 1,
// COLOROP may only be DISABLE, while ALPHAOP may be DISABLE or SELECTARG2; the second is let
// through because set_d3d_default_render_states gives it to every stage.
void check_stage_state(int stage, int state, std::uint32_t value)
{
	if (stage < 0 || stage >= D3D_TEXTURE_STAGES)
		report_fatal_error("D3D: invalid texture stage %d", stage);
	const allowed_values *a = find_allowed(stage_state_values, (int)std::size(stage_state_values), state);
	if (!a)
		report_fatal_error("D3D: unsupported texture stage state %d", state);
	if (!value_allowed(*a, value))
		report_fatal_error("D3D: unsupported value %u for %s on stage %d", value, get_d3d_texture_stage_state_name(state), stage);
	// Only stage 0 draws: the later stages may only be switched off.
	if (stage > 0 && (state == D3DTSS_COLOROP || state == D3DTSS_ALPHAOP) && value != D3DTOP_DISABLE && !(state == D3DTSS_ALPHAOP && value == D3DTOP_SELECTARG2))
		report_fatal_error("D3D: texture stage %d cannot be enabled", stage);
}

// ---- the device's own setters ----
// A state set again to the value it holds was checked when it got it and changes
// nothing: the frame's drawers set the same states tens of thousands of times.
bool render_state_checked[D3D_RENDER_STATE_TABLE_SIZE];
// Kept apart from the values because the value tables start as zeros. Without these flags a first
// set to 0 would look like a repeat and skip its check.
bool stage_state_checked[D3D_TEXTURE_STAGES][D3D_TEXTURE_STAGE_STATE_TABLE_SIZE];

// Skips a repeated value without raising the dirty flag, so redundant sets cost the next draw
// nothing. A new value is checked before it is stored, which keeps rejected values out of the
// table.
void device_set_render_state(int state, std::uint32_t value)
{
	// An out-of-range number must not reach the arrays in the shortcut below. It falls through to
	// check_render_state, which stops on states it has no entry for.
	const bool known = state >= 0 && state < D3D_RENDER_STATE_TABLE_SIZE;
	if (known && render_state_checked[state] && device_render_states[state] == value)
		return;
	check_render_state(state, value);
	device_render_states[state] = value;
	if (known)
		render_state_checked[state] = true;
	device_states_dirty = true;
}

// Works like device_set_render_state except for D3DTSS_ADDRESS, which never takes the shortcut. If
// ADDRESS is set to WRAP, then ADDRESSU to CLAMP, then ADDRESS to WRAP again, the last call
// repeats the stored ADDRESS value but still has to put ADDRESSU back to WRAP.
void device_set_stage_state(int stage, int state, std::uint32_t value)
{
	// The address state sets two others besides.
	const bool known = stage >= 0 && stage < D3D_TEXTURE_STAGES && state >= 0 && state < D3D_TEXTURE_STAGE_STATE_TABLE_SIZE &&
		state != D3DTSS_ADDRESS;
	if (known && stage_state_checked[stage][state] && device_stage_states[stage][state] == value)
		return;
	check_stage_state(stage, state, value);
	if (known)
		stage_state_checked[stage][state] = true;
	device_stage_states[stage][state] = value;
	// The rasterizer state is built from ADDRESSU and ADDRESSV only, so the combined state takes
	// effect through these two copies.
	if (state == D3DTSS_ADDRESS)
	{
		device_stage_states[stage][D3DTSS_ADDRESSU] = value;
		device_stage_states[stage][D3DTSS_ADDRESSV] = value;
	}
	device_states_dirty = true;
}

// Raises the dirty flag even when the same texture is set again, unlike the other two setters. As
// the defaults clear every stage's texture, a newly created device is thus certain to have its
// state sent again. A null texture unbinds and is the only value accepted above stage 0.
void device_set_texture(int stage, d3d_texture *texture)
{
	if (stage < 0 || stage >= D3D_TEXTURE_STAGES)
		report_fatal_error("D3D: invalid texture stage %d", stage);
	if (stage > 0 && texture)
		report_fatal_error("D3D: texture stage %d cannot take a texture", stage);
	device_textures[stage] = texture;
	device_states_dirty = true;
}

std::uint32_t float_bits(float f)
{
	std::uint32_t u;
	std::memcpy(&u, &f, sizeof u);
	return u;
}

// Guards the index into the shadow table, which is written before device_set_render_state makes
// its own check. It tests the range only; a number in range can still be refused later as
// unsupported.
void check_state_number(int state)
{
	if (state < 0 || state >= D3D_RENDER_STATE_TABLE_SIZE)
		report_fatal_error("D3D: render state %d out of range", state);
}

void check_stage_number(int stage, int state)
{
	if (stage < 0 || stage >= D3D_TEXTURE_STAGES || state < 0 || state >= D3D_TEXTURE_STAGE_STATE_TABLE_SIZE)
		report_fatal_error("D3D: texture stage state %d of stage %d out of range", state, stage);
}

// Triangles go before lines, and render_state_held and its two companions depend on that order.
void flush_batches(void)
{
	flush_d3d_triangle_buffer();
	flush_d3d_line_buffer();
}

// Batched primitives need drawing before a state set only when it changes a state. The
// pending lines are drawn then all the same: the triangle batch is drawn before the line
// batch, so triangles batched after a line would be drawn before it.
bool render_state_held(int state, std::uint32_t value)
{
	// True when the set can go ahead without a flush. A state not yet checked counts as a change,
	// and an out-of-range number gives false, leaving the error to the setter that follows.
	return state >= 0 && state < D3D_RENDER_STATE_TABLE_SIZE && render_state_checked[state] && device_render_states[state] == value &&
		line_batch.vertex_count == 0;
}

bool stage_state_held(int stage, int state, std::uint32_t value)
{
	// ADDRESS is never held, for the same reason that it takes no shortcut in
	// device_set_stage_state: it may change ADDRESSU and ADDRESSV while its own value stays the
	// same.
	return stage >= 0 && stage < D3D_TEXTURE_STAGES && state >= 0 && state < D3D_TEXTURE_STAGE_STATE_TABLE_SIZE && state != D3DTSS_ADDRESS &&
		stage_state_checked[stage][state] && device_stage_states[stage][state] == value && line_batch.vertex_count == 0;
}

bool texture_held(int stage, d3d_texture *texture)
{
	return stage >= 0 && stage < D3D_TEXTURE_STAGES && device_textures[stage] == texture && line_batch.vertex_count == 0;
}

// Anything other than the two named operations disables the texture operation, including the 0 of
// a table entry not yet set.
int texture_op(std::uint32_t op)
{
	switch (op)
	{
		case D3DTOP_SELECTARG2: return RASTER_TEXTURE_OP_SELECT_DIFFUSE;
		case D3DTOP_MODULATE: return RASTER_TEXTURE_OP_MODULATE;
		default: return RASTER_TEXTURE_OP_DISABLE;
	}
}

// Falls back to wrapping, which also covers an entry not yet set.
int address_mode(std::uint32_t mode)
{
	switch (mode)
	{
		case D3DTADDRESS_MIRROR: return RASTER_ADDRESS_MIRROR;
		case D3DTADDRESS_CLAMP: return RASTER_ADDRESS_CLAMP;
		default: return RASTER_ADDRESS_WRAP;
	}
}
}

// ---- device ----

const d3d_device_description *get_rasterizer_device_description(void)
{
	// Static, so the returned pointer stays valid for the whole run.
	static const d3d_device_description description =
	{
		true,
		false, false, false,          // system memory only: no hardware slots, every texture its own
		true, false, true, true,
		true, true, true, true,
		0, 0,
	};
	return &description;
}

// Must be called before a device is created. Set before initialise_direct3d, it takes the place of
// the binding to the display; null leaves the device without a surface, which create_d3d_device
// treats as fatal.
void set_d3d_render_target_function(d3d_render_target_function function)
{
	render_target_function = function;
}

int initialise_d3d_system(void)
{
	initialise_direct3d();
	initialise_hardware_textures();
	set_fpu_rounding_chop();
	return 1;
}

// The worker count and the target function are settled before the device is created. The exit
// function can be registered this early because deinitialise_d3d_device does nothing when there is
// no device.
void initialise_direct3d(void)
{
	register_exit_function(deinitialise_d3d_device);
	if (!render_target_function)
		bind_d3d_device_to_display();
	raster_set_worker_count(raster_get_default_worker_count());
	create_d3d_device();
	create_d3d_vertex_buffers();
	register_activate_application_function(d3d_activate_application);
	d3d_state.rebuild_needed = 0;
}

// Returns 0, with the previous target and flags left alone, when the surface cannot be had just
// now; having no target function at all is fatal. The target is stored before the defaults are set
// because they read its depth buffer.
int create_d3d_device(void)
{
	if (!render_target_function)
		report_fatal_error("Unable to get a Direct3D3 driver from the render surface");
	raster_target target;
	if (!render_target_function(&target) || !target.colour)
		return 0;
	device_target = target;
	raster_set_target(&device_target);
	device_exists = true;
	get_d3d_device_capabilities(get_rasterizer_device_description());
	d3d_state.render_target_set_once = 1;
	// Setting the defaults may flush batches, and ready_to_draw drops draws made outside a scene,
	// so the scene counts as open until the defaults are in place.
	in_scene = true;
	set_d3d_default_render_states();
	in_scene = false;
	// device_ready lets a later activation ask for a rebuild; device_active lets frames begin.
	// Losing activation clears only the second.
	d3d_state.device_ready = 1;
	d3d_state.device_active = 1;
	return 1;
}

// The buffers are released here as well because deinitialise_d3d_device returns early when there
// is no device, as after a failed rebuild. New buffers are made only once the device exists.
int rebuild_d3d_device(void)
{
	release_d3d_vertex_buffers();
	deinitialise_d3d_device();
	if (!create_d3d_device())
	{
		// No device yet: try again at the next frame, and draw nothing until then.
		d3d_state.rebuild_needed = 1;
		return 0;
	}
	create_d3d_vertex_buffers();
	d3d_state.rebuild_needed = 0;
	return 1;
}

// May be called repeatedly: the first call takes the device down and later ones return at once.
// The rasterizer is detached from the target, and draws are refused from here on.
void deinitialise_d3d_device(void)
{
	if (!device_exists)
		return;
	release_d3d_vertex_buffers();
	raster_set_target(nullptr);
	device_exists = false;
	in_scene = false;
}

// Goes further than deinitialise_d3d_device: it also forgets the target function, the queue, the
// statistics and the fog. The device state tables keep their values, so the dirty flag is raised
// to have them sent again. A target function must be set before a device can be created after
// this.
void reset_d3d_device(void)
{
	deinitialise_d3d_device();
	render_target_function = nullptr;
	clear_queued_d3d_states();
	d3d_state.device_ready = 0;
	d3d_state.device_active = 0;
	d3d_state.rebuild_needed = 0;
	device_states_dirty = true;
	d3d_state.statistics = {};
	d3d_state.fog_on = 0;
	d3d_state.fog_colour = 0;
	d3d_state.fog_start = d3d_state.fog_end = d3d_state.fog_reference_distance = d3d_state.fog_scale = d3d_state.fog_density = 0.0f;
	d3d_state.constant_fog_value = 0xFF000000;
	set_d3d_hardware_texture_function(nullptr);
}

// Binds the surface at once, outside the frame bracket. A missing surface is fatal here, whereas
// begin_d3d_scene just skips the frame.
void set_d3d_render_target(void)
{
	raster_target target;
	if (!render_target_function || !render_target_function(&target) || !target.colour)
		report_fatal_error("Error setting render target: %s", "no render surface");
	device_target = target;
	raster_set_target(&device_target);
	device_states_dirty = true;
}

void get_d3d_device_capabilities(const d3d_device_description *d)
{
	d3d_state.texture_agp_memory = d->texture_agp_memory;
	d3d_state.texture_video_memory = d->texture_video_memory;
	d3d_state.tlvertex_video_memory = d->tlvertex_video_memory;
	// Without triangle capabilities the flags inside keep the values they had before.
	if (d->has_triangle_caps)
	{
		d3d_state.no_gouraud_alpha_blending = !d->gouraud_alpha_blending;
		d3d_state.square_textures_only = d->square_textures_only;
		d3d_state.trilinear_filtering = d->trilinear;
		d3d_state.mipmapping = d->mipmapping;
		d3d_state.modulate_blending = d->modulate;
		d3d_state.modulate_alpha_blending = d->modulate_alpha;
	}
	d3d_state.textured_lines = d->line_caps && d->textured_line_caps;
	// Must come after the block above, which would otherwise overwrite the 0 with the described
	// trilinear flag.
	if (d->vendor == 0x12D2 && (d->device == 0x18 || d->device == 0x19))
		d3d_state.trilinear_filtering = 0;
}

int find_hardware_d3d_device(void)
{
	// The rasterizer offers every capability searched for, with vertex fog.
	return 1;
}

// Uses the flushing setters, so the shadow tables, the device tables and the permitted-value
// checks all see the defaults. Each value here must therefore be in the permitted lists.
void set_d3d_default_render_states(void)
{
	// Depth testing and depth writing start on only if the bound target has a depth buffer, so
	// device_target must already be filled in.
	int z = device_target.depth ? 1 : 0;
	set_d3d_render_state(D3DRENDERSTATE_LASTPIXEL, 1);
	set_d3d_render_state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
	set_d3d_render_state(D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID);
	set_d3d_render_state(D3DRENDERSTATE_DITHERENABLE, 1);
	set_d3d_render_state(D3DRENDERSTATE_SPECULARENABLE, 0);
	set_d3d_render_state(D3DRENDERSTATE_ANTIALIAS, 0);
	set_d3d_render_state(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
	set_d3d_render_state(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
	set_d3d_render_state(D3DRENDERSTATE_COLORKEYENABLE, 0);
	set_d3d_render_state(D3DRENDERSTATE_ALPHATESTENABLE, 0);
	set_d3d_render_state(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
	set_d3d_render_state(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
	set_d3d_render_state(D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1);
	set_d3d_render_state(D3DRENDERSTATE_TEXTUREMAG, D3DTFG_LINEAR);
	set_d3d_render_state(D3DRENDERSTATE_TEXTUREMIN, D3DTFN_LINEAR);
	set_d3d_render_state(D3DRENDERSTATE_STIPPLEDALPHA, 0);
	set_d3d_render_state(D3DRENDERSTATE_STIPPLEENABLE, 0);
	set_d3d_render_state(D3DRENDERSTATE_MONOENABLE, 0);
	set_d3d_render_state(D3DRENDERSTATE_ROP2, D3DROP2_COPYPEN);
	set_d3d_render_state(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
	set_d3d_render_state(D3DRENDERSTATE_SUBPIXEL, 1);
	set_d3d_render_state(D3DRENDERSTATE_TEXTUREADDRESS, D3DTADDRESS_WRAP);
	set_d3d_render_state(D3DRENDERSTATE_WRAPU, 0);
	set_d3d_render_state(D3DRENDERSTATE_WRAPV, 0);
	set_d3d_render_state(D3DRENDERSTATE_ZVISIBLE, 0);
	set_d3d_render_state(D3DRENDERSTATE_FOGENABLE, 0);
	set_d3d_render_state(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_NONE);
	set_d3d_render_state(D3DRENDERSTATE_FOGCOLOR, 0xFFFFFF);
	set_d3d_render_state_float(D3DRENDERSTATE_FOGTABLESTART, 0.3f);
	set_d3d_render_state_float(D3DRENDERSTATE_FOGTABLEDENSITY, 0.5f);
	set_d3d_render_state_float(D3DRENDERSTATE_FOGTABLEEND, 1.0f);
	set_d3d_render_state(D3DRENDERSTATE_ZENABLE, (std::uint32_t)z);
	set_d3d_render_state(D3DRENDERSTATE_ZWRITEENABLE, (std::uint32_t)z);
	// zbuffer_compare_function must hold LESS, LESSEQUAL or ALWAYS by the time a device is
	// created; any other value is stopped by check_render_state.
	set_d3d_render_state(D3DRENDERSTATE_ZFUNC, (std::uint32_t)d3d_state.zbuffer_compare_function);
	for (int stage = 0; stage < D3D_TEXTURE_STAGES; stage++)
		set_d3d_texture(stage, nullptr);
	for (int stage = 0; stage < D3D_TEXTURE_STAGES; stage++)
	{
		set_d3d_texture_stage_state(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
		set_d3d_texture_stage_state(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
		set_d3d_texture_stage_state(stage, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
		set_d3d_texture_stage_state(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
		set_d3d_texture_stage_state(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
		set_d3d_texture_stage_state(stage, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
		set_d3d_texture_stage_state(stage, D3DTSS_BUMPENVMAT00, 0);
		set_d3d_texture_stage_state(stage, D3DTSS_BUMPENVMAT01, 0);
		set_d3d_texture_stage_state(stage, D3DTSS_BUMPENVMAT10, 0);
		set_d3d_texture_stage_state(stage, D3DTSS_BUMPENVMAT11, 0);
		set_d3d_texture_stage_state(stage, D3DTSS_TEXCOORDINDEX, 0);
		set_d3d_texture_stage_state(stage, D3DTSS_ADDRESS, D3DTADDRESS_WRAP);
		set_d3d_texture_stage_state(stage, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
		set_d3d_texture_stage_state(stage, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
		set_d3d_texture_stage_state(stage, D3DTSS_BORDERCOLOR, 0);
		set_d3d_texture_stage_state(stage, D3DTSS_MAGFILTER, D3DTFG_POINT);
		set_d3d_texture_stage_state(stage, D3DTSS_MINFILTER, D3DTFN_POINT);
		set_d3d_texture_stage_state(stage, D3DTSS_MIPFILTER, D3DTFP_NONE);
		set_d3d_texture_stage_state(stage, D3DTSS_MIPMAPLODBIAS, 0);
		set_d3d_texture_stage_state(stage, D3DTSS_MAXMIPLEVEL, 0);
		set_d3d_texture_stage_state(stage, D3DTSS_MAXANISOTROPY, 1);
		set_d3d_texture_stage_state(stage, D3DTSS_BUMPENVLSCALE, 0);
		set_d3d_texture_stage_state(stage, D3DTSS_BUMPENVLOFFSET, 0);
	}
}

// Only leaves a request: the rebuild itself is done by the next begin_d3d_scene. An activation
// before any device has been made is ignored.
void d3d_activate_application(int active)
{
	if (!active)
		d3d_state.device_active = 0;
	else if (d3d_state.device_ready)
		d3d_state.rebuild_needed = 1;
}

// Returns 0 when nothing can be drawn this frame, and the scene then stays closed. The rebuild
// comes before the test of device_active because a successful rebuild is what sets that flag again
// after an activation.
int begin_d3d_scene(void)
{
	texture_uploads = 0;
	if (d3d_state.rebuild_needed && !rebuild_d3d_device())
		return 0;
	if (!d3d_state.device_active || !device_exists)
		return 0;
	// A flip swaps the back buffer: bind the one to draw into now.
	raster_target target;
	if (!render_target_function || !render_target_function(&target) || !target.colour)
		return 0;
	if (std::memcmp(&target, &device_target, sizeof target) != 0)
	{
		device_target = target;
		raster_set_target(&device_target);
		device_states_dirty = true;
	}
	reset_d3d_vertex_batches();
	in_scene = true;
	begin_d3d_trace_frame(device_target.width, device_target.height);
	return 1;
}

// The order matters. The batches are flushed while the scene is still open, since ready_to_draw
// would drop them afterwards, and before the trace frame ends, so that their draws are recorded in
// it.
int end_d3d_scene(void)
{
	if (!device_exists)
		return 0;
	flush_d3d_triangle_buffer();
	flush_d3d_line_buffer();
	unlock_d3d_vertex_buffers();
	end_d3d_trace_frame();
	raster_finish();
	in_scene = false;
	return 1;
}

void clear_d3d_depth_buffer(void)
{
	if (!device_exists)
		return;
	// Primitives batched so far must be tested against the old depths, so they are drawn before
	// the clear.
	flush_d3d_triangle_buffer();
	flush_d3d_line_buffer();
	if (device_target.depth)
		raster_clear(false, 0, true, 0xFFFF);
}

// ---- state cache ----

void set_d3d_render_state(int state, std::uint32_t value)
{
	// batched primitives are drawn with the states they were added under
	if (!render_state_held(state, value))
		flush_batches();
	// Called even when the value is already held, so the shadow still counts the set;
	// device_set_render_state then drops the repeat.
	set_d3d_render_state_unflushed(state, value);
}

// Float states must come through here or through the unflushed and queued float versions. Passing
// a float to the integer setter would convert it, turning 0.5f into 0.
void set_d3d_render_state_float(int state, float value)
{
	set_d3d_render_state(state, float_bits(value));
}

void set_d3d_texture(int stage, d3d_texture *texture)
{
	if (!texture_held(stage, texture))
		flush_batches();
	set_d3d_texture_unflushed(stage, texture);
}

void set_d3d_texture_stage_state(int stage, int state, std::uint32_t value)
{
	if (!stage_state_held(stage, state, value))
		flush_batches();
	set_d3d_texture_stage_state_unflushed(stage, state, value);
}

// For callers that have dealt with the batches themselves: primitives still waiting will be drawn
// with the new value. The change count goes up on every call, even when the value stays the same.
void set_d3d_render_state_unflushed(int state, std::uint32_t value)
{
	check_state_number(state);
	d3d_state.render_state_shadow[state].value = value;
	d3d_state.render_state_shadow[state].changes++;
	device_set_render_state(state, value);
}

void set_d3d_render_state_float_unflushed(int state, float value)
{
	set_d3d_render_state_unflushed(state, float_bits(value));
}

// The stage is checked here because the shadow is written before device_set_texture makes the same
// test.
void set_d3d_texture_unflushed(int stage, d3d_texture *texture)
{
	if (stage < 0 || stage >= D3D_TEXTURE_STAGES)
		report_fatal_error("D3D: invalid texture stage %d", stage);
	d3d_state.texture_shadow[stage].texture = texture;
	d3d_state.texture_shadow[stage].changes++;
	device_set_texture(stage, texture);
}

void set_d3d_texture_stage_state_unflushed(int stage, int state, std::uint32_t value)
{
	check_stage_number(stage, state);
	d3d_state.texture_stage_state_shadow[stage][state].value = value;
	device_set_stage_state(stage, state, value);
}

std::uint32_t get_d3d_render_state(int state)
{
	check_state_number(state);
	return device_render_states[state];
}

std::uint32_t get_d3d_texture_stage_state(int stage, int state)
{
	check_stage_number(stage, state);
	return device_stage_states[stage][state];
}

d3d_texture *get_d3d_texture(int stage)
{
	return (stage >= 0 && stage < D3D_TEXTURE_STAGES) ? device_textures[stage] : nullptr;
}

// Starts a new set of queued changes. A commit leaves the entries and counts as they are, so
// without this call they are applied again, ahead of newer ones, by the next commit that has
// something pending.
void clear_queued_d3d_states(void)
{
	number_of_queued_render_states = 0;
	number_of_queued_stage_states = 0;
	number_of_queued_textures = 0;
	queued_states_pending = false;
}

// A full queue drops the new entry: the callers' bound was never checked before, and
// writing past it corrupted the other queues.
void queue_d3d_render_state(int state, std::uint32_t value)
{
	// Only the range is checked when queueing. An unsupported state or value is reported at the
	// commit, away from the call that queued it.
	check_state_number(state);
	if (number_of_queued_render_states >= D3D_QUEUED_RENDER_STATES)
	{
		d3d_state.statistics.dropped_queue_entries++;
		return;
	}
	queued_render_states[number_of_queued_render_states++] = {state, value};
	queued_states_pending = true;
}

void queue_d3d_render_state_float(int state, float value)
{
	queue_d3d_render_state(state, float_bits(value));
}

void queue_d3d_texture_stage_state(int stage, int state, std::uint32_t value)
{
	check_stage_number(stage, state);
	if (number_of_queued_stage_states >= D3D_QUEUED_TEXTURE_STAGE_STATES)
	{
		d3d_state.statistics.dropped_queue_entries++;
		return;
	}
	queued_stage_states[number_of_queued_stage_states++] = {stage, state, value};
	queued_states_pending = true;
}

void queue_d3d_texture(int stage, d3d_texture *texture)
{
	if (stage < 0 || stage >= D3D_TEXTURE_STAGES)
		report_fatal_error("D3D: invalid texture stage %d", stage);
	if (number_of_queued_textures >= D3D_QUEUED_TEXTURES)
	{
		d3d_state.statistics.dropped_queue_entries++;
		return;
	}
	queued_textures[number_of_queued_textures++] = {stage, texture};
	queued_states_pending = true;
}

// Applies the queue with at most one flush. Every entry is first compared with the present device
// state, and a single difference flushes the batches before anything is written, so they are drawn
// with the old states throughout. Within each kind the entries are applied in the order queued, so
// the last one for a state wins.
void commit_queued_d3d_states(void)
{
	if (!queued_states_pending)
		return;
	bool held = true;
	for (int i = 0; i < number_of_queued_render_states && held; i++)
		held = render_state_held(queued_render_states[i].state, queued_render_states[i].value);
	for (int i = 0; i < number_of_queued_stage_states && held; i++)
		held = stage_state_held(queued_stage_states[i].stage, queued_stage_states[i].state, queued_stage_states[i].value);
	for (int i = 0; i < number_of_queued_textures && held; i++)
		held = texture_held(queued_textures[i].stage, queued_textures[i].texture);
	if (!held)
		flush_batches();
	for (int i = 0; i < number_of_queued_render_states; i++)
	{
		const queued_render_state &q = queued_render_states[i];
		d3d_state.render_state_shadow[q.state].value = q.value;
		d3d_state.render_state_shadow[q.state].changes++;
		// Goes to the device setter directly, since the flush for the whole queue is already done.
		device_set_render_state(q.state, q.value);
	}
	for (int i = 0; i < number_of_queued_stage_states; i++)
	{
		const queued_stage_state &q = queued_stage_states[i];
		d3d_state.texture_stage_state_shadow[q.stage][q.state].value = q.value;
		d3d_state.texture_stage_state_shadow[q.stage][q.state].changes++;
		device_set_stage_state(q.stage, q.state, q.value);
	}
	for (int i = 0; i < number_of_queued_textures; i++)
	{
		const queued_texture &q = queued_textures[i];
		d3d_state.texture_shadow[q.stage].texture = q.texture;
		d3d_state.texture_shadow[q.stage].changes++;
		device_set_texture(q.stage, q.texture);
	}
	queued_states_pending = false;
}

// Source-alpha blending with depth writes off: translucent faces are still tested against the
// depth buffer but leave it unchanged. Alpha is texture times diffuse. Fog stays off until
// set_d3d_opaque_render_states brings it back.
void set_d3d_translucent_render_states(void)
{
	set_d3d_render_state(D3DRENDERSTATE_ZWRITEENABLE, 0);
	set_d3d_render_state(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
	set_d3d_texture_stage_state(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
	set_d3d_texture_stage_state(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
	set_d3d_texture_stage_state(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
	set_d3d_render_state(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
	set_d3d_render_state(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
	suspend_d3d_fog();
	d3d_state.translucent_mode = 1;
}

// Undoes set_d3d_translucent_render_states. The blend factors are left alone because they are not
// looked at while blending is off. Fog comes back only if fog_on is set.
void set_d3d_opaque_render_states(void)
{
	resume_d3d_fog();
	set_d3d_texture_stage_state(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
	set_d3d_render_state(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
	set_d3d_render_state(D3DRENDERSTATE_ZWRITEENABLE, 1);
	d3d_state.translucent_mode = 0;
}

// Clears the triangle count, so store_d3d_frame_statistics has to run first if the finished
// frame's count is to be kept. The flush count is not touched here; the store clears it after
// copying.
void reset_d3d_frame_statistics(void)
{
	for (auto &s : d3d_state.render_state_shadow)
		s.changes = 0;
	for (auto &s : d3d_state.texture_shadow)
		s.changes = 0;
	for (auto &stage : d3d_state.texture_stage_state_shadow)
		for (auto &s : stage)
			s.changes = 0;
	d3d_state.statistics.triangles = 0;
	d3d_state.statistics.extra = 0;
}

void store_d3d_frame_statistics(void)
{
	d3d_state.statistics.previous_triangles = d3d_state.statistics.triangles;
	d3d_state.statistics.previous_flushes = d3d_state.statistics.flushes;
	d3d_state.statistics.flushes = 0;
}

// Returns null for a state without a name, so the result must be tested before it is printed.
const char *get_d3d_render_state_name(int state)
{
	for (const auto &n : render_state_names)
		if (n.state == state)
			return n.name;
	return nullptr;
}

const char *get_d3d_texture_stage_state_name(int state)
{
	if (state < 1 || state > D3D_TEXTURE_STAGE_STATE_LAST)
		return nullptr;
	return stage_state_names[state];
}

// ---- fog ----

void set_d3d_fog_parameters(int fog_on, std::uint32_t colour, float start, float end)
{
	d3d_state.fog_on = fog_on;
	d3d_state.fog_colour = colour;
	d3d_state.fog_start = start;
	d3d_state.fog_end = end;
	float range = end - start;
	d3d_state.fog_scale = 255.0f / range;
	// Measured from end - 2 x start as the game always has; it sets start 0.
	d3d_state.fog_reference_distance = range - start;
	d3d_state.fog_density = 5.545177444f / end;
	// The fog amount sits in the top byte, and 255 there means no fog. New parameters thus cancel
	// any earlier constant fog.
	d3d_state.constant_fog_value = 0xFF000000;
}

// With fog off, only the enable state is touched. Of the states set here, just the enable and the
// colour are carried into the rasterizer state.
void set_d3d_fog_render_states(void)
{
	if (!d3d_state.fog_on)
	{
		set_d3d_render_state(D3DRENDERSTATE_FOGENABLE, 0);
		return;
	}
	set_d3d_render_state(D3DRENDERSTATE_FOGENABLE, 1);
	set_d3d_render_state(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_NONE);
	set_d3d_render_state_float(D3DRENDERSTATE_FOGTABLESTART, d3d_state.fog_start);
	set_d3d_render_state_float(D3DRENDERSTATE_FOGTABLEEND, d3d_state.fog_end);
	set_d3d_render_state_float(D3DRENDERSTATE_FOGTABLEDENSITY, d3d_state.fog_density);
	// fog_colour has red in its low byte while the render state wants it in the third, so red and
	// blue change places: 0x332211 becomes 0x112233.
	std::uint32_t red = d3d_state.fog_colour & 255, green = (d3d_state.fog_colour >> 8) & 255, blue = (d3d_state.fog_colour >> 16) & 255;
	set_d3d_render_state(D3DRENDERSTATE_FOGCOLOR, red << 16 | green << 8 | blue);
}

void resume_d3d_fog(void)
{
	set_d3d_fog_render_states();
}

void suspend_d3d_fog(void)
{
	set_d3d_render_state(D3DRENDERSTATE_FOGENABLE, 0);
}

// Keeps the low 8 bits and moves them to the top byte: 128 gives 0x80000000, and 256 wraps to 0,
// which is full fog.
void set_d3d_constant_fog_value(int value)
{
	d3d_state.constant_fog_value = (std::uint32_t)(value & 255) << 24;
}

// Linear in depth, from 255 for no fog down to 0 for full fog. With start 0 and end 1000, a depth
// of 500 gives 127.5, while 1200 would give -51 and is clamped to 0. Depths behind the viewer are
// held at 255.
float get_d3d_fog_value(float z)
{
	float v = (d3d_state.fog_reference_distance - z) * d3d_state.fog_scale;
	if (v < 0.0f)
		return 0.0f;
	if (v > 255.0f)
		return 255.0f;
	return v;
}

// ---- drawing ----

void apply_d3d_states_to_rasterizer(void)
{
	// Any number of state sets between two draws ends in one translation here, and none at all if
	// nothing was marked dirty.
	if (!device_states_dirty)
		return;
	const std::uint32_t *rs = device_render_states;
	// Only stage 0 is translated; check_stage_state keeps the later stages from being enabled.
	const std::uint32_t *ts = device_stage_states[0];
	raster_state s;
	s.z_enable = (std::uint8_t)(rs[D3DRENDERSTATE_ZENABLE] != 0);
	s.z_write = (std::uint8_t)(rs[D3DRENDERSTATE_ZWRITEENABLE] != 0);
	switch (rs[D3DRENDERSTATE_ZFUNC])
	{
		case D3DCMP_LESS: s.z_compare = RASTER_COMPARE_LESS; break;
		case D3DCMP_ALWAYS: s.z_compare = RASTER_COMPARE_ALWAYS; break;
		default: s.z_compare = RASTER_COMPARE_LESSEQUAL; break;
	}
	// The permitted lists check each blend factor alone, so a pair such as ONE with INVSRCALPHA
	// gets past the setters and is caught only here. Since this runs at a draw, a mixed pair may
	// exist for a moment while both factors are being changed, and it is ignored altogether when
	// blending is off.
	if (!rs[D3DRENDERSTATE_ALPHABLENDENABLE])
		s.blend = RASTER_BLEND_OFF;
	else if (rs[D3DRENDERSTATE_SRCBLEND] == D3DBLEND_SRCALPHA && rs[D3DRENDERSTATE_DESTBLEND] == D3DBLEND_INVSRCALPHA)
		s.blend = RASTER_BLEND_SRCALPHA_INVSRCALPHA;
	else if (rs[D3DRENDERSTATE_SRCBLEND] == D3DBLEND_ONE && rs[D3DRENDERSTATE_DESTBLEND] == D3DBLEND_ONE)
		s.blend = RASTER_BLEND_ONE_ONE;
	else
		report_fatal_error("D3D: unsupported blend pair %u, %u", rs[D3DRENDERSTATE_SRCBLEND], rs[D3DRENDERSTATE_DESTBLEND]);
	s.shade = (std::uint8_t)(rs[D3DRENDERSTATE_SHADEMODE] == D3DSHADE_FLAT ? RASTER_SHADE_FLAT : RASTER_SHADE_GOURAUD);
	s.cull = (std::uint8_t)(rs[D3DRENDERSTATE_CULLMODE] == D3DCULL_CCW ? RASTER_CULL_CCW : RASTER_CULL_NONE);
	s.colour_op = (std::uint8_t)texture_op(ts[D3DTSS_COLOROP]);
	s.alpha_op = (std::uint8_t)texture_op(ts[D3DTSS_ALPHAOP]);
	s.address_u = (std::uint8_t)address_mode(ts[D3DTSS_ADDRESSU]);
	s.address_v = (std::uint8_t)address_mode(ts[D3DTSS_ADDRESSV]);
	s.mag_filter = (std::uint8_t)(ts[D3DTSS_MAGFILTER] == D3DTFG_LINEAR ? RASTER_FILTER_LINEAR : RASTER_FILTER_POINT);
	s.min_filter = (std::uint8_t)(ts[D3DTSS_MINFILTER] == D3DTFN_LINEAR ? RASTER_FILTER_LINEAR : RASTER_FILTER_POINT);
	s.mip_filter = (std::uint8_t)(ts[D3DTSS_MIPFILTER] == D3DTFP_LINEAR ? RASTER_MIP_FILTER_LINEAR : ts[D3DTSS_MIPFILTER] == D3DTFP_POINT ? RASTER_MIP_FILTER_POINT : RASTER_MIP_FILTER_NONE);
	s.specular_enable = (std::uint8_t)(rs[D3DRENDERSTATE_SPECULARENABLE] != 0);
	s.fog_enable = (std::uint8_t)(rs[D3DRENDERSTATE_FOGENABLE] != 0);
	s.dither_enable = (std::uint8_t)(rs[D3DRENDERSTATE_DITHERENABLE] != 0);
	s.fog_colour = rs[D3DRENDERSTATE_FOGCOLOR] & 0xFFFFFF;
	s.texture = device_textures[0];
	raster_set_state(&s);
	// Cleared only after the rasterizer has the new state; from here on, repeated draws return at
	// the top.
	device_states_dirty = false;
}

// Every draw goes through here. The states are applied before the trace reads them back from the
// rasterizer, so the trace shows what this draw really uses.
static bool ready_to_draw(void)
{
	if (!device_exists || !in_scene)
		return false;
	apply_d3d_states_to_rasterizer();
	record_d3d_trace_state(raster_get_state());
	return true;
}

// Does not flush the batches, unlike the fan, line-list and point-list draws, so it gives no order
// against primitives still waiting. The draw is traced before it is made, and a refused draw
// leaves no trace entry.
void d3d_draw_indexed_triangles(const raster_vertex *vertices, int vertex_count, const std::uint16_t *indices, int index_count)
{
	if (!ready_to_draw())
		return;
	record_d3d_trace_draw(D3D_TRACE_INDEXED_TRIANGLES, vertices, vertex_count, indices, index_count);
	raster_draw_indexed_triangles(vertices, vertex_count, indices, index_count);
}

void d3d_draw_indexed_lines(const raster_vertex *vertices, int vertex_count, const std::uint16_t *indices, int index_count)
{
	if (!ready_to_draw())
		return;
	record_d3d_trace_draw(D3D_TRACE_INDEXED_LINES, vertices, vertex_count, indices, index_count);
	raster_draw_indexed_lines(vertices, vertex_count, indices, index_count);
}

void d3d_draw_triangle_fan(const raster_vertex *vertices, int vertex_count)
{
	// after the primitives batched before it, as a state set before it no longer draws them
	flush_batches();
	if (!ready_to_draw())
		return;
	// There are no indices, so the trace is given null and a count of 0.
	record_d3d_trace_draw(D3D_TRACE_TRIANGLE_FAN, vertices, vertex_count, nullptr, 0);
	raster_draw_triangle_fan(vertices, vertex_count);
}

void d3d_draw_line_list(const raster_vertex *vertices, int vertex_count)
{
	// after the primitives batched before it, as a state set before it no longer draws them
	flush_batches();
	if (!ready_to_draw())
		return;
	record_d3d_trace_draw(D3D_TRACE_LINE_LIST, vertices, vertex_count, nullptr, 0);
	raster_draw_lines(vertices, vertex_count);
}

void d3d_draw_point_list(const raster_vertex *vertices, int vertex_count)
{
	// after the primitives batched before it, as a state set before it no longer draws them
	flush_batches();
	if (!ready_to_draw())
		return;
	record_d3d_trace_draw(D3D_TRACE_POINT_LIST, vertices, vertex_count, nullptr, 0);
	raster_draw_points(vertices, vertex_count);
}
