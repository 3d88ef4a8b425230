// The sky dome: images mapped onto the dome's points, their caches, the blend by time
// of day and weather, and the dome drawn through the device.

#include "tests/objects/object_fixture.h"
#include "tests/3d/device_fixture.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/3d/3d_horizon.h"
#include "engine/graphics/tga.h"
#include "engine/platform/paths.h"
#include "engine/system/memory.h"
#include "engine/d3d/d3d.h"

namespace {

// A dome of radius r: the top point, then rings from just below the top down to
// low_angle (radians, below the horizon when negative), each of `segments` points
// from heading 0 (+z) toward +x. One smooth untextured surface.
file_object make_dome(int segments, int rings, float r, float low_angle, float height_scale = 1.0f)
{
	// Builds 1 + rings * segments points, so 8 segments and 4 rings give 33, with 8 triangles
	// round the top and 24 quads below. Tests find a point by this order: the top is 0, and ring k
	// starts at 1 + k * segments.
	file_object o = {};
	o.points.push_back({0.0f, r * height_scale, 0.0f});
	for (int ring = 0; ring < rings; ring++)
	{
		// Elevation falls in equal steps from straight up to low_angle, which the last ring meets
		// exactly. With 4 rings and low_angle -0.5 the rings lie at about 1.053, 0.535, 0.018 and
		// -0.5 radians.
		float e = 1.5707964f - (1.5707964f - low_angle) * (float)(ring + 1) / (float)rings;
		for (int s = 0; s < segments; s++)
		{
			float h = 6.2831855f * (float)s / (float)segments;
			// height_scale touches y alone; 0 flattens the dome into the plane y = 0 while the
			// rings keep their width.
			o.points.push_back({r * std::cos(e) * std::sin(h), r * std::sin(e) * height_scale, r * std::cos(e) * std::cos(h)});
		}
	}
	for (const vec3d &p : o.points)
	{
		float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
		o.normals.push_back({(int)(-p.x / l * 32767.0f), (int)(-p.y / l * 32767.0f), (int)(-p.z / l * 32767.0f)});
	}
	o.number_of_lit_normals = (int)o.normals.size();
	// Points run from the top down, so the last one gives the lowest y and the first one the
	// highest.
	float ymin = o.points.back().y, ymax = o.points[0].y;
	const float box[6] = {-r, r, ymin, ymax, -r, r};
	for (int i = 0; i < 6; i++)
		o.bounding_box[i] = box[i];

	file_surface surface = {};
	surface.flags = SURFACE_FLAG_SMOOTH;
	surface.red = surface.green = surface.blue = surface.alpha = 255;
	// The same indices serve for points and normals, because exactly one normal was pushed for
	// each point in the same order. The lambda adds to the local surface, so that surface can be
	// copied into the object only after the last face is made.
	auto face = [&](std::vector<int> points) {
		file_polygon p = {};
		p.points = points;
		p.point_normals = points;
		surface.polygons.push_back(p);
	};
	// The 1 skips the top point, and the remainder closes the ring: with 8 segments, at(0, 8) is
	// point 1 again, not the first point of the next ring.
	auto at = [&](int ring, int s) { return 1 + ring * segments + (s % segments); };
	for (int s = 0; s < segments; s++)
		face({0, at(0, s + 1), at(0, s)});
	// Joins each ring to the one beneath it, so the last ring starts no quads and a dome of one
	// ring has only the triangles.
	for (int ring = 0; ring + 1 < rings; ring++)
		for (int s = 0; s < segments; s++)
			face({at(ring, s), at(ring, s + 1), at(ring + 1, s + 1), at(ring + 1, s)});
	o.surfaces.push_back(surface);
	return o;
}

// Pixel (row, column) of the data as stored: blue = column, green = row, red = tag.
std::vector<unsigned char> coordinate_image(int width, int height, int tag)
{
	// Each pixel carries its own position, so a colour read back from the dome tells which pixel
	// it came from. A byte holds no more than 255, which limits how large an image can be told
	// apart this way.
	std::vector<unsigned char> data((std::size_t)width * height * 3);
	for (int row = 0; row < height; row++)
		for (int column = 0; column < width; column++)
		{
			unsigned char *p = &data[((std::size_t)row * width + column) * 3];
			p[0] = (unsigned char)column;
			p[1] = (unsigned char)row;
			p[2] = (unsigned char)tag;
		}
	return data;
}

std::vector<unsigned char> plain_image(int width, int height, int red, int green, int blue)
{
	std::vector<unsigned char> data((std::size_t)width * height * 3);
	for (std::size_t i = 0; i < data.size(); i += 3)
	{
		// Stored blue first, although the parameters are given red first.
		data[i] = (unsigned char)blue;
		data[i + 1] = (unsigned char)green;
		data[i + 2] = (unsigned char)red;
	}
	return data;
}

// Objects and images under an installation: the dome is scene 1308 (and scene 5 in
// the tests that break it).
struct horizon_files
{
	temporary_folder root;
	current_folder_guard keep_folder;

