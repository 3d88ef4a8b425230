// The weapon loading screen in the world viewer's view (world_view.h): the player's
// gunship landed ahead of the eye, the camera's weapon loading shot, the screen's keys.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/convert_graphics_formats.h"
#include "engine/graphics/screens.h"
#include "engine/platform/paths.h"
#include "engine/system/timing.h"
#include "engine/ui/ui_font.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/system/en_world.h"
#include "source/global/comms_model.h"
#include "source/global_options.h"
#include "source/view3d/view3d_main.h"
#include "source/weapon_loading/weapon_loading.h"
#include "tools/worldview/world_view.h"

namespace
{
const camera_game_functions loading_camera_functions = {
	[] { return (int)CAMERA_VIEW_MODE_EXTERNAL; },
	[](int) { return 1; },
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	enter_weapon_loading,
	leave_weapon_loading,
	animate_weapon_loading_boards,
	hide_weapon_loading_sub_objects,
	refresh_weapon_loading_choices,
};

// The sheets of the screen's fonts, kept while the fonts are drawn from them.
std::vector<std::vector<char>> font_sheets;

// The fonts the screen's texts are drawn in, converted from the installation's artwork
// through a scratch file as the game's first run converts them.
void load_loading_fonts(void)
{
	initialise_ui_fonts();
	const struct
	{
		int font;
		const char *sheet;
	} fonts[] = {{0, "ARIAL22W"}, {24, "ADS11W"}, {25, "ADS11Y"}};
	const char *scratch = "worldview_font.rga";
	for (const auto &f : fonts)
	{
		const std::string source = std::string("GRAPHICS\\UI\\COMMON\\") + f.sheet + ".PSD";
		convert_and_dither_psd_to_rgb_alpha(source.c_str(), scratch);
		std::ifstream in(scratch, std::ios::binary);
		std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		std::remove(scratch);
		if (bytes.empty())
			continue;
		font_sheets.push_back(std::move(bytes));
		create_ui_font_from_file_data(font_sheets.back().data(), (std::int64_t)font_sheets.back().size(), f.font);
	}
}
}

void draw_world_view_weapon_loading_text(world_view &view)
{
	// the 16-bit picture as the screen the texts are drawn on
	screen picture = {};
	picture.width = view.width;
	picture.height = view.height;
	picture.locked = 1;
	picture.bytes_per_pixel = 2;
	picture.pitch = view.width * 2;
	picture.data = view.colour.data();
	screen *was = active_screen;
	active_screen = &picture;
	set_viewport(0.0f, 0.0f, (float)view.width - 1.0f, (float)view.height - 1.0f);
	draw_weapon_loading_text();
	active_screen = was;
}

bool place_world_view_weapon_loading(int gunship_type, int station, int steps)
{
	register_entity_type_master(overload_helicopter_functions, overload_helicopter_message_responses);
	register_entity_type_master(overload_camera_functions, overload_camera_message_responses);
	set_comms_model(COMMS_MODEL_SERVER);
	initialise_entity_system(num_map_sectors + 1024);
	create_local_only_entities(0);
	set_camera_game_functions(&loading_camera_functions);
	initialise_weapon_loading();
	load_loading_fonts();
	entity_comms_game.get_gunship_entity = get_gunship_entity;
	global_options.gunship_type = gunship_type;
	global_options.player_side = gunship_type == 0 ? 1 : 2;

	// the gunship stands on the ground 25 m ahead of the eye, facing it
	const vec3d eye = main_vp.position;
	const vec3d ahead = {main_vp.attitude[2][0], 0.0f, main_vp.attitude[2][2]};
	const float heading = std::atan2(ahead.x, ahead.z) + 3.14159265f;
	vec3d p = {eye.x + ahead.x * 25.0f, 0.0f, eye.z + ahead.z * 25.0f};
	p.y = std::fmax(get_terrain_elevation(p.x, p.z, nullptr), 0.0f);
	const int sub_type = get_gunship_type_sub_type(gunship_type);
	entity *gunship = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_SIDE, global_options.player_side, ENTITY_ATTR_INT_VALUE, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDED, ENTITY_ATTR_VEC3D,
		VEC3D_TYPE_POSITION, p.x, p.y, p.z, ENTITY_ATTR_ATTITUDE_ANGLES, heading, 0.0, 0.0, ENTITY_ATTR_END);
	p.y += get_local_entity_float_value(gunship, FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE);
	set_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &p);
	set_raw_gunship_entity(gunship);
	// the flight model fills the fuel gauge
	initialise_flight_dynamics(gunship);

	entity *camera = get_camera_entity();
	if (!camera)
		return false;
	notify_local_entity(SET_CAMERA_ACTION, camera, nullptr, (int)CAMERA_ACTION_WEAPON_LOADING);
	if (get_local_entity_int_value(camera, INT_TYPE_CAMERA_MODE) != CAMERA_MODE_WEAPON_LOADING)
		return false;
	// the player's keys: right to the station, down through its loads
	for (int s = 0; s < station; s++)
		select_next_weapon_loading_station();
	const int config = get_local_entity_int_value(gunship, INT_TYPE_WEAPON_CONFIG_TYPE);
	for (int k = 0; k < steps; k++)
		select_next_weapon_loading_choice();
	// what the boards say, since the picture has no text
	int count;
	const weapon_loading_station *stations = get_weapon_loading_stations(get_weapon_loading_gunship_type(), &count);
	std::printf("weapon configuration %d -> %d; station %d current\n", config, get_local_entity_int_value(gunship, INT_TYPE_WEAPON_CONFIG_TYPE),
		weapon_loading.current_station);
	for (int s = 0; s < count; s++)
	{
		const int weapon = stations[s].choices[stations[s].current_choice];
		std::printf("station %d: %s\n", s, weapon ? weapon_database[weapon].weapon_loading_list_name : "NONE");
	}
	// the shot swings round to the front of the gunship and the boards unfold
	for (int frame = 0; frame < 40; frame++)
	{
		set_delta_time(0.1f);
		update_camera(camera);
	}
	set_delta_time(0.0f);
	get_local_entity_vec3d(camera, VEC3D_TYPE_POSITION, &main_vp.position);
	get_local_entity_attitude_matrix(camera, main_vp.attitude);
	return true;
}

void remove_world_view_weapon_loading(void)
{
	leave_weapon_loading();
	if (current_flight_dynamics)
		deinitialise_flight_dynamics();
	set_raw_gunship_entity(nullptr);
	entity_comms_game.get_gunship_entity = nullptr;
	destroy_all_local_entities();
	deinitialise_entity_system();
	unregister_entity_type_masters();
	deinitialise_weapon_loading();
	set_camera_game_functions(nullptr);
	deinitialise_ui_fonts();
	font_sheets.clear();
}
