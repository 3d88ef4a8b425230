// The trace through fixed-function OpenGL: pre-transformed vertices go in as
// (x w, y w, z w, w) so that the general pipeline does the perspective; fog comes from
// a fog coordinate, the highlight from the secondary colour.

#include "bench/raster/gl_replay.h"

#ifdef FX_HAVE_OSMESA

// Turns a recorded trace into OpenGL calls that draw into a 16-bit memory buffer. Creating a
// replay makes the context current, uploads the textures, converts the vertices once and sets the
// state that no command changes. Drawing a frame then walks its commands in order, where state
// commands change the GL state and the others draw from the prepared arrays. The draw calls rely
// on that context still being current. Without OSMesa the same functions are stubs, and creation
// fails with a message.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>

#include <cstdint>
#include <vector>

struct gl_vertex
{
	float position[4];
	std::uint8_t colour[4];
	std::uint8_t secondary[4];
	float fog;
	float uv[2];
};

struct gl_replay
{
	// Borrowed: each draw reads commands and indices from it, so the trace must outlive the
	// replay.
	const d3d_trace *trace;
	OSMesaContext context;
	int width, height;
	// OSMesa draws straight into this memory, so its size is settled before the context is made
	// current.
	std::vector<std::uint16_t> pixels;
	// GL keeps raw pointers into this array, so it must not be resized once they are set.
	std::vector<gl_vertex> vertices;
	// In the trace's texture order, so that a command's texture number indexes it directly.
	std::vector<GLuint> textures;
};

bool gl_replay_available(void) { return true; }

namespace
{
GLenum wrap_mode(int mode)
{
	switch (mode)
	{
		case RASTER_ADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
		case RASTER_ADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
		default: return GL_REPEAT;
	}
}

GLuint upload(const d3d_trace_texture &t)
{
	GLuint id;
	glGenTextures(1, &id);
	glBindTexture(GL_TEXTURE_2D, id);
	// Rows are packed 16-bit texels. With GL's default alignment of 4, a level one texel wide
	// would be read as 4 bytes a row instead of 2.
	glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
	int w = t.width, h = t.height;
	for (int l = 0; l < t.levels; l++)
	{
		switch (t.format)
		{
			case RASTER_TEXEL_565:
				glTexImage2D(GL_TEXTURE_2D, l, GL_RGB5, w, h, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, t.texels[l].data());
				break;
			case RASTER_TEXEL_1555:
				glTexImage2D(GL_TEXTURE_2D, l, GL_RGB5_A1, w, h, 0, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, t.texels[l].data());
				break;
			default:
				glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA4, w, h, 0, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, t.texels[l].data());
				break;
		}
		// Each side halves but stops at 1: 8 x 2 gives 4 x 1, then 2 x 1, then 1 x 1.
		w = w > 1 ? w / 2 : 1;
		h = h > 1 ? h / 2 : 1;
	}
	// A chain may end before 1 x 1. Unless GL is told the last level, it treats such a texture as
	// incomplete under a mipmap filter.
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, t.levels - 1);
	return id;
}

void apply_state(gl_replay *r, const d3d_trace_command &c)
{
	const raster_state &s = c.state;
	if (s.z_enable)
	{
		glEnable(GL_DEPTH_TEST);
		glDepthFunc(s.z_compare == RASTER_COMPARE_LESS ? GL_LESS : s.z_compare == RASTER_COMPARE_LESSEQUAL ? GL_LEQUAL : GL_ALWAYS);
	}
	else
		glDisable(GL_DEPTH_TEST);
	// The mask matters only while the depth test is on; GL writes no depth with the test disabled.
	glDepthMask(s.z_write ? GL_TRUE : GL_FALSE);
	if (s.blend == RASTER_BLEND_OFF)
		glDisable(GL_BLEND);
	else
	{
		glEnable(GL_BLEND);
		if (s.blend == RASTER_BLEND_ONE_ONE)
			glBlendFunc(GL_ONE, GL_ONE);
		else
			glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	}
	glShadeModel(s.shade == RASTER_SHADE_FLAT ? GL_FLAT : GL_SMOOTH);
	if (s.cull == RASTER_CULL_CCW)
		glEnable(GL_CULL_FACE);
	else
		glDisable(GL_CULL_FACE);
	// A texture number of -1, or no modulate in either operation, leaves the vertex colours alone.
	bool textured = c.texture >= 0 && s.colour_op != RASTER_TEXTURE_OP_DISABLE &&
		(s.colour_op == RASTER_TEXTURE_OP_MODULATE || s.alpha_op == RASTER_TEXTURE_OP_MODULATE);
	if (textured)
	{
		glEnable(GL_TEXTURE_2D);
		glBindTexture(GL_TEXTURE_2D, r->textures[(size_t)c.texture]);
		// GL stores wrapping and filters in the bound texture, so they follow the bind and are set
		// again by each textured state command.
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (GLint)wrap_mode(s.address_u));
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (GLint)wrap_mode(s.address_v));
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, s.mag_filter == RASTER_FILTER_LINEAR ? GL_LINEAR : GL_NEAREST);
		GLint min;
		bool linear = s.min_filter == RASTER_FILTER_LINEAR;
		// The minifying filter chooses within a level and the mip filter between levels; without a
		// mip filter only the base level is sampled.
		switch (s.mip_filter)
		{
			case RASTER_MIP_FILTER_POINT: min = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST; break;
			case RASTER_MIP_FILTER_LINEAR: min = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR; break;
			default: min = linear ? GL_LINEAR : GL_NEAREST; break;
		}
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
		glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
	}
	else
		glDisable(GL_TEXTURE_2D);
	// The sum is added after texturing, so the texture does not darken the highlight.
	if (s.specular_enable)
		glEnable(GL_COLOR_SUM);
	else
		glDisable(GL_COLOR_SUM);
	if (s.fog_enable)
	{
		glEnable(GL_FOG);
		GLfloat fc[4] = {((s.fog_colour >> 16) & 255) / 255.0f, ((s.fog_colour >> 8) & 255) / 255.0f, (s.fog_colour & 255) / 255.0f, 1.0f};
		glFogfv(GL_FOG_COLOR, fc);
	}
	else
		glDisable(GL_FOG);
	if (s.dither_enable)
		glEnable(GL_DITHER);
	else
		glDisable(GL_DITHER);
}
}

