// Debug markers: what the drawing pass inserts, how markers age, and their release.

#include <gtest/gtest.h>

#include <vector>

#include "engine/system/timing.h"
#include "source/entity/system/en_debug.h"

namespace {

// Both recording structs keep copies, not the pointers a drawing function is handed, so a test can
// look at them after the marker itself has been freed.
struct inserted_object
{
	int shape;
	viewpoint vp;
	vec3d scale;
};

struct inserted_line
{
	vec3d start, end;
	colour line_colour;
};

// At namespace scope because the captureless lambdas below can reach nothing else. SetUp empties
// both vectors, so a count starts from zero in each test.
std::vector<inserted_object> objects_drawn;
std::vector<inserted_line> lines_drawn;

const debug_3d_marker_drawing_functions recording_functions = {
	[](int shape, const viewpoint *vp, const vec3d *scale) { objects_drawn.push_back({shape, *vp, *scale}); },
	[](const vec3d *start, const vec3d *end, colour line_colour) { lines_drawn.push_back({*start, *end, line_colour}); },
};

struct DebugMarkers : ::testing::Test
{
	viewpoint eye = {};

	void SetUp() override
	{
		set_debug_3d_marker_drawing_functions(&recording_functions);
		objects_drawn.clear();
		lines_drawn.clear();
		// Lifetimes in these tests are counted in frames of half a second: a marker given 1.0 has
		// 0.5 left after one pass, 0.0 after two, and goes in the third at -0.5.
		set_delta_time(0.5f);
	}
	void TearDown() override
	{
		// Some tests end with live markers, such as the lines given 5 seconds, and the lists
		// outlive the fixture. Left alone they would turn up in the next test's counts.
		destroy_debug_3d_objects();
		destroy_debug_3d_lines();
		set_debug_3d_marker_drawing_functions(nullptr);
		set_delta_time(0.1f);
	}

