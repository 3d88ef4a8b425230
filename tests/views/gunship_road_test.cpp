// The road into a flight over the demo map by the mouse: Free Flight on the game type
// screen, the Falxon on the gunship screen, and the flight opens with the player in the
// cockpit of a Falxon standing on the ground with its engines off, its avionics up. The
// engine key and the collective lift it off; Ctrl+Q and Y end the flight, which leaves
// no gunship, key set, session or buffer behind. The pictures are kept (FX_TEST_DATA).

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_translucent.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/display.h"
#include "engine/graphics/textures.h"
#include "engine/input/events.h"
#include "engine/platform/paths.h"
#include "engine/platform/scan_codes.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/avionics/avionics.h"
#include "source/comms/comms.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/session/session.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/entity.h"
#include "source/flight/flight.h"
#include "source/flight/game_exit.h"
#include "source/global/avionics_access.h"
#include "source/global/comms_model.h"
#include "source/global/game_state.h"
#include "source/global/player_view.h"
#include "source/global_options.h"
#include "source/options.h"
#include "source/ui_menu/front_end.h"
#include "source/ui_menu/gunship_screen.h"
#include "source/ui_menu/session_list.h"
#include "source/update/update.h"
#include "source/view3d/view3d_main.h"
#include "source/view3d/view3d_system.h"
#include "source/views/views.h"
#include "tests/game/front_end_pictures.h"
#include "tests/support/demo_installation.h"
#include "tests/support/session_road.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"
#include "tools/terrain_preview/terrain_view.h"

namespace
{
// What the flight saw, by the simulation update.
struct road_flight
{
	entity *flown;              // the player's gunship at the first update
	int flown_sub_type, flown_side;
	int view_mode, avionics_up, landed, engines_off_at_entry, display_mode;
	int task_type, task_waypoints;   // the free flight's own task
	float time, ground, highest;
	int phase;
	std::vector<std::uint8_t> cockpit, climbing;   // 640 x 480 rgb
} road;

std::vector<std::uint8_t> read_display(void)
{
	const display_surface *s = ddraw.render_surface;
	std::vector<std::uint16_t> pixels((size_t)s->width * s->height);
	for (int y = 0; y < s->height; y++)
		std::memcpy(&pixels[(size_t)y * s->width], reinterpret_cast<const std::uint8_t *>(s->pixels) + (size_t)y * s->pitch, (size_t)s->width * 2);
	return get_rgb_of_565_pixels(pixels);
}

void press_key(int key, int modifier_key = -1)
{
	if (modifier_key >= 0)
		queue_key_event(modifier_key, KEY_STATE_DOWN);
	queue_key_event(key, KEY_STATE_DOWN);
	queue_key_event(key, KEY_STATE_UP);
	if (modifier_key >= 0)
		queue_key_event(modifier_key, KEY_STATE_UP);
}

float gunship_height(void)
{
	vec3d p;
	get_local_entity_vec3d(road.flown, VEC3D_TYPE_POSITION, &p);
	return p.y;
}

// The pilot, once a simulation update: engines on, after 8 s of spin-up the collective
// key held up, and out through the game exit once it climbs.
void pilot(void)
{
	if (road.phase == 0)
	{
		road.flown = get_gunship_entity();
		road.view_mode = get_view_mode();
		road.avionics_up = avionics_initialised;
		road.display_mode = flight_display_mode;
		if (!road.flown || !current_flight_dynamics)
		{
			flight_exit_flag = 1;
			return;
		}
		road.landed = get_local_entity_int_value(road.flown, INT_TYPE_LANDED);
		road.flown_sub_type = get_local_entity_int_value(road.flown, INT_TYPE_ENTITY_SUB_TYPE);
		road.flown_side = get_local_entity_int_value(road.flown, INT_TYPE_SIDE);
		road.engines_off_at_entry = (current_flight_dynamics->flags & DYNAMICS_FLAG_ENGINES_SHUT_DOWN) != 0;
		entity *group = get_local_entity_parent(road.flown, LIST_TYPE_MEMBER);
		entity *task = group ? get_local_group_primary_task(group) : nullptr;
		road.task_type = task ? get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE) : -1;
		for (entity *w = task ? get_local_entity_first_child(task, LIST_TYPE_WAYPOINT) : nullptr; w; w = get_local_entity_child_succ(w, LIST_TYPE_WAYPOINT))
			road.task_waypoints++;
		road.ground = road.highest = gunship_height();
		press_key(KEY_R);
		set_time_acceleration(4);
		road.phase = 1;
		return;
	}
	road.time += delta_time;
	road.highest = std::fmax(road.highest, gunship_height());
	switch (road.phase)
	{
		case 1:
			if (road.time > 0.5f && road.cockpit.empty())
				road.cockpit = read_display();
			// the world runs four times as fast while the rotor spins up
			if (get_time_acceleration() != 4)
				set_time_acceleration(4);
			if (road.time >= 8.0f)
			{
				queue_key_event(KEY_Q, KEY_STATE_DOWN);   // the collective up, held
				road.phase = 2;
			}
			break;
		case 2:
			if (current_flight_dynamics && current_flight_dynamics->collective.value >= 95.0f)
			{
				queue_key_event(KEY_Q, KEY_STATE_UP);
				road.phase = 3;
			}
			break;
		case 3:
			if (road.highest > road.ground + 20.0f)
			{
				road.climbing = read_display();
				press_key(KEY_Q, KEY_LEFT_CONTROL);
				road.phase = 4;
			}
			break;
		case 4:
			press_key(KEY_Y);
			road.phase = 5;
			break;
		default:
			break;
	}
	// a flight that went wrong ends anyway
	if (road.time > 40.0f)
		flight_exit_flag = 1;
}

