/*
 * Collects the generators that register themselves, hands them out in running order, and gives
 * them the helpers that write their output. The helpers that make folders and files also note each
 * path in a list in memory under the current generator's name, which write_manifest turns into
 * text at the end. So set_manifest_generator has to be called before a generator runs, and
 * write_manifest after the last one. A file that cannot be written ends the program.
 */
#include "tools/fxgen/generator.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/platform/file_replace.h"

// A local static is built on first use, so registrations made during the static initialisation of
// other source files find a table whatever order those files start in.
static std::vector<generator_entry> &generator_table(void)
{
	static std::vector<generator_entry> table;
	return table;
}

int register_generator(const char *name, int order, generator_function function)
{
	// The name is kept as a pointer and must outlive the table, as a string literal does.
	generator_table().push_back({name, order, function});
	return (int)generator_table().size();
}

const std::vector<generator_entry> &get_generators(void)
{
	std::vector<generator_entry> &table = generator_table();
	// Stable, so generators of equal order run in the order they were registered.
	std::stable_sort(table.begin(), table.end(), [](const generator_entry &a, const generator_entry &b) { return a.order < b.order; });
	return table;
}

namespace {

struct manifest_entry
{
	std::string generator;
	char kind;
	std::string path;
};

std::string manifest_generator;
std::vector<manifest_entry> manifest;

void note_in_manifest(char kind, const std::string &path)
{
	manifest.push_back({manifest_generator, kind, path});
}

}  // namespace

void set_manifest_generator(const char *name)
{
	manifest_generator = name;
}

void write_manifest(const generator_context &context)
{
	std::string text;
	for (const manifest_entry &e : manifest)
	{
		// Works on the text of the paths: "/a/root/common/maps" below "/a/root" becomes
		// "common/maps".
		std::string below = std::filesystem::path(e.path).lexically_relative(context.root).string();
		text += e.generator + "\t" + e.kind + "\t" + below + "\n";
	}
	// Written directly, not through write_file_bytes, so the manifest does not list itself.
	if (!platform_replace_file(context.root + "/fxgen.manifest", text.data(), text.size(), false))
	{
		std::fprintf(stderr, "fxgen: cannot write the manifest: %s\n", std::strerror(errno));
		std::exit(1);
	}
}

void make_folders(const std::string &path)
{
	std::filesystem::create_directories(path);
	// Noted even when the folder was there already; parents made on the way get no line of their
	// own.
	note_in_manifest('d', std::filesystem::path(path).lexically_normal().string());
}

void write_file_bytes(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
	std::filesystem::path p(path);
	if (p.has_parent_path())
		std::filesystem::create_directories(p.parent_path());
	// whole or not at all, every write and the close checked: a full disk stops the
	// generator with a message instead of leaving a file cut short
	if (!platform_replace_file(path, bytes.data(), bytes.size(), false))
	{
		std::fprintf(stderr, "fxgen: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
		std::exit(1);
	}
	note_in_manifest('f', p.lexically_normal().string());
}

void write_file_text(const std::string &path, const std::string &text)
{
	write_file_bytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void put_u8(std::vector<std::uint8_t> &out, std::uint32_t v) { out.push_back((std::uint8_t)v); }
void put_u16(std::vector<std::uint8_t> &out, std::uint32_t v) { out.push_back((std::uint8_t)v); out.push_back((std::uint8_t)(v >> 8)); }
void put_u32(std::vector<std::uint8_t> &out, std::uint32_t v) { put_u16(out, v & 0xffff); put_u16(out, v >> 16); }
// The float's bits are copied, not its value converted: 1.0f is 0x3F800000 and goes out as 00 00
// 80 3F.
void put_f32(std::vector<std::uint8_t> &out, float v) { std::uint32_t u; std::memcpy(&u, &v, 4); put_u32(out, u); }
void put_bytes(std::vector<std::uint8_t> &out, const void *data, std::size_t size)
{
	const std::uint8_t *p = static_cast<const std::uint8_t *>(data);
	out.insert(out.end(), p, p + size);
}

std::uint32_t hash_generator_cell(int x, int y, std::uint32_t seed)
{
	// Negative coordinates wrap to large unsigned values, so cells on both sides of 0 are valid.
	std::uint32_t h = seed * 0x9E3779B1u ^ (std::uint32_t)x * 0x85EBCA77u ^ (std::uint32_t)y * 0xC2B2AE3Du;
	h ^= h >> 15;
	h *= 0x2C1B3C6Du;
	h ^= h >> 12;
	h *= 0x297A2D39u;
	h ^= h >> 15;
	return h;
}
