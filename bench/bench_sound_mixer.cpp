// The mixer's cost for one device buffer (1024 frames) by the number of playing
// buffers: the audio callback must stay far inside the buffer's 23 ms.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/platform/audio.h"

static void mix_device_buffer(benchmark::State &state)
{
	platform_set_audio_without_device(true);
	platform_open_audio();
	std::vector<platform_audio_buffer *> buffers;
	for (int i = 0; i < state.range(0); i++)
	{
		// the game's samples: 8-bit mono at 22050 Hz, at various speeds, pans and volumes
		platform_audio_buffer *b = platform_create_audio_buffer(1, 8, 22050, 22050);
		std::uint8_t *p = static_cast<std::uint8_t *>(platform_lock_audio_buffer(b, 0, 22050));
		for (int k = 0; k < 22050; k++)
			p[k] = (std::uint8_t)(128 + (k * (i + 3)) % 64);
		platform_unlock_audio_buffer(b, p);
		platform_set_audio_buffer_frequency(b, 11025 + i * 97);
		platform_set_audio_buffer_pan(b, (i % 21 - 10) * 1000);
		platform_set_audio_buffer_volume(b, -(i % 10) * 300);
		platform_play_audio_buffer(b, true);
		buffers.push_back(b);
	}
	std::vector<std::int16_t> out(PLATFORM_AUDIO_DEVICE_FRAMES * 2);
	for (auto _ : state)
	{
		platform_mix_audio(out.data(), PLATFORM_AUDIO_DEVICE_FRAMES);
		benchmark::DoNotOptimize(out.data());
	}
	for (platform_audio_buffer *b : buffers)
		platform_release_audio_buffer(b);
	platform_close_audio();
	state.SetItemsProcessed(state.iterations() * state.range(0) * PLATFORM_AUDIO_DEVICE_FRAMES);
}
BENCHMARK(mix_device_buffer)->Arg(1)->Arg(16)->Arg(64)->Arg(256);

BENCHMARK_MAIN();
