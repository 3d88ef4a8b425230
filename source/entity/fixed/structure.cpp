// Objects, scenic objects and sites: single structures on the ground that weapons can
// destroy, and the alive-flag blocks of scenic objects and sites.

#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_objects.h"
#include "source/entity/fixed/fixed.h"
#include "source/entity/fixed/fixed_support.h"
#include "source/entity/fixed/structure_damage.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_type_parts.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/system/en_session.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/special/keysite/keysite.h"

namespace {

// Source names for the invalid-type reports: one for the object's vector, one each for the
// integers of scenic objects and sites.
const char *const OB_VEC3D_FILE = "entity\\fixed\\object\\ob_vec3d";
const char *const SN_INT_FILE = "entity\\fixed\\scenic\\sn_int";
const char *const ST_INT_FILE = "entity\\fixed\\site\\st_int";

// An object carries a scale of its own but no damage level, and it has no link to a keysite group.
struct object_data
{
	fixed_data fixed;
	vec3d scaling;
};

struct scenic_data
{
	fixed_data fixed;
	int damage_level;
};

// Differs from scenic_data by the member link, which ties the site to a group and through it to a
// keysite.
struct site_data
{
	fixed_data fixed;
	int damage_level;
	list_link member_link;
};

// ---- creation ----

entity *create_object(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	object_data *raw = static_cast<object_data *>(en->raw);
	// Order matters: the defaults go in first so that the caller's attributes can replace them,
	// the default shape is settled after the attributes, and the sector link comes last, once they
	// have been applied.
	set_fixed_creation_defaults(&raw->fixed);
	// An object created without a scaling attribute is drawn at its natural size.
	raw->scaling = {1.0f, 1.0f, 1.0f};
	set_local_entity_attributes(en, attributes);
	set_fixed_default_shape(&raw->fixed);
	link_fixed_entity_to_sector(en);
	return en;
}

entity *create_scenic(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	scenic_data *raw = static_cast<scenic_data *>(en->raw);
	// Null for the member link, since scenic_data has none.
	create_fixed_structure(en, &raw->fixed, &raw->damage_level, nullptr, attributes);
	return en;
}

entity *create_site(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	site_data *raw = static_cast<site_data *>(en->raw);
	create_fixed_structure(en, &raw->fixed, &raw->damage_level, &raw->member_link, attributes);
	return en;
}

// ---- destruction and kill ----

void destroy_structure(entity *en)
{
	// Enough for objects and scenic objects; a site is on a member list too and needs
	// destroy_site.
	unlink_fixed_entity_lists(en);
	free_local_entity(en);
}

void destroy_site(entity *en)
{
	unlink_fixed_entity_lists(en);
	// The link is part of the site's raw data, so it has to be undone before the entity is freed.
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_MEMBER);
	free_local_entity(en);
}

void kill_object(entity *en)
{
	kill_local_fixed_structure(en, 0);
}

void kill_scenic(entity *en)
{
	kill_local_fixed_structure(en, 1);
}

void kill_site(entity *en)
{
	// Tested before the kill, so that a dead site killed again leaves the keysite's strength
	// alone. Scenic objects and objects skip this step.
	if (get_fixed_alive(get_fixed_data(en)))
		reduce_keysite_strength_for_object(en);
	kill_local_fixed_structure(en, 1);
}

// ---- drawing ----

void draw_object(entity *en, float)
{
	object_data *raw = static_cast<object_data *>(en->raw);
	object_3d_instance *instance = create_fixed_entity_3d_instance(en, get_fixed_shape(&raw->fixed));
	if (!instance)
		return;
	// Set on the instance at each draw, so a changed scaling shows the next time the object is
	// drawn.
	instance->scale = raw->scaling;
	insert_fixed_entity_3d_instance(instance);
}

void draw_scenic(entity *en, float)
{
	fixed_data *raw = get_fixed_data(en);
	const int shape = get_fixed_shape(raw);
	object_3d_instance *instance = create_fixed_entity_3d_instance(en, shape);
	if (!instance)
		return;
	// A heading of exactly 0 on a type that does not follow the terrain gets the identity
	// attitude, square to the world axes. Any other heading, or a type aligned with the ground,
	// keeps the attitude the instance was created with.
	if (raw->heading == 0.0f && !get_fixed_database_entry(get_fixed_sub_type(raw)).align_with_terrain)
		get_identity_matrix3x3(instance->attitude);
	// Index 0 counts as having no shadow object, and the flag is then left alone.
	if (get_object_3d_shadow_object_index(shape))
		instance->flags |= INSTANCE_FLAG_SHADOW;
	insert_fixed_entity_3d_instance(instance);
}

