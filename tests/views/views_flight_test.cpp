// A scripted flight over the demo map through every kind of view: the player's gunship
// hovers over the map with the camera entity watching it; the view keys go through the
// event queue as the flight's would, each view is drawn by the views and read back from
// the display, and the pictures are kept (FX_TEST_DATA) and compared.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_translucent.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/display.h"
#include "engine/graphics/tga.h"
#include "engine/system/memory.h"
#include "engine/graphics/textures.h"
#include "engine/input/events.h"
#include "engine/input/joystick.h"
#include "engine/platform/paths.h"
#include "engine/platform/scan_codes.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/entity.h"
#include "source/entity/special/session/session.h"
#include "source/flight/flight.h"
#include "source/flight/screenshots.h"
#include "source/comms/comms.h"
#include "source/global/comms_model.h"
#include "source/global/game_state.h"
#include "source/options.h"
#include "source/ui_menu/front_end.h"
#include "source/update/update.h"
#include "tests/game/front_end_pictures.h"
#include "source/global/player_view.h"
#include "source/global_options.h"
#include "source/view3d/view3d_main.h"
#include "source/view3d/view3d_system.h"
#include "source/views/views.h"
#include "tests/support/demo_installation.h"
#include "tests/support/session_road.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"
#include "tools/terrain_preview/terrain_view.h"

namespace
{
struct picture
{
	std::vector<std::uint8_t> rgb;   // 640 x 480
};

struct ViewsFlight : ui_fixture
{
	temporary_folder root;
	current_folder_guard keep_folder;
	global_options_data kept_options;
	entity *gunship = nullptr;
	entity *camera = nullptr;

	void SetUp() override
	{
		ui_fixture::SetUp();
		// the overlays' fonts
		for (int font : {24, 25, 30, 31, 32})
			create_ui_font(font_sheet.data(), font);
		kept_options = global_options;
		set_global_options_defaults();
		global_options.gunship_type = 0;
		global_options.cyclic_input = 2;
		global_options.joystick_device_index = 0;
		set_fatal_errors_throw(true);
		install_views();
		// the camera reaches the views as the program's start-up lets it
		static const camera_game_functions camera_functions = {get_view_mode, set_view_mode, get_view_control_key_states, nullptr, nullptr, nullptr,
			nullptr, nullptr, nullptr, nullptr, nullptr};
		set_camera_game_functions(&camera_functions);
	}

	void TearDown() override
	{
		set_camera_game_functions(nullptr);
		set_player_view_functions(nullptr);
		set_main_3d_view_functions(nullptr);
		set_flight_view_functions(nullptr);
		global_options = kept_options;
		ui_fixture::TearDown();
	}

	bool start_world(void)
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
		// Free Flight's first campaign, the world the session screen's start makes
		if (!choose_first_new_campaign(GAME_TYPE_FREE_FLIGHT) || !start_chosen_campaign())
			return false;
		camera = get_camera_entity();
		// the views see only what the tests put before them: the campaign's own entities
		// leave the camera's view list
		while (entity *en = camera ? get_local_entity_first_child(camera, LIST_TYPE_VIEW) : nullptr)
			delete_local_entity_from_parents_child_list(en, LIST_TYPE_VIEW);
		return camera != nullptr;
	}

	void stop_world(void)
	{
		stop_campaign_world();
		forget_chosen_campaign();
		stop_flight_3d_device();
		platform_set_installation_root(nullptr);
	}

