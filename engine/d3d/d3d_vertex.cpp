// Vertex batches, primitive commits and the emitters that turn clipped faces into
// batched vertices.

#include <algorithm>
#include <cmath>

#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/textures.h"
#include "engine/system/fatal.h"

// Collects screen-space vertices into a triangle batch and a line batch and hands them to the
// device as indexed draws. An emitter takes a pointer from one of the get functions, writes its
// vertices there, then calls a commit function, which adds the indices and moves the count on.
// Until that commit the space is not claimed, so a second get returns the same pointer. The get
// functions flush a batch that has grown past the limit, which empties it and swaps its two
// buffers. Emitters and presets also share the device state, the polygon colour and the depth
// constant.
d3d_vertex_batch triangle_batch;
d3d_vertex_batch line_batch;
d3d_batch_statistics d3d_batch_statistics_frame;

double d3d_zbuffer_constant;
std::uint32_t d3d_polygon_colour;

namespace
{
d3d_hardware_texture_function hardware_texture_function;   // not a hook: seam
bool buffers_created;

// Points the batch at its current buffer; a null pointer means unlocked, and the get functions
// lock again on demand.
void lock(d3d_vertex_batch &b)
{
	b.locked_vertices = b.buffers[b.current_buffer];
}

// Empties the batch without drawing it, so vertices still waiting are lost.
void reset(d3d_vertex_batch &b)
{
	b.current_buffer = 0;
	b.vertex_count = 0;
	b.index_count = 0;
	b.primitives = 0;
	lock(b);
}

// Room for one more primitive of n vertices and i indices after the flush test: the
// callers' limit (a primitive of at most 319 vertices) is checked, not trusted.
void check_room(const d3d_vertex_batch &b, int vertices, int indices)
{
	// When each commit follows a get, at most 256 vertices are already waiting. A 319-vertex fan
	// then ends at 575 of 576 vertices, and its 951 indices on top of fewer than 768 stay under
	// 2048.
	if (b.vertex_count + vertices > D3D_BATCH_BUFFER_VERTICES || b.index_count + indices > D3D_BATCH_INDICES)
		report_fatal_error("D3D: primitive of %d vertices does not fit the batch", vertices);
}

// Depth runs opposite to q: with a constant of 1.0, a q of 0.25 gives z 0.75 and a larger q gives
// a smaller z. The subtraction is done in double and narrowed only at the end.
void set_position(tl_vertex &t, const clip_vertex &c)
{
	t.x = c.screen_x;
	t.y = c.screen_y;
	t.rhw = c.q;
	t.z = (float)(d3d_zbuffer_constant - c.q);
}

std::uint32_t scaled_colour(std::uint32_t colour, float red, float green, float blue)
{
	std::uint32_t r = (std::uint32_t)make_d3d_colour_byte(((colour >> 16) & 255) * red);
	std::uint32_t g = (std::uint32_t)make_d3d_colour_byte(((colour >> 8) & 255) * green);
	std::uint32_t b = (std::uint32_t)make_d3d_colour_byte((colour & 255) * blue);
	return r << 16 | g << 8 | b;
}

// Repeats the value in the three colour channels, 0x40 becoming 0x00404040. The top byte stays
// zero so that callers can OR a fog value into it.
std::uint32_t grey(std::uint8_t value)
{
	return (std::uint32_t)value << 16 | (std::uint32_t)value << 8 | value;
}

int count_vertices(const clip_vertex *list)
{
	int n = 0;
	for (const clip_vertex *c = list; c; c = c->next)
		n++;
	return n;
}

// Writes a face's vertices with the colours a kind of emitter gives them.
template <typename colours>
void emit_polygon(const clip_vertex *list, bool textured, colours fill)
{
	// The list is walked once to count, because room must be secured before the first write, and
	// again to fill.
	int n;
	tl_vertex *v = get_d3d_polygon_vertices(list, &n);
	int i = 0;
	for (const clip_vertex *c = list; c; c = c->next, i++)
	{
		set_position(v[i], *c);
		v[i].u = textured ? c->u : 0.0f;
		v[i].v = textured ? c->v : 0.0f;
		// The callback must set both diffuse and specular: the buffers are reused, so a field left
		// alone would keep the value of an older vertex.
		fill(v[i], *c);
	}
	// With fewer than three vertices nothing is committed, and the next primitive overwrites what
	// was written here.
	commit_d3d_triangle_fan(n);
}

template <typename colours>
void emit_line(const clip_vertex *pair, bool textured, colours fill)
{
	tl_vertex *v = get_d3d_line_vertices();
	// The second vertex of the pair goes first.
	const clip_vertex *order[2] = {pair->next, pair};
	for (int i = 0; i < 2; i++)
	{
		set_position(v[i], *order[i]);
		v[i].u = textured ? order[i]->u : 0.0f;
		v[i].v = textured ? order[i]->v : 0.0f;
		fill(v[i], *order[i]);
	}
	commit_d3d_line();
}

// Line emitters call this first, before emit_line reads through the pair and before any device
// state is changed.
void check_pair(const clip_vertex *pair)
{
	if (!pair || !pair->next)
		report_fatal_error("D3D: a line needs two vertices");
}
}

