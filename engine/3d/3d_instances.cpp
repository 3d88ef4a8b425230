/*
 * Builds and frees the runtime tree of an object instance, finds sub-objects in it by id, and
 * computes world viewpoints for sub-objects and scene cameras. Creation copies the first keyframe
 * of each definition into one memory block ordered like the scene's definitions, so a definition's
 * index also locates its instance. Parent links lead from a sub-object up to the instance record,
 * whose own parent is null; owner lookup and the world transform both climb them. Cameras with a
 * target go through the same search and world transform to aim at a sub-object.
 */
#include "engine/3d/3d_instances.h"

#include <cmath>
#include <cstring>

#include "engine/system/memory.h"

namespace {

// Fills one holder's array of sub-object instances from its definitions; the block is
// handed out as the loader laid out the definitions: a holder's whole children array,
// then depth first the children of each member.
void fill_sub_object_instances(object_3d_sub_object_instance *array, const object_3d_sub_object *definitions, int n, object_3d_instance_link *holder, object_3d_sub_object_instance **next_free)
{
	// With two top-level members, the first having three children, the children take block entries
	// 2 to 4 and that member's grandchildren start at 5; the second member's children come after
	// that whole subtree.
	for (int i = 0; i < n; i++)
	{
		const object_3d_sub_object &d = definitions[i];
		object_3d_sub_object_instance &s = array[i];
		// At least one keyframe is required: the first one supplies the starting pose.
		const keyframe_3d &key = d.keyframes[0];
		// For a nested array the holder is the parent sub-object's link; for the top array it is
		// the instance's.
		s.link.parent = holder;
		s.object = d.object;
		// A definition without geometry starts not visible.
		s.flags = (std::uint16_t)(((d.bits & SUB_OBJECT_HAS_GEOMETRY) ? SUB_OBJECT_INSTANCE_VISIBLE : 0) | SUB_OBJECT_INSTANCE_ALPHA_MASK);
		s.position = {key.x, key.y, key.z};
		s.heading = key.heading;
		s.pitch = key.pitch;
		s.roll = key.roll;
		s.scale = {key.scale_x, key.scale_y, key.scale_z};
		s.children = nullptr;
		if (d.number_of_children)
		{
			// The whole children array is reserved before recursing, so siblings stay contiguous
			// and deeper levels land after them.
			s.children = *next_free;
			*next_free += d.number_of_children;
			fill_sub_object_instances(s.children, d.children, d.number_of_children, &s.link, next_free);
		}
	}
}

// The angles and ranges come from the definition, so the result holds the first keyframe's pose
// and not the angles the instance has now.
void fill_search_result(object_3d_sub_object_search_data *search, object_3d_instance *instance, object_3d_sub_object *definition)
{
	const keyframe_3d &key = definition->keyframes[0];
	search->result_sub_object = get_object_3d_sub_object_instance(instance, definition);
	search->result_sub_object_definition = definition;
	search->heading = key.heading;
	search->pitch = key.pitch;
	search->roll = key.roll;
	for (int i = 0; i < 2; i++)
	{
		search->heading_range[i] = definition->heading_range[i];
		search->pitch_range[i] = definition->pitch_range[i];
		search->roll_range[i] = definition->roll_range[i];
	}
}

const object_3d_sub_object_index *find_index_entry(int object_3d_index, int id)
{
	const object_3d_scene &scene = objects_3d_scene_database[object_3d_index];
	for (int i = 0; i < scene.number_of_sub_object_ids; i++)
		if (scene.sub_object_index[i].sub_object_id == id)
			return &scene.sub_object_index[i];
	return nullptr;
}

// Strict test up the definition's parent chain: a sub-object does not count as below itself.
bool below(const object_3d_sub_object *candidate, const object_3d_sub_object *ancestor)
{
	for (const object_3d_sub_object *p = candidate->parent; p; p = p->parent)
		if (p == ancestor)
			return true;
	return false;
}

}  // namespace

