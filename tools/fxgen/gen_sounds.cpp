// The game's samples: every ".pcm" of the sample table (8-bit unsigned mono at the
// table's rate), synthesised to suit its name, the speech spoken with espeak-ng
// (a tone when it is missing), and the packed bank "sound.hdr" + "sound.dat".

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/sound/sound_samples.h"
#include "tools/fxgen/generator.h"
#include "tools/fxgen/gen_sounds.h"

namespace {

// One full turn, for the oscillators below that count their phase in periods.
const float two_pi = 6.28318530718f;

// A small reproducible noise source.
struct noise_source
{
	// Each draw moves the state on, wrapping at 32 bits. The same seed gives the same sound only
	// as long as the draws are made in the same order and number.
	std::uint32_t state;
	float next(void)
	{
		state = state * 1103515245u + 12345u;
		// Sixteen middle bits become a value from -1 up to just below 1: 0 gives -1 and 0x8000
		// gives 0.
		return (float)((state >> 8) & 0xffff) / 32768.0f - 1.0f;
	}
};

// A low-pass filter that keeps its last output between calls, so each stream of samples needs its
// own instance.
struct one_pole
{
	float y = 0.0f;
	float run(float x, float cutoff, int rate)
	{
		// The share of the new input taken in per sample. A cutoff of 1000 at a rate of 22050
		// gives about 0.25. It is worked out on each call, so the cutoff may change while the
		// sound runs.
		float a = 1.0f - std::exp(-two_pi * cutoff / (float)rate);
		y += a * (x - y);
		return y;
	}
};

// Band-limited enough for 8-bit samples: a resonant two-pole band pass.
struct band_pass
{
	float low = 0.0f, band = 0.0f;
	float run(float x, float centre, float q, int rate)
	{
		// The centre is held to a fifth of the rate, which keeps f at or below about 1.18; this
		// kind of filter becomes unstable as f grows towards 2. At a rate of 11025 a centre of
		// 4500 therefore acts as 2205.
		float f = 2.0f * std::sin(3.14159265f * std::min(centre, rate * 0.2f) / (float)rate);
		low += f * band;
		float high = x - low - band / q;
		band += f * high;
		return band;
	}
};

// At least one frame, so buffers are not empty and divisions by the count are defined.
int frames_of(float seconds, int rate)
{
	return std::max(1, (int)(seconds * (float)rate));
}

// Scales the loudest sample, of either sign, to the peak, raising quiet sounds as well. All-zero
// input is left alone, which avoids dividing by zero.
void normalise(std::vector<float> &s, float peak)
{
	float m = 0.0f;
	for (float v : s)
		m = std::max(m, std::fabs(v));
	if (m > 0.0f)
		for (float &v : s)
			v *= peak / m;
}

// Fades the extra tail into the start so that the sound loops without a click.
void make_seamless(std::vector<float> &s, int loop_frames)
{
	// The input must hold loop_frames plus a tail. Sample 0 becomes the one that naturally follows
	// the last kept sample, and over the tail's length the mix moves back to the original start.
	int extra = (int)s.size() - loop_frames;
	for (int i = 0; i < extra; i++)
	{
		float t = (float)i / (float)extra;
		s[(std::size_t)i] = s[(std::size_t)i] * t + s[(std::size_t)(loop_frames + i)] * (1.0f - t);
	}
	s.resize((std::size_t)loop_frames);
}

void fade_edges(std::vector<float> &s, int rate, float in_seconds, float out_seconds)
{
	// The ramps are cut to the sound's length, so a very short or empty sound stays in bounds;
	// where both overlap, their gains multiply. The first and last samples end at zero.
	int in = std::min((int)s.size(), frames_of(in_seconds, rate));
	int out = std::min((int)s.size(), frames_of(out_seconds, rate));
	for (int i = 0; i < in; i++)
		s[(std::size_t)i] *= (float)i / (float)in;
	for (int i = 0; i < out; i++)
		s[s.size() - 1 - (std::size_t)i] *= (float)i / (float)out;
}

std::vector<std::uint8_t> to_unsigned_8bit(const std::vector<float> &s)
{
	std::vector<std::uint8_t> out(s.size());
	for (std::size_t i = 0; i < s.size(); i++)
	{
		// Silence is 128, with 1.0 giving 255 and -1.0 giving 1. Clamping comes first, so loud
		// input flattens and does not wrap round.
		int v = 128 + (int)std::lround(std::clamp(s[i], -1.0f, 1.0f) * 127.0f);
		out[i] = (std::uint8_t)std::clamp(v, 0, 255);
	}
	return out;
}

// ---- effects ----

// Blade slaps at the blade-passing rate over a turbine whine; a whole number of blade
// periods, so that it loops. speed_from/speed_to ramp the rotor for spool up and down.
std::vector<float> rotor(int rate, float seconds, float blade_hz, float whine_hz, float cutoff, float speed_from, float speed_to, bool loop, std::uint32_t seed)
{
	noise_source noise{seed};
	one_pole thump, hiss;
	int n = frames_of(seconds, rate);
	// A loop needs extra frames for make_seamless to blend into the start; a spool up or down
	// plays once and gets none.
	int tail = loop ? frames_of(0.05f, rate) : 0;
	std::vector<float> s((std::size_t)(n + tail));
	float phase = 0.0f, whine_phase = 0.0f;
	for (int i = 0; i < n + tail; i++)
	{
		// Held at 1 in the tail, so that the rotor does not run past speed_to.
		float t = std::min(1.0f, (float)i / (float)n);
		float speed = speed_from + (speed_to - speed_from) * t;
		// Phases are summed per sample, so a changing speed bends the pitch without a jump. A
		// clean loop needs a whole number of periods in the length: 18 Hz over 1 second gives 18
		// slaps.
		phase += blade_hz * speed / (float)rate;
		phase -= std::floor(phase);
		whine_phase += whine_hz * speed / (float)rate;
		whine_phase -= std::floor(whine_phase);
		// The slap is sharpest where a blade period begins and has all but gone halfway through
		// it.
		float slap = std::exp(-phase * 14.0f);
		float body = thump.run(noise.next(), cutoff, rate);
		float air = hiss.run(noise.next(), cutoff * 3.0f, rate) * 0.15f;
		float low = std::sin(two_pi * phase) * 0.35f;
		float whine = std::sin(two_pi * whine_phase) * 0.04f * speed;
		// Loudness follows speed too: at a speed of 0.2 the factor is 0.44.
		s[(std::size_t)i] = (body * (0.3f + 2.2f * slap) + low * slap + air + whine) * (0.3f + 0.7f * speed);
	}
	if (loop)
		make_seamless(s, n);
	return s;
}

// Shots at a steady rate: a crack of noise on a low thump each.
std::vector<float> gun(int rate, float shots_per_second, int shots, float thump_hz, float crack_cutoff, bool loop, std::uint32_t seed)
{
	noise_source noise{seed};
	one_pole crack;
	float period = 1.0f / shots_per_second;
	// The length is a whole number of shot periods, so a loop returns to its start just as the
	// next shot is due. A single burst gets a quarter of a second more to ring out.
	int n = frames_of(period * (float)shots, rate);
	std::vector<float> s((std::size_t)(n + (loop ? 0 : frames_of(0.25f, rate))));
	for (std::size_t i = 0; i < s.size(); i++)
	{
		float t = (float)i / (float)rate;
		int shot = (int)(t / period);
		float since = t - (float)shot * period;
		// After the last shot the time goes on counting from that shot, so the ring-out triggers
		// no extra one.
		if (!loop && shot >= shots)
			since = t - (float)(shots - 1) * period;
		// The crack dies faster than the thump: 0.04 seconds after a shot they stand at about 0.09
		// and 0.37.
		float crack_env = std::exp(-since * 60.0f);
		float thump_env = std::exp(-since * 25.0f);
		float c = crack.run(noise.next(), crack_cutoff, rate) * crack_env;
		float th = std::sin(two_pi * thump_hz * since) * thump_env;
		s[i] = c * 1.2f + th * 0.8f + noise.next() * 0.02f;
	}
	return s;
}

// A rushing launch: an ignition pop, then noise through a band that rises and fades.
std::vector<float> launch(int rate, float seconds, float band_from, float band_to, float roar, std::uint32_t seed)
{
	noise_source noise{seed};
	band_pass band;
	one_pole low;
	int n = frames_of(seconds, rate);
	std::vector<float> s((std::size_t)n);
	for (int i = 0; i < n; i++)
	{
		float t = (float)i / (float)n;
		// The band moves by equal ratios, not equal steps: from 400 to 2500 it passes 1000 at half
		// time. Both ends must be above zero.
		float centre = band_from * std::pow(band_to / band_from, t);
		// Full level is reached within the first thirtieth of the length, then the sound falls to
		// nothing at the end.
		float env = std::min(1.0f, t * 30.0f) * std::pow(1.0f - t, 1.5f);
		float x = noise.next();
		// The pop is added outside the envelope, which is zero at the first frame, so the ignition
		// is heard at once.
		float pop = std::exp(-(float)i / (float)rate * 40.0f) * x;
		s[(std::size_t)i] = band.run(x, centre, 1.5f, rate) * env + low.run(x, 200.0f, rate) * roar * env * 2.0f + pop * 0.8f;
	}
	return s;
}

// A blast: a crack, then a low rumble whose brightness falls away.
std::vector<float> explosion(int rate, float seconds, float brightness, std::uint32_t seed)
{
	noise_source noise{seed};
	one_pole rumble, rumble2;
	int n = frames_of(seconds, rate);
	std::vector<float> s((std::size_t)n);
	for (int i = 0; i < n; i++)
	{
		float t = (float)i / (float)rate;
		// t counts seconds and u the share of the length. The crack and the loss of brightness run
		// on t and the overall fade on u, so a longer blast starts the same way but rumbles on.
		float u = (float)i / (float)n;
		// With a brightness of 0.8 the cutoff starts at 2120 and is down to about 220 after half a
		// second.
		float cutoff = 120.0f + brightness * 2500.0f * std::exp(-t * 6.0f);
		float x = noise.next();
		// Two filters in a row cut the highs more steeply; the factor of 3 restores some of the
		// level this takes away.
		float body = rumble2.run(rumble.run(x, cutoff, rate), cutoff, rate) * 3.0f;
		float crack = x * std::exp(-t * 50.0f);
		float env = std::min(1.0f, t * 200.0f) * std::pow(1.0f - u, 2.0f);
		float boom = std::sin(two_pi * (45.0f - 20.0f * u) * t) * std::exp(-t * 3.0f) * 0.6f;
		s[(std::size_t)i] = (body + crack * 0.7f + boom) * env;
	}
	return s;
}

// Metal struck: inharmonic partials that ring down, on a burst of noise.
std::vector<float> clang(int rate, float seconds, float base_hz, float muffle, std::uint32_t seed)
{
	noise_source noise{seed};
	one_pole low;
	int n = frames_of(seconds, rate);
	std::vector<float> s((std::size_t)n);
	// Ratios to the base frequency; they are not whole numbers, which makes the ring metallic and
	// not a musical note.
	const float partials[] = {1.0f, 2.32f, 3.67f, 5.1f};
	for (int i = 0; i < n; i++)
	{
		float t = (float)i / (float)rate;
		float v = 0.0f;
		// Higher partials are weaker and die sooner: the first decays at 8 per second, the fourth
		// at 26.
		for (int k = 0; k < 4; k++)
			v += std::sin(two_pi * base_hz * partials[k] * t) * std::exp(-t * (8.0f + 6.0f * (float)k)) / (float)(k + 1);
		float hit = noise.next() * std::exp(-t * 35.0f);
		s[(std::size_t)i] = low.run(v * 0.6f + hit, muffle, rate);
	}
	return s;
}

// A tone, on and off: beeps per second, frequencies alternating from a list.
std::vector<float> beeps(int rate, float seconds, float beeps_per_second, float duty, std::vector<float> frequencies, bool chirp)
{
	int n = frames_of(seconds, rate);
	std::vector<float> s((std::size_t)n);
	float phase = 0.0f;
	for (int i = 0; i < n; i++)
	{
		float t = (float)i / (float)rate;
		float beat = t * beeps_per_second;
		// The count of beeps so far picks the frequency, going round the list, which must not be
		// empty.
		int k = (int)beat;
		float within = beat - (float)k;
		float f = frequencies[(std::size_t)k % frequencies.size()];
		// Raises the pitch within each beep towards double: 700 climbs towards 1400.
		if (chirp)
			f *= 1.0f + within;
		phase += f / (float)rate;
		phase -= std::floor(phase);
		float gate = within < duty ? 1.0f : 0.0f;
		// Short ramps at both ends of the beep, a two-hundredth of a beat each, prevent clicks:
		// half a millisecond at 10 beeps per second.
		float edge = std::min(1.0f, std::min(within, duty - within) * 200.0f);
		float square = std::sin(two_pi * phase) + 0.3f * std::sin(3.0f * two_pi * phase);
		s[(std::size_t)i] = square * gate * std::max(0.0f, edge);
	}
	return s;
}

// An engine held at one speed: firing pulses at pulse_hz over filtered noise,
// with the clatter of tracks when it moves.
std::vector<float> engine(int rate, float seconds, float pulse_hz, float cutoff, float whine_hz, float clank_hz, std::uint32_t seed)
{
	noise_source noise{seed};
	one_pole body, clank_filter;
	int n = frames_of(seconds, rate);
	// Engines are looped, so the tail is always made. The blend also hides the seam when the
	// pulses do not fit the length, as with 28.8 pulses in one second.
	int tail = frames_of(0.05f, rate);
	std::vector<float> s((std::size_t)(n + tail));
	for (int i = 0; i < n + tail; i++)
	{
		float t = (float)i / (float)rate;
		float pulse_phase = t * pulse_hz - std::floor(t * pulse_hz);
		float pulse = std::exp(-pulse_phase * 6.0f);
		float rumble = body.run(noise.next(), cutoff, rate) * (0.5f + pulse);
		float tone = std::sin(two_pi * pulse_hz * t) * 0.3f * pulse;
		float whine = whine_hz > 0.0f ? std::sin(two_pi * whine_hz * t) * 0.05f : 0.0f;
		float clank = 0.0f;
		// Zero turns the clatter off, and no noise is drawn for it then; a whine of zero is
		// likewise silent.
		if (clank_hz > 0.0f)
		{
			float c = t * clank_hz - std::floor(t * clank_hz);
			clank = clank_filter.run(noise.next(), 3000.0f, rate) * std::exp(-c * 30.0f) * 1.5f;
		}
		s[(std::size_t)i] = rumble * 2.0f + tone + whine + clank;
	}
	make_seamless(s, n);
	return s;
}

// Wind, rain, sea: noise shaped by slow swells.
std::vector<float> ambience(int rate, float seconds, float cutoff, float swell_hz, float swell_depth, float drops_per_second, std::uint32_t seed)
{
	noise_source noise{seed};
	one_pole low, low2, drop_filter;
	int n = frames_of(seconds, rate);
	int tail = frames_of(0.2f, rate);
	std::vector<float> s((std::size_t)(n + tail));
	float drop = 0.0f;
	for (int i = 0; i < n + tail; i++)
	{
		float t = (float)i / (float)rate;
		// The swell moves between 1 - swell_depth and 1, so a depth of 0.8 gives 0.2 to 1. It
		// drives both the cutoff and the level, which makes gusts brighter as well as louder.
		float swell = 1.0f - swell_depth * (0.5f + 0.5f * std::sin(two_pi * swell_hz * t));
		float x = low2.run(low.run(noise.next(), cutoff * swell, rate), cutoff * 2.0f, rate) * 2.5f * swell;
		// A chance per sample: 60 drops per second at a rate of 22050 is about 0.27 percent. The
		// noise is first brought into the range 0 to 1.
		if (drops_per_second > 0.0f && (noise.next() * 0.5f + 0.5f) < drops_per_second / (float)rate)
			drop = 1.0f;
		// The drop's level halves in about 138 samples, whatever the rate.
		drop *= 0.995f;
		float d = drop_filter.run(noise.next() * drop, 4000.0f, rate);
		s[(std::size_t)i] = x + d * 0.8f;
	}
	make_seamless(s, n);
	return s;
}

// Birds over insects.
std::vector<float> jungle(int rate, float seconds, std::uint32_t seed)
{
	noise_source noise{seed};
	band_pass insects;
	int n = frames_of(seconds, rate);
	int tail = frames_of(0.1f, rate);
	std::vector<float> s((std::size_t)(n + tail));
	float phase = 0.0f;
	for (int i = 0; i < n + tail; i++)
	{
		float t = (float)i / (float)rate;
		float buzz = insects.run(noise.next(), 4500.0f, 8.0f, rate) * (0.6f + 0.4f * std::sin(two_pi * 31.0f * t));
		// A call starts every 0.7 seconds and lasts 0.12, so the 1.4 second loop holds exactly
		// two.
		float call = std::fmod(t, 0.7f);
		float bird = 0.0f;
		if (call < 0.12f)
		{
			phase += (2200.0f + 1500.0f * std::sin(two_pi * 25.0f * call)) / (float)rate;
			// Half a sine wave over the call brings it in from silence and out again, so it does
			// not click.
			bird = std::sin(two_pi * phase) * std::sin(3.14159f * call / 0.12f);
		}
		s[(std::size_t)i] = buzz * 0.5f + bird * 0.5f;
	}
	make_seamless(s, n);
	return s;
}

// A falling or rising whistle (shot down, screech, motors).
std::vector<float> sweep(int rate, float seconds, float from_hz, float to_hz, float noise_level, std::uint32_t seed)
{
	noise_source noise{seed};
	one_pole hiss;
	int n = frames_of(seconds, rate);
	std::vector<float> s((std::size_t)n);
	float phase = 0.0f;
	for (int i = 0; i < n; i++)
	{
		float t = (float)i / (float)n;
		// The pitch glides by equal ratios, so both frequencies must be above zero.
		float f = from_hz * std::pow(to_hz / from_hz, t);
		phase += f / (float)rate;
		phase -= std::floor(phase);
		// Rises over the first twentieth of the length and falls over the last eighth.
		float env = std::min(1.0f, t * 20.0f) * std::min(1.0f, (1.0f - t) * 8.0f);
		s[(std::size_t)i] = (std::sin(two_pi * phase) * 0.6f + std::sin(2.0f * two_pi * phase) * 0.2f + hiss.run(noise.next(), 5000.0f, rate) * noise_level) * env;
	}
	return s;
}

// Many small random hits (rubble, strafing, splash droplets).
std::vector<float> scatter(int rate, float seconds, float hits_per_second, float cutoff, float body_cutoff, std::uint32_t seed)
{
	noise_source noise{seed};
	one_pole hit_filter, body_filter;
	int n = frames_of(seconds, rate);
	std::vector<float> s((std::size_t)n);
	float hit = 0.0f;
	for (int i = 0; i < n; i++)
	{
		float u = (float)i / (float)n;
		// The chance of a new hit in this sample. Its strength is drawn between 0.5 and 1, and a
		// new hit replaces what is left of the one before.
		if ((noise.next() * 0.5f + 0.5f) < hits_per_second / (float)rate)
			hit = 0.5f + 0.5f * (noise.next() * 0.5f + 0.5f);
		hit *= 0.996f;
		float x = noise.next();
		float h = hit_filter.run(x * hit, cutoff, rate);
		float body = body_filter.run(x, body_cutoff, rate) * std::pow(1.0f - u, 2.0f) * 2.0f;
		// The hits go on at full level until the last fifth, while the body under them fades from
		// the start.
		s[(std::size_t)i] = (h + body) * std::min(1.0f, (1.0f - u) * 5.0f);
	}
	return s;
}

std::vector<float> mix_of(std::vector<float> a, const std::vector<float> &b, float gain)
{
	// The result is as long as the longer sound. The sum may go beyond 1; the caller's normalise
	// brings it back.
	if (b.size() > a.size())
		a.resize(b.size(), 0.0f);
	for (std::size_t i = 0; i < b.size(); i++)
		a[i] += b[i] * gain;
	return a;
}

// The file name's stem without folder or extension.
std::string stem_of(const char *name)
{
	std::string s = name;
	// Table names separate folders with backslashes, so "a\b.pcm" gives "b".
	std::size_t slash = s.find_last_of('\\');
	if (slash != std::string::npos)
		s = s.substr(slash + 1);
	std::size_t dot = s.rfind('.');
	if (dot != std::string::npos)
		s = s.substr(0, dot);
	return s;
}

bool ends_with(const std::string &s, const char *suffix)
{
	std::size_t n = std::strlen(suffix);
	// The size test comes first because the subtraction would wrap for a string shorter than the
	// suffix.
	return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool starts_with(const std::string &s, const char *prefix)
{
	// Searching backwards from position 0 can match only at the start, so the rest of the string
	// is not scanned.
	return s.rfind(prefix, 0) == 0;
}

// Chooses a recipe from the stem. The first match returns, so special stems must stand before the
// general tests that would also catch them. Levels are left to the caller, which normalises the
// result.
std::vector<float> synthesise_effect(const std::string &stem, int rate, std::uint32_t seed)
{
	// the gunships' rotors: e external, i inside the cabin (muffled); up and dn spool
	if (starts_with(stem, "fxrot") || starts_with(stem, "dkrot"))
	{
		bool western = starts_with(stem, "fx");
		float blade = western ? 18.0f : 22.0f;
		float whine = western ? 5200.0f : 4300.0f;
		float cutoff = ends_with(stem, "i") ? 250.0f : 700.0f;
		// Looked for anywhere in the stem, because an "i" for the cabin may follow it.
		if (stem.find("up") != std::string::npos)
			return rotor(rate, 2.0f, blade, whine, cutoff, 0.2f, 1.0f, false, seed);
		if (stem.find("dn") != std::string::npos)
			return rotor(rate, 2.0f, blade, whine, cutoff, 1.0f, 0.2f, false, seed);
		return rotor(rate, 1.0f, blade, whine, cutoff, 1.0f, 1.0f, true, seed);
	}
	if (starts_with(stem, "lg_rot") || starts_with(stem, "md_rot") || starts_with(stem, "sm_rot"))
	{
		float blade = stem[0] == 'l' ? 12.0f : stem[0] == 'm' ? 17.0f : 25.0f;
		float cutoff = stem[0] == 'l' ? 450.0f : stem[0] == 'm' ? 650.0f : 900.0f;
		if (ends_with(stem, "up"))
			return rotor(rate, 2.0f, blade, 4800.0f, cutoff, 0.2f, 1.0f, false, seed);
		if (ends_with(stem, "dn"))
			return rotor(rate, 2.0f, blade, 4800.0f, cutoff, 1.0f, 0.2f, false, seed);
		return rotor(rate, 1.0f, blade, 4800.0f, cutoff, 1.0f, 1.0f, true, seed);
	}
	// Muffling applies to the damage hits and the cannon below; the gunships' rotors have their
	// own cutoffs above.
	bool inside = ends_with(stem, "i") && stem != "incoming";
	float muffle = inside ? 900.0f : 6000.0f;
	if (stem == "fx_a2a" || stem == "dk_a2a")
		return beeps(rate, 1.0f, 10.0f, 0.9f, {stem[0] == 'f' ? 820.0f : 700.0f}, false);
	if (stem == "fx_mca" || stem == "dk_mca")
		return beeps(rate, 1.0f, 4.0f, 0.5f, {stem[0] == 'f' ? 950.0f : 780.0f, stem[0] == 'f' ? 700.0f : 600.0f}, false);
	if (stem == "sweep1")
		return beeps(rate, 0.3f, 3.4f, 0.95f, {700.0f}, true);
	if (stem == "lock1")
		return beeps(rate, 0.5f, 8.0f, 0.6f, {1100.0f}, false);
	if (stem == "incoming")
		return beeps(rate, 1.0f, 12.0f, 0.5f, {1500.0f, 1250.0f}, false);
	if (starts_with(stem, "lt_dmg") || starts_with(stem, "hv_dmg"))
	{
		bool heavy = stem[0] == 'h';
		// The prefix is six characters long, so stem[6] is the one after it, or the terminating
		// zero when the stem ends there. A "2" raises the base from 420 to 510.
		float base = heavy ? 140.0f : 420.0f + (stem[6] == '2' ? 90.0f : 0.0f);
		auto s = clang(rate, heavy ? 0.9f : 0.45f, base, muffle, seed);
		// The second layer gets another seed, so that the two noises are not copies of each other.
		if (heavy)
			s = mix_of(s, explosion(rate, 0.6f, 0.6f, seed + 1), 0.6f);
		return s;
	}
	if (starts_with(stem, "chgun"))
		return gun(rate, 10.0f, 10, 90.0f, inside ? 1200.0f : 4000.0f, true, seed);
	if (stem == "lt_mgun")
		return gun(rate, 15.0f, 15, 160.0f, 5000.0f, true, seed);
	if (stem == "hv_mgun")
		return gun(rate, 9.0f, 9, 80.0f, 3000.0f, true, seed);
	if (starts_with(stem, "missile"))
		return launch(rate, 1.2f, 400.0f, 2500.0f, 0.6f, seed);
	if (starts_with(stem, "rocket"))
		return launch(rate, 0.6f, 900.0f, 3500.0f, 0.3f, seed);
	if (stem == "srlaunch")
		return launch(rate, 1.0f, 500.0f, 3000.0f, 0.5f, seed);
	if (stem == "lrlaunch")
		return launch(rate, 1.6f, 300.0f, 2200.0f, 0.9f, seed);
	if (starts_with(stem, "chaff"))
		return mix_of(explosion(rate, 0.25f, 0.3f, seed), scatter(rate, 0.4f, 60.0f, 6000.0f, 300.0f, seed + 1), 0.5f);
	if (starts_with(stem, "flare"))
		return mix_of(explosion(rate, 0.2f, 0.5f, seed), launch(rate, 0.5f, 2000.0f, 5000.0f, 0.0f, seed + 1), 0.6f);
	if (stem == "m_artill")
		return explosion(rate, 1.2f, 0.6f, seed);
	if (stem == "h_artill")
		return explosion(rate, 1.4f, 0.4f, seed);
	if (starts_with(stem, "jet_"))
	{
		// A jet stem other than these three has no whine.
		float whine = stem == "jet_high" ? 6000.0f : stem == "jet_med" ? 4200.0f : stem == "jet_low" ? 2800.0f : 0.0f;
		float cutoff = stem == "jet_aft" ? 500.0f : 1500.0f;
		return engine(rate, 1.0f, 60.0f, cutoff, whine, 0.0f, seed);
	}
	if (stem == "screech")
		return sweep(rate, 0.8f, 3200.0f, 1800.0f, 0.4f, seed);
	if (stem == "undercar")
		return sweep(rate, 1.5f, 180.0f, 260.0f, 0.3f, seed);
	if (stem == "hc_doors" || stem == "sh_doors")
		return mix_of(scatter(rate, 0.9f, 20.0f, 2500.0f, 400.0f, seed), clang(rate, 0.4f, stem[0] == 'h' ? 260.0f : 120.0f, 2000.0f, seed + 1), 0.8f);
	// Must come before the general "move" test below, which this stem would also match.
	if (stem == "shipmove")
		return engine(rate, 1.0f, 12.0f, 160.0f, 0.0f, 0.0f, seed);
	if (ends_with(stem, "tick") || ends_with(stem, "move"))
	{
		bool moving = ends_with(stem, "move");
		// The pulse rate at idle; moving multiplies it by 1.6, so a tank goes from 18 to 28.8.
		float pulse = starts_with(stem, "hov") ? 35.0f : starts_with(stem, "tank") ? 18.0f : starts_with(stem, "trck") ? 22.0f : 30.0f;
		float clank = (starts_with(stem, "tank") && moving) ? 8.0f : (starts_with(stem, "trck") && moving) ? 5.0f : 0.0f;
		float whine = starts_with(stem, "hov") ? 900.0f : 0.0f;
		return engine(rate, 1.0f, moving ? pulse * 1.6f : pulse, moving ? 600.0f : 300.0f, whine, clank, seed);
	}
	if (stem == "ac_shotd" || stem == "hc_shotd")
		return mix_of(explosion(rate, 1.0f, 0.7f, seed), sweep(rate, 1.6f, stem[0] == 'a' ? 1400.0f : 700.0f, 250.0f, 0.3f, seed + 1), 0.5f);
	if (stem == "l_explsn")
		return explosion(rate, 1.6f, 0.9f, seed);
	if (stem == "m_explsn")
		return explosion(rate, 1.1f, 0.8f, seed);
	if (stem == "s_explsn")
		return explosion(rate, 0.7f, 0.7f, seed);
	if (stem == "ac_crash" || stem == "hc_crash")
		return mix_of(mix_of(explosion(rate, 1.6f, 0.8f, seed), clang(rate, 1.0f, 180.0f, 5000.0f, seed + 1), 0.7f), scatter(rate, 1.6f, 40.0f, 3000.0f, 200.0f, seed + 2), 0.5f);
	if (stem == "sm_water" || stem == "lg_water")
		return mix_of(explosion(rate, stem[0] == 's' ? 0.5f : 1.0f, 0.2f, seed), scatter(rate, stem[0] == 's' ? 0.6f : 1.2f, 120.0f, 7000.0f, 900.0f, seed + 1), 0.7f);
	if (stem == "rubble")
		return scatter(rate, 1.4f, 45.0f, 1800.0f, 150.0f, seed);
	if (stem == "grstrafe")
		return scatter(rate, 1.0f, 30.0f, 3000.0f, 200.0f, seed);
	if (stem == "lt_wind")
		return ambience(rate, 1.5f, 500.0f, 0.5f, 0.5f, 0.0f, seed);
	if (stem == "hv_wind")
		return ambience(rate, 1.5f, 900.0f, 1.0f, 0.6f, 0.0f, seed);
	if (stem == "lt_rain")
		return ambience(rate, 1.0f, 2500.0f, 0.0f, 0.0f, 60.0f, seed);
	if (stem == "hv_rain")
		return ambience(rate, 1.0f, 4000.0f, 0.0f, 0.0f, 250.0f, seed);
	if (stem == "sea")
		return ambience(rate, 2.0f, 350.0f, 0.5f, 0.8f, 0.0f, seed);
	if (stem == "jungle")
		return jungle(rate, 1.4f, seed);
	if (stem == "thunder")
		return explosion(rate, 2.0f, 0.25f, seed);
	if (stem == "lstrike")
		return mix_of(scatter(rate, 0.4f, 400.0f, 8000.0f, 3000.0f, seed), explosion(rate, 1.8f, 0.5f, seed + 1), 0.8f);
	// anything else: a short blip
	return beeps(rate, 0.2f, 5.0f, 0.8f, {600.0f}, false);
}

// ---- speech ----

const char *number_words[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
	"eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
// The first two are empty because spoken_number takes numbers below 20 from the other list.
const char *tens_words[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

std::string spoken_number(int n)
{
	// The number must not be negative, since it is used as an index. 42 becomes "forty two", 40
	// "forty" and 105 "one zero five".
	if (n < 20)
		return number_words[n];
	if (n < 100)
		return std::string(tens_words[n / 10]) + (n % 10 ? std::string(" ") + number_words[n % 10] : "");
	// on the radio longer numbers go digit by digit
	std::string digits = std::to_string(n), text;
	// Subtracting '0' turns a digit character into its index in the word list.
	for (char c : digits)
		text += (text.empty() ? "" : " ") + std::string(number_words[c - '0']);
	return text;
}

// The words a speech sample's name carries.
std::string spoken_text(const std::string &stem)
{
	static const std::map<std::string, std::string> words = {
		{"razorbck", "razorback"}, {"drkhorse", "dark horse"}, {"tigershk", "tiger shark"}, {"cheeta", "cheetah"},
		{"swampfox", "swamp fox"}, {"ghostrdr", "ghost rider"}, {"freelncr", "freelancer"}, {"pheonix", "phoenix"},
		{"juggernt", "juggernaut"}, {"gladitor", "gladiator"}, {"gladiatr", "gladiator"}, {"vigilnte", "vigilante"},
		{"bloodhnd", "bloodhound"}, {"tallowmr", "tallow master"}, {"rattlesk", "rattlesnake"}, {"firefox", "fire fox"},
		{"wolfpack", "wolf pack"}, {"this-is", "this is"},
	};
	// Whole stems are looked up first, so an entry in the table overrides the prefix rules.
	auto found = words.find(stem);
	if (found != words.end())
		return found->second;
	if (starts_with(stem, "1-"))
	{
		std::string digit = stem.substr(2);
		// The number after the dash is spoken without the leading 1: "1-7" gives "seven".
		return digit == "zero" ? "zero" : spoken_number(std::atoi(digit.c_str()));
	}
	struct prefix_word { const char *prefix; const char *word; };
	// "warn-" must stand before "warn": otherwise the dash would be read as a minus sign and
	// spoken_number would get a negative index.
	const prefix_word prefixes[] = {{"atc-", "tower"}, {"ground", "ground"}, {"warn-", "warning"}, {"warn", "warning"}, {"call-", "call"}};
	for (const prefix_word &p : prefixes)
		if (starts_with(stem, p.prefix))
			return std::string(p.word) + " " + spoken_number(std::atoi(stem.c_str() + std::strlen(p.prefix)));
	// A stem without a rule is spoken as it is written.
	return stem;
}

struct voice
{
	const char *name;
	// Passed on to espeak-ng as its pitch and speed options; the placeholder speech uses the pitch
	// as well.
	int pitch;
	int speed;
	// Whether generate_sounds passes the finished speech through the radio filter.
	bool radio;
};

// US and CIS voices differ; the cockpit's warning voice is clean, the rest is radio.
voice voice_for(const char *name)
{
	std::string n = name;
	// The folder in the table name decides both side and role; names in none of the three folders
	// get the last voice.
	bool cis = n.find("\\cis\\") != std::string::npos;
	if (n.find("\\system\\") != std::string::npos)
		return {cis ? "en+f2" : "en-us+f3", cis ? 40 : 55, 225, false};
	if (n.find("\\wingmen\\") != std::string::npos)
		return {cis ? "en+m3" : "en-us+m2", cis ? 30 : 45, 235, true};
	if (n.find("\\cpg\\") != std::string::npos)
		return {cis ? "en+m4" : "en-us+m1", cis ? 35 : 50, 230, false};
	return {cis ? "en+m1" : "en-us", cis ? 25 : 40, 235, true};
}

bool have_espeak(void)
{
	// The shell's exit status is zero only if the program was found and ran without error; its
	// output is thrown away.
	return std::system("espeak-ng --version > /dev/null 2>&1") == 0;
}

// espeak-ng's WAV (16-bit mono, 22050 Hz) from stdout; empty on failure.
std::vector<float> speak(const std::string &text, const voice &v)
{
	char command[512];
	std::snprintf(command, sizeof(command), "espeak-ng --stdout -v %s -p %d -s %d \"%s\" 2>/dev/null", v.name, v.pitch, v.speed, text.c_str());
	FILE *pipe = popen(command, "r");
	if (!pipe)
		return {};
	std::vector<std::uint8_t> bytes;
	std::uint8_t chunk[16384];
	std::size_t n;
	while ((n = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0)
		bytes.insert(bytes.end(), chunk, chunk + n);
	// pclose stands first so that the process is waited for whatever was read. A failed run or
	// fewer bytes than a plain WAV header gives an empty result, which the caller replaces with
	// placeholder speech.
	if (pclose(pipe) != 0 || bytes.size() < 44)
		return {};
	// Skips the 12-byte RIFF header, then steps from chunk to chunk, 8 bytes of head plus the
	// size, until "data".
	std::size_t at = 12;
	while (at + 8 <= bytes.size() && std::memcmp(&bytes[at], "data", 4) != 0)
	{
		std::uint32_t size = bytes[at + 4] | (bytes[at + 5] << 8) | (bytes[at + 6] << 16) | ((std::uint32_t)bytes[at + 7] << 24);
		at += 8 + (std::size_t)size;
	}
	// Past the head of the data chunk. Its size is not used: samples are read to the end of the
	// output. Without a data chunk this lies beyond the end and the result is empty.
	at += 8;
	std::vector<float> s;
	for (std::size_t i = at; i + 1 < bytes.size(); i += 2)
		s.push_back((float)(std::int16_t)(bytes[i] | (bytes[i + 1] << 8)) / 32768.0f);
	return s;
}

void trim_silence(std::vector<float> &s, int rate)
{
	const float threshold = 0.01f;
	// Moves inwards from both ends to the first samples at or above the threshold. The level is
	// absolute, so the result depends on how loud the input is.
	std::size_t first = 0, last = s.size();
	while (first < s.size() && std::fabs(s[first]) < threshold)
		first++;
	while (last > first && std::fabs(s[last - 1]) < threshold)
		last--;
	// Ten milliseconds are kept on either side, 220 samples at a rate of 22050, so that soft
	// beginnings and endings are not cut off.
	std::size_t margin = (std::size_t)(rate / 100);
	first = first > margin ? first - margin : 0;
	last = std::min(s.size(), last + margin);
	s = std::vector<float>(s.begin() + (long)first, s.begin() + (long)last);
}

// A radio's narrow band and a little drive.
void radio(std::vector<float> &s, int rate)
{
	one_pole low, high;
	for (float &v : s)
	{
		float x = low.run(v, 3000.0f, rate);
		// Taking away everything below about 300 Hz from what passed the 3000 Hz filter leaves the
		// band between them.
		x -= high.run(x, 300.0f, rate);
		// Bends loud peaks over and keeps the result between -1 and 1.
		v = std::tanh(x * 2.5f);
	}
}

std::vector<float> resample(const std::vector<float> &s, int from, int to)
{
	if (from == to || s.empty())
		return s;
	// The length scales with the rates: 22050 samples brought from 22050 to 11025 become 11025.
	std::size_t n = (std::size_t)((double)s.size() * to / from);
	std::vector<float> out(n);
	for (std::size_t i = 0; i < n; i++)
	{
		// The place in the source, in double so that long sounds do not drift. The output is a
		// straight line between the two samples around it, and near the end both indexes stay on
		// the last sample.
		double p = (double)i * from / to;
		std::size_t k = (std::size_t)p;
		float t = (float)(p - (double)k);
		float a = s[std::min(k, s.size() - 1)], b = s[std::min(k + 1, s.size() - 1)];
		out[i] = a + (b - a) * t;
	}
	return out;
}

bool is_speech(const char *name)
{
	return std::strncmp(name, "speech\\", 7) == 0;
}

std::string disk_path(const std::string &folder, const char *name)
{
	std::string p = folder + "/" + name;
	// Table names use backslashes; the files are written with forward slashes.
	std::replace(p.begin(), p.end(), '\\', '/');
	return p;
}

// Works in three steps: speak each different text once, on several threads; make the samples in
// table order; then write them as loose files and as one bank. Samples are held in memory by table
// position until the last step.
void generate_sounds(const generator_context &context)
{
	const std::string folder = context.common_folder + "/sounds";
	std::vector<std::vector<float>> samples(NUM_SOUND_SAMPLE_TABLE_ROWS);

	// the speech, several voices at once; one run per different voice and text
	bool espeak = have_espeak();
	if (!espeak)
		std::printf("fxgen: espeak-ng is missing: the speech samples are made here, from the sounds of their letters\n");
	std::map<std::string, std::vector<float>> spoken;
	std::vector<std::pair<std::string, std::pair<std::string, voice>>> jobs;
	for (const sound_sample_table_row &row : sound_sample_table)
	{
		if (!is_speech(row.name) || stem_of(row.name) == "silence")
			continue;
		voice v = voice_for(row.name);
		std::string text = spoken_text(stem_of(row.name));
		// Name and pitch identify the voice here, since voice_for gives each voice name a single
		// speed. The key must be built the same way when the result is looked up below.
		std::string key = std::string(v.name) + "|" + std::to_string(v.pitch) + "|" + text;
		// Only the first row with a key adds a job. It also puts an empty entry in the map, which
		// remains empty if speaking fails or espeak-ng is missing.
		if (spoken.emplace(key, std::vector<float>()).second)
			jobs.push_back({key, {text, v}});
	}
	if (espeak)
	{
		// Hands each job to exactly one thread, with no list to lock.
		std::atomic<std::size_t> next{0};
		std::mutex results_lock;
		// Between 2 and 8 threads; the library may report 0 when it does not know the core count,
		// which gives 2.
		unsigned thread_count = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
		std::vector<std::thread> threads;
		for (unsigned t = 0; t < thread_count; t++)
			threads.emplace_back([&] {
				for (std::size_t j; (j = next++) < jobs.size();)
				{
					std::vector<float> s = speak(jobs[j].second.first, jobs[j].second.second);
					// The lock is taken after speak has returned, so the programs run side by side
					// and only the storing is one at a time.
					std::lock_guard<std::mutex> g(results_lock);
					spoken[jobs[j].first] = std::move(s);
				}
			});
		// All threads must have finished before the map is read without the lock, and before the
		// variables they use go out of scope.
		for (std::thread &t : threads)
			t.join();
	}

	for (std::size_t r = 0; r < samples.size(); r++)
	{
		const sound_sample_table_row &row = sound_sample_table[r];
		std::string stem = stem_of(row.name);
		// Depends on the row's own index, not its place in the table, so each effect keeps its
		// noise when rows are reordered.
		std::uint32_t seed = context.seed * 31u + (std::uint32_t)row.index * 7919u;
		std::vector<float> s;
		if (!is_speech(row.name))
		{
			s = synthesise_effect(stem, row.rate, seed);
			// Effects are neither trimmed nor faded, as either would break those made to loop.
			normalise(s, 0.85f);
		}
		else if (stem == "silence")
			s.assign((std::size_t)(row.rate / 4), 0.0f);
		else
		{
			voice v = voice_for(row.name);
			std::string text = spoken_text(stem);
			s = spoken[std::string(v.name) + "|" + std::to_string(v.pitch) + "|" + text];
			// Placeholder speech is made at the row's rate already; espeak-ng's output has to be
			// brought to it first, because the steps below work at that rate.
			if (s.empty())
				s = synthesise_placeholder_speech(text, row.rate, v.pitch);
			else
				s = resample(s, 22050, row.rate);
			// The order matters: trimming comes before the radio's drive lifts quiet noise,
			// normalising follows the radio's change of level, and the fade comes last so that the
			// edges are at zero.
			trim_silence(s, row.rate);
			if (v.radio)
				radio(s, row.rate);
			normalise(s, 0.8f);
			fade_edges(s, row.rate, 0.005f, 0.01f);
		}
		samples[r] = std::move(s);
	}

	// the loose files and the pack the program would build from them
	std::vector<std::uint8_t> data, header;
	// The header starts with the number of entries, which then follow in table order.
	put_u32(header, NUM_SOUND_SAMPLE_TABLE_ROWS);
	for (std::size_t r = 0; r < samples.size(); r++)
	{
		const sound_sample_table_row &row = sound_sample_table[r];
		std::vector<std::uint8_t> bytes = to_unsigned_8bit(samples[r]);
		write_file_bytes(disk_path(folder, row.name), bytes);
		std::string name = std::string(sound_samples_folder) + "\\" + row.name;
		put_u32(header, (std::uint32_t)row.index);
		// The sample's offset in the data, read before its bytes are appended: after a first
		// sample of 1000 bytes the second gets 1000.
		put_u32(header, (std::uint32_t)data.size());
		put_u32(header, (std::uint32_t)bytes.size());
		// The length counts the terminating zero, which is written along with the name.
		put_u32(header, (std::uint32_t)name.size() + 1);
		put_bytes(header, name.c_str(), name.size() + 1);
		data.insert(data.end(), bytes.begin(), bytes.end());
	}
	write_file_bytes(folder + "/sound.dat", data);
	write_file_bytes(folder + "/sound.hdr", header);
}

}  // namespace

// Builds a rough voice letter by letter: a falling sawtooth through two moving band filters for
// voiced sounds, filtered noise for hissing ones, and silence for anything that is not a letter.
std::vector<float> synthesise_placeholder_speech(const std::string &text, int rate, int pitch)
{
	struct vowel
	{
		char letter;
		float f1, f2;
	};
	static const vowel vowels[] = {{'a', 730.0f, 1090.0f}, {'e', 530.0f, 1840.0f}, {'i', 300.0f, 2200.0f}, {'o', 570.0f, 840.0f},
		{'u', 320.0f, 900.0f}, {'y', 300.0f, 2200.0f}};
	// The noise is seeded from the text itself, so the same words give the same sound on each run.
	std::uint32_t seed = 2166136261u;
	for (char c : text)
		seed = (seed ^ (std::uint8_t)c) * 16777619u;
	noise_source noise{seed};
	band_pass first, second, hiss;
	// Kept from one letter to the next, so the filters glide between vowels and the tone does not
	// restart.
	float f1 = 500.0f, f2 = 1500.0f, phase = 0.0f;
	std::vector<float> s;
	// The middle of the voice's pitch in Hz: a pitch setting of 55 gives 155.
	const float base = 100.0f + (float)pitch;
	const std::size_t n = text.size();
	for (std::size_t i = 0; i < n; i++)
	{
		const char c = (char)std::tolower((unsigned char)text[i]);
		const vowel *v = nullptr;
		for (const vowel &candidate : vowels)
			if (candidate.letter == c)
				v = &candidate;
		const bool fricative = std::strchr("sfhzvcxj", c) != nullptr;
		const bool stop = std::strchr("ptkbdgq", c) != nullptr;
		const bool letter = std::isalpha((unsigned char)c) != 0;
		// Vowels last longest; spaces and other signs that are not letters make a pause of 0.06
		// seconds.
		const float seconds = v ? 0.11f : fricative ? 0.07f : letter ? 0.045f : 0.06f;
		// a vowel's formants, or a murmur between them for the voiced consonants
		const float target_1 = v ? v->f1 : 280.0f, target_2 = v ? v->f2 : 1300.0f;
		const int frames = frames_of(seconds, rate);
		for (int k = 0; k < frames; k++)
		{
			const float along = ((float)i + (float)k / (float)frames) / (float)n;
			// Goes from 1.15 to 0.85 of the base over the whole text: with a base of 150, from
			// 172.5 down to 127.5.
			const float f0 = base * (1.15f - 0.3f * along);   // falling, as a statement does
			phase += f0 / (float)rate;
			phase -= std::floor(phase);
			const float glottal = 1.0f - 2.0f * phase;
			// A small step towards the target per sample; the remaining distance halves in about
			// 173 samples.
			f1 += (target_1 - f1) * 0.004f;
			f2 += (target_2 - f2) * 0.004f;
			// Each letter rises from zero and falls back to near zero; the square root keeps it
			// fuller in between. k stays below frames, so the sine is not negative.
			const float envelope = std::sqrt(std::sin(3.14159265f * (float)k / (float)frames));
			float y = 0.0f;
			if (!letter)
				y = 0.0f;
			else if (fricative)
				y = hiss.run(noise.next(), 4200.0f, 2.0f, rate) * 0.6f;
			else if (stop)
				y = k < frames / 3 ? 0.0f : (k < frames / 3 + rate / 200 ? noise.next() * 0.5f : first.run(glottal, f1, 6.0f, rate) * 0.3f);
			else
			{
				// Vowels and the remaining consonants, such as l, m, n and r, share this path; the
				// consonants aim at the murmur frequencies and are made quieter below.
				y = first.run(glottal, f1, 8.0f, rate) + 0.6f * second.run(glottal, f2, 10.0f, rate);
				if (!v)
					y *= 0.35f;
			}
			s.push_back(y * envelope);
		}
	}
	normalise(s, 0.8f);
	return s;
}

FXGEN_REGISTER("sounds", 30, generate_sounds);
