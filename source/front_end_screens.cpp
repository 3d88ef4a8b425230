// The screen set, gathered here because the screens, the planner and the editor each
// create their own and none of them may include the others above it.

#include "source/front_end_screens.h"

#include "source/aitool/aitool.h"
#include "source/planner/planner.h"
#include "source/planner/planner_pages.h"
#include "source/ui_menu/campaign_result_screen.h"
#include "source/ui_menu/connection_screen.h"
#include "source/ui_menu/front_end.h"
#include "source/ui_menu/gunship_screen.h"
#include "source/ui_menu/options_screen.h"
#include "source/ui_menu/session_parameters_screen.h"
#include "source/ui_menu/session_screen.h"

void create_front_end_screens(void)
{
	create_main_menu_screen();
	create_pilots_screen();
	create_connection_screen();
	create_options_screen();
	create_game_type_screen();
	create_exit_screen();
	create_session_screen();
	create_gunship_screen();
	create_combat_zone_screen();
	create_editor_screen();
	create_campaign_file_screen();
	create_campaign_result_screen();
	create_flight_screen();
	create_planner_map_screen();
	create_session_parameters_screen();
	create_base_page();
	create_mission_page();
	create_status_page();
}
