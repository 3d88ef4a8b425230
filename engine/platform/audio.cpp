// Our mixer: every playing buffer resampled (linear interpolation) to the device's
// 44.1 kHz stereo, with its volume and pan, run by the SDL audio callback.

#include "engine/platform/audio.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/platform/platform_internal.h"

namespace {

// Sample memory shared by a buffer and its duplicates.
struct sample_memory
{
	// Sized once at creation and not resized afterwards, so pointers from
	// platform_lock_audio_buffer stay valid while the memory lives.
	std::vector<std::uint8_t> bytes;
	// Locks held through any buffer sharing this memory. While it is above zero, the mixer reads
	// none of it.
	int locks = 0;
};

}  // namespace

// One playable view of sample memory. The format, the frame count and the memory pointer are fixed
// at creation; the playback fields after them change under mixer_lock, because the audio thread
// reads and moves them.
struct platform_audio_buffer
{
	std::shared_ptr<sample_memory> memory;
	int channels;
	int bits;
	// Bytes per frame over all channels.
	int block_align;
	// The rate given at creation, kept so that a frequency of 0 can restore it.
	int own_rate;
	std::int64_t frame_count;
	int frequency;
	// Hundredths of a decibel, 0 being full level and negative values quieter.
	int volume;
	int pan;
	// Derived from volume and pan by update_gains, which must follow each change to either.
	float gain_left;
	float gain_right;
	// The upper half is the sample frame and the lower half the fraction toward the next one.
	std::uint64_t position;   // frames, 32.32 fixed point
	// True exactly while the buffer is in voices, whenever mixer_lock is free.
	bool playing;
	bool looping;
	void (*end_fn)(void *);
	void *end_arg;
};

