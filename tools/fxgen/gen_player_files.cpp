// The player's files beside the program: the default "userdef.key" and the screenshot
// folders the flight writes into.

#include "source/flight/user_keys.h"
#include "tools/fxgen/generator.h"

static void generate_player_files(const generator_context &context)
{
	std::vector<user_defined_key> keys;
	get_default_user_defined_keys(&keys);
	write_file_text(context.game_folder + "/" USER_DEFINED_KEYS_FILE, format_user_defined_keys(keys));
	make_folders(context.game_folder + "/SCRNSHOT/LARGE");
	make_folders(context.game_folder + "/SCRNSHOT/SMALL");
}
FXGEN_REGISTER("player files", 10, generate_player_files);
