// The device: default states, the shadow tables, the deferred queue, the presets, fog,
// the rebuild after activation and the states it refuses.

#include <cmath>
#include <cstring>

#include "engine/graphics/textures.h"
#include "tests/d3d/d3d_fixture.h"
#include "tests/support/test_support.h"

TEST_F(device_test, default_states)
{
	EXPECT_EQ(get_d3d_render_state(D3DRENDERSTATE_ZFUNC), (std::uint32_t)D3DCMP_LESSEQUAL);
	EXPECT_EQ(get_d3d_render_state(D3DRENDERSTATE_ZENABLE), 1u);
	EXPECT_EQ(get_d3d_render_state(D3DRENDERSTATE_SHADEMODE), (std::uint32_t)D3DSHADE_FLAT);
	EXPECT_EQ(get_d3d_render_state(D3DRENDERSTATE_FOGCOLOR), 0xFFFFFFu);
	float start;
	std::uint32_t bits = d3d_state.render_state_shadow[D3DRENDERSTATE_FOGTABLESTART].value;
	// The shadow table keeps a float state as its raw bits, so they are copied into a float and
	// not converted.
	std::memcpy(&start, &bits, 4);
	EXPECT_FLOAT_EQ(start, 0.3f);
	EXPECT_EQ(d3d_state.render_state_shadow[D3DRENDERSTATE_ALPHABLENDENABLE].value, 0u);
	for (int stage = 0; stage < D3D_TEXTURE_STAGES; stage++)
	{
		EXPECT_EQ(get_d3d_texture_stage_state(stage, D3DTSS_COLOROP), (std::uint32_t)D3DTOP_DISABLE);
		EXPECT_EQ(get_d3d_texture_stage_state(stage, D3DTSS_ALPHAOP), (std::uint32_t)D3DTOP_SELECTARG2);
		EXPECT_EQ(get_d3d_texture_stage_state(stage, D3DTSS_MAXANISOTROPY), 1u);
		EXPECT_EQ(get_d3d_texture(stage), nullptr);
	}
	EXPECT_EQ(d3d_state.trilinear_filtering, 1);
	EXPECT_EQ(d3d_state.texture_video_memory, 0);
}

TEST_F(device_test, default_depth_states_follow_the_z_buffer)
{
	// The fixture has already made a device with a depth buffer, so it is taken down and made
	// again over a target without one.
	deinitialise_d3d_device();
	target.depth = nullptr;
	ASSERT_EQ(create_d3d_device(), 1);
	EXPECT_EQ(get_d3d_render_state(D3DRENDERSTATE_ZENABLE), 0u);
	EXPECT_EQ(get_d3d_render_state(D3DRENDERSTATE_ZWRITEENABLE), 0u);
}

TEST_F(device_test, setters_count_changes_and_stage_states_do_not)
{
	// Zeroes the change counts, which setting the default states may have raised.
	reset_d3d_frame_statistics();
	set_d3d_render_state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
	set_d3d_render_state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);   // repeats are sent again
	set_d3d_texture_stage_state(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
	set_d3d_texture(0, nullptr);
	EXPECT_EQ(d3d_state.render_state_shadow[D3DRENDERSTATE_SHADEMODE].changes, 2u);
	EXPECT_EQ(d3d_state.texture_stage_state_shadow[0][D3DTSS_MAGFILTER].value, (std::uint32_t)D3DTFG_LINEAR);
	// Setting a stage state updates its value and leaves its count at 0, unlike render states and
	// textures.
	EXPECT_EQ(d3d_state.texture_stage_state_shadow[0][D3DTSS_MAGFILTER].changes, 0u);
	EXPECT_EQ(d3d_state.texture_shadow[0].changes, 1u);
}