gl_replay *create_gl_replay(const d3d_trace &trace, std::string *error)
{
	// The picture size comes from the first frame, so there must be one.
	if (trace.frames.empty())
	{
		*error = "empty trace";
		return nullptr;
	}
	auto *r = new gl_replay;
	r->trace = &trace;
	r->width = trace.frames[0].width;
	r->height = trace.frames[0].height;
	r->context = OSMesaCreateContextExt(OSMESA_RGB_565, 16, 0, 0, nullptr);
	r->pixels.assign((size_t)r->width * r->height, 0);
	if (!r->context || !OSMesaMakeCurrent(r->context, r->pixels.data(), GL_UNSIGNED_SHORT_5_6_5, r->width, r->height))
	{
		*error = "no OSMesa context";
		delete r;
		return nullptr;
	}
	// Puts the top row first in the buffer.
	OSMesaPixelStore(OSMESA_Y_UP, 0);
	for (const d3d_trace_texture &t : trace.textures)
		r->textures.push_back(upload(t));

	r->vertices.resize(trace.vertices.size());
	for (size_t i = 0; i < trace.vertices.size(); i++)
	{
		const raster_vertex &v = trace.vertices[i];
		gl_vertex &g = r->vertices[i];
		// rhw is 1/w. For x = 100 and rhw = 0.25, w is 4 and the stored x is 400, which GL's
		// divide returns to 100. A zero or negative rhw falls back to w = 1.
		float w = v.rhw > 0.0f ? 1.0f / v.rhw : 1.0f;
		g.position[0] = v.x * w;
		g.position[1] = v.y * w;
		g.position[2] = v.z * w;
		g.position[3] = w;
		// Colours are packed with alpha in the top byte, then red, green and blue; GL wants the
		// bytes in red, green, blue, alpha order.
		g.colour[0] = (std::uint8_t)(v.diffuse >> 16);
		g.colour[1] = (std::uint8_t)(v.diffuse >> 8);
		g.colour[2] = (std::uint8_t)v.diffuse;
		g.colour[3] = (std::uint8_t)(v.diffuse >> 24);
		g.secondary[0] = (std::uint8_t)(v.specular >> 16);
		g.secondary[1] = (std::uint8_t)(v.specular >> 8);
		g.secondary[2] = (std::uint8_t)v.specular;
		g.secondary[3] = 0;
		// The top specular byte is the share of unfogged colour. Linear fog from 0 to 1 inverts
		// the coordinate again: 255 gives 0 and no fog, 0 gives 1 and full fog.
		g.fog = 1.0f - (float)(v.specular >> 24) / 255.0f;
		g.uv[0] = v.u;
		g.uv[1] = v.v;
	}

	// Screen pixels with centres at integers, depth 0..1, y down.
	const float W = (float)r->width, H = (float)r->height;
	// Column by column. At width 640, x = 0 maps to -1 + 1/640, the centre of the leftmost pixel;
	// y is negated, and depth 0..1 becomes -1..1. The offsets sit in the last column, so they
	// scale with w as the positions do.
	const GLfloat projection[16] = {
		2.0f / W, 0, 0, 0,
		0, -2.0f / H, 0, 0,
		0, 0, 2.0f, 0,
		1.0f / W - 1.0f, 1.0f - 1.0f / H, -1.0f, 1.0f};
	glViewport(0, 0, r->width, r->height);
	glMatrixMode(GL_PROJECTION);
	glLoadMatrixf(projection);
	glMatrixMode(GL_MODELVIEW);
	glLoadIdentity();
	glFogi(GL_FOG_MODE, GL_LINEAR);
	glFogf(GL_FOG_START, 0.0f);
	glFogf(GL_FOG_END, 1.0f);
	glFogi(GL_FOG_COORDINATE_SOURCE, GL_FOG_COORDINATE);
	// The rasterizer keeps triangles clockwise on the screen and culls the others; the
	// picture is the screen's way up, so clockwise is the front here too.
	glCullFace(GL_BACK);
	glFrontFace(GL_CW);
	glEnableClientState(GL_VERTEX_ARRAY);
	glEnableClientState(GL_COLOR_ARRAY);
	glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
	glEnableClientState(GL_FOG_COORDINATE_ARRAY);
	glEnableClientState(GL_TEXTURE_COORD_ARRAY);
	const gl_vertex *base = r->vertices.data();
	glVertexPointer(4, GL_FLOAT, sizeof(gl_vertex), base->position);
	glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(gl_vertex), base->colour);
	glSecondaryColorPointer(3, GL_UNSIGNED_BYTE, sizeof(gl_vertex), base->secondary);
	glFogCoordPointer(GL_FLOAT, sizeof(gl_vertex), &base->fog);
	glTexCoordPointer(2, GL_FLOAT, sizeof(gl_vertex), base->uv);
	return r;
}