namespace {

// Heap objects never freed: the audio thread may still run while the process ends.
std::mutex &mixer_lock = *new std::mutex;
// Guards opening and closing. It is separate from mixer_lock because closing the device waits for
// a callback that needs that one.
std::mutex &device_lock = *new std::mutex;
// Does not own its entries, so a buffer must leave this list before it is deleted.
std::vector<platform_audio_buffer *> &voices = *new std::vector<platform_audio_buffer *>;   // the playing buffers
// Kept between calls so that mixing can reuse its storage.
std::vector<float> &mix_accumulator = *new std::vector<float>;

// Atomic because platform_audio_is_open reads it without device_lock.
std::atomic<int> open_count{0};
bool open_without_device = false;
SDL_AudioDeviceID audio_device = 0;

// A copy of the callback and its argument, taken under mixer_lock so that it can be posted after
// the lock is released.
struct end_notification
{
	void (*fn)(void *);
	void *arg;
};

float decibel_gain(int hundredths)
{
	if (hundredths <= PLATFORM_AUDIO_SILENT_VOLUME)
		return 0.0f;
	// A hundred units make a decibel and 20 dB a factor of ten in amplitude, hence 2000: -600
	// gives about 0.501. The silent volume above returns exactly 0, which mix_voice tests for.
	return (float)std::pow(10.0, hundredths / 2000.0);
}

void update_gains(platform_audio_buffer *b)
{
	float amplitude = decibel_gain(b->volume);
	// Pan only quietens the far side: a pan of 600 brings the left to about 0.501 and leaves the
	// right unchanged.
	b->gain_left = amplitude * (b->pan > 0 ? decibel_gain(-b->pan) : 1.0f);
	b->gain_right = amplitude * (b->pan < 0 ? decibel_gain(b->pan) : 1.0f);
}

// The caller must hold mixer_lock. A buffer that is not in the list is ignored.
void remove_voice(platform_audio_buffer *b)
{
	auto it = std::find(voices.begin(), voices.end(), b);
	if (it != voices.end())
		voices.erase(it);
}

// Brings both sample sizes to the 16-bit range, so an 8-bit 0 becomes -32768, 128 becomes 0 and
// 255 becomes 32512. 16-bit samples are put together from bytes, low byte first, which works at
// any alignment. Mono goes to both sides.
inline void read_frame(const std::uint8_t *data, std::int64_t frame, int channels, int bits, float *left, float *right)
{
	if (bits == 8)
	{
		const std::uint8_t *p = data + frame * channels;
		*left = (float)(((int)p[0] - 128) * 256);
		*right = channels == 2 ? (float)(((int)p[1] - 128) * 256) : *left;
	}
	else
	{
		const std::uint8_t *p = data + frame * channels * 2;
		*left = (float)(std::int16_t)(p[0] | (p[1] << 8));
		*right = channels == 2 ? (float)(std::int16_t)(p[2] | (p[3] << 8)) : *left;
	}
}

// One frame's samples of a known format.
template <int CHANNELS, int BITS>
inline void read_frame_of(const std::uint8_t *data, std::int64_t frame, float *left, float *right)
{
	// Settled at compile time, so the inner loop has no format test. It must give the same values
	// as read_frame, which handles the last sample frame of the same buffers.
	if constexpr (BITS == 8)
	{
		const std::uint8_t *p = data + frame * CHANNELS;
		*left = (float)(((int)p[0] - 128) * 256);
		*right = CHANNELS == 2 ? (float)(((int)p[1] - 128) * 256) : *left;
	}
	else
	{
		const std::uint8_t *p = data + frame * CHANNELS * 2;
		*left = (float)(std::int16_t)(p[0] | (p[1] << 8));
		*right = CHANNELS == 2 ? (float)(std::int16_t)(p[2] | (p[3] << 8)) : *left;
	}
}

// The common case, without end checks: count frames all before the last sample frame,
// so that every frame interpolates towards the one after it.
template <int CHANNELS, int BITS>
void mix_run(const std::uint8_t *data, std::uint64_t *position, std::uint64_t step, float gain_left, float gain_right, float *accumulator, int count)
{
	// Works on a local copy and stores it after the loop, so the next stretch carries on from the
	// exact fraction.
	std::uint64_t p = *position;
	for (int f = 0; f < count; f++)
	{
		std::int64_t index = (std::int64_t)(p >> 32);
		// Scales the lower 32 bits to a weight between the two frames: 0x80000000 gives 0.5.
		float t = (float)(p & 0xffffffffu) * (1.0f / 4294967296.0f);
		float l0, r0, l1, r1;
		read_frame_of<CHANNELS, BITS>(data, index, &l0, &r0);
		read_frame_of<CHANNELS, BITS>(data, index + 1, &l1, &r1);
		accumulator[f * 2] += (l0 + (l1 - l0) * t) * gain_left;
		accumulator[f * 2 + 1] += (r0 + (r1 - r0) * t) * gain_right;
		p += step;
	}
	*position = p;
}

void mix_run_of_format(const platform_audio_buffer *b, const std::uint8_t *data, std::uint64_t *position, std::uint64_t step, float *accumulator, int count)
{
	// Packs the format into one number, so stereo 8-bit is 208. The default is stereo 16-bit, the
	// only other format platform_create_audio_buffer accepts.
	switch (b->channels * 100 + b->bits)
	{
		case 108: mix_run<1, 8>(data, position, step, b->gain_left, b->gain_right, accumulator, count); break;
		case 208: mix_run<2, 8>(data, position, step, b->gain_left, b->gain_right, accumulator, count); break;
		case 116: mix_run<1, 16>(data, position, step, b->gain_left, b->gain_right, accumulator, count); break;
		default: mix_run<2, 16>(data, position, step, b->gain_left, b->gain_right, accumulator, count); break;
	}
}

// Adds one buffer into the accumulator; true when it ended by itself.
bool mix_voice(platform_audio_buffer *b, float *accumulator, int frames)
{
	// While someone is writing the samples the buffer adds nothing and its position stands still,
	// but it remains in voices and resumes after the unlock.
	if (b->memory->locks > 0)
		return false;
	const std::uint8_t *data = b->memory->bytes.data();
	// Sample frames to advance per output frame, in 32.32 fixed point. At an output rate of 44100,
	// a 22050 Hz buffer moves by 0x80000000, half a frame.
	const std::uint64_t step = ((std::uint64_t)b->frequency << 32) / PLATFORM_AUDIO_OUTPUT_RATE;
	const std::uint64_t end = (std::uint64_t)b->frame_count << 32;
	// Start of the final sample frame. Positions before it have a following frame to interpolate
	// towards.
	const std::uint64_t last = (std::uint64_t)(b->frame_count - 1) << 32;
	const bool silent = b->gain_left == 0.0f && b->gain_right == 0.0f;
	int f = 0;
	while (f < frames)
	{
		if (b->position >= end)
		{
			if (!b->looping)
			{
				b->playing = false;
				b->position = 0;
				return true;
			}
			// Keeps the overshoot instead of jumping to 0, so the loop stays in step with the
			// sample rate.
			b->position %= end;
		}
		if (b->position < last)
		{
			// Division rounded up: the number of output frames that start before the last sample
			// frame. If 2.5 steps remain the count is 3, and the third still starts in range. It
			// is also capped by the room left in the output.
			int count = (int)std::min<std::uint64_t>((std::uint64_t)(frames - f), (last - b->position + step - 1) / step);
			// A silent buffer still moves on, so it ends or loops at the same moment as an audible
			// one.
			if (silent)
				b->position += step * (std::uint64_t)count;
			else
				mix_run_of_format(b, data, &b->position, step, accumulator + f * 2, count);
			f += count;
			continue;
		}
		// the last sample frame leads back to the first when looping, else holds
		if (!silent)
		{
			std::int64_t index = (std::int64_t)(b->position >> 32);
			std::int64_t next = b->looping ? 0 : index;
			float t = (float)(b->position & 0xffffffffu) * (1.0f / 4294967296.0f);
			float l0, r0, l1, r1;
			read_frame(data, index, b->channels, b->bits, &l0, &r0);
			read_frame(data, next, b->channels, b->bits, &l1, &r1);
			accumulator[f * 2] += (l0 + (l1 - l0) * t) * b->gain_left;
			accumulator[f * 2 + 1] += (r0 + (r1 - r0) * t) * b->gain_right;
		}
		b->position += step;
		f++;
	}
	// Catches a buffer that ran out exactly as the output filled up, so its end is reported now
	// and not at the next mix.
	if (!b->looping && b->position >= end)
	{
		b->playing = false;
		b->position = 0;
		return true;
	}
	return false;
}

// Holds mixer_lock throughout, so buffers cannot be changed or released during a pass. Finished
// callbacks are only collected in ended; the caller posts them once the lock is free.
void mix(std::int16_t *out, int frames, std::vector<end_notification> &ended)
{
	std::lock_guard<std::mutex> g(mixer_lock);
	mix_accumulator.assign((std::size_t)frames * 2, 0.0f);
	float *accumulator = mix_accumulator.data();
	std::size_t kept = 0;
	for (std::size_t i = 0; i < voices.size(); i++)
	{
		platform_audio_buffer *b = voices[i];
		if (mix_voice(b, accumulator, frames))
		{
			if (b->end_fn)
				ended.push_back({b->end_fn, b->end_arg});
			continue;
		}
		// Moves the surviving voices down in place, keeping their order; those that ended are
		// skipped and cut off by the resize.
		voices[kept++] = b;
	}
	voices.resize(kept);
	for (int i = 0; i < frames * 2; i++)
	{
		float v = accumulator[i];
		// Loud sums are clipped here, after all voices are added; converting an out-of-range value
		// directly would wrap or be undefined.
		out[i] = (std::int16_t)(v >= 32767.0f ? 32767 : v <= -32768.0f ? -32768 : (int)v);
	}
}

// Call only after mix has returned, so that mixer_lock is not held during the hand-over.
void post_notifications(const std::vector<end_notification> &ended)
{
	for (const end_notification &n : ended)
		platform_post_to_window_thread(n.fn, n.arg);
}

void SDLCALL audio_callback(void *, Uint8 *stream, int length)
{
	std::vector<end_notification> ended;
	// Four bytes make one output frame: two channels of 16 bits.
	mix(reinterpret_cast<std::int16_t *>(stream), length / 4, ended);
	// only a hand-over to the window thread: no game code runs here
	post_notifications(ended);
}

}  // namespace

