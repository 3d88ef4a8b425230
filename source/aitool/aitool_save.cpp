// The editor's Save: what changed since the last save is written, each step announced
// in the message area. The entities go as tagged text into the keysite route file the
// campaign names (never the campaign file itself, whose title, forces and tasks the
// editor does not hold); the networks and sector sides through their own writers. A
// file that cannot be written is reported and its changed flag kept for the next Save.

#include "source/aitool/aitool.h"

#include <cstdio>
#include <string>

#include "engine/3d/3d_object_names.h"
#include "engine/system/files.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "source/ai/campaign_file.h"
#include "source/ai/route_network.h"
#include "source/ai/sector_side_map.h"
#include "source/entity/fixed/fixed.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/system/en_world.h"
#include "source/entity/system/entity.h"
#include "source/global/front_end_sessions.h"
#include "source/misc/file_tag.h"

namespace {

// Headings are held in radians and written in degrees, so 1.5708 goes out as 90.00.
constexpr double RADIANS_TO_DEGREES = 57.29577951307855;

// The tagged text writers' forms, into a string.
struct text_writer
{
	// Everything written so far; the forms below append to it and nothing is taken back.
	std::string text;

	// Starts a line of its own and leaves a space for the value that follows. The index is not
	// checked, so pass only FILE_TAG_ constants.
	void tag(int t)
	{
		text += "\n:";
		text += file_tag_names[t];
		text += ' ';
	}
	void integer(int value) { text += std::to_string(value) + " "; }
	// Two decimals are kept, so 7.126 goes out as 7.13 and anything finer is lost on saving. The
	// largest float needs 39 digits before the point, which the buffer holds.
	void real(double value)
	{
		char buffer[64];
		std::snprintf(buffer, sizeof buffer, "%.02f ", value);
		text += buffer;
	}
	// Unlike word, adds no space after the value, so the caller must follow it with a tag or a new
	// line. Null writes nothing.
	void string(const char *value) { text += value ? value : ""; }
	void word(const char *value)
	{
		text += value ? value : "";
		text += ' ';
	}
	// Does not end its own line. What comes next has to begin with a line break, as tag, comment
	// and new_line do, or it would become part of the comment.
	void comment(const char *value)
	{
		text += "\n//";
		text += value;
	}
	void new_line() { text += '\n'; }
	// A line of 131 slashes, which reads as a comment because it begins with two of them.
	void rule() { comment(std::string(129, '/').c_str()); }
};

// Height of the ground at the point, or the caller's own height when no terrain is loaded or the
// point lies off the map. Saved objects therefore follow the terrain rather than the height the
// entity holds.
float terrain_height_or(float x, float z, float otherwise)
{
	return terrain_3d_map.loaded && check_terrain_position_on_map(x, z) ? get_terrain_elevation(x, z, nullptr) : otherwise;
}

// A number out of range, or one whose entry has no name, is written as entry 0, so the table is
// never read past its ends.
const char *object_name(int object)
{
	if (object >= 0 && object < OBJECT_3D_LAST && object_3d_name_table[object].name)
		return object_3d_name_table[object].name;
	return object_3d_name_table[0].name;
}

// A side out of range is written under the name of side 0.
const char *side_name(int side)
{
	return side >= 0 && side < NUM_ENTITY_SIDES ? entity_side_names[side] : entity_side_names[0];
}

int route_file_exists(const char *name)
{
	return check_file_exists((get_editor_session_folder() + "\\route\\" + name).c_str());
}

// The route file a landing of the type reads.
const char *landing_file_name_by_type(entity *keysite, int landing_type)
{
	switch (landing_type)
	{
		case LANDING_FIXED_WING:
			return "FIXED_W.RT";
		case LANDING_HELICOPTER:
		{
			// Anchorages and ports choose their file by side: blue gets the first, every other
			// side the second. Other keysites share one file.
			const int sub_type = get_local_entity_int_value(keysite, INT_TYPE_ENTITY_SUB_TYPE);
			if (sub_type == KEYSITE_ANCHORAGE || sub_type == KEYSITE_PORT)
				return get_local_entity_int_value(keysite, INT_TYPE_SIDE) == SIDE_BLUE_FORCE ? "HC_TARAW.RT" : "HC_KIEV.RT";
			return "HELICOP.RT";
		}
		case LANDING_GROUND:
			return "GROUND.RT";
		case LANDING_SEA:
			return "SHIP.RT";
		default:
			return nullptr;
	}
}

// The route file of a landing as the loader will read it again; none when the session
// has no such file (the loader would stop at it), so that landing is left out.
const char *landing_file_name(entity *keysite, int landing_type)
{
	const char *name = landing_file_name_by_type(keysite, landing_type);
	// Only helicopter landings have a second choice: a blue port without HC_TARAW.RT falls back to
	// HELICOP.RT. The line below tests whichever name results, so the fallback must exist too.
	if (name && !route_file_exists(name) && landing_type == LANDING_HELICOPTER)
		name = "HELICOP.RT";
	return name && route_file_exists(name) ? name : nullptr;
}

// Landings left out of the last text for want of their route file.
int skipped_landings;

// A keysite the population file made is not written; buildings added to it are, in a
// block of its own that the loader gives back to that keysite.
int has_written_members(entity *keysite)
{
	// Looks only at the keysite's first group, the same one write_keysite takes its buildings
	// from, so both agree on whether there is anything to write.
	if (entity *group = get_local_entity_first_child(keysite, LIST_TYPE_GROUP))
		for (entity *member = get_local_entity_first_child(group, LIST_TYPE_MEMBER); member;
			 member = get_local_entity_child_succ(member, LIST_TYPE_MEMBER))
			if (is_editor_entity_written(member))
				return 1;
	return 0;
}

// Writes one keysite block. With whole set it holds the landings and every building; without it,
// only the buildings that is_editor_entity_written accepts. Name, side and position are written
// either way.
void write_keysite(text_writer *w, entity *keysite, int whole)
{
	vec3d k;
	get_local_entity_vec3d(keysite, VEC3D_TYPE_POSITION, &k);
	const int sub_type = get_local_entity_int_value(keysite, INT_TYPE_ENTITY_SUB_TYPE);
	w->new_line();
	w->rule();
	w->comment("Keysite");
	w->rule();
	w->tag(FILE_TAG_KEYSITE);
	w->word(sub_type >= 0 && sub_type < NUM_ENTITY_SUB_TYPE_KEYSITES ? entity_sub_type_keysite_names[sub_type] : entity_sub_type_keysite_names[0]);
	w->tag(FILE_TAG_NAME);
	w->string(get_local_entity_string(keysite, STRING_TYPE_KEYSITE_NAME));
	w->tag(FILE_TAG_SIDE);
	w->word(side_name(get_local_entity_int_value(keysite, INT_TYPE_SIDE)));
	w->tag(FILE_TAG_POSITION);
	w->real(k.x);
	w->real(k.y);
	w->real(k.z);
	w->new_line();
	for (entity *landing = whole ? get_local_entity_first_child(keysite, LIST_TYPE_LANDING_SITE) : nullptr; landing;
		 landing = get_local_entity_child_succ(landing, LIST_TYPE_LANDING_SITE))
	{
		// The type indexes the landing names below, so one out of range is passed over; it does
		// not count as skipped for want of a file.
		const int type = get_local_entity_int_value(landing, INT_TYPE_ENTITY_SUB_TYPE);
		if (type < 0 || type >= NUM_ENTITY_SUB_TYPE_LANDINGS)
			continue;
		const char *file = landing_file_name(keysite, type);
		if (!file)
		{
			skipped_landings++;
			continue;
		}
		const char *name = entity_sub_type_landing_names[type];
		w->rule();
		w->comment("");
		w->comment(name);
		w->comment("");
		w->rule();
		w->new_line();
		w->tag(FILE_TAG_TRAFFIC_ROUTE);
		w->tag(FILE_TAG_TYPE);
		w->word(name);
		w->tag(FILE_TAG_COUNT);
		w->integer(get_local_entity_int_value(landing, INT_TYPE_TOTAL_LANDING_SITES));
		w->tag(FILE_TAG_FILENAME);
		w->string(file);
		w->new_line();
	}
	w->rule();
	w->comment("Site objects");
	w->rule();
	// a keysite without a group has no site objects to write
	if (entity *group = get_local_entity_first_child(keysite, LIST_TYPE_GROUP))
		for (entity *member = get_local_entity_first_child(group, LIST_TYPE_MEMBER); member;
			 member = get_local_entity_child_succ(member, LIST_TYPE_MEMBER))
		{
			// A whole keysite takes all its buildings without asking; the test applies only to the
			// partial block.
			if (!whole && !is_editor_entity_written(member))
				continue;
			vec3d p;
			get_local_entity_vec3d(member, VEC3D_TYPE_POSITION, &p);
			w->new_line();
			w->tag(FILE_TAG_BUILDING);
			w->tag(FILE_TAG_TYPE);
			w->word(get_entity_type_name(get_local_entity_type(member)));
			w->tag(FILE_TAG_OBJECT_NUMBER);
			w->word(object_name(get_local_entity_int_value(member, INT_TYPE_OBJECT_3D_SHAPE)));
			w->tag(FILE_TAG_HEADING);
			w->real(get_local_entity_float_value(member, FLOAT_TYPE_HEADING) * RADIANS_TO_DEGREES);
			w->tag(FILE_TAG_POSITION);
			// Building positions are offsets from the keysite: with the keysite at x 1000, a
			// building at 1025 is written as 25.00. The height is the ground under the building
			// less the keysite's own, so 130 over 120 gives 10.00.
			w->real(p.x - k.x);
			w->real(terrain_height_or(p.x, p.z, p.y) - k.y);
			w->real(p.z - k.z);
		}
	w->new_line();
	w->rule();
	w->tag(FILE_TAG_KEYSITE_END);
	w->rule();
}

// Writes a scenic object that belongs to no keysite block, so its position is in world
// coordinates, not offsets. A terrain object gets its own tag and carries no side.
void write_scenic(text_writer *w, entity *en)
{
	vec3d p;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
	const int terrain_object = get_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE) == FIXED_TERRAIN_OBJECT;
	w->new_line();
	w->comment("Buildings");
	w->tag(terrain_object ? FILE_TAG_TERRAIN_OBJECT : FILE_TAG_BUILDING);
	w->tag(FILE_TAG_TYPE);
	w->word("ENTITY_TYPE_SCENIC");
	w->tag(FILE_TAG_OBJECT_NUMBER);
	w->word(object_name(get_local_entity_int_value(en, INT_TYPE_OBJECT_3D_SHAPE)));
	w->tag(FILE_TAG_HEADING);
	w->real(get_local_entity_float_value(en, FLOAT_TYPE_HEADING) * RADIANS_TO_DEGREES);
	w->tag(FILE_TAG_POSITION);
	w->real(p.x);
	w->real(terrain_height_or(p.x, p.z, p.y));
	w->real(p.z);
	if (!terrain_object)
	{
		w->tag(FILE_TAG_SIDE);
		w->word(side_name(get_local_entity_int_value(en, INT_TYPE_SIDE)));
	}
}

