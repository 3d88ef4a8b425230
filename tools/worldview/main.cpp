// worldview: the game's world from a viewpoint over the first map, drawn by the game's own
// 3D start-up, main view and 3D device into a PNG.
//
// worldview ROOT OUT.png X Y Z HEADING PITCH HOURS WEATHER [WIDTH HEIGHT] [--trace FILE] [--weapons | --effects SECONDS]
//   X and Z as fractions of the map (0..1), Y above the ground, angles in degrees, the
//   time of day in hours, the weather 1 dry, 2 light rain, 3 heavy rain, 4 snow; with
//   --trace the frame is also recorded as a frame trace into FILE; with --weapons a missile,
//   a rocket and a stream of gun rounds fly in front of the eye; with --effects a battle runs
//   that many seconds in front of it (a large explosion with debris, fire and smoke, a
//   burning wreck's smoke column, a missile's trail, the smoke blown by a breeze); with
//   --helicopters RPM the player's gunship hovers 30 m ahead with its rotor at RPM percent
//   and an AI helicopter flies beyond it; with --weapon-loading TYPE STATION STEPS the player's
//   gunship of the type (0 western, 1 eastern) stands 25 m ahead and the picture is the
//   camera's weapon loading shot, after the screen's keys picked the station and stepped
//   its load that many times; with --jets a jet runs for its take-off 60 m ahead with
//   its afterburner lit and another cruises beyond it.
//   With --bridges the bridges of the map's bridge file stand where its roads cross rivers.
//   With --vehicles SECONDS a convoy stands on the road nearest ahead with an air defence site
//   beside it, and a frigate sails on the sea ahead for SECONDS before the picture.
//   With --campaign GAMETYPE the game type's campaign file of the map is loaded as a
//   session's start loads it (1 free flight, 3 campaign, 5 demo, 6 multiplayer), and its
//   keysites, towns and bridges are listed with their places on the standard output.
//   With --drask-panel PANEL the player's Drask is at the eye and its cockpit panel PANEL
//   (0..27, 30, 31) stands over the picture, its CRT on the FLIR page; --lamps lights every
//   lamp, --no-cockpit-graphics draws the overlays a player without panels sees.
//   With --drask-eo SYSTEM the player's Drask is at the eye and its CRT shows the EO page
//   of the system (3 FLIR, 6 LLLTV) large in the middle of the picture.
// worldview ROOT FOLDER fixed [WIDTH HEIGHT] [--trace]
//   the fixed viewpoints, one picture each (NAME.png); with --trace also one frame trace
//   each (NAME.trace) for the rasterizer's benchmark and tests.
// worldview ROOT FOLDER structures [WIDTH HEIGHT]
//   the world with its fixed entities: the map's power lines and, placed by the viewer
//   until the campaign files do, a town, an airbase and a bridge; a low view of each
//   (town.png, base.png, power_line.png, bridge.png), then after a hit on each the
//   same views again (NAME_hit.png).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/platform/paths.h"
#include "engine/system/fatal.h"
#include "tools/terrain_preview/terrain_view.h"
#include "tools/worldview/world_fixed.h"
#include "tools/worldview/world_view.h"
#include "tools/worldview/world_effects.h"
#include "tools/worldview/world_weapons.h"

