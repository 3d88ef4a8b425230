/*
 * Reads and writes big-endian numbers and four-character IFF chunk ids through stdio streams. The
 * typed functions share two byte loops that build or split an unsigned value with shifts, so the
 * host's byte order does not matter. Ids become small codes and back by scanning one table that
 * ends at code 0, which therefore also means an unknown id.
 */
#include "engine/graphics/iff.h"

#include <cstring>

const iff_chunk_id iff_chunk_ids[NUM_IFF_CHUNK_IDS + 1] =
{
	{"FORM", 1}, {"LWOB", 2}, {"PNTS", 3}, {"SRFS", 4}, {"POLS", 5}, {"SURF", 6},
	{"COLR", 7}, {"FLAG", 10}, {"DIFF", 8}, {"SMAN", 9}, {"TFLG", 11}, {"TSIZ", 12},
	{"TIMG", 13}, {"TCTR", 14}, {"TWRP", 15}, {"TFP0", 16}, {"TFP1", 17}, {"CTEX", 18},
	{"ILBM", 19}, {"PBM ", 20}, {"BMHD", 21}, {"CMAP", 22}, {"BODY", 23}, {"VDIF", 24},
	{"TRAN", 25}, {"TREF", 26}, {"TAAS", 27}, {"LUMI", 28}, {"IMSQ", 29}, {"REFL", 30},
	{"EDGE", 31}, {"DTEX", 32}, {"STEX", 33}, {"RTEX", 34}, {"TTEX", 35}, {"LTEX", 36},
	{"BTEX", 37}, {"VSPC", 38},
	{"", 0},
};

// Bytes missing at end of file count as 0 and are not reported: 0x12 followed by the end gives
// 0x1200 for a count of 2.
static std::uint32_t read_bytes_big_endian(FILE *file, int count)
{
	std::uint32_t value = 0;
	for (int i = 0; i < count; i++)
	{
		int c = std::fgetc(file);
		value = (value << 8) | (std::uint32_t)(c == EOF ? 0 : c);
	}
	return value;
}

static void write_bytes_big_endian(std::uint32_t value, int count, FILE *file)
{
	for (int i = count - 1; i >= 0; i--)
		std::fputc((int)((value >> (8 * i)) & 0xff), file);
}

std::int32_t read_big_endian_long(FILE *file)
{
	return (std::int32_t)read_bytes_big_endian(file, 4);
}

int read_big_endian_word(FILE *file)
{
	// The 16-bit cast carries the sign: 0xFFFE comes back as -2, not 65534.
	return (std::int16_t)(std::uint16_t)read_bytes_big_endian(file, 2);
}

float read_big_endian_float(FILE *file)
{
	std::uint32_t bits = read_bytes_big_endian(file, 4);
	float value;
	std::memcpy(&value, &bits, 4);
	return value;
}

void write_big_endian_long(std::int32_t value, FILE *file)
{
	write_bytes_big_endian((std::uint32_t)value, 4, file);
}

void write_big_endian_word(int value, FILE *file)
{
	write_bytes_big_endian((std::uint32_t)value & 0xffff, 2, file);
}

void write_big_endian_float(float value, FILE *file)
{
	std::uint32_t bits;
	std::memcpy(&bits, &value, 4);
	write_bytes_big_endian(bits, 4, file);
}

int get_iff_chunk_code(const char *four_bytes)
{
	for (const iff_chunk_id *row = iff_chunk_ids; row->code; row++)
		if (std::memcmp(row->id, four_bytes, 4) == 0)
			return row->code;
	return 0;
}

int read_iff_chunk_id(FILE *file)
{
	if (!file)
		return 0;
	char id[4];
	if (std::fread(id, 1, 4, file) != 4)
		return 0;
	return get_iff_chunk_code(id);
}

// A code without a row writes nothing at all.
void write_iff_chunk_id(FILE *file, int code)
{
	for (const iff_chunk_id *row = iff_chunk_ids; row->code; row++)
		if (row->code == code)
		{
			std::fwrite(row->id, 1, 4, file);
			return;
		}
}

// The list must end with -1, so -1 itself can never be found.
int is_value_in_list(int value, const int *list)
{
	for (; *list != -1; list++)
		if (*list == value)
			return 1;
	return 0;
}
