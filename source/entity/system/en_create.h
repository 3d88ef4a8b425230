#pragma once
// Creation. An entity is made from its type, the index wanted (-1 for the first free
// record) and a creation attribute list: groups of an ENTITY_ATTR tag and its values,
// ended by ENTITY_ATTR_END, applied in order (the last value given for an attribute
// wins):
//
//   ENTITY_ATTR_ATTITUDE_ANGLES  heading, pitch, roll (radians)   raw attitude angles
//   ENTITY_ATTR_CHAR_VALUE       char type, char                  raw char value
//   ENTITY_ATTR_CHILD_PRED       list type, entity                the link's pred
//   ENTITY_ATTR_FLOAT_VALUE      float type, value                raw float value
//   ENTITY_ATTR_INT_VALUE        int type, value                  raw int value
//   ENTITY_ATTR_PARENT           list type, entity                the link's parent
//   ENTITY_ATTR_PTR_VALUE        ptr type, pointer                local ptr value
//   ENTITY_ATTR_STRING           string type, text                raw string
//   ENTITY_ATTR_VEC3D            vec3d type, x, y, z              raw vec3d
//
// Numbers are taken as doubles and stored as floats. PARENT and CHILD_PRED only store
// the link: the type's create function does the linking.
//
//   create_local_entity(ENTITY_TYPE_WAYPOINT, -1,
//       ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, task,
//       ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, x, y, z,
//       ENTITY_ATTR_END);

#include <array>

#include "source/entity/system/en_arguments.h"
#include "source/entity/system/en_main.h"

enum entity_attributes
{
	ENTITY_ATTR_END,   // 0
	ENTITY_ATTR_ATTITUDE_ANGLES,
	ENTITY_ATTR_CHAR_VALUE,
	ENTITY_ATTR_CHILD_PRED,
	ENTITY_ATTR_FLOAT_VALUE,
	ENTITY_ATTR_INT_VALUE,
	ENTITY_ATTR_PARENT,
	ENTITY_ATTR_PTR_VALUE,
	ENTITY_ATTR_STRING,
	ENTITY_ATTR_VEC3D,
	NUM_ENTITY_ATTRIBUTES
};

extern const char *entity_attribute_names[NUM_ENTITY_ATTRIBUTES + 1];

enum { ENTITY_ATTRIBUTE_PACK_SIZE = 4 };

// Counts the creation and calls the type's create; no entity made is fatal "EN_CREATE:
// CREATE_LOCAL_ENTITY : unable to create entity %s. Limit of %d reached" (a data error
// and none while received or loaded data is applied).
entity *create_local_entity_from_list(int type, int index, const entity_argument_list *attributes);
// The same through the type's client/server create for the comms model; none made is
// fatal only on the server ("EN_CREATE: CREATE_CLIENT_SERVER_ENTITY : ..."): for a
// client's request it is the normal outcome.
entity *create_client_server_entity_from_list(int type, int index, const entity_argument_list *attributes);

template <typename... Args>
entity *create_local_entity(int type, int index, Args... args)
{
	const std::array<entity_argument, sizeof...(Args)> values = {entity_argument(args)...};
	const entity_argument_list list = {values.data(), (int)values.size()};
	return create_local_entity_from_list(type, index, &list);
}

template <typename... Args>
entity *create_client_server_entity(int type, int index, Args... args)
{
	const std::array<entity_argument, sizeof...(Args)> values = {entity_argument(args)...};
	const entity_argument_list list = {values.data(), (int)values.size()};
	return create_client_server_entity_from_list(type, index, &list);
}

// Applies a list with the raw setters (and the local ptr setter and the link setters).
// A tag outside the enumeration is fatal "Invalid entity attribute = %d"; so are a list
// without its ENTITY_ATTR_END and a value of the wrong kind.
void set_local_entity_attributes(entity *en, const entity_argument_list *attributes);

// The first steps of every type's create: a record (none when none is free), its type,
// and a zeroed data block of the type's size. free_local_entity undoes them.
entity *allocate_local_entity(int type, int index);
void free_local_entity(entity *en);
// The record of a saved game or a join: reads the index and makes the entity; none on
// another pack mode, a damaged stream or a refused index (which marks the stream
// overflowed, as the rest of the record cannot be skipped).
entity *allocate_unpacked_local_entity(int type, int pack_mode);

// The sector grid of the current map dimensions, by the function the sector type
// installs (none: nothing); the first of the local-only entities
// (create_local_only_entities, source/entity/entity_types.h).
void create_local_sector_grid(void);
using create_sector_grid_function = void (*)(void);
void set_create_sector_grid_function(create_sector_grid_function function);

// Leaving a session: the sector grid goes (each sector destroyed and the grid freed, by
// the function the sector type installs; the types' masters install it at every fill of
// the tables), then the local-only hooks of the pylon, update and camera types, which
// have nothing to do.
using destroy_sector_grid_function = void (*)(void);
void set_destroy_sector_grid_function(destroy_sector_grid_function function);
void destroy_local_only_entities(void);
