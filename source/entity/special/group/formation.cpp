// Formations and formation components: the two campaign files, user formations and the
// index by type.

#include "source/entity/special/group/formation.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "engine/system/memory.h"
#include "source/entity/special/group/group.h"
#include "source/entity/system/en_values.h"
#include "source/global/front_end_sessions.h"
#include "source/misc/file_tag.h"

// Reads formation shapes and group components from two campaign text files into linked lists, and
// answers lookups of size, name, position and radius by type. Loading goes through
// read_campaign_file, which opens the file and hands it to a record loop; each record is read
// field by field and put at the head of its list. User formations join the same list under type
// numbers above the built-in ones. The index by type is a snapshot: build it after loading and
// after adding user formations, since unloading drops it together with everything it points to.
const char *formation_names[NUM_FORMATION_TYPES + 1] = {"NONE", "1", "2_ROW_LEFT", "2_ROW_RIGHT", "2_COLUMN", "2_VERTICAL", "3_ROW_LEFT",
	"3_ROW_RIGHT", "3_COLUMN", "3_VERTICAL", "3_VEE", "4_ROW_LEFT", "4_ROW_RIGHT", "4_COLUMN", "4_VERTICAL", "5_ROW_LEFT",
	"5_ROW_LEFT_LOOSE", "5_ROW_RIGHT", "5_ROW_RIGHT_LOOSE", "5_COLUMN", "5_VERTICAL", "5_VEE", "7_VEE", "9_VEE", "16_ROW_LEFT",
	"16_ROW_RIGHT", "16_COLUMN_LOOSE", "16_COLUMN_TIGHT", "80M_ROAD_NODE_16_TANKS", "TARAWA_HELICOPTER_LANDING_SITES",
	"KIEV_HELICOPTER_LANDING_SITES", "INVALID", "NUM_FORMATION_TYPES"};

const char *formation_component_names[NUM_FORMATION_COMPONENT_TYPES + 1] = {"HELICOPTER_SCOUT_GROUP", "HELICOPTER_STRIKE_GROUP",
	"HELICOPTER_ESCORT_GROUP", "HELICOPTER_RECON_GROUP", "HELICOPTER_MARINE_ASSAULT_GROUP", "HELICOPTER_MEDIUM_LIFT_GROUP",
	"HELICOPTER_HEAVY_LIFT_GROUP", "FIXED_WING_CLOSE_AIR_SUPPORT_GROUP", "FIXED_WING_MULTI_ROLE_GROUP",
	"FIXED_WING_CARRIER_BORNE_STRIKE_GROUP", "FIXED_WING_CARRIER_BORNE_INTERCEPTOR_GROUP", "PRIMARY_FRONTLINE_GROUP",
	"SECONDARY_FRONTLINE_GROUP", "HEAVY_SAM_AAA_GROUP", "LIGHT_SAM_AAA_GROUP", "INFANTRY_SAM_GROUP", "ARTILLERY_GROUP", "MLRS_GROUP",
	"INFANTRY_GROUP1", "INFANTRY_GROUP2", "AIRCRAFT_CARRIER_GROUP", "FRIGATE_GROUP", "LANDING_GROUP", "NUM_FORMATION_COMPONENT_TYPES"};

const char *formation_vehicle_sub_type_names[] = {"VEHICLE_M1A2_ABRAMS", "VEHICLE_T80U", "VEHICLE_M2A2_BRADLEY", "VEHICLE_BMP2", "VEHICLE_BMP3",
	"VEHICLE_M113A2", "VEHICLE_BTR80", "VEHICLE_M1025_HUMVEE", "VEHICLE_BRDM2", "VEHICLE_M109A2", "VEHICLE_2S19", "VEHICLE_M270_MLRS",
	"VEHICLE_BM21_GRAD", "VEHICLE_M163_VULCAN", "VEHICLE_SA19_GRISON", "VEHICLE_M1037_AVENGER", "VEHICLE_M48A1_CHAPARRAL",
	"VEHICLE_SA13_GOPHER", "VEHICLE_M998_HUMVEE", "VEHICLE_UAZ469B", "VEHICLE_M923A1_BIG_FOOT", "VEHICLE_M923A1_BIG_FOOT_COVERED",
	"VEHICLE_URAL_4320", "VEHICLE_M978_HEMTT", "VEHICLE_URAL_FUEL_TANKER", "VEHICLE_TARAWA_CLASS", "VEHICLE_KIEV_CLASS",
	"VEHICLE_OLIVER_HAZARD_PERRY_CLASS", "VEHICLE_KRIVAK_II_CLASS", "VEHICLE_LCU", "VEHICLE_LCAC", "VEHICLE_AIST_CLASS",
	"VEHICLE_US_INFANTRY_SAM_STANDING", "VEHICLE_US_INFANTRY_SAM_KNEELING", "VEHICLE_CIS_INFANTRY_SAM_STANDING",
	"VEHICLE_CIS_INFANTRY_SAM_KNEELING", "NUM_ENTITY_SUB_TYPE_VEHICLES"};
