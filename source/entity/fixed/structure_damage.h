#pragma once
// What every shape that stands in the world as a structure is made of: one 32-bit entry
// per 3D shape with its explosive quality and power, the class of warhead that hurts
// it, its importance as a target, how target displays show it and its starting damage
// level. Built once at start-up, after the table of destroyed shapes, and never changed.
//
// Entry bits, lowest first: 0-2 explosive quality, 3-4 explosive power, 5-6 warhead
// class code (0 and 3 read 128, 1 reads 256, 2 reads 8192), 7-13 importance (x 1/127),
// 14 target type, 15-18 target symbol type, 19-30 initial damage level, 31 valid.

#include <cstdint>

enum { NUM_STRUCTURE_DAMAGE_ENTRIES = 1469 };

void initialise_structure_damage_table(void);
// The warhead class is 128, 256 or 8192 (another value leaves the code as it was); the
// importance 0.0 to 1.0. The shape's destroyed form takes the target type and symbol.
void set_structure_damage_entry(int shape, int explosive_quality, int explosive_power, int warhead_class, int initial_damage_level,
	float importance, int target_type, int target_symbol_type);

// Shapes out of range read as an entry never filled.
std::uint32_t get_structure_damage_entry(int shape);
int get_structure_damage_valid(int shape);
int get_structure_explosive_quality(int shape);
int get_structure_explosive_power(int shape);
int get_structure_warhead_effective_class(int shape);
float get_structure_importance(int shape);
int get_structure_target_type(int shape);
int get_structure_target_symbol_type(int shape);
int get_structure_initial_damage_level(int shape);
// The damage level a new structure of the shape starts with: the table's when its
// entry is valid, else 500.
int get_structure_starting_damage_level(int shape);
