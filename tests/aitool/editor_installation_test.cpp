// The campaign editor on the generated installation: campaigns entered and left, and
// the edited world flown, again and again; a new campaign that loads with both forces;
// and the map as it is drawn, with the road network and the sectors, the planner's and
// the game's sector lines over the editor's.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cmath>
#include <string>
#include <vector>

#include "engine/graphics/screens.h"
#include "engine/input/events.h"
#include "engine/platform/paths.h"
#include "engine/platform/scan_codes.h"
#include "engine/ui/env2d.h"
#include "source/ai/route_network.h"
#include "source/comms/comms.h"
#include "source/entity/entity_types.h"
#include "source/entity/special/bridge/bridge.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/system/entity.h"
#include "source/flight/flight.h"
#include "source/global/comms_model.h"
#include "source/global/game_state.h"
#include "source/misc/graphics_files.h"
#include "source/options.h"
#include "source/aitool/aitool.h"
#include "source/ui_menu/front_end.h"
#include "source/ui_menu/session_list.h"
#include "source/view3d/view3d_main.h"
#include "tests/game/front_end_pictures.h"
#include "tests/support/demo_installation.h"
#include "tests/support/session_road.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"
#include "tools/terrain_preview/terrain_view.h"

namespace {

// Frames flown in the current flight. The flight test sets it to zero before each fly_editor_world
// and reads it afterwards.
int flight_frames;

// Sits in the fourth slot of the view functions that SetUp installs, and ends a flight by raising
// the exit flag. The test expects exactly 3 frames, so a flight must stop as soon as the flag is
// up.
void count_flight_frame(void)
{
	// The count is raised before it is compared, so the calls see 1, 2 and 3, and the third one
	// sets the flag.
	if (++flight_frames >= 3)
		flight_exit_flag = 1;
}

// Gives each test a copy of the demo installation in a temporary folder, with the 3D device,
// comms, campaign modules and entity system started and the campaign file screen on top. A test
// then goes into the editor through enter(), and may end there, since TearDown quits a session
// that is still open.
struct editor_installation : ui_fixture
{
	fake_front_end_pictures pictures;
	temporary_folder root;
	// SetUp changes the current folder to one inside root. Members are destroyed in reverse order,
	// so this guard, declared after root, goes before the folder does.
	current_folder_guard keep_folder;

	void SetUp() override
	{
		ui_fixture::SetUp();
		std::string error;
		// A fatal failure here ends SetUp and gtest skips the test body, but TearDown still runs.
		ASSERT_TRUE(copy_demo_installation(root.path, {"textures", "objects", "horizon", "stars", "displacement maps", "terrain", "formations",
			"campaign files"}, &error)) << error;
		// The current folder is fxdrask, while the installation root is the folder above it, where
		// the tests also find common/maps.
		ASSERT_EQ(chdir((root.path + "/fxdrask").c_str()), 0);
		platform_set_installation_root(root.path.c_str());
		ASSERT_EQ(start_flight_3d_device(), 1);
		pictures.put({{GRAPHICS_FOLDER_UI_FALXON, "AITOOL"}});
		initialise_comms();
		set_comms_model(COMMS_MODEL_SERVER);
		install_campaign_modules();
		initialise_entity_system(102400);
		// The option is global, so TearDown puts 30 back for the tests that follow.
		command_line.command_line_max_frame_rate = 1000;
		// Static, so that the address handed over stays valid after SetUp has returned and the
		// flights run.
		static const flight_view_functions functions = {nullptr, nullptr, nullptr, count_flight_frame, nullptr};
		set_flight_view_functions(&functions);
		initialise_editor_state();
		create_editor_screen();
		create_campaign_file_screen();
		// The event set that lies under everything else. The flight test expects the count to be
		// back at 1 after each flight.
		push_empty_event_set();
		push_ui_screen(campaign_file_screen);
	}

	void TearDown() override
	{
		// A test that stopped inside the editor still has its session. It is quit first, while the
		// screens, entities and modules it uses are there.
		if (get_current_session())
			quit_editor();
		set_ui_update_function(nullptr);
		set_ui_redraw_test_function(nullptr);
		set_flight_view_functions(nullptr);
		// The entities go before the system that holds them.
		destroy_all_local_entities();
		deinitialise_entity_system();
		uninstall_campaign_modules();
		deinitialise_comms();
		command_line.command_line_max_frame_rate = 30;
		gametype = GAME_TYPE_INVALID;
		destroy_editor_screens();
		pictures.take_away();
		ui_fixture::TearDown();
	}

