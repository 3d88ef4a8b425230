// The software transform of object points into the frame's point arrays, the per-normal
// lighting, facing values and the temporary instances of one frame.

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "tests/3d/clip_fixture.h"
#include "tests/3d/device_fixture.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_lights.h"
#include "engine/system/memory.h"
#include "tests/support/test_support.h"

namespace
{
// Sets up a neutral state for the transform and lighting functions, which work on global arrays
// and settings: an identity object matrix, no ambient light and full alpha. A test then changes
// only what it is about. TearDown puts the alpha back because it is a global that outlives the
// test.
struct object_points : clip_fixture
{
	void SetUp() override
	{
		clip_fixture::SetUp();
		get_identity_matrix3x3(object_view_matrix);
		object_3d_light_alpha = 255;
		set_lighting_ambient(0.0f, 0.0f, 0.0f);
	}

	void TearDown() override
	{
		object_3d_light_alpha = 255;
		clip_fixture::TearDown();
	}

	// Builds a light on no list, its next being null. The same vector serves for the diffuse and
	// the highlight direction, and it points towards the light; a test that needs them apart
	// overwrites highlight_direction.
	static light_3d directional(vec3d toward, float red, float green, float blue, float specular = 0.0f)
	{
		light_3d l{};
		l.position = toward;
		l.highlight_direction = toward;
		l.colour = {red, green, blue, 0.0f};
		l.specular_intensity = specular;
		l.type = LIGHT_3D_TYPE_DIRECTIONAL;
		return l;
	}

	// A shape of only points; the vectors live as long as the test.
	std::vector<std::vector<vec3d>> kept_points;
	// The shape only points at its data, so the vector is moved into kept_points first. When
	// kept_points grows, the inner vectors move but their buffers stay where they are, so shapes
	// made earlier remain valid. The number of points has to fit in 16 bits.
	object_3d shape_of(std::vector<vec3d> points)
	{
		kept_points.push_back(std::move(points));
		object_3d shape{};
		shape.number_of_points = (std::uint16_t)kept_points.back().size();
		shape.points = kept_points.back().data();
		return shape;
	}

	// A lit colour is packed with alpha in the top byte, then red, green and blue. The shift binds
	// tighter than the mask, so the channel is brought down first and then cut to eight bits.
	static int red_of(int n) { return (int)(lit_normals[n].colour >> 16 & 255); }
	static int green_of(int n) { return (int)(lit_normals[n].colour >> 8 & 255); }
	static int blue_of(int n) { return (int)(lit_normals[n].colour & 255); }
	static int alpha_of(int n) { return (int)(lit_normals[n].colour >> 24); }
};

// Normals are stored as 16-bit integers in which 32767 stands for 1.0.
constexpr std::int16_t ONE = 32767;
}

TEST_F(object_points, a_normal_takes_the_squared_cosine_of_each_light_over_the_ambient)
{
	set_lighting_ambient(0.2f, 0.1f, 0.0f);
	light_3d light = directional({0.0f, 1.0f, 0.0f}, 1.0f, 0.5f, 0.25f);
	// These are 16384 and 28377, the cosine and sine of 60 degrees, so the second normal has unit
	// length and leans 60 degrees from the light overhead.
	const std::int16_t half = (std::int16_t)std::lround(0.5 * ONE), across = (std::int16_t)std::lround(0.8660254 * ONE);
	struct { std::int16_t x, y, z; float cosine; } cases[] =
	{
		{0, ONE, 0, 1.0f},          // facing the light
		{across, half, 0, 0.5f},    // 60 degrees: a quarter of the light
		{ONE, 0, 0, 0.0f},          // at right angles: the ambient alone
		{0, -ONE, 0, 0.0f},         // turned away
	};
	std::vector<object_3d_normal> normals;
	for (const auto &c : cases)
		normals.push_back({c.x, c.y, c.z});
	object_3d_light_alpha = 0x80;
	// The last argument is the first entry of lit_normals to be written, so the four results land
	// in 10 to 13.
	light_object_3d_points(normals.data(), 4, &light, 10);
	for (int i = 0; i < 4; i++)
	{
		// At 60 degrees this is 0.25, so red is 0.2 + 0.25 = 0.45, or 114 of 255, and green is 0.1
		// + 0.125 = 0.225, or 57. Only red can pass 1, when facing the light at 1.2, so only its
		// expected value is clamped.
		float d2 = cases[i].cosine * cases[i].cosine;
		EXPECT_NEAR(red_of(10 + i), (int)(255.0f * std::fmin(1.0f, 0.2f + d2)), 1) << i;
		EXPECT_NEAR(green_of(10 + i), (int)(255.0f * (0.1f + d2 * 0.5f)), 1) << i;
		EXPECT_NEAR(blue_of(10 + i), (int)(255.0f * d2 * 0.25f), 1) << i;
		EXPECT_EQ(alpha_of(10 + i), 0x80) << i;
		EXPECT_EQ(lit_normals[10 + i].specular, 0.0f) << i;
	}
	// Exactly at right angles nothing is added; exactly facing, the sum truncated.
	EXPECT_EQ(red_of(12), 51);
	EXPECT_EQ(blue_of(12), 0);
}

