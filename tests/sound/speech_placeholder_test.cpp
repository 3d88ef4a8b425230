// The generator's own speech, for machines without a speech synthesiser: vowels carry
// their formants, fricatives hiss, spaces pause and the phrase lasts as its letters do.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/fxgen/gen_sounds.h"

namespace {

constexpr int RATE = 22050;

// Energy of the sound in the band, by a plain transform over its bins.
double band_energy(const std::vector<float> &s, float low, float high)
{
	double total = 0.0;
	for (float f = low; f <= high; f += 25.0f)
	{
		double re = 0.0, im = 0.0;
		const double w = 2.0 * 3.14159265358979 * f / RATE;
		for (std::size_t i = 0; i < s.size(); i++)
		{
			re += s[i] * std::cos(w * (double)i);
			im += s[i] * std::sin(w * (double)i);
		}
		total += re * re + im * im;
	}
	return total;
}

TEST(PlaceholderSpeech, VowelsCarryTheirFormantsAndFricativesHiss)
{
	const std::vector<float> ee = synthesise_placeholder_speech("eeee", RATE, 40);
	const std::vector<float> oo = synthesise_placeholder_speech("oooo", RATE, 40);
	const std::vector<float> ss = synthesise_placeholder_speech("ssss", RATE, 40);
	ASSERT_FALSE(ee.empty());
	// the second formant: high for "ee", low for "oo"
	EXPECT_GT(band_energy(ee, 1700.0f, 2000.0f) / band_energy(ee, 700.0f, 1000.0f), band_energy(oo, 1700.0f, 2000.0f) / band_energy(oo, 700.0f, 1000.0f) * 4.0);
	EXPECT_GT(band_energy(oo, 700.0f, 1000.0f), band_energy(oo, 1700.0f, 2000.0f));
	// a hiss lies far above the voice
	EXPECT_GT(band_energy(ss, 3500.0f, 5000.0f), band_energy(ss, 100.0f, 1600.0f));
	EXPECT_LT(band_energy(ee, 3500.0f, 5000.0f), band_energy(ee, 100.0f, 1600.0f));
}

TEST(PlaceholderSpeech, ThePhraseLastsAsItsLettersDoAndPausesAtItsSpaces)
{
	const std::vector<float> call = synthesise_placeholder_speech("call", RATE, 40);
	const std::vector<float> phrase = synthesise_placeholder_speech("call twelve", RATE, 40);
	EXPECT_GT(phrase.size(), call.size() * 2);
	// the space: silence a little after "call" ends
	const std::size_t gap = call.size() + (std::size_t)(0.03f * RATE);
	EXPECT_EQ(phrase[gap], 0.0f);
	float peak = 0.0f;
	for (float v : phrase)
		peak = std::fmax(peak, std::fabs(v));
	EXPECT_NEAR(peak, 0.8f, 1e-4f);
	// the same text, the same sound
	EXPECT_EQ(synthesise_placeholder_speech("call twelve", RATE, 40), phrase);
	EXPECT_TRUE(synthesise_placeholder_speech("", RATE, 40).empty());
}

}  // namespace
