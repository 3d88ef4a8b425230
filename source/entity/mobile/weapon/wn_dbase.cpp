// The weapon database: one constant record per weapon sub type, its validation and the
// per-shape target point table.

#include <cstring>

#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_objects.h"
#include "engine/system/fatal.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_line_of_sight.h"

// The position of a name is the number used in the guidance column of weapon_database: 3 in the
// AGM-114L record is active radar, 4 in the AGM-114K record is semi-active laser, and 8 in the TOW
// record is wire. The extra last entry names the count itself. A guidance type added without a
// name here would leave a null pointer at the end of the array, and one inserted in the middle
// must be inserted at the same place in this list.
const char *weapon_guidance_type_names[NUM_WEAPON_GUIDANCE_TYPES + 1] = {"WEAPON_GUIDANCE_TYPE_NONE", "WEAPON_GUIDANCE_TYPE_INFRA_RED",
	"WEAPON_GUIDANCE_TYPE_SEMI_ACTIVE_RADAR", "WEAPON_GUIDANCE_TYPE_ACTIVE_RADAR", "WEAPON_GUIDANCE_TYPE_SEMI_ACTIVE_LASER",
	"WEAPON_GUIDANCE_TYPE_LASER_BEAM_RIDER", "WEAPON_GUIDANCE_TYPE_OPTICAL", "WEAPON_GUIDANCE_TYPE_RADIO_COMMAND", "WEAPON_GUIDANCE_TYPE_WIRE",
	"NUM_WEAPON_GUIDANCE_TYPES"};

// Same layout as the guidance names. In the database the gun rounds and missiles carry 1, direct,
// and the shells and artillery rockets carry 2, ballistic; the empty record and the three decoys
// carry 0.
const char *weapon_aiming_type_names[NUM_WEAPON_AIMING_TYPES + 1] = {"WEAPON_AIMING_TYPE_NONE", "WEAPON_AIMING_TYPE_DIRECT",
	"WEAPON_AIMING_TYPE_BALLISTIC", "NUM_WEAPON_AIMING_TYPES"};

// Records 67 to 69 use the values 1, 2 and 3 in turn, for chaff, flare and smoke; the weapons
// before them have 0.
const char *weapon_decoy_type_names[NUM_WEAPON_DECOY_TYPES + 1] = {"WEAPON_DECOY_TYPE_NONE", "WEAPON_DECOY_TYPE_CHAFF", "WEAPON_DECOY_TYPE_FLARE",
	"WEAPON_DECOY_TYPE_SMOKE", "NUM_WEAPON_DECOY_TYPES"};

// The warhead number of a record selects a name here and a class mask in wn_damage.cpp, so the two
// tables must keep the same order. A new warhead type needs an entry in both, otherwise its mask
// is zero-filled and the weapon is effective against no class.
const char *weapon_warhead_type_names[NUM_WEAPON_WARHEAD_TYPES + 1] = {"WEAPON_WARHEAD_TYPE_NONE", "WEAPON_WARHEAD_TYPE_BALL",
	"WEAPON_WARHEAD_TYPE_HIGH_EXPLOSIVE", "WEAPON_WARHEAD_TYPE_ARMOUR_PIERCING", "WEAPON_WARHEAD_TYPE_ANTI_TANK", "WEAPON_WARHEAD_TYPE_SMOKE",
	"NUM_WEAPON_WARHEAD_TYPES"};

// Fields in order: names (full, HUD, loading list, loading title), description index,
// shape, guidance, aiming, decoy, warhead, threat, launch sound sub type, interior and
// exterior samples, speech selected/launched/low/out, low rounds, soft and hard damage,
// smoke trail, the seven booleans, weapon class; then weight, min/max range, loal
// min/max, range error ratio, muzzle velocity and its error, cruise velocity, g max,
// burn time, cruise time and its error, inhibit time, burst duration, rate of fire,
// launch angle error.
const char *entity_sub_type_weapon_names[NUM_ENTITY_SUB_TYPE_WEAPONS + 1] = {
	"WEAPON_NO_WEAPON",
	"WEAPON_M2_12P7MM_ROUND",
	"WEAPON_M61A1_20MM_ROUND",
	"WEAPON_M197_20MM_ROUND",
	"WEAPON_GAU12U_25MM_ROUND",
	"WEAPON_M242_25MM_ROUND",
	"WEAPON_GAU8A_30MM_ROUND",
	"WEAPON_M230_30MM_ROUND",
	"WEAPON_M75_76MM_ROUND",
	"WEAPON_M256_120MM_ROUND",
	"WEAPON_M284_155MM_ROUND",
	"WEAPON_M270_227MM_ROCKET",
	"WEAPON_NSV_12P7MM_ROUND",
	"WEAPON_9A642_12P7MM_ROUND",
	"WEAPON_KPV_14P5MM_ROUND",
	"WEAPON_GSH23_23MM_ROUND",
	"WEAPON_GSH301_30MM_ROUND",
	"WEAPON_2A38M_30MM_ROUND",
	"WEAPON_2A42_30MM_ROUND",
	"WEAPON_2A42_30MM_HE_ROUND",
	"WEAPON_2A42_30MM_AP_ROUND",
	"WEAPON_2A72_30MM_ROUND",
	"WEAPON_AO17A_30MM_ROUND",
	"WEAPON_ADMG_630_30MM_ROUND",
	"WEAPON_CIS_NAVAL_76MM_ROUND",
	"WEAPON_CIS_NAVAL_100MM_ROUND",
	"WEAPON_2K23_100MM_ROUND",
	"WEAPON_BM21_122MM_ROCKET",
	"WEAPON_2A46M1_125MM_ROUND",
	"WEAPON_2A65_152MM_ROUND",
	"WEAPON_HYDRA70_M255",
	"WEAPON_HYDRA70_M261",
	"WEAPON_LAU69A",
	"WEAPON_S5",
	"WEAPON_S8",
	"WEAPON_S13",
	"WEAPON_AIM92_STINGER",
	"WEAPON_AIM9M_SIDEWINDER",
	"WEAPON_AIM120_AMRAAM",
	"WEAPON_IGLA_V",
	"WEAPON_AA8A_APHID",
	"WEAPON_AA8B_APHID",
	"WEAPON_AA10A_ALAMO",
	"WEAPON_AA10B_ALAMO",
	"WEAPON_AA11_ARCHER",
	"WEAPON_AGM114L_LONGBOW_HELLFIRE",
	"WEAPON_AGM114K_HELLFIRE_II",
	"WEAPON_AGM65D_MAVERICK",
	"WEAPON_AGM65F_MAVERICK",
	"WEAPON_ATAKA",
	"WEAPON_VIKHR",
	"WEAPON_AT6_SPIRAL",
	"WEAPON_AS10_KAREN",
	"WEAPON_AS14_KEDGE",
	"WEAPON_CHAPARRAL",
	"WEAPON_FIM92A_STINGER",
	"WEAPON_SM1MR_STANDARD",
	"WEAPON_SEA_SPARROW",
	"WEAPON_SA7_GRAIL",
	"WEAPON_SA13_GOPHER",
	"WEAPON_SA19_GRISON",
	"WEAPON_SAN3_GOBLET",
	"WEAPON_SAN4_GECKO",
	"WEAPON_M220_TOW2B",
	"WEAPON_AT5_SPANDREL",
	"WEAPON_AT10_STABBER",
	"WEAPON_AT11_SNIPER",
	"WEAPON_CHAFF",
	"WEAPON_FLARE",
	"WEAPON_SMOKE_GRENADE",
	"NUM_ENTITY_SUB_TYPE_WEAPONS"};