// Counts the names before the closing word. The array takes its size from its initialisers, so
// this number must be changed by hand when a name is added or removed.
const int num_formation_vehicle_sub_type_names = 36;

namespace {

// A formation's positions are counted in 16 bits; a component's members are at most a
// full group (6 bits).
constexpr int MAX_FORMATION_POSITIONS = 32767;
constexpr int MAX_COMPONENT_MEMBERS = 63;
constexpr int MAX_FORMATION_NAME_LENGTH = 1024;

// Newest record first. The list owns the formations; the index only borrows pointers to them.
formation *formation_list;
formation **formation_index;
int formation_index_size;
// The highest type number given out so far; user formations raise it and unloading puts it back.
int formation_type_count = NUM_FORMATION_TYPES;
formation_component *component_list;

char *copy_text(const char *text)
{
	// One more than the length for the terminating zero: "2_VEE" has 5 characters and takes 6
	// bytes.
	const int size = (int)std::strlen(text) + 1;
	char *copy = static_cast<char *>(allocate_memory(size));
	std::memcpy(copy, text, (std::size_t)size);
	return copy;
}

// Links the new record at once but leaves its positions for the caller to fill. The count must
// already be within MAX_FORMATION_POSITIONS, because it is narrowed to a short here. With a count
// of 0 the positions pointer is null.
formation *push_formation(int type, const char *name, int count)
{
	formation *f = static_cast<formation *>(allocate_memory((int)sizeof(formation)));
	f->type = type;
	f->name = copy_text(name);
	f->count = (short)count;
	f->positions = count > 0 ? static_cast<float(*)[3]>(allocate_memory(count * (int)sizeof(float[3]))) : nullptr;
	f->next = formation_list;
	formation_list = f;
	return f;
}

void free_formation(formation *f)
{
	free_memory(f->name);
	if (f->positions)
		free_memory(f->positions);
	free_memory(f);
}

// A tag word between fields: any tag serves, but the file must not end there.
// " (name)" of the file being read, for the messages; nothing for a file without one.
std::string named(FILE *file)
{
	const char *name = get_file_tag_file_name(file);
	// Returned as a string by value, so the c_str() taken in a caller's argument list stays valid
	// until that whole call is over.
	return *name ? std::string(" (") + name + ")" : std::string();
}

void check_not_ended(FILE *file, const char *reader)
{
	// feof turns true only after a read has run into the end, so this is called after reading a
	// field, not before the first one.
	if (std::feof(file))
		report_fatal_error("%s: file ends inside a record%s", reader, named(file).c_str());
}

void skip_field_tag(FILE *file, const char *reader)
{
	get_next_file_tag(file);
	check_not_ended(file, reader);
}

// Field order is type, name, count, then three floats for each position, with a tag before each
// field and each position. The type tag that opened the record was already consumed by
// read_formations.
void read_formation_record(FILE *file)
{
	skip_field_tag(file, "FORMS");
	const int type = get_next_file_enum(file, formation_names, NUM_FORMATION_TYPES - 1);
	skip_field_tag(file, "FORMS");
	char name[MAX_FORMATION_NAME_LENGTH + 2];
	get_next_file_string(file, name, (int)sizeof(name));
	// Ends the text inside the buffer whatever the reader left in its last byte, as push_formation
	// measures it with strlen.
	name[sizeof(name) - 1] = 0;
	skip_field_tag(file, "FORMS");
	// Two tags stand between the name and the count, so both calls are needed to stay in step with
	// the file.
	skip_field_tag(file, "FORMS");
	const int count = get_next_file_int(file);
	// Checked before push_formation, which allocates by this count and stores it in 16 bits.
	if (count < 0 || count > MAX_FORMATION_POSITIONS)
		report_fatal_error("FORMS: formation %s has %d positions%s", formation_names[type], count, named(file).c_str());
	check_not_ended(file, "FORMS");
	formation *f = push_formation(type, name, count);
	for (int i = 0; i < count; i++)
	{
		skip_field_tag(file, "FORMS");
		for (int axis = 0; axis < 3; axis++)
			f->positions[i][axis] = get_next_file_float(file);
		check_not_ended(file, "FORMS");
	}
	// the closing tag; the file may end right after it
	get_next_file_tag(file);
}

// The group's landing type decides which name list the words are looked up in: 0 or 1 means
// aircraft, 2 and above vehicles. The number stored is therefore meaningful only together with the
// component's group type.
int read_member_type(FILE *file, int landing_type)
{
	if (landing_type <= 1)
		return get_next_file_enum(file, entity_sub_type_aircraft_names, NUM_ENTITY_SUB_TYPE_AIRCRAFT - 1);
	return get_next_file_enum(file, formation_vehicle_sub_type_names, num_formation_vehicle_sub_type_names - 1);
}

// The group type follows the count with no tag between them, and the member names follow it
// untagged. The group type has to be known first, since it selects the name list for the members.
void read_component_record(FILE *file)
{
	skip_field_tag(file, "FORMCOMP");
	const int component_type = get_next_file_enum(file, formation_component_names, NUM_FORMATION_COMPONENT_TYPES - 1);
	skip_field_tag(file, "FORMCOMP");
	const int formation_type = get_next_file_enum(file, formation_names, NUM_FORMATION_TYPES - 1);
	skip_field_tag(file, "FORMCOMP");
	const int count = get_next_file_int(file);
	// This limit also protects the fixed members array below, which has room for 2 * 63 = 126
	// entries.
	if (count < 0 || count > MAX_COMPONENT_MEMBERS)
		report_fatal_error("FORMCOMP: component %s has %d members%s", formation_component_names[component_type], count, named(file).c_str());
	check_not_ended(file, "FORMCOMP");
	const int group_type = get_next_file_enum(file, entity_sub_type_group_names, NUM_ENTITY_SUB_TYPE_GROUPS - 1);
	const int landing_type = group_database[group_type].landing_type;
	// the member names are read before the record is kept, so a fatal leaves nothing
	// half made
	int members[2 * MAX_COMPONENT_MEMBERS];
	// Two names are read for each member, so a count of 4 takes 8 words from the file.
	for (int i = 0; i < 2 * count; i++)
	{
		check_not_ended(file, "FORMCOMP");
		members[i] = read_member_type(file, landing_type);
	}
	formation_component *c = static_cast<formation_component *>(allocate_memory((int)sizeof(formation_component)));
	c->component_type = component_type;
	c->formation_type = formation_type;
	c->group_type = group_type;
	c->count = count;
	c->member_types = count > 0 ? static_cast<int *>(allocate_memory(2 * count * (int)sizeof(int))) : nullptr;
	if (count > 0)
		std::memcpy(c->member_types, members, (std::size_t)(2 * count) * sizeof(int));
	c->next = component_list;
	component_list = c;
	get_next_file_tag(file);
}

// The campaign's file under the session's folder, read by the reader with the file named
// in its messages.
void read_campaign_file(const char *name, void (*reader)(FILE *))
{
	// Without a session folder, or when no file is opened, the function returns quietly and the
	// list stays as the caller left it, which is empty after the load functions' unload.
	const char *folder = get_front_end_session_functions().get_session_map_directory();
	if (!folder)
		return;
	char path[1024];
	std::snprintf(path, sizeof path, "%s\\%s", folder, name);
	FILE *file = safe_fopen(path, "r");
	if (!file)
		return;
	// Closes the file on every way out of the scope. It is declared before the naming object, so
	// that one is destroyed first, while the file is still open.
	struct closer
	{
		FILE *file;
		~closer() { safe_fclose(file); }
	} close{file};
	const file_tag_file_name naming(file, path);
	reader(file);
}

}  // namespace

