#pragma once
// The software rasterizer: the machine's 3D card. It draws pre-transformed vertices into
// a 565 colour buffer with a 16-bit depth buffer. Drawing is deferred: primitives are
// recorded with the state in force and binned into screen tiles; raster_finish draws
// every tile (on the worker pool) and returns when the pixels are in memory.
// All calls come from one thread (the application thread); workers never call out.
//
// The application thread records each primitive with its state block and the 128 x 128
// tiles it touches, a chunk of submissions at a time; each full chunk goes to the worker
// pool at once, which sets its triangles up and bins it while the application goes on
// (edges, with their exact integer steps, and planes are worked out once there).
// raster_finish does the last chunk, then draws tile by tile, the busiest tiles first,
// each tile its primitives in submission order, so the pixels never depend on the number
// of workers. With several workers the tiles are also drawn part way while the caller
// records: every few chunks the workers draw each tile up to the chunks binned so far, and
// the finish draws what came after.
// Where 1/w hardly changes across a triangle its values are stepped in fixed point
// straight across it (affine); otherwise each row is divided at the ends of segments
// aligned to the screen: 16 pixels, 8 where 1/w changes fast along rows, up to a tile's
// width where it hardly does (ground seen at a slant).
//
// The pixel pipeline (raster_span_body.h) draws a group of pixels at a time: eight in
// 128-bit registers, sixteen in 256-bit ones where the machine has AVX2. Depth and texel
// positions are stepped exactly in 32-bit lanes; colours, fog and alpha in 16-bit lanes
// as 8.8, their steps cut towards zero so that no pixel passes the ends of its run; all
// lanes are kept from group to group rather than made again. Texels come out of the
// gather times 257 and meet the 8.8 colours in one high multiply (about t c / 255, exact
// at both ends); point samples of a wrapped power-of-two level are read a group ahead,
// which hides the loads' latency behind the group before. One function per texel kind,
// shading, fog, blend and depth test; the rest (depth function, depth write, stage use,
// specular, dither) is chosen by masks and flags. It is compiled twice, generic SSE2 and
// AVX2 (picked at run time), and both builds make the same integers: a pixel's values
// never depend on the group it falls in. Textures keep their 16-bit texels, an expanded
// ARGB copy (made at the first change or use) and, for power-of-two levels, rows padded
// with their first texel so a wrapped bilinear sample reads both texels of a row with one
// load.

#include <cstdint>

// Where pixels go. Pitches are in bytes. The depth buffer may be null (no depth test).
struct raster_target
{
	std::uint16_t *colour;
	int colour_pitch;
	std::uint16_t *depth;
	int depth_pitch;
	int width;
	int height;
};

// Same layout as the 3D device's tl_vertex.
struct raster_vertex
{
	float x, y;            // screen pixels, pixel centres at integers
	float z;               // depth 0..1, quantised to 1/65536 steps
	float rhw;             // 1 / view depth
	std::uint32_t diffuse; // 0xAARRGGBB
	std::uint32_t specular;// fog factor in the top byte (255 = none), highlight in RGB
	float u, v;
};

enum raster_texel_format
{
	RASTER_TEXEL_565,
	RASTER_TEXEL_1555,
	RASTER_TEXEL_4444,
	NUM_RASTER_TEXEL_FORMATS
};
extern const char *raster_texel_format_names[NUM_RASTER_TEXEL_FORMATS + 1];

enum raster_compare
{
	RASTER_COMPARE_LESS,
	RASTER_COMPARE_LESSEQUAL,
	RASTER_COMPARE_ALWAYS,
	NUM_RASTER_COMPARES
};
extern const char *raster_compare_names[NUM_RASTER_COMPARES + 1];

enum raster_blend
{
	RASTER_BLEND_OFF,
	RASTER_BLEND_SRCALPHA_INVSRCALPHA,
	RASTER_BLEND_ONE_ONE,
	NUM_RASTER_BLENDS
};
extern const char *raster_blend_names[NUM_RASTER_BLENDS + 1];

enum raster_shade
{
	RASTER_SHADE_FLAT,
	RASTER_SHADE_GOURAUD,
	NUM_RASTER_SHADES
};
extern const char *raster_shade_names[NUM_RASTER_SHADES + 1];

enum raster_cull
{
	RASTER_CULL_NONE,
	RASTER_CULL_CCW,
	NUM_RASTER_CULLS
};
extern const char *raster_cull_names[NUM_RASTER_CULLS + 1];

// Stage 0 colour and alpha operations.
enum raster_texture_op
{
	RASTER_TEXTURE_OP_DISABLE,
	RASTER_TEXTURE_OP_SELECT_DIFFUSE,
	RASTER_TEXTURE_OP_MODULATE,
	NUM_RASTER_TEXTURE_OPS
};
extern const char *raster_texture_op_names[NUM_RASTER_TEXTURE_OPS + 1];

enum raster_address
{
	RASTER_ADDRESS_WRAP,
	RASTER_ADDRESS_MIRROR,
	RASTER_ADDRESS_CLAMP,
	NUM_RASTER_ADDRESSES
};
extern const char *raster_address_names[NUM_RASTER_ADDRESSES + 1];

