// The line-of-sight tests' world.

#include "tests/geometry/geometry_world.h"

#include <cstring>

#include "engine/3d/3d_objects.h"
#include "source/comms/comms.h"
#include "source/entity/entity_types.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/system/en_draw.h"
#include "tests/objects/object_fixture.h"

namespace {

// Builds and tears down the small entity world and the box shapes that the geometry tests share.
// One set of accessors, all working on geometry_entity_data, is installed in the function tables
// of these types, so engine code asking for an attribute reads what a test wrote into the block.
// The starter registers the types, brings up the entity system, makes the sector grid and records
// it here; the creators then link entities into sector or city lists. Shapes are written to bytes
// in memory and loaded from there, separately from the world.
const int geometry_types[] = {ENTITY_TYPE_SECTOR, ENTITY_TYPE_OBJECT, ENTITY_TYPE_CITY, ENTITY_TYPE_CITY_BUILDING, ENTITY_TYPE_HELICOPTER, ENTITY_TYPE_SHIP_VEHICLE};

// Row by row, with x running fastest: in a 2 by 2 world sector (0, 1) is at index 2. The pointers
// are borrowed from the entity system and hold only between start_geometry_world and
// end_geometry_world.
std::vector<entity *> sectors;
int sectors_x, sectors_z;
// The written files stay at file scope, so the pointers handed to the loader remain valid after
// load_geometry_shapes returns, until the next load replaces them.
object_file_bytes object_bytes;
std::vector<std::uint8_t> scene_bytes;

// Gives null outside the grid, which callers use to mean that an entity belongs to no sector.
entity *lookup_sector(int x, int z)
{
	if (x < 0 || z < 0 || x >= sectors_x || z >= sectors_z)
		return nullptr;
	return sectors[(std::size_t)z * sectors_x + x];
}

// ---- the type ----

int get_int(entity *en, int type)
{
	geometry_entity_data *d = get_geometry_data(en);
	switch (type)
	{
		case INT_TYPE_OBJECT_3D_SHAPE: return d->shape;
		case INT_TYPE_COLLISION_TEST_FIXED: return d->collision_fixed;
		case INT_TYPE_COLLISION_TEST_MOBILE: return d->collision_mobile;
		case INT_TYPE_ALIGN_WITH_TERRAIN: return d->align_with_terrain;
		case INT_TYPE_IDENTIFY_FIXED: return d->identify_fixed;
		case INT_TYPE_IDENTIFY_AIRCRAFT: return d->identify_aircraft;
		case INT_TYPE_PLAYER: return d->player;
		case INT_TYPE_SIDE: return d->side;
		case INT_TYPE_UPDATED: return get_local_entity_updated_flag(en);
		default: return 0;
	}
}

// Only the updated flag can be set this way; other integer types are ignored, and tests write
// those fields directly into the block.
void set_int(entity *en, int type, int value)
{
	if (type == INT_TYPE_UPDATED)
		set_local_entity_updated_flag(en, value);
}

float get_float(entity *en, int type)
{
	geometry_entity_data *d = get_geometry_data(en);
	switch (type)
	{
		case FLOAT_TYPE_HEADING: return d->heading;
		case FLOAT_TYPE_TALLEST_STRUCTURE_HEIGHT: return d->tallest_structure;
		case FLOAT_TYPE_LOADING_DOOR_STATE: return d->loading_doors;
		case FLOAT_TYPE_UNDERCARRIAGE_STATE: return d->undercarriage;
		case FLOAT_TYPE_WEAPON_SYSTEM_READY_STATE: return d->weapon_system;
		default: return 0.0f;
	}
}

// Only the three articulation states can be written through the tables. A heading or a tallest
// structure set this way is dropped, so tests assign those in the block.
void set_float(entity *en, int type, float value)
{
	geometry_entity_data *d = get_geometry_data(en);
	switch (type)
	{
		case FLOAT_TYPE_LOADING_DOOR_STATE: d->loading_doors = value; break;
		case FLOAT_TYPE_UNDERCARRIAGE_STATE: d->undercarriage = value; break;
		case FLOAT_TYPE_WEAPON_SYSTEM_READY_STATE: d->weapon_system = value; break;
		default: break;
	}
}

void get_vec3d(entity *en, int type, vec3d *value)
{
	geometry_entity_data *d = get_geometry_data(en);
	switch (type)
	{
		case VEC3D_TYPE_POSITION: *value = d->position; break;
		case VEC3D_TYPE_MOTION_VECTOR: *value = d->motion; break;
		case VEC3D_TYPE_BOUNDING_BOX_MIN: *value = d->box_min; break;
		case VEC3D_TYPE_BOUNDING_BOX_MAX: *value = d->box_max; break;
		default: *value = {}; break;
	}
}

void *get_ptr(entity *en, int type)
{
	return type == PTR_TYPE_INSTANCE_3D_OBJECT ? get_geometry_data(en)->instance : nullptr;
}

void get_attitude(entity *en, matrix3x3 attitude)
{
	// A matrix is an array and arrives as a pointer, so it is copied by bytes and the size is
	// taken from the type, not from the parameter.
	std::memcpy(attitude, get_geometry_data(en)->attitude, sizeof(matrix3x3));
}

// Passes on a failed allocation as null. The attitude has to be set here, because a matrix of
// zeros would flatten the shape of a new entity to a point.
entity *create_local(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	set_local_entity_attributes(en, attributes);
	get_identity_matrix3x3(get_geometry_data(en)->attitude);
	return en;
}

// Leaves the parents' lists and lets go of its children before the memory is freed, since the list
// links lie inside the data block. Children are only unlinked, not destroyed, even when this
// serves as the family destroy function.
void destroy_local(entity *en)
{
	if (get_local_entity_parent(en, LIST_TYPE_SECTOR))
		delete_local_entity_from_parents_child_list(en, LIST_TYPE_SECTOR);
	if (get_local_entity_parent(en, LIST_TYPE_CITY_BUILDING))
		delete_local_entity_from_parents_child_list(en, LIST_TYPE_CITY_BUILDING);
	unlink_local_entity_children(en, LIST_TYPE_SECTOR);
	unlink_local_entity_children(en, LIST_TYPE_CITY_BUILDING);
	free_local_entity(en);
}

// It is installed for just two messages, so anything other than the undercarriage is a loading
// door message and counts in slot 0.
int count_articulation(int message, entity *receiver, entity *, entity_argument_reader *)
{
	get_geometry_data(receiver)->articulate_messages[message == ARTICULATE_UNDERCARRIAGE ? 1 : 0]++;
	return 1;
}

// The defaults must go in first, since they would otherwise overwrite the rows set below. Roots
// and links of both lists are given to each of the types, so any of them can be a parent or a
// member.
void install_geometry_types(void)
{
	for (int t : geometry_types)
	{
		install_default_entity_functions(t);   // nothing of the real types stays in the rows
		set_entity_type_data_size(t, sizeof(geometry_entity_data));
		fn_create_local_entity[t] = create_local;
		fn_destroy_local_entity[t] = destroy_local;
		fn_destroy_local_entity_family[t] = destroy_local;
		for (int i = 0; i < NUM_INT_TYPES; i++)
		{
			fn_get_local_entity_int_value[t][i] = get_int;
			fn_set_local_entity_int_value[t][i] = set_int;
		}
		for (int i = 0; i < NUM_FLOAT_TYPES; i++)
		{
			fn_get_local_entity_float_value[t][i] = get_float;
			fn_set_local_entity_float_value[t][i] = set_float;
			// The last index is the comms model, so switching the model during a test changes
			// which function an entity order reaches.
			fn_set_client_server_entity_float_value[t][i][COMMS_MODEL_SERVER] = set_server_entity_float_value;
			fn_set_client_server_entity_float_value[t][i][COMMS_MODEL_CLIENT] = set_client_entity_float_value;
		}
		for (int i = 0; i < NUM_VEC3D_TYPES; i++)
			fn_get_local_entity_vec3d[t][i] = get_vec3d;
		fn_get_local_entity_ptr_value[t][PTR_TYPE_INSTANCE_3D_OBJECT] = get_ptr;
		fn_get_local_entity_attitude_matrix[t] = get_attitude;
		install_list_root<geometry_entity_data, &geometry_entity_data::sector_root>(t, LIST_TYPE_SECTOR);
		install_list_link<geometry_entity_data, &geometry_entity_data::sector_link>(t, LIST_TYPE_SECTOR);
		install_list_root<geometry_entity_data, &geometry_entity_data::building_root>(t, LIST_TYPE_CITY_BUILDING);
		install_list_link<geometry_entity_data, &geometry_entity_data::building_link>(t, LIST_TYPE_CITY_BUILDING);
	}
}

void install_geometry_responses(void)
{
	for (int t : geometry_types)
	{
		// As with the types, the defaults come first and the two counters replace them afterwards.
		install_default_entity_message_responses(t);
		fn_notify_local_entity[t][ARTICULATE_LOADING_DOORS] = count_articulation;
		fn_notify_local_entity[t][ARTICULATE_UNDERCARRIAGE] = count_articulation;
	}
}

// ---- shapes ----

file_object make_box(float x0, float x1, float y0, float y1, float z0, float z1, bool collision_box)
{
	file_object o = make_box_object(x0, x1, y0, y1, z0, z1);
	// The collision box is simply the drawn bounds. Objects made without it are how a shape comes
	// to have no box to test.
	if (collision_box)
		for (int i = 0; i < 6; i++)
			o.collision_bounding_box[i] = o.bounding_box[i];
	return o;
}

// Objects are numbered from 1. A collision object gives the shape triangles to test; -1 leaves it
// with its main object's box, if that has one.
file_scene make_shape(int index, int main_object, int collision_object)
{
	file_scene s = make_scene(index, main_object);
	s.collision_object = collision_object;
	return s;
}

}  // namespace

