#pragma once
// The sample bank: the built-in table of the game's samples, loaded into the sample
// slots from the pack "sound.hdr" + "sound.dat", which is rebuilt from the ".pcm"
// files when it is missing, incomplete or damaged.

#include <cstdint>

#include "engine/sound/sound_buffers.h"

enum
{
	NUM_SOUND_SAMPLE_TABLE_ROWS = 579,
	NUM_SOUND_SAMPLE_INFORMATION = 832,   // indexed by sample index
	NUM_SOUND_SAMPLE_SLOTS = 833,
	MAX_SOUND_PACK_NAME_LENGTH = 260,     // with the NUL
};

struct sound_sample_table_row
{
	int index;
	const char *name;   // relative to the sounds folder
	int rate;
	int volume;
	float range;
};

struct sound_sample_information
{
	const char *name;
	int rate;
	int size;
	int volume;
	float range;
};

// One entry of "sound.hdr".
struct sound_pack_entry
{
	int sample_index;
	int offset;
	int size;
	char name[MAX_SOUND_PACK_NAME_LENGTH];
};

extern const sound_sample_table_row sound_sample_table[NUM_SOUND_SAMPLE_TABLE_ROWS];
extern sound_sample_information sound_sample_info[NUM_SOUND_SAMPLE_INFORMATION];

// The option no_sound: the game's sound (and the music) is not started.
extern int no_sound;

// "..\common\sounds"
extern const char *sound_samples_folder;

void initialise_game_sound(void);
void deinitialise_game_sound(void);
int get_game_sound_enabled(void);
// Back to a new program: no pack header, an empty sample table, the option off, a missing
// device not reported yet.
void reset_game_sound(void);

void build_sample_table(void);
void load_sound_samples(void);

int read_sound_pack_header(const char *folder);
int find_sound_pack_entry(const char *path, int sample_index);
void free_sound_pack_header(void);
int get_sound_pack_entry_count(void);
const sound_pack_entry *get_sound_pack_entry(int entry);

// Parses "sound.hdr" against the size of "sound.dat": false when a count, a name
// length or a sample's bytes do not fit.
bool parse_sound_pack_header(const std::uint8_t *bytes, std::int64_t size, std::int64_t data_size, int *count, sound_pack_entry *entries, int max_entries);

sound_buffer *load_sound_file_buffer(const char *path, int sample_type, int rate);
