// The translucent stores: depth order, list records, discards, blends and full stores.

#include <vector>

#include "tests/d3d/d3d_fixture.h"
#include "tests/support/test_support.h"

namespace
{
// Exercises the translucent polygon stores on a test device: lists sorted by depth key, and an
// unsorted store drawn in the order of addition. A sorted test resets the store, begins a list,
// adds polygons, ends the list and then walks or draws it. The adding calls name no list, so
// polygons go to the one that is open. Ending a list gives 1 when it holds polygons and 0 when it
// is empty or was refused. Vertices, polygons and list records are shared between lists, so counts
// mean something only after a reset. Pixels are read after the scene has ended.
std::vector<float> keys_in_draw_order(translucent_polygon_list *list)
{
	std::vector<float> keys;
	for (translucent_polygon *p = list->farthest; p; p = p->next)
		keys.push_back(p->depth_key);
	return keys;
}

// Fills the room handed out by the store before the add call claims three vertices of it. The
// pointer is used without a null check, so the store must hand out writable room even when it is
// full or the list was refused, as full_stores_drop_and_count needs.
void add_keyed(float key)
{
	tl_vertex *v = get_translucent_polygon_vertices();
	for (int i = 0; i < 3; i++)
		v[i] = tl_vertex{(float)i, 0, 0.5f, 1, 0xFFFFFFFF, 0xFF000000, 0, 0};
	add_translucent_polygon(3, key, TRANSLUCENT_POLYGON_ONE_COLOUR, nullptr, D3DTFG_POINT, D3DTFP_NONE, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0, 0);
}

// Undoes the cast in unsorted_polygons_draw_in_the_order_added, which passes a raster_texture off
// as a system_texture. The pointer is only carried through and never read as a system_texture
// here.
d3d_texture *as_texture(system_texture *t) { return reinterpret_cast<d3d_texture *>(t); }
}

TEST_F(device_test, sorted_list_draws_farthest_first)
{
	// The smallest key is the farthest, so following next from farthest must give rising keys. In
	// the last case 0.75 arrives after 0.1 and has to find its place between 0.7 and 0.8.
	struct { std::vector<float> added; std::vector<float> drawn; } cases[] = {
		{{0.5f, 0.2f, 0.8f}, {0.2f, 0.5f, 0.8f}},
		{{0.1f, 0.2f, 0.3f, 0.4f}, {0.1f, 0.2f, 0.3f, 0.4f}},
		{{0.9f, 0.7f, 0.8f, 0.1f, 0.75f}, {0.1f, 0.7f, 0.75f, 0.8f, 0.9f}},
	};
	for (auto &c : cases)
	{
		reset_translucent_polygon_buffers();
		translucent_polygon_list *list = begin_translucent_polygon_list();
		for (float k : c.added)
			add_keyed(k);
		ASSERT_EQ(end_translucent_polygon_list(list), 1);
		EXPECT_EQ(keys_in_draw_order(list), c.drawn);
	}
}

TEST_F(device_test, equal_keys_land_by_the_walk_direction)
{
	reset_translucent_polygon_buffers();
	translucent_polygon_list *list = begin_translucent_polygon_list();
	add_keyed(0.5f);
	add_keyed(0.5f);   // equal to the cursor: placed before it (farther)
	ASSERT_EQ(end_translucent_polygon_list(list), 1);
	std::vector<translucent_polygon *> order;
	for (translucent_polygon *p = list->farthest; p; p = p->next)
		order.push_back(p);
	ASSERT_EQ(order.size(), 2u);
	// The keys are equal, so first_vertex tells the two apart: the first one added took vertices 0
	// to 2 and the second starts at 3.
	EXPECT_EQ(order[0]->first_vertex, 3);
	EXPECT_EQ(order[1]->first_vertex, 0);
}

TEST_F(device_test, empty_list_gives_its_record_back)
{
	reset_translucent_polygon_buffers();
	translucent_polygon_list *a = begin_translucent_polygon_list();
	EXPECT_EQ(end_translucent_polygon_list(a), 0);
	EXPECT_EQ(get_translucent_polygon_list_count(), 0);
	translucent_polygon_list *b = begin_translucent_polygon_list();
	// Ending the empty list took the count back to 0, so the next begin hands out the same record.
	EXPECT_EQ(a, b);
	end_translucent_polygon_list(b);
}