// Tags other than the record and end tags are passed over. Records are added to what the list
// already holds; emptying it first is up to load_formations.
void read_formations(FILE *file)
{
	// the end of the file reads as an unknown tag: it ends the records as END does
	for (;;)
	{
		const int tag = get_next_file_tag(file);
		if (tag == FILE_TAG_END || std::feof(file))
			break;
		if (tag == FILE_TAG_FORMATION)
			read_formation_record(file);
	}
}

void read_formation_components(FILE *file)
{
	for (;;)
	{
		const int tag = get_next_file_tag(file);
		if (tag == FILE_TAG_END || std::feof(file))
			break;
		if (tag == FILE_TAG_FORMATION_COMPONENT)
			read_component_record(file);
	}
}

void load_formations(void)
{
	// This also removes user formations and the index, so add the former and build the latter
	// after loading.
	unload_formations();
	read_campaign_file("campaign\\forms.dat", read_formations);
}

void load_formation_components(void)
{
	unload_formation_components();
	read_campaign_file("campaign\\formcomp.dat", read_formation_components);
}

// Copies the positions, so the caller keeps its own array; it is not touched when the count is 0
// or less. A count above the limit is cut to it. If an index already exists, get_formation returns
// null for the new type until build_formation_index runs again.
int add_user_formation(int count, const float (*positions)[3])
{
	if (count < 0)
		count = 0;
	if (count > MAX_FORMATION_POSITIONS)
		count = MAX_FORMATION_POSITIONS;
	// The number is raised before use, so the first user formation gets NUM_FORMATION_TYPES + 1
	// and NUM_FORMATION_TYPES itself is not handed out.
	const int type = formation_type_count + 1;
	formation_type_count = type;
	char name[64];
	std::snprintf(name, sizeof name, "USER FORMATION %d", type);
	formation *f = push_formation(type, name, count);
	if (count > 0)
		std::memcpy(f->positions, positions, (std::size_t)count * sizeof(float[3]));
	return type;
}