	// Runs while the test object is being built, so the folder and the root are in place before
	// SetUp loads or saves anything.
	horizon_files()
	{
		std::filesystem::create_directories(root.file("fxdrask"));
		std::filesystem::create_directories(root.file("common/3ddata/horizon"));
		EXPECT_EQ(chdir(root.file("fxdrask").c_str()), 0);
		platform_set_installation_root(root.path.c_str());
	}
	~horizon_files()
	{
		platform_set_installation_root(nullptr);
		// Paths looked up under this test's folder must not carry over to the next test, which has
		// a folder of its own.
		platform_clear_path_cache();
	}

	// Two names for one file: disk gives the host path for the standard library, and game gives
	// the backslash path, relative to fxdrask, for the engine's calls.
	std::string disk(const std::string &name) const { return root.file("common/3ddata/horizon/" + name); }
	static std::string game(const std::string &name) { return "..\\common\\3ddata\\horizon\\" + name; }

	// A failed ASSERT leaves only this function; the test goes on with the failure recorded.
	void put_image(const std::string &name, int width, int height, const std::vector<unsigned char> &data)
	{
		ASSERT_EQ(save_tga_rgb_file(game(name + ".tga").c_str(), width, height, data.data()), 1);
	}
};

struct horizon_fixture : object_fixture, horizon_files
{
	environment_3d *environment = nullptr;

	void SetUp() override
	{
		object_fixture::SetUp();
		environment = create_3d_environment();
		// Both modes are set to dry so that a test starts with no change of weather under way.
		set_3d_weather_mode(environment, WEATHERMODE_DRY);
		set_3d_target_weather_mode(environment, WEATHERMODE_DRY);
	}
	void TearDown() override
	{
		// A test that destroys the environment itself sets the pointer to null, so this call then
		// receives null.
		destroy_3d_environment(environment);
		set_3d_horizon_functions(nullptr, nullptr);
		object_fixture::TearDown();
	}

	// The dome is the first object in the list and is numbered 1, which is why the scene names
	// object 1. The scene must be loaded before it is chosen as the horizon.
	void load_dome(const file_object &dome)
	{
		objects = {dome};
		scenes = {make_scene(1308, 1)};
		load();
		set_3d_horizon_object(environment, 1308);
	}

	// Each point takes four bytes: blue, green, red and a zero. The pointer leads into the
	// environment's own buffer, which shows the result of the latest update.
	const std::uint8_t *colour_of(int point) const { return environment->horizon.point_colours + point * 4; }

	void blend_at(float time)
	{
		set_3d_time_of_day(environment, time);
		update_3d_horizon(environment);
	}
};

// Gives -1 for a missing file, so a size check fails with a readable number instead of an
// exception.
std::int64_t file_size(const std::string &path)
{
	return std::filesystem::exists(path) ? (std::int64_t)std::filesystem::file_size(path) : -1;
}

}  // namespace

TEST_F(horizon_fixture, TheDomeIsTheScenesMainObject)
{
	load_dome(make_dome(8, 4, 100.0f, -0.5f));
	EXPECT_EQ(environment->horizon.object_index, 1308);
	EXPECT_EQ(environment->horizon.shape_index, 1);
	EXPECT_FLOAT_EQ(environment->horizon.dome_height, 100.0f);
	// The colour buffer exists as soon as the object is set, before there is an image to fill it
	// from.
	ASSERT_NE(environment->horizon.point_colours, nullptr);
	for (int mode = 0; mode < WEATHERMODE_LAST; mode++)
		EXPECT_EQ(environment->horizon.images[mode], nullptr);
}

TEST_F(horizon_fixture, PointsTakeTheirColoursByHeadingAndHeight)
{
	load_dome(make_dome(8, 4, 100.0f, -0.5f));
	// With 65 columns and 17 rows, the last column and row are 64 and 16, so the expected values
	// below come out as simple fractions.
	put_image("dry12pm", 65, 17, coordinate_image(65, 17, 9));
	// The name is given without an extension: the picture is the .tga beside it, and the cache is
	// written as .bin.
	add_3d_horizon_image(environment, game("dry12pm").c_str(), 43200.0f, WEATHERMODE_DRY);
	blend_at(43200.0f);

	// straight above: column 0, the top row; blue, green, red, then 0
	EXPECT_EQ(colour_of(0)[0], 0);
	EXPECT_EQ(colour_of(0)[1], 16);
	EXPECT_EQ(colour_of(0)[2], 9);
	EXPECT_EQ(colour_of(0)[3], 0);
	// the lowest ring is below the eye: row 0; its points go round by heading
	const int lowest = 1 + 3 * 8;
	for (int s = 0; s < 8; s++)
	{
		EXPECT_EQ(colour_of(lowest + s)[1], 0) << s;
		// One full turn spans the 64 steps between the first and last columns, so point 3 of 8
		// takes column 24. The small addition keeps float error from truncating an exact value to
		// the one below.
		EXPECT_EQ(colour_of(lowest + s)[0], (int)(64.0f * (float)s / 8.0f + 0.0001f)) << s;
	}
	// the ring at 45 degrees above the eye: half way up
	const int middle = 1 + 8;
	// The elevation of the second ring, by the formula in make_dome: about 0.535 radians. Its sine
	// is the height as a share of the dome's, and 16 * 0.510 truncates to row 8.
	float e = 1.5707964f - (1.5707964f + 0.5f) * 2.0f / 4.0f;
	EXPECT_EQ(colour_of(middle)[1], (int)(16.0f * std::sin(e)));

	// the fog colour: the pixel counted height - 1 from the start, red first
	EXPECT_EQ(environment->horizon.fog_colour.red, 9);
	EXPECT_EQ(environment->horizon.fog_colour.green, 0);
	// Pixel 16 from the start of a 65-wide image is row 0, column 16, hence green 0 and blue 16.
	EXPECT_EQ(environment->horizon.fog_colour.blue, 16);
}

