#pragma once
// The demo installation generator: each kind of data has one generator function,
// registered in the table below and run in order.

#include <cstdint>
#include <string>
#include <vector>

struct generator_context
{
	std::string root;            // the installation's root (holds "install.log")
	std::string game_folder;     // root/fxdrask: the executable's folder
	std::string common_folder;   // root/common
	std::uint32_t seed;          // every generator is reproducible from it
};

using generator_function = void (*)(const generator_context &context);

struct generator_entry
{
	const char *name;
	int order;   // lower runs first
	generator_function function;
};

int register_generator(const char *name, int order, generator_function function);
const std::vector<generator_entry> &get_generators(void);

#define FXGEN_REGISTER(NAME, ORDER, FUNCTION) \
	static const int fxgen_registered_##FUNCTION = register_generator(NAME, ORDER, FUNCTION)

// What a run wrote, generator by generator: ROOT/fxgen.manifest, one line per folder
// ("d") or file ("f"): generator name, tab, kind, tab, path below ROOT. Tests copy the
// parts they need from one generated installation by it.
void set_manifest_generator(const char *name);
void write_manifest(const generator_context &context);

// Helpers for generators: folders are made as needed.
void make_folders(const std::string &path);
void write_file_bytes(const std::string &path, const std::vector<std::uint8_t> &bytes);
void write_file_text(const std::string &path, const std::string &text);

// A well-mixed 32-bit value of a lattice cell, for noise and choices made by place.
std::uint32_t hash_generator_cell(int x, int y, std::uint32_t seed);

// Little-endian writers.
void put_u8(std::vector<std::uint8_t> &out, std::uint32_t v);
void put_u16(std::vector<std::uint8_t> &out, std::uint32_t v);
void put_u32(std::vector<std::uint8_t> &out, std::uint32_t v);
void put_f32(std::vector<std::uint8_t> &out, float v);
void put_bytes(std::vector<std::uint8_t> &out, const void *data, std::size_t size);