void load_geometry_shapes(void)
{
	// objects: 1 cube with collision box, 2 cube without, 3 aircraft body with box, 4 small part
	const std::vector<file_object> objects = {
		make_box(-5, 5, 0, 10, -5, 5, true),
		make_box(-5, 5, 0, 10, -5, 5, false),
		make_box(-2, 2, -1, 1, -6, 6, true),
		make_box(-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f, false),
	};
	std::vector<file_scene> scenes = {
		make_shape(SHAPE_TRIANGLES, 1, 1),
		make_shape(SHAPE_BOX, 1, -1),
		make_shape(SHAPE_NO_COLLISION, 2, -1),
		make_shape(SHAPE_AIRCRAFT, 3, 3),
		make_shape(SHAPE_PARTS, 1, -1),
		make_shape(SHAPE_AIRCRAFT_BOX, 3, -1),
	};

	// A position in the list above, not a scene number: SHAPE_PARTS is 5 but stands fifth, at
	// index 4. Adding a scene before it means changing this.
	file_scene &parts = scenes[4];
	file_sub_object target = make_sub_object(4, 1, 8, 2);
	file_sub_object door_a = make_sub_object(4, 0, 0, 0), door_b = make_sub_object(4, 0, 5, 0);
	for (file_sub_object *door : {&door_a, &door_b})
	{
		// Starting from a copy of the first key keeps what is not changed, such as the second
		// door's y of 5. Frame 10 is the end of the movement, so half way gives x 2 and heading
		// 0.5.
		keyframe_3d open = door->keys[0];
		open.frame = 10;
		open.x += 4.0f;
		open.heading = 1.0f;
		open.linear = 1;
		door->keys.push_back(open);
		door->dissolve_keys = {{0, 0, 0.0f, 0, 0, 0}, {10, 1, 1.0f, 0, 0, 0}};
	}
	// The second number of a name is the position of the child it names, here the only child of
	// the first door.
	door_a.names = {{PART_DOOR_HANDLE, 0}};
	door_a.children.push_back(make_sub_object(4, 1, 0, 0));
	file_sub_object rotor = make_sub_object(4, 0, 10, 0);
	rotor.heading_range[0] = -1.0f;
	rotor.heading_range[1] = 1.0f;
	rotor.pitch_range[0] = 0.0f;
	rotor.pitch_range[1] = 0.5f;
	// The names on the next line refer to these positions: doors at 1 and 2, rotor at 3. Both
	// lists have to be changed together.
	parts.sub_objects = {target, door_a, door_b, rotor};
	parts.names = {{PART_TARGET, 0}, {PART_DOOR, 1}, {PART_DOOR, 2}, {PART_ROTOR, 3}};
	// The position in this list is the index into an instance's texture_animation_frames: the
	// first digit at 0, the second at 1.
	parts.texture_animations = {PART_DIGIT_A, PART_DIGIT_B};

	object_bytes = write_object_files(objects, nullptr);
	scene_bytes = write_scene_file(scenes, {});
	load_3d_objects_from_memory(object_bytes.objects.data(), object_bytes.objects.size(), object_bytes.points.data(), object_bytes.points.size(),
		object_bytes.texture_coordinates.data(), object_bytes.texture_coordinates.size(), scene_bytes.data(), scene_bytes.size());
}