	// Looks a campaign up by both file name and zone, because two zones can hold the same file
	// name, as map1 and map2 do in the scale test. The name is compared with its case:
	// "campaign.CMP" and "Fresh.cmp" must be written as they are listed. Gives null when nothing
	// matches.
	session_list_entry *find_campaign(const char *file_name, const char *zone)
	{
		// Filled again on every call, so a campaign made a moment ago is found. Use the entry
		// returned before the next call refills the list.
		fill_editor_campaign_list();
		for (session_list_entry *e = get_editor_session_list(); e; e = e->next)
			if (std::strcmp(e->file_name, file_name) == 0 && e->map_folder == zone)
				return e;
		return nullptr;
	}

	// "Ok" on the campaign of that file.
	void enter(const char *file_name, const char *zone = "map1")
	{
		session_list_entry *entry = find_campaign(file_name, zone);
		// ASSERT returns from enter() alone. The calling test runs on after a failure here, so it
		// has to check for itself what it goes on to use.
		ASSERT_NE(entry, nullptr) << file_name;
		EXPECT_EQ(open_editor_campaign(entry), 1);
		// Opening the campaign and showing the editor are separate steps; the screen is pushed
		// here, over the campaign file screen that quit_editor returns to.
		push_ui_screen(editor_screen);
		ASSERT_EQ(get_ui_top_screen(), editor_screen);
	}

	// Draws the map area on the main screen and gives the picture as RGB bytes, three to a pixel,
	// rows packed without gaps. The pixel counters and write_rgb_png take it in that form.
	std::vector<std::uint8_t> draw_map(void)
	{
		set_active_screen(main_screen);
		EXPECT_TRUE(lock_screen(main_screen));
		draw_editor_map_area(get_editor_map_area());
		std::vector<std::uint16_t> pixels((std::size_t)main_screen->width * main_screen->height);
		// Copied row by row because the screen's pitch is in bytes and may be more than the pixels
		// need. For a width of 640, row y goes to pixel y * 640 and takes 1280 bytes from byte y *
		// pitch.
		for (int y = 0; y < main_screen->height; y++)
			std::memcpy(&pixels[(std::size_t)y * main_screen->width],
				reinterpret_cast<const std::uint8_t *>(main_screen->data) + (std::size_t)y * main_screen->pitch, (std::size_t)main_screen->width * 2);
		// The screen's data is read only while it is locked, so the copy has to be complete by
		// here.
		unlock_screen(main_screen);
		return get_rgb_of_565_pixels(pixels);
	}

