// Scene nodes, the sorted scene lists and their drawing.

#include "engine/3d/3d_scene.h"
#include "engine/system/hook_registry.h"

#include <bit>
#include <cstring>
#include <utility>

#include "engine/3d/3d_clip.h"
#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_lines.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_translucent.h"
#include "engine/system/fatal.h"

// Gathers what a frame shows as depth-ordered linked nodes, then walks them to draw the frame.
// Inserters take a node from the pool, fill its type, depth and payload, and link it into a list
// in scene_lists, which every stage shares. Drawing switches on the node type and calls either a
// fixed routine or a function from one of two registered tables. Those tables must be filled
// before the nodes that need them are inserted or drawn. Drawing does not empty the lists, so
// reset_3d_scene_lists has to run before the next frame's insertions.
const char *scene_node_type_names[NUM_SCENE_NODE_TYPES + 1] =
{
	"SCENE_NODE_TYPE_INVALID",
	"SCENE_NODE_TYPE_OBJECT",
	"SCENE_NODE_TYPE_LIT_OBJECT",
	"SCENE_NODE_TYPE_OBJECT_SHADOW",
	"SCENE_NODE_TYPE_TRANSLUCENT_POLYGONS",
	"SCENE_NODE_TYPE_TERRAIN_SECTOR_OBJECT",
	"SCENE_NODE_TYPE_TERRAIN_SECTOR",
	"SCENE_NODE_TYPE_TERRAIN_SECTOR_SCREEN_CLIPPED",
	"SCENE_NODE_TYPE_TERRAIN_SECTOR_UNCLIPPED",
	"SCENE_NODE_TYPE_UNUSED_9",
	"SCENE_NODE_TYPE_UNUSED_10",
	"SCENE_NODE_TYPE_UNUSED_11",
	"SCENE_NODE_TYPE_TREE",
	"SCENE_NODE_TYPE_CLOUD",
	"SCENE_NODE_TYPE_SPRITE",
	"SCENE_NODE_TYPE_SMOKE_TRAIL_SEGMENT",
	"SCENE_NODE_TYPE_LINE_SEGMENT",
	"SCENE_NODE_TYPE_ANIMATED_OBJECT",
	"NUM_SCENE_NODE_TYPES",
};

namespace
{
// The values follow the field order of scene_lists_3d, so a field added there must be added here
// in the same place. 6000.0f is the cloud height in force until set_3d_scene_cloud_height is
// called.
const scene_lists_3d start_scene_lists = {{}, {}, {}, {}, {}, nullptr, nullptr, 6000.0f, nullptr, nullptr, 0};
}

scene_lists_3d scene_lists = start_scene_lists;
scene_node scene_nodes[MAX_3D_SCENE_NODES];
int scene_nodes_dropped;

