#pragma once
// Small hand-made image files for the image tests.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

using bytes = std::vector<std::uint8_t>;

// An installation in a temporary folder whose program folder is the current folder:
// files are named relative to it, as the game names them.
struct image_test_folder
{
	temporary_folder root;
	current_folder_guard keep_folder;
	image_test_folder();
	~image_test_folder();
	std::string file(const std::string &name) const { return name; }
};

void write_bytes(const std::string &path, const bytes &data);
bytes read_bytes(const std::string &path);

// Big-endian builder for PSD files.
struct be_writer
{
	bytes out;
	be_writer &u8(unsigned v) { out.push_back((std::uint8_t)v); return *this; }
	be_writer &u16(unsigned v) { u8(v >> 8); return u8(v); }
	be_writer &u32(std::uint32_t v) { u16(v >> 16); return u16(v & 0xffff); }
	be_writer &text(const char *s) { while (*s) u8((unsigned char)*s++); return *this; }
	be_writer &raw(const bytes &b) { out.insert(out.end(), b.begin(), b.end()); return *this; }
};

// A layer for make_psd: channel ids and their rows of bytes, raw or PackBits.
struct psd_fixture_channel
{
	int id;
	int compression;        // 0 raw, 1 PackBits
	bytes data;             // after the compression word: row counts and rows, or raw rows
};

struct psd_fixture_layer
{
	int top = 0, left = 0, bottom, right;
	std::string name;
	std::vector<psd_fixture_channel> channels;
	bool bad_signature = false;
	int extra_adjust = 0;   // added to the extra data length
};

struct psd_fixture
{
	int channels = 3, rows = 2, columns = 3, depth = 8, mode = 3, version = 1;
	const char *signature = "8BPS";
	int layer_count_sign = 1;
	std::vector<psd_fixture_layer> layers;
	int compression = 0;
	bytes image;            // merged image data after the compression word
};

bytes make_psd(const psd_fixture &f);

// Raw planar merged data for a fixture from interleaved pixels.
bytes planar(const bytes &interleaved, int channels);

// A TGA file: header fields, then id, colour map and pixels as given.
bytes make_tga(int colour_map_type, int image_type, int colour_map_length, int entry_size, int width, int height, int depth, int descriptor, const bytes &colour_map, const bytes &pixels);
