// Keyframe tracks: the ends are exact, even TCB splines are Catmull-Rom, uneven spacing
// keeps straight lines straight, linear keys straighten only their own segment.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/3d/3d_keyframes.h"
#include "tools/fxgen/gen_object_files.h"

namespace {

keyframe_3d key(int frame, float value)
{
	keyframe_3d k = make_rest_key(frame, value, 2.0f * value, -value);
	k.heading = value;
	return k;
}

value_keyframe_3d value_key(int frame, float value, int linear = 0)
{
	return value_keyframe_3d{frame, linear, value, 0.0f, 0.0f, 0.0f};
}

float value_at(const std::vector<value_keyframe_3d> &keys, float fraction)
{
	value_keyframe_3d out = {};
	interpolate_3d_value_keyframes((int)keys.size(), keys.data(), &out, fraction);
	return out.value;
}

}  // namespace

TEST(Keyframes, HermiteBasis)
{
	float h1, h2, h3, h4;
	get_hermite_basis(0.5f, &h1, &h2, &h3, &h4);
	EXPECT_FLOAT_EQ(h1, 0.5f);
	EXPECT_FLOAT_EQ(h2, 0.5f);
	EXPECT_FLOAT_EQ(h3, 0.125f);
	EXPECT_FLOAT_EQ(h4, -0.125f);
}

TEST(Keyframes, TheEndsAreTheKeysExactly)
{
	const std::vector<keyframe_3d> keys = {key(0, 1.25f), key(7, -3.5f), key(20, 9.75f)};
	keyframe_3d out = {};
	interpolate_3d_keyframes(3, keys.data(), &out, 0.0f);
	EXPECT_EQ(out.x, 1.25f);
	EXPECT_EQ(out.y, 2.5f);
	EXPECT_EQ(out.heading, 1.25f);
	EXPECT_EQ(out.scale_z, 1.0f);
	interpolate_3d_keyframes(3, keys.data(), &out, 1.0f);
	EXPECT_EQ(out.x, 9.75f);
	EXPECT_EQ(out.z, -9.75f);
}

TEST(Keyframes, OneKeyIsCopiedWhole)
{
	keyframe_3d only = key(0, 4.0f);
	only.tension = 0.5f;
	only.linear = 1;
	keyframe_3d out = {};
	interpolate_3d_keyframes(1, &only, &out, 0.7f);
	EXPECT_EQ(out.x, 4.0f);
	EXPECT_EQ(out.tension, 0.5f);
	EXPECT_EQ(out.linear, 1);
}

TEST(Keyframes, ValueTracks)
{
	struct track_case
	{
		const char *name;
		std::vector<value_keyframe_3d> keys;
		float fraction;
		float expected;
	};
	const track_case cases[] = {
		// two keys with TCB 0: both end tangents are the difference
		{"two keys at the middle", {value_key(0, 2.0f), value_key(10, 6.0f)}, 0.5f, 4.0f},
		// uneven spacing is corrected: value = frame along the whole track
		{"uneven keys on a line, first segment", {value_key(0, 0.0f), value_key(10, 10.0f), value_key(30, 30.0f)}, 0.2f, 6.0f},
		{"uneven keys on a line, second segment", {value_key(0, 0.0f), value_key(10, 10.0f), value_key(30, 30.0f)}, 0.6f, 18.0f},
		{"uneven keys on a line, at the middle key", {value_key(0, 0.0f), value_key(10, 10.0f), value_key(30, 30.0f)}, 1.0f / 3.0f, 10.0f},
		// a heading is a plain number: 6.0 to 0.2 passes 3.1, not 2 pi
		{"heading through 3.1", {value_key(0, 6.0f), value_key(10, 0.2f)}, 0.5f, 3.1f},
		{"linear segment", {value_key(0, 0.0f), value_key(10, 10.0f, 1), value_key(20, 0.0f)}, 0.25f, 5.0f},
	};
	for (const track_case &c : cases)
		EXPECT_NEAR(value_at(c.keys, c.fraction), c.expected, 1e-4f) << c.name;
}

TEST(Keyframes, ALinearKeyStraightensOnlyTheSegmentEndingAtIt)
{
	// keys 0, 10 (linear), 0, 30: the second segment is a spline using the linear key's value
	std::vector<value_keyframe_3d> keys = {value_key(0, 0.0f), value_key(10, 10.0f, 1), value_key(20, 0.0f), value_key(30, 30.0f)};
	const float spline = value_at(keys, 0.5f);   // frame 15, middle of the second segment
	keys[1].linear = 0;
	EXPECT_FLOAT_EQ(value_at(keys, 0.5f), spline);
	keys[1].linear = 1;
	// with key 2 linear the second segment becomes straight instead
	keys[2].linear = 1;
	EXPECT_FLOAT_EQ(value_at(keys, 0.5f), 5.0f);
	EXPECT_NE(spline, 5.0f);
}

TEST(Keyframes, TensionFlattensTheTangents)
{
	// a key of tension 1 has zero tangents: an ease in and out
	std::vector<value_keyframe_3d> keys = {value_key(0, 0.0f), value_key(10, 10.0f)};
	keys[0].tension = keys[1].tension = 1.0f;
	EXPECT_NEAR(value_at(keys, 0.25f), 10.0f * (3 * 0.0625f - 2 * 0.015625f), 1e-5f);
}

TEST(Keyframes, FramesThatDoNotRiseStayInsideTheTrack)
{
	// outside the contract, but the search must not run past the last key
	const std::vector<value_keyframe_3d> keys = {value_key(0, 1.0f), value_key(5, 2.0f), value_key(3, 3.0f)};
	value_keyframe_3d out = {};
	interpolate_3d_value_keyframes(3, keys.data(), &out, 1.0f);
	EXPECT_TRUE(std::isfinite(out.value));
}
