#pragma once
// The sound device as the engine sees it: our own mixer, run by the SDL audio callback
// (44.1 kHz, 16-bit stereo, 1024-frame device buffer). No SDL type appears here.
//
// A buffer holds PCM samples (mono or stereo, 8-bit unsigned or 16-bit signed) at a
// rate of its own and plays them at its own frequency, volume and pan. Duplicates
// share the sample memory. Every call is safe against the mixer's thread.

#include <cstdint>

struct platform_audio_buffer;

enum
{
	PLATFORM_AUDIO_OUTPUT_RATE = 44100,
	PLATFORM_AUDIO_DEVICE_FRAMES = 1024,
	PLATFORM_AUDIO_MIN_FREQUENCY = 100,
	PLATFORM_AUDIO_MAX_FREQUENCY = 100000,
	PLATFORM_AUDIO_MAX_BYTES = 0x0fffffff,
	PLATFORM_AUDIO_SILENT_VOLUME = -10000,   // hundredths of a decibel
	PLATFORM_AUDIO_MAX_PAN = 10000,
};

// Status bits.
enum
{
	PLATFORM_AUDIO_STATUS_PLAYING = 1,
	PLATFORM_AUDIO_STATUS_LOOPING = 2,
};

// Opens the device on the first call (later calls count); false when there is no
// sound device. The mixer runs while it is open.
// What the audio libraries print while they look for a device goes nowhere; why the
// last opening failed is kept for platform_get_audio_open_error.
bool platform_open_audio(void);
const char *platform_get_audio_open_error(void);
// Closes one opening; the last one closes the device.
void platform_close_audio(void);
bool platform_audio_is_open(void);

// Tests: the next opening starts the mixer without a device, so that nothing mixes
// except platform_mix_audio.
void platform_set_audio_without_device(bool without_device);
// Mixes the next frames of every playing buffer into out (interleaved left, right).
// The device's callback runs the same code.
void platform_mix_audio(std::int16_t *out, int frames);

// Null when the device is not open, the format is not one of 1 or 2 channels and
// 8 or 16 bits, the rate is outside the frequency range or the size is not a
// positive whole number of frames up to PLATFORM_AUDIO_MAX_BYTES.
platform_audio_buffer *platform_create_audio_buffer(int channels, int bits, int rate, int bytes);
// A new buffer that shares the sample memory; its own state starts as the original's
// settings (frequency, volume, pan) and stopped at position 0.
platform_audio_buffer *platform_duplicate_audio_buffer(platform_audio_buffer *buffer);
void platform_release_audio_buffer(platform_audio_buffer *buffer);

// Plays from the current position; a buffer that ends by itself stops and goes back to 0.
bool platform_play_audio_buffer(platform_audio_buffer *buffer, bool loop);
// Stops and keeps the position.
bool platform_stop_audio_buffer(platform_audio_buffer *buffer);
int platform_get_audio_buffer_status(platform_audio_buffer *buffer);

// 0 restores the buffer's own rate; other rates outside the range fail.
bool platform_set_audio_buffer_frequency(platform_audio_buffer *buffer, int rate);
int platform_get_audio_buffer_frequency(platform_audio_buffer *buffer);
// Hundredths of a decibel, -10000 (silent) to 0; values outside fail.
bool platform_set_audio_buffer_volume(platform_audio_buffer *buffer, int volume);
int platform_get_audio_buffer_volume(platform_audio_buffer *buffer);
// -10000 (right silent) to 10000 (left silent); the opposite side is attenuated by
// the pan's hundredths of a decibel.
bool platform_set_audio_buffer_pan(platform_audio_buffer *buffer, int pan);
int platform_get_audio_buffer_pan(platform_audio_buffer *buffer);
// Byte offsets, rounded down to whole frames; positions past the end fail.
bool platform_set_audio_buffer_position(platform_audio_buffer *buffer, int byte_offset);
int platform_get_audio_buffer_position(platform_audio_buffer *buffer);
int platform_get_audio_buffer_bytes(platform_audio_buffer *buffer);

// Locks size bytes from offset for writing (null when they do not lie inside the
// buffer). The mixer leaves the shared sample memory alone while any lock is held.
void *platform_lock_audio_buffer(platform_audio_buffer *buffer, int offset, int size);
bool platform_unlock_audio_buffer(platform_audio_buffer *buffer, void *pointer);

// When the buffer ends by itself (not looping, not stopped), fn(arg) is posted to the
// window thread. Null fn removes it.
void platform_set_audio_buffer_end_notification(platform_audio_buffer *buffer, void (*fn)(void *), void *arg);