TEST_F(horizon_fixture, AFlatDomeMapsEverythingToTheFirstRow)
{
	// A height scale of 0 leaves no dome height to divide by, and all 13 points must still get a
	// row.
	load_dome(make_dome(6, 2, 50.0f, 0.0f, 0.0f));
	EXPECT_EQ(environment->horizon.dome_height, 0.0f);
	put_image("dry6am", 16, 8, coordinate_image(16, 8, 1));
	add_3d_horizon_image(environment, game("dry6am").c_str(), 21600.0f, WEATHERMODE_DRY);
	blend_at(21600.0f);
	for (int i = 0; i < 13; i++)
		EXPECT_EQ(colour_of(i)[1], 0) << i;
}

TEST_F(horizon_fixture, AnImageThatIsNot24BitIsFatal)
{
	load_dome(make_dome(8, 4, 100.0f, -0.5f));
	// One byte for each pixel, where a colour image has three.
	std::vector<unsigned char> grey(16 * 8, 100);
	ASSERT_EQ(save_tga_greyscale_file(game("snow9pm.tga").c_str(), 16, 8, grey.data()), 1);
	EXPECT_FATAL(add_3d_horizon_image(environment, game("snow9pm").c_str(), 79200.0f, WEATHERMODE_SNOW),
		"Unable to read the horizon file - not a 24bit image");
}

