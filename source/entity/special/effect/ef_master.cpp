// The effect types' masters and what received messages ask of the effects.

#include <vector>

#include "source/entity/special/effect/effect.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/special/effect/soundeff/speech.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_session.h"

namespace {

// Connects the effect types to the entity system. One entry point installs their functions and
// fills in the callbacks through which received messages and unpacking create groups of effects or
// set smoke generators; the other installs their message responses. The small functions ahead of
// them adapt the effect calls to those callbacks.
void create_meta_explosion_from_comms(int type, const vec3d *position, entity *en, const int *indices)
{
	const int n = get_meta_explosion_entity_count(type);
	// The creator writes the indices it used back into its array, while the received array is
	// const, so it works on a copy. The received array must hold at least n entries.
	std::vector<int> copy(indices, indices + n);
	create_local_meta_explosion(type, position, en, copy.empty() ? nullptr : copy.data());
}

void create_meta_smoke_list_from_comms(int type, entity *en, const vec3d *offset, const int *indices)
{
	const int n = get_meta_smoke_list_entity_count(type);
	std::vector<int> copy(indices, indices + n);
	// A type with a count of 0 leaves the copy empty, and null is passed instead.
	create_local_meta_smoke_list(type, en, offset, copy.empty() ? nullptr : copy.data());
}

void set_generator_state_after_unpack(entity *en, int sub_type, float state)
{
	set_entity_smoke_list_generator_state(en, sub_type, state);
}

}  // namespace

void overload_effect_type_functions(void)
{
	overload_explosion_functions();
	overload_particle_functions();
	overload_smoke_list_functions();
	overload_sound_effect_functions();
	overload_sprite_functions();
	install_speech_comms_functions();

	// The creators below size their copies with these same count functions, so each pair has to
	// stay matched.
	entity_comms_game.get_meta_explosion_entity_count = get_meta_explosion_entity_count;
	entity_comms_game.create_meta_explosion = create_meta_explosion_from_comms;
	entity_comms_game.get_meta_smoke_list_entity_count = get_meta_smoke_list_entity_count;
	entity_comms_game.create_meta_smoke_list = create_meta_smoke_list_from_comms;
	session_unpack_game.set_entity_smoke_list_generator_state = set_generator_state_after_unpack;
}

void overload_effect_type_message_responses(void)
{
	overload_explosion_message_responses();
	overload_particle_message_responses();
	overload_smoke_list_message_responses();
	overload_sound_effect_message_responses();
	overload_sprite_message_responses();
}
