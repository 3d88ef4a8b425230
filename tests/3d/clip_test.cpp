// The polygon clipper: each plane, shared edges, perspective-correct cuts, lines, the
// horizon and the pool.

#include <cmath>
#include <cstring>

#include "tests/3d/clip_fixture.h"
#include "engine/3d/3d_vertex_lists.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/2d_draw.h"
#include "tests/support/test_support.h"

namespace
{
// Runs the clipper's stages (near plane, far plane, screen edges, horizon) on polygons whose cuts
// can be worked out by hand. Each test builds vertices, links them into a face, clips the list and
// walks what comes back. A corner that survives is the face's own vertex, while a cut is a new one
// from a shared pool, so the tests can compare addresses and read the pool's count, and loops over
// cases reset the pool first. The screen clip needs the OR of the outcodes, taken from the face or
// from the near clip, which writes it for the vertices it leaves.
bool inside_screen(const clip_vertex *c)
{
	return c->screen_x >= -1e-3f && c->screen_x <= 639.001f && c->screen_y >= -1e-3f && c->screen_y <= 479.001f;
}

// The perspective-correct way round a screen-edge clip, as every drawer does it.
clip_vertex *clip_textured_to_screen(clip_vertex *list, int outcode)
{
	// Texture coordinates are not linear across the screen but u x q and v x q are, q being 1 / z.
	// They are therefore cut in that form, and each vertex's own z then turns them back.
	multiply_texture_coordinates_by_q(list);
	list = clip_3d_polygon_to_screen_edges(list, outcode);
	// The list is null when the screen clip leaves nothing.
	if (list)
		multiply_texture_coordinates_by_z(list);
	return list;
}

bool same_bits(float a, float b)
{
	// Compares bits, not values: a cut that differs in its last bit between two neighbouring faces
	// would open a crack along their edge.
	return std::memcmp(&a, &b, sizeof a) == 0;
}
}

using clipper = clip_fixture;

TEST_F(clipper, a_triangle_behind_the_near_plane_at_one_corner_becomes_a_quadrilateral)
{
	// The third corner is at z -10 and the near plane at 1, so both edges to it are cut 9 of their
	// 20 units along.
	face f({make_vertex(-1.0f, 0.0f, 10.0f, 0.0f, 0.0f, 0xFF000000), make_vertex(1.0f, 0.0f, 10.0f, 1.0f, 0.0f, 0xFF000000),
		make_vertex(0.0f, 0.0f, -10.0f, 0.0f, 1.0f, 0xFFFFFFFF)});
	// Starts at -1 so that the 0 expected below proves the clip wrote it.
	int outcode_or = -1;
	clip_vertex *list = clip_3d_polygon_to_near_plane(f.list(), &outcode_or);
	auto out = walk(list);
	ASSERT_EQ(out.size(), 4u);
	EXPECT_EQ(out[0], &f.v[0]);
	EXPECT_EQ(out[1], &f.v[1]);
	for (int i : {2, 3})
	{
		EXPECT_EQ(out[i]->z, clip_3d.near_distance);
		EXPECT_EQ(out[i]->q, clip_3d.near_reciprocal);
		EXPECT_FLOAT_EQ(out[i]->v, 0.45f);   // 9 / 20 of the way to the vertex behind
		// Colours truncate: 0.45 x 255 = 114.75.
		EXPECT_EQ(out[i]->colour & 0xFF, 114u);
		EXPECT_EQ(out[i]->outcode, get_3d_screen_outcode(out[i]->screen_x, out[i]->screen_y));
	}
	// The cuts lie at x 0.55 and -0.55 at depth 1, both on screen, so no bits are left for the
	// screen clip.
	EXPECT_EQ(outcode_or, 0);
	EXPECT_EQ(clip_vertex_pool_count, 2);
}

