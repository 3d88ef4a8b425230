// Vertex-list builders: fan triangles, faces and lines from the object point arrays and
// from clip vertex points, and the texture-coordinate passes.

#include <cmath>

#include "tests/3d/clip_fixture.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_vertex_lists.h"

namespace
{
// Fills the shared point arrays with six points that differ in each field the builders copy, so a
// value taken from the wrong point shows. Points 0 to 2 are on the screen and 3 to 5 above it.
struct builders : clip_fixture
{
	// The point lists count from 0 and the builders add this base. A builder that left it out
	// would read other entries.
	static constexpr int first = 100;
	// A hexagon of points, three of them above the top of the screen.
	std::uint16_t points[6] = {0, 1, 2, 3, 4, 5};
	// The reverse of the point list: no entry is equal in both, so using a point index to find a
	// normal gives the wrong colour.
	std::uint16_t normals[6] = {5, 4, 3, 2, 1, 0};
	// Entries 0 to 5 are the first texture's coordinates, 6 to 11 the second's.
	object_3d_texture_coordinate uv[12];

	void SetUp() override
	{
		clip_fixture::SetUp();
		const float sy[6] = {100.0f, 120.0f, 200.0f, -10.0f, -20.0f, -30.0f};
		for (int i = 0; i < 6; i++)
		{
			int p = first + i;
			float z = 5.0f + (float)i;
			// q is 1 / z, which the multiplying passes further down depend on.
			projected_points[p] = {50.0f + 10.0f * (float)i, sy[i], 1.0f / z, z};
			view_points[p] = {(float)i, -(float)i};
			point_outcodes[p] = (std::uint8_t)get_3d_screen_outcode(projected_points[p].screen_x, sy[i]);
			// Alpha 0x80 with a grey that rises by 0x10 a point, so point 5 is 0x80505050. The 0.5
			// is the specular part the builders scale.
			lit_normals[p] = {0x80000000u | (std::uint32_t)(i * 0x101010), 0.5f};
			// The same points again as ready clip vertices, for the builders that link instead of
			// copying.
			clip_vertex_points[p] = screen_vertex(projected_points[p].screen_x, sy[i], z);
			uv[i] = {0.1f * (float)i, 1.0f - 0.1f * (float)i};
			uv[6 + i] = {2.0f + (float)i, 3.0f + (float)i};
		}
	}

	// Checks the fields a clipping builder copies from the three arrays: screen place and depth,
	// view place, and outcode.
	static void expect_position(const clip_vertex *c, int point)
	{
		EXPECT_EQ(c->screen_x, projected_points[point].screen_x);
		EXPECT_EQ(c->screen_y, projected_points[point].screen_y);
		EXPECT_EQ(c->q, projected_points[point].q);
		EXPECT_EQ(c->z, projected_points[point].z);
		EXPECT_EQ(c->x, view_points[point].x);
		EXPECT_EQ(c->y, view_points[point].y);
		EXPECT_EQ(c->outcode, point_outcodes[point]);
	}
};
}

TEST_F(builders, a_face_of_n_points_gives_n_minus_2_fan_triangles)
{
	struct { int n; int drawn; } cases[] = {{3, 1}, {4, 2}, {6, 4}};
	for (const auto &c : cases)
	{
		int drawn = 0;
		for (int i = 0; i < c.n - 2; i++)
		{
			int o = -1;
			clip_vertex *t = build_3d_flat_triangle(i, points, first, &o);
			// The vertices are built in polygon_vertex_buffer, so they can still be checked there
			// if the triangle was refused.
			auto out = walk(t ? t : polygon_vertex_buffer);
			ASSERT_EQ(out.size(), 3u);
			expect_position(out[0], first + 0);
			expect_position(out[1], first + i + 1);
			expect_position(out[2], first + i + 2);
			if (t)
			{
				drawn++;
				// The result is the OR of the three outcodes, telling the caller which edges the
				// triangle may cross.
				EXPECT_EQ(o, out[0]->outcode | out[1]->outcode | out[2]->outcode);
			}
		}
		// Point 0 is on the screen: every triangle is kept.
		EXPECT_EQ(drawn, c.n - 2) << c.n;
	}
}

TEST_F(builders, a_triangle_beyond_one_edge_is_not_built)
{
	std::uint16_t above[3] = {3, 4, 5};
	int o = -1;
	// All three points share the top outcode, so the builders return null and leave o as it was,
	// still -1.
	EXPECT_EQ(build_3d_flat_triangle(0, above, first, &o), nullptr);
	EXPECT_EQ(build_3d_textured_triangle(0, above, first, uv, &o), nullptr);
	EXPECT_EQ(build_3d_gouraud_triangle(0, above, first, normals, 1.0f, &o), nullptr);
	EXPECT_EQ(link_3d_triangle_points(0, above, first, &o), nullptr);
	EXPECT_EQ(o, -1);
	// The return value is the outcode bits that all points share; the OR of them goes to o.
	EXPECT_EQ(get_3d_polygon_point_outcodes(3, above, first, &o), CLIP_TOP);
	EXPECT_EQ(o, CLIP_TOP);
	EXPECT_EQ(build_3d_flat_line(above, first, &o), nullptr);
	// Point 0 is on the screen and point 3 above it. They share no bit, so the line is kept and o
	// names the edge to clip at.
	std::uint16_t crossing[2] = {0, 3};
	EXPECT_NE(build_3d_flat_line(crossing, first, &o), nullptr);
	EXPECT_EQ(o, CLIP_TOP);
}