namespace
{
int usage(void)
{
	std::fprintf(stderr, "usage: worldview ROOT OUT.png X Y Z HEADING PITCH HOURS WEATHER [WIDTH HEIGHT] [--trace FILE] [--weapons | --effects SECONDS]\n"
		"       worldview ROOT FOLDER fixed [WIDTH HEIGHT] [--trace]\n"
		"       worldview ROOT FOLDER structures [WIDTH HEIGHT]\n"
		"       (a single view also takes --helicopters RPM, --jets, --vehicles SECONDS or\n"
		"       --weapon-loading TYPE STATION STEPS, --campaign GAMETYPE, --drask-eo SYSTEM or\n"
		"       --drask-panel PANEL [--lamps] [--no-cockpit-graphics])\n");
	return 2;
}

float helicopter_rotor_rpm = -1.0f;   // below 0: no helicopters
int loading_gunship_type = -1;         // below 0: no weapon loading screen
int loading_station, loading_steps;
bool jets = false;
bool bridges = false;
float vehicle_seconds = -1.0f;        // below 0: no vehicles
int campaign_game_type = -1;          // below 0: no campaign
int drask_eo_system = -1;             // below 0: no Drask CRT
int drask_panel = -1;                 // below 0: no Drask cockpit panel
int drask_lamps = 0, drask_graphics = 1;

// The picture, and the trace when one is asked for; false (said on stderr) on failure.
bool draw_eye(world_view &view, const world_eye &eye, const std::string &picture, const std::string &trace)
{
	set_world_view_eye(eye);
	if (loading_gunship_type >= 0 && !place_world_view_weapon_loading(loading_gunship_type, loading_station, loading_steps))
	{
		std::fprintf(stderr, "worldview: no weapon loading shot\n");
		return false;
	}
	if (helicopter_rotor_rpm >= 0.0f)
		place_world_view_helicopters(helicopter_rotor_rpm);
	if (campaign_game_type >= 0 && !place_world_view_campaign(campaign_game_type, true))
		std::fprintf(stderr, "worldview: no campaign of game type %d\n", campaign_game_type);
	if (bridges && place_world_view_bridges() == 0)
		std::fprintf(stderr, "worldview: the map has no bridges\n");
	if (jets)
		place_world_view_jets();
	if (drask_eo_system >= 0 && !place_world_view_drask_mfd(drask_eo_system, eye.weather))
	{
		std::fprintf(stderr, "worldview: no EO page for system %d\n", drask_eo_system);
		return false;
	}
	if (drask_panel >= 0 && !place_world_view_drask_cockpit(eye.weather))
		return false;
	if (vehicle_seconds >= 0.0f && !place_world_view_vehicles(vehicle_seconds))
		std::fprintf(stderr, "worldview: no road or sea ahead for the vehicles\n");
	draw_world_view(view);   // the first frame settles what the start-up left lazy
	advance_world_view_time(1.0f / 30.0f);   // and the rain falls for a frame
	if (helicopter_rotor_rpm >= 0.0f)
		turn_world_view_helicopter_rotors(1.0f / 30.0f);
	if (trace.empty())
	{
		draw_world_view(view);
		if (loading_gunship_type >= 0)
			draw_world_view_weapon_loading_text(view);
		if (drask_eo_system >= 0)
			draw_world_view_drask_mfd(view);
		if (drask_panel >= 0)
			draw_world_view_drask_cockpit(view, drask_panel, drask_lamps, drask_graphics);
	}
	else if (!record_world_view_trace(view, trace.c_str()))
	{
		std::fprintf(stderr, "worldview: cannot write the trace %s\n", trace.c_str());
		return false;
	}
	write_rgb_png(picture, view.width, view.height, get_world_view_rgb(view));
	return true;
}

// The fixed entities' views, before and after the hits.
bool draw_structures(world_view &view, const std::string &folder)
{
	if (!open_world_fixed_entities(20000))
	{
		std::fprintf(stderr, "worldview: the map has no power lines\n");
		return false;
	}
	world_fixed_scene scene = {};
	place_world_fixed_scene(&scene);
	bool drawn = true;
	for (const char *suffix : {"", "_hit"})
	{
		for (int part = 0; part < 4; part++)
			drawn = draw_eye(view, get_world_fixed_eye(&scene, part), folder + "/" + world_fixed_part_names[part] + suffix + ".png", "") && drawn;
		if (!*suffix)
		{
			hit_world_fixed_scene(&scene);
			for (int i = 0; i < 30; i++)   // the broken bridge's pieces fall
				update_world_fixed_entities(0.1f);
		}
	}
	close_world_fixed_entities();
	return drawn;
}

// Outputs are named from where the tool was started; it works in the installation.
std::string from_start(const std::string &path)
{
	if (path.empty() || path[0] == '/')
		return path;
	char here[4096];
	return getcwd(here, sizeof here) ? std::string(here) + "/" + path : path;
}
}

