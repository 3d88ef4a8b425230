#pragma once
// Scene nodes and scene lists. A 3D frame is drawn in two phases: everything it shows is
// first inserted as a node into one of six lists, then draw_3d_scene draws the lists.
// Five lists are sorted by depth and drawn farthest first with the z-buffer on; the cloud
// layer splits the scene, every node being filed above or below the cloud height, and the
// side of the layer away from the eye is drawn before the clouds, the eye's side after
// them. The sixth list, the near objects, is drawn last in the order added, with the
// z-buffer off.
//
// Nodes come from a pool of MAX_3D_SCENE_NODES a frame; an inserter whose node the pool
// cannot give drops it (counted in scene_nodes_dropped), so at most that many things are
// drawn a frame. Depths are compared as the signed integers of their bits: the float
// order for depths of 0 or more, a negative depth (from a negative bias) nearer than all.
// Sorted insertion walks from the node inserted last, so things inserted in roughly
// increasing or decreasing depth cost one step each; among equal depths a node that
// arrives from the near side goes nearer (drawn after) the equal node it meets first, one
// that arrives from the far side goes farther (drawn before).
//
// Node types drawn by other modules are drawn through functions they register by type;
// object instances through the functions the instance drawing registers.
//
// Application thread only.

#include <cstdint>

#include "engine/maths/maths.h"

struct object_3d_instance;
struct system_texture;
struct translucent_polygon_list;
struct line_3d;
struct smoke_trail_3d;

enum { MAX_3D_SCENE_NODES = 4096 };

enum scene_node_types
{
	SCENE_NODE_TYPE_INVALID,
	SCENE_NODE_TYPE_OBJECT,
	SCENE_NODE_TYPE_LIT_OBJECT,
	SCENE_NODE_TYPE_OBJECT_SHADOW,
	SCENE_NODE_TYPE_TRANSLUCENT_POLYGONS,
	SCENE_NODE_TYPE_TERRAIN_SECTOR_OBJECT,
	SCENE_NODE_TYPE_TERRAIN_SECTOR,
	SCENE_NODE_TYPE_TERRAIN_SECTOR_SCREEN_CLIPPED,
	SCENE_NODE_TYPE_TERRAIN_SECTOR_UNCLIPPED,
	SCENE_NODE_TYPE_UNUSED_9,
	SCENE_NODE_TYPE_UNUSED_10,
	SCENE_NODE_TYPE_UNUSED_11,
	SCENE_NODE_TYPE_TREE,
	SCENE_NODE_TYPE_CLOUD,
	SCENE_NODE_TYPE_SPRITE,
	SCENE_NODE_TYPE_SMOKE_TRAIL_SEGMENT,
	SCENE_NODE_TYPE_LINE_SEGMENT,
	SCENE_NODE_TYPE_ANIMATED_OBJECT,
	NUM_SCENE_NODE_TYPES
};

extern const char *scene_node_type_names[NUM_SCENE_NODE_TYPES + 1];

// A sprite as the effects hand it over: a square of edge `size` facing the screen,
// turned by `roll`, at a world position.
struct sprite_3d
{
	vec3d position;
	std::uint32_t colour;      // 0xAARRGGBB
	float size;
	float roll;
	int additive;
	system_texture *texture;
};

// A scene of the object database played as an animation at a fraction 0..1.
struct animated_3d_scene_object
{
	vec3d position;
	vec3d view_position;       // written by the insertion
	float scale;
	float animation_fraction;
	int object_3d_index;
};

// What a node carries, by type.
union scene_node_payload
{
	struct
	{
		object_3d_instance *instance;
		int colour;            // type 2: 0x00RRGGBB
	} object;                  // types 1, 2, 3, 5
	translucent_polygon_list *translucent_polygons;   // type 4
	struct
	{
		vec3d view_position;
		std::uint32_t colour;
		float size;
		float roll;
		int additive;
		system_texture *texture;
	} sprite;                  // type 14
	struct
	{
		smoke_trail_3d *trail;
		int segment;
	} smoke_trail;             // type 15
	struct
	{
		line_3d *line;
		int segment;
	} line;                    // type 16
	animated_3d_scene_object animated_object;         // type 17
	void *data[6];             // the terrain's and the clouds' own (types 6, 7, 8, 12, 13)
	float values[12];
};