namespace
{
// Indexed by node type, then 0 for the normal drawer and 1 for the sensor one.
draw_3d_scene_node_function node_drawers[NUM_SCENE_NODE_TYPES][2];
// The scene draws the object, shadow, polygon and line nodes itself; three types are
// unused; a type without a sensor drawer is drawn by its normal one in sensor mode.
std::vector<hook_optional_slot> get_optional_node_drawers(void)
{
	std::vector<hook_optional_slot> slots;
	// A slot is named by its byte offset in the table, two pointers to a type: the tree's sensor
	// drawer is slot 2 x 12 + 1 = 25, at byte 200 with 8-byte pointers. Changing the table's shape
	// means changing this sum.
	auto add = [&](int type, int column, const char *reason)
	{ slots.push_back({sizeof(draw_3d_scene_node_function) * (std::size_t)(2 * type + column), reason}); };
	for (int column = 0; column < 2; column++)
	{
		for (int type = SCENE_NODE_TYPE_INVALID; type <= SCENE_NODE_TYPE_TERRAIN_SECTOR_OBJECT; type++)
			add(type, column, "inline");
		add(SCENE_NODE_TYPE_LINE_SEGMENT, column, "inline");
		for (int type = SCENE_NODE_TYPE_UNUSED_9; type <= SCENE_NODE_TYPE_UNUSED_11; type++)
			add(type, column, "unused");
	}
	// Only these three have their sensor slot listed as optional, although draw_registered falls
	// back to the normal drawer for any type.
	for (int type : {SCENE_NODE_TYPE_TREE, SCENE_NODE_TYPE_CLOUD, SCENE_NODE_TYPE_ANIMATED_OBJECT})
		add(type, 1, "fallback");
	return slots;
}
REGISTER_HOOK_TABLE(node_drawers, "scene: node drawers", get_optional_node_drawers());
object_3d_scene_functions instance_functions;
REGISTER_HOOK_TABLE(instance_functions, "scene: object instance functions");

std::int32_t depth_key(float depth)
{
	// Reinterprets the bits without converting the value: 1.0f becomes 0x3F800000 and 2.0f
	// 0x40000000, so the order holds, while -1.0f has the sign bit set and becomes a negative
	// integer.
	return std::bit_cast<std::int32_t>(depth);
}

// Links the node in by walking from the cursor in whichever direction its depth lies. With 500,
// 300, 100 in the list and the cursor on 300, a node at 400 walks farther, stops at 500 and is
// linked between 500 and 300. The node must not already be in a list, since both its links are
// overwritten.
void insert_sorted(scene_list_3d &list, scene_node *node)
{
	scene_node *cursor = list.cursor;
	if (!cursor)
	{
		node->farther = node->nearer = nullptr;
		list.far_end = list.cursor = node;
		return;
	}
	const std::int32_t d = depth_key(node->depth);
	if (d >= depth_key(cursor->depth))
	{
		scene_node *m = cursor;
		// Stops at the first node at least as far as the new one; running off the end means the
		// new node is the farthest.
		while (m && d > depth_key(m->depth))
			m = m->farther;
		if (m)
		{
			// On m's nearer side.
			node->farther = m;
			node->nearer = m->nearer;
			if (m->nearer)
				m->nearer->farther = node;
			m->nearer = node;
		}
		else
		{
			node->farther = nullptr;
			node->nearer = list.far_end;
			list.far_end->farther = node;
			list.far_end = node;
		}
	}
	else
	{
		// nearest trails one step behind m, so when the walk runs off the near end it still holds
		// the node to link to.
		scene_node *m = cursor, *nearest = cursor;
		while (m && d < depth_key(m->depth))
		{
			nearest = m;
			m = m->nearer;
		}
		if (m)
		{
			// On m's farther side.
			node->nearer = m;
			node->farther = m->farther;
			if (m->farther)
				m->farther->nearer = node;
			else
				list.far_end = node;
			m->farther = node;
		}
		else
		{
			node->nearer = nullptr;
			node->farther = nearest;
			nearest->nearer = node;
		}
	}
	// Set on every insertion into a non-empty list, so the next walk starts here; an empty list
	// sets it above.
	list.cursor = node;
}

const object_3d_scene_functions &instances(void)
{
	// get_view_position stands for the whole set: a set without it counts as not registered, and
	// the other pointers are not checked.
	if (!instance_functions.get_view_position)
		report_fatal_error("No object instance drawing for the 3d scene");
	return instance_functions;
}

bool above_clouds(float height)
{
	// Strictly greater, so a height equal to the cloud height counts as below.
	return height > scene_lists.cloud_height;
}

void draw_registered(scene_node *node)
{
	const environment_3d *environment = active_3d_environment;
	draw_3d_scene_node_function f = node_drawers[node->type][0];
	// The sensor drawer needs an active environment in sensor mode and a registered function;
	// otherwise the normal one stays chosen.
	if (environment && environment->visual_mode == VISUAL_MODE_SENSOR && node_drawers[node->type][1])
		f = node_drawers[node->type][1];
	if (!f)
		report_fatal_error("No drawer for scene node type %s", scene_node_type_names[node->type]);
	f(node);
}

void draw_lit_object(scene_node *node)
{
	const object_3d_scene_functions &f = instances();
	object_3d_instance *instance = node->payload.object.instance;
	// A lit object gets no shadow node when inserted, so its shadow is drawn here, just before the
	// object and before the light colour is changed.
	if (object_3d_shadow_flag && f.get_shadow_flag(instance))
		f.draw_shadow(instance);
	set_object_light_colour(node->payload.object.colour);
	f.draw(instance, 0, 1);
	// Without this the object's colour would carry over to the nodes drawn after it.
	restore_object_light_colour();
}

void draw_translucent_list(scene_list_3d &list)
{
	// The far end is read only now, after the opaque list on the same side has been drawn, so
	// nodes deferred during that pass are included. An empty list costs no render state changes.
	if (!list.far_end)
		return;
	set_d3d_translucent_render_states();
	draw_3d_translucent_objects(list.far_end);
	set_d3d_opaque_render_states();
}
}

