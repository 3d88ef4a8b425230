#pragma once
// What the fuzz targets of the file readers share: an installation of their own to read
// in, the input written there as the file a reader opens, fatal errors (a reader
// refusing what it read, which is its right) caught, and the seeds.
//
// "TARGET --write-seeds DIR [FILE ...]" copies the files (made by the generator) into
// DIR as seeds, adds those the target makes with the program's own writers, and exits.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/system/fatal.h"

// The current folder becomes ROOT/fxdrask of a new temporary installation; the
// installation root is ROOT. Once a process.
void enter_fuzz_installation(void);

// Writes bytes to a file below the installation root (a file system path relative to
// it, such as "fxdrask/input.psd"), making its folders.
void write_fuzz_file(const std::string &below_root, const std::uint8_t *data, std::size_t size);
std::vector<std::uint8_t> read_fuzz_file(const std::string &path);

// Runs a reader on the input: a fatal error ends the reader, nothing more.
template <typename F>
void read_fuzz_input(F reader)
{
	try
	{
		reader();
	}
	catch (const fatal_error_exception &)
	{
	}
}

// For LLVMFuzzerInitialize: handles "--write-seeds" (and exits) with the target's own
// seed writer, which receives the seed folder; otherwise enters the installation, so
// the corpus folders given to the fuzzer must be absolute.
void start_fuzz_target(int *argc, char ***argv, void (*write_own_seeds)(const std::string &folder));
void write_seed(const std::string &folder, const std::string &name, const std::vector<std::uint8_t> &bytes);

// A target's LLVMFuzzerInitialize: start_fuzz_target with its seed writer.
#define FUZZ_TARGET_SEEDS(WRITE_SEEDS)                              \
	extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)    \
	{                                                               \
		start_fuzz_target(argc, argv, WRITE_SEEDS);                 \
		return 0;                                                   \
	}
