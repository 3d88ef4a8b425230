// The vehicle database: one constant row per vehicle sub type.

#include "source/entity/mobile/vehicle/vehicle.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/special/group/group.h"

namespace {

// Keeps the fixed characteristics of the vehicle sub types in one constant table and hands out
// pointers to its rows. A small packing helper builds one of the integers in each row while the
// table is being initialised. A lookup goes from an entity to its sub type and from there to the
// row at that index, so the order of the rows is the only link between a vehicle and its data.
// Callers share the rows and get no copy, and an index outside the table falls back to row 0, so a
// lookup ends in a real row whatever number it is given.
constexpr int explosive_bits(int quality, int power, int offensive)
{
	// Shift binds tighter than bitwise or, so the three parts land in separate fields without
	// brackets: quality in bits 0 to 3, power in bits 4 to 7, offensive from bit 8 up. Nothing is
	// masked, so quality and power must each stay within 0 to 15; a quality of 16 would read back
	// as power 1. The common (2, 2, 1) gives 2 + 32 + 256 = 290, or 0x122, one hex digit per part.
	// The ships' (2, 3, 1) gives 0x132, the infantry's (4, 1, 1) gives 0x114, and the rows without
	// a weapon use (2, 2, 0), which is 0x22.
	return quality | power << 4 | offensive << 8;
}

}  // namespace

