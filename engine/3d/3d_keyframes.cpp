/*
 * Evaluates keyframe tracks at a fraction of their length. One template finds the segment that
 * holds the wanted time, then blends its two end keys either in a straight line or along a Hermite
 * curve whose tangents also look at the keys on either side. The public functions differ only in
 * key layout and in how many values are blended. With two keys or more only those values are
 * written to the result; its frame, linear and tension fields stay as the caller left them.
 */
#include "engine/3d/3d_keyframes.h"

namespace {

// Both key layouts are evaluated through these: the values of a key as an array.
enum { FULL_KEY_VALUES = 9 };

// The nine floats from x to scale_z are read as one array, so their order and adjacency in the
// struct must stay.
inline const float *key_values(const keyframe_3d &key) { return &key.x; }
inline float *key_values(keyframe_3d &key) { return &key.x; }
inline const float *key_values(const value_keyframe_3d &key) { return &key.value; }
inline float *key_values(value_keyframe_3d &key) { return &key.value; }

template <typename KEY, int VALUES>
void interpolate_track(int number_of_keys, const KEY *keys, KEY *result, float fraction)
{
	// An empty track leaves the result untouched; a single key is copied whole.
	if (number_of_keys <= 1)
	{
		if (number_of_keys == 1)
			*result = keys[0];
		return;
	}

	const int last = number_of_keys - 1;
	// With keys at frames 0, 10 and 30 and a fraction of 0.5 the target is 15: the search stops at
	// i = 1 and s = (15 - 10) / 20 = 0.25.
	const float target = (float)keys[last].frame * fraction;

	// The search stops at the last segment even when frames do not rise as they should.
	int i = 0;
	while (i + 1 < last && (float)keys[i + 1].frame < target)
		i++;

	const KEY &k0 = keys[i];
	const KEY &k1 = keys[i + 1];
	const float span = (float)k1.frame - (float)k0.frame;
	const float s = (target - (float)k0.frame) / span;
	const float *p0 = key_values(k0);
	const float *p1 = key_values(k1);
	float *out = key_values(*result);

	if (k1.linear)
	{
		for (int v = 0; v < VALUES; v++)
			out[v] = p0[v] + s * (p1[v] - p0[v]);
		return;
	}

	const float wa = (1.0f - k0.tension) * (1.0f + k0.continuity) * (1.0f + k0.bias);
	const float wb = (1.0f - k0.tension) * (1.0f - k0.continuity) * (1.0f - k0.bias);
	const float wc = (1.0f - k1.tension) * (1.0f - k1.continuity) * (1.0f + k1.bias);
	const float wd = (1.0f - k1.tension) * (1.0f + k1.continuity) * (1.0f - k1.bias);

	// A key of frame 0 is the first: it has no predecessor.
	const bool has_previous = k0.frame != 0 && i > 0;
	const bool has_next = i + 1 < last;
	const float *pm = has_previous ? key_values(keys[i - 1]) : nullptr;
	const float *pn = has_next ? key_values(keys[i + 2]) : nullptr;
	// Evenly spaced keys give 0.5, a plain average of the two slopes; with keys at 0, 10 and 30
	// the segment from 10 to 30 gives 20 / 30.
	const float out_spacing = has_previous ? span / ((float)k1.frame - (float)keys[i - 1].frame) : 0.0f;
	const float in_spacing = has_next ? span / ((float)keys[i + 2].frame - (float)k0.frame) : 0.0f;

	float h1, h2, h3, h4;
	get_hermite_basis(s, &h1, &h2, &h3, &h4);

	for (int v = 0; v < VALUES; v++)
	{
		const float d01 = p1[v] - p0[v];
		const float outgoing = has_previous ? out_spacing * (wa * (p0[v] - pm[v]) + wb * d01) : 0.5f * (wa + wb) * d01;
		const float incoming = has_next ? in_spacing * (wd * (pn[v] - p1[v]) + wc * d01) : 0.5f * (wc + wd) * d01;
		out[v] = h1 * p0[v] + h2 * p1[v] + h3 * outgoing + h4 * incoming;
	}
}

}  // namespace

void get_hermite_basis(float s, float *h1, float *h2, float *h3, float *h4)
{
	const float s2 = s * s;
	const float s3 = s2 * s;
	*h2 = 3.0f * s2 - 2.0f * s3;
	*h1 = 1.0f - *h2;
	*h3 = s3 - 2.0f * s2 + s;
	*h4 = s3 - s2;
}

void interpolate_3d_keyframes(int number_of_keys, const keyframe_3d *keys, keyframe_3d *result, float fraction)
{
	interpolate_track<keyframe_3d, FULL_KEY_VALUES>(number_of_keys, keys, result, fraction);
}

void interpolate_3d_value_keyframes(int number_of_keys, const value_keyframe_3d *keys, value_keyframe_3d *result, float fraction)
{
	interpolate_track<value_keyframe_3d, 1>(number_of_keys, keys, result, fraction);
}