// One block holds the sub-objects of every level, and the instance record and the animation frames
// are allocated separately. The caller owns the result and releases it with
// destroy_object_3d_instance.
object_3d_instance *create_object_3d_instance(int object_3d_index)
{
	const object_3d_scene &scene = objects_3d_scene_database[object_3d_index];
	object_3d_sub_object_instance *block = nullptr;
	if (scene.total_sub_objects > 0)
	{
		const int bytes = scene.total_sub_objects * (int)sizeof(object_3d_sub_object_instance);
		block = static_cast<object_3d_sub_object_instance *>(allocate_memory(bytes));
		std::memset(block, 0, (std::size_t)bytes);
	}

	object_3d_instance *instance = static_cast<object_3d_instance *>(allocate_memory((int)sizeof(object_3d_instance)));
	std::memset(instance, 0, sizeof *instance);
	instance->link.parent = nullptr;
	instance->object_3d_index = object_3d_index;
	// The cleared record would have zero scale, which would collapse every sub-object offset onto
	// the instance's position.
	instance->scale = {1.0f, 1.0f, 1.0f};

	instance->texture_animation_frames = nullptr;
	if (scene.number_of_texture_animations > 0)
	{
		const int bytes = scene.number_of_texture_animations * (int)sizeof(int);
		instance->texture_animation_frames = static_cast<int *>(allocate_memory_block(bytes));
		std::memset(instance->texture_animation_frames, 0, (std::size_t)bytes);
	}

	if (scene.number_of_sub_objects > 0)
	{
		instance->sub_objects = block;
		// The top-level members fill the start of the block, so the first free entry for children
		// comes right after them.
		object_3d_sub_object_instance *next_free = block + scene.number_of_sub_objects;
		fill_sub_object_instances(instance->sub_objects, scene.sub_objects, scene.number_of_sub_objects, &instance->link, &next_free);
	}
	else
		free_memory(block);

	// Zero angles give a valid starting attitude, which the cleared matrix is not.
	get_3d_transformation_matrix(instance->attitude, 0.0f, 0.0f, 0.0f);
	instance->position = {0.0f, 0.0f, 0.0f};
	instance->flags = INSTANCE_FLAG_SHADOW | INSTANCE_FLAG_ALPHA_MASK;
	return instance;
}

// Accepts null. Each allocation goes back through the counterpart of the call that made it.
void destroy_object_3d_instance(object_3d_instance *instance)
{
	if (!instance)
		return;
	free_memory_block(instance->texture_animation_frames);
	// The top array is the start of the shared block, so this releases the children of every level
	// too; children pointers must not be freed on their own.
	free_memory(instance->sub_objects);
	free_memory(instance);
}

object_3d_instance *get_object_3d_sub_object_instance_owner(const object_3d_sub_object_instance *sub_object)
{
	const object_3d_instance_link *link = &sub_object->link;
	while (link->parent)
		link = link->parent;
	// the link is the first field of the instance record
	return reinterpret_cast<object_3d_instance *>(const_cast<object_3d_instance_link *>(link));
}

object_3d_sub_object_instance *get_object_3d_sub_object_instance(object_3d_instance *instance, const object_3d_sub_object *definition)
{
	// The definitions of a scene and the instances of its tree lie in the same order.
	const object_3d_scene &scene = objects_3d_scene_database[instance->object_3d_index];
	// The pointer difference is an index, so the definition must belong to this instance's scene:
	// the sixth definition (index 5) gives sub_objects + 5.
	return instance->sub_objects + (definition - scene.all_sub_objects);
}

int find_object_3d_sub_object(object_3d_sub_object_search_data *search)
{
	object_3d_instance *instance = search->search_source;
	const object_3d_sub_object_index *entry = find_index_entry(instance->object_3d_index, search->sub_object_id);
	if (!entry || search->sub_object_number < 0 || search->sub_object_number >= entry->number_of_sub_objects)
	{
		// On failure only the definition is cleared; result_sub_object keeps what it held, so
		// check the return value first.
		search->result_sub_object_definition = nullptr;
		return SUB_OBJECT_SEARCH_RESULT_OBJECT_NOT_FOUND;
	}
	fill_search_result(search, instance, entry->sub_objects[search->sub_object_number]);
	return SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND;
}

