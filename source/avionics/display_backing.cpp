/*
 * Draws a black, partly transparent rectangle straight in screen coordinates, in a 3D frame of its
 * own, then sets the Z function and culling back for whatever is drawn next.
 */
#include "source/avionics/display_backing.h"

#include <cstdint>

#include "engine/3d/3d_frame.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_vertex.h"

void draw_display_backing(float left, float top, float width, float height)
{
	if (!begin_3d_frame())
		return;
	set_d3d_translucent_render_states();
	// The scene's depth values must not hide any part of the rectangle.
	set_d3d_render_state(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
	set_d3d_render_state(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
	set_d3d_texture(0, nullptr);
	// No texture is bound, so colour and alpha are both taken from the vertices.
	set_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
	set_d3d_texture_stage_state(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
	set_d3d_texture_stage_state(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
	set_d3d_texture_stage_state(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
	// Alpha 64 of 255 over black, about a quarter opaque.
	const std::uint32_t diffuse = 64u << 24;
	// The corners run around the edge, as a fan needs: four points make two triangles that share
	// the first corner.
	const float corners[4][2] = {{left, top}, {left + width, top}, {left + width, top + height}, {left, top + height}};
	tl_vertex fan[4];
	for (int i = 0; i < 4; i++)
		fan[i] = {corners[i][0], corners[i][1], 0.5f, 0.5f, diffuse, 0xFF000000u, 0.0f, 0.0f};
	apply_d3d_states_to_rasterizer();
	d3d_draw_triangle_fan(fan, 4);
	set_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
	set_d3d_texture_stage_state(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
	set_d3d_opaque_render_states();
	// the Z function the frame had before
	set_d3d_render_state(D3DRENDERSTATE_ZFUNC, (std::uint32_t)d3d_state.zbuffer_compare_function);
	set_d3d_render_state(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
	end_3d_frame();
}