void set_3d_scene_node_drawer(int type, draw_3d_scene_node_function normal, draw_3d_scene_node_function sensor_view)
{
	if (type <= SCENE_NODE_TYPE_INVALID || type >= NUM_SCENE_NODE_TYPES)
		report_fatal_error("Invalid scene node type %d for a drawer", type);
	node_drawers[type][0] = normal;
	node_drawers[type][1] = sensor_view;
}

draw_3d_scene_node_function get_3d_scene_node_drawer(int type)
{
	return type > SCENE_NODE_TYPE_INVALID && type < NUM_SCENE_NODE_TYPES ? node_drawers[type][0] : nullptr;
}

void set_object_3d_scene_functions(const object_3d_scene_functions *functions)
{
	// Keeps a copy, so the caller's structure need not outlive the call; null clears every
	// operation.
	instance_functions = functions ? *functions : object_3d_scene_functions{};
}

const object_3d_scene_functions *get_object_3d_scene_functions(void)
{
	// Points at the live table, so a later set or reset changes what the caller sees through it.
	return instance_functions.get_view_position ? &instance_functions : nullptr;
}

// ---- pool and lists ----

scene_node *allocate_3d_scene_node(void)
{
	// The node comes back with whatever an earlier use left in it: the caller must write type,
	// depth and payload, and the insertion writes the links. Null means the pool is spent until
	// the lists are reset.
	if (scene_lists.nodes_used >= MAX_3D_SCENE_NODES)
	{
		scene_nodes_dropped++;
		return nullptr;
	}
	return &scene_nodes[scene_lists.nodes_used++];
}

void insert_3d_scene_node_above_clouds(scene_node *node)
{
	insert_sorted(scene_lists.opaque_above_clouds, node);
}

void insert_translucent_3d_scene_node_above_clouds(scene_node *node)
{
	insert_sorted(scene_lists.translucent_above_clouds, node);
}

void insert_3d_scene_node_into_cloud_list(scene_node *node)
{
	insert_sorted(scene_lists.clouds, node);
}

void insert_3d_scene_node_below_clouds(scene_node *node)
{
	insert_sorted(scene_lists.opaque_below_clouds, node);
}

void insert_translucent_3d_scene_node_below_clouds(scene_node *node)
{
	insert_sorted(scene_lists.translucent_below_clouds, node);
}

void append_3d_scene_node_to_near_objects_list(scene_node *node)
{
	// Here nearer simply means next in drawing order; depth plays no part.
	node->nearer = nullptr;
	node->farther = scene_lists.near_objects_last;
	if (scene_lists.near_objects_last)
		scene_lists.near_objects_last->nearer = node;
	else
		scene_lists.near_objects_first = node;
	scene_lists.near_objects_last = node;
}