	int count_objects(void)
	{
		int n = 0;
		for (debug_3d_object *m = get_debug_3d_object_list(); m; m = m->next)
			n++;
		return n;
	}
};

TEST_F(DebugMarkers, NearMarkersAreDrawnAndEveryMarkerAgesUntilItGoes)
{
	vec3d near = {100, 0, 0};
	vec3d far = {20000, 0, 0};
	create_debug_3d_object(&near, 0.0f, 0.0f, 0.0f, 17, 1.0f, 2.0f);
	// The last two arguments are lifetime and scale. With 0.2 of life this one is at -0.3 after
	// the first pass, although at 20000 it is beyond the 10000 range and is never drawn.
	create_debug_3d_object(&far, 0.0f, 0.0f, 0.0f, 18, 0.2f, 1.0f);

	// frame 1: the near one drawn with its scale; the far one ages out undrawn
	draw_debug_3d_objects(&eye, 10000.0f);
	ASSERT_EQ(objects_drawn.size(), 1u);
	EXPECT_EQ(objects_drawn[0].shape, 17);
	EXPECT_EQ(objects_drawn[0].scale.y, 2.0f);
	EXPECT_EQ(objects_drawn[0].vp.position.x, 100.0f);
	EXPECT_EQ(count_objects(), 1);
	// frames 2 and 3: 0.5 left, then 0.0 (not below 0: still there), then gone
	draw_debug_3d_objects(&eye, 10000.0f);
	EXPECT_EQ(count_objects(), 1);
	draw_debug_3d_objects(&eye, 10000.0f);
	EXPECT_EQ(count_objects(), 0);
	// Three passes gave three drawings: a marker is drawn before it is aged, so the pass that
	// removes it still shows it.
	EXPECT_EQ(objects_drawn.size(), 3u);
}

TEST_F(DebugMarkers, AMarkerOfNoLifetimeIsShownOnce)
{
	vec3d p = {0, 0, 10};
	create_debug_3d_object(&p, 0.0f, 0.0f, 0.0f, 1, 0.0f, 1.0f);
	create_debug_3d_line(&p, &p, make_colour(255, 0, 0, 255), 0.0f);
	draw_debug_3d_objects(&eye, 10000.0f);
	draw_debug_3d_lines(&eye, 10000.0f);
	EXPECT_EQ(objects_drawn.size(), 1u);
	EXPECT_EQ(lines_drawn.size(), 1u);
	EXPECT_EQ(get_debug_3d_object_list(), nullptr);
	EXPECT_EQ(get_debug_3d_line_list(), nullptr);
}

TEST_F(DebugMarkers, ALineIsDrawnWhenEitherEndIsNear)
{
	vec3d a = {0, 0, 0}, b = {50000, 0, 0}, c = {60000, 0, 0};
	// The eye is at the origin, so only a is within 10000. The first two lines hold it at opposite
	// ends, which checks both ends; the third has ends at 50000 and 60000 and must be left out.
	create_debug_3d_line(&a, &b, make_colour(0, 255, 0, 255), 5.0f);
	create_debug_3d_line(&b, &a, make_colour(0, 0, 255, 255), 5.0f);
	create_debug_3d_line(&b, &c, make_colour(1, 2, 3, 4), 5.0f);
	draw_debug_3d_lines(&eye, 10000.0f);
	ASSERT_EQ(lines_drawn.size(), 2u);
	// newest first
	EXPECT_EQ(lines_drawn[0].line_colour.blue, 255);
	EXPECT_EQ(lines_drawn[1].line_colour.green, 255);
}

TEST_F(DebugMarkers, AlongAVectorThePointingFollowsItAndANullVectorMakesNothing)
{
	vec3d p = {1, 2, 3};
	vec3d zero = {0, 0, 0};
	// Not exactly zero, but a length of 0.0005 is still too short to give a direction and is
	// treated like the null vector.
	vec3d tiny = {0.0005f, 0, 0};
	create_debug_3d_object_along_vector(&p, &zero, 4, 1.0f, 1.0f);
	create_debug_3d_object_along_vector(&p, &tiny, 4, 1.0f, 1.0f);
	EXPECT_EQ(get_debug_3d_object_list(), nullptr);

	// Length 5, so the normalised direction is (0.6, 0.8, 0).
	vec3d up_east = {3, 4, 0};
	create_debug_3d_object_along_vector(&p, &up_east, 4, 1.0f, 0.5f);
	debug_3d_object *m = get_debug_3d_object_list();
	ASSERT_NE(m, nullptr);
	// the z axis (forward) of the attitude points along the normalised vector
	EXPECT_NEAR(m->vp.attitude[2][0], 0.6f, 1e-6f);
	EXPECT_NEAR(m->vp.attitude[2][1], 0.8f, 1e-6f);
	EXPECT_NEAR(m->vp.attitude[2][2], 0.0f, 1e-6f);
	EXPECT_EQ(m->scale_x, 0.5f);
}

TEST_F(DebugMarkers, WithoutDrawingFunctionsMarkersOnlyAge)
{
	set_debug_3d_marker_drawing_functions(nullptr);
	vec3d p = {0, 0, 0};
	// A lifetime of 0.1 falls to -0.4 in a single pass, so the list empties even though nothing
	// can be drawn.
	create_debug_3d_object(&p, 0.0f, 0.0f, 0.0f, 1, 0.1f, 1.0f);
	draw_debug_3d_objects(&eye, 10000.0f);
	EXPECT_TRUE(objects_drawn.empty());
	EXPECT_EQ(get_debug_3d_object_list(), nullptr);
}

TEST_F(DebugMarkers, DestroyingFreesEveryMarker)
{
	vec3d p = {0, 0, 0};
	for (int i = 0; i < 5; i++)
	{
		// The shape is the loop counter, so the newest marker, at the head of the list, is shape
		// 4. Nothing is aged here, so only the destroy calls can empty the lists.
		create_debug_3d_object(&p, 0.1f * i, 0.0f, 0.0f, i, 10.0f, 1.0f);
		create_debug_3d_line(&p, &p, make_colour(i, i, i, 255), 10.0f);
	}
	EXPECT_EQ(count_objects(), 5);
	EXPECT_EQ(get_debug_3d_object_list()->shape, 4);
	destroy_debug_3d_objects();
	destroy_debug_3d_lines();
	EXPECT_EQ(get_debug_3d_object_list(), nullptr);
	EXPECT_EQ(get_debug_3d_line_list(), nullptr);
}

}  // namespace
