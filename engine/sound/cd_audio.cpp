// CD audio from the music folder's track files.

#include "engine/sound/cd_audio.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/platform/audio.h"
#include "engine/platform/platform.h"
#include "engine/sound/sound_buffers.h"
#include "engine/sound/sound_samples.h"
#include "engine/system/byte_reader.h"
#include "engine/system/files.h"
#include "engine/system/shell.h"

const char *cd_audio_notification_names[NUM_CD_AUDIO_NOTIFICATIONS + 1] = {
	"CD_AUDIO_NOTIFY_NONE",
	"CD_AUDIO_NOTIFY_SUCCESSFUL",
	"CD_AUDIO_NOTIFY_ABORTED",
	"NUM_CD_AUDIO_NOTIFICATIONS",
};

const char *cd_audio_track_path_format = "..\\common\\music\\track%02d.wav";

namespace {

const char *cd_audio_track_pattern = "..\\common\\music\\track*.wav";

std::atomic<int> cd_audio_open{0};
std::atomic<int> current_track{0};
std::atomic<int> loop_flag{0};
std::atomic<int> playing_flag{0};
// Each play, resume and the end of each is numbered, so that a notification of a
// play that has since been replaced is recognised.
std::atomic<std::intptr_t> play_number{0};

// The current track's samples; replaced on the window thread only.
std::mutex &cd_audio_lock = *new std::mutex;
platform_audio_buffer *track_buffer = nullptr;
int track_buffer_number = 0;

// Runs on the window thread: the mixer posts it when the track has played to its end.
void track_ended(void *number)
{
	main_window_procedure(MM_MCINOTIFY, CD_AUDIO_NOTIFY_SUCCESSFUL, (std::int64_t)(std::intptr_t)number);
}

void track_aborted(void *number)
{
	main_window_procedure(MM_MCINOTIFY, CD_AUDIO_NOTIFY_ABORTED, (std::int64_t)(std::intptr_t)number);
}

void release_track_buffer(void)
{
	std::lock_guard<std::mutex> g(cd_audio_lock);
	platform_release_audio_buffer(track_buffer);
	track_buffer = nullptr;
	track_buffer_number = 0;
}

platform_audio_buffer *load_track(int track)
{
	char path[256];
	std::snprintf(path, sizeof(path), cd_audio_track_path_format, track);
	FILE *file = open_file(path, "rb");
	if (!file)
		return nullptr;
	std::vector<std::uint8_t> bytes;
	std::uint8_t chunk[65536];
	std::size_t n;
	while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
		bytes.insert(bytes.end(), chunk, chunk + n);
	std::fclose(file);

	wave_file_format format;
	if (!read_wave_file_format(bytes.data(), bytes.size(), &format))
		return nullptr;
	int channels = (format.sample_type == SOUND_SAMPLE_TYPE_8BIT_STEREO || format.sample_type == SOUND_SAMPLE_TYPE_16BIT_STEREO) ? 2 : 1;
	int bits = format.sample_type >= SOUND_SAMPLE_TYPE_16BIT_MONO ? 16 : 8;
	platform_audio_buffer *buffer = platform_create_audio_buffer(channels, bits, format.rate, (int)format.data_size);
	if (!buffer)
		return nullptr;
	void *p = platform_lock_audio_buffer(buffer, 0, (int)format.data_size);
	if (!p)
	{
		platform_release_audio_buffer(buffer);
		return nullptr;
	}
	std::memcpy(p, bytes.data() + format.data_offset, format.data_size);
	platform_unlock_audio_buffer(buffer, p);
	return buffer;
}

int close_cd_audio_command(int);

// The play command, on the window thread: the track from its start to its end.
int play_cd_audio_command(int track)
{
	if (!cd_audio_open)
		return 0;
	std::intptr_t number = ++play_number;
	platform_audio_buffer *buffer;
	{
		std::lock_guard<std::mutex> g(cd_audio_lock);
		buffer = track_buffer_number == track ? track_buffer : nullptr;
	}
	if (buffer)
		platform_stop_audio_buffer(buffer);
	else
	{
		release_track_buffer();
		buffer = load_track(track);
		if (!buffer)
		{
			close_cd_audio_command(0);
			return 0;
		}
		std::lock_guard<std::mutex> g(cd_audio_lock);
		track_buffer = buffer;
		track_buffer_number = track;
	}
	platform_set_audio_buffer_position(buffer, 0);
	platform_set_audio_buffer_end_notification(buffer, track_ended, (void *)number);
	platform_play_audio_buffer(buffer, false);
	playing_flag = 1;
	return 1;
}

void play_track(int track, int looped)
{
	current_track = track;
	loop_flag = 0;
	call_function_on_window_thread(play_cd_audio_command, track);
	if (looped)
		loop_flag = 1;
}

void close_cd_audio_exit_function(void)
{
	close_cd_audio();
}

// On the window thread, where the track's samples are replaced.
int close_cd_audio_command(int)
{
	if (!cd_audio_open)
		return 0;
	++play_number;
	release_track_buffer();
	platform_close_audio();
	cd_audio_open = 0;
	playing_flag = 0;
	return 1;
}

}  // namespace