// The order matters: the types are registered before the entity system starts, and the map's size
// is set before the sector grid is created from the registered sector type.
void start_geometry_world(int x_sectors, int z_sectors, int entity_count)
{
	set_comms_model(COMMS_MODEL_SERVER);
	set_comms_data_flow(0);
	set_entity_comms_packer(nullptr);
	set_map_dimensions(x_sectors, z_sectors, 2048);
	register_entity_type_master(install_geometry_types, install_geometry_responses);
	initialise_entity_system(entity_count);
	sectors_x = x_sectors;
	sectors_z = z_sectors;
	sectors.assign((std::size_t)x_sectors * z_sectors, nullptr);
	// the grid of the map, made of this world's own sector type
	create_sector_grid();
	for (int z = 0; z < z_sectors; z++)
		for (int x = 0; x < x_sectors; x++)
		{
			entity *sector = get_local_raw_sector_entity(x, z);
			// High enough that a segment at ordinary heights is not passed over for being above a
			// sector's structures; a test that wants this lowers the value.
			get_geometry_data(sector)->tallest_structure = 10000.0f;
			sectors[(std::size_t)z * x_sectors + x] = sector;
		}
}

// Entities are destroyed while the entity system and their types' destroy functions are still in
// place; only then are the types unregistered.
void end_geometry_world(void)
{
	destroy_all_local_entities();
	deinitialise_entity_system();
	unregister_entity_type_masters();
	sectors.clear();
}

