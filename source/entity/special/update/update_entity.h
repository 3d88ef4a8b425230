#pragma once
// The update entity: the one entity whose LIST_TYPE_UPDATE list holds every entity that
// is updated. Every machine makes its own with the other local-only entities; it has
// no attributes, no update, no drawing and packs nothing.

struct entity;

void overload_update_functions(void);
void overload_update_message_responses(void);

entity *create_local_update_entity(void);