namespace
{
// Set when opening fails and not cleared by a later success.
std::string audio_open_error;

// Without a sound card the audio libraries write a dozen lines to stderr while they
// look for one; the game says once instead that it runs without sound.
struct quiet_standard_error
{
	int saved = -1;
	quiet_standard_error()
	{
		// Writes out earlier messages first, or they would vanish into /dev/null with the rest.
		std::fflush(stderr);
		const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
		if (null < 0)
			return;
		// If the copy fails nothing is redirected, and the destructor sees -1 and does nothing.
		saved = dup(2);
		if (saved >= 0)
			dup2(null, 2);
		close(null);
	}
	~quiet_standard_error()
	{
		if (saved < 0)
			return;
		// Flushes while still redirected, so text buffered in the meantime is discarded as well.
		std::fflush(stderr);
		dup2(saved, 2);
		close(saved);
	}
};
}

const char *platform_get_audio_open_error(void)
{
	return audio_open_error.c_str();
}

// Counted: each successful call needs its own platform_close_audio, and only the first one starts
// the device. Failure leaves the count at zero and the reason in audio_open_error.
bool platform_open_audio(void)
{
	std::lock_guard<std::mutex> g(device_lock);
	if (open_count > 0)
	{
		open_count++;
		return true;
	}
	if (!open_without_device)
	{
		// Lives to the end of this block, so it covers both the subsystem start and the device
		// search.
		quiet_standard_error quiet;
		if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
		{
			audio_open_error = SDL_GetError();
			return false;
		}
		SDL_AudioSpec wanted = {};
		SDL_AudioSpec obtained = {};
		wanted.freq = PLATFORM_AUDIO_OUTPUT_RATE;
		wanted.format = AUDIO_S16SYS;
		wanted.channels = 2;
		wanted.samples = PLATFORM_AUDIO_DEVICE_FRAMES;
		wanted.callback = audio_callback;
		// SDL converts to whatever the device takes
		audio_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
		if (audio_device == 0)
		{
			// Copied before the subsystem is shut down, which could change SDL's message.
			audio_open_error = SDL_GetError();
			SDL_QuitSubSystem(SDL_INIT_AUDIO);
			return false;
		}
		// SDL opens devices paused; the callback starts running from here.
		SDL_PauseAudioDevice(audio_device, 0);
	}
	open_count = 1;
	return true;
}

