#pragma once
// Replays a frame trace through OpenGL on Mesa's llvmpipe (OSMesa, 565 colour and a
// 16-bit depth buffer), for the comparison in the benchmark.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/d3d/d3d_trace.h"

struct gl_replay;

bool gl_replay_available(void);
gl_replay *create_gl_replay(const d3d_trace &trace, std::string *error);
void draw_gl_replay_frame(gl_replay *replay, int frame);   // returns when the pixels are drawn
void destroy_gl_replay(gl_replay *replay);
// The last frame's pixels, 565, rows from the top.
const std::vector<std::uint16_t> &gl_replay_pixels(const gl_replay *replay);