void insert_deferred_translucent_3d_scene_node(scene_node *node)
{
	// Meant for use while an opaque list is being drawn: that side's translucent list is drawn
	// later in the same frame, so the node still appears. The first test matters when nothing has
	// been drawn yet, as two null pointers would otherwise match and choose the list above the
	// clouds.
	if (scene_lists.list_being_drawn && scene_lists.list_being_drawn == scene_lists.opaque_above_clouds.far_end)
		insert_translucent_3d_scene_node_above_clouds(node);
	else
		insert_translucent_3d_scene_node_below_clouds(node);
}

// Sprites and animated objects are copied into the node, so their record may go once this returns;
// an object node keeps only the instance pointer, which must stay valid until the scene is drawn.
void insert_object_3d_instance_into_scene(int type, void *record, float depth_bias)
{
	switch (type)
	{
		case SCENE_NODE_TYPE_OBJECT:
		{
			object_3d_instance *instance = (object_3d_instance *)record;
			if (scene_lists.exclusive_instance && scene_lists.exclusive_instance != instance)
				return;
			const object_3d_scene_functions &f = instances();
			float depth = f.get_view_position(instance);
			// Tested before the object's own visibility, so an object out of view can still cast a
			// visible shadow.
			if (f.get_shadow_flag(instance) && object_3d_shadow_flag && f.get_shadow_visibility(instance) != 3)
				if (scene_node *node = allocate_3d_scene_node())
				{
					node->type = SCENE_NODE_TYPE_OBJECT_SHADOW;
					// Sorts the shadow 2048 farther than its object, so it is drawn before
					// translucent things around it: an object at 500 has its shadow at 2548, ahead
					// of a sprite at 1000.
					node->depth = depth_bias + depth + 2048.0f;
					node->payload.object.instance = instance;
					// The shadow goes below the clouds whatever the object's height.
					insert_translucent_3d_scene_node_below_clouds(node);
				}
			if (f.get_visibility(instance) == 3)
				return;
			if (scene_node *node = allocate_3d_scene_node())
			{
				node->type = SCENE_NODE_TYPE_OBJECT;
				node->depth = depth_bias + depth;
				node->payload.object.instance = instance;
				if (above_clouds(f.get_height(instance)))
					insert_3d_scene_node_above_clouds(node);
				else
					insert_3d_scene_node_below_clouds(node);
			}
			if (active_3d_environment && active_3d_environment->visual_mode == VISUAL_MODE_NORMAL)
				f.make_textures_resident(instance);
			return;
		}
		case SCENE_NODE_TYPE_SPRITE:
		case SCENE_NODE_TYPE_ANIMATED_OBJECT:
		{
			// An exclusive instance keeps out every sprite and animated object, not just other
			// instances.
			if (scene_lists.exclusive_instance)
				return;
			const vec3d &position = type == SCENE_NODE_TYPE_SPRITE ? ((const sprite_3d *)record)->position
				: ((const animated_3d_scene_object *)record)->position;
			vec3d view = get_3d_view_point(position);
			// Rejected before a node is taken, so things behind the eye or too near use none of
			// the pool.
			if (view.z < clip_3d.near_distance)
				return;
			scene_node *node = allocate_3d_scene_node();
			if (!node)
				return;
			node->type = type;
			node->depth = depth_bias + view.z;
			if (type == SCENE_NODE_TYPE_SPRITE)
			{
				const sprite_3d &sprite = *(const sprite_3d *)record;
				node->payload.sprite = {view, sprite.colour, sprite.size, sprite.roll, sprite.additive, sprite.texture};
			}
			else
			{
				node->payload.animated_object = *(const animated_3d_scene_object *)record;
				// Written to the node's copy, leaving the caller's record untouched.
				node->payload.animated_object.view_position = view;
			}
			if (above_clouds(position.y))
				insert_translucent_3d_scene_node_above_clouds(node);
			else
				insert_translucent_3d_scene_node_below_clouds(node);
			return;
		}
		default:
			report_fatal_error("Unknown object type in insert_object_3d_instance_into_scene");
	}
}