TEST_F(horizon_fixture, TheCacheIsWrittenAndReadInsteadOfTheImage)
{
	file_object dome = make_dome(8, 4, 100.0f, -0.5f);
	load_dome(dome);
	put_image("lr3pm", 32, 8, coordinate_image(32, 8, 50));
	add_3d_horizon_image(environment, game("lr3pm").c_str(), 61200.0f, WEATHERMODE_LIGHT_RAIN);
	const int points = (int)dome.points.size();
	// Twelve header bytes, four for each point, four of fog colour and four for the checksum of
	// all that precedes it. The 33 points here make 12 + 132 + 4 + 4 = 152.
	const long long whole = 12 + 4 * points + 4 + 4;
	auto read_bytes = [&](const char *name) {
		std::ifstream f(disk(name), std::ios::binary);
		return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
	};
	// Words in the cache are stored lowest byte first.
	auto word = [](const std::vector<unsigned char> &b, size_t at) {
		return (std::uint32_t)b[at] | (std::uint32_t)b[at + 1] << 8 | (std::uint32_t)b[at + 2] << 16 | (std::uint32_t)b[at + 3] << 24;
	};
	ASSERT_EQ(file_size(disk("lr3pm.bin")), whole);
	{
		const std::vector<unsigned char> bytes = read_bytes("lr3pm.bin"), picture = read_bytes("lr3pm.tga");
		EXPECT_EQ((int)word(bytes, 0), points);
		EXPECT_EQ(word(bytes, 4), (std::uint32_t)picture.size());   // what it was made from
		EXPECT_EQ(bytes[12 + 2], 50);                             // the top point's red
		// The fog colour begins with red, while a point's colour begins with blue, so red is at
		// offset 0 here and at offset 2 above.
		EXPECT_EQ(bytes[12 + 4 * points + 0], 50);                // fog red
	}

	// Read back instead of the image: a cache whose colours were changed by hand (and its
	// own checksum with them) is taken as it stands.
	{
		std::vector<unsigned char> bytes = read_bytes("lr3pm.bin");
		bytes[12 + 2] = 77;
		// The 32-bit FNV-1a hash over everything but the last four bytes. Without a matching
		// checksum the edited cache would be refused and made again from the picture, and the 77
		// would be lost.
		std::uint32_t hash = 2166136261u;
		for (size_t i = 0; i + 4 < bytes.size(); i++)
			hash = (hash ^ bytes[i]) * 16777619u;
		for (int i = 0; i < 4; i++)
			bytes[bytes.size() - 4 + i] = (unsigned char)(hash >> (8 * i));
		std::ofstream f(disk("lr3pm.bin"), std::ios::binary | std::ios::trunc);
		f.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
	}
	// The old images must go first. An image added at the same time of day goes after those
	// already there, so the head of the list checked below would still be the old one.
	free_3d_horizon_images(environment);
	add_3d_horizon_image(environment, game("lr3pm").c_str(), 61200.0f, WEATHERMODE_LIGHT_RAIN);
	EXPECT_EQ(environment->horizon.images[WEATHERMODE_LIGHT_RAIN]->point_colours[2], 77);

	// The cache is made again from the image, whole, when the picture changed, when a bit
	// of the cache flipped, when it is cut short and when it is longer.
	struct damage_case
	{
		const char *what;
		void (*damage)(const std::string &cache);
		bool new_picture;
	};
	// The cases run in order on the same files. Each one starts from the good cache that the case
	// before it caused to be written.
	const damage_case cases[] = {
		{"another picture under the same name", [](const std::string &) {}, true},
		{"a flipped bit", [](const std::string &cache) {
			std::fstream f(cache, std::ios::binary | std::ios::in | std::ios::out);
			// Just past the header, byte 6 of the colours is the red of point 1.
			f.seekp(12 + 6);
			f.put((char)0x40);
		}, false},
		{"cut short", [](const std::string &cache) { std::filesystem::resize_file(cache, std::filesystem::file_size(cache) - 2); }, false},
		{"longer", [](const std::string &cache) {
			std::ofstream f(cache, std::ios::binary | std::ios::app);
			f.put(7);
		}, false},
	};
	// Only the first case saves a new picture and raises this to 2. The later cases leave the
	// picture alone, so they must give the same 2 again.
	int red = 1;
	for (const damage_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		if (c.new_picture)
			put_image("lr3pm", 32, 8, plain_image(32, 8, red = red + 1, 2, 3));
		c.damage(disk("lr3pm.bin"));
		free_3d_horizon_images(environment);
		add_3d_horizon_image(environment, game("lr3pm").c_str(), 61200.0f, WEATHERMODE_LIGHT_RAIN);
		EXPECT_EQ(environment->horizon.images[WEATHERMODE_LIGHT_RAIN]->point_colours[2], red);
		EXPECT_EQ(environment->horizon.images[WEATHERMODE_LIGHT_RAIN]->fog_colour[0], red);
		// The full size shows that the damaged file was replaced on disk, not merely passed over.
		EXPECT_EQ(file_size(disk("lr3pm.bin")), whole);
	}
}

// The cache's bytes as the writer makes them are taken back whole; anything that is not
// exactly them for this dome and picture is refused and leaves the image alone.
TEST(horizon_cache, OnlyAWholeCacheOfThisDomeAndPictureIsTaken)
{
	const int points = 5;
	const std::uint32_t picture_size = 1234, picture_checksum = 0xCAFEF00Du;
	std::vector<std::uint8_t> colours((std::size_t)points * 4);
	// Every byte differs, so one that is misplaced or swapped on the way back shows up.
	for (std::size_t i = 0; i < colours.size(); i++)
		colours[i] = (std::uint8_t)(i + 1);
	horizon_image_3d written{};
	// The image only borrows the vector's storage, so the vector must outlive it.
	written.point_colours = colours.data();
	const std::uint8_t fog[4] = {9, 8, 7, 0};
	std::memcpy(written.fog_colour, fog, 4);
	std::vector<std::uint8_t> whole(get_3d_horizon_cache_size(points));
	ASSERT_EQ(whole.size(), 12u + 4 * points + 4 + 4);
	write_3d_horizon_cache(whole.data(), &written, points, picture_size, picture_checksum);

	// a changed header field with the cache's own checksum made again to suit
	auto with_word = [&](std::size_t at, std::uint32_t value) {
		// Works on a copy and renews the checksum at its end, so the cache is consistent in itself
		// and can be refused only for the field that was changed. Offset 0 holds the point count
		// and offset 4 the picture size.
		std::vector<std::uint8_t> b = whole;
		for (int i = 0; i < 4; i++)
			b[at + i] = (std::uint8_t)(value >> (8 * i));
		const std::uint32_t sum = checksum_3d_horizon_bytes(b.data(), b.size() - 4);
		for (int i = 0; i < 4; i++)
			b[b.size() - 4 + i] = (std::uint8_t)(sum >> (8 * i));
		return b;
	};
	struct cache_case
	{
		const char *what;
		std::vector<std::uint8_t> bytes;
		// What the reader is told about the picture, not what the bytes contain; changing it alone
		// stands for a picture that was replaced.
		std::uint32_t picture_checksum;
		bool taken;
	};
	std::vector<cache_case> cases = {
		{"whole", whole, picture_checksum, true},
		{"one byte short", std::vector<std::uint8_t>(whole.begin(), whole.end() - 1), picture_checksum, false},
		{"one byte long", whole, picture_checksum, false},
		{"a flipped checksum", whole, picture_checksum, false},
		{"a flipped colour", whole, picture_checksum, false},
		{"a different picture checksum", whole, picture_checksum ^ 1u, false},
		{"made from a different picture size", with_word(4, picture_size + 1), picture_checksum, false},
		{"made for another dome of the same length", with_word(0, points + 1), picture_checksum, false},
		{"empty", {}, picture_checksum, false},
	};
	// These three entries began as copies of the whole cache and are damaged here by position, so
	// a case inserted above them must shift the indices.
	cases[2].bytes.push_back(0);
	cases[3].bytes.back() ^= 0x10;
	// Byte 3 of the colours is the last byte of point 0, changed from 4 to 5 with the checksum
	// left as it was.
	cases[4].bytes[12 + 3] ^= 0x01;

	for (const cache_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		// Filled with a marker so that a refused cache can be seen to have written nothing.
		std::vector<std::uint8_t> read_colours((std::size_t)points * 4, 0xEE);
		horizon_image_3d read{};
		read.point_colours = read_colours.data();
		std::memset(read.fog_colour, 0xEE, 4);
		// The empty case passes a size of 0, so the size has to be checked before a byte is read.
		ASSERT_EQ(read_3d_horizon_cache(c.bytes.data(), c.bytes.size(), points, picture_size, c.picture_checksum, &read), c.taken);
		if (c.taken)
		{
			EXPECT_EQ(read_colours, colours);
			EXPECT_EQ(std::memcmp(read.fog_colour, fog, 4), 0);
		}
		else
		{
			EXPECT_EQ(read_colours, std::vector<std::uint8_t>((std::size_t)points * 4, 0xEE));
			EXPECT_EQ(read.fog_colour[0], 0xEE);
		}
	}
}

