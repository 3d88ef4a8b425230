// Frame traces of the 3D device as the replay tool loads them.

#include <string>

#include "engine/d3d/d3d_trace.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

void write_seeds(const std::string &folder)
{
	// One triangle with corners offset by 20 in x and in y, drawn by a state command followed by a
	// draw command.
	d3d_trace trace;
	trace.vertices.resize(3);
	trace.vertices[1].x = 20;
	trace.vertices[2].y = 20;
	trace.indices = {0, 1, 2};
	d3d_trace_command state = {};
	state.type = D3D_TRACE_COMMAND_STATE;
	state.texture = -1;
	trace.commands.push_back(state);
	d3d_trace_command draw = {};
	draw.type = D3D_TRACE_COMMAND_DRAW;
	draw.texture = -1;
	draw.vertex_count = 3;
	draw.index_count = 3;
	trace.commands.push_back(draw);
	trace.frames.push_back({64, 48, 0, 2});
	save_d3d_trace((folder + "/triangle.trace").c_str(), trace);
}

}  // namespace

FUZZ_TARGET_SEEDS(write_seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	// Written relative to the installation root but loaded relative to the current folder, which
	// is fxdrask below it.
	write_fuzz_file("fxdrask/input.trace", data, size);
	d3d_trace trace;
	std::string error;
	// The result is ignored, since refusing a damaged trace is as good an outcome as loading it.
	load_d3d_trace("input.trace", &trace, &error);
	return 0;
}
