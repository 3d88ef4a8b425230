#pragma once
// The Falxon's warning lamps, worked out once per avionics update for the cockpits, and
// the master caution: an alarm for engine over-temperature and serious flight-model
// damage that runs for 3 seconds unless the pilot silences it.

#include <cstdint>

enum falxon_lamp_bits : std::uint32_t
{
	FALXON_LAMP_ENGINES_SHUT_DOWN = 1u << 0,
	FALXON_LAMP_OVER_TORQUE = 1u << 1,
	FALXON_LAMP_LOW_ROTOR_RPM = 1u << 2,
	FALXON_LAMP_WHEEL_BRAKE = 1u << 3,
	FALXON_LAMP_AUTO_PILOT = 1u << 4,
	FALXON_LAMP_HOVER_HOLD = 1u << 5,
	FALXON_LAMP_RADAR = 1u << 6,
	FALXON_LAMP_RADAR_JAMMER = 1u << 7,
	FALXON_LAMP_IR_JAMMER = 1u << 8,
	FALXON_LAMP_ENGINE_1_FIRE = 1u << 9,
	FALXON_LAMP_ENGINE_2_FIRE = 1u << 11,
	FALXON_LAMP_LEFT_MFD_ACQUISITION = 1u << 14,
	FALXON_LAMP_RIGHT_MFD_ACQUISITION = 1u << 15,
};

// The lamps the avionics write (bits 0 to 15); the cockpit clears the word at its start.
constexpr std::uint32_t FALXON_LAMP_MASK = 0xFFFF;

extern std::uint32_t falxon_lamps;
extern float master_caution_timer;
extern int engine_warning;
extern int previous_engine_warning;

void initialise_falxon_master_caution(void);
void deinitialise_falxon_master_caution(void);
void update_falxon_lamps(void);
void start_falxon_master_caution(void);
void stop_falxon_master_caution(void);
