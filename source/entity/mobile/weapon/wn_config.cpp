// The weapon configurations: which packages each configuration number carries.

#include "source/entity/mobile/weapon/weapon.h"

namespace {

// The value make_package gives each package; only the western rocket pods replace it.
constexpr float no_aiming_speed_limit = 5153.6987f;
// About a hundredth of the default, set on western rocket pods in add_western_load.
constexpr float rocket_pod_aiming_speed = 51.537f;

// The computer-controlled carriers' configurations (81 to 130), a row per package in
// order: configuration, weapon, rounds, heading, pitch and muzzle depths, rotates, make
// ready, muzzle flash row.
struct package_row
{
	// Used directly as an index into counts and configurations with no range check, so it must
	// stay below NUM_WEAPON_CONFIGURATION_TYPES.
	int config;
	int sub_type;
	int number;
	// Also serves as the station number that get_weapon_configuration_stations looks for.
	int heading_depth;
	int pitch_depth;
	// Tells apart barrels that share heading and pitch depths, such as the four guns of 118,
	// numbered 0 to 3.
	int muzzle_depth;
	// Nonzero gives the package turret rates and limits; zero leaves them all at 0.
	int rotate;
	// Copied to the package, and together with a heading depth of 1 it also narrows the pitch
	// range of a rotating mount.
	int make_ready;
	int muzzle_flash;
};

// The place of a row among the rows of its configuration becomes its package index.
// build_carrier_configurations later adjusts packages of 105, 106, 117, 118, 122, 123 and 126 by
// that index, and its share masks name packages by bit, so inserting or reordering rows there
// means changing those indices and masks too. Rows of different configurations could be mixed
// without harm, as each configuration has its own counter.
const package_row carrier_packages[] = {
	{81, WEAPON_CHAFF, 30, 3, 0, 0, 0, 0, 0},
	{81, WEAPON_FLARE, 30, 3, 0, 0, 0, 0, 0},
	{81, WEAPON_M197_20MM_ROUND, 500, 2, 0, 0, 1, 0, 3},
	{81, WEAPON_AIM92_STINGER, 3, 5, 0, 0, 0, 1, 0},
	{81, WEAPON_AIM92_STINGER, 3, 4, 0, 0, 0, 1, 0},
	{81, WEAPON_AGM114L_LONGBOW_HELLFIRE, 4, 0, 0, 0, 0, 0, 0},
	{81, WEAPON_AGM114L_LONGBOW_HELLFIRE, 4, 1, 0, 0, 0, 0, 0},
	{82, WEAPON_CHAFF, 30, 3, 0, 0, 0, 0, 0},
	{82, WEAPON_FLARE, 30, 3, 0, 0, 0, 0, 0},
	{82, WEAPON_M197_20MM_ROUND, 500, 2, 0, 0, 1, 0, 3},
	{82, WEAPON_AIM92_STINGER, 3, 5, 0, 0, 0, 1, 0},
	{82, WEAPON_AIM92_STINGER, 3, 4, 0, 0, 0, 1, 0},
	{83, WEAPON_CHAFF, 30, 5, 0, 0, 0, 0, 0},
	{83, WEAPON_FLARE, 30, 5, 0, 0, 0, 0, 0},
	{83, WEAPON_2A42_30MM_HE_ROUND, 140, 4, 0, 0, 1, 0, 3},
	{83, WEAPON_2A42_30MM_AP_ROUND, 140, 4, 0, 0, 1, 0, 3},
	{83, WEAPON_IGLA_V, 2, 0, 1, 0, 0, 0, 0},
	{83, WEAPON_IGLA_V, 2, 1, 1, 0, 0, 0, 0},
	{83, WEAPON_IGLA_V, 2, 2, 1, 0, 0, 0, 0},
	{83, WEAPON_IGLA_V, 2, 3, 1, 0, 0, 0, 0},
	{84, WEAPON_CHAFF, 30, 5, 0, 0, 0, 0, 0},
	{84, WEAPON_FLARE, 30, 5, 0, 0, 0, 0, 0},
	{84, WEAPON_2A42_30MM_HE_ROUND, 140, 4, 0, 0, 1, 0, 3},
	{84, WEAPON_2A42_30MM_AP_ROUND, 140, 4, 0, 0, 1, 0, 3},
	{84, WEAPON_IGLA_V, 2, 0, 1, 0, 0, 0, 0},
	{84, WEAPON_IGLA_V, 2, 1, 1, 0, 0, 0, 0},
	{84, WEAPON_VIKHR, 6, 2, 0, 0, 0, 0, 0},
	{84, WEAPON_VIKHR, 6, 3, 0, 0, 0, 0, 0},
	{85, WEAPON_CHAFF, 30, 4, 0, 0, 0, 0, 0},
	{85, WEAPON_FLARE, 30, 4, 0, 0, 0, 0, 0},
	{85, WEAPON_HYDRA70_M261, 19, 0, 1, 0, 0, 0, 0},
	{85, WEAPON_HYDRA70_M261, 19, 1, 1, 0, 0, 0, 0},
	{85, WEAPON_AGM114L_LONGBOW_HELLFIRE, 4, 2, 0, 0, 0, 0, 0},
	{85, WEAPON_AGM114L_LONGBOW_HELLFIRE, 4, 3, 0, 0, 0, 0, 0},
	{86, WEAPON_CHAFF, 15, 7, 0, 0, 0, 0, 0},
	{86, WEAPON_CHAFF, 15, 8, 0, 0, 0, 0, 0},
	{86, WEAPON_FLARE, 15, 7, 0, 0, 0, 0, 0},
	{86, WEAPON_FLARE, 15, 8, 0, 0, 0, 0, 0},
	{86, WEAPON_9A642_12P7MM_ROUND, 1470, 6, 0, 0, 1, 0, 3},
	{86, WEAPON_S8, 20, 0, 0, 0, 0, 0, 0},
	{86, WEAPON_S8, 20, 1, 0, 0, 0, 0, 0},
	{86, WEAPON_S5, 32, 2, 0, 0, 0, 0, 0},
	{86, WEAPON_S5, 32, 3, 0, 0, 0, 0, 0},
	{86, WEAPON_AT6_SPIRAL, 2, 4, 0, 0, 0, 0, 0},
	{86, WEAPON_AT6_SPIRAL, 2, 5, 0, 0, 0, 0, 0},
	{87, WEAPON_CHAFF, 30, 0, 0, 0, 0, 0, 0},
	{87, WEAPON_FLARE, 30, 0, 0, 0, 0, 0, 0},
	{88, WEAPON_CHAFF, 30, 4, 0, 0, 0, 0, 0},
	{88, WEAPON_FLARE, 30, 4, 0, 0, 0, 0, 0},
	{88, WEAPON_S8, 20, 0, 0, 0, 0, 0, 0},
	{88, WEAPON_S8, 20, 1, 0, 0, 0, 0, 0},
	{88, WEAPON_S5, 32, 2, 1, 0, 0, 0, 0},
	{88, WEAPON_S5, 32, 3, 1, 0, 0, 0, 0},
	{89, WEAPON_CHAFF, 15, 0, 0, 0, 0, 0, 0},
	{89, WEAPON_CHAFF, 15, 1, 0, 0, 0, 0, 0},
	{89, WEAPON_FLARE, 15, 0, 0, 0, 0, 0, 0},
	{89, WEAPON_FLARE, 15, 1, 0, 0, 0, 0, 0},
	{90, WEAPON_CHAFF, 15, 6, 0, 0, 0, 0, 0},
	{90, WEAPON_CHAFF, 15, 7, 0, 0, 0, 0, 0},
	{90, WEAPON_FLARE, 15, 6, 0, 0, 0, 0, 0},
	{90, WEAPON_FLARE, 15, 7, 0, 0, 0, 0, 0},
	{90, WEAPON_S8, 20, 0, 0, 0, 0, 0, 0},
	{90, WEAPON_S8, 20, 1, 0, 0, 0, 0, 0},
	{90, WEAPON_S8, 20, 2, 0, 0, 0, 0, 0},
	{90, WEAPON_S8, 20, 3, 0, 0, 0, 0, 0},
	{90, WEAPON_S5, 32, 4, 1, 0, 0, 0, 0},
	{90, WEAPON_S5, 32, 5, 1, 0, 0, 0, 0},
	{91, WEAPON_CHAFF, 30, 0, 0, 0, 0, 0, 0},
	{91, WEAPON_FLARE, 30, 0, 0, 0, 0, 0, 0},
	{92, WEAPON_CHAFF, 15, 0, 0, 0, 0, 0, 0},
	{92, WEAPON_CHAFF, 15, 1, 0, 0, 0, 0, 0},
	{92, WEAPON_FLARE, 15, 0, 0, 0, 0, 0, 0},
	{92, WEAPON_FLARE, 15, 1, 0, 0, 0, 0, 0},
	{93, WEAPON_CHAFF, 30, 13, 0, 0, 0, 0, 0},
	{93, WEAPON_FLARE, 30, 13, 0, 0, 0, 0, 0},
	{93, WEAPON_GAU8A_30MM_ROUND, 1174, 12, 0, 0, 0, 0, 3},
	{93, WEAPON_LAU69A, 19, 0, 0, 0, 0, 0, 0},
	{93, WEAPON_LAU69A, 19, 1, 0, 0, 0, 0, 0},
	{93, WEAPON_LAU69A, 19, 2, 0, 0, 0, 0, 0},
	{93, WEAPON_LAU69A, 19, 3, 0, 0, 0, 0, 0},
	{93, WEAPON_LAU69A, 19, 4, 0, 0, 0, 0, 0},
	{93, WEAPON_LAU69A, 19, 5, 0, 0, 0, 0, 0},
	{93, WEAPON_LAU69A, 19, 6, 0, 0, 0, 0, 0},
	{93, WEAPON_LAU69A, 19, 7, 0, 0, 0, 0, 0},
	{93, WEAPON_LAU69A, 19, 8, 0, 0, 0, 0, 0},
	{93, WEAPON_LAU69A, 19, 9, 0, 0, 0, 0, 0},
	{93, WEAPON_AIM9M_SIDEWINDER, 2, 10, 0, 0, 0, 0, 0},
	{93, WEAPON_AIM9M_SIDEWINDER, 2, 11, 0, 0, 0, 0, 0},
	{94, WEAPON_CHAFF, 30, 11, 0, 0, 0, 0, 0},
	{94, WEAPON_FLARE, 30, 11, 0, 0, 0, 0, 0},
	{94, WEAPON_AO17A_30MM_ROUND, 250, 10, 0, 0, 0, 0, 1},
	{94, WEAPON_S8, 20, 0, 0, 0, 0, 0, 0},
	{94, WEAPON_S8, 20, 1, 0, 0, 0, 0, 0},
	{94, WEAPON_S8, 20, 2, 0, 0, 0, 0, 0},
	{94, WEAPON_S8, 20, 3, 0, 0, 0, 0, 0},
	{94, WEAPON_S8, 20, 4, 0, 0, 0, 0, 0},
	{94, WEAPON_S8, 20, 5, 0, 0, 0, 0, 0},
	{94, WEAPON_S8, 20, 6, 0, 0, 0, 0, 0},
	{94, WEAPON_S8, 20, 7, 0, 0, 0, 0, 0},
	{94, WEAPON_AA8A_APHID, 1, 8, 0, 0, 0, 0, 0},
	{94, WEAPON_AA8A_APHID, 1, 9, 0, 0, 0, 0, 0},
	{95, WEAPON_CHAFF, 15, 7, 0, 0, 0, 0, 0},
	{95, WEAPON_CHAFF, 15, 8, 0, 0, 0, 0, 0},
	{95, WEAPON_FLARE, 15, 7, 0, 0, 0, 0, 0},
	{95, WEAPON_FLARE, 15, 8, 0, 0, 0, 0, 0},
	{95, WEAPON_M61A1_20MM_ROUND, 512, 6, 0, 0, 0, 0, 1},
	{95, WEAPON_AIM9M_SIDEWINDER, 1, 4, 0, 0, 0, 0, 0},
	{95, WEAPON_AIM9M_SIDEWINDER, 1, 5, 0, 0, 0, 0, 0},
	{95, WEAPON_AIM120_AMRAAM, 1, 2, 0, 0, 0, 0, 0},
	{95, WEAPON_AIM120_AMRAAM, 1, 3, 0, 0, 0, 0, 0},
	{95, WEAPON_AIM120_AMRAAM, 1, 0, 0, 0, 0, 0, 0},
	{95, WEAPON_AIM120_AMRAAM, 1, 1, 0, 0, 0, 0, 0},
	{96, WEAPON_CHAFF, 15, 7, 0, 0, 0, 0, 0},
	{96, WEAPON_CHAFF, 15, 8, 0, 0, 0, 0, 0},
	{96, WEAPON_FLARE, 15, 7, 0, 0, 0, 0, 0},
	{96, WEAPON_FLARE, 15, 8, 0, 0, 0, 0, 0},
	{96, WEAPON_M61A1_20MM_ROUND, 512, 6, 0, 0, 0, 0, 1},
	{96, WEAPON_AIM9M_SIDEWINDER, 1, 4, 0, 0, 0, 0, 0},
	{96, WEAPON_AIM9M_SIDEWINDER, 1, 5, 0, 0, 0, 0, 0},
	{96, WEAPON_AIM120_AMRAAM, 1, 0, 0, 0, 0, 0, 0},
	{96, WEAPON_AIM120_AMRAAM, 1, 1, 0, 0, 0, 0, 0},
	{96, WEAPON_AGM65D_MAVERICK, 3, 2, 1, 0, 0, 0, 0},
	{96, WEAPON_AGM65D_MAVERICK, 3, 3, 1, 0, 0, 0, 0},
	{97, WEAPON_CHAFF, 15, 7, 0, 0, 0, 0, 0},
	{97, WEAPON_CHAFF, 15, 8, 0, 0, 0, 0, 0},
	{97, WEAPON_FLARE, 15, 7, 0, 0, 0, 0, 0},
	{97, WEAPON_FLARE, 15, 8, 0, 0, 0, 0, 0},
	{97, WEAPON_GSH301_30MM_ROUND, 150, 6, 0, 0, 0, 0, 1},
	{97, WEAPON_AA10A_ALAMO, 1, 0, 1, 0, 0, 0, 0},
	{97, WEAPON_AA10A_ALAMO, 1, 1, 1, 0, 0, 0, 0},
	{97, WEAPON_AA10B_ALAMO, 1, 2, 1, 0, 0, 0, 0},
	{97, WEAPON_AA10B_ALAMO, 1, 3, 1, 0, 0, 0, 0},
	{97, WEAPON_AA11_ARCHER, 1, 4, 0, 0, 0, 0, 0},
	{97, WEAPON_AA11_ARCHER, 1, 5, 0, 0, 0, 0, 0},
	{98, WEAPON_CHAFF, 15, 7, 0, 0, 0, 0, 0},
	{98, WEAPON_CHAFF, 15, 8, 0, 0, 0, 0, 0},
	{98, WEAPON_FLARE, 15, 7, 0, 0, 0, 0, 0},
	{98, WEAPON_FLARE, 15, 8, 0, 0, 0, 0, 0},
	{98, WEAPON_GSH301_30MM_ROUND, 150, 6, 0, 0, 0, 0, 1},
	{98, WEAPON_AS10_KAREN, 1, 2, 0, 0, 0, 0, 0},
	{98, WEAPON_AS10_KAREN, 1, 3, 0, 0, 0, 0, 0},
	{98, WEAPON_AS10_KAREN, 1, 0, 0, 0, 0, 0, 0},
	{98, WEAPON_AS10_KAREN, 1, 1, 0, 0, 0, 0, 0},
	{98, WEAPON_AA11_ARCHER, 1, 4, 0, 0, 0, 0, 0},
	{98, WEAPON_AA11_ARCHER, 1, 5, 0, 0, 0, 0, 0},
	{99, WEAPON_CHAFF, 15, 7, 0, 0, 0, 0, 0},
	{99, WEAPON_CHAFF, 15, 8, 0, 0, 0, 0, 0},
	{99, WEAPON_FLARE, 15, 7, 0, 0, 0, 0, 0},
	{99, WEAPON_FLARE, 15, 8, 0, 0, 0, 0, 0},
	{99, WEAPON_GAU12U_25MM_ROUND, 300, 6, 0, 0, 0, 0, 1},
	{99, WEAPON_LAU69A, 19, 4, 0, 0, 0, 0, 0},
	{99, WEAPON_LAU69A, 19, 5, 0, 0, 0, 0, 0},
	{99, WEAPON_LAU69A, 19, 2, 0, 0, 0, 0, 0},
	{99, WEAPON_LAU69A, 19, 3, 0, 0, 0, 0, 0},
	{99, WEAPON_AIM9M_SIDEWINDER, 1, 0, 0, 0, 0, 0, 0},
	{99, WEAPON_AIM9M_SIDEWINDER, 1, 1, 0, 0, 0, 0, 0},
	{100, WEAPON_CHAFF, 30, 5, 0, 0, 0, 0, 0},
	{100, WEAPON_FLARE, 30, 5, 0, 0, 0, 0, 0},
	{100, WEAPON_GSH301_30MM_ROUND, 120, 4, 0, 0, 0, 0, 1},
	{100, WEAPON_S8, 20, 2, 0, 0, 0, 0, 0},
	{100, WEAPON_S8, 20, 3, 0, 0, 0, 0, 0},
	{100, WEAPON_AA8A_APHID, 1, 0, 0, 0, 0, 0, 0},
	{100, WEAPON_AA8A_APHID, 1, 1, 0, 0, 0, 0, 0},
	{101, WEAPON_CHAFF, 30, 7, 0, 0, 0, 0, 0},
	{101, WEAPON_FLARE, 30, 7, 0, 0, 0, 0, 0},
	{101, WEAPON_M61A1_20MM_ROUND, 512, 6, 0, 0, 0, 0, 1},
	{101, WEAPON_AIM9M_SIDEWINDER, 1, 4, 0, 0, 0, 0, 0},
	{101, WEAPON_AIM9M_SIDEWINDER, 1, 5, 0, 0, 0, 0, 0},
	{101, WEAPON_AIM120_AMRAAM, 1, 2, 0, 0, 0, 0, 0},
	{101, WEAPON_AIM120_AMRAAM, 1, 3, 0, 0, 0, 0, 0},
	{101, WEAPON_AIM120_AMRAAM, 1, 0, 0, 0, 0, 0, 0},
	{101, WEAPON_AIM120_AMRAAM, 1, 1, 0, 0, 0, 0, 0},
	{102, WEAPON_CHAFF, 30, 7, 0, 0, 0, 0, 0},
	{102, WEAPON_FLARE, 30, 7, 0, 0, 0, 0, 0},
	{102, WEAPON_M61A1_20MM_ROUND, 512, 6, 0, 0, 0, 0, 1},
	{102, WEAPON_AIM9M_SIDEWINDER, 1, 4, 0, 0, 0, 0, 0},
	{102, WEAPON_AIM9M_SIDEWINDER, 1, 5, 0, 0, 0, 0, 0},
	{102, WEAPON_AIM120_AMRAAM, 1, 0, 0, 0, 0, 0, 0},
	{102, WEAPON_AIM120_AMRAAM, 1, 1, 0, 0, 0, 0, 0},
	{102, WEAPON_AGM65F_MAVERICK, 3, 2, 1, 0, 0, 0, 0},
	{102, WEAPON_AGM65F_MAVERICK, 3, 3, 1, 0, 0, 0, 0},
	{103, WEAPON_CHAFF, 30, 11, 0, 0, 0, 0, 0},
	{103, WEAPON_FLARE, 30, 11, 0, 0, 0, 0, 0},
	{103, WEAPON_GSH301_30MM_ROUND, 120, 10, 0, 0, 0, 0, 3},
	{103, WEAPON_AA8A_APHID, 1, 9, 0, 0, 0, 0, 0},
	{103, WEAPON_AA8A_APHID, 1, 8, 0, 0, 0, 0, 0},
	{103, WEAPON_AA8B_APHID, 1, 7, 0, 0, 0, 0, 0},
	{103, WEAPON_AA8B_APHID, 1, 6, 0, 0, 0, 0, 0},
	{103, WEAPON_AA10B_ALAMO, 1, 5, 0, 0, 0, 0, 0},
	{103, WEAPON_AA10B_ALAMO, 1, 4, 0, 0, 0, 0, 0},
	{103, WEAPON_AA10B_ALAMO, 1, 3, 0, 0, 0, 0, 0},
	{103, WEAPON_AA10B_ALAMO, 1, 2, 0, 0, 0, 0, 0},
	{103, WEAPON_AA10A_ALAMO, 1, 0, 0, 0, 0, 0, 0},
	{103, WEAPON_AA10A_ALAMO, 1, 1, 0, 0, 0, 0, 0},
	{104, WEAPON_CHAFF, 30, 11, 0, 0, 0, 0, 0},
	{104, WEAPON_FLARE, 30, 11, 0, 0, 0, 0, 0},
	{104, WEAPON_GSH301_30MM_ROUND, 120, 10, 0, 0, 0, 0, 3},
	{104, WEAPON_AA8A_APHID, 1, 9, 0, 0, 0, 0, 0},
	{104, WEAPON_AA8A_APHID, 1, 8, 0, 0, 0, 0, 0},
	{104, WEAPON_AA8B_APHID, 1, 7, 0, 0, 0, 0, 0},
	{104, WEAPON_AA8B_APHID, 1, 6, 0, 0, 0, 0, 0},
	{104, WEAPON_AA10B_ALAMO, 1, 5, 0, 0, 0, 0, 0},
	{104, WEAPON_AA10B_ALAMO, 1, 4, 0, 0, 0, 0, 0},
	{104, WEAPON_AS14_KEDGE, 1, 3, 1, 0, 0, 0, 0},
	{104, WEAPON_AS14_KEDGE, 1, 2, 1, 0, 0, 0, 0},
	{104, WEAPON_AS14_KEDGE, 1, 0, 1, 0, 0, 0, 0},
	{104, WEAPON_AS14_KEDGE, 1, 1, 1, 0, 0, 0, 0},
	{105, WEAPON_M256_120MM_ROUND, 40, 0, 0, 0, 1, 0, 5},
	{105, WEAPON_M2_12P7MM_ROUND, 1000, 1, 0, 0, 1, 1, 1},
	{105, WEAPON_SMOKE_GRENADE, 12, 0, 1, 0, 0, 0, 0},
	{106, WEAPON_2A46M1_125MM_ROUND, 36, 0, 0, 0, 1, 0, 5},
	{106, WEAPON_AT11_SNIPER, 6, 0, 0, 0, 1, 0, 0},
	{106, WEAPON_NSV_12P7MM_ROUND, 300, 1, 0, 0, 1, 1, 1},
	{106, WEAPON_SMOKE_GRENADE, 8, 0, 2, 0, 0, 0, 0},
	{107, WEAPON_M242_25MM_ROUND, 900, 0, 0, 0, 1, 0, 3},
	{107, WEAPON_M220_TOW2B, 2, 0, 1, 0, 1, 1, 0},
	{107, WEAPON_SMOKE_GRENADE, 8, 0, 2, 0, 0, 0, 0},
	{108, WEAPON_2A42_30MM_ROUND, 500, 0, 0, 0, 1, 0, 4},
	{108, WEAPON_AT5_SPANDREL, 4, 0, 2, 0, 1, 0, 0},
	{108, WEAPON_SMOKE_GRENADE, 6, 0, 1, 0, 0, 0, 0},
	{109, WEAPON_2K23_100MM_ROUND, 40, 0, 0, 0, 1, 0, 5},
	{109, WEAPON_AT10_STABBER, 6, 0, 0, 0, 1, 0, 0},
	{109, WEAPON_2A72_30MM_ROUND, 500, 0, 0, 1, 1, 0, 3},
	{109, WEAPON_SMOKE_GRENADE, 6, 0, 1, 0, 0, 0, 0},
	{110, WEAPON_M2_12P7MM_ROUND, 2000, 0, 0, 0, 1, 1, 1},
	{111, WEAPON_KPV_14P5MM_ROUND, 500, 0, 0, 0, 1, 0, 1},
	{111, WEAPON_SMOKE_GRENADE, 6, 0, 1, 0, 0, 0, 0},
	{112, WEAPON_KPV_14P5MM_ROUND, 500, 0, 0, 0, 1, 0, 1},
	{113, WEAPON_M284_155MM_ROUND, 36, 0, 0, 0, 1, 0, 6},
	{113, WEAPON_M2_12P7MM_ROUND, 500, 1, 0, 0, 1, 1, 1},
	{114, WEAPON_2A65_152MM_ROUND, 50, 0, 0, 0, 1, 0, 6},
	{114, WEAPON_NSV_12P7MM_ROUND, 300, 1, 0, 0, 1, 1, 1},
	{114, WEAPON_SMOKE_GRENADE, 6, 0, 2, 0, 0, 0, 0},
	{115, WEAPON_M270_227MM_ROCKET, 12, 0, 0, 0, 1, 0, 0},
	{116, WEAPON_BM21_122MM_ROCKET, 40, 0, 0, 0, 1, 0, 0},
	{117, WEAPON_M61A1_20MM_ROUND, 2280, 0, 0, 0, 1, 1, 3},
	{118, WEAPON_2A38M_30MM_ROUND, 476, 0, 0, 0, 1, 0, 3},
	{118, WEAPON_2A38M_30MM_ROUND, 476, 0, 0, 1, 1, 0, 3},
	{118, WEAPON_2A38M_30MM_ROUND, 476, 0, 0, 2, 1, 0, 3},
	{118, WEAPON_2A38M_30MM_ROUND, 476, 0, 0, 3, 1, 0, 3},
	{118, WEAPON_SA19_GRISON, 4, 0, 1, 0, 1, 0, 0},
	{118, WEAPON_SA19_GRISON, 4, 0, 2, 0, 1, 0, 0},
	{119, WEAPON_FIM92A_STINGER, 8, 0, 0, 0, 1, 0, 0},
	{120, WEAPON_CHAPARRAL, 4, 0, 0, 0, 1, 1, 0},
	{121, WEAPON_SA13_GOPHER, 4, 0, 0, 0, 1, 1, 0},
	{122, WEAPON_M242_25MM_ROUND, 300, 0, 0, 0, 1, 0, 3},
	{122, WEAPON_M242_25MM_ROUND, 300, 1, 0, 0, 1, 0, 3},
	{122, WEAPON_M242_25MM_ROUND, 300, 4, 0, 0, 1, 0, 3},
	{122, WEAPON_SEA_SPARROW, 8, 2, 0, 0, 1, 0, 0},
	{122, WEAPON_SEA_SPARROW, 8, 3, 0, 0, 1, 0, 0},
	{123, WEAPON_SAN4_GECKO, 2, 5, 0, 0, 1, 1, 0},
	{123, WEAPON_SAN3_GOBLET, 2, 0, 0, 0, 1, 0, 0},
	{123, WEAPON_SAN3_GOBLET, 2, 2, 0, 0, 1, 0, 0},
	{123, WEAPON_SAN3_GOBLET, 2, 3, 0, 0, 1, 0, 0},
	{123, WEAPON_CIS_NAVAL_76MM_ROUND, 40, 1, 0, 0, 1, 0, 5},
	{123, WEAPON_CIS_NAVAL_76MM_ROUND, 40, 1, 0, 1, 1, 0, 5},
	{123, WEAPON_CIS_NAVAL_76MM_ROUND, 40, 4, 0, 0, 1, 0, 5},
	{123, WEAPON_CIS_NAVAL_76MM_ROUND, 40, 4, 0, 1, 1, 0, 5},
	{123, WEAPON_ADMG_630_30MM_ROUND, 300, 6, 0, 0, 1, 0, 3},
	{123, WEAPON_ADMG_630_30MM_ROUND, 300, 7, 0, 0, 1, 0, 3},
	{123, WEAPON_ADMG_630_30MM_ROUND, 300, 8, 0, 0, 1, 0, 3},
	{123, WEAPON_ADMG_630_30MM_ROUND, 300, 9, 0, 0, 1, 0, 3},
	{123, WEAPON_ADMG_630_30MM_ROUND, 300, 10, 0, 0, 1, 0, 3},
	{123, WEAPON_ADMG_630_30MM_ROUND, 300, 11, 0, 0, 1, 0, 3},
	{123, WEAPON_ADMG_630_30MM_ROUND, 300, 12, 0, 0, 1, 0, 3},
	{123, WEAPON_ADMG_630_30MM_ROUND, 300, 13, 0, 0, 1, 0, 3},
	{124, WEAPON_M75_76MM_ROUND, 40, 1, 0, 0, 1, 0, 5},
	{124, WEAPON_SM1MR_STANDARD, 1, 0, 0, 0, 1, 0, 0},
	{125, WEAPON_CIS_NAVAL_100MM_ROUND, 40, 2, 0, 0, 1, 0, 5},
	{125, WEAPON_CIS_NAVAL_100MM_ROUND, 40, 3, 0, 0, 1, 0, 5},
	{125, WEAPON_SAN4_GECKO, 2, 0, 0, 0, 1, 1, 0},
	{125, WEAPON_SAN4_GECKO, 2, 1, 0, 0, 1, 1, 0},
	{126, WEAPON_ADMG_630_30MM_ROUND, 300, 0, 0, 0, 1, 0, 3},
	{126, WEAPON_ADMG_630_30MM_ROUND, 300, 1, 0, 0, 1, 0, 3},
	{127, WEAPON_FIM92A_STINGER, 4, 0, 0, 0, 1, 0, 0},
	{128, WEAPON_FIM92A_STINGER, 4, 0, 0, 0, 1, 0, 0},
	{129, WEAPON_SA7_GRAIL, 4, 0, 0, 0, 1, 0, 0},
	{130, WEAPON_SA7_GRAIL, 4, 0, 0, 0, 1, 0, 0},
};

// Static storage starts zeroed, so each slot that is not filled has sub_type 0, which readers take
// as the end of the list. Configuration 0 is filled by none of the builders and stays empty; 1 to
// 50 are western, 51 to 80 eastern and 81 to 130 come from the table.
weapon_package configurations[NUM_WEAPON_CONFIGURATION_TYPES][NUM_WEAPON_PACKAGES];
// Set once the whole table is filled, so that later lookups skip the building.
bool configurations_built = false;

// Makes a fixed package: no rotation, no turret limits, no shared mount and no muzzle flash.
// Callers add those to the returned copy before they store it.
weapon_package make_package(int sub_type, int number, int heading_depth, int pitch_depth)
{
	// Clearing the whole structure matters, because the callers set only the fields that differ
	// from zero.
	weapon_package p = {};
	p.sub_type = sub_type;
	p.number = number;
	p.heading_depth = heading_depth;
	p.pitch_depth = pitch_depth;
	p.max_aiming_speed = no_aiming_speed_limit;
	return p;
}

// Marks the package as rotating and sets its limits, with angles in radians. It overwrites all six
// values, so narrower limits for a single mount have to be set after this call.
void set_turret(weapon_package *p, float heading_rate, float min_heading, float max_heading, float pitch_rate, float min_pitch, float max_pitch)
{
	p->rotate = 1;
	p->heading_rate = heading_rate;
	p->min_heading_limit = min_heading;
	p->max_heading_limit = max_heading;
	p->pitch_rate = pitch_rate;
	p->min_pitch_limit = min_pitch;
	p->max_pitch_limit = max_pitch;
}

// Appends packages to one row of configurations. It holds only a pointer to that row, so add
// writes straight into the table, and count must start at 0 for the list to have no gap at its
// head.
struct package_adder
{
	weapon_package *packages;
	int count;
	void add(const weapon_package &p)
	{
		// A package beyond the row's capacity is dropped silently, which keeps the write from
		// running into the next configuration.
		if (count < NUM_WEAPON_PACKAGES)
			packages[count++] = p;
	}
};

// Called before anything else is added, so chaff is package 0 and flares package 1. The eastern
// gun's share masks count on these two slots being taken.
void add_countermeasures(package_adder *a, int hardpoint)
{
	a->add(make_package(WEAPON_CHAFF, 30, hardpoint, 0));
	a->add(make_package(WEAPON_FLARE, 30, hardpoint, 0));
}

// Western gunship loads: 0 none, 1 Longbow Hellfire, 2 Hellfire II, 3 and 4 rocket pods.
void add_western_load(package_adder *a, int load, int hardpoint)
{
	// Indexed by load, in step with rounds below; the load is not range checked, so callers must
	// keep it within 0 to 4.
	static const int types[] = {0, WEAPON_AGM114L_LONGBOW_HELLFIRE, WEAPON_AGM114K_HELLFIRE_II, WEAPON_HYDRA70_M255, WEAPON_HYDRA70_M261};
	static const int rounds[] = {0, 4, 4, 19, 19};
	// An empty pylon adds no package at all. A stored entry with sub_type 0 would end the list
	// there and hide the loads after it.
	if (load == 0)
		return;
	// Both missiles are fixed to the pylon, so they skip the turret set-up that the rocket pods
	// need.
	if (load <= 2)
	{
		a->add(make_package(types[load], rounds[load], hardpoint, 0));
		return;
	}
	weapon_package p = make_package(types[load], rounds[load], hardpoint, 1);
	// The pod moves in pitch only, from 15 degrees down to about 5 up; the zero heading rate and
	// limits hold it straight ahead. It still counts as rotating, since set_turret sets that flag.
	set_turret(&p, 0.0f, 0.0f, 0.0f, 0.3491f, -0.2618f, 0.0855f);
	p.max_aiming_speed = rocket_pod_aiming_speed;
	a->add(p);
}

// Eastern gunship loads: 0 none, 1 Ataka, 2 Igla, 3 S-8, 4 S-13, 5 GSh-23 pod.
void add_eastern_load(package_adder *a, int load, int hardpoint)
{
	// Indexed by load, in step with rounds below, for loads 0 to 5 without a range check.
	static const int types[] = {0, WEAPON_ATAKA, WEAPON_IGLA_V, WEAPON_S8, WEAPON_S13, WEAPON_GSH23_23MM_ROUND};
	static const int rounds[] = {0, 8, 4, 20, 5, 250};
	// As with the western loads, an empty pylon must leave no entry behind.
	if (load == 0)
		return;
	// Each load type has its own pitch depth on the pylon, one less than its number: Ataka 0, Igla
	// 1, up to the gun pod at 4.
	weapon_package p = make_package(types[load], rounds[load], hardpoint, load - 1);
	// Only the gun pod needs a flash; the missiles and rockets keep the 0 from make_package.
	if (load == 5)
		p.muzzle_flash_type = 3;
	a->add(p);
}

void build_western_configurations(void)
{
	// The outermost loop chooses between the 25 load pairs without Stingers and the same 25 with
	// them.
	for (int s = 0; s < 2; s++)
		for (int outer = 0; outer < 5; outer++)
			for (int inner = 0; inner < 5; inner++)
			{
				// Numbers the configurations 1 to 50: with Stingers, outer load 2 and inner load 3
				// the index is 1 + 25 + 10 + 3 = 39. Anything that picks a configuration by number
				// depends on this formula.
				package_adder a = {configurations[1 + 25 * s + 5 * outer + inner], 0};
				add_countermeasures(&a, 7);
				weapon_package gun = make_package(WEAPON_M230_30MM_ROUND, 1200, 6, 0);
				// The gun turns 110 degrees to each side and pitches from 60 degrees down to 11
				// up.
				set_turret(&gun, 1.5708f, -1.9199f, 1.9199f, 1.5708f, -1.0472f, 0.192f);
				gun.muzzle_flash_type = 4;
				a.add(gun);
				// The Stingers go in as packages 3 and 4, ahead of the pylon loads, so a load's
				// package index depends on whether they are carried.
				if (s)
				{
					a.add(make_package(WEAPON_AIM92_STINGER, 2, 4, 0));
					a.add(make_package(WEAPON_AIM92_STINGER, 2, 5, 0));
				}
				// Loads are fitted in matching pairs: the inner load on hardpoints 0 and 1, the
				// outer on 2 and 3. The fullest case comes to nine packages: two countermeasures,
				// the gun, two Stingers and four loads.
				add_western_load(&a, inner, 0);
				add_western_load(&a, inner, 1);
				add_western_load(&a, outer, 2);
				add_western_load(&a, outer, 3);
			}
}

void build_eastern_configurations(void)
{
	for (int outer = 0; outer < 6; outer++)
		for (int inner = 0; inner < 5; inner++)
		{
			// Runs from 51, with nothing on the pylons, to 51 + 25 + 4 = 80, with gun pods on all
			// four, directly after the last western number.
			package_adder a = {configurations[51 + 5 * outer + inner], 0};
			add_countermeasures(&a, 5);
			// The two ammunition types are separate packages with their own 130 rounds, but both
			// sit at heading depth 4, on the same gun.
			for (int type : {WEAPON_2A42_30MM_HE_ROUND, WEAPON_2A42_30MM_AP_ROUND})
			{
				weapon_package gun = make_package(type, 130, 4, 0);
				set_turret(&gun, 1.5708f, -1.9199f, 1.9199f, 1.5708f, -0.6981f, 0.2269f);
				// 12 is binary 1100, bits 2 and 3: the two ammunition packages, which follow chaff
				// and flares. Adding a package ahead of them would make the mask name the wrong
				// ones.
				gun.heading_share_mask = gun.pitch_share_mask = 12;
				gun.muzzle_flash_type = 3;
				a.add(gun);
			}
			// the inner load counts without the Ataka, which only the outer pylons take
			const int inner_load = inner == 0 ? 0 : inner + 1;
			// An inner value of 1 becomes load 2, the Igla, and 4 becomes load 5, the gun pod; 0
			// stays empty.
			add_eastern_load(&a, inner_load, 0);
			add_eastern_load(&a, inner_load, 1);
			// The outer value is already a load number from 0 to 5, so it is passed on unchanged.
			add_eastern_load(&a, outer, 2);
			add_eastern_load(&a, outer, 3);
		}
}

// Copies the table into configurations first and then adjusts single mounts. The order matters,
// because the copy stores whole packages and would wipe out adjustments made earlier.
void build_carrier_configurations(void)
{
	// The next free package slot of each configuration, all starting at 0.
	int counts[NUM_WEAPON_CONFIGURATION_TYPES] = {};
	for (const package_row &row : carrier_packages)
	{
		// A reference, so the increment at the end of the loop advances the stored counter of this
		// configuration.
		int &n = counts[row.config];
		// Only the surplus row is skipped; rows of other configurations that follow are still
		// read.
		if (n >= NUM_WEAPON_PACKAGES)
			continue;
		weapon_package p = make_package(row.sub_type, row.number, row.heading_depth, row.pitch_depth);
		p.muzzle_depth = row.muzzle_depth;
		p.make_ready = row.make_ready;
		p.muzzle_flash_type = row.muzzle_flash;
		if (row.rotate)
		{
			// a mount of its own: all round, from just below level to near vertical
			set_turret(&p, 1.5708f, -3.1416f, 3.1416f, 1.0f, -0.1745f, 1.3963f);
			// Mounts at heading depth 1 that need making ready elevate from level to 45 degrees in
			// place of the general range, for example package 1 of 105.
			if (row.make_ready && row.heading_depth == 1)
				p.min_pitch_limit = 0.0f, p.max_pitch_limit = 0.7854f;
		}
		// The slot is used before it is advanced, so the third row of a configuration lands in
		// package 2.
		configurations[row.config][n++] = p;
	}

	// the tank guns, the second sharing its mount with its missile
	configurations[105][0].min_pitch_limit = -0.1571f;
	// With the lower limit set just before, the gun of 105 moves between 9 degrees down and 20 up;
	// its heading stays all round.
	configurations[105][0].max_pitch_limit = 0.3491f;
	// Raises the pitch rate from the general 1.0.
	configurations[105][0].pitch_rate = 1.5708f;
	// Packages 0 and 1 of 106 are the gun and the missile. They get the same limits, 5 degrees
	// down to 14 up, since they move as one.
	for (int i = 0; i < 2; i++)
	{
		weapon_package &p = configurations[106][i];
		p.min_pitch_limit = -0.0873f;
		p.max_pitch_limit = 0.2443f;
		p.pitch_rate = 1.5708f;
		// 3 is bits 0 and 1, the gun and the missile, so each package's mask names itself and its
		// partner. Package 2, the machine gun, keeps its own mount.
		p.heading_share_mask = p.pitch_share_mask = 3;
	}
	// The other packages keep a muzzle rotation rate of 0.
	configurations[117][0].muzzle_rotate_rate = 3.1416f;
	// Covers all six packages of 118: the guns are 0 to 3 and the missiles 4 and 5.
	for (int i = 0; i < 6; i++)
	{
		// 63 is bits 0 to 5, so guns and missiles turn together.
		configurations[118][i].heading_share_mask = 63;
		// 15 is bits 0 to 3: the four guns share their pitch, while the missiles, at pitch depths
		// of their own, get 0 and share none.
		configurations[118][i].pitch_share_mask = i < 4 ? 15 : 0;
	}
	// ship mounts each keep to their own sector
	configurations[122][0].min_heading_limit = -2.7925f, configurations[122][0].max_heading_limit = 0.0f;
	// This mount covers the positive side from dead ahead to 160 degrees, and package 0 mirrors it
	// on the negative side. The third gun of 122 keeps the full circle.
	configurations[122][1].min_heading_limit = 0.0f, configurations[122][1].max_heading_limit = 2.7925f;
	// The two guns of 126 split the circle in the same way as the first pair of 122.
	configurations[126][0].min_heading_limit = -2.7925f, configurations[126][0].max_heading_limit = 0.0f;
	configurations[126][1].min_heading_limit = 0.0f, configurations[126][1].max_heading_limit = 2.7925f;
	// Packages 4 to 7 of 123 are two twin mounts: 4 and 5 are the barrels at heading depth 1, 6
	// and 7 those at heading depth 4.
	for (int i = 4; i < 8; i++)
	{
		// 48 is bits 4 and 5 and 192 is bits 6 and 7, so each barrel is tied to the other barrel
		// of its own mount.
		const int mask = i < 6 ? 48 : 192;
		configurations[123][i].heading_share_mask = configurations[123][i].pitch_share_mask = mask;
	}
}

// Fills the table on the first call and returns at once after that. The three builders write
// separate ranges of configuration numbers, so none depends on another having run.
void build_configurations(void)
{
	if (configurations_built)
		return;
	build_western_configurations();
	build_eastern_configurations();
	build_carrier_configurations();
	configurations_built = true;
}

}  // namespace