TEST_F(clipper, the_near_clip_rejects_what_it_leaves_beyond_one_edge)
{
	// Two corners and both cuts far off to the left: the near clip's AND rejects it.
	face f({make_vertex(-100.0f, 0.0f, 10.0f), make_vertex(-100.0f, 1.0f, 10.0f), make_vertex(-50.0f, 0.0f, -10.0f)});
	// The cuts fall at x -77.5, depth 1, as far off the left edge as the corners that stay.
	int outcode_or = 0;
	EXPECT_EQ(clip_3d_polygon_to_near_plane(f.list(), &outcode_or), nullptr);
	// Wholly behind the eye: nothing left.
	face g({make_vertex(0.0f, 0.0f, -1.0f), make_vertex(1.0f, 0.0f, -1.0f), make_vertex(0.0f, 1.0f, 0.5f)});
	// The last corner is ahead of the eye, but its z of 0.5 is still nearer than the near distance
	// of 1.
	EXPECT_EQ(clip_3d_polygon_to_near_plane(g.list(), &outcode_or), nullptr);
}

TEST_F(clipper, the_far_clip_cuts_at_the_far_distance)
{
	// One corner is inside at 500 and two are beyond at 1500, so both cuts come halfway, at 1000,
	// and a triangle is left.
	face f({make_vertex(0.0f, 0.0f, 500.0f), make_vertex(10.0f, 0.0f, 1500.0f), make_vertex(-10.0f, 0.0f, 1500.0f)});
	int outcode_or = -1;
	auto out = walk(clip_3d_polygon_to_far_plane(f.list(), &outcode_or));
	ASSERT_EQ(out.size(), 3u);
	EXPECT_EQ(out[0], &f.v[0]);
	EXPECT_EQ(out[1]->z, clip_3d.far_distance);
	EXPECT_EQ(out[1]->q, clip_3d.far_reciprocal);
	// A clip vertex keeps x already multiplied by the projection scale: halfway from 0 to 10 is 5,
	// then scaled.
	EXPECT_FLOAT_EQ(out[1]->x, 5.0f * environment->x_projection_scale);
	EXPECT_EQ(out[2]->z, clip_3d.far_distance);
	EXPECT_EQ(outcode_or, 0);
}

TEST_F(clipper, each_screen_edge_cuts_its_side_away)
{
	// Each rectangle hangs over just the edges named by its bit; the last covers the whole screen
	// and is cut on all four sides.
	struct { int bit; float x1, y1, x2, y2; } cases[] =
	{
		{CLIP_LEFT, -100.0f, 100.0f, 200.0f, 300.0f},
		{CLIP_RIGHT, 500.0f, 100.0f, 800.0f, 300.0f},
		{CLIP_TOP, 100.0f, -60.0f, 300.0f, 200.0f},
		{CLIP_BOTTOM, 100.0f, 300.0f, 300.0f, 600.0f},
		{CLIP_LEFT | CLIP_TOP | CLIP_RIGHT | CLIP_BOTTOM, -50.0f, -50.0f, 700.0f, 530.0f},
	};
	for (const auto &c : cases)
	{
		reset_3d_clip_vertex_pool();
		face f({screen_vertex(c.x1, c.y1, 10.0f), screen_vertex(c.x2, c.y1, 10.0f), screen_vertex(c.x2, c.y2, 10.0f),
			screen_vertex(c.x1, c.y2, 10.0f)});
		// The bits passed to the clip choose which edges are cut, so the case must really have
		// them.
		ASSERT_EQ(f.outcode_or(), c.bit);
		auto out = walk(clip_3d_polygon_to_screen_edges(f.list(), c.bit));
		ASSERT_EQ(out.size(), 4u) << c.bit;
		float area = 0.0f;
		for (size_t i = 0; i < out.size(); i++)
		{
			EXPECT_TRUE(inside_screen(out[i])) << c.bit << " " << out[i]->screen_x << ", " << out[i]->screen_y;
			const clip_vertex *a = out[i], *b = out[(i + 1) % out.size()];
			// The shoelace sum gives twice the signed area, hence the half and the fabs below.
			area += a->screen_x * b->screen_y - b->screen_x * a->screen_y;
			EXPECT_NEAR(out[i]->z, 10.0f, 1e-3f);
		}
		// The area left must be the overlap with the screen: the first case keeps x 0 to 200 and y
		// 100 to 300, which is 40000.
		float w = std::fmin(c.x2, 639.0f) - std::fmax(c.x1, 0.0f), h = std::fmin(c.y2, 479.0f) - std::fmax(c.y1, 0.0f);
		EXPECT_NEAR(std::fabs(area) * 0.5f, w * h, 1.0f) << c.bit;
	}
}

