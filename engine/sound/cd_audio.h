#pragma once
// CD audio. There is no CD drive: the tracks are audio files (PCM WAV) in the
// installation's music folder, played through the sound mixer. Play commands run on
// the window thread; the end of a track comes back there as MM_MCINOTIFY.

#include <cstdint>
#include <vector>

// The notification's wparam: how a play ended. lparam is the play it belongs to.
enum cd_audio_notification
{
	CD_AUDIO_NOTIFY_NONE,
	CD_AUDIO_NOTIFY_SUCCESSFUL,   // the track played to its end
	CD_AUDIO_NOTIFY_ABORTED,      // paused or stopped
	NUM_CD_AUDIO_NOTIFICATIONS
};

extern const char *cd_audio_notification_names[NUM_CD_AUDIO_NOTIFICATIONS + 1];

// "..\common\music\track%02d.wav"
extern const char *cd_audio_track_path_format;

int open_cd_audio(void);
void close_cd_audio(void);
void play_cd_audio_track_looped(int track);
void play_cd_audio_track(int track);
void pause_cd_audio(void);
void resume_cd_audio(void);
void stop_cd_audio(void);
int get_cd_audio_playing(void);
int get_cd_audio_open(void);
int get_cd_audio_track(void);
char find_cd_drive_with_file(const char *filename);

// The MM_MCINOTIFY handler (window thread).
std::int64_t process_cd_audio_notification(int message, std::int64_t wparam, std::int64_t lparam);

// A PCM WAV file as the tracks are stored: its sample type (1-4), rate and the offset
// and size of its samples inside the file. false when it is not one we can play.
struct wave_file_format
{
	int sample_type;
	int rate;
	std::size_t data_offset;
	std::size_t data_size;
};
bool read_wave_file_format(const std::uint8_t *file, std::size_t size, wave_file_format *format);