int get_formation_type_count(void)
{
	return formation_type_count;
}

void build_formation_index(void)
{
	if (formation_index)
		free_memory(formation_index);
	// One slot more than the highest type, so that type is itself a valid subscript. Types without
	// a record stay null.
	formation_index_size = formation_type_count + 1;
	formation_index = static_cast<formation **>(allocate_memory(formation_index_size * (int)sizeof(formation *)));
	std::memset(formation_index, 0, (std::size_t)formation_index_size * sizeof(formation *));
	// from the head: a type listed twice keeps the record read first
	for (formation *f = formation_list; f; f = f->next)
		if (f->type >= 0 && f->type < formation_index_size)
			formation_index[f->type] = f;
}

// Once an index exists it alone answers. Before that the list is searched from its newest record,
// so a type listed twice gives the one read last, where the index gives the one read first.
formation *get_formation(int type)
{
	if (formation_index)
		return type >= 0 && type < formation_index_size ? formation_index[type] : nullptr;
	for (formation *f = formation_list; f; f = f->next)
		if (f->type == type)
			return f;
	return nullptr;
}

int get_formation_size(int type)
{
	const formation *f = get_formation(type);
	return f ? f->count : 0;
}

const char *get_formation_name(int type)
{
	// The text belongs to the formation and is gone after unload_formations.
	const formation *f = get_formation(type);
	return f ? f->name : nullptr;
}

// Returns 1 when the member has a place; for an unknown type or a member out of range it returns 0
// and still writes a zero position.
int get_formation_position(int type, int member, vec3d *position)
{
	const formation *f = get_formation(type);
	if (!f || member < 0 || member >= f->count)
	{
		*position = {0.0f, 0.0f, 0.0f};
		return 0;
	}
	*position = {f->positions[member][0], f->positions[member][1], f->positions[member][2]};
	return 1;
}

// Picks the furthest of the first count members by x and z alone, then returns that member's full
// length with y included. For (3, 12, 4) and (6, 0, 0) the squares are 25 and 36, so the second is
// picked and the result is 6; with a count of 1 it is 13.
float get_formation_radius(int type, int count)
{
	const formation *f = get_formation(type);
	if (!f || f->count <= 0)
		return 0.0f;
	if (count > f->count)
		count = f->count;
	int furthest = 0;
	// Below any squared distance, so a first member at the origin is still taken; on a tie the
	// earlier member stays.
	float best = -1.0f;
	for (int i = 0; i < count; i++)
	{
		const float d = f->positions[i][0] * f->positions[i][0] + f->positions[i][2] * f->positions[i][2];
		if (d > best)
		{
			best = d;
			furthest = i;
		}
	}
	const float *p = f->positions[furthest];
	return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
}

formation_component *get_formation_component(int component_type)
{
	// Records are put in at the head, so of two with the same component type the one read last is
	// found.
	for (formation_component *c = component_list; c; c = c->next)
		if (c->component_type == component_type)
			return c;
	return nullptr;
}

void unload_formations(void)
{
	while (formation_list)
	{
		formation *next = formation_list->next;
		free_formation(formation_list);
		formation_list = next;
	}
	// Its entries point at the formations just freed, so it must go too; with a null index
	// get_formation falls back to the list.
	if (formation_index)
		free_memory(formation_index);
	formation_index = nullptr;
	formation_index_size = 0;
	// User type numbers start over, so numbers returned earlier by add_user_formation no longer
	// hold.
	formation_type_count = NUM_FORMATION_TYPES;
}

void unload_formation_components(void)
{
	while (component_list)
	{
		// The link is taken before the record that holds it is freed.
		formation_component *next = component_list->next;
		if (component_list->member_types)
			free_memory(component_list->member_types);
		free_memory(component_list);
		component_list = next;
	}
}