TEST_F(horizon_fixture, ACacheOfAnotherDomeIsMadeAgain)
{
	load_dome(make_dome(8, 4, 100.0f, -0.5f));
	put_image("hr6pm", 32, 8, plain_image(32, 8, 10, 20, 30));
	{
		std::ofstream f(disk("hr6pm.bin"), std::ios::binary);
		// Twelve bytes that claim a single point, where this dome has 33.
		const unsigned char bytes[12] = {1, 0, 0, 0, 99, 99, 99, 0, 99, 99, 99, 0};
		f.write(reinterpret_cast<const char *>(bytes), sizeof bytes);
	}
	// The file was made with the standard library, behind the engine's back, so remembered path
	// lookups have to be dropped.
	platform_clear_path_cache();
	add_3d_horizon_image(environment, game("hr6pm").c_str(), 70200.0f, WEATHERMODE_HEAVY_RAIN);
	EXPECT_EQ(environment->horizon.images[WEATHERMODE_HEAVY_RAIN]->point_colours[2], 10);
	// The remade cache has its full length for 33 points, 152 bytes.
	EXPECT_EQ(file_size(disk("hr6pm.bin")), 12 + 4 * 33 + 4 + 4);
}

TEST_F(horizon_fixture, ACacheThatCannotBeWrittenIsNotFatal)
{
	load_dome(make_dome(8, 4, 100.0f, -0.5f));
	put_image("dry9am", 32, 8, plain_image(32, 8, 10, 20, 30));
	// a folder where the cache would go: it can be neither read nor written
	std::filesystem::create_directories(disk("dry9am.bin"));
	platform_clear_path_cache();
	add_3d_horizon_image(environment, game("dry9am").c_str(), 32400.0f, WEATHERMODE_DRY);
	// The colours came from the picture even though nothing could be saved.
	EXPECT_EQ(environment->horizon.images[WEATHERMODE_DRY]->point_colours[2], 10);
	EXPECT_TRUE(std::filesystem::is_directory(disk("dry9am.bin")));
}

TEST_F(horizon_fixture, ImagesStayInTimeOrderAfterThoseOfTheSameTime)
{
	load_dome(make_dome(4, 2, 10.0f, 0.0f));
	put_image("a", 8, 4, plain_image(8, 4, 1, 0, 0));
	put_image("b", 8, 4, plain_image(8, 4, 2, 0, 0));
	put_image("c", 8, 4, plain_image(8, 4, 3, 0, 0));
	// Added out of order on purpose. The two at 43200 must keep the order in which they were
	// added, giving a, b, c, which the red values 1, 2, 3 identify.
	add_3d_horizon_image(environment, game("b").c_str(), 43200.0f, WEATHERMODE_DRY);
	add_3d_horizon_image(environment, game("a").c_str(), 0.0f, WEATHERMODE_DRY);
	add_3d_horizon_image(environment, game("c").c_str(), 43200.0f, WEATHERMODE_DRY);
	const horizon_image_3d *i = environment->horizon.images[WEATHERMODE_DRY];
	ASSERT_NE(i, nullptr);
	EXPECT_EQ(i->point_colours[2], 1);
	ASSERT_NE(i->next, nullptr);
	EXPECT_EQ(i->next->point_colours[2], 2);
	ASSERT_NE(i->next->next, nullptr);
	EXPECT_EQ(i->next->next->point_colours[2], 3);
	EXPECT_EQ(i->next->next->next, nullptr);
}

