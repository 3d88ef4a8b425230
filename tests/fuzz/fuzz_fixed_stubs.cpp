// What the fixed types reach outside the entity system, for the entity stream fuzz
// targets: no 3D objects, no terrain, no files and no sectors. The streams' readers of
// the fixed types' alive flags run as in the program.

#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_lines.h"
#include "engine/3d/3d_object_names.h"
#include "engine/3d/3d_objects.h"
#include "engine/3d/3d_scene.h"
#include "engine/system/files.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/misc/terrain_type_classes.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_line_of_sight.h"
#include "source/entity/special/bridge/bridge.h"

terrain_3d_map_information terrain_3d_map;
float field_of_view_ratio = 1.0f;

// the formations come from the session's folder, which a fuzz run never has
FILE *safe_fopen(const char *, const char *)
{
	return nullptr;
}

int safe_fclose(FILE *)
{
	return 0;
}

// the debug reports write nothing in a fuzz run
FILE *open_file(const char *, const char *)
{
	return nullptr;
}

void report_debug_log_message(const char *, ...) {}

int check_file_exists(const char *)
{
	return 0;
}

void *load_mapped_file(const char *)
{
	return nullptr;
}

std::int64_t get_mapped_file_size(const void *)
{
	return 0;
}

int unload_mapped_file(void *)
{
	return 1;
}

int check_terrain_position_on_map(float, float)
{
	return 0;
}

float get_terrain_elevation(float, float, terrain_point_data *)
{
	return 0.0f;
}

void get_terrain_normal(vec3d *normal, float, float)
{
	*normal = {0.0f, 1.0f, 0.0f};
}

int get_terrain_point_data_type(terrain_point_data *)
{
	return 0;
}

object_3d_instance *create_temporary_object_3d_instance(int)
{
	return nullptr;
}

void insert_object_3d_instance_into_scene(int, void *, float)
{
}

int insert_3d_polyline_into_scene(int, float, int, colour, const vec3d *)
{
	return 1;
}

environment_3d *get_3d_active_environment(void)
{
	return nullptr;
}

int get_3d_objects_initialised(void)
{
	return 0;
}

object_3d_bounds *get_object_3d_collision_bounding_box(int)
{
	return nullptr;
}

int get_object_3d_shadow_object_index(int)
{
	return 0;
}

int get_terrain_type_class(int)
{
	return 0;
}

int get_terrain_type_ground(int)
{
	return 0;
}

int animate_articulation_state(entity *, float *, float)
{
	return 0;
}

void close_entity_loading_doors(entity *)
{
}

int animate_sub_object_type_articulation(object_3d_instance *, int, float)
{
	return 0;
}

int animate_sub_object_type_checked(object_3d_instance *, int, float)
{
	return 0;
}

int set_sub_object_type_rotation(object_3d_instance *, int, float, float, float)
{
	return 1;
}

int set_sub_object_type_scale(object_3d_instance *, int, const vec3d *)
{
	return 0;
}

// the map's bridges come from its file, which the streams do not read
void load_bridges(int)
{
}
