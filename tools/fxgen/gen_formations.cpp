// Writes the formations (every type but INVALID, members 20 m apart, 40 m in the loose
// ones, the ships' landing sites along their decks) and one formation component of each
// type, whose members are the group type's default members of each side.

#include "tools/fxgen/gen_formations.h"

#include <cstdio>
#include <string>
#include <vector>

#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/landing/landing.h"
#include "tools/fxgen/generator.h"

namespace {

// The shapes position_of can lay out. Several formation types share one, differing only in count
// and spacing, so a new size needs just another table row, while a new shape needs a value here
// and a case there.
enum layouts
{
	LAYOUT_ROW_LEFT,
	LAYOUT_ROW_RIGHT,
	LAYOUT_COLUMN,
	LAYOUT_VERTICAL,
	LAYOUT_VEE,
	LAYOUT_GRID,
	LAYOUT_DECK,
};

// One formation to write. The count is stated in the row rather than derived from the type
// constant, so the two have to be kept in step by hand.
struct formation_row
{
	// Index into formation_names, which supplies the type keyword in the text.
	int type;
	const char *name;
	int count;
	int layout;
	// Metres per step along each axis a layout uses, not the straight-line gap: an echelon with 20
	// steps 20 sideways and 20 back, about 28 between neighbours.
	float spacing;
};

// Records are written in this order.
const formation_row formation_rows[] = {
	{FORMATION_NONE, "None", 1, LAYOUT_COLUMN, 20.0f},
	{FORMATION_1, "Single", 1, LAYOUT_COLUMN, 20.0f},
	{FORMATION_2_ROW_LEFT, "Two, echelon left", 2, LAYOUT_ROW_LEFT, 20.0f},
	{FORMATION_2_ROW_RIGHT, "Two, echelon right", 2, LAYOUT_ROW_RIGHT, 20.0f},
	{FORMATION_2_COLUMN, "Two in column", 2, LAYOUT_COLUMN, 20.0f},
	{FORMATION_2_VERTICAL, "Two stacked", 2, LAYOUT_VERTICAL, 20.0f},
	{FORMATION_3_ROW_LEFT, "Three, echelon left", 3, LAYOUT_ROW_LEFT, 20.0f},
	{FORMATION_3_ROW_RIGHT, "Three, echelon right", 3, LAYOUT_ROW_RIGHT, 20.0f},
	{FORMATION_3_COLUMN, "Three in column", 3, LAYOUT_COLUMN, 20.0f},
	{FORMATION_3_VERTICAL, "Three stacked", 3, LAYOUT_VERTICAL, 20.0f},
	{FORMATION_3_VEE, "Three in a vee", 3, LAYOUT_VEE, 20.0f},
	{FORMATION_4_ROW_LEFT, "Four, echelon left", 4, LAYOUT_ROW_LEFT, 20.0f},
	{FORMATION_4_ROW_RIGHT, "Four, echelon right", 4, LAYOUT_ROW_RIGHT, 20.0f},
	{FORMATION_4_COLUMN, "Four in column", 4, LAYOUT_COLUMN, 20.0f},
	{FORMATION_4_VERTICAL, "Four stacked", 4, LAYOUT_VERTICAL, 20.0f},
	{FORMATION_5_ROW_LEFT, "Five, echelon left", 5, LAYOUT_ROW_LEFT, 20.0f},
	{FORMATION_5_ROW_LEFT_LOOSE, "Five, loose echelon left", 5, LAYOUT_ROW_LEFT, 40.0f},
	{FORMATION_5_ROW_RIGHT, "Five, echelon right", 5, LAYOUT_ROW_RIGHT, 20.0f},
	{FORMATION_5_ROW_RIGHT_LOOSE, "Five, loose echelon right", 5, LAYOUT_ROW_RIGHT, 40.0f},
	{FORMATION_5_COLUMN, "Five in column", 5, LAYOUT_COLUMN, 20.0f},
	{FORMATION_5_VERTICAL, "Five stacked", 5, LAYOUT_VERTICAL, 20.0f},
	{FORMATION_5_VEE, "Five in a vee", 5, LAYOUT_VEE, 20.0f},
	{FORMATION_7_VEE, "Seven in a vee", 7, LAYOUT_VEE, 20.0f},
	{FORMATION_9_VEE, "Nine in a vee", 9, LAYOUT_VEE, 20.0f},
	{FORMATION_16_ROW_LEFT, "Sixteen, echelon left", 16, LAYOUT_ROW_LEFT, 20.0f},
	{FORMATION_16_ROW_RIGHT, "Sixteen, echelon right", 16, LAYOUT_ROW_RIGHT, 20.0f},
	{FORMATION_16_COLUMN_LOOSE, "Sixteen, loose column", 16, LAYOUT_COLUMN, 40.0f},
	{FORMATION_16_COLUMN_TIGHT, "Sixteen, tight column", 16, LAYOUT_COLUMN, 20.0f},
	{FORMATION_80M_ROAD_NODE_16_TANKS, "Sixteen tanks at a road node", 16, LAYOUT_GRID, 20.0f},
	{FORMATION_TARAWA_HELICOPTER_LANDING_SITES, "Assault ship's helicopter spots", 6, LAYOUT_DECK, 24.0f},
	{FORMATION_KIEV_HELICOPTER_LANDING_SITES, "Carrier's helicopter spots", 4, LAYOUT_DECK, 30.0f},
};

// Turns a member index into an offset with x to the right, y up and z ahead. In the echelons,
// column, stack and vee, member 0 sits at the origin and the others trail behind it; the grid and
// deck layouts are centred on the origin instead, so no member stands there.
void position_of(const formation_row &row, int i, float *x, float *y, float *z)
{
	const float s = row.spacing;
	*x = *y = *z = 0.0f;
	// The cases set only the axes they use and rely on the zeroing above for the rest.
	switch (row.layout)
	{
		case LAYOUT_ROW_LEFT: *x = -s * (float)i, *z = -s * (float)i; break;
		case LAYOUT_ROW_RIGHT: *x = s * (float)i, *z = -s * (float)i; break;
		case LAYOUT_COLUMN: *z = -s * (float)i; break;
		// Each step is half the spacing up and half back, so with 20 the third member is 20 up and
		// 20 behind.
		case LAYOUT_VERTICAL: *y = 0.5f * s * (float)i, *z = -0.5f * s * (float)i; break;
		case LAYOUT_VEE:
		{
			// Odd members go left and even ones right, two to a rank. With a spacing of 20,
			// members 1 and 2 are at x -20 and 20, z -20, and member 3 opens rank 2 at x -40, z
			// -40. Odd counts therefore give a symmetrical vee.
			const int rank = (i + 1) / 2;
			*x = (i % 2 ? -s : s) * (float)rank;
			*z = -s * (float)rank;
			break;
		}
		// Four to a row. The fixed 30 is half of the three 20 m gaps, giving -30, -10, 10 and 30
		// on both axes for sixteen members; another spacing or count would need a different offset
		// to stay centred.
		case LAYOUT_GRID: *x = s * (float)(i % 4) - 30.0f, *z = s * (float)(i / 4) - 30.0f; break;
		// A line along z at a constant height of 18, centred by taking off half its length: six
		// spots 24 apart run from -60 to 60.
		case LAYOUT_DECK: *y = 18.0f, *z = s * (float)i - s * (float)(row.count - 1) * 0.5f; break;
		default: break;
	}
}

// One component: a group type flown or driven in a given formation.
struct component_row
{
	int type;
	int group_type;
	int formation;
	// Equals the position count of the chosen formation in every row below. Nothing checks this,
	// so change both together.
	int count;
};

const component_row component_rows[] = {
	{FORMATION_COMPONENT_HELICOPTER_SCOUT_GROUP, GROUP_RECON_ATTACK_HELICOPTER, FORMATION_2_ROW_LEFT, 2},
	{FORMATION_COMPONENT_HELICOPTER_STRIKE_GROUP, GROUP_ATTACK_HELICOPTER, FORMATION_4_ROW_LEFT, 4},
	{FORMATION_COMPONENT_HELICOPTER_ESCORT_GROUP, GROUP_ATTACK_ASSAULT_HELICOPTER, FORMATION_2_ROW_RIGHT, 2},
	{FORMATION_COMPONENT_HELICOPTER_RECON_GROUP, GROUP_RECON_ATTACK_HELICOPTER, FORMATION_1, 1},
	{FORMATION_COMPONENT_HELICOPTER_MARINE_ASSAULT_GROUP, GROUP_MARINE_ASSAULT_HELICOPTER, FORMATION_3_VEE, 3},
	{FORMATION_COMPONENT_HELICOPTER_MEDIUM_LIFT_GROUP, GROUP_MEDIUM_LIFT_TRANSPORT_HELICOPTER, FORMATION_2_COLUMN, 2},
	{FORMATION_COMPONENT_HELICOPTER_HEAVY_LIFT_GROUP, GROUP_HEAVY_LIFT_TRANSPORT_HELICOPTER, FORMATION_2_COLUMN, 2},
	{FORMATION_COMPONENT_FIXED_WING_CLOSE_AIR_SUPPORT_GROUP, GROUP_CLOSE_AIR_SUPPORT_AIRCRAFT, FORMATION_2_ROW_LEFT, 2},
	{FORMATION_COMPONENT_FIXED_WING_MULTI_ROLE_GROUP, GROUP_MULTI_ROLE_FIGHTER, FORMATION_2_ROW_RIGHT, 2},
	{FORMATION_COMPONENT_FIXED_WING_CARRIER_BORNE_STRIKE_GROUP, GROUP_CARRIER_BORNE_ATTACK_AIRCRAFT, FORMATION_2_ROW_LEFT, 2},
	{FORMATION_COMPONENT_FIXED_WING_CARRIER_BORNE_INTERCEPTOR_GROUP, GROUP_CARRIER_BORNE_INTERCEPTOR, FORMATION_2_ROW_RIGHT, 2},
	{FORMATION_COMPONENT_PRIMARY_FRONTLINE_GROUP, GROUP_PRIMARY_FRONTLINE, FORMATION_4_COLUMN, 4},
	{FORMATION_COMPONENT_SECONDARY_FRONTLINE_GROUP, GROUP_SECONDARY_FRONTLINE, FORMATION_4_COLUMN, 4},
	{FORMATION_COMPONENT_HEAVY_SAM_AAA_GROUP, GROUP_SELF_PROPELLED_SAM, FORMATION_3_ROW_LEFT, 3},
	{FORMATION_COMPONENT_LIGHT_SAM_AAA_GROUP, GROUP_SELF_PROPELLED_AAA, FORMATION_2_ROW_LEFT, 2},
	{FORMATION_COMPONENT_INFANTRY_SAM_GROUP, GROUP_INFANTRY, FORMATION_3_VEE, 3},
	{FORMATION_COMPONENT_ARTILLERY_GROUP, GROUP_SELF_PROPELLED_ARTILLERY, FORMATION_3_ROW_RIGHT, 3},
	{FORMATION_COMPONENT_MLRS_GROUP, GROUP_SELF_PROPELLED_MLRS, FORMATION_2_ROW_RIGHT, 2},
	{FORMATION_COMPONENT_INFANTRY_GROUP1, GROUP_INFANTRY_FIGHTING_VEHICLE, FORMATION_3_COLUMN, 3},
	{FORMATION_COMPONENT_INFANTRY_GROUP2, GROUP_ARMOURED_PERSONNEL_CARRIER, FORMATION_3_COLUMN, 3},
	{FORMATION_COMPONENT_AIRCRAFT_CARRIER_GROUP, GROUP_ASSAULT_SHIP, FORMATION_1, 1},
	{FORMATION_COMPONENT_FRIGATE_GROUP, GROUP_FRIGATE, FORMATION_2_COLUMN, 2},
	{FORMATION_COMPONENT_LANDING_GROUP, GROUP_LANDING_CRAFT, FORMATION_2_ROW_LEFT, 2},
};

// Aircraft and vehicle sub types index separate name tables, and the group's landing type decides
// which applies. The comparison depends on the order of the landing enum: whatever sorts up to
// LANDING_HELICOPTER is treated as aircraft.
const char *member_name(int group_type, int member_type)
{
	if (group_database[group_type].landing_type <= LANDING_HELICOPTER)
		return entity_sub_type_aircraft_names[member_type];
	return formation_vehicle_sub_type_names[member_type];
}

// Fixed two decimals keep the output uniform. A negative zero, such as the leader's z in a column,
// prints as "-0.00".
std::string number(float value)
{
	char text[32];
	std::snprintf(text, sizeof text, "%.2f", value);
	return text;
}

// Both texts are built in full before being written, each from its own table, so the order of the
// two writes doesn't matter.
void generate_formations(const generator_context &context)
{
	const std::string folder = context.common_folder + "/maps/map1/campaign";
	write_file_text(folder + "/forms.dat", build_formations_text());
	write_file_text(folder + "/formcomp.dat", build_formation_components_text());
}

}  // namespace

