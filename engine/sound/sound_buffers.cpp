// The sound device and its buffers over our mixer.

#include "engine/sound/sound_buffers.h"

#include "engine/system/fatal.h"
#include "engine/system/shell.h"
#include "engine/system/timing.h"

// Thin layer between the sound code and the platform mixer: most buffer calls pass straight to a
// platform_ function, with small conversions of arguments and results. One flag,
// sound_system_initialised, is set once the audio device is open and cleared when it closes.
// Creating or duplicating a buffer and every listener call depend on it, so
// initialise_sound_system has to succeed first. The listener is plain stored state that the
// setters write and the getters read back, and nothing here passes it to the mixer. The calls for
// 3D buffers answer 0 and leave their output arguments untouched.
const char *sound_sample_type_names[NUM_SOUND_SAMPLE_TYPES + 1] = {
	"SOUND_SAMPLE_TYPE_NONE",
	"SOUND_SAMPLE_TYPE_8BIT_MONO",
	"SOUND_SAMPLE_TYPE_8BIT_STEREO",
	"SOUND_SAMPLE_TYPE_16BIT_MONO",
	"SOUND_SAMPLE_TYPE_16BIT_STEREO",
	"NUM_SOUND_SAMPLE_TYPES",
};

// Indexed by sound_result, as the table above is by sound_sample_type, so both must keep the order
// of their enums. The extra last entry names the count itself, which makes NUM_SOUND_RESULTS a
// valid index here.
const char *sound_result_names[NUM_SOUND_RESULTS + 1] = {
	"SOUND_RESULT_OK",
	"SOUND_RESULT_ALLOCATED",
	"SOUND_RESULT_CONTROL_UNAVAILABLE",
	"SOUND_RESULT_INVALID_PARAMETER",
	"SOUND_RESULT_INVALID_CALL",
	"SOUND_RESULT_GENERIC",
	"SOUND_RESULT_PRIORITY_LEVEL_NEEDED",
	"SOUND_RESULT_OUT_OF_MEMORY",
	"SOUND_RESULT_BAD_FORMAT",
	"SOUND_RESULT_UNSUPPORTED",
	"SOUND_RESULT_NO_DRIVER",
	"SOUND_RESULT_ALREADY_INITIALISED",
	"SOUND_RESULT_NO_AGGREGATION",
	"SOUND_RESULT_BUFFER_LOST",
	"SOUND_RESULT_OTHER_APPLICATION_HAS_PRIORITY",
	"SOUND_RESULT_UNINITIALISED",
	"NUM_SOUND_RESULTS",
};

namespace {

// The names fatal messages give, in result order.
const char *sound_error_strings[NUM_SOUND_RESULTS] = {
	"DS_OK - should not have got here!",
	"DSERR_ALLOCATED",
	"DSERR_CONTROLUNAVAIL",
	"DSERR_INVALIDPARAM",
	"DSERR_INVALIDCALL",
	"DSERR_GENERIC",
	"DSERR_PRIOLEVELNEEDED",
	"DSERR_OUTOFMEMORY",
	"DSERR_BADFORMAT",
	"DSERR_UNSUPPORTED",
	"DSERR_NODRIVER",
	"DSERR_ALREADYINITIALIZED",
	"DSERR_NOAGGREGATION",
	"DSERR_BUFFERLOST",
	"DSERR_OTHERAPPHASPRIO",
	"DSERR_UNINITIALIZED",
};

// 1 from a successful initialise_sound_system until deinitialise_sound_system.
int sound_system_initialised = 0;

// Listener state kept only for the getters, in the units the caller used: no value is checked or
// converted.
struct sound_listener
{
	vec3d position;
	vec3d velocity;
	vec3d front;
	vec3d top;
	float doppler_factor;
	float rolloff_factor;
};

// At the origin, at rest, facing +z with +y up, and both factors at 1. Each opening of the sound
// system goes back to these values.
const sound_listener default_sound_listener = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, 1.0f, 1.0f};
sound_listener listener = default_sound_listener;

// Adapts deinitialise_sound_system, which returns an int, to the void signature registered for
// exit. The flag check in there makes this do nothing if the system was already shut down.
void sound_system_exit_function(void)
{
	deinitialise_sound_system();
}