void platform_close_audio(void)
{
	std::lock_guard<std::mutex> g(device_lock);
	// Surplus calls are ignored, so the count cannot go negative.
	if (open_count == 0)
		return;
	if (--open_count > 0)
		return;
	if (audio_device)
	{
		// waits for a running callback, which takes the mixer lock: never hold it here
		SDL_CloseAudioDevice(audio_device);
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
		audio_device = 0;
	}
}

bool platform_audio_is_open(void)
{
	return open_count > 0;
}

// Consulted only when audio is next opened from closed; a device already running is not affected.
// Without one, sound advances only through platform_mix_audio.
void platform_set_audio_without_device(bool without_device)
{
	std::lock_guard<std::mutex> g(device_lock);
	open_without_device = without_device;
}

// Does by hand what the audio callback does, end notifications included. The output needs room for
// two samples per frame.
void platform_mix_audio(std::int16_t *out, int frames)
{
	if (frames <= 0)
		return;
	std::vector<end_notification> ended;
	mix(out, frames, ended);
	post_notifications(ended);
}

// Returns null if audio is closed or the format, rate or size is refused. The buffer starts
// stopped, at full volume and centred, and belongs to the caller until
// platform_release_audio_buffer.
platform_audio_buffer *platform_create_audio_buffer(int channels, int bits, int rate, int bytes)
{
	if (!platform_audio_is_open())
		return nullptr;
	if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16))
		return nullptr;
	if (rate < PLATFORM_AUDIO_MIN_FREQUENCY || rate > PLATFORM_AUDIO_MAX_FREQUENCY)
		return nullptr;
	// For stereo 16-bit this is 2 * 16 / 8 = 4, and the size must be a whole number of such
	// frames.
	int block_align = channels * bits / 8;
	if (bytes <= 0 || bytes > PLATFORM_AUDIO_MAX_BYTES || bytes % block_align != 0)
		return nullptr;

	auto memory = std::make_shared<sample_memory>();
	// silence: 8-bit samples are unsigned
	memory->bytes.assign((std::size_t)bytes, bits == 8 ? 0x80 : 0x00);

	platform_audio_buffer *b = new platform_audio_buffer{};
	b->memory = std::move(memory);
	b->channels = channels;
	b->bits = bits;
	b->block_align = block_align;
	b->own_rate = rate;
	b->frame_count = bytes / block_align;
	b->frequency = rate;
	b->volume = 0;
	b->pan = 0;
	update_gains(b);
	return b;
}

