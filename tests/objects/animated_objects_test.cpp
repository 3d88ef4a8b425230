// Animated scene objects through the scene lists and the device: the displacement map of
// the point of the animation, its default strength, the dissolve, sub-objects with
// their own tracks; the map offsets by direction.

#include "tests/objects/drawing_fixture.h"

#include <cstring>

#include "engine/3d/3d_animated_objects.h"

namespace {

value_keyframe_3d value_key(int frame, float value)
{
	return {frame, 0, value, 0.0f, 0.0f, 0.0f};
}

keyframe_3d scale_key(int frame, float scale)
{
	keyframe_3d k = make_rest_key(frame, 0.0f, 0.0f, 0.0f);
	k.scale_x = k.scale_y = k.scale_z = scale;
	return k;
}

void put_i32(std::vector<std::uint8_t> &b, int v)
{
	for (int i = 0; i < 4; i++)
		b.push_back((std::uint8_t)((unsigned)v >> (8 * i)));
}

// 30 maps of one size, each of one value.
std::vector<std::uint8_t> uniform_maps(int width, int height, const int (&values)[DISPLACEMENT_SEQUENCE_LENGTH])
{
	std::vector<std::uint8_t> b;
	put_i32(b, DISPLACEMENT_SEQUENCE_LENGTH);
	for (int value : values)
	{
		put_i32(b, width);
		put_i32(b, height);
		b.insert(b.end(), (std::size_t)(width * height), (std::uint8_t)value);
	}
	return b;
}

struct animated_objects : object_drawing
{
	void TearDown() override
	{
		free_displacement_maps();
		object_drawing::TearDown();
	}

	void load_maps(int width, int height, const int (&values)[DISPLACEMENT_SEQUENCE_LENGTH])
	{
		const std::vector<std::uint8_t> b = uniform_maps(width, height, values);
		read_displacement_maps(b.data(), b.size(), "displace.bin");
	}

	void draw(animated_3d_scene_object record)
	{
		frame([&] { insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_ANIMATED_OBJECT, &record, 0.0f); });
	}

	// Lit pixels along the middle row.
	static int width_drawn(void)
	{
		int n = 0;
		for (int x = 0; x < width; x++)
			n += pixel(x, height / 2) != 0;
		return n;
	}
};

constexpr std::uint32_t self_lit = SURFACE_FLAG_SELF_LIT;

// A square across z = 0 facing -z: one layer, whatever is drawn of its back.
file_object facing_square(float half, int red, int green, int blue, std::uint32_t flags)
{
	const float box[6] = {-half, half, -half, half, 0, 0};
	return square_face({{-half, -half, 0}, {-half, half, 0}, {half, half, 0}, {half, -half, 0}}, {0, 0, -32767}, box, red, green, blue, flags);
}

}  // namespace

TEST(displacement_offsets, TheMapIsLaidRoundTheOriginByDirection)
{
	std::vector<std::uint8_t> bytes(5 * 4);
	const displacement_map map = {5, 4, bytes.data()};
	struct
	{
		vec3d point;
		int offset;
		const char *what;
	} cases[] = {
		{{0, 3, 0}, 3 * 5 + 2, "straight up: the last row"},
		{{0, -2, 0}, 0 * 5 + 2, "straight down: the first row"},
		{{0, 0, 7}, 1 * 5 + 2, "+z: the middle column"},
		{{-1, 0, 0.2f}, 1 * 5 + 1, "toward -x: a quarter turn round"},
		{{0, 0, 0}, 1 * 5 + 2, "the origin reads as +z"},
	};
	for (const auto &c : cases)
	{
		int offset = -1;
		get_displacement_map_offset(&c.point, &map, &offset);
		EXPECT_EQ(offset, c.offset) << c.what;
	}
}

TEST(displacement_offsets, APointMovesOutByTwiceTheAmplitudeAtFullStrength)
{
	std::vector<std::uint8_t> bytes(4, 255);
	const displacement_map full = {2, 2, bytes.data()};
	vec3d p = {0.0f, 0.0f, 2.0f};
	displace_3d_point(&p, &full, 0.5f);
	EXPECT_FLOAT_EQ(p.z, 4.0f);
	bytes.assign(4, 0);
	p = {1.0f, 2.0f, 3.0f};
	displace_3d_point(&p, &full, 0.5f);
	EXPECT_FLOAT_EQ(p.x, 1.0f);
	EXPECT_FLOAT_EQ(p.z, 3.0f);
}