TEST_F(object_points, channels_saturate_and_highlights_take_the_32nd_power)
{
	set_lighting_ambient(0.5f, 0.5f, 0.5f);
	// The second light has no colour, only a highlight, so it shows that highlights add up apart
	// from the diffuse sum. Red is 0.5 + 0.75, held at 1, while blue stops at 0.5 + 0.25 = 0.75,
	// or 191.
	light_3d lights[2] = {directional({0.0f, 0.0f, 1.0f}, 0.75f, 0.75f, 0.25f, 0.5f), directional({0.0f, 0.0f, 1.0f}, 0.0f, 0.0f, 0.0f, 0.75f)};
	lights[0].next = &lights[1];
	const float cosine = 0.99f;
	// The first normal faces both lights; the second is about 8 degrees off. There 0.99 to the
	// 32nd power is about 0.725, and times the 1.25 of both highlights that is 0.906, below the
	// clamp, so the power itself is tested.
	const object_3d_normal normals[] = {{0, 0, ONE}, {0, (std::int16_t)std::lround(std::sqrt(1.0 - cosine * cosine) * ONE), (std::int16_t)std::lround(cosine * ONE)}};
	light_object_3d_points(normals, 2, lights, 0);
	EXPECT_EQ(red_of(0), 255);
	EXPECT_EQ(green_of(0), 255);
	EXPECT_EQ(blue_of(0), (int)(255.0f * 0.75f));
	EXPECT_EQ(lit_normals[0].specular, 1.0f);   // 0.5 + 0.75, held at 1
	EXPECT_NEAR(lit_normals[1].specular, std::pow(cosine, 32.0f) * 1.25f, 1e-3f);
}

// Normals are lit four at a time and the rest one at a time: a normal in a long run must
// come out as it does alone, to the bit, at the edges of the sums and clamps.
TEST_F(object_points, a_normal_lights_the_same_in_a_run_as_alone)
{
	const float nan = std::nanf("");
	struct
	{
		float ambient[3];
		float colours[2][4];   // red, green, blue, highlight of two lights
	} cases[] = {
		{{0.2f, 0.1f, 0.0f}, {{1.0f, 0.5f, 0.25f, 0.5f}, {0.3f, 0.3f, 0.3f, 0.75f}}},
		{{1.5f, -0.25f, 1.0f}, {{2.0f, -1.0f, 0.0f, 4.0f}, {0.0f, 0.0f, 0.0f, 0.0f}}},   // past 1 and below 0
		{{-3.0e9f, 3.0e9f, 0.0f}, {{1.0f, 1.0f, 1.0f, -1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}}},   // past what an int holds
		{{0.0f, 0.0f, 0.0f}, {{nan, 1.0f, 0.5f, nan}, {1.0f, nan, 0.5f, 0.25f}}},
	};
	const std::int16_t half = (std::int16_t)std::lround(0.5 * ONE);
	// Eleven normals make two groups of four and three left over, so both ways of lighting are
	// used in one run. Among them are a zero normal and some longer than unit length, whose
	// cosines can pass 1.
	const std::vector<object_3d_normal> normals = {{0, ONE, 0}, {ONE, 0, 0}, {0, -ONE, 0}, {half, half, half}, {0, 0, 0}, {-ONE, -ONE, -ONE},
		{0, 0, ONE}, {-half, ONE, 3}, {ONE, ONE, ONE}, {-ONE, 0, 0}, {7, -9, ONE}};
	for (const auto &c : cases)
	{
		set_lighting_ambient(c.ambient[0], c.ambient[1], c.ambient[2]);
		light_3d lights[2] = {directional({0.0f, 1.0f, 0.0f}, c.colours[0][0], c.colours[0][1], c.colours[0][2], c.colours[0][3]),
			directional({0.6f, 0.0f, 0.8f}, c.colours[1][0], c.colours[1][1], c.colours[1][2], c.colours[1][3])};
		// The second light's highlight comes from another direction than its colour, so a path
		// that used one direction for both would give a different result.
		lights[1].highlight_direction = {0.0f, 0.6f, 0.8f};
		lights[0].next = &lights[1];
		object_3d_light_alpha = 0x9c;
		light_object_3d_points(normals.data(), (int)normals.size(), lights, 100);
		for (size_t i = 0; i < normals.size(); i++)
		{
			// The single result goes to entry 200, well clear of the run's 100 to 110, and is
			// overwritten for each normal.
			light_object_3d_points(&normals[i], 1, lights, 200);
			EXPECT_EQ(lit_normals[100 + i].colour, lit_normals[200].colour) << c.ambient[0] << " " << i;
			// The bytes are compared because a NaN is unequal even to itself, and because 0 and -0
			// would pass as equal although their bits differ.
			EXPECT_EQ(std::memcmp(&lit_normals[100 + i].specular, &lit_normals[200].specular, sizeof(float)), 0) << c.ambient[0] << " " << i;
		}
	}
}

