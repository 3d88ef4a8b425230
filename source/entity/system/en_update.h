#pragma once
// The entity update: once per simulation update every entity on the update entity's
// LIST_TYPE_UPDATE list runs through its type's update for the comms model. A long
// frame is cut into several passes of a shorter frame time.

#include "source/entity/system/en_main.h"

// The one ENTITY_TYPE_UPDATE entity while a world exists; none before and after.
extern entity *update_entity;
// During a pass, the entity the pass will update after the current one (an update may
// destroy it or take it off the list: the update entity's UNLINK_CHILD response then
// moves this on to the entity that followed it); none outside a pass.
extern entity *next_update_entity;

inline entity *get_update_entity(void)
{
	return update_entity;
}

// trunc(frame time x entity update frame rate + 1) passes of the frame time divided
// among them, or one pass of the frame time as it is while the frame rate is fixed;
// the frame time is restored afterwards.
void update_local_entities(void);
// The number of passes for the frame time; it also sets the shortened frame time.
int get_entity_update_pass_count(int entity_update_frame_rate);

// A bit per entity index, cleared at the start of every pass, for the types that keep
// INT_TYPE_UPDATED there.
enum { ENTITY_UPDATED_FLAGS_SIZE = 16384 };

void set_local_entity_updated_flag(const entity *en, int flag);
int get_local_entity_updated_flag(const entity *en);