TEST_F(clipper, a_vertex_on_an_edge_is_inside)
{
	EXPECT_EQ(get_3d_screen_outcode(0.0f, 0.0f), 0);
	EXPECT_EQ(get_3d_screen_outcode(639.0f, 479.0f), 0);
	EXPECT_EQ(get_3d_screen_outcode(-0.01f, 479.01f), CLIP_LEFT | CLIP_BOTTOM);
	EXPECT_EQ(get_3d_screen_outcode(639.01f, -0.01f), CLIP_RIGHT | CLIP_TOP);
	EXPECT_EQ(get_3d_screen_y_outcode(-5.0f), CLIP_TOP);
	EXPECT_EQ(get_3d_screen_y_outcode(480.0f), CLIP_BOTTOM);
	// A face touching x min with a corner gains no vertex from that edge.
	face f({screen_vertex(0.0f, 100.0f, 5.0f), screen_vertex(200.0f, 50.0f, 5.0f), screen_vertex(200.0f, 150.0f, 5.0f)});
	// Set by hand, since the trip through view space and back could round the corner slightly off
	// the edge.
	f.v[0].screen_x = 0.0f;
	// The left bit is passed although no corner is outside, to make the clip test that edge.
	auto out = walk(clip_3d_polygon_to_screen_edges(f.list(), CLIP_LEFT));
	EXPECT_EQ(out.size(), 3u);
	EXPECT_EQ(clip_vertex_pool_count, 0);
}

TEST_F(clipper, no_screen_bits_leave_the_list_as_it_is)
{
	// The first corner is off the left edge, yet with no bits given the clip goes by the mask and
	// hands back the same list.
	face f({screen_vertex(-10.0f, 10.0f, 5.0f), screen_vertex(20.0f, 10.0f, 5.0f), screen_vertex(20.0f, 20.0f, 5.0f)});
	EXPECT_EQ(clip_3d_polygon_to_screen_edges(f.list(), 0), f.list());
	EXPECT_EQ(walk(f.list()).size(), 3u);
}

