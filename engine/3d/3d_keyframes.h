#pragma once
// Keyframe tracks of sub-objects, scenes and camera paths: Kochanek-Bartels (tension,
// continuity, bias) Hermite splines with tangents corrected for uneven key spacing, or
// straight segments where a key asks for one.

struct keyframe_3d
{
	int frame;        // the first key is frame 0; frames rise
	int linear;       // the segment ending at this key is straight
	float x, y, z;
	float heading, pitch, roll;
	float scale_x, scale_y, scale_z;
	float tension, continuity, bias;
};

struct value_keyframe_3d
{
	int frame;
	int linear;
	float value;
	float tension, continuity, bias;
};

enum
{
	KEYFRAME_3D_FILE_SIZE = 56,
	VALUE_KEYFRAME_3D_FILE_SIZE = 24,
};

void get_hermite_basis(float s, float *h1, float *h2, float *h3, float *h4);
// fraction: 0..1 of the last key's frame.
void interpolate_3d_keyframes(int number_of_keys, const keyframe_3d *keys, keyframe_3d *result, float fraction);
void interpolate_3d_value_keyframes(int number_of_keys, const value_keyframe_3d *keys, value_keyframe_3d *result, float fraction);
