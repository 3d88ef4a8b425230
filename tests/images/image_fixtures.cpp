/*
 * Builds PSD and TGA files in memory for the image tests, writes and reads them as raw bytes, and
 * sets up the temporary folder they live in. A PSD is put together from the inside out: the layer
 * info is built in its own buffer, wrapped in a section, then appended to the file, because each
 * length field comes before the data it measures. Fixture values are written as given, so a test
 * can describe a malformed file.
 */
#include "tests/images/image_fixtures.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/platform/paths.h"
#include <iterator>

void write_bytes(const std::string &path, const bytes &data)
{
	std::ofstream f(path, std::ios::binary);
	f.write(reinterpret_cast<const char *>(data.data()), (std::streamsize)data.size());
}

bytes read_bytes(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	return bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bytes make_psd(const psd_fixture &f)
{
	be_writer w;
	w.text(f.signature).u16((unsigned)f.version);
	for (int i = 0; i < 6; i++)
		w.u8(0);
	w.u16((unsigned)f.channels).u32((std::uint32_t)f.rows).u32((std::uint32_t)f.columns).u16((unsigned)f.depth).u16((unsigned)f.mode);
	// Zero lengths for the colour mode data and the image resources, which leaves both sections
	// empty.
	w.u32(0).u32(0);
	if (f.layers.empty())
		w.u32(0);
	else
	{
		be_writer info;
		// A negative count is stored in two's complement: one layer with sign -1 is written as
		// 0xffff.
		info.u16((unsigned)(f.layer_count_sign * (int)f.layers.size()) & 0xffff);
		for (const psd_fixture_layer &layer : f.layers)
		{
			info.u32((std::uint32_t)layer.top).u32((std::uint32_t)layer.left).u32((std::uint32_t)layer.bottom).u32((std::uint32_t)layer.right);
			info.u16((unsigned)layer.channels.size());
			for (const psd_fixture_channel &c : layer.channels)
				info.u16((unsigned)c.id & 0xffff).u32((std::uint32_t)(c.data.size() + 2));
			info.text(layer.bad_signature ? "8BIX" : "8BIM").text("norm").u32(0xff000000);
			// The length byte and the name are padded together to a multiple of 4: a 17-letter
			// name takes 18 bytes, so padded is 20.
			int padded = (((int)layer.name.size() + 1 + 3) & ~3);
			// The 8 counts the two zero lengths written next. A nonzero extra_adjust makes this
			// field disagree with the bytes that really follow.
			info.u32((std::uint32_t)(8 + padded + layer.extra_adjust));
			info.u32(0).u32(0);
			info.u8((unsigned)layer.name.size()).text(layer.name.c_str());
			for (int i = (int)layer.name.size() + 1; i < padded; i++)
				info.u8(0);
		}
		// Channel data starts only after the last layer record, in the same layer and channel
		// order, so this needs a second pass.
		for (const psd_fixture_layer &layer : f.layers)
			for (const psd_fixture_channel &c : layer.channels)
				info.u16((unsigned)c.compression).raw(c.data);
		// The layer info is kept to an even length, and the pad byte is counted in its length
		// field.
		if (info.out.size() & 1)
			info.u8(0);
		be_writer section;
		section.u32((std::uint32_t)info.out.size()).raw(info.out).u32(0);
		w.u32((std::uint32_t)section.out.size()).raw(section.out);
	}
	w.u16((unsigned)f.compression).raw(f.image);
	return w.out;
}

// Gathers one channel at a time: {1, 2, 3, 4, 5, 6} with 3 channels becomes {1, 4, 2, 5, 3, 6}.
bytes planar(const bytes &interleaved, int channels)
{
	bytes out;
	for (int c = 0; c < channels; c++)
		for (std::size_t i = (std::size_t)c; i < interleaved.size(); i += (std::size_t)channels)
			out.push_back(interleaved[i]);
	return out;
}

bytes make_tga(int colour_map_type, int image_type, int colour_map_length, int entry_size, int width, int height, int depth, int descriptor, const bytes &colour_map, const bytes &pixels)
{
	// The 18-byte TGA header is little-endian, low byte first, unlike the PSD fields.
	bytes out = {0, (std::uint8_t)colour_map_type, (std::uint8_t)image_type, 0, 0,
		(std::uint8_t)(colour_map_length & 0xff), (std::uint8_t)(colour_map_length >> 8), (std::uint8_t)entry_size,
		0, 0, 0, 0,
		(std::uint8_t)(width & 0xff), (std::uint8_t)(width >> 8), (std::uint8_t)(height & 0xff), (std::uint8_t)(height >> 8),
		(std::uint8_t)depth, (std::uint8_t)descriptor};
	out.insert(out.end(), colour_map.begin(), colour_map.end());
	out.insert(out.end(), pixels.begin(), pixels.end());
	return out;
}

image_test_folder::image_test_folder()
{
	std::filesystem::create_directories(root.file("fxdrask"));
	if (chdir(root.file("fxdrask").c_str()) != 0)
		throw std::runtime_error("no program folder");
	platform_set_installation_root(root.path.c_str());
}

// This body runs before the members are destroyed, so the installation root is cleared while root
// still exists.
image_test_folder::~image_test_folder()
{
	platform_set_installation_root(nullptr);
}