TEST_F(clipper, a_shared_edge_is_cut_the_same_from_both_faces)
{
	// The edge P-Q crosses the right edge (and for the second pair the near plane); the two
	// faces list it in opposite directions and in different places of their lists.
	struct { clip_vertex p, q, a, b; bool near_plane; } cases[] =
	{
		{screen_vertex(600.0f, 100.0f, 7.0f, 0.1f, 0.2f, 0xFF102030), screen_vertex(700.0f, 300.0f, 23.0f, 0.9f, 0.7f, 0xFFF0E0D0),
			screen_vertex(500.0f, 350.0f, 11.0f), screen_vertex(900.0f, 80.0f, 13.0f), false},
		{screen_vertex(630.0f, 200.0f, 3.0f, 0.0f, 1.0f), screen_vertex(650.0f, 200.0f, 50.0f, 1.0f, 0.0f),
			screen_vertex(600.0f, 400.0f, 5.0f), screen_vertex(600.0f, 10.0f, 5.0f), false},
		{make_vertex(2.0f, 1.0f, 6.0f, 0.3f, 0.3f, 0xFF808080), make_vertex(-3.0f, 0.5f, -4.0f, 0.8f, 0.1f, 0xFF000000),
			make_vertex(-2.0f, -1.0f, 5.0f), make_vertex(3.0f, 2.0f, 8.0f), true},
	};
	for (const auto &c : cases)
	{
		reset_3d_clip_vertex_pool();
		face one({c.a, c.p, c.q});
		face two({c.q, c.p, c.b});
		// The near clip goes first, as it replaces o with the bits of what it leaves; only then is
		// it known whether a screen clip is needed.
		auto cut = [&](face &f) {
			int o = f.outcode_or();
			clip_vertex *list = f.list();
			if (c.near_plane)
				list = clip_3d_polygon_to_near_plane(list, &o);
			if (list && o)
				list = clip_textured_to_screen(list, o);
			return walk(list);
		};
		// The pool is not reset between the two faces, because the first one's cuts are still in
		// use when they are compared.
		auto out1 = cut(one), out2 = cut(two);
		ASSERT_FALSE(out1.empty());
		ASSERT_FALSE(out2.empty());
		int matches = 0;
		for (const clip_vertex *v1 : out1)
		{
			// Skips the face's own corners: P is in both faces and would match without any cut.
			if (v1 == &one.v[0] || v1 == &one.v[1] || v1 == &one.v[2])
				continue;
			for (const clip_vertex *v2 : out2)
				if (same_bits(v1->screen_x, v2->screen_x) && same_bits(v1->screen_y, v2->screen_y))
				{
					EXPECT_TRUE(same_bits(v1->q, v2->q));
					EXPECT_TRUE(same_bits(v1->z, v2->z));
					EXPECT_TRUE(same_bits(v1->u, v2->u));
					EXPECT_TRUE(same_bits(v1->v, v2->v));
					EXPECT_EQ(v1->colour, v2->colour);
					matches++;
				}
		}
		// Cuts are paired by exact screen position, so if they differed there the checks above
		// would never run; this count catches that.
		EXPECT_GE(matches, 1) << "no shared cut";
	}
}

TEST_F(clipper, texture_coordinates_at_a_screen_cut_are_perspective_correct)
{
	// From u 0 at depth 2 to u 1 at depth 20: where the edge meets the screen's left edge
	// the true u comes from the view-space point there, not from the screen fraction.
	clip_vertex a = make_vertex(-10.0f, 0.0f, 2.0f, 0.0f, 0.0f);
	clip_vertex b = make_vertex(10.0f, 0.0f, 20.0f, 1.0f, 0.0f);
	clip_vertex c = make_vertex(10.0f, 5.0f, 20.0f, 1.0f, 1.0f);
	ASSERT_EQ(a.outcode, CLIP_LEFT);
	face f({a, b, c});
	auto out = walk(clip_textured_to_screen(f.list(), CLIP_LEFT));
	const clip_vertex *cut = nullptr;
	for (auto v : out)
		if (v->screen_x == clip_rectangle.x_min && v->screen_y == 240.0f)
			cut = v;
	ASSERT_NE(cut, nullptr);
	// Where x / z on the edge a-b gives the screen's left edge.
	float k = environment->x_projection_scale, edge = (0.0f - 320.0f) / k;
	// Solves (-10 + 20 s) / (2 + 18 s) = edge for s; u runs from 0 to 1 along a-b, so s is also
	// the true u.
	float s = (10.0f + 2.0f * edge) / (20.0f - 18.0f * edge);   // a + s (b - a)
	float z = 2.0f + s * 18.0f;
	EXPECT_NEAR(cut->z, z, 1e-3f);
	EXPECT_NEAR(cut->u, s, 1e-5f);
	float screen_fraction = (0.0f - a.screen_x) / (b.screen_x - a.screen_x);
	// Makes sure the case can tell the two apart: a plain screen lerp would give the other value
	// and fail.
	EXPECT_GT(std::fabs(cut->u - screen_fraction), 0.1f);
	// Untouched vertices get their coordinates back.
	EXPECT_NEAR(f.v[1].u, 1.0f, 1e-6f);
	// The corners are multiplied in place, 1 becoming 1 / 20 and then 1 again at depth 20, so
	// rounding may show.
	EXPECT_NEAR(f.v[2].v, 1.0f, 1e-6f);
}