// Shares the samples but plays independently. Frequency, volume and pan carry over, while
// position, looping and the end callback start afresh. Writing or locking the samples through one
// buffer affects all that share them.
platform_audio_buffer *platform_duplicate_audio_buffer(platform_audio_buffer *buffer)
{
	if (!buffer)
		return nullptr;
	std::lock_guard<std::mutex> g(mixer_lock);
	platform_audio_buffer *b = new platform_audio_buffer(*buffer);
	b->position = 0;
	b->playing = false;
	b->looping = false;
	b->end_fn = nullptr;
	b->end_arg = nullptr;
	return b;
}

void platform_release_audio_buffer(platform_audio_buffer *buffer)
{
	if (!buffer)
		return;
	std::lock_guard<std::mutex> g(mixer_lock);
	// Must come before the delete, or the mixer would read a freed buffer. The samples themselves
	// go when the last buffer sharing them is released.
	remove_voice(buffer);
	delete buffer;
}

bool platform_play_audio_buffer(platform_audio_buffer *buffer, bool loop)
{
	if (!buffer)
		return false;
	std::lock_guard<std::mutex> g(mixer_lock);
	buffer->looping = loop;
	// A buffer already playing only takes the new loop setting; a second entry in voices would mix
	// it twice. Otherwise play starts from the current position, not from the beginning.
	if (!buffer->playing)
	{
		buffer->playing = true;
		voices.push_back(buffer);
	}
	return true;
}

// Keeps the position, so a later play resumes there, and sends no end notification.
bool platform_stop_audio_buffer(platform_audio_buffer *buffer)
{
	if (!buffer)
		return false;
	std::lock_guard<std::mutex> g(mixer_lock);
	if (buffer->playing)
	{
		buffer->playing = false;
		remove_voice(buffer);
	}
	return true;
}

int platform_get_audio_buffer_status(platform_audio_buffer *buffer)
{
	if (!buffer)
		return 0;
	std::lock_guard<std::mutex> g(mixer_lock);
	if (!buffer->playing)
		return 0;
	return PLATFORM_AUDIO_STATUS_PLAYING | (buffer->looping ? PLATFORM_AUDIO_STATUS_LOOPING : 0);
}

bool platform_set_audio_buffer_frequency(platform_audio_buffer *buffer, int rate)
{
	if (!buffer)
		return false;
	if (rate != 0 && (rate < PLATFORM_AUDIO_MIN_FREQUENCY || rate > PLATFORM_AUDIO_MAX_FREQUENCY))
		return false;
	std::lock_guard<std::mutex> g(mixer_lock);
	// A rate of 0 restores the rate from creation. The mixer works out its step afresh on each
	// pass, so a change is heard from the next one.
	buffer->frequency = rate == 0 ? buffer->own_rate : rate;
	return true;
}

int platform_get_audio_buffer_frequency(platform_audio_buffer *buffer)
{
	if (!buffer)
		return 0;
	std::lock_guard<std::mutex> g(mixer_lock);
	return buffer->frequency;
}

