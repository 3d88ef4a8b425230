#pragma once
// Object polygon drawers. The dispatcher (instance drawing, the near objects) fills the
// context for a surface and advances its face lists face by face; a drawer works out the
// face's colour and highlight once, builds its vertex lists from the frame's point
// arrays, clips them when the face's outcodes ask for it, and hands them to the opaque
// emitters or, for translucent, additive or alpha-textured faces, to the translucent
// stores. Clipped faces go fan triangle by fan triangle, so each piece is rejected on
// its own; faces inside the view go whole.

#include <cstdint>

#include "engine/3d/3d_objects.h"

struct system_texture;
struct light_3d;
struct object_3d_instance;

struct polygon_draw_context
{
	const object_3d_surface *surface;
	system_texture *texture;
	int address_u, address_v;
	int filter, mip_filter;
	int specular;                  // the surface's specular-enable value
	int face_or;
	const std::uint16_t *points;   // the face's point indices
	const object_3d_texture_coordinate *texture_coordinates;
	const std::uint16_t *normals;  // its point normal indices (smooth surfaces)
	int face_normal;               // its face normal index
	int lit_normal_base;           // the drawn object's first entry in the point arrays
	int object_alpha;              // 0..255
	float alpha_fraction;
	system_texture *second_texture;
	int second_address_u, second_address_v;
	int second_filter, second_mip_filter;
	int second_pass;               // the instance allows the second-texture pass
	// for lines, which have no normal: the eye and the lights in the object's axes
	vec3d eye;
	const light_3d *lights;
	const vec3d *object_points;   // the drawn object's own points
};

extern polygon_draw_context polygon_context;

// AND of a face's outcodes from the point outcode array; the OR is stored.
int get_3d_face_outcodes(int point_count, const std::uint16_t *points, int first, int *outcode_or);
std::uint32_t get_self_lit_surface_colour(std::uint32_t preset);
std::uint32_t get_second_texture_colour(std::uint32_t colour);
// The system texture a surface's texture field stands for (animation resolved).
system_texture *get_object_3d_surface_texture(int texture, int animated);

// The context's texture settings from a surface, the textures resolved; the queued
// stage-0 states of the context's texture, or of none.
void set_polygon_textures(const object_3d_surface &surface);
void queue_polygon_texture_stage(void);
void queue_polygon_no_texture(void);

// Every drawer takes the face's point count.
using object_3d_polygon_drawer = void (*)(int point_count);

void draw_3d_flat_polygon(int point_count);
void draw_3d_clipped_flat_polygon(int point_count);
void draw_3d_gouraud_polygon(int point_count);
void draw_3d_clipped_gouraud_polygon(int point_count);
void draw_3d_textured_polygon(int point_count);
void draw_3d_clipped_textured_polygon(int point_count);
void draw_3d_textured_gouraud_polygon(int point_count);
void draw_3d_textured_gouraud_specular_polygon(int point_count);
void draw_3d_clipped_textured_gouraud_polygon(int point_count);
void draw_3d_multitexture_polygon(int point_count);
void draw_3d_clipped_multitexture_polygon(int point_count);
void draw_3d_multitexture_gouraud_polygon(int point_count);
void draw_3d_clipped_multitexture_gouraud_polygon(int point_count);
void draw_3d_line(int point_count);
void draw_3d_clipped_line(int point_count);
void draw_3d_textured_line(int point_count);
void draw_3d_clipped_textured_line(int point_count);
void draw_3d_white_flat_polygon(int point_count);
void draw_3d_clipped_white_flat_polygon(int point_count);
void draw_3d_white_gouraud_polygon(int point_count);
void draw_3d_clipped_white_gouraud_polygon(int point_count);
void draw_3d_white_line(int point_count);
void draw_3d_clipped_white_line(int point_count);

// Shadow faces: the shadow projection's points are in clip_vertex_points; drawn in the
// current polygon colour.
void draw_3d_shadow_polygon(int point_count, const object_3d_surface *surface, const std::uint16_t *points);
void draw_3d_textured_shadow_polygon(int point_count, const object_3d_surface *surface, const std::uint16_t *points,
	const object_3d_texture_coordinate *texture_coordinates);
