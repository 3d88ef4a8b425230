/*
 * Maps each texture animation to a run of bank textures and keeps one shared current frame per
 * animation. The table is filled while the program's static objects are constructed. Each object
 * instance stores its own frames; setting or advancing a frame changes only the instance, and
 * applying the instance copies its frames into the shared table. The current-texture lookup reads
 * that table, so an instance must be applied before its textures are looked up, and the last one
 * applied wins.
 */
#include "engine/3d/3d_texture_animations.h"

#include "engine/3d/3d_instances.h"
#include "engine/graphics/textures.h"

namespace {

// Both ends of the animation range are inclusive. Rows must stay within NUM_TEXTURE_ANIMATIONS,
// because the table maker writes by these indices unchecked.
struct texture_animation_row
{
	int first_animation, last_animation;
	int frames;
	int first_texture;
};

// Each row's frames are consecutive bank textures; rows that share a run are separate
// animations, so one instance can show different frames of each.
const texture_animation_row texture_animation_rows[] = {
	{0, 4, 10, 1164},
	{5, 7, 10, 1061},
	{8, 9, 10, 1142},
	{10, 11, 10, 1051},
	{12, 12, 1, 735},
	{13, 13, 1, 718},
	{14, 14, 6, 712},
	{15, 15, 1, 720},
	{16, 16, 5, 722},
	{17, 17, 1, 727},
	{18, 18, 4, 728},
	{19, 19, 1, 732},
	{20, 20, 3, 759},
	{21, 21, 1, 733},
	{22, 22, 1, 778},
	{23, 23, 5, 779},
	{24, 24, 1, 784},
	{25, 27, 10, 1174},
	{28, 30, 10, 1071},
	{31, 32, 10, 1184},
	{33, 33, 3, 1266},
	{34, 36, 10, 1081},
	{37, 37, 10, 1184},
};

texture_animation make_texture_animation(int frames, int first_texture)
{
	texture_animation a = {};
	a.number_of_frames = frames;
	// 6 frames from texture 712 fill entries 0 to 5 with 712 to 717. The frame count must fit the
	// textures array.
	for (int i = 0; i < frames; i++)
		a.textures[i] = first_texture + i;
	return a;
}

struct texture_animation_table_maker
{
	texture_animation_table_maker()
	{
		// The row {0, 4, 10, 1164} writes five separate entries, 0 to 4, each showing textures
		// 1164 to 1173.
		for (const texture_animation_row &row : texture_animation_rows)
			for (int a = row.first_animation; a <= row.last_animation; a++)
				texture_animations[a] = make_texture_animation(row.frames, row.first_texture);
	}
};

// The scene-list position of an animation, or -1.
int find_scene_animation(const object_3d_instance *instance, int animation)
{
	const object_3d_scene &scene = objects_3d_scene_database[instance->object_3d_index];
	for (int i = 0; i < scene.number_of_texture_animations; i++)
		if (scene.texture_animations[i] == animation)
			return i;
	return -1;
}

}  // namespace

texture_animation texture_animations[NUM_TEXTURE_ANIMATIONS];

namespace {
// Must stay below the definition of texture_animations: objects in one source file are initialised
// in order, and the constructor writes into that table.
const texture_animation_table_maker texture_animation_table;
}

void apply_object_3d_instance_texture_animations(const object_3d_instance *instance)
{
	const object_3d_scene &scene = objects_3d_scene_database[instance->object_3d_index];
	// The instance's frames are stored in the order of the scene's animation list, so position i
	// means the same animation in both.
	for (int i = 0; i < scene.number_of_texture_animations; i++)
		texture_animations[scene.texture_animations[i]].current_frame = instance->texture_animation_frames[i];
}

int set_object_3d_texture_animation_frame(object_3d_instance *instance, int animation, int frame)
{
	const int i = find_scene_animation(instance, animation);
	// Returns 0 and leaves the instance alone when its scene lacks the animation or the frame is
	// out of range.
	if (i < 0 || frame < 0 || frame >= texture_animations[animation].number_of_frames)
		return 0;
	instance->texture_animation_frames[i] = frame;
	return 1;
}

int advance_object_3d_texture_animation_frame(object_3d_instance *instance, int animation)
{
	const int i = find_scene_animation(instance, animation);
	if (i < 0)
		return 0;
	int frame = instance->texture_animation_frames[i] + 1;
	// Wraps to the start: with 10 frames, 9 is followed by 0, and a one-frame animation stays at
	// 0.
	if (frame >= texture_animations[animation].number_of_frames)
		frame = 0;
	instance->texture_animation_frames[i] = frame;
	return 1;
}

void set_object_3d_scene_texture_animations(int object_3d_index, float fraction)
{
	const object_3d_scene &scene = objects_3d_scene_database[object_3d_index];
	for (int i = 0; i < scene.number_of_texture_animations; i++)
	{
		texture_animation &a = texture_animations[scene.texture_animations[i]];
		// Writes the shared table, not an instance. The fraction must lie between 0 and 1 and the
		// result is cut down: with 10 frames 0.5 gives 4, and the last frame, 9, is reached only
		// at 1.
		a.current_frame = (int)((float)(a.number_of_frames - 1) * fraction);
	}
}

int get_texture_animation_frame_count(int animation)
{
	return texture_animations[animation].number_of_frames;
}

system_texture *get_texture_animation_frame_texture(int animation, int frame)
{
	// Neither index is checked, so frame must be below get_texture_animation_frame_count for the
	// same animation.
	return get_system_texture(texture_animations[animation].textures[frame]);
}

int get_texture_animation_current_texture(int animation)
{
	const texture_animation &a = texture_animations[animation];
	return a.textures[a.current_frame];
}