	// Without the environment variable the pictures go to the current folder, which SetUp has made
	// the fxdrask folder of the temporary copy.
	static std::string picture_folder(void)
	{
		const char *folder = std::getenv("FX_TEST_DATA");
		return folder ? folder : ".";
	}
};

int count_pixels(const std::vector<std::uint8_t> &rgb, bool (*match)(const std::uint8_t *))
{
	// Testing i + 2 against the size keeps the three bytes inside the vector and gives 0 for an
	// empty one, where size() - 2 would wrap round. Seven bytes count as two pixels, at 0 and 3.
	int count = 0;
	for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
		count += match(&rgb[i]);
	return count;
}

// The colour tests take ranges because a colour that has been through 565 comes back in coarse
// steps, about 8 for red and blue and 4 for green.
bool is_road(const std::uint8_t *p)
{
	return p[0] < 30 && p[1] < 30 && p[2] > 110 && p[2] < 170;
}

// Blue must be above 235 here and below 170 in is_road, so no pixel counts as both.
bool is_blue_side(const std::uint8_t *p)
{
	return p[0] > 90 && p[0] < 130 && p[1] > 150 && p[1] < 190 && p[2] > 235;
}

// Differs from is_landing_yellow in green alone: below 20 here, above 240 there.
bool is_red_side(const std::uint8_t *p)
{
	return p[0] > 240 && p[1] < 20 && p[2] < 20;
}

// Matches the green that the sector test itself draws its cell lines in.
bool is_grid_line(const std::uint8_t *p)
{
	return p[0] < 20 && p[1] > 240 && p[2] < 20;
}

TEST_F(editor_installation, campaigns_are_entered_and_left_and_the_edited_world_flown_again_and_again)
{
	// Three rounds, so that anything a quit leaves behind meets the next load. Session entity and
	// session must both be gone before the campaign is entered again.
	for (int cycle = 0; cycle < 3; cycle++)
	{
		enter("campaign\\campaign.CMP");
		ASSERT_NE(session_entity, nullptr) << cycle;
		EXPECT_NE(get_local_force_entity(1), nullptr);
		EXPECT_NE(get_local_force_entity(2), nullptr);
		EXPECT_GT(road_network.nodes.size(), 0u);
		quit_editor();
		EXPECT_EQ(get_ui_top_screen(), campaign_file_screen) << cycle;
		EXPECT_EQ(session_entity, nullptr) << cycle;
		EXPECT_EQ(get_current_session(), nullptr);
	}

	// Entered once for all three flights, so each one starts from what the flight before it left.
	// TearDown quits this session.
	enter("campaign\\campaign.CMP");
	for (int flight = 0; flight < 3; flight++)
	{
		// an edit the flight sees: the world is flown as it stands, not loaded again first
		entity *sector = get_local_raw_sector_entity(0, 0);
		ASSERT_NE(sector, nullptr);
		// A side of 1 becomes 2 and any other becomes 1, so the value changes in every round. The
		// sector is looked up anew each time, as the world is loaded again after a flight.
		const int side = get_local_entity_int_value(sector, INT_TYPE_SIDE);
		set_local_entity_int_value(sector, INT_TYPE_SIDE, side == 1 ? 2 : 1);
		// Without this the second flight would count on from 3 and end at its first frame with 4.
		flight_frames = 0;
		fly_editor_world();
		EXPECT_EQ(flight_frames, 3) << flight;
		EXPECT_EQ(gametype, GAME_TYPE_FREE_FLIGHT);
		EXPECT_EQ(get_ui_top_screen(), editor_screen) << flight;
		ASSERT_NE(session_entity, nullptr) << "loaded again after the flight " << flight;
		EXPECT_EQ(get_number_of_event_sets(), 1) << "the flight's key sets are gone";
	}
}

TEST_F(editor_installation, a_new_campaign_loads_with_both_forces_and_no_keysites)
{
	session_list_entry *made = nullptr;
	made = create_editor_campaign("map1", "Fresh");
	ASSERT_NE(made, nullptr);
	// The new file is found because enter() fills the campaign list again.
	enter("campaign\\Fresh.cmp");
	ASSERT_NE(session_entity, nullptr);
	EXPECT_NE(get_local_force_entity(1), nullptr);
	EXPECT_NE(get_local_force_entity(2), nullptr);
	EXPECT_EQ(num_map_x_sectors, 32);
	int keysites = 0;
	// Walks the whole entity list; each comparison adds 1 for a keysite and 0 for anything else.
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
		keysites += get_local_entity_type(en) == ENTITY_TYPE_KEYSITE;
	EXPECT_EQ(keysites, 0);
}

TEST_F(editor_installation, the_map_shows_the_road_network_and_the_painted_sectors_where_the_game_has_them)
{
	enter("campaign\\campaign.CMP");
	editor.zoom = 5;   // magnification 2
	// The second selection turns the sectors on and must leave the road network showing, so that
	// one picture holds both.
	select_editor_type(AITOOL_TYPE_ROAD_NODE);
	select_editor_type(AITOOL_TYPE_DRAW_SECTORS);
	ASSERT_EQ(editor.display.network, AITOOL_NETWORK_ROAD);
	ASSERT_EQ(editor.display.sectors, 1);

	// the sector at the focus painted over to the other side
	const float fx = editor.focus_x, fz = maximum_map_z - editor.focus_z;
	// focus_z is measured down from the map's top edge and world z upwards, hence the subtraction
	// from maximum_map_z.
	const vec3d focus = {fx, 0.0f, fz};
	entity *sector = get_local_sector_entity(&focus);
	ASSERT_NE(sector, nullptr);
	// Painting cycles the side, so a known 1 is set first and one press must make it 2.
	set_local_entity_int_value(sector, INT_TYPE_SIDE, 1);
	paint_editor_sector(fx, fz, 0);
	EXPECT_EQ(get_local_entity_int_value(sector, INT_TYPE_SIDE), 2);

	// The picture without cell lines, kept to be compared pixel by pixel with the one that has
	// them.
	std::vector<std::uint8_t> rgb = draw_map();
	EXPECT_GT(count_pixels(rgb, is_road), 200) << "road nodes and links";
	EXPECT_GT(count_pixels(rgb, is_red_side) + count_pixels(rgb, is_blue_side), 500) << "sector squares";

	// the sector lines the game and the planner use, drawn over: each square lies inside
	// its cell, never across a line
	const colour green = make_colour(0, 255, 0, 255);
	set_active_screen(main_screen);
	ASSERT_TRUE(lock_screen(main_screen));
	draw_editor_map_area(get_editor_map_area());
	float x1, z1, x2, z2;
	get_editor_view_world_rectangle(&x1, &z1, &x2, &z2);
	const float side = (float)world_sector_side;
	// the view's environment is the one the overlay set
	environment_2d *env = get_2d_active_environment();
	ASSERT_NE(env, nullptr);
	// Starts at the cell line at or left of the view. With a side of 2048 and x1 at 5000, 2.44 is
	// cut to 2 and the first line is at 4096. The lines are in world units, which the environment
	// left active turns into screen places.
	for (float x = (float)(int)(x1 / side) * side; x <= x2; x += side)
		draw_2d_line(x, z1, x, z2, green);
	for (float z = (float)(int)(z1 / side) * side; z <= z2; z += side)
		draw_2d_line(x1, z, x2, z, green);
	unlock_screen(main_screen);
	set_active_screen(main_screen);
	ASSERT_TRUE(lock_screen(main_screen));
	// Copied here and not through draw_map(), which would draw the map again over the lines.
	std::vector<std::uint16_t> pixels((std::size_t)main_screen->width * main_screen->height);
	for (int y = 0; y < main_screen->height; y++)
		std::memcpy(&pixels[(std::size_t)y * main_screen->width], reinterpret_cast<const std::uint8_t *>(main_screen->data) + (std::size_t)y * main_screen->pitch,
			(std::size_t)main_screen->width * 2);
	unlock_screen(main_screen);
	std::vector<std::uint8_t> both = get_rgb_of_565_pixels(pixels);
	EXPECT_GT(count_pixels(both, is_grid_line), 500);
	write_rgb_png(picture_folder() + "/editor_map_roads_and_sectors.png", 640, 480, rgb);
	write_rgb_png(picture_folder() + "/editor_and_planner_sectors.png", 640, 480, both);
	// no sector square's edge is under a cell line: the square's colours survive beside
	// every line, and no line pixel has a square's colour underneath it
	int crossed = 0;
	// Both pictures show the same view at the same size, so one index is the same place in each. A
	// pixel counts when it had a square's colour before and is a line now, as would happen if the
	// squares lay shifted against the game's cells.
	for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
		crossed += (is_red_side(&rgb[i]) || is_blue_side(&rgb[i])) && is_grid_line(&both[i]);
	EXPECT_EQ(crossed, 0);
}

bool is_landing_yellow(const std::uint8_t *p)
{
	return p[0] > 240 && p[1] > 240 && p[2] < 20;
}

bool is_reach_black(const std::uint8_t *p)
{
	return p[0] < 10 && p[1] < 10 && p[2] < 10;
}

TEST_F(editor_installation, the_map_shows_each_keysite_its_radio_reach_its_landings_and_their_routes)
{
	enter("campaign\\campaign.CMP");
	entity *keysite = nullptr;
	// Takes the first keysite that is in use and has a landing site, since the test needs both a
	// reach and landings to look for.
	for (entity *en = get_local_entity_list(); en && !keysite; en = get_local_entity_succ(en))
		if (get_local_entity_type(en) == ENTITY_TYPE_KEYSITE && get_local_entity_int_value(en, INT_TYPE_IN_USE) &&
			get_local_entity_first_child(en, LIST_TYPE_LANDING_SITE))
			keysite = en;
	ASSERT_NE(keysite, nullptr);
	vec3d at;
	get_local_entity_vec3d(keysite, VEC3D_TYPE_POSITION, &at);
	const float reach = get_local_entity_float_value(keysite, FLOAT_TYPE_COMMS_RADIUS);
	editor.zoom = 5;
	// Roads and sector squares are off, so their colours do not enter the counts.
	editor.display.network = AITOOL_NETWORK_NONE;
	editor.display.sectors = 0;
	// each picture after a change asks for the redraw, as the editor's controls do
	auto picture = [&](float x, int entities) {
		// Every call sets the focus and the display afresh. Two calls inside one EXPECT_GT may run
		// in either order, and each still gives its own picture.
		editor.focus_x = x;
		editor.focus_z = maximum_map_z - at.z;
		editor.display.entities = entities;
		request_editor_redraw(1);
		return draw_map();
	};

	// at the keysite: its landings' crosses and the legs of their routes in yellow
	const std::vector<std::uint8_t> with = picture(at.x, 1);
	write_rgb_png(picture_folder() + "/editor_map_keysites.png", 640, 480, with);
	// The same view without entities is the measure, so yellow that the map picture itself holds
	// does not count. The reach below is tested in the same way.
	EXPECT_GT(count_pixels(with, is_landing_yellow), count_pixels(picture(at.x, 0), is_landing_yellow) + 50);

	// its reach in black, through the middle of a view as far off as the reach
	EXPECT_GT(count_pixels(picture(at.x + reach, 1), is_reach_black), count_pixels(picture(at.x + reach, 0), is_reach_black) + 100);
}

TEST_F(editor_installation, tab_and_space_step_through_the_bridges_and_a_typed_number_goes_to_one)
{
	enter("campaign\\campaign.CMP");
	// Collected in the order of the entity list, which is the order the steps are expected to
	// follow.
	std::vector<entity *> bridges, pylons;
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
	{
		if (get_local_entity_type(en) == ENTITY_TYPE_BRIDGE)
			bridges.push_back(en);
		if (get_local_entity_type(en) == ENTITY_TYPE_PYLON)
			pylons.push_back(en);
	}
	ASSERT_GE(bridges.size(), 2u) << "the generated map has bridges";
	editor.type = AITOOL_TYPE_BRIDGE;
	step_editor(1);
	EXPECT_EQ(editor.step_entity, bridges[0]);
	// the focus is the first segment's place
	entity *segment = get_local_entity_first_child(bridges[0], LIST_TYPE_SEGMENT);
	ASSERT_NE(segment, nullptr);
	const vec3d *at = get_local_entity_vec3d_ptr(segment, VEC3D_TYPE_POSITION);
	EXPECT_NEAR(editor.focus_x, at->x, 1.0f);
	EXPECT_NEAR(maximum_map_z - editor.focus_z, at->z, 1.0f);
	step_editor(1);
	EXPECT_EQ(editor.step_entity, bridges[1]);
	// From bridges[1] the first step back reaches bridges[0] and the second goes round to the
	// last.
	step_editor(-1);
	step_editor(-1);
	EXPECT_EQ(editor.step_entity, bridges.back()) << "back past the first is the last";
	// Entities are numbered from 1, so 2 is bridges[1].
	EXPECT_EQ(go_to_editor_item(2), 2);
	EXPECT_EQ(editor.step_entity, bridges[1]);
	EXPECT_EQ(go_to_editor_item(10000), (int)bridges.size()) << "fewer: the last one found";

	// pylons: none on this map leaves the focus where it is
	editor.type = AITOOL_TYPE_PYLON;
	// Forgets the bridge reached last, so that the step begins with the first pylon.
	editor.step_entity = nullptr;
	const float focus_x = editor.focus_x;
	step_editor(1);
	if (pylons.empty())
		EXPECT_FLOAT_EQ(editor.focus_x, focus_x);
	else
		EXPECT_EQ(editor.step_entity, pylons[0]);
}

std::vector<bridge_file_record> read_bridges(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
	std::vector<bridge_file_record> records;
	std::string error;
	// EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
	// After a failure the caller gets whatever records were read.
	EXPECT_EQ(read_bridge_file(bytes.data(), bytes.size(), &records, &error), 1) << error;
	return records;
}

TEST_F(editor_installation, brdg_finds_the_generated_maps_own_bridges_and_asks_before_none_replace_them)
{
	// the editor reads the river network in its own run mode
	struct editor_run_mode
	{
		// Set for the life of the object, so the mode goes back to 0 even when an ASSERT leaves
		// the test early. It must be made before enter(), which loads the networks. It ends with
		// the test body, so TearDown already runs in mode 0.
		editor_run_mode() { command_line.command_line_run_mode = 1; }
		~editor_run_mode() { command_line.command_line_run_mode = 0; }
	} run_mode;
	enter("campaign\\campaign.CMP");
	const std::string file = root.path + "/common/maps/map1/route/bridge.dat";
	// Read before write_bridge_file() replaces the file, as this is what the search is compared
	// with.
	const std::vector<bridge_file_record> placed = read_bridges(file);
	ASSERT_GT(placed.size(), 20u) << "the generated map's bridges";
	ASSERT_FALSE(river_network.link_points.empty()) << "the rivers' network";

	const std::vector<bridge_file_record> found = find_editor_bridges();
	// Sizes must agree before the loop may index placed by found. The records are compared pair by
	// pair, so the order has to match too.
	ASSERT_EQ(found.size(), placed.size());
	for (std::size_t i = 0; i < found.size(); i++)
	{
		EXPECT_EQ(found[i].start_node, placed[i].start_node) << i;
		EXPECT_EQ(found[i].end_node, placed[i].end_node) << i;
		// the same crossing; the ends within a probe or two of the generator's
		for (const auto &ends : {std::make_pair(found[i].start, placed[i].start), std::make_pair(found[i].end, placed[i].end)})
			EXPECT_LT(std::hypot(ends.first.x - ends.second.x, ends.first.z - ends.second.z), 25.0f) << i;
	}
	// No key is queued: with bridges found the file is written without a question.
	ASSERT_EQ(write_bridge_file(), 1);
	EXPECT_EQ(read_bridges(file).size(), placed.size());

	// networks that cross nowhere: asked first; any key but Y keeps the file
	free_road_network();
	const std::vector<std::uint8_t> before = encode_bridge_file(read_bridges(file));
	// Empties the queue, so that the N queued next is the first key the question meets.
	initialise_events();
	queue_key_event(KEY_N, KEY_STATE_DOWN);
	EXPECT_EQ(write_bridge_file(), 0);
	EXPECT_EQ(get_number_of_pending_events(), 0) << "the question waited for the key";
	EXPECT_EQ(encode_bridge_file(read_bridges(file)), before);
	queue_key_event(KEY_Y, KEY_STATE_DOWN);
	EXPECT_EQ(write_bridge_file(), 1);
	EXPECT_TRUE(read_bridges(file).empty());
	// Leaves no key behind for whatever reads events next.
	initialise_events();
}

// A paletted picture of the given size, as the generator writes the map pictures.
void write_map_picture(const std::string &path, int width, int height)
{
	// Width and height are written low byte first: 640 becomes 128 and then 2, as 2 * 256 + 128 =
	// 640.
	std::vector<std::uint8_t> bytes = {0, 1, 1, 0, 0, 0, 1, 24, 0, 0, 0, 0, (std::uint8_t)width, (std::uint8_t)(width >> 8), (std::uint8_t)height,
		(std::uint8_t)(height >> 8), 8, 32};
	for (int i = 0; i < 256; i++)
		bytes.insert(bytes.end(), {(std::uint8_t)i, (std::uint8_t)(255 - i), (std::uint8_t)(i / 2)});
	// 640 is not a multiple of 251, so each row starts 138 further on in the cycle than the row
	// above and the picture is not plain stripes.
	for (int i = 0; i < width * height; i++)
		bytes.push_back((std::uint8_t)(i % 251));
	// The stream is a temporary that closes at the end of this statement, so the file is complete
	// when the function returns.
	std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
}

TEST_F(editor_installation, a_second_zone_with_a_smaller_picture_gets_its_own_scale)
{
	// the same land with pictures of half the size
	const std::string maps = root.path + "/common/maps";
	std::filesystem::copy(maps + "/map1", maps + "/map2", std::filesystem::copy_options::recursive);
	// Only the pictures differ between the zones. The land keeps its size, so half the pixels must
	// give twice the world units to a pixel.
	write_map_picture(maps + "/map2/graphics/size_3.tga", 640, 640);
	write_map_picture(maps + "/map2/graphics/height.tga", 640, 640);

	enter("campaign\\campaign.CMP", "map1");
	const float first = editor.world_units_per_pixel_x;
	EXPECT_EQ(editor.picture_width, 1280);
	EXPECT_NEAR(first, (maximum_map_x - minimum_map_x) / 1280.0f, 0.01f);
	quit_editor();
	enter("campaign\\campaign.CMP", "map2");
	EXPECT_EQ(editor.picture_width, 640);
	EXPECT_NEAR(editor.world_units_per_pixel_x, 2.0f * first, 0.01f);
	EXPECT_NEAR(editor.world_units_per_pixel_z, (maximum_map_z - minimum_map_z) / 640.0f, 0.01f);
	quit_editor();
	enter("campaign\\campaign.CMP", "map1");
	// Back in the first zone its own scale must return, with nothing kept from map2.
	EXPECT_NEAR(editor.world_units_per_pixel_x, first, 0.01f);
}

}  // namespace
