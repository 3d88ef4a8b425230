// The music: the CD audio tracks as WAV files (16-bit mono PCM) in the music folder.
// Track 2 plays in the menus and loops; tracks 3 and 4 play once for the western and
// the eastern gunship.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/fxgen/generator.h"

namespace {

const int music_rate = 22050;
const float two_pi = 6.28318530718f;

// Notes are MIDI numbers: 69 is A at 440 Hz and twelve steps double the frequency, so 57 gives 220
// Hz.
float note_frequency(int note)
{
	return 440.0f * std::pow(2.0f, (float)(note - 69) / 12.0f);
}

// A track being written: events add into it; a looping track wraps what runs past
// its end back to the start.
struct track
{
	std::vector<float> samples;
	bool loop;
	// Shared by snare and hat, so the order in which they are called decides which noise each
	// gets; the same seed and order give the same track.
	std::uint32_t noise_state;

	float noise(void)
	{
		// A linear congruential step that wraps at 32 bits. The lowest bits of such a generator
		// repeat quickly, so the value comes from bits 8 to 23 and lies from -1 to just under 1.
		noise_state = noise_state * 1103515245u + 12345u;
		return (float)((noise_state >> 8) & 0xffff) / 32768.0f - 1.0f;
	}
	void add(std::size_t at, float value)
	{
		// Events may run past the end: a one-shot track drops the excess, while a looping one
		// wraps it and needs at least one sample for the modulo.
		if (at >= samples.size())
		{
			if (!loop)
				return;
			at %= samples.size();
		}
		samples[at] += value;
	}
};

std::size_t frame_at(float seconds)
{
	return (std::size_t)(seconds * (float)music_rate);
}

// Two detuned saws through a soft low pass, slow in and out.
void pad(track &t, float start, float length, const std::vector<int> &notes, float level)
{
	std::size_t first = frame_at(start);
	// The extra 0.6 seconds hold the release, so a chord fades out under the next one's 0.3 second
	// rise.
	int n = (int)frame_at(length + 0.6f);
	for (int note : notes)
	{
		float f = note_frequency(note);
		float p1 = 0.0f, p2 = 0.37f, low = 0.0f;
		// Coefficient of a one-pole low pass with its corner at 1400 Hz, about 0.33: each frame,
		// low moves that share of the way to the input. pluck and bass use the same form with 2500
		// and 500 Hz.
		float a = 1.0f - std::exp(-two_pi * 1400.0f / (float)music_rate);
		for (int i = 0; i < n; i++)
		{
			float time = (float)i / (float)music_rate;
			// The saws run 0.3 percent sharp and flat; for a 220 Hz note they are at 220.66 and
			// 219.34 Hz and beat about 1.3 times a second.
			p1 += f * 1.003f / (float)music_rate;
			p2 += f * 0.997f / (float)music_rate;
			p1 -= std::floor(p1);
			p2 -= std::floor(p2);
			float saw = (2.0f * p1 - 1.0f) + (2.0f * p2 - 1.0f);
			low += a * (saw - low);
			float env = std::min(1.0f, time / 0.3f) * (time > length ? std::max(0.0f, 1.0f - (time - length) / 0.6f) : 1.0f);
			t.add(first + (std::size_t)i, low * env * level);
		}
	}
}

// A plucked note: a square softened and dying away.
void pluck(track &t, float start, float length, int note, float level, float decay)
{
	std::size_t first = frame_at(start);
	int n = (int)frame_at(length);
	float f = note_frequency(note), phase = 0.0f, low = 0.0f;
	float a = 1.0f - std::exp(-two_pi * 2500.0f / (float)music_rate);
	for (int i = 0; i < n; i++)
	{
		float time = (float)i / (float)music_rate;
		phase += f / (float)music_rate;
		phase -= std::floor(phase);
		float square = phase < 0.5f ? 1.0f : -1.0f;
		low += a * (square - low);
		// A 2.5 ms rise and a 20 ms fall to zero at the note's end keep the exponential decay from
		// starting or stopping with a click.
		float env = std::exp(-time * decay) * std::min(1.0f, time * 400.0f) * std::min(1.0f, (length - time) * 50.0f);
		t.add(first + (std::size_t)i, low * env * level);
	}
}

// The bass: a saw and its sine, short and round.
void bass(track &t, float start, float length, int note, float level)
{
	std::size_t first = frame_at(start);
	int n = (int)frame_at(length);
	float f = note_frequency(note), phase = 0.0f, low = 0.0f;
	float a = 1.0f - std::exp(-two_pi * 500.0f / (float)music_rate);
	for (int i = 0; i < n; i++)
	{
		float time = (float)i / (float)music_rate;
		phase += f / (float)music_rate;
		phase -= std::floor(phase);
		float v = (2.0f * phase - 1.0f) * 0.6f + std::sin(two_pi * phase);
		low += a * (v - low);
		float env = std::exp(-time * 2.0f) * std::min(1.0f, time * 300.0f) * std::min(1.0f, (length - time) * 40.0f);
		t.add(first + (std::size_t)i, low * env * level);
	}
}

// A singing lead: a sine with its octave and a slow vibrato.
void lead(track &t, float start, float length, int note, float level)
{
	std::size_t first = frame_at(start);
	int n = (int)frame_at(length + 0.15f);
	float f = note_frequency(note), phase = 0.0f;
	for (int i = 0; i < n; i++)
	{
		float time = (float)i / (float)music_rate;
		// Vibrato of 0.6 percent at 5.5 Hz that grows over the first half second. Because the
		// frequency moves, phase is summed frame by frame instead of being taken from time.
		float vibrato = 1.0f + 0.006f * std::sin(two_pi * 5.5f * time) * std::min(1.0f, time * 2.0f);
		phase += f * vibrato / (float)music_rate;
		phase -= std::floor(phase);
		float v = std::sin(two_pi * phase) + 0.35f * std::sin(2.0f * two_pi * phase) + 0.15f * std::sin(3.0f * two_pi * phase);
		float env = std::min(1.0f, time / 0.04f) * (time > length ? std::max(0.0f, 1.0f - (time - length) / 0.15f) : 1.0f);
		t.add(first + (std::size_t)i, v * env * level);
	}
}

void kick(track &t, float start, float level)
{
	std::size_t first = frame_at(start);
	float phase = 0.0f;
	for (int i = 0; i < (int)frame_at(0.35f); i++)
	{
		float time = (float)i / (float)music_rate;
		// The pitch drops from 135 Hz towards 45 Hz, which makes the thump.
		phase += (45.0f + 90.0f * std::exp(-time * 30.0f)) / (float)music_rate;
		t.add(first + (std::size_t)i, std::sin(two_pi * phase) * std::exp(-time * 9.0f) * level);
	}
}

void snare(track &t, float start, float level)
{
	std::size_t first = frame_at(start);
	float low = 0.0f;
	for (int i = 0; i < (int)frame_at(0.2f); i++)
	{
		float time = (float)i / (float)music_rate;
		float x = t.noise();
		low += 0.3f * (x - low);
		// Noise minus its low-passed self leaves the high part; a 185 Hz tone that dies away
		// faster gives the body.
		float v = (x - low) * std::exp(-time * 18.0f) + std::sin(two_pi * 185.0f * time) * std::exp(-time * 30.0f) * 0.6f;
		t.add(first + (std::size_t)i, v * level);
	}
}

void hat(track &t, float start, float level)
{
	std::size_t first = frame_at(start);
	float low = 0.0f;
	for (int i = 0; i < (int)frame_at(0.05f); i++)
	{
		float time = (float)i / (float)music_rate;
		float x = t.noise();
		low += 0.6f * (x - low);
		t.add(first + (std::size_t)i, (x - low) * std::exp(-time * 80.0f) * level);
	}
}

// A soft echo; on a looping track it wraps too.
void echo(track &t, float delay, float feedback)
{
	std::size_t d = frame_at(delay);
	// The echo is built apart in wet and mixed in last, so samples stays dry while it is read.
	// Each repeat is feedback times the one before: 0.3, 0.09, 0.027.
	std::vector<float> wet(t.samples.size(), 0.0f);
	std::size_t n = t.samples.size();
	// On a loop the first frames echo the last ones, whose wet values are still 0 in the first
	// pass; the second pass computes them again with those filled in.
	for (int pass = 0; pass < (t.loop ? 2 : 1); pass++)
		for (std::size_t i = 0; i < n; i++)
		{
			std::size_t from = i >= d ? i - d : (t.loop ? i + n - d : n);
			if (from < n)
				wet[i] = (t.samples[from] + wet[from]) * feedback;
		}
	for (std::size_t i = 0; i < n; i++)
		t.samples[i] += wet[i];
}

std::vector<std::uint8_t> wave_file(track &t)
{
	float peak = 0.0f;
	for (float v : t.samples)
		peak = std::max(peak, std::fabs(v));
	// Scales the loudest sample to 0.85 of full range, so the level arguments matter just relative
	// to each other within a track. Silence keeps a gain of 1, which avoids dividing by 0.
	float gain = peak > 0.0f ? 0.85f / peak : 1.0f;
	std::vector<std::uint8_t> out;
	std::uint32_t data_size = (std::uint32_t)t.samples.size() * 2;
	put_bytes(out, "RIFF", 4);
	// The RIFF size leaves out its first 8 bytes: 44 header bytes less 8 is 36.
	put_u32(out, 36 + data_size);
	put_bytes(out, "WAVE", 4);
	put_bytes(out, "fmt ", 4);
	put_u32(out, 16);
	put_u16(out, 1);              // PCM
	put_u16(out, 1);              // mono
	put_u32(out, music_rate);
	put_u32(out, music_rate * 2);
	put_u16(out, 2);
	put_u16(out, 16);
	put_bytes(out, "data", 4);
	put_u32(out, data_size);
	for (float v : t.samples)
		put_u16(out, (std::uint16_t)(std::int16_t)std::lround(std::clamp(v * gain, -1.0f, 1.0f) * 32767.0f));
	return out;
}

// The menus: a calm minor progression that loops without a seam.
track menu_track(std::uint32_t seed)
{
	const float beat = 60.0f / 100.0f;
	const int bars = 8;
	// Exactly 32 beats, 19.2 seconds, with no room for tails: what rings past the end wraps into
	// the first bar.
	track t{std::vector<float>(frame_at(beat * 4.0f * bars), 0.0f), true, seed};
	const int roots[] = {57, 53, 48, 55};   // A F C G
	const std::vector<int> chords[] = {{57, 60, 64}, {57, 60, 65}, {55, 60, 64}, {55, 59, 62}};
	const int melody[][8] = {
		{76, 0, 74, 72, 71, 0, 72, 0}, {69, 0, 0, 72, 74, 0, 72, 0},
		{67, 0, 69, 71, 72, 0, 0, 0}, {71, 0, 69, 67, 62, 0, 0, 0},
	};
	for (int bar = 0; bar < bars; bar++)
	{
		int c = bar % 4;
		float start = (float)bar * 4.0f * beat;
		pad(t, start, 4.0f * beat, chords[c], 0.05f);
		bass(t, start, 2.0f * beat, roots[c] - 12, 0.35f);
		bass(t, start + 2.5f * beat, 1.5f * beat, roots[c] - 12, 0.25f);
		for (int step = 0; step < 8; step++)
		{
			// Climbs the chord, repeats it an octave up, then starts again: 57, 60, 64 gives 57,
			// 60, 64, 69, 72, 76, 57, 60, before the 12 added below.
			int note = chords[c][(std::size_t)(step % 3)] + (step >= 3 && step < 6 ? 12 : 0);
			pluck(t, start + (float)step * beat * 0.5f, beat * 0.5f, note + 12, 0.08f, 6.0f);
			if (bar >= 4 && melody[c][step])
				lead(t, start + (float)step * beat * 0.5f, beat * 0.9f, melody[c][step], 0.12f);
		}
		kick(t, start, 0.5f);
		kick(t, start + 2.0f * beat, 0.4f);
		// The hat joins in bar 2 and the lead in bar 4, counted from 0, so each round of the loop
		// builds up again.
		if (bar >= 2)
			for (int b = 0; b < 4; b++)
				hat(t, start + ((float)b + 0.5f) * beat, 0.12f);
	}
	// Has to come after the events, because it repeats just what is already in the samples.
	echo(t, beat * 0.75f, 0.3f);
	return t;
}

// The western gunship: a bright major drive that ends on its home chord.
track western_track(std::uint32_t seed)
{
	const float beat = 60.0f / 132.0f;
	const int bars = 10;
	// The 2 extra seconds hold the final chord, whose pad rings for 1.2 + 0.6 seconds.
	track t{std::vector<float>(frame_at(beat * 4.0f * bars + 2.0f), 0.0f), false, seed};
	const int roots[] = {50, 47, 43, 45, 50, 47, 43, 45, 43, 45};   // D Bm G A ... G A
	// Semitones from root to third: 4 makes the chord major, 3 minor. With root 47 and third 3 the
	// pad plays 59, 62 and 66.
	const int thirds[] = {4, 3, 4, 4, 4, 3, 4, 4, 4, 4};
	const int melody[][4] = {
		{74, 76, 78, 81}, {78, 76, 74, 71}, {74, 76, 79, 78}, {76, 0, 73, 76},
		{74, 76, 78, 81}, {83, 81, 78, 76}, {79, 78, 76, 74}, {73, 76, 81, 0},
		{79, 81, 83, 86}, {85, 0, 81, 0},
	};
	for (int bar = 0; bar < bars; bar++)
	{
		float start = (float)bar * 4.0f * beat;
		int r = roots[bar];
		pad(t, start, 4.0f * beat, {r + 12, r + 12 + thirds[bar], r + 19}, 0.045f);
		// Half-beat notes an octave under the root, with the fourth and eighth lifted back up to
		// it.
		for (int e = 0; e < 8; e++)
			bass(t, start + (float)e * beat * 0.5f, beat * 0.45f, r - 12 + (e % 4 == 3 ? 12 : 0), 0.3f);
		for (int b = 0; b < 4; b++)
		{
			kick(t, start + (float)b * beat, 0.55f);
			hat(t, start + ((float)b + 0.5f) * beat, 0.15f);
			if (b % 2 == 1)
				snare(t, start + (float)b * beat, 0.35f);
			if (bar >= 2 && melody[bar][b])
				lead(t, start + (float)b * beat, beat * 0.85f, melody[bar][b], 0.14f);
		}
	}
	float end = (float)bars * 4.0f * beat;
	pad(t, end, 1.2f, {62, 66, 69, 74}, 0.06f);
	bass(t, end, 1.5f, 38, 0.4f);
	kick(t, end, 0.6f);
	echo(t, beat * 0.5f, 0.2f);
	return t;
}

// The eastern gunship: a minor march with snare rolls, ending on its home chord.
track eastern_track(std::uint32_t seed)
{
	const float beat = 60.0f / 100.0f;
	const int bars = 8;
	track t{std::vector<float>(frame_at(beat * 4.0f * bars + 2.0f), 0.0f), false, seed};
	const int roots[] = {48, 44, 41, 43, 48, 44, 41, 43};   // Cm Ab Fm G
	const std::vector<int> chords[] = {{60, 63, 67}, {60, 63, 68}, {60, 65, 68}, {59, 62, 67}};
	const int melody[][4] = {
		{72, 71, 72, 75}, {74, 72, 68, 0}, {70, 68, 67, 65}, {67, 0, 71, 0},
		{72, 75, 79, 77}, {75, 74, 72, 0}, {77, 75, 74, 71}, {72, 0, 0, 0},
	};
	for (int bar = 0; bar < bars; bar++)
	{
		float start = (float)bar * 4.0f * beat;
		int c = bar % 4;
		pad(t, start, 4.0f * beat, {chords[c][0] - 12, chords[c][1] - 12, chords[c][2] - 12}, 0.06f);
		bass(t, start, beat * 1.5f, roots[bar] - 12, 0.4f);
		bass(t, start + 2.0f * beat, beat * 1.5f, roots[bar] - 12, 0.35f);
		for (int b = 0; b < 4; b++)
		{
			kick(t, start + (float)b * beat, b % 2 == 0 ? 0.55f : 0.3f);
			snare(t, start + (float)b * beat + beat * 0.5f, 0.2f);
			// The roll: four strokes in the last beat, rising from 0.12 to 0.24. The third falls
			// together with the off-beat stroke above, and add sums the two.
			if (b == 3)
				for (int s = 0; s < 4; s++)
					snare(t, start + 3.0f * beat + (float)s * beat * 0.25f, 0.12f + 0.04f * (float)s);
			if (bar >= 1 && melody[bar][b])
				lead(t, start + (float)b * beat, beat * 0.9f, melody[bar][b] - 12, 0.15f);
		}
	}
	float end = (float)bars * 4.0f * beat;
	pad(t, end, 1.2f, {48, 55, 60, 63}, 0.07f);
	bass(t, end, 1.5f, 36, 0.45f);
	kick(t, end, 0.6f);
	snare(t, end, 0.3f);
	echo(t, beat * 0.5f, 0.2f);
	return t;
}

void generate_music(const generator_context &context)
{
	const std::string folder = context.common_folder + "/music";
	// The order sets the file number: entry i becomes track i + 2. Separate seeds give each track
	// its own noise.
	track tracks[] = {menu_track(context.seed), western_track(context.seed + 1), eastern_track(context.seed + 2)};
	for (int i = 0; i < 3; i++)
		write_file_bytes(folder + "/track0" + std::to_string(i + 2) + ".wav", wave_file(tracks[i]));
}

}  // namespace

FXGEN_REGISTER("music", 31, generate_music);