TEST_F(horizon_fixture, TheTimeOfDayBlendsTheImagesEitherSide)
{
	load_dome(make_dome(4, 2, 10.0f, 0.0f));
	put_image("morning", 8, 4, plain_image(8, 4, 0, 100, 200));
	put_image("noon", 8, 4, plain_image(8, 4, 200, 100, 0));
	add_3d_horizon_image(environment, game("morning").c_str(), 21600.0f, WEATHERMODE_DRY);
	add_3d_horizon_image(environment, game("noon").c_str(), 43200.0f, WEATHERMODE_DRY);

	// half way
	blend_at(32400.0f);
	EXPECT_EQ(colour_of(3)[2], 100);
	EXPECT_EQ(colour_of(3)[0], 100);
	EXPECT_EQ(environment->horizon.fog_colour.red, 100);
	EXPECT_EQ(environment->horizon.fog_colour.blue, 100);
	// after the last image: on toward the first across midnight
	blend_at(50000.0f);
	// 6800 seconds have passed since noon, out of 64800 from noon across midnight to 21600 the
	// next day. That is about 0.105, so red is 200 - 20 = 180 and blue is 20.
	const float f = 6800.0f / 64800.0f;
	EXPECT_EQ(colour_of(3)[2], 200 + (int)(f * -200.0f));
	EXPECT_EQ(colour_of(3)[0], (int)(f * 200.0f));
	EXPECT_EQ(environment->horizon.fog_colour.red, 200 + (int)(f * -200.0f));
	// before the first image: the first image as it is
	blend_at(10000.0f);
	EXPECT_EQ(colour_of(3)[2], 0);
	EXPECT_EQ(colour_of(3)[0], 200);
	EXPECT_EQ(colour_of(3)[1], 100);
	EXPECT_EQ(colour_of(3)[3], 0);
}

TEST_F(horizon_fixture, BlendsTruncateTowardZero)
{
	load_dome(make_dome(4, 2, 10.0f, 0.0f));
	put_image("bright", 8, 4, plain_image(8, 4, 200, 200, 200));
	put_image("dim", 8, 4, plain_image(8, 4, 100, 100, 100));
	add_3d_horizon_image(environment, game("bright").c_str(), 0.0f, WEATHERMODE_DRY);
	add_3d_horizon_image(environment, game("dim").c_str(), 1000.0f, WEATHERMODE_DRY);
	blend_at(999.0f);
	// The change is 0.999 * -100 = -99.9, cut to -99, which leaves 101. Rounding would give 100.
	EXPECT_EQ(colour_of(0)[0], 101);
	EXPECT_EQ(environment->horizon.fog_colour.green, 101);
}

TEST_F(horizon_fixture, AWeatherChangeBlendsTowardTheTargetsImages)
{
	load_dome(make_dome(4, 2, 10.0f, 0.0f));
	put_image("dry", 8, 4, plain_image(8, 4, 100, 100, 100));
	put_image("snow", 8, 4, plain_image(8, 4, 201, 201, 201));
	add_3d_horizon_image(environment, game("dry").c_str(), 43200.0f, WEATHERMODE_DRY);
	add_3d_horizon_image(environment, game("snow").c_str(), 43200.0f, WEATHERMODE_SNOW);
	set_3d_target_weather_mode(environment, WEATHERMODE_SNOW);
	set_3d_weather_transition(environment, 0.5f);
	blend_at(43200.0f);
	// Half of the difference of 101 is 50.5, cut to 50 and added to 100.
	EXPECT_EQ(colour_of(2)[1], 150);
	EXPECT_EQ(environment->horizon.fog_colour.red, 150);

	// toward a weather without images
	set_3d_target_weather_mode(environment, WEATHERMODE_HEAVY_RAIN);
	EXPECT_FATAL(update_3d_horizon(environment), "Unable to update the horizon - no information for weathermode: 3");
	// no transition: the target is not looked at
	set_3d_weather_transition(environment, 0.0f);
	update_3d_horizon(environment);
	EXPECT_EQ(colour_of(2)[1], 100);

	// The current weather is needed whatever the transition, so having no images for it is fatal
	// even at 0.
	set_3d_weather_mode(environment, WEATHERMODE_LIGHT_RAIN);
	EXPECT_FATAL(update_3d_horizon(environment), "Unable to update the horizon - no information for current weathermode: 2");
}

