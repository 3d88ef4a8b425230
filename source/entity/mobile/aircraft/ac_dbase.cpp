// The aircraft database: one constant row per aircraft sub type.

#include "source/entity/mobile/aircraft/aircraft.h"

// Holds the fixed characteristics of the aircraft and hands them out by sub type. The sub type
// number, the name in this list and the row in aircraft_database line up by index, so 0 is the
// AH-64D in both tables and 19 is the Su-33. get_aircraft_database_row turns an entity into its
// row, and the float and int getters in ac_funcs.cpp read constants from there instead of storing
// a copy in each aircraft. This list has one entry more than the database, the name of the count
// itself, so an index equal to the count still finds a string.
const char *entity_sub_type_aircraft_names[NUM_ENTITY_SUB_TYPE_AIRCRAFT + 1] = {
	"AIRCRAFT_AH64D_FALXON_LONGBOW",
	"AIRCRAFT_MI28N_DRASK_B",
	"AIRCRAFT_RAH66_TALVENOR",
	"AIRCRAFT_KA52_QUESSA_B",
	"AIRCRAFT_UH60_BLACK_HAWK",
	"AIRCRAFT_MI24D_HIND",
	"AIRCRAFT_CH46E_SEA_KNIGHT",
	"AIRCRAFT_KA29_HELIX_B",
	"AIRCRAFT_CH3_JOLLY_GREEN_GIANT",
	"AIRCRAFT_MI17_HIP",
	"AIRCRAFT_CH47D_CHINOOK",
	"AIRCRAFT_MI6_HOOK",
	"AIRCRAFT_A10A_THUNDERBOLT",
	"AIRCRAFT_SU25_FROGFOOT",
	"AIRCRAFT_F16_FIGHTING_FALCON",
	"AIRCRAFT_MIG29_FULCRUM",
	"AIRCRAFT_AV8B_HARRIER",
	"AIRCRAFT_YAK41_FREESTYLE",
	"AIRCRAFT_FA18_HORNET",
	"AIRCRAFT_SU33_FLANKER",
	"NUM_ENTITY_SUB_TYPE_AIRCRAFT",
};

