#pragma once
// What task generation and task assignment share: the server assertion and the list
// reads that answer none where an entity's type keeps no such list.

#include "engine/maths/maths.h"

struct entity;

// Fatal "ASSERT get_comms_model () == COMMS_MODEL_SERVER (file:line)" on a client.
void assert_task_server(const char *file, int line);
entity *get_linked_parent(entity *en, int list_type);
entity *get_first_linked_child(entity *en, int list_type);