	// The Falxon hovering 60 m over the map's middle, heading north.
	void place_gunship(void)
	{
		const float x = terrain_3d_map.maximum_x * 0.5f, z = terrain_3d_map.maximum_z * 0.5f;
		const float y = std::fmax(get_terrain_elevation(x, z, nullptr), 0.0f) + 60.0f;
		gunship = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, AIRCRAFT_AH64D_FALXON_LONGBOW,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING, ENTITY_ATTR_VEC3D,
			VEC3D_TYPE_POSITION, (double)x, (double)y, (double)z, ENTITY_ATTR_ATTITUDE_ANGLES, 0.0, 0.0, 0.0, ENTITY_ATTR_END);
		set_local_entity_float_value(gunship, FLOAT_TYPE_MAIN_ROTOR_RPM, 100.0f);
		set_local_entity_float_value(gunship, FLOAT_TYPE_TAIL_ROTOR_RPM, 100.0f);
		set_raw_gunship_entity(gunship);
	}

	// A key pressed and released through the event queue, with a modifier key held.
	void press(int key, int modifier_key = -1)
	{
		if (modifier_key >= 0)
			queue_key_event(modifier_key, KEY_STATE_DOWN);
		queue_key_event(key, KEY_STATE_DOWN);
		queue_key_event(key, KEY_STATE_UP);
		if (modifier_key >= 0)
			queue_key_event(modifier_key, KEY_STATE_UP);
		process_events();
	}

	// Frames of the flight's views at 1/30 s, the last one read back.
	picture fly(int frames)
	{
		picture p;
		set_delta_time(1.0f / 30.0f);
		for (int i = 0; i < frames; i++)
		{
			if (camera)
				update_camera(camera);
			update_view();
			clear_local_entities_drawn_flags();
			draw_view();
		}
		const display_surface *s = ddraw.render_surface;
		std::vector<std::uint16_t> pixels((size_t)s->width * s->height);
		for (int y = 0; y < s->height; y++)
			std::memcpy(&pixels[(size_t)y * s->width], reinterpret_cast<const std::uint8_t *>(s->pixels) + (size_t)y * s->pitch, (size_t)s->width * 2);
		p.rgb = get_rgb_of_565_pixels(pixels);
		return p;
	}

	void keep(const picture &p, const char *name)
	{
		const char *folder = std::getenv("FX_TEST_DATA");
		write_rgb_png(std::string(folder ? folder : ".") + "/views_" + name + ".png", 640, 480, p.rgb);
	}
};

// Mean absolute difference of two pictures per channel.
double difference(const picture &a, const picture &b)
{
	double sum = 0.0;
	for (size_t i = 0; i < a.rgb.size(); i++)
		sum += std::abs((int)a.rgb[i] - (int)b.rgb[i]);
	return sum / (double)a.rgb.size();
}

double ground_share(const picture &p)
{
	// sky is bluer than it is red or green; ground is not
	int ground = 0;
	for (size_t i = 0; i < p.rgb.size(); i += 3)
		ground += p.rgb[i + 2] <= p.rgb[i + 1];
	return ground / (double)(p.rgb.size() / 3);
}
}