// Needs a successful earlier result in found, since its sub-object is followed to the owner at
// once. The number counts only matches below that sub-object: if the id lists A, B and C and only
// B and C are below, number 1 gives C.
int find_object_3d_sub_object_from_sub_object(const object_3d_sub_object_search_data *found, object_3d_sub_object_search_data *search)
{
	object_3d_instance *instance = get_object_3d_sub_object_instance_owner(found->result_sub_object);
	const object_3d_sub_object_index *entry = find_index_entry(instance->object_3d_index, search->sub_object_id);
	int number = search->sub_object_number;
	if (entry && number >= 0)
	{
		for (int i = 0; i < entry->number_of_sub_objects; i++)
		{
			object_3d_sub_object *candidate = entry->sub_objects[i];
			if (!below(candidate, found->result_sub_object_definition))
				continue;
			if (number-- == 0)
			{
				fill_search_result(search, instance, candidate);
				return SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND;
			}
		}
	}
	search->result_sub_object_definition = nullptr;
	return SUB_OBJECT_SEARCH_RESULT_OBJECT_NOT_FOUND;
}

void get_3d_sub_object_world_viewpoint(const object_3d_sub_object_instance *sub_object, viewpoint *vp)
{
	enum { MAXIMUM_CHAIN = 256 };
	const object_3d_sub_object_instance *chain[MAXIMUM_CHAIN];
	int length = 0;
	const object_3d_instance_link *link = &sub_object->link;
	// Collects links from the sub-object upward; the instance's own link has no parent and is left
	// out.
	while (link->parent && length < MAXIMUM_CHAIN)
	{
		chain[length++] = reinterpret_cast<const object_3d_sub_object_instance *>(link);
		link = link->parent;
	}
	const object_3d_instance *instance = get_object_3d_sub_object_instance_owner(sub_object);

	vec3d p = instance->position;
	vec3d s = instance->scale;
	matrix3x3 m;
	std::memcpy(m, instance->attitude, sizeof m);
	// Runs from the outermost ancestor down, because each offset is expressed in its parent's axes
	// and scale.
	for (int i = length - 1; i >= 0; i--)
	{
		const object_3d_sub_object_instance &e = *chain[i];
		vec3d offset = {e.position.x * s.x, e.position.y * s.y, e.position.z * s.z}, moved;
		multiply_matrix3x3_vec3d(&moved, m, &offset);
		p.x += moved.x;
		p.y += moved.y;
		p.z += moved.z;
		// Updated after the offset is used, so an element's own scale affects its descendants and
		// not its own position. With instance scale 2, a child at x = 3 is offset by 6.
		s = {s.x * e.scale.x, s.y * e.scale.y, s.z * e.scale.z};
		matrix3x3 r;
		get_3d_transformation_matrix(r, e.heading, -e.pitch, -e.roll);
		multiply_matrix3x3_matrix3x3(m, r, m);
	}
	vp->position = p;
	std::memcpy(vp->attitude, m, sizeof m);
}

// Uses the view depth stored in the instance, so the view position must be up to date before the
// call.
int get_object_3d_instance_approximation(const object_3d_instance *instance)
{
	int level;
	get_object_3d_approximation(instance->object_3d_index, instance->view_position.z, &level);
	return level;
}

// ---- cameras ----

int get_object_3d_scene_camera_count(int object_3d_index, int camera_type)
{
	const object_3d_scene &scene = objects_3d_scene_database[object_3d_index];
	int count = 0;
	for (int i = 0; i < scene.number_of_cameras; i++)
		if (scene.camera_references[i].type == camera_type)
			count++;
	return count;
}