TEST_F(horizon_fixture, TheEnvironmentUpdateBlendsTheHorizonAndFreesItWithTheEnvironment)
{
	load_dome(make_dome(4, 2, 10.0f, 0.0f));
	put_image("dry", 8, 4, plain_image(8, 4, 30, 60, 90));
	add_3d_horizon_image(environment, game("dry").c_str(), 43200.0f, WEATHERMODE_DRY);
	viewpoint vp{};
	get_identity_matrix3x3(vp.attitude);
	set_3d_environment_viewpoint(environment, &vp);
	set_3d_fogmode(environment, FOGMODE_FIXED);
	set_3d_time_of_day(environment, 43200.0f);
	environment->light_mode = LIGHTMODE_FIXED;
	// The horizon is not updated directly here, so the colours checked below must come from this
	// call.
	update_3d_environment(environment);
	EXPECT_EQ(colour_of(1)[2], 30);
	EXPECT_EQ(environment->horizon.fog_colour.blue, 90);

	const int blocks = get_allocation_count();
	destroy_3d_environment(environment);
	// TearDown destroys whatever this holds, so it has to be null now to avoid freeing the
	// environment twice.
	environment = nullptr;
	EXPECT_LT(get_allocation_count(), blocks);
}

TEST_F(horizon_fixture, TheGameHorizonAddsEightImagesForEachWeather)
{
	file_object dome = make_dome(8, 4, 100.0f, -0.5f);
	// load_dome is not used because it would also choose the horizon object, which
	// set_3d_game_horizon has to do by itself here.
	objects = {dome};
	scenes = {make_scene(1308, 1)};
	load();
	const char *weathers[] = {"dry", "lr", "hr", "snow"};
	const char *times[] = {"6am", "9am", "12pm", "3pm", "6pm", "9pm", "12am"};
	// Counts through all the files, seven to a weather: dry has 0 to 6, lr 7 to 13, hr 14 to 20
	// and snow 21 to 27.
	int shade = 0;
	for (const char *w : weathers)
		for (const char *t : times)
			put_image(std::string(w) + t, 16, 4, plain_image(16, 4, shade++, 0, 0));
	set_3d_game_horizon(environment, "..\\common\\3ddata\\horizon\\");
	const float expected[8] = {0.0f, 16200.0f, 21600.0f, 32400.0f, 43200.0f, 61200.0f, 70200.0f, 79200.0f};
	// Each entry is a position in the list of times. The 12am file, number 6, is used twice, at 0
	// and at 16200, which is how seven files make eight images.
	const int red[8] = {6, 6, 0, 1, 2, 3, 4, 5};
	for (int mode = WEATHERMODE_DRY; mode < WEATHERMODE_LAST; mode++)
	{
		int n = 0;
		for (const horizon_image_3d *i = environment->horizon.images[mode]; i; i = i->next, n++)
		{
			// Stops the test before a list that is too long reads past the two arrays.
			ASSERT_LT(n, 8);
			EXPECT_EQ(i->time_of_day, expected[n]);
			// For weather mode 3 and the third image this is 0 + 7 * 2 = 14, the shade given to
			// hr6am.
			EXPECT_EQ(i->point_colours[2], red[n] + 7 * (mode - 1));
		}
		EXPECT_EQ(n, 8);
	}
	EXPECT_TRUE(file_exists_on_disk(disk("snow12am.bin")));
}

// ---- drawing ----

struct horizon_draw_fixture : device_fixture<64, 48>, horizon_files
{
	std::vector<file_object> objects;
	// The file bytes are members, so they outlast the call that loads from them.
	object_file_bytes object_bytes;
	std::vector<std::uint8_t> scene_bytes;

	void SetUp() override
	{
		// Comes before the device's set-up so that fatal errors there are thrown as well.
		set_fatal_errors_throw(true);
		device_fixture::SetUp();
		set_3d_weather_mode(environment, WEATHERMODE_DRY);
		set_3d_target_weather_mode(environment, WEATHERMODE_DRY);
	}
	void TearDown() override
	{
		device_fixture::TearDown();
		set_3d_horizon_functions(nullptr, nullptr);
		deinitialise_3d_objects();
		set_fatal_errors_throw(false);
	}

	void load_dome(const file_object &dome)
	{
		objects = {dome};
		file_scene scene = make_scene(1308, 1);
		object_bytes = write_object_files(objects, nullptr);
		scene_bytes = write_scene_file({scene}, {});
		load_3d_objects_from_memory(object_bytes.objects.data(), object_bytes.objects.size(), object_bytes.points.data(), object_bytes.points.size(),
			object_bytes.texture_coordinates.data(), object_bytes.texture_coordinates.size(), scene_bytes.data(), scene_bytes.size());
		set_3d_horizon_object(environment, 1308);
	}