TEST_F(builders, each_builder_fills_its_fields)
{
	int o = 0;
	// Textured Gouraud: u, v at entries 0, i + 1, i + 2; colour and specular from the
	// lit normal at the same entries of the normal list.
	clip_vertex *t = build_3d_textured_gouraud_triangle(2, points, first, uv, normals, 255.0f, &o);
	ASSERT_NE(t, nullptr);
	auto out = walk(t);
	// Triangle 2 of the fan takes entries 0, 3 and 4; through the reversed list those are normals
	// 5, 2 and 1.
	const int entries[3] = {0, 3, 4};
	for (int k = 0; k < 3; k++)
	{
		EXPECT_EQ(out[k]->u, uv[entries[k]].u);
		EXPECT_EQ(out[k]->v, uv[entries[k]].v);
		EXPECT_EQ(out[k]->colour, lit_normals[first + normals[entries[k]]].colour);
		EXPECT_EQ(out[k]->specular, 127);   // trunc(255 x 0.5)
	}

	// Two textures: the second coordinates from their own list.
	out = walk(build_3d_multitexture_gouraud_triangle(1, points, first, uv, uv + 6, normals, 0.0f, 0x40, &o));
	ASSERT_EQ(out.size(), 3u);
	EXPECT_EQ(out[1]->u2, uv[6 + 2].u);
	EXPECT_EQ(out[2]->v2, uv[6 + 3].v);
	EXPECT_EQ(out[0]->u, uv[0].u);
	// The given alpha replaces the 0x80 of the lit normal, while the colour below it is kept.
	EXPECT_EQ(out[0]->colour >> 24, 0x40u);
	EXPECT_EQ(out[0]->colour & 0xFFFFFF, lit_normals[first + normals[0]].colour & 0xFFFFFF);
	EXPECT_EQ(out[0]->specular, 0);

	// Tinted: each channel scaled, alpha given.
	lit_normals[first + 5] = {0xFF6496C8u, 0.0f};   // red 100, green 150, blue 200
	out = walk(build_3d_tinted_textured_triangle(0, points, first, uv, normals, 0.5f, 1.0f, 1.5f, 0x33, &o));
	EXPECT_EQ(out[0]->colour, 0x333296FFu);   // 50, 150 and 300 held at 255
	EXPECT_EQ(out[0]->u, uv[0].u);
}

TEST_F(builders, unclipped_builders_copy_only_the_screen)
{
	// Cleared first, so a z or outcode that the unclipped builders do not write reads as 0 and not
	// as a leftover.
	for (auto &c : polygon_vertex_buffer)
		c = {};
	auto out = walk(build_3d_unclipped_gouraud_triangle(1, points, first, normals, 100.0f));
	ASSERT_EQ(out.size(), 3u);
	EXPECT_EQ(out[1]->screen_x, projected_points[first + 2].screen_x);
	EXPECT_EQ(out[1]->q, projected_points[first + 2].q);
	EXPECT_EQ(out[1]->z, 0.0f);
	EXPECT_EQ(out[1]->outcode, 0);
	// 100 x 0.5 from the lit normal.
	EXPECT_EQ(out[1]->specular, 50);
	out = walk(build_3d_unclipped_textured_gouraud_triangle(1, points, first, uv, normals));
	EXPECT_EQ(out[2]->u, uv[3].u);
	EXPECT_EQ(out[2]->colour, lit_normals[first + normals[3]].colour);
	// Both lists start one entry later, so the line runs from point 1 to point 2 and its second
	// vertex has uv[2].
	out = walk(build_3d_unclipped_textured_line(points + 1, first, uv + 1));
	ASSERT_EQ(out.size(), 2u);
	EXPECT_EQ(out[1]->screen_y, projected_points[first + 2].screen_y);
	EXPECT_EQ(out[1]->v, uv[2].v);
	out = walk(build_3d_unclipped_textured_triangle(0, points, first, uv));
	EXPECT_EQ(out.size(), 3u);
	// Unlike the unclipped builders above, this one copies the full position, depth and outcode
	// included.
	out = walk(build_3d_textured_polygon(6, points, first, uv));
	ASSERT_EQ(out.size(), 6u);
	expect_position(out[5], first + 5);
	EXPECT_EQ(out[5]->u, uv[5].u);
}

