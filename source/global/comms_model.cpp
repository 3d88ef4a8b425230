/*
 * Holds the comms model and the data-flow flag in a record reached through one pointer, so the
 * getters and setters act on whichever record was selected last.
 */
#include "source/global/comms_model.h"

#include "engine/system/fatal.h"

const char *comms_model_names[NUM_COMMS_MODEL_TYPES + 1] =
{
	"COMMS_MODEL_SERVER",
	"COMMS_MODEL_CLIENT",
	"NUM_COMMS_MODEL_TYPES",
};

namespace {

// Zeroed as a static, so the program starts as COMMS_MODEL_SERVER, which is 0.
comms_model_state program_state;
comms_model_state *state = &program_state;

}  // namespace

void set_comms_model(int model)
{
	if (model < 0 || model >= NUM_COMMS_MODEL_TYPES)
		report_fatal_error("Invalid comms model = %d", model);
	state->model = model;
}

int get_comms_model(void)
{
	return state->model;
}

const char *get_comms_model_name(void)
{
	return comms_model_names[state->model];
}

void set_comms_data_flow(int flag)
{
	state->data_flow = flag;
}

int get_comms_data_flow(void)
{
	return state->data_flow;
}

void select_comms_model_state(comms_model_state *selected)
{
	state = selected ? selected : &program_state;
}