void draw_site(entity *en, float)
{
	// Asked at every draw, so a site disappears or returns as its keysite's state changes.
	if (!get_site_keysite_drawable(en))
		return;
	object_3d_instance *instance = create_fixed_entity_3d_instance(en, get_fixed_shape(get_fixed_data(en)));
	if (instance)
		insert_fixed_entity_3d_instance(instance);
}

// Draws nothing; sites are given this as their map drawing function.
void draw_site_on_map(entity *)
{
}

// ---- attributes ----

void get_object_vec3d(entity *en, int vec3d_type, vec3d *value)
{
	if (vec3d_type == VEC3D_TYPE_OBJECT_SCALING)
		*value = static_cast<object_data *>(en->raw)->scaling;
	else
	{
		// The output is zeroed after the report, so the caller does not go on with an unset
		// vector.
		report_invalid_vec3d_type(en, vec3d_type, OB_VEC3D_FILE, __LINE__);
		*value = {};
	}
}

// Hands out the address inside the object's own data: it is good only while the entity lives, and
// writes through it bypass set_object_vec3d. An unknown type gives null, which callers must check.
vec3d *get_object_vec3d_ptr(entity *en, int vec3d_type)
{
	if (vec3d_type == VEC3D_TYPE_OBJECT_SCALING)
		return &static_cast<object_data *>(en->raw)->scaling;
	report_invalid_vec3d_type(en, vec3d_type, OB_VEC3D_FILE, __LINE__);
	return nullptr;
}

void set_object_vec3d(entity *en, int vec3d_type, const vec3d *value)
{
	if (vec3d_type == VEC3D_TYPE_OBJECT_SCALING)
		static_cast<object_data *>(en->raw)->scaling = *value;
	else
		report_invalid_vec3d_type(en, vec3d_type, OB_VEC3D_FILE, __LINE__);
}

int get_scenic_int(entity *en, int int_type)
{
	if (int_type == INT_TYPE_DAMAGE_LEVEL)
		return static_cast<scenic_data *>(en->raw)->damage_level;
	// An unknown type is reported and reads as 0, which a caller cannot tell from a real damage
	// level of 0.
	report_invalid_int_type(en, int_type, SN_INT_FILE, __LINE__);
	return 0;
}

void set_scenic_int(entity *en, int int_type, int value)
{
	if (int_type == INT_TYPE_DAMAGE_LEVEL)
		static_cast<scenic_data *>(en->raw)->damage_level = value;
	else
		report_invalid_int_type(en, int_type, SN_INT_FILE, __LINE__);
}

int get_site_int(entity *en, int int_type)
{
	switch (int_type)
	{
		case INT_TYPE_DAMAGE_LEVEL: return static_cast<site_data *>(en->raw)->damage_level;
		// A constant, the same as for updatable sites; set_site_int reports an attempt to change
		// it.
		case INT_TYPE_TASK_TARGET_TYPE: return 12;
		default: report_invalid_int_type(en, int_type, ST_INT_FILE, __LINE__); return 0;
	}
}

void set_site_int(entity *en, int int_type, int value)
{
	if (int_type == INT_TYPE_DAMAGE_LEVEL)
		static_cast<site_data *>(en->raw)->damage_level = value;
	else
		report_invalid_int_type(en, int_type, ST_INT_FILE, __LINE__);
}

// Paired with unpack_nothing: as neither touches the stream, both must change together.
void pack_nothing(entity *, int)
{
}

void unpack_nothing(entity *, int, int)
{
}

// The same setter fills the plain and the raw slot, so a local write and a raw write do the same
// thing. Shared by scenic objects and sites.
void install_damage_level(int type, get_local_entity_int_value_function get, set_local_entity_int_value_function set)
{
	fn_get_local_entity_int_value[type][INT_TYPE_DAMAGE_LEVEL] = get;
	fn_set_local_entity_int_value[type][INT_TYPE_DAMAGE_LEVEL] = set;
	fn_set_local_entity_raw_int_value[type][INT_TYPE_DAMAGE_LEVEL] = set;
	install_client_server_int_value(type, INT_TYPE_DAMAGE_LEVEL);
}

// ---- alive-flag blocks ----

void pack_scenic_alive_states(int pack_mode)
{
	pack_saved_type_alive_states(ENTITY_TYPE_SCENIC, pack_mode);
}

void unpack_scenic_alive_states(int pack_mode)
{
	// No callback: a scenic object has no keysite whose strength would have to fall.
	unpack_saved_type_alive_states(ENTITY_TYPE_SCENIC, pack_mode, "scenic objects", nullptr);
}