// Rows are matched to sub types by position alone, so they must stand in the order of the sub type
// numbers; the names above them are not checked. Values are positional too, so a new field in the
// structure needs a value at the same place in every row. Too many rows fail to compile, while too
// few leave zeroed rows at the end. Names are not unique: both M923A1 rows share theirs, as do the
// four infantry rows. Where the weapon is WEAPON_NO_WEAPON, the three numbers after the group and
// the last argument of explosive_bits are 0; elsewhere they are not.
const vehicle_data vehicle_database[NUM_ENTITY_SUB_TYPE_VEHICLES] = {
	// VEHICLE_M1A2_ABRAMS
	{{"M1A2 Abrams", "M1A2 ABRAMS", "M1A2", "TANK",
		1383, GROUP_MAIN_BATTLE_TANK, 2, 105, 105, 105}, WEAPON_M2_12P7MM_ROUND, 1, 2, 2, ARMED_ROUTED_VEHICLE, 0, 1,
		8.0f, 100.0f, 0.5f, 550.0f, 10.3074f, 4.67f, 2.0f, 0.0872665f, 196.2f, 20.0f, 2000.0f, 15.0f, 10.0f, 1000.0f, 2000.0f, 4000.0f, 0.333f, 1.0f,
		1500, 512, explosive_bits(2, 2, 1), 69, 70},
	// VEHICLE_T80U
	{{"T-80U", "T-80U", "T-80U", "TANK",
		1389, GROUP_MAIN_BATTLE_TANK, 2, 106, 106, 106}, WEAPON_NSV_12P7MM_ROUND, 1, 2, 2, ARMED_ROUTED_VEHICLE, 0, 1,
		8.0f, 100.0f, 0.5f, 550.0f, 10.3074f, 4.225f, 2.0f, 0.0872665f, 196.2f, 20.0f, 2000.0f, 15.0f, 10.0f, 1000.0f, 2000.0f, 4000.0f, 0.333f, 1.0f,
		1350, 512, explosive_bits(2, 2, 1), 69, 70},
	// VEHICLE_M2A2_BRADLEY
	{{"M2A2 Bradley", "M2A2 BRADLEY", "M2A2", "IFV",
		1386, GROUP_INFANTRY_FIGHTING_VEHICLE, 2, 107, 107, 107}, WEAPON_M242_25MM_ROUND, 1, 2, 3, ARMED_ROUTED_VEHICLE, 0, 1,
		8.0f, 100.0f, 0.5f, 550.0f, 10.3074f, 3.85f, 2.0f, 0.0872665f, 68.67f, 20.0f, 3000.0f, 15.0f, 10.0f, 2000.0f, 4000.0f, 4000.0f, 0.666f, 1.0f,
		1000, 512, explosive_bits(2, 2, 1), 69, 70},
	// VEHICLE_BMP2
	{{"BMP-2", "BMP-2", "BMP-2", "IFV",
		1384, GROUP_INFANTRY_FIGHTING_VEHICLE, 2, 108, 108, 108}, WEAPON_2A42_30MM_HE_ROUND, 1, 2, 3, ARMED_ROUTED_VEHICLE, 0, 1,
		8.0f, 100.0f, 0.5f, 550.0f, 10.3074f, 3.536f, 2.0f, 0.0872665f, 68.67f, 20.0f, 3000.0f, 15.0f, 10.0f, 2000.0f, 4000.0f, 4000.0f, 0.666f, 1.0f,
		1000, 512, explosive_bits(2, 2, 1), 69, 70},
	// VEHICLE_BMP3
	{{"BMP-3", "BMP-3", "BMP-3", "IFV",
		1385, GROUP_INFANTRY_FIGHTING_VEHICLE, 2, 109, 109, 109}, WEAPON_2A72_30MM_ROUND, 1, 2, 3, ARMED_ROUTED_VEHICLE, 0, 1,
		8.0f, 100.0f, 0.5f, 550.0f, 10.3074f, 4.3f, 2.0f, 0.0872665f, 68.67f, 20.0f, 2000.0f, 15.0f, 10.0f, 1000.0f, 2000.0f, 5000.0f, 0.666f, 1.0f,
		1000, 512, explosive_bits(2, 2, 1), 69, 70},
	// VEHICLE_M113A2
	{{"M113A2", "M113A2", "M113A2", "APC",
		1414, GROUP_ARMOURED_PERSONNEL_CARRIER, 2, 110, 110, 110}, WEAPON_M2_12P7MM_ROUND, 1, 2, 2, ARMED_ROUTED_VEHICLE, 0, 0,
		8.0f, 100.0f, 0.5f, 550.0f, 10.3074f, 2.7f, 2.0f, 0.0872665f, 68.67f, 20.0f, 2000.0f, 15.0f, 10.0f, 1000.0f, 2000.0f, 0.0f, 0.333f, 0.0f,
		800, 512, explosive_bits(2, 2, 1), 71, 72},
	// VEHICLE_BTR80
	{{"BTR-80", "BTR-80", "BTR-80", "APC",
		1388, GROUP_ARMOURED_PERSONNEL_CARRIER, 2, 111, 111, 111}, WEAPON_KPV_14P5MM_ROUND, 1, 1, 2, ARMED_ROUTED_VEHICLE, 0, 1,
		8.0f, 100.0f, 0.5f, 550.0f, 10.3074f, 4.46f, 2.0f, 0.0872665f, 68.67f, 20.0f, 2000.0f, 15.0f, 10.0f, 1000.0f, 2000.0f, 0.0f, 0.333f, 0.0f,
		800, 512, explosive_bits(2, 2, 1), 71, 72},
	// VEHICLE_M1025_HUMVEE
	{{"M1025 HumVee", "M1025 HUMVEE", "M1025", "SCOUT CAR",
		1406, GROUP_LIGHT_4X4_VEHICLE, 2, 0, 0, 0}, WEAPON_NO_WEAPON, 1, 1, 1, UNARMED_ROUTED_VEHICLE, 0, 0,
		8.0f, 100.0f, 0.5f, 550.0f, 10.3074f, 3.065f, 2.0f, 0.0872665f, 68.67f, 20.0f, 1000.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
		650, 512, explosive_bits(2, 2, 0), 73, 74},
	// VEHICLE_BRDM2
	{{"BRDM-2", "BRDM-2", "BRDM-2", "SCOUT CAR",
		1387, GROUP_SCOUT_CAR, 2, 112, 112, 112}, WEAPON_KPV_14P5MM_ROUND, 1, 1, 2, UNARMED_ROUTED_VEHICLE, 0, 0,
		8.0f, 100.0f, 0.5f, 550.0f, 10.3074f, 3.05f, 2.0f, 0.0872665f, 68.67f, 20.0f, 1000.0f, 15.0f, 10.0f, 1000.0f, 2000.0f, 0.0f, 0.333f, 0.0f,
		650, 512, explosive_bits(2, 2, 1), 73, 74},
	// VEHICLE_M109A2
	{{"M109A2", "M109A2", "M109A2", "ARTILLERY",
		1401, GROUP_SELF_PROPELLED_ARTILLERY, 2, 113, 113, 113}, WEAPON_M2_12P7MM_ROUND, 1, 2, 2, ARMED_ROUTED_VEHICLE, 0, 0,
		8.0f, 100.0f, 0.5f, 550.0f, 10.3074f, 4.02f, 2.0f, 0.0872665f, 68.67f, 20.0f, 2000.0f, 15.0f, 10.0f, 1000.0f, 2000.0f, 0.0f, 0.333f, 0.0f,
		600, 512, explosive_bits(2, 2, 1), 69, 70},
	// VEHICLE_2S19
	{{"2S19", "2S19", "2S19", "ARTILLERY",
		1397, GROUP_SELF_PROPELLED_ARTILLERY, 2, 114, 114, 114}, WEAPON_NSV_12P7MM_ROUND, 1, 2, 2, ARMED_ROUTED_VEHICLE, 0, 1,
		8.0f, 100.0f, 0.5f, 550.0f, 10.3074f, 4.225f, 2.0f, 0.0872665f, 68.67f, 20.0f, 1000.0f, 15.0f, 10.0f, 1000.0f, 2000.0f, 0.0f, 0.333f, 0.0f,
		600, 512, explosive_bits(2, 2, 1), 69, 70},
	// VEHICLE_M270_MLRS
	{{"M270 MLRS", "M270 MLRS", "M270", "ARTILLERY",
		1403, GROUP_SELF_PROPELLED_MLRS, 2, 115, 115, 115}, WEAPON_M270_227MM_ROCKET, 1, 2, 1, ARMED_ROUTED_VEHICLE, 0, 0,
		8.0f, 100.0f, 0.5f, 550.0f, 10.3074f, 4.08f, 2.0f, 0.0872665f, 68.67f, 20.0f, 2000.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
		700, 8, explosive_bits(2, 2, 1), 69, 70},
	// VEHICLE_BM21_GRAD
	{{"BM-21 Grad", "BM-21 GRAD", "BM-21", "ARTILLERY",
		1399, GROUP_SELF_PROPELLED_MLRS, 2, 116, 116, 116}, WEAPON_BM21_122MM_ROCKET, 1, 1, 1, ARMED_ROUTED_VEHICLE, 0, 0,
		8.0f, 100.0f, 0.5f, 550.0f, 10.3074f, 4.96f, 2.0f, 0.0872665f, 68.67f, 20.0f, 2000.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
		700, 8, explosive_bits(2, 2, 1), 71, 72},
	// VEHICLE_M163_VULCAN
	{{"M163 Vulcan", "M163 VULCAN", "M163", "AAA",
		1381, GROUP_SELF_PROPELLED_AAA, 2, 117, 117, 117}, WEAPON_M61A1_20MM_ROUND, 1, 3, 3, ARMED_ROUTED_VEHICLE, 5, 0,
		8.0f, 100.0f, 0.5f, 550.0f, 10.3074f, 2.7f, 2.0f, 0.0872665f, 68.67f, 20.0f, 2000.0f, 15.0f, 10.0f, 1000.0f, 2000.0f, 0.0f, 0.666f, 0.0f,
		600, 512, explosive_bits(2, 2, 1), 71, 72},
	// VEHICLE_SA19_GRISON
	{{"SA-19 Grison", "SA-19 GRISON", "SA-19", "SAM",
		1379, GROUP_SELF_PROPELLED_AAA, 2, 118, 118, 118}, WEAPON_2A38M_30MM_ROUND, 1, 3, 3, ARMED_ROUTED_VEHICLE, 4, 0,
		8.0f, 100.0f, 0.5f, 550.0f, 10.3074f, 4.8308f, 2.0f, 0.0872665f, 68.67f, 20.0f, 6000.0f, 15.0f, 10.0f, 4000.0f, 8000.0f, 0.0f, 1.0f, 0.0f,
		600, 512, explosive_bits(2, 2, 1), 71, 72},
	// VEHICLE_M1037_AVENGER
	{{"M1037 Avenger", "M1037 AVENGER", "M1037", "SAM",
		1373, GROUP_SCOUT_CAR, 2, 119, 119, 119}, WEAPON_FIM92A_STINGER, 1, 3, 3, ARMED_ROUTED_VEHICLE, 4, 0,
		8.0f, 100.0f, 0.5f, 550.0f, 10.3074f, 3.07f, 2.0f, 0.0872665f, 68.67f, 20.0f, 4000.0f, 15.0f, 10.0f, 3000.0f, 5000.0f, 0.0f, 1.0f, 0.0f,
		600, 8, explosive_bits(2, 2, 1), 71, 72},
	// VEHICLE_M48A1_CHAPARRAL
	{{"M48A1 Chaparral", "M48A1 CHAPARRAL", "M48A1", "SAM",
		1375, GROUP_SELF_PROPELLED_SAM, 2, 120, 120, 120}, WEAPON_CHAPARRAL, 1, 3, 3, ARMED_ROUTED_VEHICLE, 4, 0,
		8.0f, 100.0f, 0.5f, 550.0f, 10.3074f, 2.91f, 2.0f, 0.0872665f, 68.67f, 20.0f, 4000.0f, 15.0f, 10.0f, 3000.0f, 5000.0f, 0.0f, 1.0f, 0.0f,
		600, 8, explosive_bits(2, 2, 1), 71, 72},
	// VEHICLE_SA13_GOPHER
	{{"SA-13 Gopher", "SA-13 GOPHER", "SA-13", "SAM",
		1377, GROUP_SELF_PROPELLED_SAM, 2, 121, 121, 121}, WEAPON_SA13_GOPHER, 1, 3, 3, ARMED_ROUTED_VEHICLE, 4, 0,
		8.0f, 100.0f, 0.5f, 550.0f, 10.3074f, 3.8608f, 2.0f, 0.0872665f, 68.67f, 20.0f, 3000.0f, 15.0f, 10.0f, 3000.0f, 5000.0f, 0.0f, 1.0f, 0.0f,
		600, 8, explosive_bits(2, 2, 1), 71, 72},
	// VEHICLE_M998_HUMVEE
	{{"M998 HumVee", "M998 HUMVEE", "M998", "VEHICLE",
		1412, GROUP_LIGHT_4X4_VEHICLE, 2, 0, 0, 0}, WEAPON_NO_WEAPON, 1, 1, 1, UNARMED_ROUTED_VEHICLE, 0, 0,
		8.0f, 100.0f, 0.5f, 550.0f, 10.3074f, 3.065f, 2.0f, 0.0872665f, 68.67f, 20.0f, 1000.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
		350, 8, explosive_bits(2, 2, 0), 73, 74},
	// VEHICLE_UAZ469B
	{{"UAZ-469B", "UAZ-469B", "UAZ-469B", "VEHICLE",
		1430, GROUP_LIGHT_4X4_VEHICLE, 2, 0, 0, 0}, WEAPON_NO_WEAPON, 1, 1, 1, ARMED_ROUTED_VEHICLE, 0, 0,
		8.0f, 100.0f, 0.5f, 550.0f, 10.3074f, 2.35f, 2.0f, 0.0872665f, 68.67f, 20.0f, 1000.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
		350, 8, explosive_bits(2, 2, 0), 73, 74},
	// VEHICLE_M923A1_BIG_FOOT
	{{"M923A1 Big Foot", "M923A1 BIG FOOT", "M923A1", "VEHICLE",
		1410, GROUP_UTILITY_TRUCK, 2, 0, 0, 0}, WEAPON_NO_WEAPON, 1, 1, 1, UNARMED_ROUTED_VEHICLE, 0, 0,
		8.0f, 100.0f, 0.5f, 550.0f, 10.3074f, 5.05f, 2.0f, 0.0872665f, 68.67f, 20.0f, 1000.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
		350, 8, explosive_bits(2, 2, 0), 71, 72},
	// VEHICLE_M923A1_BIG_FOOT_COVERED
	{{"M923A1 Big Foot", "M923A1 BIG FOOT", "M923A1", "VEHICLE",
		1408, GROUP_UTILITY_TRUCK, 2, 0, 0, 0}, WEAPON_NO_WEAPON, 1, 1, 1, UNARMED_ROUTED_VEHICLE, 0, 0,
		8.0f, 100.0f, 0.5f, 550.0f, 10.3074f, 5.05f, 2.0f, 0.0872665f, 68.67f, 20.0f, 1000.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
		350, 8, explosive_bits(2, 2, 0), 71, 72},
	// VEHICLE_URAL_4320
	{{"Ural-4320", "URAL-4320", "URAL-4320", "VEHICLE",
		1432, GROUP_UTILITY_TRUCK, 2, 0, 0, 0}, WEAPON_NO_WEAPON, 1, 1, 1, UNARMED_ROUTED_VEHICLE, 0, 0,
		8.0f, 100.0f, 0.5f, 550.0f, 10.3074f, 4.96f, 2.0f, 0.0872665f, 68.67f, 20.0f, 1000.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
		300, 8, explosive_bits(2, 2, 0), 71, 72},
	// VEHICLE_M978_HEMTT
	{{"M978 HEMTT", "M978 HEMTT", "M978", "VEHICLE",
		1416, GROUP_FUEL_TANKER, 2, 0, 0, 0}, WEAPON_NO_WEAPON, 1, 1, 1, UNARMED_ROUTED_VEHICLE, 0, 0,
		8.0f, 100.0f, 0.5f, 550.0f, 10.3074f, 6.9f, 2.0f, 0.0872665f, 68.67f, 20.0f, 1000.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
		300, 8, explosive_bits(2, 2, 0), 71, 72},
	// VEHICLE_URAL_FUEL_TANKER
	{{"Ural Fuel Tanker", "URAL FUEL TANKER", "FUEL TANKER", "VEHICLE",
		1434, GROUP_FUEL_TANKER, 2, 0, 0, 0}, WEAPON_NO_WEAPON, 1, 1, 1, UNARMED_ROUTED_VEHICLE, 0, 0,
		8.0f, 100.0f, 0.5f, 550.0f, 10.3074f, 4.96f, 2.0f, 0.0872665f, 68.67f, 20.0f, 1000.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
		300, 8, explosive_bits(2, 2, 0), 71, 72},
	// VEHICLE_TARAWA_CLASS
	{{"Tarawa Class", "TARAWA CLASS", "TARAWA", "CARRIER",
		1353, GROUP_ASSAULT_SHIP, 3, 122, 122, 122}, WEAPON_M242_25MM_ROUND, 1, 6, 3, ARMED_SHIP_VEHICLE, 4, 0,
		250.0f, 1000.0f, 0.5f, 5100.0f, 12.36888f, 100.0f, 2.0f, 0.0872665f, 0.1962f, 20.0f, 8000.0f, 15.0f, 10.0f, 5000.0f, 10000.0f, 0.0f, 1.0f, 0.0f,
		12000, 2048, explosive_bits(2, 3, 1), 0, 0},
	// VEHICLE_KIEV_CLASS
	{{"Kiev Class", "KIEV CLASS", "KIEV", "CARRIER",
		1350, GROUP_ASSAULT_SHIP, 3, 123, 123, 123}, WEAPON_ADMG_630_30MM_ROUND, 1, 6, 3, ARMED_SHIP_VEHICLE, 4, 0,
		250.0f, 1000.0f, 0.5f, 5100.0f, 16.49184f, 100.0f, 2.0f, 0.0872665f, 0.1962f, 20.0f, 8000.0f, 15.0f, 10.0f, 5000.0f, 10000.0f, 0.0f, 1.0f, 0.0f,
		15000, 2048, explosive_bits(2, 3, 1), 0, 0},
	// VEHICLE_OLIVER_HAZARD_PERRY_CLASS
	{{"Oliver Hazard Perry Class", "OLIVER HAZARD PERRY CLASS", "OHP", "FRIGATE",
		1352, GROUP_FRIGATE, 3, 124, 124, 124}, WEAPON_SM1MR_STANDARD, 1, 6, 3, ARMED_SHIP_VEHICLE, 4, 0,
		125.0f, 750.0f, 0.5f, 5100.0f, 14.94573f, 100.0f, 2.0f, 0.0872665f, 0.4905f, 20.0f, 6000.0f, 15.0f, 10.0f, 5000.0f, 10000.0f, 0.0f, 1.0f, 0.0f,
		8000, 1024, explosive_bits(2, 3, 1), 0, 65},
	// VEHICLE_KRIVAK_II_CLASS
	{{"Krivak II Class", "KRIVAK II CLASS", "KRIVAK", "FRIGATE",
		1351, GROUP_FRIGATE, 3, 125, 125, 125}, WEAPON_SAN4_GECKO, 1, 6, 3, ARMED_SHIP_VEHICLE, 4, 0,
		125.0f, 750.0f, 0.5f, 5100.0f, 16.49184f, 100.0f, 2.0f, 0.0872665f, 0.4905f, 20.0f, 6000.0f, 15.0f, 10.0f, 5000.0f, 10000.0f, 0.0f, 1.0f, 0.0f,
		8000, 1024, explosive_bits(2, 3, 1), 0, 65},
	// VEHICLE_LCU
	{{"Landing Craft Utility", "LANDING CRAFT UTILITY", "LCU", "CRAFT",
		1329, GROUP_LANDING_CRAFT, 3, 0, 0, 0}, WEAPON_NO_WEAPON, 1, 6, 1, UNARMED_SHIP_VEHICLE, 0, 0,
		25.0f, 300.0f, 0.5f, 500.0f, 3.865274f, 100.0f, 2.0f, 0.0872665f, 0.981f, 20.0f, 1000.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
		1000, 16, explosive_bits(2, 2, 0), 0, 0},
	// VEHICLE_LCAC
	{{"Landing Craft Air Cushioned", "LANDING CRAFT AIR CUSHIONED", "LCAC", "CRAFT",
		1328, GROUP_LANDING_CRAFT, 3, 0, 0, 0}, WEAPON_NO_WEAPON, 1, 6, 1, UNARMED_SHIP_VEHICLE, 0, 0,
		25.0f, 300.0f, 0.5f, 500.0f, 3.865274f, 100.0f, 2.0f, 0.0872665f, 0.981f, 20.0f, 1000.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
		1000, 16, explosive_bits(2, 2, 0), 67, 68},
	// VEHICLE_AIST_CLASS
	{{"Aist Class", "AIST CLASS", "AIST", "CRAFT",
		1327, GROUP_LANDING_CRAFT, 3, 126, 126, 126}, WEAPON_ADMG_630_30MM_ROUND, 1, 6, 3, UNARMED_SHIP_VEHICLE, 5, 0,
		30.0f, 350.0f, 0.5f, 500.0f, 3.865274f, 100.0f, 2.0f, 0.0872665f, 0.981f, 20.0f, 1000.0f, 15.0f, 10.0f, 1000.0f, 2000.0f, 0.0f, 0.666f, 0.0f,
		1000, 16, explosive_bits(2, 2, 1), 67, 68},
	// VEHICLE_US_INFANTRY_SAM_STANDING
	{{"Infantry", "INFANTRY", "INFANTRY", "INFANTRY",
		1319, GROUP_SELF_PROPELLED_SAM, 2, 127, 127, 127}, WEAPON_FIM92A_STINGER, 0, 3, 3, ARMED_ROUTED_VEHICLE, 0, 0,
		2.5f, 10.0f, 0.5f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, 9.81f, 0.0f, 1000.0f, 15.0f, 5.0f, 3000.0f, 5000.0f, 0.0f, 1.0f, 0.0f,
		20, 8, explosive_bits(4, 1, 1), 0, 0},
	// VEHICLE_US_INFANTRY_SAM_KNEELING
	{{"Infantry", "INFANTRY", "INFANTRY", "INFANTRY",
		1317, GROUP_SELF_PROPELLED_SAM, 2, 128, 128, 128}, WEAPON_FIM92A_STINGER, 0, 3, 3, ARMED_ROUTED_VEHICLE, 0, 0,
		2.5f, 10.0f, 0.5f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, 9.81f, 0.0f, 1000.0f, 15.0f, 5.0f, 3000.0f, 5000.0f, 0.0f, 1.0f, 0.0f,
		20, 8, explosive_bits(4, 1, 1), 0, 0},
	// VEHICLE_CIS_INFANTRY_SAM_STANDING
	{{"Infantry", "INFANTRY", "INFANTRY", "INFANTRY",
		1325, GROUP_SELF_PROPELLED_SAM, 2, 129, 129, 129}, WEAPON_SA7_GRAIL, 0, 3, 3, ARMED_ROUTED_VEHICLE, 0, 0,
		2.5f, 10.0f, 0.5f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, 9.81f, 0.0f, 1000.0f, 15.0f, 5.0f, 1500.0f, 3000.0f, 0.0f, 1.0f, 0.0f,
		20, 8, explosive_bits(4, 1, 1), 0, 0},
	// VEHICLE_CIS_INFANTRY_SAM_KNEELING
	{{"Infantry", "INFANTRY", "INFANTRY", "INFANTRY",
		1321, GROUP_SELF_PROPELLED_SAM, 2, 130, 130, 130}, WEAPON_SA7_GRAIL, 0, 3, 3, ARMED_ROUTED_VEHICLE, 0, 0,
		2.5f, 10.0f, 0.5f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, 9.81f, 0.0f, 1000.0f, 15.0f, 5.0f, 1500.0f, 3000.0f, 0.0f, 1.0f, 0.0f,
		20, 8, explosive_bits(4, 1, 1), 0, 0},
};

