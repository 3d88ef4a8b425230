#pragma once
// Translucent polygons: a frame-wide store of vertices and polygon records, threaded per
// object into lists sorted by depth as they are added and drawn farthest first, and an
// unsorted list drawn in the order added.

#include <cstdint>

#include "engine/d3d/d3d_vertex.h"

enum
{
	TRANSLUCENT_VERTICES = 8192,
	TRANSLUCENT_POLYGONS = 2048,
	TRANSLUCENT_POLYGON_LISTS = 1024,
	UNSORTED_TRANSLUCENT_VERTICES = 4096,
	UNSORTED_TRANSLUCENT_POLYGONS = 2048,
	// Room past the end for the one polygon a caller may write before it is refused.
	TRANSLUCENT_VERTEX_SLACK = D3D_BATCH_BUFFER_VERTICES,
};

enum
{
	TRANSLUCENT_POLYGON_ONE_COLOUR = 1,
	TRANSLUCENT_POLYGON_VERTEX_COLOURS = 2,
};

struct translucent_polygon
{
	std::uint8_t filter;
	std::uint8_t mip_filter;
	std::uint8_t address_u;
	std::uint8_t address_v;
	std::uint8_t kind;
	std::uint8_t specular_enable;
	std::uint8_t source_blend;
	std::uint8_t destination_blend;
	std::uint16_t vertex_count;
	std::uint16_t first_vertex;
	system_texture *texture;
	float depth_key;                   // mean 1/z: larger is nearer
	translucent_polygon *next;         // toward nearer
	translucent_polygon *previous;     // toward farther
};

struct translucent_polygon_list
{
	translucent_polygon *farthest;
};

struct unsorted_translucent_polygon
{
	std::uint8_t filter;
	std::uint8_t mip_filter;
	std::uint8_t address_u;
	std::uint8_t address_v;
	std::uint8_t source_blend;
	std::uint8_t destination_blend;
	std::uint16_t vertex_count;
	system_texture *texture;
};

// Polygons refused because a store was full, and lists refused for want of records:
// the debug display shows them.
struct translucent_drop_counts
{
	int polygons;
	int lists;
	int unsorted_polygons;
};
extern translucent_drop_counts translucent_drops;

void reset_translucent_polygon_buffers(void);
translucent_polygon_list *begin_translucent_polygon_list(void);
int end_translucent_polygon_list(translucent_polygon_list *list);
int discard_translucent_polygon_list(translucent_polygon_list *list);
void draw_translucent_polygon_list(translucent_polygon_list *list);
tl_vertex *get_translucent_polygon_vertices(void);
void add_translucent_polygon(int vertex_count, float depth_key, int kind, system_texture *texture, int filter, int mip_filter,
	int address_u, int address_v, int specular_enable, int additive);

// What the store holds now (tests and the debug display).
int get_translucent_vertex_count(void);
int get_translucent_polygon_count(void);
int get_translucent_polygon_list_count(void);
int get_translucent_list_polygons_added(void);
int get_translucent_list_vertices_added(void);

void add_translucent_flat_polygon(const clip_vertex *list, std::uint32_t colour, std::uint32_t specular, int additive);
void add_translucent_gouraud_polygon(const clip_vertex *list, float red, float green, float blue, int alpha, float specular_factor, int additive);
void add_translucent_textured_polygon(const clip_vertex *list, system_texture *texture, int filter, int mip_filter, int address_u, int address_v,
	std::uint32_t colour, std::uint32_t specular, int additive);
void add_translucent_lit_textured_polygon(const clip_vertex *list, system_texture *texture, int filter, int mip_filter, int address_u, int address_v,
	int specular_enable, int additive);
void add_translucent_textured_line(const clip_vertex *pair, system_texture *texture, int filter, int mip_filter, int address_u, int address_v,
	std::uint32_t colour, int additive);
void add_translucent_vertex_coloured_line(const clip_vertex *pair, system_texture *texture, int filter, int mip_filter, int address_u, int address_v,
	int additive);

void reset_unsorted_translucent_polygons(void);
int get_unsorted_translucent_polygon_count(void);
tl_vertex *get_unsorted_translucent_polygon_vertices(void);
void add_unsorted_translucent_polygon(int vertex_count, system_texture *texture, int filter, int mip_filter, int address_u, int address_v, int additive);
void add_unsorted_translucent_faded_polygon(const clip_vertex *list, system_texture *texture, int filter, int mip_filter, int address_u, int address_v,
	float alpha, int additive);
void add_unsorted_translucent_coloured_polygon(const clip_vertex *list, system_texture *texture, int filter, int mip_filter, int address_u, int address_v,
	std::uint32_t colour, int additive);
void add_unsorted_translucent_vertex_coloured_polygon(const clip_vertex *list, system_texture *texture, int filter, int mip_filter, int address_u,
	int address_v, int additive);
void draw_unsorted_translucent_polygons(void);
