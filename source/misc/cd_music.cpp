// The music by situation, played from the CD audio tracks.

#include "source/misc/cd_music.h"

#include "engine/sound/cd_audio.h"
#include "source/global_options.h"

// Indexed by situation number, so the order must follow the cd_music_situation enum; the extra
// last entry names the count itself.
const char *cd_music_situation_names[NUM_CD_MUSIC_SITUATIONS + 1] = {
	"CD_MUSIC_SITUATION_NONE",
	"CD_MUSIC_SITUATION_MENUS",
	"CD_MUSIC_SITUATION_WESTERN_GUNSHIP",
	"CD_MUSIC_SITUATION_EASTERN_GUNSHIP",
	"NUM_CD_MUSIC_SITUATIONS",
};

namespace {

// What this code last started, not what is sounding now: a gunship track that has run out leaves
// its situation here.
int current_cd_music_situation = CD_MUSIC_SITUATION_NONE;

// A gunship's track plays once; asked again after it has ended, it plays again.
void set_gunship_music(int situation, int track)
{
	if (current_cd_music_situation != situation || !get_cd_audio_playing())
	{
		play_cd_audio_track(track);
		current_cd_music_situation = situation;
	}
}

}  // namespace

// The option is read on every call, so switching it off takes effect at the next request.
void set_cd_music(int situation)
{
	if (global_options.cd_music != CD_MUSIC_OPTION_ON)
	{
		stop_cd_music();
		return;
	}
	switch (situation)
	{
		case CD_MUSIC_SITUATION_MENUS:
			// The menu track loops, so a repeated request must not restart it.
			if (current_cd_music_situation != CD_MUSIC_SITUATION_MENUS)
			{
				play_cd_audio_track_looped(2);
				current_cd_music_situation = CD_MUSIC_SITUATION_MENUS;
			}
			break;
		case CD_MUSIC_SITUATION_WESTERN_GUNSHIP:
			set_gunship_music(CD_MUSIC_SITUATION_WESTERN_GUNSHIP, 3);
			break;
		case CD_MUSIC_SITUATION_EASTERN_GUNSHIP:
			set_gunship_music(CD_MUSIC_SITUATION_EASTERN_GUNSHIP, 4);
			break;
		// NONE or an unknown situation leaves the current music playing; silence needs
		// stop_cd_music.
		default:
			break;
	}
}

void stop_cd_music(void)
{
	if (current_cd_music_situation == CD_MUSIC_SITUATION_NONE)
		return;
	stop_cd_audio();
	current_cd_music_situation = CD_MUSIC_SITUATION_NONE;
}

int get_cd_music_situation(void)
{
	return current_cd_music_situation;
}