int get_object_3d_camera_count(const object_3d_instance *instance, int camera_type)
{
	return get_object_3d_scene_camera_count(instance->object_3d_index, camera_type);
}

object_3d_camera *get_object_3d_scene_camera(int object_3d_index, int camera_type, int n)
{
	const object_3d_scene &scene = objects_3d_scene_database[object_3d_index];
	// The short circuit lowers n only on a matching type: for types 2, 1, 2, asking for type 2
	// with n = 1 gives the third entry.
	for (int i = 0; i < scene.number_of_cameras; i++)
		if (scene.camera_references[i].type == camera_type && n-- == 0)
			return &objects_3d_camera_database[scene.camera_references[i].camera];
	return nullptr;
}

object_3d_camera *get_object_3d_camera(const object_3d_instance *instance, int camera_type, int n)
{
	return get_object_3d_scene_camera(instance->object_3d_index, camera_type, n);
}

float get_object_3d_camera_duration(const object_3d_instance *instance, int camera_type, int n)
{
	const object_3d_camera *camera = get_object_3d_camera(instance, camera_type, n);
	if (!camera)
		return 0.0f;
	// The last key's frame number at 30 frames per second: frame 90 gives 3.0.
	return (float)camera->keys[camera->number_of_keys - 1].frame * (1.0f / 30.0f);
}

// Returns 0 and leaves the viewpoint untouched when the camera or its target sub-object is not
// found.
int get_object_3d_camera_viewpoint(object_3d_instance *instance, int camera_type, int n, float fraction, viewpoint *vp)
{
	const object_3d_camera *camera = get_object_3d_camera(instance, camera_type, n);
	if (!camera)
		return 0;
	keyframe_3d key;
	interpolate_3d_keyframes(camera->number_of_keys, camera->keys, &key, fraction);

	const matrix3x3_pointer a = instance->attitude;
	// The attitude is split into angles so that the camera can drop some of them, for instance
	// ignoring the object's roll while still following its heading.
	float pitch = std::asin(a[2][1]);
	float heading = std::atan2(a[2][0], a[2][2]);
	float roll = std::atan2(-a[0][1], a[1][1]);
	if (camera->level_heading)
		heading = 0.0f;
	if (camera->level_pitch)
		pitch = 0.0f;
	if (camera->level_roll)
		roll = 0.0f;
	matrix3x3 base;
	get_3d_transformation_matrix(base, heading, pitch, roll);

	// The key's offset is turned by the levelled base, so it ignores the dropped angles too; the
	// instance's scale is not applied.
	vec3d offset = {key.x, key.y, key.z}, moved;
	multiply_matrix3x3_vec3d(&moved, base, &offset);
	const vec3d position = {moved.x + instance->position.x, moved.y + instance->position.y, moved.z + instance->position.z};

	// Without a target the key's own angles turn the view relative to the base; with one, only the
	// key's roll is used and the direction comes from the target.
	if (camera->target_sub_object_id == -1)
	{
		matrix3x3 turn;
		get_3d_transformation_matrix(turn, key.heading, -key.pitch, -key.roll);
		multiply_matrix3x3_matrix3x3(vp->attitude, turn, base);
	}
	else
	{
		object_3d_sub_object_search_data search = {};
		search.search_source = instance;
		search.sub_object_number = 0;
		search.sub_object_id = camera->target_sub_object_id;
		if (find_object_3d_sub_object(&search) != SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND)
			return 0;
		viewpoint target;
		get_3d_sub_object_world_viewpoint(search.result_sub_object, &target);
		vec3d direction = {target.position.x - position.x, target.position.y - position.y, target.position.z - position.z};
		// The matrix builder takes a unit vector, so the camera-to-target difference is normalised
		// first.
		normalise_any_3d_vector(&direction);
		get_matrix3x3_from_unit_vec3d_and_roll(vp->attitude, &direction, key.roll);
	}
	vp->position = position;
	return 1;
}