struct scene_node
{
	scene_node *farther;
	scene_node *nearer;
	int type;
	float depth;
	scene_node_payload payload;
};

struct scene_list_3d
{
	scene_node *far_end;
	scene_node *cursor;
};

// The six lists and the state around them.
struct scene_lists_3d
{
	scene_list_3d opaque_above_clouds;
	scene_list_3d translucent_above_clouds;
	scene_list_3d clouds;
	scene_list_3d opaque_below_clouds;
	scene_list_3d translucent_below_clouds;
	scene_node *near_objects_first;
	scene_node *near_objects_last;
	float cloud_height;                // the split; the clouds set it
	scene_node *list_being_drawn;      // far end of the opaque list draw_3d_objects walks
	object_3d_instance *exclusive_instance;
	int nodes_used;
};

extern scene_lists_3d scene_lists;
extern scene_node scene_nodes[MAX_3D_SCENE_NODES];
// Nodes the pool could not give this frame.
extern int scene_nodes_dropped;

// ---- what other modules hand the scene ----

using draw_3d_scene_node_function = void (*)(scene_node *node);
// Drawers of the types drawn by other modules (6, 7, 8, 12, 13, 14, 15, 17); the
// sensor-view drawer runs in visual mode 2 (null: the normal one).
void set_3d_scene_node_drawer(int type, draw_3d_scene_node_function normal, draw_3d_scene_node_function sensor_view);
draw_3d_scene_node_function get_3d_scene_node_drawer(int type);

// The instance drawing's operations on object instances.
struct object_3d_scene_functions
{
	// Works out the instance's view position; returns its view depth.
	float (*get_view_position)(object_3d_instance *instance);
	float (*get_height)(const object_3d_instance *instance);           // world y
	int (*get_shadow_flag)(const object_3d_instance *instance);        // casts a ground shadow
	int (*get_visibility)(object_3d_instance *instance);               // 3: invisible
	int (*get_shadow_visibility)(object_3d_instance *instance);        // 3: invisible
	void (*make_textures_resident)(object_3d_instance *instance);
	void (*draw)(object_3d_instance *instance, int flat_points, int textured_faces);
	void (*draw_shadow)(object_3d_instance *instance);
	void (*draw_near)(object_3d_instance *instance);
};
void set_object_3d_scene_functions(const object_3d_scene_functions *functions);
// The operations set, or null while no instance drawing has set them.
const object_3d_scene_functions *get_object_3d_scene_functions(void);

// ---- pool and lists ----

scene_node *allocate_3d_scene_node(void);
void insert_3d_scene_node_above_clouds(scene_node *node);
void insert_translucent_3d_scene_node_above_clouds(scene_node *node);
void insert_3d_scene_node_into_cloud_list(scene_node *node);
void insert_3d_scene_node_below_clouds(scene_node *node);
void insert_translucent_3d_scene_node_below_clouds(scene_node *node);
void append_3d_scene_node_to_near_objects_list(scene_node *node);
// A type 4 node, into the translucent list on the side of the opaque list being drawn.
void insert_deferred_translucent_3d_scene_node(scene_node *node);

// Type 1 (instance), 14 (sprite_3d) or 17 (animated_3d_scene_object); another is fatal.
void insert_object_3d_instance_into_scene(int type, void *record, float depth_bias);
void insert_lit_object_3d_instance_into_scene(int type, object_3d_instance *instance, int colour, float depth_bias);
void insert_object_3d_instance_into_near_objects_list(int type, object_3d_instance *instance);

void set_3d_scene_cloud_height(float height);
void set_3d_exclusive_object_3d_instance(object_3d_instance *instance);
void reset_3d_scene_lists(void);
// The lists and the lines in them, the cloud height, the exclusive instance, the
// drawers and the instance operations as at start.
void reset_3d_scene(void);

void draw_3d_scene(void);
void draw_3d_objects(scene_node *far_end);
void draw_3d_translucent_objects(scene_node *far_end);
void draw_3d_near_objects(scene_node *first);