void insert_lit_object_3d_instance_into_scene(int type, object_3d_instance *instance, int colour, float depth_bias)
{
	if (type != SCENE_NODE_TYPE_LIT_OBJECT)
		report_fatal_error("Unknown object type in insert_object_3d_instance_into_scene");
	const object_3d_scene_functions &f = instances();
	float depth = f.get_view_position(instance);
	// Unlike a plain object, an invisible lit one leaves no shadow either, because the shadow is
	// drawn with the node.
	if (f.get_visibility(instance) == 3)
		return;
	scene_node *node = allocate_3d_scene_node();
	if (!node)
		return;
	node->type = SCENE_NODE_TYPE_LIT_OBJECT;
	node->depth = depth_bias + depth;
	node->payload.object.instance = instance;
	node->payload.object.colour = colour;
	if (above_clouds(f.get_height(instance)))
		insert_3d_scene_node_above_clouds(node);
	else
		insert_3d_scene_node_below_clouds(node);
}

void insert_object_3d_instance_into_near_objects_list(int type, object_3d_instance *instance)
{
	if (type != SCENE_NODE_TYPE_OBJECT)
		report_fatal_error("Unknown object type in insert_object_3d_instance_into_scene");
	// Needed for the view position it works out as well as the depth, which is stored but does not
	// order this list.
	float depth = instances().get_view_position(instance);
	scene_node *node = allocate_3d_scene_node();
	if (!node)
		return;
	node->type = SCENE_NODE_TYPE_OBJECT;
	node->depth = depth;
	node->payload.object.instance = instance;
	append_3d_scene_node_to_near_objects_list(node);
}

void set_3d_scene_cloud_height(float height)
{
	// Affects only later insertions; nodes already filed stay where they are. Set it before the
	// frame's first insertion so that filing and the eye test in draw_3d_scene use the same
	// height.
	scene_lists.cloud_height = height;
}

void set_3d_exclusive_object_3d_instance(object_3d_instance *instance)
{
	// Null lifts the restriction. It survives reset_3d_scene_lists, so it holds from frame to
	// frame until changed.
	scene_lists.exclusive_instance = instance;
}

// Hands the whole pool back, so node pointers from before this call must not be used again. Cloud
// height, exclusive instance and registered functions are kept.
void reset_3d_scene_lists(void)
{
	scene_lists.opaque_above_clouds = {};
	scene_lists.translucent_above_clouds = {};
	scene_lists.clouds = {};
	scene_lists.opaque_below_clouds = {};
	scene_lists.translucent_below_clouds = {};
	scene_lists.near_objects_first = scene_lists.near_objects_last = nullptr;
	scene_lists.list_being_drawn = nullptr;
	scene_lists.nodes_used = 0;
	scene_nodes_dropped = 0;
}

// Both function tables are emptied too, so drawers and instance operations must be registered
// again before the scene is next used.
void reset_3d_scene(void)
{
	scene_lists = start_scene_lists;
	scene_nodes_dropped = 0;
	reset_3d_line_lists();
	std::memset(node_drawers, 0, sizeof node_drawers);
	instance_functions = {};
}

// ---- drawing ----

void draw_3d_scene(void)
{
	// Seen from above the cloud layer, the lists below it are the far side.
	if (current_3d_viewpoint && above_clouds(current_3d_viewpoint->position.y))
	{
		// With clouds at 6000 and the eye at 7000, nodes at 6000 or lower are drawn first. The
		// exchange is not undone afterwards, so until the lists are reset each name holds the
		// other side's nodes.
		std::swap(scene_lists.opaque_above_clouds, scene_lists.opaque_below_clouds);
		std::swap(scene_lists.translucent_above_clouds, scene_lists.translucent_below_clouds);
	}
	if (scene_lists.opaque_above_clouds.far_end)
	{
		// Set before the walk so that insert_deferred_translucent_3d_scene_node can tell which
		// side is being drawn.
		scene_lists.list_being_drawn = scene_lists.opaque_above_clouds.far_end;
		draw_3d_objects(scene_lists.opaque_above_clouds.far_end);
	}
	draw_translucent_list(scene_lists.translucent_above_clouds);
	if (scene_lists.clouds.far_end)
	{
		// Cloud nodes are dispatched by draw_3d_objects, which sets no blending itself, so the
		// translucent states go around the call.
		set_d3d_translucent_render_states();
		draw_3d_objects(scene_lists.clouds.far_end);
		set_d3d_opaque_render_states();
	}
	if (scene_lists.opaque_below_clouds.far_end)
	{
		scene_lists.list_being_drawn = scene_lists.opaque_below_clouds.far_end;
		draw_3d_objects(scene_lists.opaque_below_clouds.far_end);
	}
	draw_translucent_list(scene_lists.translucent_below_clouds);
	if (scene_lists.near_objects_first)
		draw_3d_near_objects(scene_lists.near_objects_first);
}

