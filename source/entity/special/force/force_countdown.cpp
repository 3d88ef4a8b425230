// The time-limit countdown over the 3D view.

#include <cstdio>

#include "engine/graphics/screens.h"
#include "engine/ui/ui_font.h"
#include "source/entity/special/force/force_update.h"
#include "source/entity/special/session/session.h"
#include "source/entity/system/entity.h"
#include "source/global/comms_model.h"
#include "source/global/game_state.h"
#include "source/global_options.h"

void draw_force_time_limit_countdown(void)
{
	if ((gametype != GAME_TYPE_NO_MENU_ENTRY && gametype != GAME_TYPE_SPECIAL) || !session_entity)
		return;
	// a client that joined knows the time left only from the server's session update
	if (get_comms_model() == COMMS_MODEL_CLIENT && !get_session_countdown_seen())
		return;
	const int remaining = get_force_time_limit_remaining(get_local_force_entity(global_options.player_side));
	if (remaining <= 0 || remaining >= 3600)
		return;
	if (remaining < 10)
	{
		// below ten seconds it blinks once a second
		const float time_of_day = get_local_entity_float_value(session_entity, FLOAT_TYPE_ELAPSED_TIME_OF_DAY);
		if (time_of_day - (float)(int)time_of_day < 0.5f)
			return;
	}
	if (!active_screen || !lock_screen(active_screen))
		return;
	set_ui_font(remaining < 60 ? 32 : 29);
	char text[16];
	std::snprintf(text, sizeof(text), "T-%02d:%02d", remaining / 60, remaining % 60);
	draw_ui_font_string(text, (float)get_screen_width(active_screen) - 62.0f, get_ui_font_height() + 2.0f);
	unlock_screen(active_screen);
}