void set_d3d_hardware_texture_function(d3d_hardware_texture_function function)
{
	hardware_texture_function = function;
}

d3d_texture *get_d3d_hardware_texture(system_texture *texture)
{
	if (!texture)
		return nullptr;
	// the texture module's own unless a test draws its textures another way
	return hardware_texture_function ? hardware_texture_function(texture) : get_hardware_texture_interface(texture);
}

void create_d3d_vertex_buffers(void)
{
	buffers_created = true;
	reset(triangle_batch);
	reset(line_batch);
}

// Drops waiting vertices undrawn, unlike unlock_d3d_vertex_buffers, which keeps the counts.
void release_d3d_vertex_buffers(void)
{
	buffers_created = false;
	triangle_batch.locked_vertices = nullptr;
	line_batch.locked_vertices = nullptr;
	triangle_batch.vertex_count = triangle_batch.index_count = 0;
	line_batch.vertex_count = line_batch.index_count = 0;
}

// Begins again with empty batches and zeroed frame counts; the totals in d3d_state.statistics are
// left as they are.
void reset_d3d_vertex_batches(void)
{
	reset(triangle_batch);
	reset(line_batch);
	d3d_batch_statistics_frame = {};
}

static void flush_batch(d3d_vertex_batch &b, bool triangles)
{
	// An empty batch makes no draw call, is not counted as a flush and does not swap buffers.
	if (b.vertex_count == 0)
		return;
	// Read from the buffer itself, not from locked_vertices, so a batch that has been unlocked can
	// still be drawn.
	const tl_vertex *vertices = b.buffers[b.current_buffer];
	if (triangles)
		d3d_draw_indexed_triangles(vertices, b.vertex_count, b.indices, b.index_count);
	else
		d3d_draw_indexed_lines(vertices, b.vertex_count, b.indices, b.index_count);
	d3d_state.statistics.flushes++;
	d3d_batch_statistics_frame.flushes++;
	b.vertex_count = 0;
	b.index_count = 0;
	b.primitives = 0;
	// Toggles between 0 and 1, so new vertices go into the other buffer from the one just drawn.
	// Pointers handed out before the flush no longer belong to the current buffer.
	b.current_buffer ^= 1;
	lock(b);
}

void flush_d3d_triangle_buffer(void)
{
	flush_batch(triangle_batch, true);
}

void flush_d3d_line_buffer(void)
{
	flush_batch(line_batch, false);
}

// Only the pointers are cleared. The next get locks the same buffer again and carries on after the
// vertices already committed.
void unlock_d3d_vertex_buffers(void)
{
	triangle_batch.locked_vertices = nullptr;
	line_batch.locked_vertices = nullptr;
}

