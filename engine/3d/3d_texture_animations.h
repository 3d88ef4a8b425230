#pragma once
// Texture animations: numbered runs of bank textures, one shown at a time, that a
// surface can name instead of a texture. The table is fixed; only each row's current
// frame changes. Instances keep their own frames and copy them into the table just
// before they are drawn, so the drawers read the current frame of the table.

#include "engine/3d/3d_objects.h"

struct object_3d_instance;
struct system_texture;

enum { MAX_TEXTURE_ANIMATION_FRAMES = 256 };

struct texture_animation
{
	int number_of_frames;
	int current_frame;
	int textures[MAX_TEXTURE_ANIMATION_FRAMES];
};

extern texture_animation texture_animations[NUM_TEXTURE_ANIMATIONS];

void apply_object_3d_instance_texture_animations(const object_3d_instance *instance);
// 1 when the scene uses the animation and the frame is one of its frames, else 0.
int set_object_3d_texture_animation_frame(object_3d_instance *instance, int animation, int frame);
int advance_object_3d_texture_animation_frame(object_3d_instance *instance, int animation);
// Every animation of a scene at a point 0..1 of its frames.
void set_object_3d_scene_texture_animations(int object_3d_index, float fraction);

int get_texture_animation_frame_count(int animation);
system_texture *get_texture_animation_frame_texture(int animation, int frame);
// The bank index a surface's texture field stands for: itself, or the current frame of
// the animation it names.
int get_texture_animation_current_texture(int animation);
