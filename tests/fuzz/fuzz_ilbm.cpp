// IFF ILBM and PBM pictures: chunks, the bitmap header, colour map and packed bodies.

#include <cstring>
#include <vector>

#include "engine/graphics/2d_draw.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

// Appends big-endian numbers and tagged chunks to one growing buffer.
struct iff_bytes
{
	std::vector<std::uint8_t> out;
	void be32(std::uint32_t v) { for (int s = 24; s >= 0; s -= 8) out.push_back((std::uint8_t)(v >> s)); }
	void be16(unsigned v) { out.push_back((std::uint8_t)(v >> 8)); out.push_back((std::uint8_t)v); }
	// Copies exactly four characters, so a shorter tag needs padding, as in "PBM ".
	void tag(const char *t) { out.insert(out.end(), t, t + 4); }
	void chunk(const char *t, const std::vector<std::uint8_t> &content)
	{
		tag(t);
		be32((std::uint32_t)content.size());
		out.insert(out.end(), content.begin(), content.end());
		// Chunks are padded to an even length, but the size field leaves the pad out: the 11-byte
		// packed body is stored as 12 bytes with size 11.
		if (content.size() & 1)
			out.push_back(0);
	}
};

// Builds a 3 by 2 picture. The form is filled first because its size, 68 for the planar seed,
// precedes it in the file.
std::vector<std::uint8_t> picture(const char *type, int planes, int compression, const std::vector<std::uint8_t> &body)
{
	iff_bytes header;
	header.be16(3); header.be16(2); header.be16(0); header.be16(0);
	header.out.insert(header.out.end(), {(std::uint8_t)planes, 0, (std::uint8_t)compression, 0});
	header.be16(0);
	header.out.insert(header.out.end(), {10, 11});
	header.be16(320); header.be16(200);
	iff_bytes form;
	form.tag(type);
	form.chunk("BMHD", header.out);
	form.chunk("CMAP", {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
	form.chunk("BODY", body);
	iff_bytes file;
	file.tag("FORM");
	file.be32((std::uint32_t)form.out.size());
	file.out.insert(file.out.end(), form.out.begin(), form.out.end());
	return file.out;
}

void write_seeds(const std::string &folder)
{
	// Each plane row takes two bytes. In the first row 0xA0 (101) and 0x60 (011) combine to pixels
	// 1, 2, 3.
	write_seed(folder, "planar.iff", picture("ILBM", 2, 0, {0xA0, 0, 0x60, 0, 0x60, 0, 0x40, 0}));
	// 0x01 copies two bytes, 0xFF repeats 0x60 twice, 0x80 does nothing and 0x03 copies four,
	// giving eight bytes.
	write_seed(folder, "packed.iff", picture("ILBM", 2, 1, {0x01, 0xA0, 0x00, 0xFF, 0x60, 0x80, 0x03, 0x60, 0x40, 0x00, 0x00}));
	write_seed(folder, "chunky.iff", picture("PBM ", 8, 0, {7, 8, 9, 0, 4, 5, 6, 0}));
}

}  // namespace

FUZZ_TARGET_SEEDS(write_seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	ilbm_image image;
	if (read_ilbm_image(data, size, &image))
		free_ilbm_image(&image);
	return 0;
}