// The pilot takes the controls once the flight has started.
void take_the_controls(void)
{
	register_update_function(pilot, 0.0f, 0.0f);
}

struct GunshipRoad : ui_fixture
{
	temporary_folder root;
	current_folder_guard keep_folder;
	global_options_data kept_options;
	fake_front_end_pictures pictures;

	void SetUp() override
	{
		ui_fixture::SetUp();
		for (int font : {24, 25, 30, 31, 32, 34})
			create_ui_font(font_sheet.data(), font);
		create_ui_font(highlighted_font_sheet.data(), 29);
		create_ui_font(highlighted_font_sheet.data(), 7);
		kept_options = global_options;
		set_global_options_defaults();
		global_options.gunship_type = 1;   // the last flight's; the Falxon is chosen now
		set_fatal_errors_throw(true);
		pictures.put({{GRAPHICS_FOLDER_UI_FALXON, "PLAN_BU"}, {GRAPHICS_FOLDER_UI_FALXON, "PLAN_BS"}, {GRAPHICS_FOLDER_UI_FALXON, "GUNSHIP"},
			{GRAPHICS_FOLDER_UI_FALXON, "GUNSHPAU"}, {GRAPHICS_FOLDER_UI_FALXON, "GUNSHP_A"}, {GRAPHICS_FOLDER_UI_FALXON, "GUNSHPHU"},
			{GRAPHICS_FOLDER_UI_FALXON, "GUNSHP_H"}, {GRAPHICS_FOLDER_UI_FALXON, "LOADING"}, {GRAPHICS_FOLDER_UI_DRASK, "LOADING"},
			{GRAPHICS_FOLDER_UI_FALXON, "DEMO"}, {GRAPHICS_FOLDER_UI_COMMON, "AVAILGD"}, {GRAPHICS_FOLDER_UI_COMMON, "UA_V"}});
		install_views();
		install_avionics();
		install_dynamics_functions();
		initialise_game_exit();
		static const camera_game_functions camera_functions = {get_view_mode, set_view_mode, get_view_control_key_states, nullptr, nullptr, nullptr,
			nullptr, nullptr, nullptr, nullptr, nullptr};
		set_camera_game_functions(&camera_functions);
		initialise_comms();
		command_line.command_line_max_frame_rate = 1000;
		// every update a thirtieth of a second, however fast the frames are drawn
		set_fixed_frame_rate(30.0f);
		create_game_type_screen();
		create_gunship_screen();
		create_flight_screen();
		set_flight_start_function(take_the_controls);
		road = {};
	}