entity *get_geometry_sector(int x, int z)
{
	return lookup_sector(x, z);
}

entity *create_geometry_entity(int type, int shape, vec3d position)
{
	entity *en = create_local_entity(type, -1, ENTITY_ATTR_END);
	geometry_entity_data *d = get_geometry_data(en);
	d->shape = shape;
	d->position = position;
	const bool mobile = type == ENTITY_TYPE_HELICOPTER || type == ENTITY_TYPE_SHIP_VEHICLE;
	d->collision_mobile = mobile;
	d->collision_fixed = !mobile;
	d->identify_fixed = !mobile;
	d->identify_aircraft = type == ENTITY_TYPE_HELICOPTER;
	// A position of (2500, 0, 1000) gives sector (1, 0). Past the far edges the lookup gives null
	// and the entity is in no sector's list.
	entity *sector = lookup_sector((int)position.x / 2048, (int)position.z / 2048);
	if (sector)
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_SECTOR, sector, nullptr);
	return en;
}

// The box is relative to the position: -100..100 around x 2000 covers 1900..2100. The city itself
// is a fixed entity with shape 0.
entity *create_geometry_city(vec3d position, vec3d box_min, vec3d box_max)
{
	entity *city = create_geometry_entity(ENTITY_TYPE_CITY, 0, position);
	get_geometry_data(city)->box_min = box_min;
	get_geometry_data(city)->box_max = box_max;
	return city;
}

entity *create_geometry_city_building(entity *city, int shape, vec3d position)
{
	entity *building = create_local_entity(ENTITY_TYPE_CITY_BUILDING, -1, ENTITY_ATTR_END);
	geometry_entity_data *d = get_geometry_data(building);
	d->shape = shape;
	d->position = position;
	d->collision_fixed = 1;
	d->identify_fixed = 1;
	// Walks to the last building, so that buildings keep the order of creation. For a city without
	// buildings this is null and the new one becomes the first.
	entity *last = get_local_entity_first_child(city, LIST_TYPE_CITY_BUILDING);
	while (last && get_local_entity_child_succ(last, LIST_TYPE_CITY_BUILDING))
		last = get_local_entity_child_succ(last, LIST_TYPE_CITY_BUILDING);
	insert_local_entity_into_parents_child_list(building, LIST_TYPE_CITY_BUILDING, city, last);
	return building;
}
