#pragma once
// Vertex batching: transformed-and-lit vertices collected into an indexed triangle batch
// and an indexed line batch, each with two buffers used in turn, drawn when a batch
// grows past 256 vertices, when a state changes and at the end of the frame.

#include <cstdint>

#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_clip_vertex.h"

// The vertex the rasterizer reads: x, y, z, rhw, diffuse, specular, u, v.
using tl_vertex = raster_vertex;

enum
{
	D3D_BATCH_BUFFER_VERTICES = 576,
	D3D_BATCH_INDICES = 2048,
	D3D_BATCH_FLUSH_VERTICES = 256,
};

struct d3d_vertex_batch
{
	tl_vertex buffers[2][D3D_BATCH_BUFFER_VERTICES];
	int current_buffer;
	tl_vertex *locked_vertices;   // null while unlocked
	int vertex_count;
	std::uint16_t indices[D3D_BATCH_INDICES];
	int index_count;
	int primitives;               // committed in the batch
};

extern d3d_vertex_batch triangle_batch;
extern d3d_vertex_batch line_batch;

struct d3d_batch_statistics
{
	int triangles;
	int vertices;
	int fans;
	int strips;
	int lines;
	int flushes;
};
extern d3d_batch_statistics d3d_batch_statistics_frame;

extern double d3d_zbuffer_constant;
extern std::uint32_t d3d_polygon_colour;

// A system texture is the texture module's record; the device draws it with the
// texture that get_hardware_texture_interface gives, or with what a function set here
// gives instead (null: the texture module's again).
struct system_texture;
using d3d_hardware_texture_function = d3d_texture *(*)(system_texture *texture);
void set_d3d_hardware_texture_function(d3d_hardware_texture_function function);
d3d_texture *get_d3d_hardware_texture(system_texture *texture);

void create_d3d_vertex_buffers(void);
void release_d3d_vertex_buffers(void);
void reset_d3d_vertex_batches(void);
void flush_d3d_triangle_buffer(void);
void flush_d3d_line_buffer(void);
void unlock_d3d_vertex_buffers(void);

tl_vertex *get_d3d_polygon_vertices(const clip_vertex *list, int *vertex_count);
// Room for a fan of n vertices in the triangle batch, as get_d3d_polygon_vertices makes it.
tl_vertex *get_d3d_fan_vertices(int n);
tl_vertex *get_d3d_triangle_vertices(void);
tl_vertex *get_d3d_line_vertices(void);
void commit_d3d_triangle_fan(int vertex_count);
void commit_d3d_triangle_strip(int vertex_count);
void commit_d3d_line(void);
std::uint16_t *get_d3d_triangle_index_list(void);
void draw_d3d_point_list(int count, const tl_vertex *vertices);

// Emitters.
void draw_d3d_flat_line(const clip_vertex *pair, std::uint32_t colour);
void draw_d3d_textured_line(const clip_vertex *pair, system_texture *texture, std::uint32_t colour);
void draw_d3d_gouraud_line(const clip_vertex *pair, float red, float green, float blue);
void draw_d3d_vertex_coloured_line(const clip_vertex *pair);
void draw_d3d_flat_polygon(const clip_vertex *list, std::uint32_t colour, std::uint32_t specular);
void draw_d3d_gouraud_polygon(const clip_vertex *list, float red, float green, float blue);
void draw_d3d_textured_polygon(const clip_vertex *list, std::uint32_t colour, std::uint32_t specular);
void draw_d3d_textured_lit_polygon(const clip_vertex *list);
void draw_d3d_textured_lit_fogged_polygon(const clip_vertex *list, int unused);
void draw_d3d_textured_polygon_constant_fog(const clip_vertex *list, std::uint32_t colour);
void draw_d3d_flat_polygon_current_colour(const clip_vertex *list);
void draw_d3d_textured_polygon_current_colour(const clip_vertex *list, system_texture *texture);
void draw_d3d_alpha_line(const clip_vertex *pair, int red, int green, int blue);
void set_d3d_polygon_colour(float red, float green, float blue, float alpha);
void set_d3d_zbuffer_constant(float value);

// Shading presets.
void set_d3d_untextured_flat_shading(void);
void set_d3d_untextured_gouraud_shading(void);
void set_d3d_textured_flat_shading(system_texture *texture);
void set_d3d_textured_gouraud_shading(system_texture *texture);

// A colour byte from a 0..255 value: truncated, held within 0..255 so that it never
// carries into the next channel.
inline int make_d3d_colour_byte(float value)
{
	if (!(value > 0.0f))
		return 0;
	if (value >= 255.0f)
		return 255;
	return (int)value;
}