tl_vertex *get_d3d_fan_vertices(int n)
{
	if (triangle_batch.vertex_count > D3D_BATCH_FLUSH_VERTICES)
		flush_d3d_triangle_buffer();
	// The max keeps the index count from going negative for lists of zero or one vertex.
	check_room(triangle_batch, n, 3 * std::max(0, n - 2));
	if (!triangle_batch.locked_vertices)
		lock(triangle_batch);
	return triangle_batch.locked_vertices + triangle_batch.vertex_count;
}

tl_vertex *get_d3d_polygon_vertices(const clip_vertex *list, int *vertex_count)
{
	int n = count_vertices(list);
	*vertex_count = n;
	return get_d3d_fan_vertices(n);
}

// The caller does not say how many vertices it will write, so room is checked only when the
// primitive is committed.
tl_vertex *get_d3d_triangle_vertices(void)
{
	if (triangle_batch.vertex_count > D3D_BATCH_FLUSH_VERTICES)
		flush_d3d_triangle_buffer();
	if (!triangle_batch.locked_vertices)
		lock(triangle_batch);
	return triangle_batch.locked_vertices + triangle_batch.vertex_count;
}

tl_vertex *get_d3d_line_vertices(void)
{
	if (line_batch.vertex_count > D3D_BATCH_FLUSH_VERTICES)
		flush_d3d_line_buffer();
	if (!line_batch.locked_vertices)
		lock(line_batch);
	return line_batch.locked_vertices + line_batch.vertex_count;
}

void commit_d3d_triangle_fan(int n)
{
	if (n < 3)
		return;
	d3d_vertex_batch &b = triangle_batch;
	check_room(b, n, 3 * (n - 2));
	int base = b.vertex_count;
	// Every triangle shares the first vertex: four vertices at base 10 give 10,11,12 and 10,12,13.
	for (int j = 1; j <= n - 2; j++)
	{
		b.indices[b.index_count++] = (std::uint16_t)base;
		b.indices[b.index_count++] = (std::uint16_t)(base + j);
		b.indices[b.index_count++] = (std::uint16_t)(base + j + 1);
	}
	b.vertex_count += n;
	b.primitives++;
	d3d_state.statistics.triangles += n - 2;
	d3d_batch_statistics_frame.triangles += n - 2;
	d3d_batch_statistics_frame.vertices += n;
	d3d_batch_statistics_frame.fans++;
}

void commit_d3d_triangle_strip(int n)
{
	if (n < 3)
		return;
	d3d_vertex_batch &b = triangle_batch;
	check_room(b, n, 3 * (n - 2));
	int base = b.vertex_count;
	// Four vertices at base 10 give 10,11,12 and then, with its ends swapped, 13,12,11.
	for (int i = 0; i <= n - 3; i++)
	{
		// Odd triangles are turned round so that every one keeps the same winding.
		int a = base + i, c = base + i + 2;
		if (i & 1)
			std::swap(a, c);
		b.indices[b.index_count++] = (std::uint16_t)a;
		b.indices[b.index_count++] = (std::uint16_t)(base + i + 1);
		b.indices[b.index_count++] = (std::uint16_t)c;
	}
	b.vertex_count += n;
	b.primitives++;
	d3d_state.statistics.triangles += n - 2;
	d3d_batch_statistics_frame.triangles += n - 2;
	d3d_batch_statistics_frame.vertices += n;
	d3d_batch_statistics_frame.strips++;
}

// Indices are taken from the count before it moves on, so the two vertices must be the ones
// written at the pointer from get_d3d_line_vertices.
void commit_d3d_line(void)
{
	d3d_vertex_batch &b = line_batch;
	check_room(b, 2, 2);
	b.indices[b.index_count++] = (std::uint16_t)b.vertex_count;
	b.indices[b.index_count++] = (std::uint16_t)(b.vertex_count + 1);
	b.vertex_count += 2;
	b.primitives++;
	d3d_batch_statistics_frame.vertices += 2;
	d3d_batch_statistics_frame.lines++;
}