	void TearDown() override
	{
		unregister_update_function(pilot);
		set_flight_start_function(nullptr);
		forget_chosen_campaign();
		set_camera_game_functions(nullptr);
		set_player_view_functions(nullptr);
		set_main_3d_view_functions(nullptr);
		set_flight_view_functions(nullptr);
		set_avionics_access_functions(nullptr);
		deinitialise_comms();
		command_line.command_line_max_frame_rate = 30;
		clear_fixed_frame_rate();
		gametype = GAME_TYPE_INVALID;
		global_options = kept_options;
		pictures.take_away();
		ui_fixture::TearDown();
	}

	bool start_installation(void)
	{
		std::string error;
		if (!copy_demo_installation(root.path, {"textures", "objects", "horizon", "stars", "displacement maps", "terrain", "formations", "campaign files"}, &error))
		{
			ADD_FAILURE() << error;
			return false;
		}
		if (chdir((root.path + "/fxdrask").c_str()) != 0)
			return false;
		platform_set_installation_root(root.path.c_str());
		if (!start_flight_3d_device())
			return false;
		install_campaign_modules();
		initialise_entity_system(102400);
		return true;
	}

	void stop_installation(void)
	{
		stop_campaign_world();
		stop_flight_3d_device();
		platform_set_installation_root(nullptr);
	}

	void click_at(int x, int y)
	{
		press(x, y);
		release(x, y);
	}

	void keep(const std::vector<std::uint8_t> &rgb, const char *name)
	{
		const char *folder = std::getenv("FX_TEST_DATA");
		if (rgb.size() == 640u * 480u * 3u)
			write_rgb_png(std::string(folder ? folder : ".") + "/road_" + name + ".png", 640, 480, rgb);
	}
};
}

TEST_F(GunshipRoad, FreeFlightAndTheFalxonOpenTheCockpitOnTheGroundAndCtrlQYLeadsBack)
{
	ASSERT_TRUE(start_installation());
	push_empty_event_set();
	push_ui_screen(game_type_screen);
	// Free Flight's first campaign chosen, as the session screen's start leaves it
	ASSERT_NE(choose_first_new_campaign(GAME_TYPE_FREE_FLIGHT), nullptr);
	load_chosen_campaign_terrain();
	push_gunship_screen();
	ASSERT_EQ(get_ui_top_screen(), gunship_screen);
	EXPECT_EQ(global_options.player_side, 2) << "the stored Drask's side until a choice";
	click_at(90 + 94, 215 + 24);   // the Falxon: the whole flight runs inside this click

	keep(road.cockpit, "cockpit");
	keep(road.climbing, "climbing");
	EXPECT_EQ(global_options.gunship_type, 0);
	EXPECT_EQ(global_options.player_side, 1);
	ASSERT_NE(road.flown, nullptr) << "the campaign gave the player a gunship";
	EXPECT_EQ(road.flown_sub_type, AIRCRAFT_AH64D_FALXON_LONGBOW);
	EXPECT_EQ(road.flown_side, 1);
	EXPECT_EQ(road.view_mode, VIEW_MODE_COCKPIT_PANEL_LEVEL_AHEAD);
	EXPECT_EQ(road.display_mode, FLIGHT_DISPLAY_MODE_3D_VIEW);
	EXPECT_EQ(road.avionics_up, 1);
	EXPECT_EQ(road.landed, 1) << "on the ground";
	EXPECT_EQ(road.engines_off_at_entry, 1);
	// the free flight's own task with its route: here no planner chose a base, so the
	// gunship was found on the update list and its task is a visit (the program's road,
	// from the planner's base, gives recon: the e2e road checks that one)
	EXPECT_EQ(road.task_type, TASK_VISIT);
	EXPECT_GE(road.task_waypoints, 1);
	EXPECT_GT(road.highest, road.ground + 20.0f) << "the collective lifted it off";
	EXPECT_EQ(road.phase, 5) << "left through Ctrl+Q and Y";

	// every exit step done
	EXPECT_EQ(get_ui_top_screen(), game_type_screen);
	EXPECT_EQ(get_gunship_entity(), nullptr);
	EXPECT_EQ(avionics_initialised, 0);
	EXPECT_EQ(session_entity, nullptr) << "the session's world left";
	EXPECT_EQ(game_status, GAME_STATUS_UNINITIALISED);
	EXPECT_EQ(get_number_of_event_sets(), 1) << "the flight's key sets are gone";
	EXPECT_EQ(get_current_session(), nullptr) << "the session left";
	EXPECT_EQ(ddraw.width, 640);

	stop_installation();
}
