#pragma once
// The Drask's lamp picture, worked out once per avionics update for the cockpit lamps:
// the flashing master warning with its alarm, the weapon stations, the system failures,
// the radar and jammers, and the threat warning display (threat types, bearing sectors,
// the most urgent missile's approach bar and position).

#include <cstdint>

struct entity;

// Lamp n.b is bit b of byte n; bytes 0 to 12 hold lamps.
struct drask_lamp_record
{
	std::uint8_t bytes[16];
};

extern drask_lamp_record drask_lamp_state;

// Lamp numbers: byte x 8 + bit.
constexpr int drask_lamp(int byte, int bit)
{
	return byte * 8 + bit;
}

constexpr int DRASK_LAMP_MASTER_WARNING = drask_lamp(0, 0);
constexpr int DRASK_LAMP_ENGINE_1_FIRE = drask_lamp(2, 1);
constexpr int DRASK_LAMP_ENGINE_2_FIRE = drask_lamp(2, 2);
constexpr int DRASK_LAMP_OVER_TORQUE = drask_lamp(2, 3);
constexpr int DRASK_LAMP_RADAR = drask_lamp(2, 4);
constexpr int DRASK_LAMP_AUTO_PILOT = drask_lamp(2, 5);
constexpr int DRASK_LAMP_HOVER_HOLD = drask_lamp(2, 6);
constexpr int DRASK_LAMP_RADAR_JAMMER = drask_lamp(2, 7);
constexpr int DRASK_LAMP_IR_JAMMER = drask_lamp(3, 0);
// 3.1 to 4.6: RADAR, FLIR, LLLTV, LASER, RD JAMMER, IR JAMMER, NAV COMP, COMMS, RWS, HUD,
// HMS, TV, TWD, NVG damaged
constexpr int DRASK_LAMP_FIRST_DAMAGE = drask_lamp(3, 1);
constexpr int DRASK_LAMP_FIRE_EXTINGUISHER_USED = drask_lamp(4, 7);
constexpr int DRASK_LAMP_ENGINES_SHUT_DOWN = drask_lamp(5, 0);
constexpr int DRASK_LAMP_WHEEL_BRAKE = drask_lamp(5, 1);
constexpr int DRASK_LAMP_CPG_COUNTERMEASURES = drask_lamp(5, 2);
// threat types 1 to 5; type 6 has its own
constexpr int DRASK_LAMP_FIRST_THREAT_TYPE = drask_lamp(5, 3);
constexpr int DRASK_LAMP_THREAT_TYPE_6 = drask_lamp(6, 0);
constexpr int DRASK_LAMP_THREAT_LEFT_REAR = drask_lamp(6, 1);
constexpr int DRASK_LAMP_THREAT_RIGHT_REAR = drask_lamp(6, 2);
// the approach bar's segments 1 to 15
constexpr int DRASK_LAMP_FIRST_APPROACH_SEGMENT = drask_lamp(6, 3);
// the missile sectors from the left's outermost (78.75 to 101.25 degrees) to the right's
// outermost, and the threat sectors likewise
constexpr int DRASK_LAMP_FIRST_MISSILE_SECTOR = drask_lamp(8, 2);
constexpr int DRASK_LAMP_FIRST_THREAT_SECTOR = drask_lamp(9, 2);
// the most urgent missile below or at and above the gunship's height
constexpr int DRASK_LAMP_MISSILE_BELOW = drask_lamp(10, 2);
constexpr int DRASK_LAMP_MISSILE_ABOVE = drask_lamp(10, 3);
constexpr int DRASK_LAMP_MISSILE_WARNING_1 = drask_lamp(10, 4);
constexpr int DRASK_LAMP_MISSILE_WARNING_2 = drask_lamp(10, 5);
constexpr int DRASK_LAMP_MISSILE_LEFT_REAR = drask_lamp(10, 6);
constexpr int DRASK_LAMP_MISSILE_RIGHT_REAR = drask_lamp(10, 7);
constexpr int DRASK_LAMP_OIL_PRESSURE_GOOD_1 = drask_lamp(11, 1);
constexpr int DRASK_LAMP_OIL_PRESSURE_GOOD_2 = drask_lamp(11, 2);
constexpr int DRASK_LAMP_OIL_PRESSURE_LOW_1 = drask_lamp(11, 3);
constexpr int DRASK_LAMP_OIL_PRESSURE_LOW_2 = drask_lamp(11, 4);
constexpr int DRASK_LAMP_ALWAYS_LIT_1 = drask_lamp(11, 5);
constexpr int DRASK_LAMP_ALWAYS_LIT_2 = drask_lamp(11, 6);

constexpr int drask_approach_segments = 15;
constexpr float drask_approach_time = 15.0f;

int get_drask_lamp(int lamp);
void set_drask_lamp(int lamp, int lit);

// The sector of a bearing (radians off the nose, positive to the right): 0 to 3 outward
// from the nose on either side (0 to 34, 56.25, 78.75 and 101.25 degrees), 4 the rear.
int get_drask_bearing_sector(float bearing);
// The sector lamps of a bearing: the threat warning's and the missile warning's.
int get_drask_threat_sector_lamp(float bearing);
int get_drask_missile_sector_lamp(float bearing);
// The approach bar's lit segments (0 to 15) for a missile's time to impact.
int get_drask_approach_segments(float time_to_impact);

void initialise_drask_lamps(void);
void deinitialise_drask_lamps(void);
void update_drask_lamps(void);
void start_drask_master_warning(void);
void acknowledge_drask_master_warning(void);