TEST_F(clipper, lines_come_back_with_the_inside_end_and_the_cut_first)
{
	struct { clip_vertex from, to; bool from_inside; } cases[] =
	{
		{make_vertex(0.0f, 0.0f, 10.0f), make_vertex(0.0f, 0.0f, -10.0f), true},
		{make_vertex(0.0f, 0.0f, -10.0f), make_vertex(0.0f, 0.0f, 10.0f), false},
	};
	for (const auto &c : cases)
	{
		reset_3d_clip_vertex_pool();
		face line({c.from, c.to});
		int o = 0;
		auto out = walk(clip_3d_polygon_to_near_plane(line.list(), &o));
		// A line is clipped as a closed polygon of two corners, so it is crossed going out and
		// coming back: one inside end and two equal cuts. Whichever end is inside, the first two
		// vertices are the clipped line.
		ASSERT_EQ(out.size(), 3u);
		const clip_vertex *inside = c.from_inside ? out[0] : out[1], *cut = c.from_inside ? out[1] : out[0];
		EXPECT_EQ(inside->z, 10.0f);
		EXPECT_EQ(cut->z, clip_3d.near_distance);
		EXPECT_EQ(out[2]->z, clip_3d.near_distance);
	}
}

TEST_F(clipper, two_texture_clips_carry_the_second_coordinates_and_colour)
{
	clip_vertex a = make_vertex(0.0f, 0.0f, 10.0f), b = make_vertex(0.0f, 0.0f, -10.0f), c = make_vertex(1.0f, 0.0f, 10.0f);
	a.u2 = 0.0f;
	b.u2 = 1.0f;
	c.u2 = 0.0f;
	a.colour2 = 0x00000000;
	b.colour2 = 0xFFFFFFFF;
	c.colour2 = 0;
	// Each face copies the corners, so the first clip cannot affect the second.
	face plain({a, b, c}), multi({a, b, c});
	int o = 0;
	auto out_plain = walk(clip_3d_polygon_to_near_plane(plain.list(), &o));
	auto out_multi = walk(clip_3d_multitexture_polygon_to_near_plane(multi.list(), &o));
	ASSERT_EQ(out_multi.size(), 4u);
	EXPECT_FLOAT_EQ(out_multi[1]->u2, 0.45f);
	EXPECT_EQ(out_multi[1]->colour2, 0x72727272u);   // 0.45 x 255, truncated
	ASSERT_EQ(out_plain.size(), 4u);
	// The plain clip does not interpolate the second colour.
	EXPECT_NE(out_plain[1]->colour2, 0x72727272u);
}

// A cut's colours are lerped a byte at a time in lanes: each byte must be the scalar
// make_d3d_colour_byte(b + t (b - a)) of its own channel, at the limits too.
TEST_F(clipper, a_cut_lerps_each_colour_byte_on_its_own)
{
	const std::uint32_t pairs[][2] = {{0x00000000u, 0xFFFFFFFFu}, {0xFFFFFFFFu, 0x00000000u}, {0x80FF0001u, 0x7F00FF02u},
		{0x12345678u, 0x9ABCDEF0u}, {0xFF00FF00u, 0xFF00FF00u}};
	// Values outside -1 to 0 push channels past the byte limits, and the huge ones and the NaN
	// test the conversion itself.
	const float ts[] = {0.0f, 1.0f, -1.0f, 0.5f, 0.45f, 0.999999f, -0.25f, 2.0f, 1.0e30f, -1.0e30f, std::nanf("")};
	auto scalar = [](std::uint32_t b, std::uint32_t a, float t) {
		std::uint32_t c = 0;
		for (int shift = 0; shift < 32; shift += 8)
		{
			const int bb = (int)(b >> shift & 255), aa = (int)(a >> shift & 255);
			// t is 0 at b and -1 at a: with b 0, a 255 and t -0.25 the channel is 63.75 before it
			// becomes a byte.
			c |= (std::uint32_t)make_d3d_colour_byte((float)bb + t * (float)(bb - aa)) << shift;
		}
		return c;
	};
	for (const auto &p : pairs)
		for (float t : ts)
		{
			clip_vertex a{}, b{}, n{};
			a.colour = p[1];
			b.colour = p[0];
			// The second colour runs the opposite way, so mixing up the two colours would show.
			a.colour2 = p[0];
			b.colour2 = p[1];
			interpolate_3d_clip_vertex_attributes(&n, &a, &b, t);
			EXPECT_EQ(n.colour, scalar(p[0], p[1], t)) << std::hex << p[0] << " " << p[1] << " " << t;
			EXPECT_EQ(n.colour2, scalar(p[1], p[0], t)) << std::hex << p[1] << " " << p[0] << " " << t;
		}
}