bool platform_set_audio_buffer_volume(platform_audio_buffer *buffer, int volume)
{
	// Values out of range are refused, not clamped, and the old volume stays.
	if (!buffer || volume < PLATFORM_AUDIO_SILENT_VOLUME || volume > 0)
		return false;
	std::lock_guard<std::mutex> g(mixer_lock);
	buffer->volume = volume;
	update_gains(buffer);
	return true;
}

int platform_get_audio_buffer_volume(platform_audio_buffer *buffer)
{
	if (!buffer)
		return 0;
	std::lock_guard<std::mutex> g(mixer_lock);
	return buffer->volume;
}

bool platform_set_audio_buffer_pan(platform_audio_buffer *buffer, int pan)
{
	if (!buffer || pan < -PLATFORM_AUDIO_MAX_PAN || pan > PLATFORM_AUDIO_MAX_PAN)
		return false;
	std::lock_guard<std::mutex> g(mixer_lock);
	buffer->pan = pan;
	update_gains(buffer);
	return true;
}

int platform_get_audio_buffer_pan(platform_audio_buffer *buffer)
{
	if (!buffer)
		return 0;
	std::lock_guard<std::mutex> g(mixer_lock);
	return buffer->pan;
}

bool platform_set_audio_buffer_position(platform_audio_buffer *buffer, int byte_offset)
{
	if (!buffer || byte_offset < 0)
		return false;
	std::lock_guard<std::mutex> g(mixer_lock);
	// Rounds down to a whole frame: offset 10 with 4-byte frames selects frame 2. An offset at or
	// past the end is refused.
	std::int64_t frame = byte_offset / buffer->block_align;
	if (frame >= buffer->frame_count)
		return false;
	buffer->position = (std::uint64_t)frame << 32;
	return true;
}

int platform_get_audio_buffer_position(platform_audio_buffer *buffer)
{
	if (!buffer)
		return 0;
	std::lock_guard<std::mutex> g(mixer_lock);
	return (int)((buffer->position >> 32) * (std::uint64_t)buffer->block_align);
}

// Needs no lock, since both factors stay fixed after creation.
int platform_get_audio_buffer_bytes(platform_audio_buffer *buffer)
{
	if (!buffer)
		return 0;
	return (int)(buffer->frame_count * buffer->block_align);
}

// Returns a pointer into the samples and silences every buffer sharing them until each lock has
// its matching unlock. mixer_lock itself is released on return; the count is what keeps the mixer
// away.
void *platform_lock_audio_buffer(platform_audio_buffer *buffer, int offset, int size)
{
	if (!buffer || offset < 0 || size < 0)
		return nullptr;
	std::lock_guard<std::mutex> g(mixer_lock);
	std::int64_t bytes = (std::int64_t)buffer->memory->bytes.size();
	// Added in 64 bits, because offset plus size could overflow an int.
	if ((std::int64_t)offset + size > bytes || offset >= bytes)
		return nullptr;
	buffer->memory->locks++;
	return buffer->memory->bytes.data() + offset;
}

bool platform_unlock_audio_buffer(platform_audio_buffer *buffer, void *pointer)
{
	if (!buffer)
		return false;
	std::lock_guard<std::mutex> g(mixer_lock);
	std::uint8_t *start = buffer->memory->bytes.data();
	std::uint8_t *p = static_cast<std::uint8_t *>(pointer);
	// Any address inside the samples will do, so the pointer may have been moved forward while
	// writing, but not to the end.
	if (buffer->memory->locks == 0 || p < start || p >= start + buffer->memory->bytes.size())
		return false;
	buffer->memory->locks--;
	return true;
}

// The callback is posted when the buffer runs out by itself, not on stop or release, and a null fn
// removes it. A notification already collected still goes out after the buffer is changed or
// released, so arg must outlive it.
void platform_set_audio_buffer_end_notification(platform_audio_buffer *buffer, void (*fn)(void *), void *arg)
{
	if (!buffer)
		return;
	std::lock_guard<std::mutex> g(mixer_lock);
	buffer->end_fn = fn;
	buffer->end_arg = fn ? arg : nullptr;
}