// Runs a UI frame at once, because Save works inside a button's function and the text would
// otherwise not be drawn until the work was over. The area stays visible until
// save_editor_campaign hides it.
void show_progress(const char *text)
{
	ui_object *area = get_editor_message_area();
	if (!area)
		return;
	set_ui_object_text(area, text);
	set_ui_object_drawable(area, 1);
	process_ui_frame();
}

// A long path is cut to fit the buffer.
void report_failure(const char *what, const char *path)
{
	char text[300];
	std::snprintf(text, sizeof text, "Cannot write %s %s", what, path);
	show_editor_message(text);
}

// Saves one network if its flag is set. The flag is cleared only on success; after a failure the
// network code is asked which path it could not write.
void save_network(int *flag, const char *progress, const char *what, int (*save)(void))
{
	if (!*flag)
		return;
	show_progress(progress);
	if (save())
		*flag = 0;
	else
		report_failure(what, get_failed_route_network_path());
}

}  // namespace

// Builds the whole route file in memory, between a start and an end tag, in the order of the
// entity list. The count of skipped landings starts again here, so it belongs to the latest text
// alone.
std::string make_editor_campaign_text(void)
{
	text_writer w;
	skipped_landings = 0;
	w.rule();
	w.tag(FILE_TAG_START);
	w.rule();
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
		switch (get_local_entity_type(en))
		{
			case ENTITY_TYPE_KEYSITE:
				// Three outcomes: the keysite is written whole, written as a partial block because
				// a building in it needs saving, or left out.
				if (is_editor_entity_written(en))
					write_keysite(&w, en, 1);
				else if (has_written_members(en))
					write_keysite(&w, en, 0);
				break;
			case ENTITY_TYPE_SCENIC:
				if (is_editor_entity_written(en))
					write_scenic(&w, en);
				break;
			default:
				break;
		}
	w.new_line();
	w.rule();
	w.tag(FILE_TAG_END);
	w.rule();
	return w.text;
}