TEST_F(device_test, address_sets_both_directions)
{
	set_d3d_texture_stage_state(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
	EXPECT_EQ(get_d3d_texture_stage_state(0, D3DTSS_ADDRESSU), (std::uint32_t)D3DTADDRESS_CLAMP);
	EXPECT_EQ(get_d3d_texture_stage_state(0, D3DTSS_ADDRESSV), (std::uint32_t)D3DTADDRESS_CLAMP);
}

// Queued states stay out of the shadow tables until the commit sends them. The commit leaves
// nothing pending but keeps the entries, so it takes clear_queued_d3d_states to forget them; this
// is why the queue tests clear first and last.
TEST_F(device_test, deferred_queue_commits_once)
{
	clear_queued_d3d_states();
	reset_d3d_frame_statistics();
	queue_d3d_render_state(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
	queue_d3d_texture_stage_state(0, D3DTSS_MIPFILTER, D3DTFP_LINEAR);
	queue_d3d_render_state_float(D3DRENDERSTATE_FOGTABLEEND, 2.0f);
	EXPECT_EQ(get_d3d_render_state(D3DRENDERSTATE_CULLMODE), (std::uint32_t)D3DCULL_NONE);   // not before the commit
	commit_queued_d3d_states();
	EXPECT_EQ(get_d3d_render_state(D3DRENDERSTATE_CULLMODE), (std::uint32_t)D3DCULL_CCW);
	EXPECT_EQ(get_d3d_texture_stage_state(0, D3DTSS_MIPFILTER), (std::uint32_t)D3DTFP_LINEAR);
	EXPECT_EQ(d3d_state.render_state_shadow[D3DRENDERSTATE_FOGTABLEEND].value, 0x40000000u);
	EXPECT_EQ(d3d_state.render_state_shadow[D3DRENDERSTATE_CULLMODE].changes, 1u);
	commit_queued_d3d_states();   // nothing pending: nothing sent
	EXPECT_EQ(d3d_state.render_state_shadow[D3DRENDERSTATE_CULLMODE].changes, 1u);

	// Without a clear, the next commit applies the older entries again with the new.
	set_d3d_render_state(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
	// One new entry makes the queue pending again, and the commit then replays the old CULLMODE
	// entry too, overriding the NONE set directly just before.
	queue_d3d_render_state(D3DRENDERSTATE_SPECULARENABLE, 1);
	commit_queued_d3d_states();
	EXPECT_EQ(get_d3d_render_state(D3DRENDERSTATE_CULLMODE), (std::uint32_t)D3DCULL_CCW);
	EXPECT_EQ(get_d3d_render_state(D3DRENDERSTATE_SPECULARENABLE), 1u);
	clear_queued_d3d_states();
}

// Each queue has its own capacity. One render state, two textures and one stage state too many
// give 4 drops. The entry that goes missing is the newest: SHADEMODE was queued as FLAT last and
// still commits as GOURAUD.
TEST_F(device_test, full_queue_drops_and_counts)
{
	clear_queued_d3d_states();
	for (int i = 0; i < D3D_QUEUED_RENDER_STATES; i++)
		queue_d3d_render_state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
	queue_d3d_render_state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
	for (int i = 0; i < D3D_QUEUED_TEXTURES + 2; i++)
		queue_d3d_texture(0, nullptr);
	for (int i = 0; i < D3D_QUEUED_TEXTURE_STAGE_STATES + 1; i++)
		queue_d3d_texture_stage_state(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
	EXPECT_EQ(d3d_state.statistics.dropped_queue_entries, 1 + 2 + 1);
	commit_queued_d3d_states();
	EXPECT_EQ(get_d3d_render_state(D3DRENDERSTATE_SHADEMODE), (std::uint32_t)D3DSHADE_GOURAUD);
	clear_queued_d3d_states();
}

TEST_F(device_test, translucent_and_opaque_presets)
{
	// The fog colour is given with red in its lowest byte: 0x00FF8040 is red 0x40, green 0x80,
	// blue 0xFF, which the render state takes as 0x4080FF.
	set_d3d_fog_parameters(1, 0x00FF8040, 0.0f, 1000.0f);
	set_d3d_translucent_render_states();
	EXPECT_EQ(get_d3d_render_state(D3DRENDERSTATE_ZWRITEENABLE), 0u);
	EXPECT_EQ(get_d3d_render_state(D3DRENDERSTATE_ALPHABLENDENABLE), 1u);
	EXPECT_EQ(get_d3d_render_state(D3DRENDERSTATE_FOGENABLE), 0u);
	EXPECT_EQ(get_d3d_texture_stage_state(0, D3DTSS_ALPHAOP), (std::uint32_t)D3DTOP_MODULATE);
	EXPECT_EQ(get_d3d_render_state(D3DRENDERSTATE_SRCBLEND), (std::uint32_t)D3DBLEND_SRCALPHA);
	EXPECT_EQ(d3d_state.translucent_mode, 1);
	set_d3d_opaque_render_states();
	EXPECT_EQ(get_d3d_render_state(D3DRENDERSTATE_ZWRITEENABLE), 1u);
	EXPECT_EQ(get_d3d_render_state(D3DRENDERSTATE_ALPHABLENDENABLE), 0u);
	EXPECT_EQ(get_d3d_render_state(D3DRENDERSTATE_FOGENABLE), 1u);
	EXPECT_EQ(get_d3d_render_state(D3DRENDERSTATE_FOGCOLOR), 0x4080FFu);   // red << 16 | green << 8 | blue
	EXPECT_EQ(get_d3d_texture_stage_state(0, D3DTSS_ALPHAOP), (std::uint32_t)D3DTOP_DISABLE);
	EXPECT_EQ(d3d_state.translucent_mode, 0);
}

TEST_F(device_test, fog_values)
{
	// The rows fit 255 x (end - 2 x start - z) / (end - start). For start 100, end 1000 and z 0
	// that is 255 x 800 / 900 = 226.67; at z 900 it is 255 x -100 / 900 = -28.3, which the float
	// form holds at 0 and the integer form cuts to -28.
	struct { float start, end, z, value; int integer; } cases[] = {
		{0.0f, 1000.0f, 500.0f, 127.5f, 127},
		{100.0f, 1000.0f, 800.0f, 0.0f, 0},          // the reference distance is end - 2 x start
		{100.0f, 1000.0f, 0.0f, 226.6667f, 226},
		{100.0f, 1000.0f, 900.0f, 0.0f, -28},        // beyond the reference: 0, the integer unclamped
		{0.0f, 1000.0f, -1000.0f, 255.0f, 510},      // above 255: held, the integer unclamped
	};
	for (auto c : cases)
	{
		set_d3d_fog_parameters(1, 0, c.start, c.end);
		EXPECT_NEAR(get_d3d_fog_value(c.z), c.value, 0.01f) << c.start << " " << c.z;
		EXPECT_EQ(get_d3d_fog_value_integer(c.z), c.integer) << c.start << " " << c.z;
	}
	EXPECT_FLOAT_EQ(d3d_state.fog_density, 5.545177444f / 1000.0f);
	EXPECT_EQ(d3d_state.constant_fog_value, 0xFF000000u);
	set_d3d_constant_fog_value(0x40);
	EXPECT_EQ(d3d_state.constant_fog_value, 0x40000000u);
}

// After reactivation begin_d3d_scene has to rebuild the device first. While the display gives no
// target the rebuild fails, the scene returns 0 and rebuild_needed stays raised, so a later frame
// tries again. The first success clears it, and that same scene can draw.
TEST_F(device_test, rebuild_waits_for_a_device)
{
	ASSERT_EQ(begin_d3d_scene(), 1);
	ASSERT_EQ(end_d3d_scene(), 1);
	d3d_activate_application(0);
	EXPECT_EQ(begin_d3d_scene(), 0);   // inactive: the frame is skipped
	target_available = false;          // the display has no surfaces yet
	d3d_activate_application(1);
	EXPECT_EQ(begin_d3d_scene(), 0);
	EXPECT_EQ(d3d_state.rebuild_needed.load(), 1);
	EXPECT_EQ(begin_d3d_scene(), 0);
	target_available = true;
	ASSERT_EQ(begin_d3d_scene(), 1);
	EXPECT_EQ(d3d_state.rebuild_needed.load(), 0);
	clip_face face({{0, 0}, {64, 0}, {64, 48}, {0, 48}});
	draw_d3d_flat_polygon(face.list(), 0xFF00FF00, 0xFF000000);
	ASSERT_EQ(end_d3d_scene(), 1);
	EXPECT_EQ(pixel(10, 10), 0x07E0);
}

TEST_F(device_test, a_scene_starts_with_no_texture_uploads_counted)
{
	// A stale count from an earlier frame, which begin_d3d_scene must zero even when it returns 0.
	texture_uploads = 7;   // the frame before
	ASSERT_EQ(begin_d3d_scene(), 1);
	EXPECT_EQ(texture_uploads, 0);
	ASSERT_EQ(end_d3d_scene(), 1);
	// also when the frame is skipped
	texture_uploads = 3;
	d3d_activate_application(0);
	EXPECT_EQ(begin_d3d_scene(), 0);
	EXPECT_EQ(texture_uploads, 0);
	d3d_activate_application(1);
}

TEST_F(device_test, unsupported_states_are_fatal)
{
	// also after the state was set, and set again to the value it holds
	for (int i = 0; i < 2; i++)
	{
		// Both are accepted values. Setting them twice makes sure the checks below still run once
		// the shadow table holds a good value.
		set_d3d_render_state(D3DRENDERSTATE_ZFUNC, D3DCMP_LESS);
		set_d3d_texture_stage_state(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
	}
	EXPECT_FATAL(set_d3d_render_state(D3DRENDERSTATE_ZFUNC, 7), "D3DRENDERSTATE_ZFUNC");
	EXPECT_FATAL(set_d3d_render_state(42, 0), "unsupported render state 42");
	EXPECT_FATAL(set_d3d_render_state(300, 0), "out of range");
	EXPECT_FATAL(set_d3d_render_state(D3DRENDERSTATE_FOGTABLEMODE, 3), "FOGTABLEMODE");
	EXPECT_FATAL(set_d3d_texture_stage_state(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE), "D3DTSS_COLORARG1");
	EXPECT_FATAL(set_d3d_texture_stage_state(1, D3DTSS_COLOROP, D3DTOP_MODULATE), "stage 1");
	EXPECT_FATAL(set_d3d_texture_stage_state(8, D3DTSS_COLOROP, D3DTOP_DISABLE), "out of range");
	int dummy = 0;
	EXPECT_FATAL(set_d3d_texture(1, reinterpret_cast<d3d_texture *>(&dummy)), "stage 1");
	// A blend pair the game never uses is refused when it would draw.
	set_d3d_render_state(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
	// Setting the state is accepted, because a blend pair can only be judged once both halves and
	// the blend enable are known; the refusal comes when end_d3d_scene flushes the polygon.
	set_d3d_render_state(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
	ASSERT_EQ(begin_d3d_scene(), 1);
	clip_face face({{0, 0}, {8, 0}, {0, 8}});
	draw_d3d_flat_polygon(face.list(), 0xFFFFFFFF, 0xFF000000);
	EXPECT_FATAL(end_d3d_scene(), "blend pair");
	// The refused polygon has to be thrown away and a supported source blend restored, or the
	// closing end_d3d_scene could fail the same way.
	reset_d3d_vertex_batches();
	set_d3d_render_state(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
	end_d3d_scene();
}

// Stage state names lie between 1 and 23, and render states have gaps such as 42. A number without
// a name gives null, so callers must test for it before printing.
TEST_F(device_test, state_names)
{
	EXPECT_EQ(get_d3d_render_state_name(42), nullptr);
	EXPECT_STREQ(get_d3d_render_state_name(D3DRENDERSTATE_ZFUNC), "D3DRENDERSTATE_ZFUNC");
	EXPECT_STREQ(get_d3d_render_state_name(7), "D3DRENDERSTATE_ZENABLE");
	EXPECT_STREQ(get_d3d_texture_stage_state_name(1), "D3DTSS_COLOROP");
	EXPECT_STREQ(get_d3d_texture_stage_state_name(23), "D3DTSS_BUMPENVLOFFSET");
	EXPECT_EQ(get_d3d_texture_stage_state_name(24), nullptr);
	EXPECT_EQ(get_d3d_texture_stage_state_name(0), nullptr);
}

TEST_F(device_test, capabilities_from_a_description)
{
	d3d_device_description d = *get_rasterizer_device_description();
	d.has_triangle_caps = false;
	d.trilinear = false;
	// Set by hand so that the check can tell a flag left alone from one written from the
	// description, where trilinear is false.
	d3d_state.trilinear_filtering = 1;
	get_d3d_device_capabilities(&d);
	EXPECT_EQ(d3d_state.trilinear_filtering, 1);   // triangle flags kept without triangle caps
	d = *get_rasterizer_device_description();
	// Only these two ids differ from the rasterizer's own description, and they are enough to turn
	// trilinear filtering off.
	d.vendor = 0x12D2;
	d.device = 0x18;
	get_d3d_device_capabilities(&d);
	EXPECT_EQ(d3d_state.trilinear_filtering, 0);
	// Puts the shared device state back to the rasterizer's own capabilities.
	get_d3d_device_capabilities(get_rasterizer_device_description());
}
