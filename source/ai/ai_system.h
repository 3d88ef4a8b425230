#pragma once
// The campaign AI's process-wide data outside the entities (route networks and their
// file names, the editor's added route nodes, the regeneration tables, the formations,
// the briefing texts, the route builders' search switch): set up and taken down.
//
// Application thread.

// Once at game start-up, before any campaign is loaded.
void initialise_ai_system(void);
// Once when the game ends.
void deinitialise_ai_system(void);
// During a campaign load, after its file names are read and the local-only entities made:
// the briefing texts, the networks' search marks, the formations read afresh from the
// campaign's folder, the speech silence timers, route search on.
void initialise_campaign_ai_data(void);
// After a saved or joined session has been unpacked: the campaign's population and
// keysite route files read again (as the server, locally), the frontline FARPs taken
// into use, the briefing texts, route search on.
void reload_campaign_population_and_routes(void);
