// Feeds arbitrary bytes to the campaign file reader (FX_FUZZ_CAMPAIGN_LOADER 0: the bytes
// are a campaign file) or to the saved game a description names (1: the bytes are the
// saved game's file, its version and stream), on the game's own entity types over a
// map without files. A bad file ends in a fatal error (caught), a refused saved game in
// an empty world; the reader never loops at the end of the file.
//
// "--write-seeds DIR FILE..." copies the generator's campaign files and adds the
// generator's own texts and a saved game made by the program's writer.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/paths.h"
#include "source/entity/entity_types.h"
#include "source/ai/campaign_file.h"
#include "source/ai/frontline.h"
#include "source/ai/route_network.h"
#include "source/entity/mobile/aircraft/fixwing/fixwing.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/cargo/cargo.h"
#include "source/entity/mobile/vehicle/vehicle.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/bridge/bridge.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/entity.h"
#include "source/global/comms_model.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "tests/fuzz/fuzz_files.h"
#include "tools/fxgen/gen_campaign_files.h"

#ifndef FX_FUZZ_CAMPAIGN_LOADER
#define FX_FUZZ_CAMPAIGN_LOADER 0
#endif

namespace {

const char *const folder = "..\\common\\maps\\map1";

// The description of a saved game on a small map of no files: the session and the forces
// are made, then the stream is read into them.
const char *const description = ":TITLE Saved\n:CAMPAIGN_DATA\n:FILENAME none.dat\n:MAP_X_SIZE 8\n:MAP_Z_SIZE 8\n:MAP_SECTOR_SIZE 2048\n"
								":FACTION :SIDE SIDE_BLUE_FORCE :COLOUR COL_BLUE_FORCE\n:FACTION :SIDE SIDE_RED_FORCE :COLOUR COL_RED_FORCE\n"
								":TIME 10 0 0\n";

void check(bool ok)
{
	if (!ok)
		std::abort();
}

void start_world(void)
{
	static bool started;
	if (!started)
	{
		set_fatal_errors_throw(true);
		set_comms_model(COMMS_MODEL_SERVER);
		install_entity_type_masters();
		initialise_entity_system(32768);
		initialise_route_networks();
		install_frontline_functions();
		started = true;
	}
	reinitialise_entity_system();
	free_route_networks();
	reset_campaign_file_state();
	gametype = GAME_TYPE_DYNAMIC_CAMPAIGN;
}

#if FX_FUZZ_CAMPAIGN_LOADER == 0
std::vector<std::uint8_t> bytes_of(const std::string &text)
{
	return std::vector<std::uint8_t>(text.begin(), text.end());
}
#endif

#if FX_FUZZ_CAMPAIGN_LOADER == 1
void write_text(const std::string &below_root, const std::string &text)
{
	write_fuzz_file(below_root, reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
}
#endif

void write_seeds(const std::string &seeds)
{
#if FX_FUZZ_CAMPAIGN_LOADER == 0
	for (int type : {GAME_TYPE_FREE_FLIGHT, GAME_TYPE_DYNAMIC_CAMPAIGN, GAME_TYPE_DEMO, GAME_TYPE_SPECIAL})
		write_seed(seeds, "own" + std::to_string(type) + ".cmp", bytes_of(build_campaign_file_text(type)));
	write_seed(seeds, "small.cmp", bytes_of(std::string(description) + ":IF X = 1\n:DATE 1 2 2003\n:ENDIF\n:TOUR_OF_DUTY :MINUTES 90\n:END\n"));
#else
	// a saved game of the small map's session and forces
	enter_fuzz_installation();
	start_world();
	write_text("common/maps/map1/campaign/seed.CMP", std::string(description) + ":END\n");
	std::vector<std::uint8_t> saved;
	read_fuzz_input([&] {
		if (parse_campaign_file(folder, "campaign\\seed.CMP"))
			saved = make_saved_game_bytes(global_options.version_number);
	});
	write_seed(seeds, "own.sav", saved);
#endif
}

void read_input(const std::uint8_t *data, std::size_t size)
{
	start_world();
#if FX_FUZZ_CAMPAIGN_LOADER == 0
	write_fuzz_file("common/maps/map1/campaign/fuzz.CMP", data, size);
	read_fuzz_input([&] { check(parse_campaign_file(folder, "campaign\\fuzz.CMP") == 1); });
#else
	write_fuzz_file("common/maps/map1/campaign/fuzzA00.SAV", data, size);
	write_text("common/maps/map1/campaign/fuzzA00.CMP",
		std::string(description) + ":SAVED_CAMPAIGN\n:PATH ..\\common\\maps\\map1\n:FILENAME campaign\\fuzzA00.SAV\n:END\n");
	read_fuzz_input([&] {
		if (!parse_campaign_file(folder, "campaign\\fuzzA00.CMP"))
		{
			// refused: nothing of it stays
			check(session_entity == nullptr && get_local_entity_list() == nullptr);
			check(get_campaign_load_error()[0] != 0);
		}
	});
#endif
}

}  // namespace

FUZZ_TARGET_SEEDS(write_seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	read_input(data, size);
	return 0;
}
