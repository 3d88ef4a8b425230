#pragma once
// What the sound tests share: the mixer run without a device and pulled by hand.

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/platform/audio.h"
#include "engine/sound/sound_buffers.h"

// The sound system started on the mixer alone: nothing mixes but mix_frames.
struct mixer_without_device
{
	mixer_without_device()
	{
		platform_set_audio_without_device(true);
		started = initialise_sound_system();
	}
	~mixer_without_device()
	{
		deinitialise_sound_system();
		platform_set_audio_without_device(false);
	}
	int started;
};

// The next frames of the mix, interleaved left, right.
inline std::vector<std::int16_t> mix_frames(int frames)
{
	std::vector<std::int16_t> out((std::size_t)frames * 2);
	platform_mix_audio(out.data(), frames);
	return out;
}

// Frames of the mix until the first silent one (at most limit).
inline int count_sounding_frames(const std::vector<std::int16_t> &mix)
{
	std::size_t i = 0;
	while (i + 1 < mix.size() && (mix[i] != 0 || mix[i + 1] != 0))
		i += 2;
	return (int)(i / 2);
}

// A buffer of the sample type whose every frame holds the given sample values
// (for 8-bit types the unsigned bytes, for 16-bit types signed values).
inline sound_buffer *make_constant_buffer(int sample_type, int rate, int frames, int left, int right = 0)
{
	int channels = (sample_type == SOUND_SAMPLE_TYPE_8BIT_STEREO || sample_type == SOUND_SAMPLE_TYPE_16BIT_STEREO) ? 2 : 1;
	int bytes_per_sample = sample_type >= SOUND_SAMPLE_TYPE_16BIT_MONO ? 2 : 1;
	int size = frames * channels * bytes_per_sample;
	sound_buffer *buffer = create_sound_buffer(sample_type, rate, size);
	if (!buffer)
		return nullptr;
	std::uint8_t *p = static_cast<std::uint8_t *>(lock_sound_buffer(buffer, 0, size));
	if (!p)
		return buffer;
	for (int f = 0; f < frames; f++)
	{
		for (int c = 0; c < channels; c++)
		{
			int v = c == 0 ? left : right;
			if (bytes_per_sample == 1)
				*p++ = (std::uint8_t)v;
			else
			{
				*p++ = (std::uint8_t)(v & 0xff);
				*p++ = (std::uint8_t)((v >> 8) & 0xff);
			}
		}
	}
	unlock_sound_buffer(buffer, p - size, size);
	return buffer;
}
