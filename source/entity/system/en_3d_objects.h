#pragma once
// What entities do with their 3D object instances: moving parts (doors, undercarriage,
// weapon systems, radar dishes, rotors) posed from an articulation state or turned
// directly, and painted identification numbers.
//
// An articulation state is a float in [0, 4): the integer part is the stage, the
// fraction the progress within it.
//
//   0        closed, lowered or inactive   shows fraction 0
//   1.x      opening                        shows x
//   2        open                           shows 1
//   3.x      closing                        shows 1 - x
//
// The orders change the state only; the entity types step it with
// animate_articulation_state at their own rates and pose their sub-objects from it
// when drawn. Sub-object operations take the instance and a sub-object type (a small
// number naming a kind of sub-object in the object files); several sub-objects of one
// type are numbered from 0 in search order. Application thread.

#include "engine/3d/3d_instances.h"
#include "engine/maths/maths.h"

struct entity;

// ---- entity orders ----

// Loading doors and undercarriage go through the client/server setter and then notify
// the entity itself (ARTICULATE_LOADING_DOORS, ARTICULATE_UNDERCARRIAGE). A ship takes
// no open order for its loading doors. The weapon system state is local to each
// machine and sends nothing.
void open_entity_loading_doors(entity *en);
void close_entity_loading_doors(entity *en);
void lower_entity_undercarriage(entity *en);
void raise_entity_undercarriage(entity *en);
void activate_entity_weapon_system(entity *en);
void deactivate_entity_weapon_system(entity *en);

// ---- articulation states (the entity is not used) ----

// A closing part ordered open turns round at the same pose (3 + f gives 2 - f); an
// opening part ordered closed likewise (1 + f gives 4 - f), but one that has not moved
// yet (exactly 1) is closed at once.
float open_articulation_state(entity *en, float state);
float close_articulation_state(entity *en, float state);
// Stages 1 and 3 grow by rate x frame time, ending at 2 (open) and 0 (closed); 0 and 2
// stay. Returns the stage before the step.
int animate_articulation_state(entity *en, float *state, float rate);
// Grows by rate x frame time and wraps into (0, 1]: 1 itself stays. Returns 1.
int advance_cyclic_state(entity *en, float *state, float rate);
// Every sub-object of the type posed at the fraction the state shows; 0 without an
// instance or when the instance has none of the type.
int animate_sub_object_type_articulation(object_3d_instance *instance, int sub_object_type, float state);

// ---- identification digits ----

// Five texture animations, most significant digit first; 38 or more stands for none.
// The entity's index gives a number of as many digits as the shape has of the given
// animations (leading zeros shown, 0 shown as 1), the same on every machine.
void set_entity_sub_object_number_digits(entity *en, int a, int b, int c, int d, int e);

// ---- sub-objects of one type ----

// The index-th sub-object of the type: 1 found, 0 not; the search record is filled
// when given.
int find_sub_object_type(object_3d_instance *instance, int sub_object_type, int index, object_3d_sub_object_search_data *result);
// The same among the sub-objects below a found one.
int find_sub_object_type_below(const object_3d_sub_object_search_data *found, int sub_object_type, int index, object_3d_sub_object_search_data *result);
int count_sub_object_type(object_3d_instance *instance, int sub_object_type);
// The keyframed pose, and the level from the value keys, at fraction 0..1 of each
// sub-object of the type. 1 when there was any.
int animate_sub_object_type(object_3d_instance *instance, int sub_object_type, float fraction);
// The same; nothing for no instance.
int animate_sub_object_type_checked(object_3d_instance *instance, int sub_object_type, float fraction);
// The visible bit (flags bit 0) from bit 0 of visible. 1 when there was any.
int set_sub_object_type_visible(object_3d_instance *instance, int sub_object_type, int visible);
int set_sub_object_type_scale(object_3d_instance *instance, int sub_object_type, const vec3d *scale);
// Always 1.
int set_sub_object_type_rotation(object_3d_instance *instance, int sub_object_type, float heading, float pitch, float roll);
// Each angle grows by its increment (x heading, y pitch, z roll), wrapped into one
// turn. Always 1.
int rotate_sub_object_type(object_3d_instance *instance, int sub_object_type, const vec3d *increments);
int set_sub_object_type_visible_and_rotate(object_3d_instance *instance, int sub_object_type, int visible, const vec3d *increments);
// Each angle between the two limits of the sub-object's definition.
int set_sub_object_type_rotation_fraction(object_3d_instance *instance, int sub_object_type, float fraction);
// The index-th sub-object's world position less the instance's position: 1 found, 0
// not (offset untouched).
int get_sub_object_type_offset(object_3d_instance *instance, int sub_object_type, int index, vec3d *offset, object_3d_sub_object_search_data *result);
