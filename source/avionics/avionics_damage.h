#pragma once
// Damage to the player's gunship's avionics, routed to the gunship type flying on the
// machine of its player; the damage word kept in the helicopter between flights.

#include <cstdint>

struct entity;

// 1 = failed; each gunship type's own bits.
extern std::uint32_t falxon_avionics_damage;
extern std::uint32_t drask_avionics_damage;
extern int fire_extinguisher_used;

constexpr std::uint32_t FALXON_AVIONICS_DAMAGE_COMMS = 0x1000;
constexpr std::uint32_t DRASK_AVIONICS_DAMAGE_COMMS = 0x800;
// the weapon stations' bits, cleared by a reload
constexpr std::uint32_t FALXON_AVIONICS_DAMAGE_WEAPON_STATIONS = 0x80000 | 0x100000 | 0x400000 | 0x800000 | 0x2000000 | 0x4000000 | 0x10000000;
constexpr std::uint32_t DRASK_AVIONICS_DAMAGE_WEAPON_STATIONS = 0x400000 | 0x800000 | 0x2000000 | 0x4000000 | 0x10000000 | 0x20000000 | 0x80000000u;

// The word of the gunship type, null for another type.
std::uint32_t *get_avionics_damage_word(int gunship_type);

void damage_gunship_avionics(entity *helicopter, int damage_level);
void damage_local_gunship_avionics(int damage_level);
void initialise_avionics_damage(void);
void deinitialise_avionics_damage(void);
void repair_gunship_avionics(entity *en);
void partially_repair_gunship_avionics(entity *en);
void notify_gunship_weapons_reloaded(entity *en);
void show_gunship_dynamics_damage(int damage);
int check_gunship_comms_working(void);
void clear_fire_extinguisher_used(void);