// Indexed directly by weapon sub type, so the rows must stay in the order of
// entity_sub_type_weapon_names; the trailing comments give the index and name to compare. Values
// are positional, and many neighbours share a type, so a swapped pair can compile unnoticed.
// Several times follow from other columns: the M2 round cruises 1800 / 600 = 3.0. The AGM-114K
// burns (442 - 50) / 98.1 = 3.996, covers about 983 at the mean speed of 246, and cruises (8000 -
// 983) / 442 = 15.876. Change range or speed and these times need working out again.
const weapon_data weapon_database[NUM_ENTITY_SUB_TYPE_WEAPONS] = {
	{"No Weapon", "?", "NONE", "NONE", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
		0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},   // 0 WEAPON_NO_WEAPON
	{"12.7mm Round", "?", "?", "?", 0, 1283, 0, 1, 0, 1, 0, 21, 42, 42, -1, -1, -1, -1, 0, 4, 0, 0, 1, 1, 0, 1, 0, 0, 0, 12,
		0.0f, 0.0f, 1800.0f, 0.0f, 1800.0f, 0.0f, 600.0f, 0.0f, 600.0f, 0.0f, 0.0f, 3.0f, 0.0f, 0.0f, 3.0f, 1000.0f, 0.017453f},   // 1 WEAPON_M2_12P7MM_ROUND
	{"M61A1 20mm Round", "?", "?", "?", 0, 1283, 0, 1, 0, 1, 0, 21, 42, 42, -1, -1, -1, -1, 0, 12, 0, 0, 1, 1, 0, 1, 0, 0, 0, 15,
		0.0f, 0.0f, 1600.0f, 0.0f, 1600.0f, 0.0f, 884.0f, 0.0f, 884.0f, 0.0f, 0.0f, 1.80995f, 0.0f, 0.0f, 3.0f, 1000.0f, 0.017453f},   // 2 WEAPON_M61A1_20MM_ROUND
	{"M197 20mm Round", "?", "?", "?", 0, 1283, 0, 1, 0, 1, 0, 21, 42, 42, -1, -1, -1, -1, 0, 12, 0, 0, 1, 1, 0, 1, 0, 0, 0, 3,
		0.0f, 0.0f, 1600.0f, 0.0f, 1600.0f, 0.0f, 884.0f, 0.0f, 884.0f, 0.0f, 0.0f, 1.80995f, 0.0f, 0.0f, 3.0f, 1500.0f, 0.017453f},   // 3 WEAPON_M197_20MM_ROUND
	{"GAU-12/U 25mm Round", "?", "?", "?", 0, 1283, 0, 1, 0, 1, 0, 21, 42, 42, -1, -1, -1, -1, 0, 15, 3, 0, 1, 1, 0, 1, 0, 0, 0, 3,
		0.0f, 0.0f, 1600.0f, 0.0f, 1600.0f, 0.0f, 1051.0f, 0.0f, 1051.0f, 0.0f, 0.0f, 1.52236f, 0.0f, 0.0f, 3.0f, 1650.0f, 0.017453f},   // 4 WEAPON_GAU12U_25MM_ROUND
	{"M242 25mm Round", "?", "?", "?", 0, 1283, 0, 1, 0, 1, 0, 21, 42, 42, -1, -1, -1, -1, 0, 16, 6, 0, 1, 1, 0, 1, 0, 0, 0, 12,
		0.0f, 0.0f, 3500.0f, 0.0f, 3500.0f, 0.0f, 1000.0f, 0.0f, 1000.0f, 0.0f, 0.0f, 3.5f, 0.0f, 0.0f, 3.0f, 1000.0f, 0.017453f},   // 5 WEAPON_M242_25MM_ROUND
	{"GAU-8/A 30mm Round", "?", "?", "?", 0, 1283, 0, 1, 0, 3, 0, 19, 43, 43, -1, -1, -1, -1, 0, 100, 100, 0, 1, 1, 0, 1, 0, 0, 0, 3,
		0.0f, 0.0f, 1200.0f, 0.0f, 1200.0f, 0.0f, 1030.0f, 0.0f, 1030.0f, 0.0f, 0.0f, 1.16505f, 0.0f, 0.0f, 3.0f, 2100.0f, 0.017453f},   // 6 WEAPON_GAU8A_30MM_ROUND
	{"M230 30mm Round", "GUN", "M230", "M230 30mm Chain Gun", 1, 1283, 0, 1, 0, 2, 0, 15, 32, 21, 26, -1, 44, 66, 50, 30, 15, 0, 1, 1, 0, 1, 0, 0, 0, 3,
		0.495f, 0.0f, 1200.0f, 0.0f, 1200.0f, 0.0f, 792.0f, 0.0f, 792.0f, 0.0f, 0.0f, 1.51515f, 0.0f, 0.0f, 3.0f, 625.0f, 0.017453f},   // 7 WEAPON_M230_30MM_ROUND
	{"M75 76mm Round", "?", "?", "?", 0, 1282, 0, 2, 0, 2, 0, 24, 47, 47, -1, -1, -1, -1, 0, 450, 450, 0, 0, 0, 0, 0, 1, 0, 0, 8,
		0.0f, 2571.4f, 4000.0f, 2571.4f, 4000.0f, 0.0125f, 198.1f, 0.0f, 198.1f, 0.0f, 0.0f, 28.6f, 0.0f, 0.0f, 0.0f, 0.0f, 0.017453f},   // 8 WEAPON_M75_76MM_ROUND
	{"M256 120mm Round", "?", "?", "?", 0, 1282, 0, 2, 0, 4, 0, 24, 47, 47, -1, -1, -1, -1, 0, 634, 634, 0, 0, 0, 0, 0, 1, 0, 0, 8,
		0.0f, 0.0f, 4000.0f, 0.0f, 4000.0f, 0.0125f, 247.1f, 0.0f, 247.1f, 0.0f, 0.0f, 17.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.017453f},   // 9 WEAPON_M256_120MM_ROUND
	{"M284 155mm Round", "?", "?", "?", 0, 1282, 0, 2, 0, 4, 0, 24, 47, 47, -1, -1, -1, -1, 0, 1610, 1610, 0, 0, 0, 0, 0, 1, 0, 0, 8,
		0.0f, 0.0f, 30000.0f, 0.0f, 30000.0f, 0.005f, 542.5f, 0.0f, 542.5f, 0.0f, 0.0f, 78.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.017453f},   // 10 WEAPON_M284_155MM_ROUND
	{"M270 227mm Rocket", "?", "?", "?", 0, 1465, 0, 2, 0, 4, 0, 24, 23, 23, -1, -1, -1, -1, 0, 8000, 8000, 1, 0, 0, 0, 0, 1, 0, 0, 8,
		0.0f, 15801.5f, 31600.0f, 15801.5f, 31600.0f, 0.00474684f, 556.8f, 0.0f, 556.8f, 0.0f, 0.0f, 80.3f, 0.0f, 0.0f, 0.0f, 0.0f, 0.017453f},   // 11 WEAPON_M270_227MM_ROCKET
	{"12.7mm Round", "?", "?", "?", 0, 1283, 0, 1, 0, 1, 0, 21, 42, 42, -1, -1, -1, -1, 0, 4, 0, 0, 1, 1, 0, 1, 0, 0, 0, 12,
		0.0f, 0.0f, 1800.0f, 0.0f, 1800.0f, 0.0f, 600.0f, 0.0f, 600.0f, 0.0f, 0.0f, 3.0f, 0.0f, 0.0f, 3.0f, 1000.0f, 0.017453f},   // 12 WEAPON_NSV_12P7MM_ROUND
	{"9-A-624 12.7mm Round", "?", "?", "?", 0, 1283, 0, 1, 0, 1, 0, 21, 42, 42, -1, -1, -1, -1, 0, 5, 0, 0, 1, 1, 0, 1, 0, 0, 0, 3,
		0.0f, 0.0f, 1500.0f, 0.0f, 1500.0f, 0.0f, 600.0f, 0.0f, 600.0f, 0.0f, 0.0f, 2.5f, 0.0f, 0.0f, 3.0f, 4000.0f, 0.017453f},   // 13 WEAPON_9A642_12P7MM_ROUND
	{"14.5mm Round", "?", "?", "?", 0, 1283, 0, 1, 0, 1, 0, 21, 42, 42, -1, -1, -1, -1, 0, 6, 0, 0, 1, 1, 0, 1, 0, 0, 0, 12,
		0.0f, 0.0f, 1600.0f, 0.0f, 1600.0f, 0.0f, 600.0f, 0.0f, 600.0f, 0.0f, 0.0f, 2.66667f, 0.0f, 0.0f, 3.0f, 1000.0f, 0.017453f},   // 14 WEAPON_KPV_14P5MM_ROUND
	{"GSh-23L 23mm Round", "GSh-23L", "GSh-23L", "GSh-23L 23mm Cannon Pod", 2, 1283, 0, 1, 0, 1, 0, 19, 43, 43, 41, -1, 44, 50, 40, 25, 8, 0, 1, 1, 0, 1, 0, 1, 0, 3,
		0.2f, 0.0f, 2000.0f, 0.0f, 2000.0f, 0.0f, 930.0f, 0.0f, 930.0f, 0.0f, 0.0f, 2.15054f, 0.0f, 0.0f, 3.0f, 1000.0f, 0.017453f},   // 15 WEAPON_GSH23_23MM_ROUND
	{"GSh-301 30mm Round", "?", "?", "?", 0, 1283, 0, 1, 0, 2, 0, 19, 43, 43, -1, -1, -1, -1, 0, 40, 25, 0, 1, 1, 0, 1, 0, 0, 0, 3,
		0.0f, 0.0f, 1600.0f, 0.0f, 1600.0f, 0.0f, 800.0f, 0.0f, 800.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 3.0f, 1000.0f, 0.017453f},   // 16 WEAPON_GSH301_30MM_ROUND
	{"2A38M 30mm Round", "?", "?", "?", 0, 1283, 0, 1, 0, 2, 0, 19, 43, 43, -1, -1, -1, -1, 0, 25, 10, 0, 1, 1, 0, 1, 0, 0, 0, 4,
		0.0f, 0.0f, 2500.0f, 0.0f, 2500.0f, 0.0f, 1200.0f, 0.0f, 1200.0f, 0.0f, 0.0f, 2.08333f, 0.0f, 0.0f, 3.0f, 1000.0f, 0.017453f},   // 17 WEAPON_2A38M_30MM_ROUND
	{"2A42 30mm Round", "?", "?", "?", 0, 1283, 0, 1, 0, 2, 0, 19, 43, 43, -1, -1, -1, -1, 0, 30, 15, 0, 1, 1, 0, 1, 0, 0, 0, 12,
		0.0f, 0.0f, 4000.0f, 0.0f, 4000.0f, 0.0f, 1000.0f, 0.0f, 1000.0f, 0.0f, 0.0f, 4.0f, 0.0f, 0.0f, 3.0f, 300.0f, 0.017453f},   // 18 WEAPON_2A42_30MM_ROUND
	{"2A42 30mm HE Round", "Gun(HE)", "2A42 (HE)", "2A42 30mm Cannon", 3, 1283, 0, 1, 0, 2, 0, 15, 32, 21, 33, -1, 44, 50, 20, 30, 15, 0, 1, 1, 0, 1, 0, 0, 0, 3,
		1.0f, 0.0f, 2000.0f, 0.0f, 2000.0f, 0.0f, 1000.0f, 0.0f, 1000.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 3.0f, 300.0f, 0.017453f},   // 19 WEAPON_2A42_30MM_HE_ROUND
	{"2A42 30mm AP Round", "Gun(AP)", "2A42 (AP)", "2A42 30mm Cannon", 4, 1283, 0, 1, 0, 3, 0, 15, 32, 21, 34, -1, 44, 50, 20, 25, 25, 0, 1, 1, 0, 1, 0, 0, 0, 3,
		1.0f, 0.0f, 2000.0f, 0.0f, 2000.0f, 0.0f, 1000.0f, 0.0f, 1000.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 3.0f, 300.0f, 0.017453f},   // 20 WEAPON_2A42_30MM_AP_ROUND
	{"2A72 30mm Round", "?", "?", "?", 0, 1283, 0, 1, 0, 2, 0, 19, 43, 43, -1, -1, -1, -1, 0, 30, 15, 0, 1, 1, 0, 1, 0, 0, 0, 12,
		0.0f, 0.0f, 2000.0f, 0.0f, 2000.0f, 0.0f, 800.0f, 0.0f, 800.0f, 0.0f, 0.0f, 2.5f, 0.0f, 0.0f, 3.0f, 1000.0f, 0.017453f},   // 21 WEAPON_2A72_30MM_ROUND
	{"AO-17A 30mm Round", "?", "?", "?", 0, 1283, 0, 1, 0, 3, 0, 19, 43, 43, -1, -1, -1, -1, 0, 30, 15, 0, 1, 1, 0, 1, 0, 0, 0, 3,
		0.0f, 0.0f, 1500.0f, 0.0f, 1500.0f, 0.0f, 1000.0f, 0.0f, 1000.0f, 0.0f, 0.0f, 1.5f, 0.0f, 0.0f, 3.0f, 100.0f, 0.017453f},   // 22 WEAPON_AO17A_30MM_ROUND
	{"ADMG-630 30mm Round", "?", "?", "?", 0, 1283, 0, 1, 0, 2, 0, 19, 43, 43, -1, -1, -1, -1, 0, 30, 15, 0, 1, 1, 0, 1, 0, 0, 0, 4,
		0.0f, 0.0f, 1500.0f, 0.0f, 1500.0f, 0.0f, 800.0f, 0.0f, 800.0f, 0.0f, 0.0f, 1.875f, 0.0f, 0.0f, 3.0f, 1000.0f, 0.017453f},   // 23 WEAPON_ADMG_630_30MM_ROUND
	{"76mm Round", "?", "?", "?", 0, 1282, 0, 2, 0, 4, 0, 24, 47, 47, -1, -1, -1, -1, 0, 450, 450, 0, 0, 0, 0, 0, 1, 0, 0, 8,
		0.0f, 0.0f, 4000.0f, 0.0f, 4000.0f, 0.0125f, 198.1f, 0.0f, 198.1f, 0.0f, 0.0f, 28.6f, 0.0f, 0.0f, 0.0f, 0.0f, 0.017453f},   // 24 WEAPON_CIS_NAVAL_76MM_ROUND
	{"100mm Round", "?", "?", "?", 0, 1282, 0, 2, 0, 4, 0, 24, 47, 47, -1, -1, -1, -1, 0, 650, 650, 0, 0, 0, 0, 0, 1, 0, 0, 8,
		0.0f, 0.0f, 4000.0f, 0.0f, 4000.0f, 0.0125f, 198.1f, 0.0f, 198.1f, 0.0f, 0.0f, 28.6f, 0.0f, 0.0f, 0.0f, 0.0f, 0.017453f},   // 25 WEAPON_CIS_NAVAL_100MM_ROUND
	{"2K23 100mm Round", "?", "?", "?", 0, 1282, 0, 2, 0, 4, 0, 24, 47, 47, -1, -1, -1, -1, 0, 650, 650, 0, 0, 0, 0, 0, 1, 0, 0, 8,
		0.0f, 0.0f, 4000.0f, 0.0f, 4000.0f, 0.0125f, 198.1f, 0.0f, 198.1f, 0.0f, 0.0f, 28.6f, 0.0f, 0.0f, 0.0f, 0.0f, 0.017453f},   // 26 WEAPON_2K23_100MM_ROUND
	{"BM-21 122mm Rocket", "?", "?", "?", 0, 1463, 0, 2, 0, 2, 0, 24, 23, 23, -1, -1, -1, -1, 0, 1400, 1400, 1, 0, 0, 0, 0, 1, 0, 0, 8,
		0.0f, 5209.4f, 30000.0f, 5209.4f, 30000.0f, 0.005f, 542.5f, 0.0f, 542.5f, 0.0f, 0.0f, 78.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.017453f},   // 27 WEAPON_BM21_122MM_ROCKET
	{"2A46M1 125mm Round", "?", "?", "?", 0, 1282, 0, 2, 0, 4, 0, 24, 47, 47, -1, -1, -1, -1, 0, 688, 688, 0, 0, 0, 0, 0, 1, 0, 0, 8,
		0.0f, 0.0f, 4000.0f, 0.0f, 4000.0f, 0.0125f, 289.1f, 0.0f, 289.1f, 0.0f, 0.0f, 14.3f, 0.0f, 0.0f, 0.0f, 0.0f, 0.017453f},   // 28 WEAPON_2A46M1_125MM_ROUND
	{"2A65 152mm Round", "?", "?", "?", 0, 1282, 0, 2, 0, 2, 0, 24, 47, 47, -1, -1, -1, -1, 0, 1548, 1548, 0, 0, 0, 0, 0, 1, 0, 0, 8,
		0.0f, 0.0f, 24000.0f, 0.0f, 24000.0f, 0.00625f, 485.2f, 0.0f, 485.2f, 0.0f, 0.0f, 69.9f, 0.0f, 0.0f, 0.0f, 0.0f, 0.017453f},   // 29 WEAPON_2A65_152MM_ROUND
	{"Hydra 70 M255", "RKT(HE)", "M255", "Hydra 70 M255", 5, 1446, 0, 1, 0, 2, 0, 24, 34, 23, 29, -1, 45, 51, 5, 500, 120, 1, 1, 1, 0, 1, 1, 1, 0, 3,
		6.0f, 100.0f, 5000.0f, 100.0f, 5000.0f, 0.0f, 50.0f, 0.0f, 850.0f, 294.3f, 2.718f, 4.443f, 0.0f, 0.0f, 0.0f, 0.0f, 0.05236f},   // 30 WEAPON_HYDRA70_M255
	{"Hydra 70 M261", "RKT(MP)", "M261", "Hydra 70 M261", 6, 1446, 0, 1, 0, 4, 0, 24, 34, 23, 30, -1, 45, 61, 5, 600, 400, 1, 1, 1, 0, 1, 1, 1, 0, 3,
		6.0f, 100.0f, 5000.0f, 100.0f, 5000.0f, 0.0f, 50.0f, 0.0f, 850.0f, 294.3f, 2.718f, 4.443f, 0.0f, 0.0f, 0.0f, 0.0f, 0.05236f},   // 31 WEAPON_HYDRA70_M261
	{"LAU-69/A", "?", "?", "?", 0, 1446, 0, 1, 0, 2, 0, 24, 23, 23, -1, -1, -1, -1, 0, 450, 50, 1, 1, 1, 0, 1, 1, 0, 0, 3,
		0.0f, 100.0f, 5000.0f, 100.0f, 5000.0f, 0.0f, 50.0f, 0.0f, 850.0f, 294.3f, 2.718f, 4.443f, 0.0f, 0.0f, 0.0f, 0.0f, 0.05236f},   // 32 WEAPON_LAU69A
	{"S-5", "?", "?", "?", 0, 1441, 0, 1, 0, 2, 0, 24, 23, 23, -1, -1, -1, -1, 0, 200, 30, 1, 1, 1, 0, 1, 1, 0, 0, 3,
		0.0f, 100.0f, 3000.0f, 100.0f, 3000.0f, 0.0f, 50.0f, 0.0f, 700.0f, 294.3f, 2.209f, 3.103f, 0.0f, 0.0f, 0.0f, 0.0f, 0.05236f},   // 33 WEAPON_S5
	{"S-8", "S-8", "S-8", "S-8", 7, 1442, 0, 1, 0, 4, 0, 24, 23, 23, 37, -1, 45, 51, 5, 400, 200, 1, 1, 1, 0, 1, 1, 1, 0, 3,
		11.3f, 100.0f, 4000.0f, 100.0f, 4000.0f, 0.0f, 50.0f, 0.0f, 750.0f, 294.3f, 2.379f, 4.065f, 0.0f, 0.0f, 0.0f, 0.0f, 0.05236f},   // 34 WEAPON_S8
	{"S-13", "S-13", "S-13", "S-13", 8, 1440, 0, 1, 0, 4, 0, 24, 23, 23, 38, -1, 45, 68, 3, 600, 400, 1, 1, 1, 0, 1, 1, 1, 0, 3,
		68.0f, 100.0f, 6000.0f, 100.0f, 6000.0f, 0.0f, 50.0f, 0.0f, 800.0f, 294.3f, 2.548f, 6.146f, 0.0f, 0.0f, 0.0f, 0.0f, 0.05236f},   // 35 WEAPON_S13
	{"AIM-92 Stinger", "AAM", "AIM-92", "AIM-92 Stinger", 9, 1447, 1, 1, 0, 2, 2, 24, 33, 22, 32, 42, 47, 53, 1, 550, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1,
		13.6f, 500.0f, 5000.0f, 500.0f, 5000.0f, 0.0f, 50.0f, 0.0f, 680.0f, 147.15f, 4.281f, 5.055f, 0.0f, 1.0f, 0.0f, 0.0f, 0.698132f},   // 36 WEAPON_AIM92_STINGER
	{"AIM-9M Sidewinder", "?", "?", "?", 0, 1436, 1, 1, 0, 2, 2, 24, 22, 22, -1, -1, -1, -1, 0, 1000, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1,
		0.0f, 500.0f, 18000.0f, 500.0f, 18000.0f, 0.0f, 50.0f, 0.0f, 850.0f, 147.15f, 5.437f, 18.298f, 0.0f, 1.0f, 0.0f, 0.0f, 0.698132f},   // 37 WEAPON_AIM9M_SIDEWINDER
	{"AIM-120 AMRAAM", "?", "?", "?", 0, 1451, 3, 1, 0, 2, 1, 24, 22, 22, -1, -1, -1, -1, 0, 1400, 50, 1, 1, 0, 0, 1, 1, 0, 0, 1,
		0.0f, 500.0f, 65000.0f, 500.0f, 65000.0f, 0.0f, 50.0f, 0.0f, 1300.0f, 147.15f, 8.495f, 45.589f, 0.0f, 1.0f, 0.0f, 0.0f, 0.785398f},   // 38 WEAPON_AIM120_AMRAAM
	{"Igla-V", "Igla-V", "Igla", "Igla-V", 9, 1439, 1, 1, 0, 2, 2, 24, 33, 22, 40, 43, 49, 55, 2, 550, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1,
		18.2f, 500.0f, 5200.0f, 500.0f, 5200.0f, 0.0f, 50.0f, 0.0f, 850.0f, 147.15f, 5.437f, 3.239f, 0.0f, 1.0f, 0.0f, 0.0f, 0.523599f},   // 39 WEAPON_IGLA_V
	{"AA-8A Aphid", "?", "?", "?", 0, 1437, 1, 1, 0, 2, 2, 24, 22, 22, -1, -1, -1, -1, 0, 1132, 40, 1, 1, 0, 0, 1, 1, 0, 0, 1,
		0.0f, 500.0f, 10000.0f, 500.0f, 10000.0f, 0.0f, 50.0f, 0.0f, 1000.0f, 147.15f, 6.456f, 6.611f, 0.0f, 1.0f, 0.0f, 0.0f, 0.523599f},   // 40 WEAPON_AA8A_APHID
	{"AA-8B Aphid", "?", "?", "?", 0, 1437, 2, 1, 0, 2, 1, 24, 22, 22, -1, -1, -1, -1, 0, 1132, 40, 1, 1, 0, 0, 1, 1, 0, 0, 1,
		0.0f, 500.0f, 15000.0f, 500.0f, 15000.0f, 0.0f, 50.0f, 0.0f, 1000.0f, 147.15f, 6.456f, 11.611f, 0.0f, 1.0f, 0.0f, 0.0f, 0.523599f},   // 41 WEAPON_AA8B_APHID
	{"AA-10A Alamo", "?", "?", "?", 0, 1449, 2, 1, 0, 2, 1, 24, 22, 22, -1, -1, -1, -1, 0, 1220, 40, 1, 1, 0, 0, 1, 1, 0, 0, 1,
		0.0f, 500.0f, 40000.0f, 500.0f, 40000.0f, 0.0f, 50.0f, 0.0f, 1500.0f, 147.15f, 9.854f, 21.575f, 0.0f, 1.0f, 0.0f, 0.0f, 0.523599f},   // 42 WEAPON_AA10A_ALAMO
	{"AA-10B Alamo", "?", "?", "?", 0, 1449, 1, 1, 0, 2, 2, 24, 22, 22, -1, -1, -1, -1, 0, 1250, 40, 1, 1, 0, 0, 1, 1, 0, 0, 1,
		1.0f, 500.0f, 20000.0f, 500.0f, 20000.0f, 0.0f, 50.0f, 0.0f, 1500.0f, 147.15f, 9.854f, 8.242f, 0.0f, 1.0f, 0.0f, 0.0f, 0.523599f},   // 43 WEAPON_AA10B_ALAMO
	{"AA-11 Archer", "?", "?", "?", 0, 1450, 1, 1, 0, 2, 2, 24, 22, 22, -1, -1, -1, -1, 0, 1300, 40, 1, 1, 0, 0, 1, 1, 0, 0, 1,
		1.0f, 500.0f, 30000.0f, 500.0f, 30000.0f, 0.0f, 50.0f, 0.0f, 850.0f, 147.15f, 5.437f, 32.416f, 0.0f, 1.0f, 0.0f, 0.0f, 0.523599f},   // 44 WEAPON_AA11_ARCHER
	{"AGM-114L Longbow Hellfire", "AGM(RF)", "AGM-114L", "AGM-114L Longbow Hellfire", 10, 1445, 3, 1, 0, 4, 1, 24, 33, 22, 27, -1, 46, 69, 2, 2000, 2000, 1, 1, 0, 0, 1, 1, 0, 1, 2,
		45.0f, 500.0f, 8000.0f, 1500.0f, 5000.0f, 0.0f, 50.0f, 0.0f, 442.0f, 98.1f, 3.996f, 15.876f, 0.0f, 1.0f, 0.0f, 0.0f, 0.523599f},   // 45 WEAPON_AGM114L_LONGBOW_HELLFIRE
	{"AGM-114K Hellfire II", "AGM(LSR)", "AGM-114K", "AGM-114K Hellfire II", 11, 1445, 4, 1, 0, 4, 0, 24, 33, 22, 28, -1, 46, 62, 2, 2000, 2000, 1, 1, 0, 0, 1, 1, 0, 1, 2,
		45.0f, 500.0f, 8000.0f, 1500.0f, 5000.0f, 0.0f, 50.0f, 0.0f, 442.0f, 98.1f, 3.996f, 15.876f, 0.0f, 1.0f, 0.0f, 0.0f, 0.523599f},   // 46 WEAPON_AGM114K_HELLFIRE_II
	{"AGM-65D Maverick", "?", "?", "?", 0, 1454, 1, 1, 0, 4, 2, 24, 22, 22, -1, -1, -1, -1, 0, 3000, 3000, 1, 1, 0, 0, 1, 1, 0, 0, 2,
		0.0f, 500.0f, 24000.0f, 500.0f, 24000.0f, 0.0f, 50.0f, 0.0f, 340.0f, 49.05f, 5.912f, 67.197f, 0.0f, 1.0f, 0.0f, 0.0f, 0.174533f},   // 47 WEAPON_AGM65D_MAVERICK
	{"AGM-65F Maverick", "?", "?", "?", 0, 1454, 1, 1, 0, 4, 2, 24, 22, 22, -1, -1, -1, -1, 0, 3000, 3000, 1, 1, 0, 0, 1, 1, 0, 0, 2,
		0.0f, 500.0f, 24000.0f, 500.0f, 24000.0f, 0.0f, 50.0f, 0.0f, 340.0f, 49.05f, 5.912f, 67.197f, 0.0f, 1.0f, 0.0f, 0.0f, 0.174533f},   // 48 WEAPON_AGM65F_MAVERICK
	{"Ataka", "Ataka", "Ataka", "Ataka", 12, 1438, 7, 1, 0, 4, 1, 24, 33, 22, 39, -1, 48, 54, 2, 2000, 2000, 1, 1, 0, 0, 1, 1, 0, 0, 2,
		42.5f, 500.0f, 6000.0f, 500.0f, 6000.0f, 0.0f, 50.0f, 0.0f, 400.0f, 98.1f, 3.568f, 12.993f, 0.0f, 1.0f, 0.0f, 0.0f, 0.436332f},   // 49 WEAPON_ATAKA
	{"Vikhr", "?", "?", "?", 0, 1444, 4, 1, 0, 2, 0, 24, 22, 22, -1, -1, -1, -1, 0, 2500, 2500, 1, 1, 0, 0, 1, 1, 0, 0, 2,
		0.0f, 500.0f, 8000.0f, 500.0f, 8000.0f, 0.0f, 50.0f, 0.0f, 400.0f, 98.1f, 3.568f, 17.993f, 0.0f, 1.0f, 0.0f, 0.0f, 0.436332f},   // 50 WEAPON_VIKHR
	{"AT-6 Spiral", "?", "?", "?", 0, 1448, 7, 1, 0, 4, 1, 24, 22, 22, -1, -1, -1, -1, 0, 744, 744, 1, 1, 0, 0, 1, 1, 0, 0, 2,
		0.0f, 500.0f, 7000.0f, 500.0f, 7000.0f, 0.0f, 50.0f, 0.0f, 340.0f, 98.1f, 2.956f, 18.893f, 0.0f, 1.0f, 0.0f, 0.0f, 0.349066f},   // 51 WEAPON_AT6_SPIRAL
	{"AS-10 Karen", "?", "?", "?", 0, 1452, 1, 1, 0, 4, 2, 24, 22, 22, -1, -1, -1, -1, 0, 1000, 1000, 1, 1, 0, 0, 1, 1, 0, 0, 2,
		0.0f, 500.0f, 10000.0f, 500.0f, 10000.0f, 0.0f, 50.0f, 0.0f, 340.0f, 49.05f, 5.912f, 26.021f, 0.0f, 1.0f, 0.0f, 0.0f, 0.174533f},   // 52 WEAPON_AS10_KAREN
	{"AS-14 Kedge", "?", "?", "?", 0, 1453, 4, 1, 0, 4, 0, 24, 22, 22, -1, -1, -1, -1, 0, 6354, 6354, 1, 1, 0, 0, 1, 1, 0, 0, 2,
		0.0f, 500.0f, 40000.0f, 500.0f, 40000.0f, 0.0f, 50.0f, 0.0f, 340.0f, 49.05f, 5.912f, 114.256f, 0.0f, 1.0f, 0.0f, 0.0f, 0.174533f},   // 53 WEAPON_AS14_KEDGE
	{"Chaparral", "?", "?", "?", 0, 1464, 1, 1, 0, 2, 2, 24, 22, 22, -1, -1, -1, -1, 0, 300, 0, 1, 1, 0, 0, 1, 1, 0, 0, 4,
		0.0f, 500.0f, 5000.0f, 500.0f, 5000.0f, 0.0f, 50.0f, 0.0f, 850.0f, 147.15f, 5.437f, 3.004f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0472f},   // 54 WEAPON_CHAPARRAL
	{"FIM-92A Stinger", "?", "?", "?", 0, 1447, 1, 1, 0, 2, 2, 24, 22, 22, -1, -1, -1, -1, 0, 300, 0, 1, 1, 0, 0, 1, 1, 0, 0, 4,
		0.0f, 500.0f, 5000.0f, 500.0f, 5000.0f, 0.0f, 50.0f, 0.0f, 680.0f, 147.15f, 4.281f, 5.055f, 0.0f, 1.0f, 0.0f, 0.0f, 0.698132f},   // 55 WEAPON_FIM92A_STINGER
	{"SM-1MR Standard", "?", "?", "?", 0, 1458, 2, 1, 0, 2, 1, 24, 22, 22, -1, -1, -1, -1, 0, 300, 0, 1, 1, 0, 0, 1, 1, 0, 0, 4,
		0.0f, 500.0f, 30000.0f, 500.0f, 30000.0f, 0.0f, 50.0f, 0.0f, 850.0f, 98.1f, 8.155f, 30.977f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0472f},   // 56 WEAPON_SM1MR_STANDARD
	{"Sea Sparrow", "?", "?", "?", 0, 1457, 2, 1, 0, 2, 1, 24, 22, 22, -1, -1, -1, -1, 0, 300, 0, 1, 1, 0, 0, 1, 1, 0, 0, 4,
		0.0f, 500.0f, 55000.0f, 500.0f, 55000.0f, 0.0f, 50.0f, 0.0f, 850.0f, 98.1f, 8.155f, 60.389f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0472f},   // 57 WEAPON_SEA_SPARROW
	{"SA-7 Grail", "?", "?", "?", 0, 1443, 1, 1, 0, 2, 2, 24, 22, 22, -1, -1, -1, -1, 0, 300, 0, 1, 1, 0, 0, 1, 1, 0, 0, 4,
		0.0f, 500.0f, 3200.0f, 500.0f, 3200.0f, 0.0f, 50.0f, 0.0f, 510.0f, 147.15f, 3.126f, 4.558f, 0.0f, 1.0f, 0.0f, 0.0f, 0.523599f},   // 58 WEAPON_SA7_GRAIL
	{"SA-13 Gopher", "?", "?", "?", 0, 1466, 1, 1, 0, 2, 2, 24, 22, 22, -1, -1, -1, -1, 0, 400, 0, 1, 1, 0, 0, 1, 1, 0, 0, 4,
		0.0f, 500.0f, 5000.0f, 500.0f, 5000.0f, 0.0f, 50.0f, 0.0f, 510.0f, 98.1f, 4.689f, 7.23f, 0.0f, 1.0f, 0.0f, 0.0f, 0.436332f},   // 59 WEAPON_SA13_GOPHER
	{"SA-19 Grison SAM", "?", "?", "?", 0, 1467, 7, 1, 0, 2, 1, 24, 22, 22, -1, -1, -1, -1, 0, 450, 0, 1, 1, 0, 0, 1, 1, 0, 0, 4,
		0.0f, 500.0f, 8000.0f, 500.0f, 8000.0f, 0.0f, 50.0f, 0.0f, 890.0f, 147.15f, 5.708f, 5.974f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0472f},   // 60 WEAPON_SA19_GRISON
	{"SA-N-3 Goblet", "?", "?", "?", 0, 1455, 7, 1, 0, 2, 1, 24, 22, 22, -1, -1, -1, -1, 0, 350, 0, 1, 1, 0, 0, 1, 1, 0, 0, 4,
		0.0f, 500.0f, 24000.0f, 500.0f, 24000.0f, 0.0f, 50.0f, 0.0f, 952.0f, 98.1f, 9.195f, 20.371f, 0.0f, 1.0f, 0.0f, 0.0f, 0.785398f},   // 61 WEAPON_SAN3_GOBLET
	{"SA-N-4 Gecko", "?", "?", "?", 0, 1456, 7, 1, 0, 2, 1, 24, 22, 22, -1, -1, -1, -1, 0, 400, 0, 1, 1, 0, 0, 1, 1, 0, 0, 4,
		0.0f, 500.0f, 12000.0f, 500.0f, 12000.0f, 0.0f, 50.0f, 0.0f, 850.0f, 98.1f, 8.155f, 9.8f, 0.0f, 1.0f, 0.0f, 0.0f, 0.785398f},   // 62 WEAPON_SAN4_GECKO
	{"M220 TOW2B", "?", "?", "?", 0, 1468, 8, 1, 0, 4, 0, 24, 23, 23, -1, -1, -1, -1, 0, 1017, 1017, 1, 1, 0, 0, 1, 1, 0, 0, 8,
		0.0f, 100.0f, 3750.0f, 100.0f, 3750.0f, 0.0f, 50.0f, 0.0f, 300.0f, 49.05f, 5.097f, 9.527f, 0.0f, 1.0f, 0.0f, 0.0f, 0.523599f},   // 63 WEAPON_M220_TOW2B
	{"AT-5 Spandrel", "?", "?", "?", 0, 1462, 2, 1, 0, 4, 1, 24, 23, 23, -1, -1, -1, -1, 0, 802, 802, 1, 1, 0, 0, 1, 1, 0, 0, 8,
		0.0f, 100.0f, 4000.0f, 100.0f, 4000.0f, 0.0f, 50.0f, 0.0f, 300.0f, 49.05f, 5.097f, 10.36f, 0.0f, 1.0f, 0.0f, 0.0f, 0.261799f},   // 64 WEAPON_AT5_SPANDREL
	{"AT-10 Stabber", "?", "?", "?", 0, 1460, 5, 1, 0, 4, 0, 24, 23, 23, -1, -1, -1, -1, 0, 440, 440, 1, 1, 0, 0, 1, 1, 0, 0, 8,
		0.0f, 100.0f, 5000.0f, 100.0f, 5000.0f, 0.0f, 50.0f, 0.0f, 300.0f, 49.05f, 5.097f, 13.694f, 0.0f, 1.0f, 0.0f, 0.0f, 0.349066f},   // 65 WEAPON_AT10_STABBER
	{"AT-11 Sniper", "?", "?", "?", 0, 1461, 5, 1, 0, 4, 0, 24, 23, 23, -1, -1, -1, -1, 0, 688, 688, 1, 1, 0, 0, 1, 1, 0, 0, 8,
		0.0f, 100.0f, 4000.0f, 100.0f, 4000.0f, 0.0f, 50.0f, 0.0f, 300.0f, 49.05f, 5.097f, 10.36f, 0.0f, 1.0f, 0.0f, 0.0f, 0.349066f},   // 66 WEAPON_AT11_SNIPER
	{"CHAFF", "?", "?", "?", 0, 1285, 0, 0, 1, 0, 0, 24, 35, 24, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16,
		0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 20.0f, 5.0f, 25.0f, 0.0f, 0.0f, 3.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f},   // 67 WEAPON_CHAFF
	{"FLARE", "?", "?", "?", 0, 0, 0, 0, 2, 0, 0, 24, 36, 25, -1, -1, -1, -1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 16,
		0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 40.0f, 10.0f, 50.0f, 0.0f, 0.0f, 3.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f},   // 68 WEAPON_FLARE
	{"SMOKE GRENADE", "?", "?", "?", 0, 0, 0, 0, 3, 5, 0, 24, 0, 0, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 16,
		0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 6.0f, 0.0f, 6.0f, 0.0f, 0.0f, 45.0f, 15.0f, 0.0f, 0.0f, 0.0f, 0.0f},   // 69 WEAPON_SMOKE_GRENADE
};