std::uint16_t *get_d3d_triangle_index_list(void)
{
	return triangle_batch.indices;
}

// Points bypass the batches, so both are flushed first to keep earlier triangles and lines ahead
// of the points in drawing order.
void draw_d3d_point_list(int count, const tl_vertex *vertices)
{
	flush_d3d_triangle_buffer();
	flush_d3d_line_buffer();
	if (count > 0)
		d3d_draw_point_list(vertices, count);
}

// ---- emitters ----

void draw_d3d_flat_line(const clip_vertex *pair, std::uint32_t colour)
{
	check_pair(pair);
	emit_line(pair, false, [&](tl_vertex &t, const clip_vertex &) { t.diffuse = colour; t.specular = d3d_state.constant_fog_value; });
}

// Binds no texture itself; the line is drawn with whatever texture is set.
void draw_d3d_textured_line(const clip_vertex *pair, system_texture *, std::uint32_t colour)
{
	check_pair(pair);
	emit_line(pair, true, [&](tl_vertex &t, const clip_vertex &) { t.diffuse = colour; t.specular = d3d_state.constant_fog_value; });
}

void draw_d3d_gouraud_line(const clip_vertex *pair, float red, float green, float blue)
{
	check_pair(pair);
	emit_line(pair, false, [&](tl_vertex &t, const clip_vertex &c) {
		t.diffuse = scaled_colour(c.colour, red, green, blue);
		t.specular = d3d_state.constant_fog_value;
	});
}

void draw_d3d_vertex_coloured_line(const clip_vertex *pair)
{
	check_pair(pair);
	emit_line(pair, true, [&](tl_vertex &t, const clip_vertex &c) { t.diffuse = c.colour; t.specular = d3d_state.constant_fog_value; });
}

void draw_d3d_flat_polygon(const clip_vertex *list, std::uint32_t colour, std::uint32_t specular)
{
	emit_polygon(list, false, [&](tl_vertex &t, const clip_vertex &) { t.diffuse = colour; t.specular = specular; });
}

void draw_d3d_gouraud_polygon(const clip_vertex *list, float red, float green, float blue)
{
	emit_polygon(list, false, [&](tl_vertex &t, const clip_vertex &c) {
		t.diffuse = scaled_colour(c.colour, red, green, blue);
		t.specular = d3d_state.constant_fog_value;
	});
}

void draw_d3d_textured_polygon(const clip_vertex *list, std::uint32_t colour, std::uint32_t specular)
{
	emit_polygon(list, true, [&](tl_vertex &t, const clip_vertex &) { t.diffuse = colour; t.specular = specular; });
}

void draw_d3d_textured_lit_polygon(const clip_vertex *list)
{
	emit_polygon(list, true, [&](tl_vertex &t, const clip_vertex &c) {
		t.diffuse = c.colour;
		// The top byte of specular carries the fog, here the constant one for all vertices, while
		// the lower three bytes carry the vertex's grey highlight.
		t.specular = (d3d_state.constant_fog_value & 0xFF000000) | grey(c.specular);
	});
}

// Differs from the plain lit polygon in taking fog from each vertex instead of from the constant
// fog value.
void draw_d3d_textured_lit_fogged_polygon(const clip_vertex *list, int)
{
	emit_polygon(list, true, [&](tl_vertex &t, const clip_vertex &c) {
		t.diffuse = c.colour;
		t.specular = (std::uint32_t)c.fog << 24 | grey(c.specular);
	});
}

void draw_d3d_textured_polygon_constant_fog(const clip_vertex *list, std::uint32_t colour)
{
	emit_polygon(list, true, [&](tl_vertex &t, const clip_vertex &) { t.diffuse = colour; t.specular = d3d_state.constant_fog_value; });
}

