// The entity update pass and its sub-steps.

#include "source/entity/system/en_update.h"

#include <cstring>

#include "engine/system/timing.h"
#include "source/entity/system/en_funcs.h"
#include "source/options.h"

entity *update_entity;
entity *next_update_entity;

namespace {

unsigned char entity_updated_flags[ENTITY_UPDATED_FLAGS_SIZE];

// The array holds 16384 x 8 = 131072 bits, good for indices 0 to 131071. The flag functions don't
// check the index, so the entity array must not outgrow this.
static_assert(ENTITY_UPDATED_FLAGS_SIZE * 8 >= 102400);

void run_entity_update_pass(void)
{
	std::memset(entity_updated_flags, 0, sizeof(entity_updated_flags));
	if (!update_entity)
		return;
	entity *en = get_local_entity_first_child(update_entity, LIST_TYPE_UPDATE);
	while (en)
	{
		// Kept in the global and not in a local, so that code running inside the update can change
		// which entity comes next.
		next_update_entity = get_local_entity_child_succ(en, LIST_TYPE_UPDATE);
		update_client_server_entity(en);
		// a record the update freed has type 0, whose setters do nothing
		set_local_entity_int_value(en, INT_TYPE_UPDATED, 1);
		// Read back from the global, as en itself may be gone or off the list by now.
		en = next_update_entity;
	}
	next_update_entity = nullptr;
}

}  // namespace

void update_local_entities(void)
{
	if (get_fixed_frame_rate_mode())
	{
		run_entity_update_pass();
		return;
	}
	// Saved because get_entity_update_pass_count overwrites delta_time with the shortened time.
	float frame_time = delta_time;
	int passes = get_entity_update_pass_count(command_line.command_line_entity_update_frame_rate);
	for (int pass = 0; pass < passes; pass++)
		run_entity_update_pass();
	set_delta_time(frame_time);
}

int get_entity_update_pass_count(int entity_update_frame_rate)
{
	// With a frame time of 0.25 and a rate of 10 this is trunc(3.5), so 3 passes of about 0.083
	// each. Adding 1 before truncating gives at least one pass for any frame time from 0 up, and
	// keeps each pass shorter than 1 / rate.
	int passes = (int)(delta_time * (float)entity_update_frame_rate + 1.0f);
	// A negative product could give 0 or less, and the division below needs at least 1.
	if (passes < 1)
		passes = 1;
	set_delta_time(delta_time / (float)passes);
	return passes;
}

void set_local_entity_updated_flag(const entity *en, int flag)
{
	int index = get_local_entity_index(en);
	// The low three bits of the index pick the bit and the rest pick the byte: index 13 is bit 5
	// of byte 1.
	unsigned char bit = (unsigned char)(1 << (index & 7));
	if (flag)
		entity_updated_flags[index >> 3] |= bit;
	else
		entity_updated_flags[index >> 3] &= (unsigned char)~bit;
}

int get_local_entity_updated_flag(const entity *en)
{
	int index = get_local_entity_index(en);
	return (entity_updated_flags[index >> 3] >> (index & 7)) & 1;
}