void draw_gl_replay_frame(gl_replay *r, int frame)
{
	const d3d_trace &trace = *r->trace;
	if (frame < 0 || frame >= (int)trace.frames.size())
		return;
	const d3d_trace_frame &f = trace.frames[(size_t)frame];
	// Clearing obeys the depth mask, which the previous frame's last state may have left off.
	glDepthMask(GL_TRUE);
	glClearColor(0, 0, 0, 0);
	glClearDepth(1.0);
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
	for (size_t i = f.first_command; i < f.first_command + f.command_count; i++)
	{
		const d3d_trace_command &c = trace.commands[i];
		if (c.type == D3D_TRACE_COMMAND_STATE)
		{
			apply_state(r, c);
			continue;
		}
		const GLint first = (GLint)c.first_vertex;
		switch (c.kind)
		{
			case D3D_TRACE_INDEXED_TRIANGLES:
			case D3D_TRACE_INDEXED_LINES:
			{
				// The indices are relative to the draw's first vertex.
				static std::vector<GLuint> indices;
				// The static vector keeps its capacity between draws, and all replays share it.
				indices.resize(c.index_count);
				// With a first vertex of 100, index 3 becomes 103 in the shared vertex array.
				for (std::uint32_t k = 0; k < c.index_count; k++)
					indices[k] = c.first_vertex + trace.indices[c.first_index + k];
				glDrawElements(c.kind == D3D_TRACE_INDEXED_TRIANGLES ? GL_TRIANGLES : GL_LINES, (GLsizei)c.index_count, GL_UNSIGNED_INT, indices.data());
				break;
			}
			case D3D_TRACE_TRIANGLE_FAN: glDrawArrays(GL_TRIANGLE_FAN, first, (GLsizei)c.vertex_count); break;
			case D3D_TRACE_LINE_LIST: glDrawArrays(GL_LINES, first, (GLsizei)c.vertex_count); break;
			default: glDrawArrays(GL_POINTS, first, (GLsizei)c.vertex_count); break;
		}
	}
	glFinish();
}

// The reference is to the live buffer: the next draw overwrites it and destroying the replay ends
// it.
const std::vector<std::uint16_t> &gl_replay_pixels(const gl_replay *r) { return r->pixels; }

void destroy_gl_replay(gl_replay *r)
{
	if (!r)
		return;
	// The context goes before the pixel buffer it draws into.
	OSMesaDestroyContext(r->context);
	delete r;
}

#else

struct gl_replay {};
bool gl_replay_available(void) { return false; }
gl_replay *create_gl_replay(const d3d_trace &, std::string *error)
{
	*error = "built without OSMesa";
	return nullptr;
}
void draw_gl_replay_frame(gl_replay *, int) {}
void destroy_gl_replay(gl_replay *) {}
const std::vector<std::uint16_t> &gl_replay_pixels(const gl_replay *)
{
	// Static, because the caller receives a reference.
	static const std::vector<std::uint16_t> none;
	return none;
}

#endif
