#pragma once
// The Falxon's avionics damage: which bit of the damage word is which system, what a new
// failure does, random failures by damage level, repairs, reloads, the weapon stations
// that follow the word, and the upfront messages of the flight model's own damage.

#include <cstdint>

enum falxon_avionics_damage_bits : std::uint32_t
{
	FALXON_DAMAGE_RADAR = 0x1,
	FALXON_DAMAGE_FLIR = 0x4,
	FALXON_DAMAGE_DTV = 0x8,
	FALXON_DAMAGE_DVO = 0x10,
	FALXON_DAMAGE_LASER_DESIGNATOR = 0x40,
	FALXON_DAMAGE_RADAR_JAMMER = 0x80,
	FALXON_DAMAGE_IR_JAMMER = 0x100,
	FALXON_DAMAGE_NAVIGATION_COMPUTER = 0x400,
	FALXON_DAMAGE_COMMS = 0x1000,
	FALXON_DAMAGE_RADAR_WARNING = 0x2000,
	FALXON_DAMAGE_IHADSS = 0x4000,
	FALXON_DAMAGE_LEFT_MFD = 0x8000,
	FALXON_DAMAGE_RIGHT_MFD = 0x20000,
	FALXON_DAMAGE_PNVS = 0x40000,
	FALXON_DAMAGE_GUN = 0x80000,
	FALXON_DAMAGE_HARDPOINT_4 = 0x100000,
	FALXON_DAMAGE_HARDPOINT_2 = 0x400000,
	FALXON_DAMAGE_HARDPOINT_0 = 0x800000,
	FALXON_DAMAGE_HARDPOINT_5 = 0x2000000,
	FALXON_DAMAGE_HARDPOINT_3 = 0x4000000,
	FALXON_DAMAGE_HARDPOINT_1 = 0x10000000,
	FALXON_DAMAGE_CHAFF_DISPENSER = 0x20000000,
	FALXON_DAMAGE_FLARE_DISPENSER = 0x80000000u,
};

// What a new failure of one system shows and does.
enum falxon_failure_actions
{
	FALXON_FAILURE_ACTION_NONE,
	FALXON_FAILURE_ACTION_ACQUISITION_OFF,   // when the system is the one in use
	FALXON_FAILURE_ACTION_RADAR_JAMMER_OFF,
	FALXON_FAILURE_ACTION_IR_JAMMER_OFF,
	FALXON_FAILURE_ACTION_LEFT_MFD_DAMAGED,
	FALXON_FAILURE_ACTION_RIGHT_MFD_DAMAGED,
	FALXON_FAILURE_ACTION_NIGHT_VISION_OFF,
	FALXON_FAILURE_ACTION_WEAPON_STATION,
	NUM_FALXON_FAILURE_ACTIONS
};

extern const char *falxon_failure_action_names[NUM_FALXON_FAILURE_ACTIONS + 1];

struct falxon_failure_row
{
	std::uint32_t mask;
	const char *line_1;
	const char *line_2;
	int speech;
	int action;
	// the acquisition systems the failure turns off, or the weapon station (-1 none)
	int system_1, system_2;
	int station;
	int weapon_type;   // of a decoy station's package; 0 the station's whole
};

enum { NUM_FALXON_FAILURE_ROWS = 23 };

extern const falxon_failure_row falxon_failure_table[NUM_FALXON_FAILURE_ROWS];

// The bits no system uses: a random failure that draws one fails nothing.
constexpr std::uint32_t FALXON_DAMAGE_USED_BITS = 0xB6DEF5DDu;
// The gun, hardpoints and dispensers: what a reload brings back.
constexpr std::uint32_t FALXON_DAMAGE_RELOADED_BITS = 0x80000u | 0x100000u | 0x400000u | 0x800000u | 0x2000000u | 0x4000000u | 0x10000000u |
	0x20000000u | 0x80000000u;

void damage_falxon_avionics(int damage_level);
void set_falxon_avionics_damage(std::uint32_t bits);
void update_falxon_weapon_station_damage(void);
void repair_falxon_avionics(void);
void partially_repair_falxon_avionics(void);
void reset_falxon_weapon_stations_after_reload(void);
void show_falxon_dynamics_damage(int damage);