// Returns the row inside the shared table, so the pointer stays valid for the life of the program
// and must not be freed. Readers stop at a zero sub_type or after NUM_WEAPON_PACKAGES entries,
// since a full row has no end mark. An index outside the table gives null, while configuration 0
// gives a valid but empty list.
const weapon_package *get_weapon_configuration(int config_type)
{
	if (config_type < 0 || config_type >= NUM_WEAPON_CONFIGURATION_TYPES)
		return nullptr;
	// Building on demand means callers need no set-up step; every function below reaches the table
	// through here.
	build_configurations();
	return configurations[config_type];
}

// Both outputs are cleared before any check, so they hold 0 after a failure. A return of 1 only
// means that the indices are in range: an unused slot also returns 1, with a weapon type of 0.
int get_weapon_config_package(int config_type, int package, int *weapon_type, int *rotates)
{
	*weapon_type = *rotates = 0;
	const weapon_package *packages = get_weapon_configuration(config_type);
	if (!packages || package < 0 || package >= NUM_WEAPON_PACKAGES)
		return 0;
	*weapon_type = packages[package].sub_type;
	*rotates = packages[package].rotate;
	return 1;
}

// Reports the first weapon at heading depths 0, 2 and 4, leaving 0 where there is none.
// Configuration 39 gives Hydra M255 pods, Hellfire II and Stinger.
void get_weapon_configuration_stations(int config_type, int *station_0, int *station_2, int *station_4)
{
	*station_0 = *station_2 = *station_4 = 0;
	const weapon_package *packages = get_weapon_configuration(config_type);
	if (!packages)
		return;
	for (int i = 0; i < NUM_WEAPON_PACKAGES && packages[i].sub_type; i++)
	{
		// Packages at other depths map to no station and are passed over.
		int *station = packages[i].heading_depth == 0 ? station_0 : packages[i].heading_depth == 2 ? station_2 : packages[i].heading_depth == 4 ? station_4 : nullptr;
		// The first package found keeps the station, so table order decides: in 85 chaff and
		// flares are both at depth 4, and chaff is reported.
		if (station && !*station)
			*station = packages[i].sub_type;
	}
}

void get_two_station_weapon_configuration(int config_type, int *station_0, int *station_2)
{
	// The shared function writes through all three pointers without a null check, so the unwanted
	// station still needs somewhere to go.
	int station_4;
	get_weapon_configuration_stations(config_type, station_0, station_2, &station_4);
}
