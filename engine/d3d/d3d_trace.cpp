// Frame traces: recorded into memory while frames are drawn, written when the last
// frame ends; read back field by field with every count and index checked.

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "engine/d3d/d3d_trace.h"
#include "engine/platform/file_replace.h"

// Turns the device's drawing calls into a d3d_trace and back. While the recorder in `active`
// exists, begin and end mark off frames, and the record calls between them append commands that
// point by offset into shared vertex, index and texture pools. Saving walks frames and commands
// into byte records; loading rebuilds the same pools from them, so the player can draw a recorded
// or a loaded trace alike. Calls made outside a frame record nothing. The names below are indexed
// by draw kind, so their order must follow the enum.
const char *d3d_trace_draw_kind_names[NUM_D3D_TRACE_DRAW_KINDS + 1] =
{
	"D3D_TRACE_INDEXED_TRIANGLES",
	"D3D_TRACE_INDEXED_LINES",
	"D3D_TRACE_TRIANGLE_FAN",
	"D3D_TRACE_LINE_LIST",
	"D3D_TRACE_POINT_LIST",
	"NUM_D3D_TRACE_DRAW_KINDS",
};

namespace
{
// Eight characters with no terminating zero, so it is written and compared by length, not as a
// string.
const char trace_magic[8] = {'F', 'X', 'D', '3', 'D', 'T', 'R', 'C'};
const std::uint32_t trace_version = 1;

// These numbers are stored in the file, so changing one makes existing traces unreadable.
enum record_type : std::uint8_t
{
	RECORD_FRAME_BEGIN = 1,
	RECORD_FRAME_END = 2,
	RECORD_STATE = 3,
	RECORD_TEXTURE = 4,
	RECORD_DRAW = 5,
};

// Limits on what a file may claim before anything is allocated for it.
const std::uint32_t max_draw_vertices = 1u << 20;
// With the limit above, one draw can claim at most 1048576 vertices of 32 bytes (32 MiB) and
// 4194304 indices of 2 bytes (8 MiB).
const std::uint32_t max_draw_indices = 1u << 22;
const int max_frame_size = 16384;

// ---- recording ----
struct recorder
{
	std::string file_name;
	// Counted down as frames end; the trace is saved when it reaches 0.
	int frames_left = 0;
	bool in_frame = false;
	d3d_trace trace;
	std::map<const raster_texture *, std::pair<std::uint32_t, int>> textures;   // version, definition
	// Holds the live texture pointer, unlike the state stored in the command, so that the next
	// state can be compared with it whole.
	raster_state last_state{};
	bool state_written = false;
};
// Null while no trace is running; the public recording functions test this first.
std::unique_ptr<recorder> active;

// Returns the index of the texture's copy in the trace, copying texels only when the texture is
// new or its version has changed. A changed texture gets a further definition and the old one
// stays for earlier commands: seen at version 5 it becomes definition 0, and at version 6
// definition 1, while states already recorded still name 0.
int texture_definition(const raster_texture *t)
{
	auto found = active->textures.find(t);
	std::uint32_t version = raster_get_texture_version(t);
	if (found != active->textures.end() && found->second.first == version)
		return found->second.second;
	d3d_trace_texture d;
	d.format = raster_get_texture_format(t);
	d.width = raster_get_texture_width(t, 0);
	d.height = raster_get_texture_height(t, 0);
	d.levels = raster_get_texture_level_count(t);
	for (int l = 0; l < d.levels; l++)
	{
		const std::uint16_t *p = raster_get_texture_texels(const_cast<raster_texture *>(t), l, nullptr);
		// Reads the level as width times height consecutive texels, with no gap between rows.
		d.texels[l].assign(p, p + (size_t)raster_get_texture_width(t, l) * raster_get_texture_height(t, l));
	}
	active->trace.textures.push_back(std::move(d));
	int index = (int)active->trace.textures.size() - 1;
	active->textures[t] = {version, index};
	return index;
}

// ---- bytes ----
struct writer
{
	std::vector<std::uint8_t> bytes;
	void u8(std::uint32_t v) { bytes.push_back((std::uint8_t)v); }
	// Splitting by shifts gives little-endian files whatever the host's byte order: 0x01020304 is
	// written as 04 03 02 01.
	void u16(std::uint32_t v) { u8(v & 255); u8((v >> 8) & 255); }
	void u32(std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
	// Stores the bit pattern, so a float comes back exactly as it was.
	void f32(float f) { std::uint32_t u; std::memcpy(&u, &f, 4); u32(u); }
};

// A read past the end sets `failed`, which stays set; from then on reads return 0 and `p` no
// longer moves. Callers can therefore read several fields and test once, but must test before
// using a value as a size.
struct reader
{
	const std::uint8_t *p, *end;
	bool failed = false;
	bool need(std::size_t n)
	{
		// Compares with the bytes left rather than forming p + n, which could point far outside
		// the buffer for a large n.
		if ((std::size_t)(end - p) < n)
			failed = true;
		return !failed;
	}
	std::uint32_t u8() { if (!need(1)) return 0; return *p++; }
	// The low byte is read in its own statement because C++ does not fix the order of two calls on
	// either side of an `|`.
	std::uint32_t u16() { std::uint32_t a = u8(); return a | u8() << 8; }
	std::uint32_t u32() { std::uint32_t a = u16(); return a | u16() << 16; }
	float f32() { std::uint32_t u = u32(); float f; std::memcpy(&f, &u, 4); return f; }
};

void write_state(writer &w, const raster_state &s, int texture)
{
	// This order is the file format; read_state picks the fields out by the same positions.
	const std::uint8_t fields[16] = {s.z_enable, s.z_write, s.z_compare, s.blend, s.shade, s.cull, s.colour_op, s.alpha_op,
		s.address_u, s.address_v, s.mag_filter, s.min_filter, s.mip_filter, s.specular_enable, s.fog_enable, s.dither_enable};
	w.u8(RECORD_STATE);
	for (std::uint8_t f : fields)
		w.u8(f);
	w.u32(s.fog_colour);
	// No texture, -1, becomes 0xFFFFFFFF, the value load_d3d_trace tests for.
	w.u32((std::uint32_t)texture);
}

// Reads the sixteen fields and the fog colour but leaves the texture id to the caller, which knows
// the ids defined so far.
bool read_state(reader &r, raster_state &s)
{
	std::uint8_t f[16];
	for (auto &x : f)
		x = (std::uint8_t)r.u8();
	// Exclusive upper bounds in field order. Bytes missing at the end of the file read as 0 and
	// pass this test; the final check of `failed` rejects them.
	const int limits[16] = {2, 2, NUM_RASTER_COMPARES, NUM_RASTER_BLENDS, NUM_RASTER_SHADES, NUM_RASTER_CULLS, NUM_RASTER_TEXTURE_OPS,
		NUM_RASTER_TEXTURE_OPS, NUM_RASTER_ADDRESSES, NUM_RASTER_ADDRESSES, NUM_RASTER_FILTERS, NUM_RASTER_FILTERS, NUM_RASTER_MIP_FILTERS, 2, 2, 2};
	for (int i = 0; i < 16; i++)
		if (f[i] >= limits[i])
			return false;
	s.z_enable = f[0]; s.z_write = f[1]; s.z_compare = f[2]; s.blend = f[3]; s.shade = f[4]; s.cull = f[5];
	s.colour_op = f[6]; s.alpha_op = f[7]; s.address_u = f[8]; s.address_v = f[9]; s.mag_filter = f[10];
	s.min_filter = f[11]; s.mip_filter = f[12]; s.specular_enable = f[13]; s.fog_enable = f[14]; s.dither_enable = f[15];
	s.fog_colour = r.u32();
	s.texture = nullptr;
	return !r.failed;
}

// Returns false so that a loader can report and leave in one statement; `error` may be null.
bool fail(std::string *error, const std::string &text)
{
	if (error)
		*error = text;
	return false;
}
}

// ---- recording ----

int start_d3d_trace(const char *file_name, int frames)
{
	// a trace that could not be saved is refused now, before frames are recorded for it
	if (!file_name || !platform_check_file_replaceable(file_name))
		return 0;
	// Starting while another trace runs replaces its recorder, and the frames held there are not
	// written.
	active = std::make_unique<recorder>();
	active->file_name = file_name;
	// A count of zero or less records one frame.
	active->frames_left = frames > 0 ? frames : 1;
	return 1;
}

void stop_d3d_trace(void)
{
	if (!active)
		return;
	// Save first: both the name and the trace live in the recorder that reset destroys. A frame
	// still open here has a command count of 0 and is written empty.
	save_d3d_trace(active->file_name.c_str(), active->trace);
	active.reset();
}

int get_d3d_trace_running(void) { return active != nullptr; }

void begin_d3d_trace_frame(int width, int height)
{
	if (!active)
		return;
	active->in_frame = true;
	// Makes the first state of the frame count as new even if it equals the last one of the frame
	// before, so a frame can be replayed without its predecessors.
	active->state_written = false;
	// The command count is filled in when the frame ends.
	active->trace.frames.push_back({width, height, active->trace.commands.size(), 0});
}

void end_d3d_trace_frame(void)
{
	if (!active || !active->in_frame)
		return;
	active->in_frame = false;
	d3d_trace_frame &f = active->trace.frames.back();
	// If 10 commands existed at the frame's start and 14 exist now, the frame covers commands 10
	// to 13.
	f.command_count = active->trace.commands.size() - f.first_command;
	// Stopping destroys the recorder, so nothing may touch `active` or `f` after this.
	if (--active->frames_left <= 0)
		stop_d3d_trace();
}

void record_d3d_trace_state(const raster_state *state)
{
	if (!active || !active->in_frame)
		return;
	// Drops a state equal to the last one recorded. The version test is needed because new texels
	// can be put in a texture without changing its pointer; such a state must be recorded again to
	// pick up the new definition. The map already has an entry here, since the last state went
	// through texture_definition.
	if (active->state_written && std::memcmp(state, &active->last_state, sizeof *state) == 0 &&
		(!state->texture || raster_get_texture_version(state->texture) == active->textures[state->texture].first))
		return;
	d3d_trace_command c{};
	c.type = D3D_TRACE_COMMAND_STATE;
	c.state = *state;
	// The live pointer means nothing on replay; the index in `texture` stands in for it.
	c.state.texture = nullptr;
	c.texture = state->texture ? texture_definition(state->texture) : -1;
	active->trace.commands.push_back(c);
	active->last_state = *state;
	active->state_written = true;
}

void record_d3d_trace_draw(int kind, const raster_vertex *vertices, int vertex_count, const std::uint16_t *indices, int index_count)
{
	if (!active || !active->in_frame)
		return;
	d3d_trace &t = active->trace;
	d3d_trace_command c{};
	c.type = D3D_TRACE_COMMAND_DRAW;
	c.kind = kind;
	// Offsets are taken before the data is appended, and are offsets rather than pointers because
	// the pools move as they grow. Indices stay relative to their own draw: after a draw of 4
	// vertices, index 0 of the next one means pool vertex 4.
	c.first_vertex = (std::uint32_t)t.vertices.size();
	c.vertex_count = (std::uint32_t)vertex_count;
	c.first_index = (std::uint32_t)t.indices.size();
	c.index_count = (std::uint32_t)index_count;
	t.vertices.insert(t.vertices.end(), vertices, vertices + vertex_count);
	if (indices)
		t.indices.insert(t.indices.end(), indices, indices + index_count);
	t.commands.push_back(c);
}

// ---- files ----

bool save_d3d_trace(const char *file_name, const d3d_trace &trace)
{
	writer w;
	for (char c : trace_magic)
		w.u8((std::uint8_t)c);
	w.u32(trace_version);
	// Each definition is written once, just before the first state that uses it, because the
	// loader refuses a state whose texture id it has not met.
	std::vector<bool> texture_written(trace.textures.size(), false);
	for (const d3d_trace_frame &f : trace.frames)
	{
		w.u8(RECORD_FRAME_BEGIN);
		w.u32((std::uint32_t)f.width);
		w.u32((std::uint32_t)f.height);
		for (std::size_t i = f.first_command; i < f.first_command + f.command_count; i++)
		{
			const d3d_trace_command &c = trace.commands[i];
			if (c.type == D3D_TRACE_COMMAND_STATE)
			{
				if (c.texture >= 0 && !texture_written[(size_t)c.texture])
				{
					const d3d_trace_texture &t = trace.textures[(size_t)c.texture];
					w.u8(RECORD_TEXTURE);
					w.u32((std::uint32_t)c.texture);
					w.u8((std::uint32_t)t.format);
					w.u16((std::uint32_t)t.width);
					w.u16((std::uint32_t)t.height);
					w.u8((std::uint32_t)t.levels);
					// Level sizes are not stored; the loader derives them by halving the size of
					// level 0.
					for (int l = 0; l < t.levels; l++)
						for (std::uint16_t texel : t.texels[l])
							w.u16(texel);
					texture_written[(size_t)c.texture] = true;
				}
				write_state(w, c.state, c.texture);
			}
			else
			{
				w.u8(RECORD_DRAW);
				w.u8((std::uint32_t)c.kind);
				w.u32(c.vertex_count);
				for (std::uint32_t v = 0; v < c.vertex_count; v++)
				{
					const raster_vertex &x = trace.vertices[c.first_vertex + v];
					w.f32(x.x); w.f32(x.y); w.f32(x.z); w.f32(x.rhw);
					w.u32(x.diffuse); w.u32(x.specular);
					w.f32(x.u); w.f32(x.v);
				}
				w.u32(c.index_count);
				for (std::uint32_t k = 0; k < c.index_count; k++)
					w.u16(trace.indices[c.first_index + k]);
			}
		}
		w.u8(RECORD_FRAME_END);
	}
	return platform_replace_file(file_name, w.bytes.data(), w.bytes.size(), false);
}

bool load_d3d_trace(const char *file_name, d3d_trace *trace, std::string *error)
{
	*trace = d3d_trace{};
	std::FILE *f = std::fopen(file_name, "rb");
	if (!f)
		return fail(error, std::string("cannot open ") + file_name);
	std::vector<std::uint8_t> bytes;
	std::uint8_t block[65536];
	std::size_t n;
	while ((n = std::fread(block, 1, sizeof block, f)) > 0)
		bytes.insert(bytes.end(), block, block + n);
	std::fclose(f);

	reader r{bytes.data(), bytes.data() + bytes.size()};
	// 12 bytes are the 8 of the magic and the 4 of the version.
	if (!r.need(12) || std::memcmp(r.p, trace_magic, 8) != 0)
		return fail(error, "not a trace file");
	r.p += 8;
	if (r.u32() != trace_version)
		return fail(error, "unknown trace version");

	// Maps ids in the file to indices in trace->textures. An id defined again applies to the
	// states after it, while earlier states keep the first definition.
	std::map<std::uint32_t, int> texture_ids;
	bool in_frame = false;
	while (r.p < r.end)
	{
		std::uint32_t type = r.u8();
		switch (type)
		{
			case RECORD_FRAME_BEGIN:
			{
				// A size above the int range turns negative here and is caught by the test for
				// less than 1.
				int w = (int)r.u32(), h = (int)r.u32();
				if (in_frame || w < 1 || h < 1 || w > max_frame_size || h > max_frame_size)
					return fail(error, "bad frame header");
				trace->frames.push_back({w, h, trace->commands.size(), 0});
				in_frame = true;
				break;
			}
			case RECORD_FRAME_END:
				if (!in_frame)
					return fail(error, "frame end outside a frame");
				trace->frames.back().command_count = trace->commands.size() - trace->frames.back().first_command;
				in_frame = false;
				break;
			case RECORD_TEXTURE:
			{
				d3d_trace_texture t;
				std::uint32_t id = r.u32();
				t.format = (int)r.u8();
				t.width = (int)r.u16();
				t.height = (int)r.u16();
				t.levels = (int)r.u8();
				if (r.failed || t.format >= NUM_RASTER_TEXEL_FORMATS || t.width < 1 || t.height < 1 || t.width > RASTER_MAX_TEXTURE_SIZE ||
					t.height > RASTER_MAX_TEXTURE_SIZE || t.levels < 1 || t.levels > RASTER_MAX_TEXTURE_LEVELS)
					return fail(error, "bad texture header");
				int w = t.width, h = t.height;
				for (int l = 0; l < t.levels; l++)
				{
					std::size_t count = (std::size_t)w * h;
					// The bytes must be present before the resize, so a false size cannot cause a
					// large allocation.
					if (!r.need(count * 2))
						return fail(error, "truncated texture");
					t.texels[l].resize(count);
					for (auto &texel : t.texels[l])
						texel = (std::uint16_t)r.u16();
					// Each side halves and stops at 1, so an 8 by 2 texture has levels 8x2, 4x1,
					// 2x1 and 1x1.
					w = w > 1 ? w / 2 : 1;
					h = h > 1 ? h / 2 : 1;
				}
				trace->textures.push_back(std::move(t));
				texture_ids[id] = (int)trace->textures.size() - 1;
				break;
			}
			case RECORD_STATE:
			{
				d3d_trace_command c{};
				c.type = D3D_TRACE_COMMAND_STATE;
				if (!in_frame || !read_state(r, c.state))
					return fail(error, "bad state");
				std::uint32_t id = r.u32();
				if (id == 0xFFFFFFFFu)
					c.texture = -1;
				else if (texture_ids.count(id))
					c.texture = texture_ids[id];
				else
					return fail(error, "state names an unknown texture");
				trace->commands.push_back(c);
				break;
			}
			case RECORD_DRAW:
			{
				d3d_trace_command c{};
				c.type = D3D_TRACE_COMMAND_DRAW;
				c.kind = (int)r.u8();
				c.vertex_count = r.u32();
				// A vertex is eight 4-byte fields, 32 bytes. Once this passes, the vertex loop
				// cannot run out of data.
				if (!in_frame || r.failed || c.kind >= NUM_D3D_TRACE_DRAW_KINDS || c.vertex_count > max_draw_vertices || !r.need((std::size_t)c.vertex_count * 32))
					return fail(error, "bad draw");
				c.first_vertex = (std::uint32_t)trace->vertices.size();
				for (std::uint32_t v = 0; v < c.vertex_count; v++)
				{
					raster_vertex x;
					x.x = r.f32(); x.y = r.f32(); x.z = r.f32(); x.rhw = r.f32();
					x.diffuse = r.u32(); x.specular = r.u32();
					x.u = r.f32(); x.v = r.f32();
					trace->vertices.push_back(x);
				}
				c.index_count = r.u32();
				if (r.failed || c.index_count > max_draw_indices || !r.need((std::size_t)c.index_count * 2))
					return fail(error, "bad draw indices");
				c.first_index = (std::uint32_t)trace->indices.size();
				for (std::uint32_t k = 0; k < c.index_count; k++)
				{
					std::uint16_t index = (std::uint16_t)r.u16();
					// Keeps replay inside the draw's own vertices; a draw with no vertices accepts
					// no index at all.
					if (index >= c.vertex_count)
						return fail(error, "draw index out of range");
					trace->indices.push_back(index);
				}
				bool indexed = c.kind == D3D_TRACE_INDEXED_TRIANGLES || c.kind == D3D_TRACE_INDEXED_LINES;
				if (!indexed && c.index_count)
					return fail(error, "indices on an unindexed draw");
				trace->commands.push_back(c);
				break;
			}
			default:
				return fail(error, "unknown record " + std::to_string(type));
		}
		// Catches a record cut short whose zero-filled fields were otherwise acceptable.
		if (r.failed)
			return fail(error, "truncated trace");
	}
	if (in_frame)
		return fail(error, "truncated trace: frame not ended");
	return true;
}

// ---- replay ----

d3d_trace_player::d3d_trace_player(const d3d_trace &t) : trace(&t), textures(t.textures.size(), nullptr) {}

// The player owns the textures it created but only points at the trace, which must outlive it.
d3d_trace_player::~d3d_trace_player()
{
	for (raster_texture *t : textures)
		raster_destroy_texture(t);
}

// Frames may be drawn in any order and more than once; an index out of range draws nothing and
// leaves the target as it was.
void d3d_trace_player::draw_frame(int frame)
{
	if (frame < 0 || frame >= (int)trace->frames.size())
		return;
	const d3d_trace_frame &f = trace->frames[(size_t)frame];
	raster_clear(true, 0, true, 0xFFFF);
	for (std::size_t i = f.first_command; i < f.first_command + f.command_count; i++)
	{
		const d3d_trace_command &c = trace->commands[i];
		if (c.type == D3D_TRACE_COMMAND_STATE)
		{
			raster_state s = c.state;
			if (c.texture >= 0)
			{
				// A reference to the slot, so a texture created here is kept for later states and
				// frames.
				raster_texture *&t = textures[(size_t)c.texture];
				if (!t)
				{
					const d3d_trace_texture &d = trace->textures[(size_t)c.texture];
					t = raster_create_texture(d.format, d.width, d.height, d.levels);
					for (int l = 0; l < d.levels; l++)
						std::memcpy(raster_get_texture_texels(t, l, nullptr), d.texels[l].data(), d.texels[l].size() * 2);
					// The texels were written directly through the pointer, so the rasterizer has
					// to be told.
					raster_texture_changed(t);
				}
				s.texture = t;
			}
			raster_set_state(&s);
			continue;
		}
		const raster_vertex *v = trace->vertices.data() + c.first_vertex;
		const std::uint16_t *idx = trace->indices.data() + c.first_index;
		int n = (int)c.vertex_count;
		switch (c.kind)
		{
			case D3D_TRACE_INDEXED_TRIANGLES: raster_draw_indexed_triangles(v, n, idx, (int)c.index_count); break;
			case D3D_TRACE_INDEXED_LINES: raster_draw_indexed_lines(v, n, idx, (int)c.index_count); break;
			case D3D_TRACE_TRIANGLE_FAN: raster_draw_triangle_fan(v, n); break;
			case D3D_TRACE_LINE_LIST: raster_draw_lines(v, n); break;
			default: raster_draw_points(v, n); break;
		}
	}
	raster_finish();
}