	// Row 0 (the horizon and below) red, the rest blue.
	void sky_image(void)
	{
		// Starts all blue, and the loop then turns the first 32 pixels, which are row 0, to red.
		// Points at or below the eye's level take that row, so the lower part of the dome is red.
		std::vector<unsigned char> data = plain_image(32, 8, 0, 0, 255);
		for (int column = 0; column < 32; column++)
		{
			data[column * 3] = 0;
			data[column * 3 + 2] = 255;
		}
		put_image("sky", 32, 8, data);
		add_3d_horizon_image(environment, game("sky").c_str(), 43200.0f, WEATHERMODE_DRY);
		set_3d_time_of_day(environment, 43200.0f);
		update_3d_horizon(environment);
	}

	// The colours must be up to date before this; sky_image sees to that.
	void draw(void)
	{
		ASSERT_EQ(begin_d3d_scene(), 1);
		draw_3d_horizon();
		end_d3d_scene();
	}

	// The second limit rejects the mixed colours between the two rows, so these tests sample near
	// the top and bottom edges.
	bool reddish(int x, int y) { return red(x, y) > 20 && blue(x, y) < 8; }
	bool bluish(int x, int y) { return blue(x, y) > 20 && red(x, y) < 8; }
};

TEST_F(horizon_draw_fixture, TheDomeFillsTheViewSkyAboveGroundBelow)
{
	load_dome(make_dome(24, 8, 10.0f, -0.8f));
	sky_image();
	// whatever is in the depth buffer, the dome is drawn and leaves it at the far end
	std::fill(depth.begin(), depth.end(), 0);
	draw();
	for (int x = 0; x < width; x += 3)
	{
		EXPECT_TRUE(bluish(x, 2)) << x;
		EXPECT_TRUE(reddish(x, height - 2)) << x;
	}
	// The buffer was filled with 0, so the far value at the middle shows that the dome wrote depth
	// there.
	EXPECT_EQ(depth[(size_t)(height / 2) * width + width / 2], 0xFFFF);
	// After the dome is drawn, the depth comparison in force must match the one recorded in the
	// device state.
	EXPECT_EQ(get_d3d_render_state(D3DRENDERSTATE_ZFUNC), (std::uint32_t)d3d_state.zbuffer_compare_function);
}

TEST_F(horizon_draw_fixture, LookingUpShowsOnlySky)
{
	load_dome(make_dome(24, 8, 10.0f, -0.8f));
	sky_image();
	// pitch the view up a quarter turn: the view's z is the world's y
	eye.attitude[2][0] = 0.0f, eye.attitude[2][1] = 1.0f, eye.attitude[2][2] = 0.0f;
	eye.attitude[1][0] = 0.0f, eye.attitude[1][1] = 0.0f, eye.attitude[1][2] = -1.0f;
	draw();
	for (int y = 0; y < height; y += 4)
		for (int x = 0; x < width; x += 4)
			EXPECT_TRUE(bluish(x, y)) << x << "," << y;
}

TEST_F(horizon_draw_fixture, TheSensorViewDrawsTheFogColour)
{
	load_dome(make_dome(24, 8, 10.0f, -0.8f));
	sky_image();
	set_3d_visual_mode(environment, VISUAL_MODE_SENSOR);
	// Set after sky_image, whose update writes the image's own fog colour.
	set_3d_fog_colour(environment, make_colour(0, 255, 0, 0));
	draw();
	for (int x = 0; x < width; x += 5)
	{
		EXPECT_GT(green(x, 2), 50) << x;
		// The image makes the lower part of the dome red, so a red of 0 here shows that the point
		// colours were not used.
		EXPECT_EQ(red(x, height - 2), 0) << x;
		EXPECT_GT(green(x, height - 2), 50) << x;
	}
}

TEST_F(horizon_draw_fixture, OnlyGouraudUntexturedFacesMayBeInTheDome)
{
	file_object textured = make_dome(8, 3, 10.0f, -0.5f);
	// The smooth flag stays set, so the texture is the only thing that can be refused.
	textured.surfaces[0].flags |= SURFACE_FLAG_TEXTURED;
	textured.surfaces[0].texture = 1;
	// Two coordinates for each point; zeros will do, because the drawing stops before they matter.
	for (file_polygon &p : textured.surfaces[0].polygons)
		p.uvs.assign(p.points.size() * 2, 0.0f);
	load_dome(textured);
	EXPECT_FATAL(draw_3d_horizon(), "Trying to draw a textured polygon in the horizon object");
	// The error leaves the draw call part way, so the triangle buffer is emptied before the next
	// dome is loaded.
	flush_d3d_triangle_buffer();

	file_object flat = make_dome(8, 3, 10.0f, -0.5f);
	// No flags at all means neither textured nor smooth, which is a flat face. Its polygons then
	// carry no point normals, so those are removed too.
	flat.surfaces[0].flags = 0;
	for (file_polygon &p : flat.surfaces[0].polygons)
		p.point_normals.clear();
	load_dome(flat);
	EXPECT_FATAL(draw_3d_horizon(), "Trying to draw a flat shaded polygon in the horizon object");
}