int main(int argc, char **argv)
{
	std::vector<std::string> args;
	std::string trace;
	bool traces = false, weapons = false;
	float effects = -1.0f;
	for (int i = 1; i < argc; i++)
		if (!std::strcmp(argv[i], "--weapons"))
			weapons = true;
		else if (!std::strcmp(argv[i], "--bridges"))
			bridges = true;
		else if (!std::strcmp(argv[i], "--jets"))
			jets = true;
		else if (!std::strcmp(argv[i], "--helicopters") && i + 1 < argc)
			helicopter_rotor_rpm = (float)std::atof(argv[++i]);
		else if (!std::strcmp(argv[i], "--weapon-loading") && i + 3 < argc)
		{
			loading_gunship_type = std::atoi(argv[++i]) ? 1 : 0;
			loading_station = std::atoi(argv[++i]);
			loading_steps = std::atoi(argv[++i]);
		}
		else if (!std::strcmp(argv[i], "--vehicles") && i + 1 < argc)
			vehicle_seconds = (float)std::atof(argv[++i]);
		else if (!std::strcmp(argv[i], "--drask-panel") && i + 1 < argc)
			drask_panel = std::atoi(argv[++i]);
		else if (!std::strcmp(argv[i], "--lamps"))
			drask_lamps = 1;
		else if (!std::strcmp(argv[i], "--no-cockpit-graphics"))
			drask_graphics = 0;
		else if (!std::strcmp(argv[i], "--drask-eo") && i + 1 < argc)
			drask_eo_system = std::atoi(argv[++i]);
		else if (!std::strcmp(argv[i], "--campaign") && i + 1 < argc)
			campaign_game_type = std::atoi(argv[++i]);
		else if (!std::strcmp(argv[i], "--effects") && i + 1 < argc)
			effects = (float)std::atof(argv[++i]);
		else if (!std::strcmp(argv[i], "--trace"))
		{
			traces = true;
			if (i + 1 < argc && argv[i + 1][0] != '-')
				trace = argv[++i];
		}
		else
			args.push_back(argv[i]);
	if (args.size() < 3)
		return usage();
	const bool structures = args[2] == "structures";
	const bool fixed = args[2] == "fixed" || structures;
	const size_t size_at = fixed ? 3 : 9;
	if ((!fixed && args.size() < 9) || (args.size() != size_at && args.size() != size_at + 2))
		return usage();
	if (structures && traces)
		return usage();
	// each fills the entity system its own way
	const int fillers = (int)jets + (vehicle_seconds >= 0.0f) + (helicopter_rotor_rpm >= 0.0f) + (loading_gunship_type >= 0) + (int)bridges +
		(campaign_game_type >= 0) + (drask_eo_system >= 0) + (drask_panel >= 0);
	if (fillers > 1 || ((jets || vehicle_seconds >= 0.0f || campaign_game_type >= 0 || drask_eo_system >= 0 || drask_panel >= 0) && fixed))
		return usage();
	if (traces && fixed != trace.empty())   // a file for one view, none for the fixed ones
		return usage();
	const int width = args.size() > size_at ? std::atoi(args[size_at].c_str()) : 640;
	const int height = args.size() > size_at ? std::atoi(args[size_at + 1].c_str()) : 480;
	if (width < 16 || height < 16 || width > 4096 || height > 4096)
		return usage();
	setenv("SDL_VIDEODRIVER", "dummy", 0);
	const std::string root = args[0], out = from_start(args[1]);
	trace = from_start(trace);
	if (chdir((root + "/fxdrask").c_str()) != 0)
	{
		std::fprintf(stderr, "worldview: no folder %s/fxdrask\n", root.c_str());
		return 1;
	}
	platform_set_installation_root(root.c_str());
	set_fatal_errors_throw(true);
	try
	{
		world_view view;
		if (!open_world_view(view, width, height))
		{
			std::fprintf(stderr, "worldview: no 3D device or data\n");
			return 1;
		}
		bool drawn = true;
		if (structures)
			drawn = draw_structures(view, out);
		else if (fixed)
			for (const world_eye &eye : world_eyes)
				drawn = draw_eye(view, eye, out + "/" + eye.name + ".png", traces ? out + "/" + eye.name + ".trace" : "") && drawn;
		else
		{
			auto number = [&](int i) { return (float)std::atof(args[(size_t)i].c_str()); };
			const world_eye eye = {"view", number(2), number(3), number(4), number(5), number(6), number(7), std::atoi(args[8].c_str())};
			if (weapons)
			{
				set_world_view_eye(eye);
				place_world_view_weapons(eye);
			}
			else if (effects >= 0.0f)
			{
				set_world_view_eye(eye);
				place_world_view_effects(eye, effects);
			}
			drawn = draw_eye(view, eye, out, trace);
			if (weapons || effects >= 0.0f)
				clear_world_view_weapons();
		}
		remove_world_view_helicopters();
		remove_world_view_bridges();
		remove_world_view_campaign();
		if (loading_gunship_type >= 0)
			remove_world_view_weapon_loading();
		remove_world_view_jets();
		remove_world_view_vehicles();
		if (drask_panel >= 0)
			remove_world_view_drask_cockpit();
		remove_world_view_drask_mfd();
		close_world_view(view);
		if (!drawn)
			return 1;
	}
	catch (const fatal_error_exception &e)
	{
		std::fprintf(stderr, "worldview: %s\n", e.what());
		return 1;
	}
	return 0;
}
