// Frame traces: a recorded frame replays to the same pixels with any worker count, and
// damaged files are refused.

#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/d3d/d3d_trace.h"
#include "tests/d3d/d3d_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_support.h"

namespace
{
// The tests pass a raster_texture in place of a system_texture, so the device's lookup from one to
// the other is a plain cast.
d3d_texture *as_texture(system_texture *t) { return reinterpret_cast<d3d_texture *>(t); }

std::vector<std::uint8_t> read_bytes(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
}

void write_bytes(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
	std::ofstream f(path, std::ios::binary);
	f.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
}

// A frame with the device's whole mix: batches, translucent lists, lines and points.
void draw_scene(system_texture *texture)
{
	set_d3d_fog_parameters(1, 0x00806040, 0.0f, 10.0f);
	set_d3d_fog_render_states();
	set_d3d_textured_gouraud_shading(texture);
	set_d3d_texture_stage_state(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
	for (int i = 0; i < 6; i++)
	{
		// Each face moves 9 pixels right and one unit deeper, so neighbours overlap and the depth
		// test has work to do.
		clip_face face({{(float)(i * 9), 2}, {(float)(i * 9 + 20), 5}, {(float)(i * 9 + 12), 40}}, 1.0f + (float)i, 0xFF80C0FF);
		face.v[0].u = 0; face.v[1].u = 3; face.v[2].v = 2;
		face.v[1].fog = 40;
		draw_d3d_textured_lit_fogged_polygon(face.list(), 0);
	}
	set_d3d_untextured_gouraud_shading();
	clip_face pair({{1, 45}, {60, 30}}, 2.0f, 0xFF00FF00);
	draw_d3d_vertex_coloured_line(pair.list());
	tl_vertex stars[2] = {{3, 3, 0.1f, 1, 0xFFFFFFFF, 0xFF000000, 0, 0}, {60, 44, 0.1f, 1, 0xFFFF00FF, 0xFF000000, 0, 0}};
	draw_d3d_point_list(2, stars);
	set_d3d_translucent_render_states();
	// The translucent list is filled between begin and end and drawn only afterwards, under the
	// translucent states set just above; the opaque preset then undoes those.
	reset_translucent_polygon_buffers();
	translucent_polygon_list *list = begin_translucent_polygon_list();
	clip_face glass({{10, 10}, {50, 12}, {30, 46}}, 1.5f, 0x80FFFFFF);
	add_translucent_textured_polygon(glass.list(), texture, D3DTFG_LINEAR, D3DTFP_NONE, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP, 0x80FFFFFF, 0xFF000000, 0);
	clip_face smoke({{0, 20}, {40, 20}, {20, 47}}, 3.0f, 0x40FFFFFF);
	add_translucent_flat_polygon(smoke.list(), 0x40FF8000, 0xFF000000, 1);
	end_translucent_polygon_list(list);
	draw_translucent_polygon_list(list);
	set_d3d_opaque_render_states();
}
}

TEST_F(device_test, recorded_frame_replays_the_same_with_1_and_8_workers)
{
	temporary_folder folder;
	raster_texture *texture = raster_create_texture(RASTER_TEXEL_4444, 8, 8, 1);
	std::uint16_t *texels = raster_get_texture_texels(texture, 0, nullptr);
	// The top bit keeps every texel from being zero, and the rest vary with i.
	for (int i = 0; i < 64; i++)
		texels[i] = (std::uint16_t)(0x8000 | i * 997);
	raster_texture_changed(texture);
	set_d3d_hardware_texture_function(as_texture);

	std::string file = folder.file("frame.trace");
	// One frame is asked for, so the recording finishes by itself at end_d3d_scene.
	ASSERT_EQ(start_d3d_trace(file.c_str(), 1), 1);
	ASSERT_EQ(begin_d3d_scene(), 1);
	draw_scene(reinterpret_cast<system_texture *>(texture));
	end_d3d_scene();
	EXPECT_EQ(get_d3d_trace_running(), 0);
	std::vector<std::uint16_t> live = colour;
	// Destroyed before the replay, so the texels drawn there have to come out of the trace.
	raster_destroy_texture(texture);

	d3d_trace trace;
	std::string error;
	ASSERT_TRUE(load_d3d_trace(file.c_str(), &trace, &error)) << error;
	ASSERT_EQ(trace.frames.size(), 1u);
	EXPECT_EQ(trace.frames[0].width, width);
	EXPECT_EQ(trace.textures.size(), 1u);

	int saved = raster_get_worker_count();
	std::vector<std::uint16_t> replays[2];
	int counts[2] = {1, 8};
	for (int run = 0; run < 2; run++)
	{
		raster_set_worker_count(counts[run]);
		// The replay's depth starts at 0 where the live frame's started at 0xFFFF. Faces beyond
		// the nearest would fail the depth test against 0, so a match means the player sets up the
		// depth itself.
		std::vector<std::uint16_t> c(width * height), z(width * height);
		raster_target t{c.data(), width * 2, z.data(), width * 2, width, height};
		raster_set_target(&t);
		d3d_trace_player player(trace);
		player.draw_frame(0);
		// t and its buffers end with this pass, so the rasterizer must let go of them.
		raster_set_target(nullptr);
		replays[run] = c;
	}
	raster_set_worker_count(saved);
	EXPECT_TRUE(replays[0] == replays[1]);
	EXPECT_TRUE(replays[0] == live);
	// Two blank images would also be equal, so more than a third of the picture has to be drawn
	// on.
	int drawn = 0;
	for (auto p : live)
		drawn += p != 0;
	EXPECT_GT(drawn, width * height / 3);
}

TEST_F(device_test, a_trace_is_saved_whole_or_not_at_all)
{
	temporary_folder folder;
	const std::string file = folder.file("frame.trace");
	EXPECT_EQ(start_d3d_trace(folder.file("no/such/folder.trace").c_str(), 1), 0);

	d3d_trace trace;
	trace.frames.push_back({});
	trace.frames[0].width = 640;
	trace.frames[0].height = 480;
	write_text_file(file, "old trace");
	{
		// Saving runs out of room after 4 bytes. The old file must survive and no partial .new
		// file may stay behind; the limit is lifted when this block closes, so the second save
		// goes through.
		file_size_limit full_disk(4);
		EXPECT_FALSE(save_d3d_trace(file.c_str(), trace));
	}
	EXPECT_EQ(read_text_file(file), "old trace");
	EXPECT_FALSE(file_exists_on_disk(file + ".new"));
	ASSERT_TRUE(save_d3d_trace(file.c_str(), trace));
	d3d_trace loaded;
	std::string error;
	ASSERT_TRUE(load_d3d_trace(file.c_str(), &loaded, &error)) << error;
	EXPECT_EQ(loaded.frames.size(), 1u);
}

TEST_F(device_test, damaged_traces_are_refused)
{
	temporary_folder folder;
	std::string file = folder.file("frame.trace");
	ASSERT_EQ(start_d3d_trace(file.c_str(), 1), 1);
	ASSERT_EQ(begin_d3d_scene(), 1);
	clip_face face({{0, 0}, {30, 0}, {0, 30}});
	draw_d3d_flat_polygon(face.list(), 0xFFFFFFFF, 0xFF000000);
	end_d3d_scene();
	std::vector<std::uint8_t> good = read_bytes(file);
	ASSERT_GT(good.size(), 40u);

	// Where the first draw record starts: the index count is its last four bytes before the indices.
	d3d_trace trace;
	std::string error;
	ASSERT_TRUE(load_d3d_trace(file.c_str(), &trace, &error)) << error;
	ASSERT_EQ(trace.indices.size(), 3u);

	// Each case spoils one thing in a good trace. For the index case, the last byte is the frame
	// end and the three 16-bit indices sit before it, so size - 3 is the low byte of the third: 2
	// becomes 0x40, or 64, with only 3 vertices.
	struct { const char *what; std::vector<std::uint8_t> bytes; } cases[] = {
		{"truncated", std::vector<std::uint8_t>(good.begin(), good.end() - 5)},
		{"bad magic", good},
		{"index out of range", good},
		{"unknown record", good},
		{"huge vertex count", good},
	};
	cases[1].bytes[0] = 'X';
	// The indices are the last six bytes before the frame end.
	cases[2].bytes[good.size() - 3] = 0x40;
	// Inserted just before the final frame end byte, where a record kind is expected.
	cases[3].bytes.insert(cases[3].bytes.end() - 1, 77);
	// The draw record: kind byte then the vertex count, found after the state record.
	for (size_t i = 12; i + 6 < good.size(); i++)
		if (good[i] == 5 && good[i + 1] == D3D_TRACE_INDEXED_TRIANGLES && good[i + 2] == 3 && good[i + 3] == 0)
		{
			// Bytes i + 2 to i + 5 hold the vertex count, lowest byte first, so 3 becomes
			// 0x7F000003.
			cases[4].bytes[i + 5] = 0x7F;
			break;
		}
	for (auto &c : cases)
	{
		write_bytes(file, c.bytes);
		EXPECT_FALSE(load_d3d_trace(file.c_str(), &trace, &error)) << c.what;
		EXPECT_FALSE(error.empty()) << c.what;
	}
	EXPECT_FALSE(load_d3d_trace(folder.file("missing").c_str(), &trace, &error));
}