TEST_F(builders, linking_builders_link_the_points_in_place)
{
	int o = 0;
	clip_vertex *t = link_3d_textured_triangle_points(1, points, first, uv, &o);
	// The list is made of the shared points themselves, not copies. Linking a point again
	// overwrites its next, so a list must be used before its points go into another.
	ASSERT_EQ(t, &clip_vertex_points[first]);
	EXPECT_EQ(t->next, &clip_vertex_points[first + 2]);
	EXPECT_EQ(t->next->next, &clip_vertex_points[first + 3]);
	EXPECT_EQ(t->next->next->next, nullptr);
	EXPECT_EQ(t->next->u, uv[2].u);
	EXPECT_EQ(o, CLIP_TOP);
	std::uint16_t line[2] = {1, 2};
	t = link_3d_line_points(line, first, &o);
	ASSERT_EQ(t, &clip_vertex_points[first + 1]);
	// Point 2 led on to point 3 in the triangle; as the end of the line its next is null again.
	EXPECT_EQ(t->next->next, nullptr);
	EXPECT_EQ(o, 0);
}

TEST_F(builders, multiplying_by_q_then_z_gives_the_coordinates_back)
{
	clip_vertex *list = build_3d_textured_polygon(6, points, first, uv);
	for (clip_vertex *c = list; c; c = c->next)
	{
		// Different factors for u2 and v2 show up a pass that mixes the two pairs.
		c->u2 = c->u * 3.0f;
		c->v2 = c->v * 7.0f;
	}
	multiply_multitexture_coordinates_by_q(list);
	// The second vertex is checked because u is 0 at the first, where multiplying changes nothing.
	// Here z is 6, so 0.1 becomes about 0.017.
	EXPECT_NE(list->next->u, uv[1].u);
	multiply_multitexture_coordinates_by_z(list);
	int i = 0;
	for (const clip_vertex *c = list; c; c = c->next, i++)
	{
		EXPECT_NEAR(c->u, uv[i].u, 1e-6f);
		EXPECT_NEAR(c->v, uv[i].v, 1e-6f);
		EXPECT_NEAR(c->u2, uv[i].u * 3.0f, 1e-5f);
		EXPECT_NEAR(c->v2, uv[i].v * 7.0f, 1e-5f);
	}
	multiply_texture_coordinates_by_q(list);
	multiply_texture_coordinates_by_z(list);
	EXPECT_NEAR(list->next->u, uv[1].u, 1e-6f);
}

// A face built whole has the corners its fan triangles have, and is refused where one of
// them would be.
TEST_F(builders, a_whole_textured_gouraud_face_has_the_corners_of_its_fan_triangles)
{
	// Points 3, 4, 5 are all above the screen, so the second face is refused, although its other
	// triangle, 3, 5, 0, would be kept. The first list cut to two points is refused as well, being
	// too few for a triangle.
	const std::uint16_t on_screen[6] = {0, 1, 2, 3, 4, 5}, one_triangle_above[4] = {3, 4, 5, 0}, triangle[3] = {2, 1, 0};
	const struct { const std::uint16_t *points; int n; bool refused; } cases[] = {
		{on_screen, 6, false},
		{one_triangle_above, 4, true},
		{triangle, 3, false},
		{on_screen, 2, true},
	};
	for (const auto &c : cases)
	{
		// The face builder writes into the caller's array, so the corners stay put while the
		// triangles are built for comparison.
		clip_vertex face[6];
		const clip_vertex *whole = build_3d_textured_gouraud_face(face, c.n, c.points, first, uv, normals, 3.0f);
		ASSERT_EQ(whole == nullptr, c.refused) << c.n;
		if (!whole)
			continue;
		for (int t = 0; t + 2 < c.n; t++)
		{
			int outcode_or = 0;
			const clip_vertex *corner = build_3d_textured_gouraud_triangle(t, c.points, first, uv, normals, 3.0f, &outcode_or);
			ASSERT_NE(corner, nullptr);
			// Triangle t has corners 0, t + 1 and t + 2 of the face. They are compared before the
			// next triangle is built.
			for (int k : {0, t + 1, t + 2})
			{
				const clip_vertex &f = face[k];
				EXPECT_EQ(f.screen_x, corner->screen_x);
				EXPECT_EQ(f.screen_y, corner->screen_y);
				EXPECT_EQ(f.q, corner->q);
				EXPECT_EQ(f.z, corner->z);
				EXPECT_EQ(f.outcode, corner->outcode);
				EXPECT_EQ(f.u, corner->u);
				EXPECT_EQ(f.v, corner->v);
				EXPECT_EQ(f.colour, corner->colour);
				EXPECT_EQ(f.specular, corner->specular);
				corner = corner->next;
			}
		}
		// The corners are linked in order, and the last one ends the list.
		for (int k = 0; k < c.n; k++)
			EXPECT_EQ(face[k].next, k + 1 < c.n ? &face[k + 1] : nullptr);
	}
}