TEST_F(ViewsFlight, EveryKindOfViewIsDrawnFromItsOwnEye)
{
	ASSERT_TRUE(start_world());
	push_empty_event_set();

	// nothing to view: the fixed view drifts over the map
	initialise_views();
	EXPECT_EQ(get_view_mode(), VIEW_MODE_FIXED);
	const picture fixed = fly(3);
	keep(fixed, "fixed");
	const vec3d fixed_eye = main_vp.position;
	EXPECT_NEAR(fixed_eye.y, get_terrain_elevation(fixed_eye.x, fixed_eye.z, nullptr) + 50.0f, 1.0f) << "50 m over the ground";
	const picture fixed_later = fly(30);
	EXPECT_NEAR(std::hypot(main_vp.position.x - fixed_eye.x, main_vp.position.z - fixed_eye.z), 55.5556f * std::sqrt(2.0f), 2.0f) << "a second's drift";
	deinitialise_views();

	// the gunship: the flight starts in the cockpit, level and ahead
	place_gunship();
	ASSERT_NE(get_local_entity_first_child(camera, LIST_TYPE_VIEW), nullptr) << "the gunship joined the camera's view list";
	initialise_views();
	EXPECT_EQ(get_view_mode(), 17);
	const picture ahead = fly(3);
	keep(ahead, "f1_level_ahead");
	vec3d position;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &position);
	EXPECT_NEAR(main_vp.position.y, position.y - 1.2705f, 0.01f) << "the pilot's eye";

	press(KEY_F2);
	EXPECT_EQ(get_view_mode(), 24);
	const picture down = fly(2);
	keep(down, "f2_down_20");
	EXPECT_GT(ground_share(down), ground_share(ahead) + 0.05) << "looking down shows more ground";

	press(KEY_F3);
	EXPECT_EQ(get_view_mode(), 28) << "the Falxon's left MFD";
	press(KEY_F3);
	EXPECT_EQ(get_view_mode(), 24);
	press(KEY_F4);
	EXPECT_EQ(get_view_mode(), 29) << "the Falxon's right MFD";
	press(KEY_F1);
	EXPECT_EQ(get_view_mode(), 17);

	// Alt+Left held turns the head left in the virtual cockpit
	queue_key_event(KEY_LEFT_ALT, KEY_STATE_DOWN);
	queue_key_event(KEY_LEFT_ARROW, KEY_STATE_DOWN);
	process_events();
	EXPECT_EQ(get_view_mode(), VIEW_MODE_VIRTUAL_COCKPIT);
	const picture left = fly(15);
	keep(left, "alt_left_head_turned");
	EXPECT_NEAR(view.head_heading, 0.5f * 2.3561945f, 0.05f) << "half a second of turning";
	EXPECT_LT(main_vp.attitude[2][0], -0.5f) << "the eye looks west";
	EXPECT_GT(difference(left, ahead), 10.0) << "another part of the world";
	queue_key_event(KEY_LEFT_ARROW, KEY_STATE_UP);
	queue_key_event(KEY_LEFT_ALT, KEY_STATE_UP);
	process_events();
	EXPECT_EQ(get_view_mode(), 15) << "released: the nearest panel, 60 degrees left";

	// the joystick hat pressed up: the virtual cockpit, the head turns up
	set_view_mode(17);
	// (the joystick as the flight's poll leaves it: its hat in hundredths of degrees)
	number_of_joystick_devices = 1;
	joystick_devices[0].flags = JOYSTICK_HAS_POV;
	joystick_devices[0].current_state.pov[0] = 0;   // up
	fly(1);
	EXPECT_EQ(get_view_mode(), VIEW_MODE_VIRTUAL_COCKPIT);
	const picture up = fly(10);
	keep(up, "hat_up");
	EXPECT_GT(view.head_pitch, 0.6f);
	EXPECT_LT(ground_share(up), ground_share(ahead) - 0.05) << "looking up shows more sky";
	joystick_devices[0].current_state.pov[0] = 0xFFFF;
	fly(1);
	EXPECT_EQ(view.mode, 3) << "released: 40 degrees up, ahead";
	joystick_devices[0] = {};
	number_of_joystick_devices = 0;

	// the camera's actions through F5..F11 show the gunship from outside
	press(KEY_F9);
	EXPECT_EQ(get_view_mode(), VIEW_MODE_EXTERNAL);
	EXPECT_EQ(get_local_entity_int_value(camera, INT_TYPE_CAMERA_MODE), CAMERA_MODE_CHASE);
	EXPECT_EQ(get_view_inside_cockpit(), 0);
	const picture chase = fly(10);
	keep(chase, "f9_chase");
	vec3d camera_position;
	get_local_entity_vec3d(camera, VEC3D_TYPE_POSITION, &camera_position);
	EXPECT_FLOAT_EQ(main_vp.position.x, camera_position.x) << "drawn from the camera";
	EXPECT_GT(difference(chase, ahead), 10.0);

	press(KEY_F10);
	EXPECT_EQ(get_local_entity_int_value(camera, INT_TYPE_CAMERA_MODE), CAMERA_MODE_FLY_BY);
	const picture fly_by = fly(10);
	keep(fly_by, "f10_fly_by");
	EXPECT_GT(difference(fly_by, chase), 5.0);

	press(KEY_F10, KEY_LEFT_SHIFT);
	EXPECT_EQ(get_local_entity_int_value(camera, INT_TYPE_CAMERA_MODE), CAMERA_MODE_DROP);
	press(KEY_F11, KEY_LEFT_SHIFT);
	EXPECT_EQ(get_local_entity_int_value(camera, INT_TYPE_CAMERA_MODE), CAMERA_MODE_CINEMATIC);
	const picture cinematic = fly(10);
	keep(cinematic, "f11_cinematic");
	press(KEY_F11);
	EXPECT_EQ(get_camera_auto_edit(camera), 1);
	press(KEY_F5);
	EXPECT_EQ(get_external_view_entity(), gunship) << "F5 views the player";
	EXPECT_EQ(get_view_mode(), VIEW_MODE_EXTERNAL);

	// back in the cockpit with F1
	press(KEY_F1);
	EXPECT_EQ(get_view_mode(), 17);
	const picture again = fly(2);
	EXPECT_LT(difference(again, ahead), 3.0) << "the same view as at the start";

	deinitialise_views();
	stop_world();
}

