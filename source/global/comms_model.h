#pragma once
// The comms model of this machine (server or client) and the data-flow flag (set while
// received or loaded data is applied): what the entity system asks of the comms
// protocol, kept below both. The comms protocol sets them. Application thread.

enum comms_model_types
{
	COMMS_MODEL_SERVER,
	COMMS_MODEL_CLIENT,
	NUM_COMMS_MODEL_TYPES
};

extern const char *comms_model_names[NUM_COMMS_MODEL_TYPES + 1];

// Fatal outside the table.
void set_comms_model(int model);
int get_comms_model(void);
const char *get_comms_model_name(void);
void set_comms_data_flow(int flag);
int get_comms_data_flow(void);

// Several copies in one process (tests, tools): each comms context keeps its own record
// and selects it with itself; null selects the program's own.
struct comms_model_state
{
	int model;
	int data_flow;
};

void select_comms_model_state(comms_model_state *state);
