// What the weapon module needs of the 3D objects, the scene, the terrain, the line of
// sight and the sound layer when its stream reader is built alone: nothing is loaded,
// nothing is drawn or heard, the ground is flat at 0 and nothing blocks a line.

#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_objects.h"
#include "engine/3d/3d_scene.h"
#include "engine/3d/3d_smoke_trails.h"
#include "engine/3d/3d_texture_animations.h"
#include "engine/sound/sound_channels.h"
#include "engine/sound/sound_samples.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_line_of_sight.h"
#include "source/entity/system/entity.h"

vec3d object_3d_target_point_offset[OBJECT_3D_LAST];

void activate_entity_weapon_system(entity *) {}
void deactivate_entity_weapon_system(entity *) {}
int find_sub_object_type_below(const object_3d_sub_object_search_data *, int, int, object_3d_sub_object_search_data *) { return 0; }
void get_3d_sub_object_world_viewpoint(const object_3d_sub_object_instance *, viewpoint *vp) { *vp = {}; }
void get_entity_target_point(entity *en, vec3d *point) { get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, point); }
int get_line_terrain_intersection(const vec3d *, const vec3d *below, vec3d *point)
{
	*point = *below;
	point->y = 0.0f;
	return 0;
}
int get_sub_object_type_offset(object_3d_instance *, int, int, vec3d *, object_3d_sub_object_search_data *) { return 0; }
float get_terrain_3d_sector_maximum_elevation(float, float) { return 0.0f; }
float get_terrain_elevation_and_normal(float, float, vec3d *normal, terrain_point_data *)
{
	*normal = {0.0f, 1.0f, 0.0f};
	return 0.0f;
}
int get_terrain_line_of_sight_collision(const vec3d *, const vec3d *, vec3d *, vec3d *, int, int) { return 0; }
int get_texture_animation_frame_count(int) { return 0; }
int set_object_3d_texture_animation_frame(object_3d_instance *, int, int) { return 0; }

// the effects draw nothing either
system_texture *get_texture_animation_frame_texture(int, int) { return nullptr; }
void insert_smoke_trail_into_3d_scene(int, float, int, system_texture *, float, float, const smoke_trail_source_point *) {}

// no sample has a size and no channel is ever made
sound_sample_information sound_sample_info[NUM_SOUND_SAMPLE_INFORMATION];
sound_channel *create_sound_channel(int, int, int, int, int, void *) { return nullptr; }
sound_channel *create_sound_channel_sequence(int, sound_channel_entry *, int, int, void *) { return nullptr; }
void destroy_sound_channel(sound_channel *) {}
sound_channel *get_first_sound_channel(void) { return nullptr; }
sound_channel *get_next_sound_channel(sound_channel *) { return nullptr; }
void *get_sound_channel_owner(sound_channel *) { return nullptr; }
int is_sound_channel_playing(sound_channel *) { return 0; }
void play_sound_channel(sound_channel *, int) {}
void play_sound_channel_from_entry(sound_channel *, int, int) {}
void set_sound_channel_pan(sound_channel *, int) {}
void set_sound_channel_volume(sound_channel *, int) {}
int get_sound_buffer_position(sound_buffer *) { return 0; }
void set_sound_buffer_position(sound_buffer *, int) {}
// the vehicles' moving parts and their shapes' sizes: no object is loaded
object_3d_scene objects_3d_scene_database[OBJECT_3D_LAST];
int rotate_sub_object_type(object_3d_instance *, int, const vec3d *) { return 0; }
int set_sub_object_type_visible(object_3d_instance *, int, int) { return 0; }
int set_sub_object_type_visible_and_rotate(object_3d_instance *, int, int, const vec3d *) { return 0; }