void draw_d3d_flat_polygon_current_colour(const clip_vertex *list)
{
	// State is set before any vertices are fetched, because a state change can flush the batch and
	// swap buffers, which would leave an earlier pointer in the wrong one.
	set_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
	set_d3d_texture(0, nullptr);
	set_d3d_render_state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
	emit_polygon(list, false, [&](tl_vertex &t, const clip_vertex &) { t.diffuse = d3d_polygon_colour; t.specular = d3d_state.constant_fog_value; });
}

// Leaves the stage's colour operation alone, so how texture and colour combine is up to the state
// set earlier.
void draw_d3d_textured_polygon_current_colour(const clip_vertex *list, system_texture *texture)
{
	set_d3d_texture(0, get_d3d_hardware_texture(texture));
	set_d3d_render_state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
	emit_polygon(list, true, [&](tl_vertex &t, const clip_vertex &) { t.diffuse = d3d_polygon_colour; t.specular = d3d_state.constant_fog_value; });
}

void draw_d3d_alpha_line(const clip_vertex *pair, int red, int green, int blue)
{
	check_pair(pair);
	// Gouraud shading lets the alpha of the two ends blend along the line. Selecting the diffuse
	// argument for colour and alpha keeps any texture out of the result.
	set_d3d_render_state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
	set_d3d_render_state(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
	set_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
	set_d3d_texture_stage_state(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
	set_d3d_texture_stage_state(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
	set_d3d_texture_stage_state(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
	set_d3d_texture_stage_state(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
	set_d3d_texture(1, nullptr);
	std::uint32_t rgb = (std::uint32_t)std::clamp(red, 0, 255) << 16 | (std::uint32_t)std::clamp(green, 0, 255) << 8 | (std::uint32_t)std::clamp(blue, 0, 255);
	emit_line(pair, false, [&](tl_vertex &t, const clip_vertex &c) {
		// Alpha comes from each vertex, while the clamped colour is shared by both ends.
		t.diffuse = (c.colour & 0xFF000000) | rgb;
		t.specular = d3d_state.constant_fog_value;
	});
	// The line may still be waiting in the batch here, so its blending relies on state changes
	// drawing what is batched. These calls switch the features off and do not bring back the
	// caller's earlier settings; shading stays Gouraud.
	set_d3d_render_state(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
	set_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
	set_d3d_texture(0, nullptr);
	set_d3d_texture_stage_state(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

// Components run from 0 to 255, not 0 to 1: red 255, green 128, blue 0 and alpha 255 pack to
// 0xFFFF8000.
void set_d3d_polygon_colour(float red, float green, float blue, float alpha)
{
	d3d_polygon_colour = (std::uint32_t)make_d3d_colour_byte(alpha) << 24 | (std::uint32_t)make_d3d_colour_byte(red) << 16 |
		(std::uint32_t)make_d3d_colour_byte(green) << 8 | (std::uint32_t)make_d3d_colour_byte(blue);
}

// Affects only vertices emitted afterwards; those already batched keep the depth they were given.
void set_d3d_zbuffer_constant(float value)
{
	d3d_zbuffer_constant = value;
}

// ---- shading presets ----

void set_d3d_untextured_flat_shading(void)
{
	set_d3d_texture(0, nullptr);
	set_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
	set_d3d_render_state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
}

void set_d3d_untextured_gouraud_shading(void)
{
	set_d3d_texture(0, nullptr);
	set_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
	set_d3d_render_state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
}

// Modulate multiplies the texture by the vertex colour, so a white diffuse shows the texture
// unchanged.
void set_d3d_textured_flat_shading(system_texture *texture)
{
	set_d3d_texture(0, get_d3d_hardware_texture(texture));
	set_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
	set_d3d_render_state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
}

void set_d3d_textured_gouraud_shading(system_texture *texture)
{
	set_d3d_texture(0, get_d3d_hardware_texture(texture));
	set_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
	set_d3d_render_state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
}