TEST_F(device_test, discarding_returns_the_store_to_before_the_list)
{
	reset_translucent_polygon_buffers();
	translucent_polygon_list *kept = begin_translucent_polygon_list();
	add_keyed(0.3f);
	end_translucent_polygon_list(kept);
	// Taken with only the kept list in the store; the discard below has to bring all three counts
	// back to these.
	int vertices = get_translucent_vertex_count(), polygons = get_translucent_polygon_count(), lists = get_translucent_polygon_list_count();

	translucent_polygon_list *list = begin_translucent_polygon_list();
	add_keyed(0.1f);
	add_keyed(0.2f);
	ASSERT_EQ(end_translucent_polygon_list(list), 1);
	ASSERT_EQ(begin_d3d_scene(), 1);
	draw_translucent_polygon_list(list);
	// The result is the number of vertices given back: two triangles of three. The list is drawn
	// first because its room is free for reuse after this.
	EXPECT_EQ(discard_translucent_polygon_list(list), 6);
	end_d3d_scene();
	EXPECT_EQ(get_translucent_vertex_count(), vertices);
	EXPECT_EQ(get_translucent_polygon_count(), polygons);
	EXPECT_EQ(get_translucent_polygon_list_count(), lists);
	EXPECT_EQ(keys_in_draw_order(kept), std::vector<float>{0.3f});   // the kept list keeps its room
}