TEST_F(animated_objects, TheFractionChoosesTheMapAndAScaleWithoutATrackIsHalfStrength)
{
	objects = {coloured_box(-1, 1, -1, 1, -1, 1, 255, 0, 0, self_lit)};
	file_scene s = make_scene(1, 1);
	s.keys = {scale_key(0, 1.0f), scale_key(100, 1.0f)};
	scenes = {s};
	load();
	const animated_3d_scene_object ball = {{0.0f, 0.0f, 12.0f}, {}, 1.0f, 0.0f, 1};

	// no maps loaded: drawn as it is
	draw(ball);
	const int plain = width_drawn();
	EXPECT_GT(plain, 10);

	int values[DISPLACEMENT_SEQUENCE_LENGTH] = {};
	values[14] = 255;
	load_maps(8, 5, values);
	struct
	{
		float fraction;
		bool doubled;
	} cases[] = {{0.0f, false}, {0.5f, true}, {0.49f, true}, {0.52f, false}, {1.0f, false}};
	for (const auto &c : cases)
	{
		animated_3d_scene_object a = ball;
		a.animation_fraction = c.fraction;
		draw(a);
		if (c.doubled)
		{
			// twice the size, and its front a little nearer
			EXPECT_GT(width_drawn(), 2 * plain - 2) << c.fraction;
			EXPECT_LT(width_drawn(), 2 * plain + 8) << c.fraction;
		}
		else
			EXPECT_NEAR(width_drawn(), plain, 1) << c.fraction;
	}
}

TEST_F(animated_objects, TheTracksScaleFadeAndDisplaceAndSubObjectsKeepTheirOwnAlpha)
{
	objects = {facing_square(1.0f, 255, 0, 0, self_lit | SURFACE_FLAG_TRANSLUCENT),
		coloured_box(-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0, 0, 255, self_lit)};
	file_scene s = make_scene(1, 1);
	s.keys = {scale_key(0, 1.0f), scale_key(100, 2.0f)};
	s.dissolve_keys = {value_key(0, 0.0f), value_key(100, 0.25f)};
	s.displacement_keys = {value_key(0, 0.0f), value_key(100, 0.0f)};
	file_sub_object arm = make_sub_object(2, 4.0f, 0.0f, 0.0f);
	s.sub_objects = {arm};
	scenes = {s};
	load();
	int values[DISPLACEMENT_SEQUENCE_LENGTH];
	std::fill(values, values + DISPLACEMENT_SEQUENCE_LENGTH, 255);
	load_maps(8, 5, values);

	animated_3d_scene_object a = {{0.0f, 0.0f, 16.0f}, {}, 1.0f, 0.0f, 1};
	draw(a);
	const int start_width = red(80, 60) ? width_drawn() : 0;
	const int opaque_red = red(80, 60);
	EXPECT_EQ(opaque_red, 31);
	a.animation_fraction = 1.0f;
	draw(a);
	write_picture(picture_path("animated_object.ppm"));
	// the track's scale doubles the ball; its displacement track holds it at strength 0
	EXPECT_GT(width_drawn(), start_width + 10);
	// dissolved by a quarter: alpha byte 191 over black
	EXPECT_NEAR(red(80, 60), 31 * 191 / 255, 1);
	// the arm, placed four units out along the parent's scaled axes (eight at the keys'
	// scale 2), drawn opaque under the fading parent
	vec3d arm_at = {8.0f, 0.0f, 16.0f};
	float x, y;
	ASSERT_EQ(get_3d_point_screen_position(&arm_at, &x, &y), 1);
	EXPECT_EQ(blue((int)x, (int)y), 31);
}

TEST_F(animated_objects, MapOffsetsAreWorkedOutAgainForMapsOfAnotherSize)
{
	objects = {coloured_box(-1, 1, -1, 1, -1, 1, 255, 0, 0)};
	scenes = {make_scene(1, 1)};
	load();
	std::vector<std::uint8_t> small(4 * 3), large(16 * 9);
	const displacement_map a = {4, 3, small.data()}, b = {16, 9, large.data()};
	const displacement_map_offsets *first = get_displacement_map_offsets(1, &a);
	EXPECT_EQ(get_displacement_map_offsets(1, &a), first);
	const displacement_map_offsets *second = get_displacement_map_offsets(1, &b);
	const object_3d &o = objects_3d_data[1];
	for (int i = 0; i < o.number_of_points; i++)
	{
		int expected;
		get_displacement_map_offset(&o.points[i], &b, &expected);
		EXPECT_EQ(second->offsets[i], expected);
	}
}