void draw_3d_objects(scene_node *far_end)
{
	for (scene_node *node = far_end; node; node = node->nearer)
		switch (node->type)
		{
			case SCENE_NODE_TYPE_OBJECT:
				instances().draw(node->payload.object.instance, 0, 0);
				break;
			case SCENE_NODE_TYPE_LIT_OBJECT:
				draw_lit_object(node);
				break;
			case SCENE_NODE_TYPE_TERRAIN_SECTOR_OBJECT:
				instances().draw(node->payload.object.instance, 0, 1);
				break;
			case SCENE_NODE_TYPE_TERRAIN_SECTOR:
			case SCENE_NODE_TYPE_TERRAIN_SECTOR_SCREEN_CLIPPED:
			case SCENE_NODE_TYPE_TERRAIN_SECTOR_UNCLIPPED:
			// Trees are accepted in both the opaque and the translucent walk; the list the
			// inserter chose decides which.
			case SCENE_NODE_TYPE_TREE:
			case SCENE_NODE_TYPE_CLOUD:
				draw_registered(node);
				break;
			case SCENE_NODE_TYPE_LINE_SEGMENT:
				draw_3d_line_segment(node);
				break;
			default:
				report_fatal_error("Unknown object type in draw_3d_objects");
		}
}

void draw_3d_translucent_objects(scene_node *far_end)
{
	for (scene_node *node = far_end; node; node = node->nearer)
		switch (node->type)
		{
			case SCENE_NODE_TYPE_OBJECT_SHADOW:
				instances().draw_shadow(node->payload.object.instance);
				break;
			case SCENE_NODE_TYPE_TRANSLUCENT_POLYGONS:
				draw_translucent_polygon_list(node->payload.translucent_polygons);
				break;
			case SCENE_NODE_TYPE_TREE:
			case SCENE_NODE_TYPE_SPRITE:
			case SCENE_NODE_TYPE_SMOKE_TRAIL_SEGMENT:
			case SCENE_NODE_TYPE_ANIMATED_OBJECT:
				draw_registered(node);
				break;
			default:
				report_fatal_error("Unknown object type in draw_3d_objects");
		}
}

void draw_3d_near_objects(scene_node *first)
{
	// With no depth test, later objects cover earlier ones, and culling keeps an object's back
	// faces from being painted over its front.
	set_d3d_render_state(D3DRENDERSTATE_ZENABLE, 0);
	set_d3d_render_state(D3DRENDERSTATE_ZWRITEENABLE, 0);
	set_d3d_render_state(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
	for (scene_node *node = first; node; node = node->nearer)
	{
		if (node->type != SCENE_NODE_TYPE_OBJECT)
			report_fatal_error("Invalid object type in near objects list");
		instances().draw_near(node->payload.object.instance);
	}
	// Puts back depth testing, depth writing and no culling as fixed values, not the states found
	// on entry.
	set_d3d_render_state(D3DRENDERSTATE_ZENABLE, 1);
	set_d3d_render_state(D3DRENDERSTATE_ZWRITEENABLE, 1);
	set_d3d_render_state(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
}