// Turns a bare sub type number into its row, for use when there is no entity to ask. The result
// points into the constant table, so it stays valid for the whole run, must not be freed and can
// be kept or compared by address. It is never null, which lets callers such as the float and int
// getters read fields straight away. The price is that a caller cannot tell from the result that
// its number was out of range; one that needs to know has to compare the number with
// NUM_ENTITY_SUB_TYPE_VEHICLES itself.
const vehicle_data *get_vehicle_database_row_for_sub_type(int sub_type)
{
	// Both ends are tested because the number is signed: -1 fails the first test, and
	// NUM_ENTITY_SUB_TYPE_VEHICLES itself fails the second, being one past the last row. Either
	// one selects row 0, the M1A2 Abrams, so an unknown vehicle takes on that tank's name, speeds
	// and weapon. Row 0 is therefore also the default row, and putting another vehicle first would
	// change what bad numbers resolve to. Within range the number is used unchanged: 3 gives the
	// fourth row, the BMP-2. The test comes before the address is formed, so no pointer outside
	// the array is ever made.
	return &vehicle_database[sub_type >= 0 && sub_type < NUM_ENTITY_SUB_TYPE_VEHICLES ? sub_type : 0];
}

// Finds the row for a live vehicle. The float and int getters call this on each query that reaches
// them without an earlier answer, and vehicle_traits passes it to the shared armed mobile code, so
// the row is looked up anew and not cached in the vehicle. A changed sub type therefore takes
// effect at the next query, but a row pointer held across such a change still describes the old
// sub type. The cost is one index test and one address calculation, which makes repeated calls
// cheap.
const vehicle_data *get_vehicle_database_row(entity *en)
{
	// The sub type sits in the mobile part of the vehicle's data, so the entity must be one that
	// carries vehicle data; the pointer is used here without a null test. The range test is left
	// to the sub type lookup, which keeps the fallback rule in one place: an entity whose sub type
	// is out of range gets row 0, exactly as a bare number would. Code that needs the row should
	// come through here and not index the table with mob.sub_type directly, or it loses that
	// fallback.
	return get_vehicle_database_row_for_sub_type(get_vehicle_data(en)->mob.sub_type);
}
