#pragma once
// The sound device and its buffers: what the sound channels and the sample bank play
// through. Buffers are our mixer's (engine/platform/audio.h).

#include "engine/maths/maths.h"
#include "engine/platform/audio.h"

using sound_buffer = platform_audio_buffer;

// The four PCM kinds of sample a buffer is made for.
enum sound_sample_type
{
	SOUND_SAMPLE_TYPE_NONE,
	SOUND_SAMPLE_TYPE_8BIT_MONO,
	SOUND_SAMPLE_TYPE_8BIT_STEREO,
	SOUND_SAMPLE_TYPE_16BIT_MONO,
	SOUND_SAMPLE_TYPE_16BIT_STEREO,
	NUM_SOUND_SAMPLE_TYPES
};

extern const char *sound_sample_type_names[NUM_SOUND_SAMPLE_TYPES + 1];

// What get_sound_buffer_status answers.
enum
{
	SOUND_BUFFER_STATUS_PLAYING = 1,
	SOUND_BUFFER_STATUS_STOPPED = 3,
};

// Results whose names the sound code reports.
enum sound_result
{
	SOUND_RESULT_OK,
	SOUND_RESULT_ALLOCATED,
	SOUND_RESULT_CONTROL_UNAVAILABLE,
	SOUND_RESULT_INVALID_PARAMETER,
	SOUND_RESULT_INVALID_CALL,
	SOUND_RESULT_GENERIC,
	SOUND_RESULT_PRIORITY_LEVEL_NEEDED,
	SOUND_RESULT_OUT_OF_MEMORY,
	SOUND_RESULT_BAD_FORMAT,
	SOUND_RESULT_UNSUPPORTED,
	SOUND_RESULT_NO_DRIVER,
	SOUND_RESULT_ALREADY_INITIALISED,
	SOUND_RESULT_NO_AGGREGATION,
	SOUND_RESULT_BUFFER_LOST,
	SOUND_RESULT_OTHER_APPLICATION_HAS_PRIORITY,
	SOUND_RESULT_UNINITIALISED,
	NUM_SOUND_RESULTS
};

extern const char *sound_result_names[NUM_SOUND_RESULTS + 1];

int initialise_sound_system(void);
int deinitialise_sound_system(void);
int get_sound_system_initialised(void);

sound_buffer *create_sound_buffer(int sample_type, int rate, int size);
sound_buffer *duplicate_sound_buffer(sound_buffer *buffer);
void release_sound_buffer(sound_buffer *buffer);

void play_sound_buffer(sound_buffer *buffer, int loop);
void stop_sound_buffer(sound_buffer *buffer);

void set_sound_buffer_frequency(sound_buffer *buffer, int rate);
int get_sound_buffer_frequency(sound_buffer *buffer);
void set_sound_buffer_volume(sound_buffer *buffer, int volume);
int get_sound_buffer_volume(sound_buffer *buffer);
void set_sound_buffer_pan(sound_buffer *buffer, int pan);
int get_sound_buffer_pan(sound_buffer *buffer);
void set_sound_buffer_position(sound_buffer *buffer, int position);
int get_sound_buffer_position(sound_buffer *buffer);
int get_sound_buffer_status(sound_buffer *buffer);

void *lock_sound_buffer(sound_buffer *buffer, int offset, int size);
int unlock_sound_buffer(sound_buffer *buffer, void *pointer, int size);

int sound_buffer_has_3d_control(sound_buffer *buffer);

// The 3D listener: kept while the sound system runs (the mixer places sounds by the
// pan and volume the game gives). Each returns 1, or 0 without the sound system.
int set_sound_listener_position(const vec3d *position);
int get_sound_listener_position(vec3d *position);
int set_sound_listener_velocity(const vec3d *velocity);
int get_sound_listener_velocity(vec3d *velocity);
int set_sound_listener_orientation(const vec3d *front, const vec3d *top);
int get_sound_listener_orientation(vec3d *front, vec3d *top);
int set_sound_listener_doppler_factor(float factor);
int get_sound_listener_doppler_factor(float *factor);
int set_sound_listener_rolloff_factor(float factor);
int get_sound_listener_rolloff_factor(float *factor);
int commit_sound_listener_settings(void);

// 3D buffers: the mixer's buffers have no 3D control, so these answer 0.
int set_sound_buffer_3d_position(sound_buffer *buffer, const vec3d *position);
int get_sound_buffer_3d_position(sound_buffer *buffer, vec3d *position);
int set_sound_buffer_3d_velocity(sound_buffer *buffer, const vec3d *velocity);
int get_sound_buffer_3d_velocity(sound_buffer *buffer, vec3d *velocity);
int set_sound_buffer_3d_minimum_distance(sound_buffer *buffer, float distance);
int get_sound_buffer_3d_minimum_distance(sound_buffer *buffer, float *distance);
int set_sound_buffer_3d_maximum_distance(sound_buffer *buffer, float distance);
int get_sound_buffer_3d_maximum_distance(sound_buffer *buffer, float *distance);

const char *get_sound_error_string(int result);