// The mixer never loses its buffers: nothing to restore on activation.
void sound_system_activate_application(int)
{
}

}  // namespace

// Returns 1 when the system is running, also when it already was. A repeated call stops at the
// flag, so it neither opens the device again nor resets a listener the game has set.
int initialise_sound_system(void)
{
	if (sound_system_initialised)
		return 1;
	// The device comes first: if it fails to open, no handler is registered and the flag stays 0,
	// so a later call can try again.
	if (!platform_open_audio())
		return 0;
	register_exit_function(sound_system_exit_function);
	register_activate_application_function(sound_system_activate_application);
	listener = default_sound_listener;
	sound_system_initialised = 1;
	set_fpu_rounding_chop();
	return 1;
}

// Answers 1 even when there was nothing to close. The listener values stay in memory, but its
// getters refuse them once the flag is 0.
int deinitialise_sound_system(void)
{
	if (sound_system_initialised)
	{
		platform_close_audio();
		sound_system_initialised = 0;
	}
	return 1;
}

int get_sound_system_initialised(void)
{
	return sound_system_initialised;
}

// Splits the sample type into channels and bits for the mixer: SOUND_SAMPLE_TYPE_16BIT_STEREO
// becomes 2 channels of 16 bits. Returns null while the sound system is not running, so callers
// must check the result.
sound_buffer *create_sound_buffer(int sample_type, int rate, int size)
{
	int channels, bits;
	switch (sample_type)
	{
		case SOUND_SAMPLE_TYPE_8BIT_MONO: channels = 1; bits = 8; break;
		case SOUND_SAMPLE_TYPE_8BIT_STEREO: channels = 2; bits = 8; break;
		case SOUND_SAMPLE_TYPE_16BIT_MONO: channels = 1; bits = 16; break;
		case SOUND_SAMPLE_TYPE_16BIT_STEREO: channels = 2; bits = 16; break;
		// SOUND_SAMPLE_TYPE_NONE ends here too. The type is checked before the flag, so a bad one
		// is fatal even with sound off. channels and bits have no value on this path, so the call
		// must not return.
		default: report_fatal_error("Unknown sample type in create_sound_buffer");
	}
	if (!sound_system_initialised)
		return nullptr;
	return platform_create_audio_buffer(channels, bits, rate, size);
}

// Null while the sound system is not running. The sound channels use this to give each playing
// sound a buffer of its own.
sound_buffer *duplicate_sound_buffer(sound_buffer *buffer)
{
	if (!sound_system_initialised)
		return nullptr;
	return platform_duplicate_audio_buffer(buffer);
}

// Has no check of the flag or the pointer: the sound channels also call it for entries whose
// buffer is null.
void release_sound_buffer(sound_buffer *buffer)
{
	platform_release_audio_buffer(buffer);
}

void play_sound_buffer(sound_buffer *buffer, int loop)
{
	platform_play_audio_buffer(buffer, loop != 0);
}

void stop_sound_buffer(sound_buffer *buffer)
{
	platform_stop_audio_buffer(buffer);
}

void set_sound_buffer_frequency(sound_buffer *buffer, int rate)
{
	platform_set_audio_buffer_frequency(buffer, rate);
}

int get_sound_buffer_frequency(sound_buffer *buffer)
{
	return platform_get_audio_buffer_frequency(buffer);
}

void set_sound_buffer_volume(sound_buffer *buffer, int volume)
{
	platform_set_audio_buffer_volume(buffer, volume);
}

int get_sound_buffer_volume(sound_buffer *buffer)
{
	return platform_get_audio_buffer_volume(buffer);
}

void set_sound_buffer_pan(sound_buffer *buffer, int pan)
{
	platform_set_audio_buffer_pan(buffer, pan);
}

int get_sound_buffer_pan(sound_buffer *buffer)
{
	return platform_get_audio_buffer_pan(buffer);
}

void set_sound_buffer_position(sound_buffer *buffer, int position)
{
	platform_set_audio_buffer_position(buffer, position);
}

int get_sound_buffer_position(sound_buffer *buffer)
{
	return platform_get_audio_buffer_position(buffer);
}