namespace
{
int captured_frames;

void give_the_player_no_gunship(void)
{
	set_local_entity_int_value(session_entity, INT_TYPE_AUTO_ASSIGN_GUNSHIP, 0);
}

int view_mode_in_flight;
vec3d eye_in_flight;

void end_after_six_frames(void)
{
	view_mode_in_flight = get_view_mode();
	eye_in_flight = main_vp.position;
	if (++captured_frames >= 6)
		flight_exit_flag = 1;
}
}

// The flight screen's loop runs the views the start-up installed: with nothing to view
// it shows the fixed view, and with frame capture on every frame becomes a picture.
TEST_F(ViewsFlight, TheFlightLoopDrawsTheViewsAndCapturesEachFrame)
{
	ASSERT_TRUE(start_world());
	std::filesystem::create_directories("SCRNSHOT/LARGE");
	std::filesystem::create_directories("SCRNSHOT/SMALL");
	platform_clear_path_cache();
	fake_front_end_pictures pictures;
	pictures.put({{GRAPHICS_FOLDER_UI_FALXON, "LOADING"}, {GRAPHICS_FOLDER_UI_DRASK, "LOADING"}});
	initialise_comms();
	set_comms_model(COMMS_MODEL_SERVER);
	command_line.command_line_max_frame_rate = 1000;
	create_flight_screen();
	// the player takes no gunship: nothing for the views to follow
	set_flight_start_function(give_the_player_no_gunship);
	captured_frames = 0;
	register_update_function(end_after_six_frames, 0.0f, 0.0f);
	screenshots = {};
	toggle_frame_capture();

	push_empty_event_set();
	gametype = GAME_TYPE_FREE_FLIGHT;
	push_ui_screen(flight_screen);

	toggle_frame_capture();
	unregister_update_function(end_after_six_frames);
	EXPECT_EQ(view_mode_in_flight, VIEW_MODE_FIXED);
	// (the views' update follows the update functions in a pass: a frame's drift apart)
	EXPECT_NEAR(eye_in_flight.x, view.fixed_position.x, 5.0f) << "the loop drew the fixed view";
	// one picture a frame, each a little further along the drift
	EXPECT_EQ(screenshots.number, 6);
	std::vector<std::vector<unsigned char>> frames;
	for (int n = 0; n < 6; n++)
	{
		char name[64];
		std::snprintf(name, sizeof name, "SCRNSHOT\\LARGE\\IMAGE%03d.TGA", n);
		int width = 0, height = 0, bits = 0;
		unsigned char *bytes = load_tga_file(name, &width, &height, &bits);
		ASSERT_NE(bytes, nullptr) << name;
		EXPECT_EQ(width, 640);
		frames.emplace_back(bytes, bytes + 640 * 480 * 3);
		free_memory(bytes);
		EXPECT_TRUE(std::filesystem::exists(std::string("SCRNSHOT/SMALL/IMAGE00") + std::to_string(n) + ".TGA"));
	}
	long changed = 0;
	for (size_t i = 0; i < frames[0].size(); i++)
		changed += frames[0][i] != frames[5][i];
	EXPECT_GT(changed, 10000) << "the view moved between the first and the last";
	screenshots = {};

	set_flight_start_function(nullptr);
	pictures.take_away();
	deinitialise_comms();
	command_line.command_line_max_frame_rate = 30;
	gametype = GAME_TYPE_INVALID;
	stop_world();
}
