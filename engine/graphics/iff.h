#pragma once
// Big-endian values and IFF chunk ids on stdio files, shared by the PSD files, the
// ILBM reader and the object export.

#include <cstdint>
#include <cstdio>

std::int32_t read_big_endian_long(FILE *file);
int read_big_endian_word(FILE *file);   // sign-extended 16 bits
float read_big_endian_float(FILE *file);

void write_big_endian_long(std::int32_t value, FILE *file);
void write_big_endian_word(int value, FILE *file);   // low 16 bits
void write_big_endian_float(float value, FILE *file);

enum { NUM_IFF_CHUNK_IDS = 38 };

struct iff_chunk_id
{
	char id[5];
	int code;
};

// Ends with an empty row of code 0.
extern const iff_chunk_id iff_chunk_ids[NUM_IFF_CHUNK_IDS + 1];

int read_iff_chunk_id(FILE *file);                 // 0 when unknown, at the end or no file
int get_iff_chunk_code(const char *four_bytes);    // 0 when unknown
void write_iff_chunk_id(FILE *file, int code);

int is_value_in_list(int value, const int *list);  // list ends with -1