// Values are matched to the members of aircraft_data by position alone. A member added in the
// middle of that struct shifts every later value in each row, and the compiler can accept the
// result where the types still fit. Row order matters as much: helicopters hold 0 to 11 and fixed
// wing aircraft 12 to 19. Raising the count without adding a row also compiles, and leaves a
// zeroed row at the end with no names. The last braces hold three numbers for a helicopter, while
// a fixed wing row gives one and fills the other two with zero.
const aircraft_data aircraft_database[NUM_ENTITY_SUB_TYPE_AIRCRAFT] = {
	// AIRCRAFT_AH64D_FALXON_LONGBOW
	{{"AH-64D Falxon Longbow", "AH-64D FALXON LONGBOW", "AH-64D", "HELICOPTER",
		1, 1, 1, 34, 1, 50}, 42, 47, 7, 5, 2, 2, 3,
		3.8313f, 2.96f, 15.0f, 100.0f, 0.5f, 2000.0f, 56.6907f, 40.0f, -0.371755f, 0.0349066f, 0.0587129f, 0.0f,
		0.0610865f, -1.0f, -0.0698132f, 3.49066f, 58.86f, 14.0f, -1.0f, 5000.0f, 10.0f, 5000.0f, 5000.0f, 1.0f, 1.0f,
		600, 290, {1, 2, 3}},
	// AIRCRAFT_MI28N_DRASK_B
	{{"Mi-28N Drask B", "Mi-28N DRASK B", "Mi-28N", "HELICOPTER",
		6, 1, 1, 57, 51, 80}, 62, 58, 19, 5, 2, 2, 3,
		3.7f, 2.71f, 15.0f, 100.0f, 0.5f, 2000.0f, 56.6907f, 40.0f, 0.418879f, 0.0418879f, 0.115192f, 0.0f,
		0.113446f, 1.0f, -0.0698132f, 3.83972f, 58.86f, 15.1f, -1.0f, 5000.0f, 10.0f, 5000.0f, 5000.0f, 1.0f, 1.0f,
		600, 290, {9, 10, 11}},
	// AIRCRAFT_RAH66_TALVENOR
	{{"RAH-66 Talvenor", "RAH-66 TALVENOR", "RAH-66", "HELICOPTER",
		12, 5, 1, 81, 81, 82}, 82, 81, 3, 5, 2, 2, 3,
		3.11f, 2.5f, 15.0f, 100.0f, 0.5f, 2000.0f, 51.537f, 40.0f, 0.0f, -0.0174533f, 0.0f, 0.0f,
		0.0610865f, -1.0f, -0.0698132f, 3.14159f, 58.86f, 14.3f, -1.0f, 5000.0f, 10.0f, 5000.0f, 5000.0f, 1.0f, 1.0f,
		500, 290, {59, 60, 61}},
	// AIRCRAFT_KA52_QUESSA_B
	{{"Ka-52 Quessa B", "Ka-52 QUESSA B", "Ka-52", "HELICOPTER",
		11, 5, 1, 83, 83, 84}, 83, 84, 19, 5, 2, 2, 3,
		4.87f, 3.95f, 15.0f, 100.0f, 0.5f, 2000.0f, 46.3833f, 40.0f, 0.0f, 0.0f, 0.0261799f, 0.0f,
		0.0610865f, -1.0f, -0.0698132f, 3.14159f, 58.86f, 14.0f, 0.0f, 5000.0f, 10.0f, 5000.0f, 5000.0f, 1.0f, 1.0f,
		650, 290, {59, 60, 61}},
	// AIRCRAFT_UH60_BLACK_HAWK
	{{"UH-60 Black Hawk", "UH-60 BLACK HAWK", "UH-60", "HELICOPTER",
		2, 0, 1, 85, 85, 85}, 85, 85, 45, 5, 2, 2, 3,
		3.5154f, 3.35f, 15.0f, 100.0f, 0.5f, 2000.0f, 43.8064f, 40.0f, 0.0f, 0.120428f, 0.0296706f, 0.0f,
		0.0436332f, -1.0f, -0.0698132f, 2.0944f, 58.86f, 12.6f, -1.0f, 5000.0f, 10.0f, 5000.0f, 5000.0f, 0.8f, 1.0f,
		650, 290, {56, 57, 58}},
	// AIRCRAFT_MI24D_HIND
	{{"Mi-24D Hind", "Mi-24D HIND", "Mi-24D", "HELICOPTER",
		8, 0, 1, 86, 86, 86}, 86, 86, 13, 5, 2, 2, 0,
		3.9629f, 3.25f, 15.0f, 100.0f, 0.5f, 2000.0f, 41.2296f, 40.0f, 0.251327f, 0.0802851f, 0.0506564f, 0.0f,
		0.0785398f, 1.0f, -0.0698132f, 2.0944f, 58.86f, 13.0f, -1.0f, 5000.0f, 10.0f, 5000.0f, 5000.0f, 0.8f, 1.0f,
		650, 290, {56, 57, 58}},
	// AIRCRAFT_CH46E_SEA_KNIGHT
	{{"CH-46E Sea Knight", "CH-46E SEA KNIGHT", "CH-46E", "HELICOPTER",
		4, 3, 1, 87, 87, 87}, 87, 87, 0, 5, 2, 3, 0,
		4.5958f, 3.76f, 15.0f, 100.0f, 0.5f, 2000.0f, 36.0759f, 40.0f, 0.0f, 0.0f, 0.0523599f, 0.0f,
		0.0610865f, -1.0f, -0.0698132f, 1.74533f, 58.86f, 11.0f, 0.0f, 3000.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f,
		750, 50, {56, 57, 58}},
	// AIRCRAFT_KA29_HELIX_B
	{{"Ka-29 Helix B", "Ka-29 HELIX B", "Ka-29", "HELICOPTER",
		7, 3, 1, 88, 88, 88}, 88, 88, 33, 5, 2, 2, 0,
		3.405f, 3.02f, 15.0f, 100.0f, 0.5f, 2000.0f, 38.6527f, 40.0f, 0.0f, 0.0f, 0.053805f, 0.0f,
		0.0610865f, -1.0f, -0.0698132f, 2.79253f, 58.86f, 11.0f, 0.0f, 5000.0f, 10.0f, 0.0f, 5000.0f, 0.0f, 1.0f,
		750, 290, {56, 57, 58}},
	// AIRCRAFT_CH3_JOLLY_GREEN_GIANT
	{{"CH-3 Jolly Green Giant", "CH-3 JOLLY GREEN GIANT", "CH-3", "HELICOPTER",
		3, 4, 1, 89, 89, 89}, 89, 89, 0, 5, 2, 3, 0,
		4.54f, 3.9f, 15.0f, 100.0f, 0.5f, 2000.0f, 36.0759f, 40.0f, 0.165806f, -0.015708f, 0.0331613f, 0.0f,
		0.0523599f, -1.0f, -0.0698132f, 1.5708f, 58.86f, 10.2f, -1.0f, 3000.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f,
		800, 50, {53, 54, 55}},
	// AIRCRAFT_MI17_HIP
	{{"Mi-17 Hip", "Mi-17 HIP", "Mi-17", "HELICOPTER",
		9, 4, 1, 90, 90, 90}, 90, 90, 33, 5, 2, 2, 0,
		4.3f, 4.0f, 15.0f, 100.0f, 0.5f, 2000.0f, 38.6527f, 40.0f, 0.0f, -0.125664f, 0.0785398f, 0.0f,
		0.0829031f, 1.0f, -0.0698132f, 1.5708f, 58.86f, 10.4f, -1.0f, 5000.0f, 10.0f, 0.0f, 5000.0f, 0.0f, 1.0f,
		800, 290, {53, 54, 55}},
	// AIRCRAFT_CH47D_CHINOOK
	{{"CH-47D Chinook", "CH-47D CHINOOK", "CH-47D", "HELICOPTER",
		5, 2, 1, 91, 91, 91}, 91, 91, 0, 5, 2, 3, 0,
		5.0f, 4.22f, 15.0f, 100.0f, 0.5f, 2000.0f, 36.0759f, 100.0f, 0.0f, 0.0f, 0.0523599f, 0.0f,
		0.0610865f, 1.0f, -0.0698132f, 1.91986f, 58.86f, 10.2f, 0.0f, 3000.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f,
		800, 50, {53, 54, 55}},
	// AIRCRAFT_MI6_HOOK
	{{"Mi-6 Hook", "Mi-6 HOOK", "Mi-6", "HELICOPTER",
		10, 2, 1, 92, 92, 92}, 92, 92, 0, 5, 2, 3, 0,
		6.81f, 6.0f, 25.0f, 125.0f, 0.5f, 2000.0f, 36.0759f, 100.0f, 0.0f, -0.0436332f, 0.0261799f, 0.0f,
		0.0698132f, 1.0f, -0.0698132f, 1.39626f, 58.86f, 10.3f, 1.0f, 3000.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f,
		1000, 50, {53, 54, 55}},
	// AIRCRAFT_A10A_THUNDERBOLT
	{{"A-10A Thunderbolt", "A-10A THUNDERBOLT", "A-10A", "AIRCRAFT",
		27, 8, 1, 93, 93, 93}, 93, 93, 6, 4, 2, 0, 3,
		2.05f, 0.45f, 15.0f, 100.0f, 0.5f, 2000.0f, 154.611f, 700.0f, 0.0f, 0.0f, 0.0f, 61.8444f,
		0.0f, 0.0f, 0.0f, 2.0944f, 58.86f, 20.0f, 0.0f, 6000.0f, 10.0f, 5000.0f, 5000.0f, 0.8f, 1.0f,
		850, 290, {51, 0, 0}},
	// AIRCRAFT_SU25_FROGFOOT
	{{"Su-25 Frogfoot", "Su-25 FROGFOOT", "Su-25", "AIRCRAFT",
		37, 8, 1, 94, 94, 94}, 94, 94, 22, 4, 2, 0, 3,
		1.55f, 0.62f, 15.0f, 100.0f, 0.5f, 2000.0f, 154.611f, 700.0f, -0.101229f, 0.0f, 0.0558505f, 61.8444f,
		0.0f, 0.0f, 0.0f, 2.0944f, 58.86f, 20.0f, 0.0f, 6000.0f, 10.0f, 5000.0f, 5000.0f, 0.8f, 1.0f,
		850, 290, {51, 0, 0}},
	// AIRCRAFT_F16_FIGHTING_FALCON
	{{"F-16 Fighting Falcon", "F-16 FIGHTING FALCON", "F-16", "AIRCRAFT",
		29, 9, 1, 95, 95, 96}, 95, 96, 2, 4, 2, 0, 3,
		1.675f, 0.8f, 15.0f, 100.0f, 0.5f, 10000.0f, 231.916f, 900.0f, 0.172788f, 0.0244346f, 0.0349066f, 113.381f,
		0.0f, 0.0f, 0.0f, 2.0944f, 58.86f, 20.0f, 0.0f, 10000.0f, 10.0f, 10000.0f, 10000.0f, 1.0f, 1.0f,
		700, 290, {50, 0, 0}},
	// AIRCRAFT_MIG29_FULCRUM
	{{"MiG-29 Fulcrum", "MiG-29 FULCRUM", "MiG-29", "AIRCRAFT",
		33, 9, 1, 97, 97, 98}, 97, 98, 16, 4, 2, 0, 3,
		1.5882f, 0.42f, 15.0f, 100.0f, 0.5f, 2000.0f, 231.916f, 900.0f, 0.0f, -0.0523599f, 0.0f, 113.381f,
		0.0f, 0.0f, 0.0f, 2.0944f, 58.86f, 20.0f, 0.0f, 10000.0f, 10.0f, 10000.0f, 10000.0f, 1.0f, 1.0f,
		700, 290, {50, 0, 0}},
	// AIRCRAFT_AV8B_HARRIER
	{{"AV-8B Harrier", "AV-8B HARRIER", "AV-8B", "AIRCRAFT",
		35, 6, 1, 99, 99, 99}, 99, 99, 4, 4, 2, 0, 3,
		1.925f, 1.07f, 15.0f, 100.0f, 0.5f, 2000.0f, 180.379f, 800.0f, 0.230383f, 0.0349066f, 0.010472f, 92.7666f,
		0.0f, 0.0f, 0.0f, 2.0944f, 58.86f, 20.0f, 0.0f, 6000.0f, 10.0f, 5000.0f, 5000.0f, 0.8f, 1.0f,
		700, 290, {50, 0, 0}},
	// AIRCRAFT_YAK41_FREESTYLE
	{{"Yak-41 Freestyle", "Yak-41 FREESTYLE", "Yak-41", "AIRCRAFT",
		41, 6, 1, 100, 100, 100}, 100, 100, 16, 4, 2, 0, 3,
		2.45f, 1.25f, 15.0f, 100.0f, 0.5f, 2000.0f, 180.379f, 800.0f, 0.0f, 0.00698132f, -0.00523599f, 92.7666f,
		0.0f, 0.0f, 0.0f, 2.0944f, 58.86f, 20.0f, 0.0f, 6000.0f, 10.0f, 5000.0f, 5000.0f, 0.8f, 1.0f,
		700, 290, {50, 0, 0}},
	// AIRCRAFT_FA18_HORNET
	{{"F/A-18 Hornet", "F/A-18 HORNET", "F/A-18", "AIRCRAFT",
		31, 7, 1, 101, 101, 102}, 101, 102, 2, 4, 2, 0, 3,
		1.975f, 0.82f, 15.0f, 100.0f, 0.5f, 2000.0f, 231.916f, 1000.0f, 0.0f, -0.015708f, 0.010472f, 118.535f,
		0.0f, 0.0f, 0.0f, 2.0944f, 58.86f, 20.0f, 0.0f, 10000.0f, 10.0f, 10000.0f, 10000.0f, 1.0f, 1.0f,
		700, 290, {50, 0, 0}},
	// AIRCRAFT_SU33_FLANKER
	{{"Su-33 Flanker", "Su-33 FLANKER", "Su-33", "AIRCRAFT",
		39, 7, 1, 103, 103, 104}, 103, 104, 16, 4, 2, 0, 3,
		2.8f, 1.0f, 15.0f, 100.0f, 0.5f, 2000.0f, 231.916f, 1000.0f, 0.0f, -0.0296706f, -0.0645772f, 118.535f,
		0.0f, 0.0f, 0.0f, 2.0944f, 58.86f, 20.0f, 0.0f, 10000.0f, 10.0f, 10000.0f, 10000.0f, 1.0f, 1.0f,
		700, 290, {50, 0, 0}},
};

// Finds the constant row for an aircraft. The pointer leads into the static table, so it is never
// null, stays valid for the whole run and must not be freed, and two aircraft of one sub type get
// the same address. get_aircraft_float and get_aircraft_int rely on this and use the row without a
// test. check_aircraft_weapon_config_type indexes the table itself instead, because it has to
// refuse an unknown sub type where this function would put row 0 in its place.
const aircraft_data *get_aircraft_database_row(entity *en)
{
	// The sub type comes through the general int accessor, not straight from the aircraft's
	// record. Whatever getter serves INT_TYPE_ENTITY_SUB_TYPE must therefore not ask for the
	// database row itself, or the two would call each other without end.
	const int sub_type = get_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE);
	// Both bounds are tested before the index is used. A sub type of -1, which
	// initialise_aircraft_record sets until a real one is known, gives row 0, 12 gives the A-10A,
	// and 20 falls back to row 0 again. The fallback looks like ordinary AH-64D data and reports
	// nothing, so a caller that must notice an unset sub type has to look at the sub type and not
	// at the row.
	return &aircraft_database[sub_type >= 0 && sub_type < NUM_ENTITY_SUB_TYPE_AIRCRAFT ? sub_type : 0];
}