TEST_F(device_test, additive_and_normal_blends)
{
	for (int additive : {0, 1})
	{
		// Filled again on each pass, since the polygon of the pass before has changed the
		// background.
		std::fill(colour.begin(), colour.end(), (std::uint16_t)0x8000);   // red 16 of 31
		ASSERT_EQ(begin_d3d_scene(), 1);
		reset_translucent_polygon_buffers();
		set_d3d_translucent_render_states();
		translucent_polygon_list *list = begin_translucent_polygon_list();
		clip_face face({{0, 0}, {64, 0}, {64, 48}, {0, 48}});
		add_translucent_flat_polygon(face.list(), 0x80FF0000, 0xFF000000, additive);
		ASSERT_EQ(end_translucent_polygon_list(list), 1);
		EXPECT_EQ(list->farthest->source_blend, additive ? D3DBLEND_ONE : D3DBLEND_SRCALPHA);
		EXPECT_EQ(list->farthest->destination_blend, additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
		draw_translucent_polygon_list(list);
		set_d3d_opaque_render_states();
		end_d3d_scene();
		// Red is the top five bits of a 565 pixel. Additive gives 16 + 31 = 47, which saturates at
		// 31. Normal uses alpha 0x80, about 0.502, so 31 * 0.502 + 16 * 0.498 is about 23.5,
		// within 1 of 24.
		int red = pixel(20, 20) >> 11;
		if (additive)
			EXPECT_EQ(red, 31);
		else
			EXPECT_NEAR(red, 24, 1);   // half of 31 over half of 16
	}
}

TEST_F(device_test, full_stores_drop_and_count)
{
	reset_translucent_polygon_buffers();
	translucent_polygon_list *list = begin_translucent_polygon_list();
	// Three more than the store holds. The keys repeat after every hundred, so equal keys are
	// sorted in too.
	for (int i = 0; i < TRANSLUCENT_POLYGONS + 3; i++)
		add_keyed(0.001f * (float)(i % 100));
	EXPECT_EQ(get_translucent_polygon_count(), TRANSLUCENT_POLYGONS);
	EXPECT_EQ(translucent_drops.polygons, 3);
	end_translucent_polygon_list(list);

	// Vertices: a 300-vertex face fits 27 times in 8192.
	reset_translucent_polygon_buffers();
	// Drops from the part above must not add to the ones counted below.
	translucent_drops = {};
	list = begin_translucent_polygon_list();
	// The vertices point at one another through next, so the vector must keep its size once they
	// are linked. The last one has a null next, which ends the face.
	std::vector<clip_vertex> face(300);
	for (size_t i = 0; i < face.size(); i++)
	{
		face[i] = clip_vertex{};
		face[i].q = 0.5f;
		face[i].next = i + 1 < face.size() ? &face[i + 1] : nullptr;
	}
	for (int i = 0; i < 28; i++)
		add_translucent_flat_polygon(face.data(), 0x80FFFFFF, 0xFF000000, 0);
	// 27 * 300 is 8100, which leaves 92 of the 8192 vertices. The 28th face is dropped whole and
	// counts as one drop, and it takes none of the remaining room.
	EXPECT_EQ(get_translucent_vertex_count(), 27 * 300);
	EXPECT_EQ(translucent_drops.polygons, 1);
	end_translucent_polygon_list(list);

	// Lists: the 1025th is refused and takes no polygons.
	reset_translucent_polygon_buffers();
	for (int i = 0; i < TRANSLUCENT_POLYGON_LISTS; i++)
	{
		translucent_polygon_list *l = begin_translucent_polygon_list();
		ASSERT_NE(l, nullptr);
		// Each list needs a polygon: an empty one would give its record back at the end and the
		// store would never fill.
		add_keyed(0.5f);
		end_translucent_polygon_list(l);
	}
	translucent_polygon_list *refused = begin_translucent_polygon_list();
	EXPECT_EQ(refused, nullptr);
	// With the list refused there is no open one, so this must leave the polygon count at one for
	// each accepted list.
	add_keyed(0.5f);
	EXPECT_EQ(end_translucent_polygon_list(refused), 0);
	EXPECT_EQ(translucent_drops.lists, 1);
	EXPECT_EQ(get_translucent_polygon_count(), TRANSLUCENT_POLYGON_LISTS);

	// The unsorted store.
	reset_unsorted_translucent_polygons();
	clip_face quad({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
	// A quad takes four vertices, so a quarter of the vertex limit fits and the two beyond it are
	// dropped. They are counted apart from the drops of the sorted store.
	for (int i = 0; i < UNSORTED_TRANSLUCENT_VERTICES / 4 + 2; i++)
		add_unsorted_translucent_coloured_polygon(quad.list(), nullptr, D3DTFG_POINT, D3DTFP_NONE, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0x80FFFFFF, 0);
	EXPECT_EQ(get_unsorted_translucent_polygon_count(), UNSORTED_TRANSLUCENT_VERTICES / 4);
	EXPECT_EQ(translucent_drops.unsorted_polygons, 2);
}

TEST_F(device_test, unsorted_polygons_draw_in_the_order_added)
{
	raster_texture *texture = raster_create_texture(RASTER_TEXEL_565, 1, 1, 1);
	raster_get_texture_texels(texture, 0, nullptr)[0] = 0x07E0;
	raster_texture_changed(texture);
	set_d3d_hardware_texture_function(as_texture);
	auto *system = reinterpret_cast<system_texture *>(texture);

	ASSERT_EQ(begin_d3d_scene(), 1);
	reset_unsorted_translucent_polygons();
	set_d3d_translucent_render_states();
	clip_face face({{0, 0}, {64, 0}, {64, 48}, {0, 48}});
	add_unsorted_translucent_coloured_polygon(face.list(), nullptr, D3DTFG_POINT, D3DTFP_NONE, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0xFFFF0000, 0);
	add_unsorted_translucent_faded_polygon(face.list(), system, D3DTFG_POINT, D3DTFP_NONE, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, 1.0f, 0);
	clip_face half({{0, 0}, {32, 0}, {32, 48}, {0, 48}});
	// Covers only the left 32 columns, so x = 50 still shows the texture while x = 10 has full red
	// and blue added to its green.
	add_unsorted_translucent_faded_polygon(half.list(), nullptr, D3DTFG_POINT, D3DTFP_NONE, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 2.0f, 1);
	EXPECT_EQ(get_unsorted_translucent_polygon_count(), 3);
	draw_unsorted_translucent_polygons();
	set_d3d_opaque_render_states();
	end_d3d_scene();
	EXPECT_EQ(pixel(50, 20), 0x07E0);   // the textured one over the red one
	EXPECT_EQ(pixel(10, 20), 0xFFFF);   // white added over green
	raster_destroy_texture(texture);
}

// Polygons of every size under the same states, with a line among them, draw over one
// another in depth order.
TEST_F(device_test, a_list_under_the_same_states_draws_each_polygon_in_its_place)
{
	ASSERT_EQ(begin_d3d_scene(), 1);
	reset_translucent_polygon_buffers();
	set_d3d_translucent_render_states();
	translucent_polygon_list *list = begin_translucent_polygon_list();
	clip_face white({{0, 40}, {16, 40}, {16, 48}, {0, 48}}, 2.0f);
	add_translucent_flat_polygon(white.list(), 0xFFFFFFFF, 0xFF000000, 0);
	clip_face blue({{40, 0}, {64, 0}, {64, 30}, {52, 40}, {40, 30}}, 3.0f);
	add_translucent_flat_polygon(blue.list(), 0xFF0000FF, 0xFF000000, 0);
	clip_face red({{0, 0}, {64, 0}, {64, 48}, {0, 48}}, 8.0f);
	add_translucent_flat_polygon(red.list(), 0xFFFF0000, 0xFF000000, 0);
	clip_face line({{0, 10}, {64, 10}}, 2.5f);
	add_translucent_textured_line(line.list(), nullptr, D3DTFG_POINT, D3DTFP_NONE, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0xFFFFFF00, 0);
	clip_face green({{0, 0}, {32, 0}, {0, 48}}, 4.0f);
	add_translucent_flat_polygon(green.list(), 0xFF00FF00, 0xFF000000, 0);
	ASSERT_EQ(end_translucent_polygon_list(list), 1);
	draw_translucent_polygon_list(list);
	set_d3d_opaque_render_states();
	end_d3d_scene();
	// All colours are opaque, so a pixel shows the nearest shape covering it. The triangle covers
	// points where x / 32 + y / 48 is below 1: (5, 20) gives 0.57 and is green, (25, 30) gives
	// 1.41 and stays red.
	const struct { int x, y; std::uint16_t colour; } cases[] = {
		{25, 30, 0xF800},   // the farthest alone
		{5, 20, 0x07E0},    // the triangle over it
		{50, 20, 0x001F},   // the five-sided one
		{50, 10, 0xFFE0},   // the line over both
		{5, 10, 0xFFE0},
		{5, 44, 0xFFFF},    // the nearest
	};
	for (const auto &c : cases)
		EXPECT_EQ(pixel(c.x, c.y), c.colour) << c.x << ", " << c.y;
}