enum raster_filter
{
	RASTER_FILTER_POINT,
	RASTER_FILTER_LINEAR,
	NUM_RASTER_FILTERS
};
extern const char *raster_filter_names[NUM_RASTER_FILTERS + 1];

enum raster_mip_filter
{
	RASTER_MIP_FILTER_NONE,
	RASTER_MIP_FILTER_POINT,
	RASTER_MIP_FILTER_LINEAR,
	NUM_RASTER_MIP_FILTERS
};
extern const char *raster_mip_filter_names[NUM_RASTER_MIP_FILTERS + 1];

struct raster_texture;

// Everything that decides how a primitive is drawn. Values outside the enumerations
// are fatal at raster_set_state.
struct raster_state
{
	std::uint8_t z_enable = 0;
	std::uint8_t z_write = 0;
	std::uint8_t z_compare = RASTER_COMPARE_LESSEQUAL;
	std::uint8_t blend = RASTER_BLEND_OFF;
	std::uint8_t shade = RASTER_SHADE_GOURAUD;
	std::uint8_t cull = RASTER_CULL_NONE;
	std::uint8_t colour_op = RASTER_TEXTURE_OP_DISABLE;
	std::uint8_t alpha_op = RASTER_TEXTURE_OP_DISABLE;
	std::uint8_t address_u = RASTER_ADDRESS_WRAP;
	std::uint8_t address_v = RASTER_ADDRESS_WRAP;
	std::uint8_t mag_filter = RASTER_FILTER_POINT;
	std::uint8_t min_filter = RASTER_FILTER_POINT;
	std::uint8_t mip_filter = RASTER_MIP_FILTER_NONE;
	std::uint8_t specular_enable = 0;
	std::uint8_t fog_enable = 0;
	std::uint8_t dither_enable = 0;
	std::uint32_t fog_colour = 0;       // 0xRRGGBB
	raster_texture *texture = nullptr;  // stage 0; null draws as opaque white
};

// ---- textures ----
// A texture owns its texels: level 0 and optional mip levels, each half the size of the
// one above (at least 1). Writing texels: get the pointer, write, then call
// raster_texture_changed (which first finishes any drawing that may still read them).
enum
{
	RASTER_MAX_TEXTURE_SIZE = 4096,
	RASTER_MAX_TEXTURE_LEVELS = 13,
};
raster_texture *raster_create_texture(int format, int width, int height, int levels);
void raster_destroy_texture(raster_texture *texture);   // the current state no longer holds it
std::uint16_t *raster_get_texture_texels(raster_texture *texture, int level, int *pitch_in_texels);
void raster_texture_changed(raster_texture *texture);
int raster_get_texture_format(const raster_texture *texture);
int raster_get_texture_width(const raster_texture *texture, int level);
int raster_get_texture_height(const raster_texture *texture, int level);
int raster_get_texture_level_count(const raster_texture *texture);
// Changes whenever the texels do; never the same for two textures (trace recording).
std::uint32_t raster_get_texture_version(const raster_texture *texture);

// ---- drawing ----
void raster_set_target(const raster_target *target);   // finishes pending drawing first
const raster_target *raster_get_target(void);
void raster_set_state(const raster_state *state);
const raster_state *raster_get_state(void);

void raster_draw_indexed_triangles(const raster_vertex *vertices, int vertex_count, const std::uint16_t *indices, int index_count);
void raster_draw_triangle_fan(const raster_vertex *vertices, int vertex_count);
void raster_draw_indexed_lines(const raster_vertex *vertices, int vertex_count, const std::uint16_t *indices, int index_count);
void raster_draw_lines(const raster_vertex *vertices, int vertex_count);   // line list
void raster_draw_points(const raster_vertex *vertices, int vertex_count);

// Clears in submission order with the primitives (either part may be skipped).
void raster_clear(bool clear_colour, std::uint16_t colour565, bool clear_depth, std::uint16_t depth);

// Draws everything submitted; the pixels are in the target when it returns.
void raster_finish(void);

// Primitives dropped because they lay outside the coordinate range or were degenerate.
struct raster_statistics
{
	std::uint64_t triangles_submitted;
	std::uint64_t triangles_culled;
	std::uint64_t lines_submitted;
	std::uint64_t points_submitted;
	std::uint64_t finishes;
	std::uint64_t finish_nanoseconds;   // wall-clock time spent in raster_finish
	std::uint64_t tiles_drawn_early;    // tiles drawn part way before a finish (several workers)
};
const raster_statistics *raster_get_statistics(void);

// ---- workers ----
// 1 draws on the calling thread alone; n > 1 uses n - 1 pool threads and the caller.
// The pixels never depend on the count. Threads are made once and kept.
void raster_set_worker_count(int count);
int raster_get_worker_count(void);
int raster_get_default_worker_count(void);   // the machine's hardware threads
void raster_shutdown(void);                  // joins the pool (exit function)

// The quantisation of a depth value: clamped to [0, 1] in 1/65536 steps, 1.0 -> 0xFFFF.
std::uint16_t raster_quantise_depth(float z);