namespace {

// A fixed tag rather than __FILE__, so the report reads the same wherever the source is built. It
// has no extension, and each doubled backslash prints as one.
constexpr const char *dbase_file = "entity\\mobile\\weapon\\wn_dbase";

// Common end of both check macros. A nonzero ok passes silently; zero sends the text of the failed
// expression, the file tag and the line of the macro's use to report_fatal_error.
void check(int ok, const char *expression, int line)
{
	if (!ok)
		report_fatal_error("ASSERT %s (%s:%d)", expression, dbase_file, line);
}

// The argument is turned into text as it is spelled at the point of use, so that spelling is what
// the report shows. The conditional yields a plain int, which lets a pointer be tested too, as
// with the name fields and the created 3D instance.
#define WN_CHECK(EXPRESSION) check((EXPRESSION) ? 1 : 0, #EXPRESSION, __LINE__)
// Takes only a field name and relies on variables called weapon_database and sub_type being in
// scope where it is used. The report text is assembled by hand from the field name, so a change to
// the test must be repeated in the string. A boolean field has to be exactly 0 or 1: a 2 left by a
// shifted column is reported, though it would pass as true in an ordinary condition.
#define WN_CHECK_BOOL(FIELD)                                                                                                              \
	check(weapon_database[sub_type].FIELD == FALSE || weapon_database[sub_type].FIELD == TRUE,                                            \
		"(weapon_database[sub_type]." #FIELD " == FALSE) || (weapon_database[sub_type]." #FIELD " == TRUE)", __LINE__)

// Defined after the macro that mentions them, which works because the macro body is only looked up
// where it is expanded, further down.
constexpr int FALSE = 0;
constexpr int TRUE = 1;

}  // namespace

// Checks every record but the first of a table with NUM_ENTITY_SUB_TYPE_WEAPONS entries; a shorter
// one would be read past its end. The local pointer hides the global of the same name, so the
// macros test the table passed in while the reports still say weapon_database. Nothing is
// returned: a failed rule shows up only through report_fatal_error.
void check_weapon_database_records(const weapon_data *table)
{
	// the expressions name the table as the program's own, as the report shows them
	const weapon_data *weapon_database = table;
	// Starts at 1 because the empty record 0 breaks the rules on purpose: its weapon class is 0,
	// which the class check below refuses.
	for (int sub_type = 1; sub_type < NUM_ENTITY_SUB_TYPE_WEAPONS; sub_type++)
	{
		// A null name is also what a zero-filled row has, so a table with too few rows is caught
		// at this first check.
		WN_CHECK(weapon_database[sub_type].full_name);
		// Weapons with no HUD text of their own carry "?" and not null, so code that reads the
		// name always has a string.
		WN_CHECK(weapon_database[sub_type].hud_name);
		// The same placeholder convention holds for both loading texts.
		WN_CHECK(weapon_database[sub_type].weapon_loading_list_name);
		WN_CHECK(weapon_database[sub_type].weapon_loading_name_text);
		// The index must select an existing description item. Records without their own text use
		// 0, and two weapons may share one: the AIM-92 and the Igla-V both use 9.
		WN_CHECK(weapon_database[sub_type].weapon_loading_description_index >= 0);
		WN_CHECK(weapon_database[sub_type].weapon_loading_description_index < NUM_WEAPON_DESCRIPTION_TEXT_ITEMS);
		// Shape numbers stay below OBJECT_3D_LAST, the same limit that ends the target point loop
		// below. The flare and the smoke grenade use shape 0.
		WN_CHECK(weapon_database[sub_type].default_3d_shape < OBJECT_3D_LAST);
		// This and the following pairs keep each type number inside its enumeration, so that it
		// can index the matching name list. The NUM_ value itself is refused, although the name
		// lists hold an entry for it.
		WN_CHECK(weapon_database[sub_type].guidance_type >= 0);
		WN_CHECK(weapon_database[sub_type].guidance_type < NUM_WEAPON_GUIDANCE_TYPES);
		WN_CHECK(weapon_database[sub_type].aiming_type >= 0);
		WN_CHECK(weapon_database[sub_type].aiming_type < NUM_WEAPON_AIMING_TYPES);
		// The decoy type is 0 for ordinary weapons, so zero is valid here and does not mean a
		// missing value.
		WN_CHECK(weapon_database[sub_type].decoy_type >= 0);
		WN_CHECK(weapon_database[sub_type].decoy_type < NUM_WEAPON_DECOY_TYPES);
		// The range also matches the bounds test in get_warhead_effective_class_mask, which
		// answers 0 for a number outside it.
		WN_CHECK(weapon_database[sub_type].warhead_type >= 0);
		WN_CHECK(weapon_database[sub_type].warhead_type < NUM_WEAPON_WARHEAD_TYPES);
		// Threat numbers are held to their own enumeration; the table uses 0, 1 and 2.
		WN_CHECK(weapon_database[sub_type].threat_type >= 0);
		WN_CHECK(weapon_database[sub_type].threat_type < NUM_THREAT_TYPES);
		// Unlike the speech columns, where -1 is used freely, the two launch samples may not be
		// negative. The smoke grenade has 0 for both.
		WN_CHECK(weapon_database[sub_type].interior_launch_sound_effect >= 0);
		WN_CHECK(weapon_database[sub_type].exterior_launch_sound_effect >= 0);
		// Zero is allowed: the M2 round does 4 to a soft target and 0 to a hard one. A negative
		// value would get past the e <= 0 test in damage_entity_with_weapon as a negative return.
		WN_CHECK(weapon_database[sub_type].soft_damage_capability >= 0);
		WN_CHECK(weapon_database[sub_type].hard_damage_capability >= 0);
		// Only the upper limit is tested; the records use 0, 1 and 2, the last for the flare
		// alone.
		WN_CHECK(weapon_database[sub_type].smoke_trail_type < NUM_META_SMOKE_LIST_TYPES);
		// The seven flags are tested in the order of their columns, which makes a row that has
		// slipped by one column easier to trace. For the AGM-114L they read 1, 0, 0, 1, 1, 0, 1.
		WN_CHECK_BOOL(acquire_parent_forward_velocity);
		WN_CHECK_BOOL(ignore_gravity);
		// Set in the smoke grenade record alone; the other rows hold 0 in this column.
		WN_CHECK_BOOL(survive_ground_impact);
		WN_CHECK_BOOL(in_flight_collision_check);
		WN_CHECK_BOOL(viewable);
		WN_CHECK_BOOL(boresight_weapon);
		// Set in the two AGM-114 records and in no other.
		WN_CHECK_BOOL(hellfire_flight_profile);
		// Any nonzero class passes, so this tells a filled record from an empty one but does not
		// confirm that the class is the right one.
		WN_CHECK(weapon_database[sub_type].weapon_class != 0);
		// The float comparisons from here on are written so that the good case must be true. A NaN
		// compares false and is therefore reported as well.
		WN_CHECK(weapon_database[sub_type].weight >= 0.0);
		WN_CHECK(weapon_database[sub_type].min_range >= 0.0);
		// Equal limits pass, which the decoys need, since their minimum and maximum are both 0.
		WN_CHECK(weapon_database[sub_type].max_range >= weapon_database[sub_type].min_range);
		WN_CHECK(weapon_database[sub_type].min_range_loal >= 0.0);
		// The loal limits form a second pair with the same rule. They differ from the first pair
		// only for the AGM-114 records: 1500 to 5000 against 500 to 8000. Nothing here requires
		// the second pair to lie inside the first.
		WN_CHECK(weapon_database[sub_type].max_range_loal >= weapon_database[sub_type].min_range_loal);
		// The ratio is relative to the maximum range: 0.005 at 30000 and 0.00625 at 24000 both
		// come to 150. When a range changes, the ratio must change with it to keep the same error.
		WN_CHECK(weapon_database[sub_type].max_range_error_ratio >= 0.0);
		WN_CHECK(weapon_database[sub_type].muzzle_velocity >= 0.0);
		WN_CHECK(weapon_database[sub_type].muzzle_velocity_max_error >= 0.0);
		WN_CHECK(weapon_database[sub_type].cruise_velocity >= 0.0);
		// Even the fastest launch may not exceed the cruise velocity. Chaff sits right on the
		// limit with 20 + 5 = 25 and the flare with 40 + 10 = 50, so raising either error alone
		// would fail here. Unpowered rounds have equal muzzle and cruise velocities and no error.
		WN_CHECK((weapon_database[sub_type].muzzle_velocity + weapon_database[sub_type].muzzle_velocity_max_error) <= weapon_database[sub_type].cruise_velocity);
		// Gun rounds and decoys have 0 here. In the rocket and missile records it is also the
		// divisor behind the burn time, as in (850 - 50) / 294.3 = 2.718 for the Hydra 70.
		WN_CHECK(weapon_database[sub_type].g_max >= 0.0);
		// Zero burn time is normal for rounds that leave the barrel at cruise velocity.
		WN_CHECK(weapon_database[sub_type].burn_time >= 0.0);
		WN_CHECK(weapon_database[sub_type].cruise_time >= 0.0);
		// Nonzero only for the decoys: chaff and flare vary their 3.0 by 2.0, the smoke grenade
		// its 45.0 by 15.0.
		WN_CHECK(weapon_database[sub_type].cruise_time_max_error >= 0.0);
		// The inhibit period has to end no later than the burn. Guided missiles have 1.0 against
		// burn times of about 3 and more; for guns both are 0, so equality has to pass.
		WN_CHECK(weapon_database[sub_type].inhibit_time <= weapon_database[sub_type].burn_time);
		// An exact comparison is enough because a weapon without a rate of fire holds a literal
		// 0.0f. The branch splits the table into weapons that fire in bursts and weapons released
		// singly.
		if (weapon_database[sub_type].rate_of_fire != 0.0f)
		{
			WN_CHECK(weapon_database[sub_type].burst_duration > 0.0);
			// The branch lets a negative rate through, and this is where it is refused.
			WN_CHECK(weapon_database[sub_type].rate_of_fire > 0.0);
		}
		else
		{
			// Without a rate of fire a burst length has no meaning, so a leftover value is treated
			// as a mistake in the row.
			WN_CHECK(weapon_database[sub_type].burst_duration == 0.0);
			// Single launches must use the miscellaneous sound sub type. Rows such as the Hydra 70
			// and the AGM-114 carry 24 in that column, while the gun rounds have sub types of
			// their own, such as 15 or 21.
			WN_CHECK(weapon_database[sub_type].launch_sound_effect_sub_type == ENTITY_SUB_TYPE_EFFECT_SOUND_MISC);
		}
		// The angles read as radians: 0.017453 is one degree, the value of the gun rounds, and
		// 0.523599 is thirty. The decoys have 0.0.
		WN_CHECK(weapon_database[sub_type].max_launch_angle_error >= 0.0);
	}
}

// Runs the record checks on the program's own table. The split lets the same rules be applied to
// any other table of the same length.
void check_weapon_database(void)
{
	check_weapon_database_records(weapon_database);
}

// Fills object_3d_target_point_offset, which needs room for OBJECT_3D_LAST entries, with one aim
// point for each shape. A target point sub-object in the model wins; failing that the centre of
// the bounding box is used, and failing that the origin. Every entry is rewritten, so a second
// call simply works them out again.
int initialise_object_3d_target_point_offsets(void)
{
	// Must hold before the loop, since each pass creates an instance of a shape and may ask for
	// its bounding box.
	WN_CHECK(get_3d_objects_initialised());
	// The loop starts at 1, so entry 0 is set by hand and no instance is made for it.
	object_3d_target_point_offset[0] = {0.0f, 0.0f, 0.0f};
	for (int index = 1; index < OBJECT_3D_LAST; index++)
	{
		// The instance serves only to look up the sub-object and lives for one pass of the loop.
		object_3d_instance *inst3d = create_object_3d_instance(index);
		WN_CHECK(inst3d);
		// With the instance at the origin and all three angles zero, the offset found is relative
		// to the shape itself and holds for any later position and heading.
		inst3d->position = {0.0f, 0.0f, 0.0f};
		get_3d_transformation_matrix(inst3d->attitude, 0.0f, 0.0f, 0.0f);
		// Cleared anew on each pass, so nothing from the search in the previous shape carries
		// over.
		object_3d_sub_object_search_data search = {};
		vec3d offset;
		// Asks for the target point with index 0. The offset is read only when the call reports
		// success; otherwise it is uninitialised and the other branch must supply the point.
		if (get_sub_object_type_offset(inst3d, OBJECT_3D_SUB_OBJECT_TARGET_POINT, 0, &offset, &search))
			object_3d_target_point_offset[index] = offset;
		else
		{
			const object_3d_bounds *box = get_object_3d_bounding_box(index);
			vec3d p = {0.0f, 0.0f, 0.0f};
			// A shape without a bounding box keeps p at the origin.
			if (box)
			{
				// The midpoint of the two limits, not half the width: xmin = -2 and xmax = 4 give
				// 1.
				p.x = (box->xmin + box->xmax) * 0.5f;
				p.y = (box->ymin + box->ymax) * 0.5f;
				// The aim point never drops below the shape's own origin: ymin = -3 and ymax = 1
				// average to -1, which becomes 0. A positive height is left as it is, so 0 and 4
				// give 2.
				if (p.y <= 0.0f)
					p.y = 0.0f;
				p.z = (box->zmin + box->zmax) * 0.5f;
			}
			object_3d_target_point_offset[index] = p;
		}
		// Reached from both branches, so each created instance is released before the next is
		// made.
		destroy_object_3d_instance(inst3d);
	}
	// There is no failure value: the two conditions that can go wrong are reported through
	// WN_CHECK.
	return 1;
}

// The sub type is checked before it is used as an index, and an invalid one gives 0.0. That is
// also the stored value of the empty record and of the decoys, so a caller cannot tell a bad sub
// type from these by the result.
float get_weapon_max_launch_angle_error(int weapon_type)
{
	return check_weapon_sub_type(weapon_type) ? weapon_database[weapon_type].max_launch_angle_error : 0.0f;
}
