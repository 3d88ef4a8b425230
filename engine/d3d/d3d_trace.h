#pragma once
// Frame traces: every state, texture and primitive the device hands the rasterizer
// during a frame, written to a file; a trace can be loaded and drawn again (the replay
// tool, the tests and the benchmarks).
//
// File: "FXD3DTRC", uint32 version 1, then records, all little-endian:
//   1 frame begin: uint32 width, height
//   2 frame end
//   3 state: 16 uint8 (the raster_state fields in order), uint32 fog colour, int32 texture id (-1 none)
//   4 texture: int32 id, uint8 format, uint16 width, height, uint8 levels, every level's texels as uint16
//   5 draw: uint8 kind, uint32 vertex count, vertices (x, y, z, rhw as float32, diffuse, specular as uint32,
//     u, v as float32), uint32 index count, uint16 indices

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/raster/raster.h"

enum d3d_trace_draw_kind
{
	D3D_TRACE_INDEXED_TRIANGLES,
	D3D_TRACE_INDEXED_LINES,
	D3D_TRACE_TRIANGLE_FAN,
	D3D_TRACE_LINE_LIST,
	D3D_TRACE_POINT_LIST,
	NUM_D3D_TRACE_DRAW_KINDS
};
extern const char *d3d_trace_draw_kind_names[NUM_D3D_TRACE_DRAW_KINDS + 1];

// Recording: the next `frames` frames from the next begin_d3d_scene. 0 when the file
// cannot be made.
int start_d3d_trace(const char *file_name, int frames);
void stop_d3d_trace(void);
int get_d3d_trace_running(void);

// Called by the device.
void begin_d3d_trace_frame(int width, int height);
void end_d3d_trace_frame(void);
void record_d3d_trace_state(const raster_state *state);
void record_d3d_trace_draw(int kind, const raster_vertex *vertices, int vertex_count, const std::uint16_t *indices, int index_count);

// A loaded trace.
struct d3d_trace_texture
{
	int format, width, height, levels;
	std::vector<std::uint16_t> texels[RASTER_MAX_TEXTURE_LEVELS];
};

enum d3d_trace_command_type
{
	D3D_TRACE_COMMAND_STATE,
	D3D_TRACE_COMMAND_DRAW,
};

struct d3d_trace_command
{
	int type;
	raster_state state;        // texture null: see texture
	int texture;               // index into textures, -1 for none
	int kind;
	std::uint32_t first_vertex, vertex_count, first_index, index_count;
};

struct d3d_trace_frame
{
	int width, height;
	std::size_t first_command, command_count;
};

struct d3d_trace
{
	std::vector<raster_vertex> vertices;
	std::vector<std::uint16_t> indices;
	std::vector<d3d_trace_texture> textures;
	std::vector<d3d_trace_command> commands;
	std::vector<d3d_trace_frame> frames;
};

// false with the reason when the file is missing, truncated or inconsistent.
bool load_d3d_trace(const char *file_name, d3d_trace *trace, std::string *error);
bool save_d3d_trace(const char *file_name, const d3d_trace &trace);

// Draws frames of a trace into the rasterizer's current target, each on a cleared
// target (colour 0, depth far), and finishes.
struct d3d_trace_player
{
	const d3d_trace *trace = nullptr;
	std::vector<raster_texture *> textures;
	explicit d3d_trace_player(const d3d_trace &t);
	~d3d_trace_player();
	d3d_trace_player(const d3d_trace_player &) = delete;
	d3d_trace_player &operator=(const d3d_trace_player &) = delete;
	void draw_frame(int frame);
};