int open_cd_audio(void)
{
	if (cd_audio_open)
		return 1;
	// the option silences the music as well as the game's sound
	if (no_sound)
		return 0;
	directory_search *search = start_directory_search(cd_audio_track_pattern);
	if (!search)
		return 0;
	stop_directory_search(search);
	if (!platform_open_audio())
		return 0;
	cd_audio_open = 1;
	playing_flag = 0;
	register_window_message_function(MM_MCINOTIFY, process_cd_audio_notification);
	register_exit_function(close_cd_audio_exit_function);
	return 1;
}

void close_cd_audio(void)
{
	if (!cd_audio_open)
		return;
	call_function_on_window_thread(close_cd_audio_command, 0);
}

void play_cd_audio_track_looped(int track)
{
	play_track(track, 1);
}

void play_cd_audio_track(int track)
{
	play_track(track, 0);
}

void pause_cd_audio(void)
{
	if (!cd_audio_open)
		return;
	std::lock_guard<std::mutex> g(cd_audio_lock);
	if (!track_buffer || !(platform_get_audio_buffer_status(track_buffer) & PLATFORM_AUDIO_STATUS_PLAYING))
		return;
	platform_stop_audio_buffer(track_buffer);
	platform_set_audio_buffer_end_notification(track_buffer, nullptr, nullptr);
	platform_post_to_window_thread(track_aborted, (void *)(std::intptr_t)play_number.load());
}

void resume_cd_audio(void)
{
	if (!cd_audio_open)
		return;
	std::lock_guard<std::mutex> g(cd_audio_lock);
	if (!track_buffer || (platform_get_audio_buffer_status(track_buffer) & PLATFORM_AUDIO_STATUS_PLAYING))
		return;
	// a new number: the pause's notification, still on its way, is then out of date
	std::intptr_t number = ++play_number;
	platform_set_audio_buffer_end_notification(track_buffer, track_ended, (void *)number);
	platform_play_audio_buffer(track_buffer, false);
	playing_flag = 1;
}

void stop_cd_audio(void)
{
	if (!cd_audio_open)
		return;
	loop_flag = 0;
	pause_cd_audio();
}

int get_cd_audio_playing(void)
{
	return playing_flag;
}

int get_cd_audio_open(void)
{
	return cd_audio_open;
}

int get_cd_audio_track(void)
{
	return current_track;
}

char find_cd_drive_with_file(const char *)
{
	// this platform has no CD drives
	return 0;
}

std::int64_t process_cd_audio_notification(int, std::int64_t wparam, std::int64_t lparam)
{
	// a play that has been replaced since says nothing about the current one
	if (lparam != (std::int64_t)play_number.load())
		return 1;
	// only a track that ended by itself starts again: a pause must not restart it
	if (wparam == CD_AUDIO_NOTIFY_SUCCESSFUL && loop_flag)
		play_cd_audio_command(current_track);
	else
		playing_flag = 0;
	return 1;
}

bool read_wave_file_format(const std::uint8_t *file, std::size_t size, wave_file_format *format)
{
	if (!file || size < 12 || std::memcmp(file, "RIFF", 4) != 0 || std::memcmp(file + 8, "WAVE", 4) != 0)
		return false;
	bool have_format = false;
	int channels = 0, bits = 0, block_align = 0;
	std::size_t at = 12;
	while (at + 8 <= size)
	{
		const std::uint8_t *chunk = file + at;
		std::size_t chunk_size = load_le_uint32(chunk + 4);
		std::size_t body = at + 8;
		std::size_t available = size - body;
		if (std::memcmp(chunk, "fmt ", 4) == 0)
		{
			if (chunk_size < 16 || chunk_size > available)
				return false;
			if (load_le_uint16(chunk + 8) != 1)   // PCM only
				return false;
			channels = load_le_uint16(chunk + 10);
			format->rate = (int)load_le_uint32(chunk + 12);
			block_align = load_le_uint16(chunk + 20);
			bits = load_le_uint16(chunk + 22);
			if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || block_align != channels * bits / 8)
				return false;
			if (format->rate < PLATFORM_AUDIO_MIN_FREQUENCY || format->rate > PLATFORM_AUDIO_MAX_FREQUENCY)
				return false;
			have_format = true;
		}
		else if (std::memcmp(chunk, "data", 4) == 0)
		{
			if (!have_format)
				return false;
			// a data size past the end of the file takes what is there
			std::size_t data = chunk_size < available ? chunk_size : available;
			data -= data % (std::size_t)block_align;
			if (data == 0 || data > (std::size_t)PLATFORM_AUDIO_MAX_BYTES)
				return false;
			format->data_offset = body;
			format->data_size = data;
			format->sample_type = bits == 8 ? (channels == 1 ? SOUND_SAMPLE_TYPE_8BIT_MONO : SOUND_SAMPLE_TYPE_8BIT_STEREO)
			                                : (channels == 1 ? SOUND_SAMPLE_TYPE_16BIT_MONO : SOUND_SAMPLE_TYPE_16BIT_STEREO);
			return true;
		}
		if (chunk_size > available)
			return false;
		at = body + chunk_size + (chunk_size & 1);
	}
	return false;
}
