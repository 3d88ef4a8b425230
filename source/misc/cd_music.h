#pragma once
// The music by situation: the menus loop one track, each gunship plays its own once.

enum cd_music_situation
{
	CD_MUSIC_SITUATION_NONE,
	CD_MUSIC_SITUATION_MENUS,
	CD_MUSIC_SITUATION_WESTERN_GUNSHIP,
	CD_MUSIC_SITUATION_EASTERN_GUNSHIP,
	NUM_CD_MUSIC_SITUATIONS
};

extern const char *cd_music_situation_names[NUM_CD_MUSIC_SITUATIONS + 1];

// The CD music option of the global options record: 2 on, 1 off.
enum
{
	CD_MUSIC_OPTION_OFF = 1,
	CD_MUSIC_OPTION_ON = 2,
};

void set_cd_music(int situation);
void stop_cd_music(void);
int get_cd_music_situation(void);