TEST_F(clipper, the_horizon_keeps_what_is_above_the_eye)
{
	// The lower corners are at y -3 and the upper at 1, so the sides meet y 0 a quarter of the way
	// down.
	clip_vertex a{}, b{}, c{}, d{};
	a.x = -1.0f; a.y = 1.0f; a.z = 5.0f; a.colour = 0x000000;
	b.x = 1.0f; b.y = 1.0f; b.z = 5.0f; b.colour = 0x000000;
	c.x = 1.0f; c.y = -3.0f; c.z = 5.0f; c.colour = 0xC8C8C8;
	d.x = -1.0f; d.y = -3.0f; d.z = 5.0f; d.u = 1.0f; d.colour = 0xC8C8C8;
	face f({a, b, c, d});
	auto out = walk(clip_3d_polygon_to_horizon(f.list()));
	ASSERT_EQ(out.size(), 4u);
	for (auto v : out)
		EXPECT_GE(v->y, 0.0f);
	EXPECT_EQ(out[2]->y, 0.0f);
	EXPECT_FLOAT_EQ(out[2]->x, 1.0f);
	EXPECT_EQ(out[2]->colour & 0xFFFFFF, 0x323232u);   // a quarter of 200
	EXPECT_FLOAT_EQ(out[3]->x, -1.0f);
	EXPECT_FLOAT_EQ(out[3]->u, 0.25f);
	// With every corner at y -3 nothing is left.
	face below({c, d, c});
	EXPECT_EQ(clip_3d_polygon_to_horizon(below.list()), nullptr);
}

TEST_F(clipper, point_outcodes_through_the_viewpoint)
{
	// The environment reads the viewpoint through the fixture's eye, so moving it here is enough.
	// Depths below are z less 100: 1200 is 1100 away, past the far distance of 1000.
	eye.position = {100.0f, 0.0f, 100.0f};
	EXPECT_EQ(get_3d_point_outcode(100.0f, 0.0f, 50.0f), CLIP_NEAR);     // behind the eye
	EXPECT_EQ(get_3d_point_outcode(100.0f, 0.0f, 100.5f), CLIP_NEAR);    // nearer than 1
	EXPECT_EQ(get_3d_point_outcode(100.0f, 0.0f, 1200.0f), CLIP_FAR);
	EXPECT_EQ(get_3d_point_outcode(100.0f, 0.0f, 200.0f), 0);
	EXPECT_EQ(get_3d_point_outcode(0.0f, 0.0f, 200.0f), CLIP_LEFT);
	EXPECT_EQ(get_3d_point_outcode(100.0f, 100.0f, 200.0f), CLIP_TOP);
}

TEST_F(clipper, a_pool_that_runs_out_is_fatal)
{
	// Leaves one free vertex where the face needs two, as both edges to the corner behind are cut.
	clip_vertex_pool_count = CLIP_VERTEX_POOL_SIZE - 1;
	face f({make_vertex(0.0f, 0.0f, 10.0f), make_vertex(1.0f, 0.0f, -10.0f), make_vertex(0.0f, 1.0f, 10.0f)});
	int o = 0;
	EXPECT_FATAL(clip_3d_polygon_to_near_plane(f.list(), &o), "Clip vertex pool exhausted");
	// The first cut took the last vertex; the second must stop before the count passes the pool's
	// size.
	EXPECT_EQ(clip_vertex_pool_count, CLIP_VERTEX_POOL_SIZE);
}
