#pragma once
// The demo map's campaign files, one for each game type that has one, in the map's
// "campaign" folder: "campaign\freeflt.FRE" (free flight), "campaign\campaign.CMP",
// "campaign\demo.DEM" and "campaign\special.DMO" (the multiplayer game). Each names its
// files relative to the map folder, the session's folder. "campaign\briefing.dat" holds
// the briefing templates of every task type.

#include <string>

// The campaign file of a game type (GAME_TYPE_FREE_FLIGHT, GAME_TYPE_DYNAMIC_CAMPAIGN,
// GAME_TYPE_DEMO, GAME_TYPE_SPECIAL); its file name relative to the map folder.
std::string build_campaign_file_text(int game_type);
std::string get_generated_campaign_file_name(int game_type);
std::string build_briefing_text(void);