// Reduces the platform's status bits to two answers. Compare the result with ==: PLAYING is 1 and
// STOPPED is 3, so testing bit 1 would be true for both.
int get_sound_buffer_status(sound_buffer *buffer)
{
	if (platform_get_audio_buffer_status(buffer) & (PLATFORM_AUDIO_STATUS_PLAYING | PLATFORM_AUDIO_STATUS_LOOPING))
		return SOUND_BUFFER_STATUS_PLAYING;
	return SOUND_BUFFER_STATUS_STOPPED;
}

void *lock_sound_buffer(sound_buffer *buffer, int offset, int size)
{
	return platform_lock_audio_buffer(buffer, offset, size);
}

// The size is ignored, the pointer alone going to the mixer. Answers 1 on success and 0 on
// failure.
int unlock_sound_buffer(sound_buffer *buffer, void *pointer, int)
{
	return platform_unlock_audio_buffer(buffer, pointer) ? 1 : 0;
}

int sound_buffer_has_3d_control(sound_buffer *)
{
	// the mixer's buffers are made without 3D control
	return 0;
}

// A result outside the table, negative or NUM_SOUND_RESULTS and above, gets the same string as
// SOUND_RESULT_OK, so the lookup stays inside the array.
const char *get_sound_error_string(int result)
{
	if (result > SOUND_RESULT_OK && result < NUM_SOUND_RESULTS)
		return sound_error_strings[result];
	return sound_error_strings[SOUND_RESULT_OK];
}

int set_sound_listener_position(const vec3d *position)
{
	if (!sound_system_initialised || !position)
		return 0;
	listener.position = *position;
	return 1;
}

int get_sound_listener_position(vec3d *position)
{
	if (!sound_system_initialised || !position)
		return 0;
	*position = listener.position;
	return 1;
}

int set_sound_listener_velocity(const vec3d *velocity)
{
	if (!sound_system_initialised || !velocity)
		return 0;
	listener.velocity = *velocity;
	return 1;
}

int get_sound_listener_velocity(vec3d *velocity)
{
	if (!sound_system_initialised || !velocity)
		return 0;
	*velocity = listener.velocity;
	return 1;
}

// Both vectors are needed: if either is null, neither is stored. They are not normalised or made
// perpendicular.
int set_sound_listener_orientation(const vec3d *front, const vec3d *top)
{
	if (!sound_system_initialised || !front || !top)
		return 0;
	listener.front = *front;
	listener.top = *top;
	return 1;
}

int get_sound_listener_orientation(vec3d *front, vec3d *top)
{
	if (!sound_system_initialised || !front || !top)
		return 0;
	*front = listener.front;
	*top = listener.top;
	return 1;
}

int set_sound_listener_doppler_factor(float factor)
{
	if (!sound_system_initialised)
		return 0;
	listener.doppler_factor = factor;
	return 1;
}

int get_sound_listener_doppler_factor(float *factor)
{
	if (!sound_system_initialised || !factor)
		return 0;
	*factor = listener.doppler_factor;
	return 1;
}

int set_sound_listener_rolloff_factor(float factor)
{
	if (!sound_system_initialised)
		return 0;
	listener.rolloff_factor = factor;
	return 1;
}

int get_sound_listener_rolloff_factor(float *factor)
{
	if (!sound_system_initialised || !factor)
		return 0;
	*factor = listener.rolloff_factor;
	return 1;
}

// The setters take effect at once, so there is nothing to commit; the answer only tells whether
// the sound system is running.
int commit_sound_listener_settings(void)
{
	return sound_system_initialised;
}

int set_sound_buffer_3d_position(sound_buffer *, const vec3d *)
{
	return 0;
}

int get_sound_buffer_3d_position(sound_buffer *, vec3d *)
{
	return 0;
}

int set_sound_buffer_3d_velocity(sound_buffer *, const vec3d *)
{
	return 0;
}

int get_sound_buffer_3d_velocity(sound_buffer *, vec3d *)
{
	return 0;
}

int set_sound_buffer_3d_minimum_distance(sound_buffer *, float)
{
	return 0;
}

int get_sound_buffer_3d_minimum_distance(sound_buffer *, float *)
{
	return 0;
}

int set_sound_buffer_3d_maximum_distance(sound_buffer *, float)
{
	return 0;
}

int get_sound_buffer_3d_maximum_distance(sound_buffer *, float *)
{
	return 0;
}