std::string build_formations_text(void)
{
	std::string text = "// formations: type, name, position count, positions (x y z) relative to the leader\n";
	for (const formation_row &row : formation_rows)
	{
		// The name is written unquoted and may hold spaces and commas, so it has a line to itself.
		text += "\n:FORMATION\n:TYPE " + std::string(formation_names[row.type]) + "\n:NAME " + row.name + "\n:SIZE :COUNT " +
			std::to_string(row.count) + "\n";
		for (int i = 0; i < row.count; i++)
		{
			float x, y, z;
			position_of(row, i, &x, &y, &z);
			text += ":POSITION " + number(x) + " " + number(y) + " " + number(z) + "\n";
		}
		text += ":TEXT_END\n";
	}
	text += "\n:END\n";
	return text;
}

std::string build_formation_components_text(void)
{
	std::string text = "// formation components: type, formation, member count, group type, then each member's blue and red types\n";
	for (const component_row &row : component_rows)
	{
		const group_data_record &g = group_database[row.group_type];
		text += "\n:FORMATION_COMPONENT\n:TYPE " + std::string(formation_component_names[row.type]) + "\n:FORMATION " +
			formation_names[row.formation] + "\n:COUNT " + std::to_string(row.count) + " " + entity_sub_type_group_names[row.group_type] + "\n";
		// Each group type has one default member type per side, so the same line repeats count
		// times, blue before red. The std::string wrapper is needed because member_name returns a
		// plain pointer, which can't be joined with +.
		for (int i = 0; i < row.count; i++)
			text += std::string(member_name(row.group_type, g.blue_member_sub_type)) + " " + member_name(row.group_type, g.red_member_sub_type) + "\n";
		text += ":TEXT_END\n";
	}
	text += "\n:END\n";
	return text;
}

// generate_formations is local to this file, so it has to be registered here.
FXGEN_REGISTER("formations", 45, generate_formations);