TEST_F(object_points, without_lights_every_normal_is_the_ambient)
{
	set_lighting_ambient(0.25f, 0.5f, 1.5f);
	object_3d_light_alpha = 7;
	const object_3d_normal normals[] = {{0, ONE, 0}, {ONE, 0, 0}};
	light_object_3d_points(normals, 2, nullptr, 5118);
	for (int n : {5118, 5119})
	{
		// The channels are truncated, not rounded: 0.25 * 255 = 63.75 gives 3F and 127.5 gives 7F.
		// The 1.5 is held at 1 and gives FF, and the alpha of 7 goes into the top byte.
		EXPECT_EQ(lit_normals[n].colour, 0x073F7FFFu) << n;
		EXPECT_EQ(lit_normals[n].specular, 0.0f);
	}
}

TEST_F(object_points, only_the_first_128_lights_of_a_list_count)
{
	// This makes 129 linked lights, all black except the last. From the head the white one is
	// number 129 and is not reached; starting from lights[1] it is number 128 and lights the
	// normal fully.
	std::vector<light_3d> lights(MAX_3D_FRAME_LIGHTS + 1, directional({0.0f, 1.0f, 0.0f}, 0.0f, 0.0f, 0.0f));
	for (size_t i = 0; i + 1 < lights.size(); i++)
		lights[i].next = &lights[i + 1];
	lights.back().colour = {1.0f, 1.0f, 1.0f, 0.0f};
	const object_3d_normal normal[] = {{0, ONE, 0}};
	light_object_3d_points(normal, 1, lights.data(), 0);
	EXPECT_EQ(lit_normals[0].colour & 0xFFFFFF, 0u);
	light_object_3d_points(normal, 1, &lights[1], 0);
	EXPECT_EQ(lit_normals[0].colour & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(object_points, facing_values_are_the_dot_product_over_32767)
{
	const object_3d_normal normals[] = {{0, ONE, 0}, {-ONE, 0, 0}, {0, 0, 0}};
	vec3d v = {3.0f, 55.0f, -2.0f};
	// Dividing by 32767 undoes the scale of the stored normals, so the value is in the vector's
	// own units: 32767 * 55 / 32767 = 55. The vector is not normalised.
	get_object_3d_face_facing_values(normals, 3, &v, 100);
	EXPECT_NEAR(facing_values[100], 55.0f, 1e-4f);
	EXPECT_NEAR(facing_values[101], -3.0f, 1e-4f);
	EXPECT_EQ(facing_values[102], 0.0f);
}

TEST_F(object_points, a_shape_lights_its_smooth_normals_and_faces_its_face_normals)
{
	set_lighting_ambient(0.5f, 0.5f, 0.5f);
	// Two smooth-vertex normals, then three face normals.
	const object_3d_normal normals[] = {{0, ONE, 0}, {0, -ONE, 0}, {ONE, 0, 0}, {0, 0, ONE}, {0, -ONE, 0}};
	object_3d shape{};
	shape.number_of_normals = 5;
	// Normals 0 and 1 are to be lit and 2 to 4 to get facing values. Both kinds of result keep the
	// normal's own index, so with a base of 40 the colours land in 40 and 41 and the facing values
	// in 42 to 44.
	shape.number_of_lit_normals = 2;
	shape.first_facing_normal = 2;
	shape.normals = normals;
	const vec3d toward = {0.0f, 0.0f, 10.0f};
	// These are markers. Entry 44 belongs to the last face normal and must be overwritten; entry
	// 45 is past the shape's five normals and must keep its -99.
	facing_values[40 + 4] = -99.0f;
	facing_values[40 + 5] = -99.0f;
	lit_normals[40 + 2].colour = 0;
	light_object_3d_normals(&shape, nullptr, &toward, 40);
	EXPECT_EQ(lit_normals[40].colour & 0xFFFFFF, 0x7F7F7Fu);
	EXPECT_EQ(lit_normals[41].colour & 0xFFFFFF, 0x7F7F7Fu);
	EXPECT_EQ(lit_normals[42].colour, 0u);   // past the smooth normals: not lit
	EXPECT_NEAR(facing_values[42], 0.0f, 1e-5f);
	EXPECT_NEAR(facing_values[43], 10.0f, 1e-4f);
	EXPECT_NEAR(facing_values[44], 0.0f, 1e-5f);
	EXPECT_EQ(facing_values[45], -99.0f);
	// Without a vector no facing value is touched.
	facing_values[43] = -1.0f;
	// The null vector skips the facing values altogether, so the marker in entry 43 survives where
	// the earlier call had put 10.
	light_object_3d_normals(&shape, nullptr, nullptr, 40);
	EXPECT_EQ(facing_values[43], -1.0f);
}

TEST_F(object_points, points_are_turned_moved_and_projected_into_the_arrays)
{
	// The object turned a quarter turn about y (its x along the view's -z, its z along the
	// view's x), 20 ahead.
	const matrix3x3 turn = {{0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
	// Each row is where one object axis points in view space. The point (5, 1, 0) becomes 5 * (0,
	// 0, -1) + 1 * (0, 1, 0) = (0, 1, -5), and with the position added (1, 3, 15).
	std::memcpy(object_view_matrix, turn, sizeof turn);
	const vec3d view_position = {1.0f, 2.0f, 20.0f};
	const float xs = environment->x_projection_scale, ys = environment->y_projection_scale;
	struct { vec3d point; vec3d view; } cases[] =
	{
		{{0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 20.0f}},
		{{5.0f, 1.0f, 0.0f}, {1.0f, 3.0f, 15.0f}},
		{{19.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 1.0f}},        // exactly at the near distance: projected
		{{19.5f, 0.0f, 0.0f}, {1.0f, 2.0f, 0.5f}},        // nearer: its depth and CLIP_NEAR only
		{{0.0f, 0.0f, -400.0f}, {-399.0f, 2.0f, 20.0f}},  // far off to the left
	};
	std::vector<vec3d> points;
	for (const auto &c : cases)
		points.push_back(c.point);
	object_3d shape = shape_of(points);
	const int first = MAX_OBJECT_3D_POINTS - 5;   // the arrays' last entries
	// The -1 values are markers that let the loop below see which fields a point nearer than the
	// near distance leaves unwritten.
	for (int i = 0; i < 5; i++)
		projected_points[first + i] = {-1.0f, -1.0f, -1.0f, -1.0f};
	transform_object_3d_points(&shape, &view_position, first);
	for (int i = 0; i < 5; i++)
	{
		const vec3d &v = cases[i].view;
		const int n = first + i;
		// view_points holds x and y already multiplied by the projection scales, not plain view
		// coordinates, so dividing by depth is all that is left to do.
		EXPECT_NEAR(view_points[n].x, v.x * xs, 1e-2f) << i;
		EXPECT_NEAR(view_points[n].y, v.y * ys, 1e-2f) << i;
		EXPECT_NEAR(projected_points[n].z, v.z, 1e-4f) << i;
		// The near distance is 1 and belongs to the visible side: the point at depth 1 is
		// projected in full, the one at 0.5 is not.
		if (v.z < 1.0f)
		{
			EXPECT_EQ(point_outcodes[n], CLIP_NEAR) << i;
			EXPECT_EQ(projected_points[n].screen_x, -1.0f) << i;
			EXPECT_EQ(projected_points[n].q, -1.0f) << i;
			continue;
		}
		// The screen's centre is 320, 240, and y is subtracted because screen rows count downwards
		// while view y points up.
		float sx = 320.0f + xs * v.x / v.z, sy = 240.0f - ys * v.y / v.z;
		EXPECT_NEAR(projected_points[n].screen_x, sx, 1e-2f) << i;
		EXPECT_NEAR(projected_points[n].screen_y, sy, 1e-2f) << i;
		EXPECT_NEAR(projected_points[n].q, 1.0f / v.z, 1e-6f) << i;
		EXPECT_EQ(point_outcodes[n], get_3d_screen_outcode(projected_points[n].screen_x, projected_points[n].screen_y)) << i;
	}
	EXPECT_EQ(point_outcodes[first], 0);
	EXPECT_EQ(point_outcodes[first + 4], CLIP_LEFT);

	// The unclipped form writes the same screen points, outcodes of 0 (its points are all
	// inside) and nothing else.
	std::vector<object_3d_projected_point> clipped(projected_points + first, projected_points + first + 2);
	// Both are markers: the view point must still be -7 afterwards, while the outcode must change
	// from 99 to 0.
	view_points[first] = {-7.0f, -7.0f};
	point_outcodes[first] = 99;
	// Only the first two points, at depths 20 and 15, lie inside the view. The unclipped transform
	// writes an outcode of 0 for what it is given, so the near and far-left points must be left
	// out.
	shape.number_of_points = 2;
	transform_object_3d_points_unclipped(&shape, &view_position, first);
	for (int i = 0; i < 2; i++)
	{
		EXPECT_FLOAT_EQ(projected_points[first + i].screen_x, clipped[(size_t)i].screen_x);
		EXPECT_FLOAT_EQ(projected_points[first + i].screen_y, clipped[(size_t)i].screen_y);
		EXPECT_FLOAT_EQ(projected_points[first + i].z, clipped[(size_t)i].z);
	}
	EXPECT_EQ(view_points[first].x, -7.0f);
	EXPECT_EQ(point_outcodes[first], 0);
}

TEST_F(object_points, flat_shapes_lose_their_height)
{
	get_3d_transformation_matrix(object_view_matrix, 0.0f, 0.5f, 0.0f);   // tipped, so y reaches every axis
	const vec3d view_position = {0.0f, -5.0f, 30.0f};
	const object_3d shape = shape_of({{2.0f, 9.0f, 3.0f}, {-4.0f, -6.0f, 1.0f}});
	// The same points with y set to 0 go through the ordinary transform to give the expected
	// values, so the flat one must ignore the heights 9 and -6.
	const object_3d flattened = shape_of({{2.0f, 0.0f, 3.0f}, {-4.0f, 0.0f, 1.0f}});
	transform_object_3d_points(&flattened, &view_position, 0);
	// The results are saved because the flat transform writes to the same entries from 0.
	std::vector<object_3d_projected_point> expected(projected_points, projected_points + 2);
	std::vector<object_3d_view_point> expected_view(view_points, view_points + 2);

	transform_flat_object_3d_points(&shape, &view_position, 0);
	for (int i = 0; i < 2; i++)
	{
		EXPECT_FLOAT_EQ(projected_points[i].screen_x, expected[(size_t)i].screen_x) << i;
		EXPECT_FLOAT_EQ(projected_points[i].screen_y, expected[(size_t)i].screen_y) << i;
		EXPECT_FLOAT_EQ(view_points[i].y, expected_view[(size_t)i].y) << i;
	}
	transform_flat_object_3d_points_unclipped(&shape, &view_position, 0);
	for (int i = 0; i < 2; i++)
		EXPECT_FLOAT_EQ(projected_points[i].screen_x, expected[(size_t)i].screen_x) << i;
}

namespace
{
using temporary_instances = device_fixture<32, 24>;
}

TEST_F(temporary_instances, live_until_the_frame_ends_or_the_next_begins)
{
	initialise_temporary_object_3d_instances();
	// The count is taken after the initialisation, so whatever that allocates is part of the
	// baseline and the later comparisons see only the instances.
	const int allocations = get_allocation_count();

	ASSERT_EQ(begin_3d_frame(), 1);
	object_3d_instance *instance = create_temporary_object_3d_instance(5);
	ASSERT_NE(instance, nullptr);
	EXPECT_EQ(instance->object_3d_index, 5);
	create_temporary_object_3d_instance(6);
	create_temporary_object_3d_instance(7);
	EXPECT_EQ(get_number_of_temporary_object_3d_instances(), 3);
	EXPECT_GT(get_allocation_count(), allocations);
	// Ending the frame must free the memory as well as empty the list; the allocation count
	// returning to the baseline shows that nothing leaks.
	end_3d_frame();
	EXPECT_EQ(get_number_of_temporary_object_3d_instances(), 0);
	EXPECT_EQ(get_allocation_count(), allocations);

	// One made between frames goes at the next begin.
	create_temporary_object_3d_instance(5);
	// No frame is open, so there is no end to clear this instance. begin_3d_frame has to do it,
	// before anything is made for the new frame.
	EXPECT_EQ(get_number_of_temporary_object_3d_instances(), 1);
	ASSERT_EQ(begin_3d_frame(), 1);
	EXPECT_EQ(get_number_of_temporary_object_3d_instances(), 0);
	EXPECT_EQ(get_allocation_count(), allocations);
	end_3d_frame();
}
