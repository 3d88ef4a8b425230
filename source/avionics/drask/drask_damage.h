#pragma once
// The Drask's avionics damage: which bit of the damage word is which system, what a new
// failure does (the master warning, a speech message, two EKRAN lines and the system's
// switch-off), random failures by damage level, repairs, reloads, the weapon stations that
// follow the word, and the EKRAN messages of the flight model's own damage.

#include <cstdint>

enum drask_avionics_damage_bits : std::uint32_t
{
	DRASK_DAMAGE_RADAR = 0x1,
	DRASK_DAMAGE_FLIR = 0x2,
	DRASK_DAMAGE_LLLTV = 0x8,
	DRASK_DAMAGE_LASER = 0x10,
	DRASK_DAMAGE_RADAR_JAMMER = 0x40,
	DRASK_DAMAGE_IR_JAMMER = 0x80,
	DRASK_DAMAGE_NAVIGATION_COMPUTER = 0x200,
	DRASK_DAMAGE_COMMS = 0x800,
	DRASK_DAMAGE_RWS = 0x2000,
	DRASK_DAMAGE_HUD = 0x8000,
	DRASK_DAMAGE_HMS = 0x20000,
	DRASK_DAMAGE_TV = 0x40000,
	DRASK_DAMAGE_TWD = 0x100000,
	DRASK_DAMAGE_NVG = 0x200000,
	DRASK_DAMAGE_GUN = 0x400000,
	DRASK_DAMAGE_HARDPOINT_2 = 0x800000,
	DRASK_DAMAGE_HARDPOINT_0 = 0x2000000,
	DRASK_DAMAGE_HARDPOINT_3 = 0x4000000,
	DRASK_DAMAGE_HARDPOINT_1 = 0x10000000,
	DRASK_DAMAGE_CHAFF = 0x20000000,
	DRASK_DAMAGE_FLARES = 0x80000000u,
};

// What a new failure of one system does besides its message.
enum drask_failure_actions
{
	DRASK_FAILURE_ACTION_NONE,
	DRASK_FAILURE_ACTION_ACQUISITION_OFF,   // when the system is the one in use
	DRASK_FAILURE_ACTION_RADAR_JAMMER_OFF,
	DRASK_FAILURE_ACTION_IR_JAMMER_OFF,
	DRASK_FAILURE_ACTION_NIGHT_VISION_OFF,
	NUM_DRASK_FAILURE_ACTIONS
};

extern const char *drask_failure_action_names[NUM_DRASK_FAILURE_ACTIONS + 1];

struct drask_failure_row
{
	std::uint32_t mask;
	const char *line_1;
	const char *line_2;
	int speech;
	int action;
	// the acquisition systems the failure turns off (-1 none)
	int system_1, system_2;
};

enum { NUM_DRASK_FAILURE_ROWS = 21 };

extern const drask_failure_row drask_failure_table[NUM_DRASK_FAILURE_ROWS];

// The bits no system uses: a random failure that draws one fails nothing, and a full
// repair leaves them as they are.
constexpr std::uint32_t DRASK_DAMAGE_UNUSED_BITS = 0x49095524u;

void damage_drask_avionics(int damage_level);
void set_drask_avionics_damage(std::uint32_t bits);
void update_drask_weapon_station_damage(void);
void repair_drask_avionics(void);
void partially_repair_drask_avionics(void);
// After a reload has cleared the weapon stations' bits: the EKRAN's failure lines go.
void reset_drask_weapon_stations_after_reload(void);
void show_drask_dynamics_damage(int damage);