// Callback for unpacking the sites' alive flags. It needs no update-list step, unlike the one for
// updatable sites, because plain sites are never put on that list here.
void reduce_keysite_strength(entity *en)
{
	reduce_keysite_strength_for_object(en);
}

void pack_site_alive_states(int pack_mode)
{
	pack_saved_type_alive_states(ENTITY_TYPE_SITE, pack_mode);
}

void unpack_site_alive_states(int pack_mode)
{
	unpack_saved_type_alive_states(ENTITY_TYPE_SITE, pack_mode, "sites", reduce_keysite_strength);
}

// Fills the slots the three types have in common. The shared fixed functions go in first so that
// the type's own can replace them. The caller still has to set the data size and install the
// type's attributes, since those differ.
void install_structure_common(int type, create_local_entity_function create, destroy_local_entity_function destroy,
	destroy_local_entity_function kill, draw_local_entity_3d_object_function draw)
{
	overload_fixed_functions(type);
	fn_create_local_entity[type] = create;
	install_fixed_client_server_functions(type);
	fn_destroy_local_entity[type] = destroy;
	fn_kill_local_entity[type] = kill;
	fn_draw_local_entity_3d_object[type] = draw;
	fn_pack_local_entity_data[type] = pack_nothing;
	fn_unpack_local_entity_data[type] = unpack_nothing;
}

}  // namespace

// Climbs from the site to its group and from there to the keysite. A site with no group, or a
// group with no keysite, counts as drawable.
int get_site_keysite_drawable(entity *site)
{
	entity *group = get_local_entity_parent(site, LIST_TYPE_MEMBER);
	// The member list's parent can be something other than a group, and then there is no keysite
	// to ask.
	if (!group || group->type != ENTITY_TYPE_GROUP)
		return 1;
	entity *keysite = get_local_entity_parent(group, LIST_TYPE_GROUP);
	if (!keysite)
		return 1;
	// Both must be non-zero: in use 1 and alive 0 gives 0, so the sites of a dead keysite are
	// hidden.
	return get_local_entity_int_value(keysite, INT_TYPE_IN_USE) && get_local_entity_int_value(keysite, INT_TYPE_ALIVE);
}

void overload_object_functions(void)
{
	const int type = ENTITY_TYPE_OBJECT;
	install_structure_common(type, create_object, destroy_structure, kill_object, draw_object);
	set_entity_type_data_size(type, sizeof(object_data));
	install_vec3d_functions(type, {VEC3D_TYPE_OBJECT_SCALING}, get_object_vec3d, get_object_vec3d_ptr, set_object_vec3d);
}

void overload_object_message_responses(void)
{
	overload_fixed_message_responses(ENTITY_TYPE_OBJECT);
	// Objects take the plain collision response; scenic objects and sites take the credited one.
	fn_notify_local_entity[ENTITY_TYPE_OBJECT][COLLISION] = fixed_structure_collision;
}

void overload_scenic_functions(void)
{
	const int type = ENTITY_TYPE_SCENIC;
	install_structure_common(type, create_scenic, destroy_structure, kill_scenic, draw_scenic);
	// Must match the struct that the scenic functions cast raw to, or they would reach past the
	// block.
	set_entity_type_data_size(type, sizeof(scenic_data));
	install_damage_level(type, get_scenic_int, set_scenic_int);
	set_session_block_functions(SESSION_BLOCK_SCENIC_OBJECTS, pack_scenic_alive_states, unpack_scenic_alive_states);
}

void overload_scenic_message_responses(void)
{
	overload_fixed_message_responses(ENTITY_TYPE_SCENIC);
	fn_notify_local_entity[ENTITY_TYPE_SCENIC][COLLISION] = fixed_structure_credited_collision;
}

void overload_site_functions(void)
{
	const int type = ENTITY_TYPE_SITE;
	install_structure_common(type, create_site, destroy_site, kill_site, draw_site);
	set_entity_type_data_size(type, sizeof(site_data));
	install_damage_level(type, get_site_int, set_site_int);
	// Getter only, beside the damage level installed above, because the value is fixed.
	fn_get_local_entity_int_value[type][INT_TYPE_TASK_TARGET_TYPE] = get_site_int;
	install_list_link<site_data, &site_data::member_link>(type, LIST_TYPE_MEMBER);
	fn_draw_local_entity_on_map[type] = draw_site_on_map;
	set_session_block_functions(SESSION_BLOCK_SITES, pack_site_alive_states, unpack_site_alive_states);
}

void overload_site_message_responses(void)
{
	// Called before the line below, so that the site's own collision response is the one left in
	// place.
	overload_fixed_message_responses(ENTITY_TYPE_SITE);
	fn_notify_local_entity[ENTITY_TYPE_SITE][COLLISION] = fixed_structure_credited_collision;
}