// Returns 1 once the file is replaced and 0 after reporting a failure; a null or empty path counts
// as a failure.
int write_editor_campaign_file(const char *path)
{
	const std::string text = make_editor_campaign_text();
	if (!path || !path[0] || !replace_file(path, text.data(), text.size(), 0))
	{
		report_failure("the keysites to", path ? path : "");
		return 0;
	}
	// Skipped landings only bring a message. The result is still 1, so the caller clears its
	// changed flag.
	if (skipped_landings)
		show_editor_message("Landings without a route file in the route folder were not saved");
	return 1;
}

// Each part has its own changed flag and is tried in turn, so a failure in one does not keep the
// others from being saved.
void save_editor_campaign(void)
{
	show_progress("Saving ...");
	if (editor.changed.population)
	{
		show_progress("Saving ... Population data");
		const char *name = get_campaign_keysite_route_name();
		if (!name || !name[0])
			show_editor_message("The campaign names no keysite route file to save to");
		else if (write_editor_campaign_file((get_editor_session_folder() + "\\" + name).c_str()))
			editor.changed.population = 0;
	}
	save_network(&editor.changed.road, "Saving ... Road node data", "the road network to", save_road_network);
	save_network(&editor.changed.sea, "Saving ... Sea node data", "the sea network to", save_sea_network);
	save_network(&editor.changed.air, "Saving ... Air node data", "the air network to", save_air_network);
	save_network(&editor.changed.river, "Saving ... River node data", "the river network to", save_river_network);
	if (editor.changed.sectors)
	{
		show_progress("Saving ... Sector node data");
		// The size test expects four bytes a sector: a 64 by 64 grid needs a file of 16384 bytes.
		// A missing file passes, and a mismatch keeps the flag set.
		const std::string path = get_editor_session_folder() + "\\" + EDITOR_SECTOR_SIDE_FILE;
		// the zone's other campaigns read the file: one of another grid is not replaced
		if (check_file_exists(path.c_str()) && get_file_size(path.c_str()) != (std::int64_t)num_map_x_sectors * num_map_z_sectors * 4)
			show_editor_message("campaign\\sector.dat holds another grid's sides: the painted sides are not saved");
		else if (save_sector_side_file())
			editor.changed.sectors = 0;
		else
			report_failure("the sector sides to", path.c_str());
	}
	if (ui_object *area = get_editor_message_area())
		set_ui_object_drawable(area, 0);
	request_editor_redraw(1);
}

// Tries the session's map directory, then the campaign folder, then the current directory. The
// result is never empty, so callers can append a backslash and a name directly.
std::string get_editor_session_folder(void)
{
	const char *folder = get_front_end_session_functions().get_session_map_directory();
	if (folder && folder[0])
		return folder;
	folder = get_campaign_folder();
	return folder && folder[0] ? folder : ".";
}
