/*
 * Rebuilds the lamp bits from the gunship entity, the flight dynamics and the MFD pages, and runs
 * the master caution alarm on a countdown. update_falxon_lamps does both, the alarm first, and
 * copes with a missing gunship or missing dynamics. The start and stop functions share the timer
 * with that update, so other code can raise or silence the alarm between updates.
 */
#include "source/avionics/falxon/falxon_lamps.h"

#include "engine/system/timing.h"
#include "source/avionics/falxon/falxon_mfd.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/special/effect/soundeff/speech.h"
#include "source/entity/system/entity.h"

std::uint32_t falxon_lamps;
float master_caution_timer;
int engine_warning;
int previous_engine_warning;

namespace
{
constexpr float master_caution_time = 3.0f;
constexpr float sound_fade_time = 0.5f;
// The warning begins above this share of the maximum: with a maximum of 1000, above about 800.
constexpr float engine_warning_fraction = 0.8f;
constexpr float low_rotor_rpm = 90.0f;
constexpr int engine_over_temperature_speech = 32;

void set_lamp(std::uint32_t lamp, bool lit)
{
	// Touches only the given lamp's bit, so the rest of the word is kept.
	if (lit)
		falxon_lamps |= lamp;
	else
		falxon_lamps &= ~lamp;
}

bool engine_hot(const dynamics_variable &temperature)
{
	return temperature.value > engine_warning_fraction * temperature.max;
}

void update_master_caution(entity *gunship, const dynamics_record *d)
{
	engine_warning = d && (engine_hot(d->left_engine_temperature) || engine_hot(d->right_engine_temperature));
	// Reacts only to the change from cool to hot. A silenced alarm therefore stays silent while
	// the engine remains hot, and sounds again after it has cooled and overheated once more.
	if (engine_warning && !previous_engine_warning)
	{
		if (gunship)
			play_client_server_warning_message(gunship, engine_over_temperature_speech);
		start_falxon_master_caution();
	}
	previous_engine_warning = engine_warning;
	master_caution_timer -= delta_time;
	if (master_caution_timer <= 0.0f)
	{
		// Holding the timer at zero stops it from running ever further negative. The pause below
		// is repeated on each update while no alarm is running.
		master_caution_timer = 0.0f;
		if (gunship)
			pause_local_entity_sound_type(gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_MCA, sound_fade_time);
	}
}
}

void initialise_falxon_master_caution(void)
{
	master_caution_timer = 0.0f;
	engine_warning = 0;
	// With no earlier warning recorded, an engine that is already hot raises the alarm on the
	// first update.
	previous_engine_warning = 0;
}

void deinitialise_falxon_master_caution(void)
{
	if (entity *gunship = get_gunship_entity())
		pause_local_entity_sound_type(gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_MCA, sound_fade_time);
}

void start_falxon_master_caution(void)
{
	// Starting again during an alarm gives it the full time anew.
	master_caution_timer = master_caution_time;
	if (entity *gunship = get_gunship_entity())
		resume_local_entity_sound_type(gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_MCA);
}

void stop_falxon_master_caution(void)
{
	master_caution_timer = 0.0f;
	if (entity *gunship = get_gunship_entity())
		pause_local_entity_sound_type(gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_MCA, sound_fade_time);
}

void update_falxon_lamps(void)
{
	entity *gunship = get_gunship_entity();
	const dynamics_record *d = current_flight_dynamics;
	update_master_caution(gunship, d);

	// Without flight dynamics both words are 0, so the lamps that depend on them go out.
	const int damage = d ? d->damage : 0;
	const int flags = d ? d->flags : 0;
	set_lamp(FALXON_LAMP_ENGINE_1_FIRE, damage & DYNAMICS_DAMAGE_LEFT_ENGINE_FIRE);
	set_lamp(FALXON_LAMP_ENGINE_2_FIRE, damage & DYNAMICS_DAMAGE_RIGHT_ENGINE_FIRE);

	// the flight model's auto pilot flag is the player's gunship's
	const int auto_pilot = gunship && get_local_entity_int_value(gunship, INT_TYPE_AUTO_PILOT);
	set_lamp(FALXON_LAMP_ENGINES_SHUT_DOWN, flags & DYNAMICS_FLAG_ENGINES_SHUT_DOWN);
	// The torque and rotor lamps are held dark under the auto pilot.
	set_lamp(FALXON_LAMP_OVER_TORQUE, !auto_pilot && (flags & (DYNAMICS_FLAG_LEFT_ENGINE_OVER_TORQUE | DYNAMICS_FLAG_RIGHT_ENGINE_OVER_TORQUE)));
	set_lamp(FALXON_LAMP_LOW_ROTOR_RPM, !auto_pilot && d && d->main_rotor_rpm.value < low_rotor_rpm);
	set_lamp(FALXON_LAMP_WHEEL_BRAKE, flags & DYNAMICS_FLAG_WHEEL_BRAKE);
	set_lamp(FALXON_LAMP_AUTO_PILOT, auto_pilot);
	set_lamp(FALXON_LAMP_HOVER_HOLD, flags & DYNAMICS_FLAG_HOVER_HOLD);
	set_lamp(FALXON_LAMP_RADAR, gunship && get_local_entity_int_value(gunship, INT_TYPE_RADAR_ON));
	set_lamp(FALXON_LAMP_RADAR_JAMMER, gunship && get_local_entity_int_value(gunship, INT_TYPE_RADAR_JAMMER_ON));
	set_lamp(FALXON_LAMP_IR_JAMMER, gunship && get_local_entity_int_value(gunship, INT_TYPE_INFRA_RED_JAMMER_ON));

	// Both lamps are dark when the acquisition system in use has no MFD page, as the test then
	// returns 0.
	set_lamp(FALXON_LAMP_LEFT_MFD_ACQUISITION, falxon_mfd_page_is_acquisition_page(0));
	set_lamp(FALXON_LAMP_RIGHT_MFD_ACQUISITION, falxon_mfd_page_is_acquisition_page(1));
}
