// The rasterizer's frame: primitives are recorded with their state, binned into tiles,
// set up in parallel and drawn tile by tile. A tile draws its primitives in submission
// order and owns its pixels, so the picture never depends on the worker count.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/platform/raster/raster_internal.h"
#include "engine/system/fatal.h"

const char *raster_compare_names[NUM_RASTER_COMPARES + 1] = {"RASTER_COMPARE_LESS", "RASTER_COMPARE_LESSEQUAL", "RASTER_COMPARE_ALWAYS", "NUM_RASTER_COMPARES"};
const char *raster_blend_names[NUM_RASTER_BLENDS + 1] = {"RASTER_BLEND_OFF", "RASTER_BLEND_SRCALPHA_INVSRCALPHA", "RASTER_BLEND_ONE_ONE", "NUM_RASTER_BLENDS"};
const char *raster_shade_names[NUM_RASTER_SHADES + 1] = {"RASTER_SHADE_FLAT", "RASTER_SHADE_GOURAUD", "NUM_RASTER_SHADES"};
const char *raster_cull_names[NUM_RASTER_CULLS + 1] = {"RASTER_CULL_NONE", "RASTER_CULL_CCW", "NUM_RASTER_CULLS"};
const char *raster_texture_op_names[NUM_RASTER_TEXTURE_OPS + 1] = {"RASTER_TEXTURE_OP_DISABLE", "RASTER_TEXTURE_OP_SELECT_DIFFUSE", "RASTER_TEXTURE_OP_MODULATE", "NUM_RASTER_TEXTURE_OPS"};
const char *raster_address_names[NUM_RASTER_ADDRESSES + 1] = {"RASTER_ADDRESS_WRAP", "RASTER_ADDRESS_MIRROR", "RASTER_ADDRESS_CLAMP", "NUM_RASTER_ADDRESSES"};
const char *raster_filter_names[NUM_RASTER_FILTERS + 1] = {"RASTER_FILTER_POINT", "RASTER_FILTER_LINEAR", "NUM_RASTER_FILTERS"};
const char *raster_mip_filter_names[NUM_RASTER_MIP_FILTERS + 1] = {"RASTER_MIP_FILTER_NONE", "RASTER_MIP_FILTER_POINT", "RASTER_MIP_FILTER_LINEAR", "NUM_RASTER_MIP_FILTERS"};

namespace
{
enum primitive_kind : std::uint8_t
{
	PRIMITIVE_TRIANGLE,
	PRIMITIVE_LINE,
	PRIMITIVE_POINT,
	PRIMITIVE_CLEAR,
};

struct primitive
{
	// Left unset: zeroing a record per triangle costs more than filling it.
	primitive() {}

	primitive_kind kind;
	std::uint32_t block;
	std::int32_t sx[3], sy[3];   // triangles: snapped positions; clear: flags and values
	raster_vertex v[3];
};

// Vertices beyond this are garbage from upstream, not geometry: the primitive is dropped.
constexpr float coordinate_limit = 16384.0f;

raster_target target{};
bool target_set = false;
int tiles_x = 0, tiles_y = 0;

raster_state current_state{};
bool state_dirty = true;

std::vector<raster_state_block> blocks;
std::vector<primitive> primitives;
std::vector<raster_triangle_setup> setups;
std::vector<std::vector<std::uint32_t>> bins;
raster_statistics statistics{};

std::int64_t ceil_div(std::int64_t n, std::int64_t d)
{
	// d > 0; a 32-bit divide where the values fit is several times quicker.
	std::int64_t q = n == (std::int32_t)n && d == (std::int32_t)d ? (std::int64_t)((std::int32_t)n / (std::int32_t)d) : n / d;
	if (q * d < n)
		q++;
	return q;
}

void validate(int value, int count, const char *what)
{
	if (value < 0 || value >= count)
		report_fatal_error("RASTER: unsupported %s value %d", what, value);
}

std::uint32_t current_block(void)
{
	if (state_dirty)
	{
		raster_state_block b{};
		b.state = current_state;
		const raster_state &s = current_state;
		bool stage_on = s.colour_op != RASTER_TEXTURE_OP_DISABLE && s.texture != nullptr;
		b.texture_colour = stage_on && s.colour_op == RASTER_TEXTURE_OP_MODULATE;
		b.texture_alpha = stage_on && s.alpha_op == RASTER_TEXTURE_OP_MODULATE;
		if (!s.z_enable || !target.depth)
			b.z_mode = 0;
		else
			b.z_mode = s.z_compare == RASTER_COMPARE_LESS ? 1 : s.z_compare == RASTER_COMPARE_LESSEQUAL ? 2 : 3;
		b.z_write = b.z_mode != 0 && s.z_write;
		b.span = raster_select_span_function(b, false);
		b.affine_span = raster_select_span_function(b, true);
		blocks.push_back(b);
		state_dirty = false;
	}
	return (std::uint32_t)(blocks.size() - 1);
}

void require_target(void)
{
	if (!target_set)
		report_fatal_error("RASTER: drawing without a render target");
}

bool usable(const raster_vertex &v)
{
	return std::isfinite(v.x) && std::isfinite(v.y) && std::fabs(v.x) < coordinate_limit && std::fabs(v.y) < coordinate_limit;
}

void bin_rectangle(std::uint32_t index, int x0, int y0, int x1, int y1)
{
	// Inclusive pixel bounds, clipped to the target.
	x0 = std::max(x0, 0);
	y0 = std::max(y0, 0);
	x1 = std::min(x1, target.width - 1);
	y1 = std::min(y1, target.height - 1);
	if (x0 > x1 || y0 > y1)
		return;
	for (int ty = y0 / RASTER_TILE_HEIGHT; ty <= y1 / RASTER_TILE_HEIGHT; ty++)
		for (int tx = x0 / RASTER_TILE_WIDTH; tx <= x1 / RASTER_TILE_WIDTH; tx++)
			bins[(size_t)ty * tiles_x + tx].push_back(index);
}

int snap(float f) { return (int)std::floor(f * (float)RASTER_SUBPIXEL + 0.5f); }

void add_triangle(const raster_vertex &a, const raster_vertex &b, const raster_vertex &c)
{
	statistics.triangles_submitted++;
	if (!usable(a) || !usable(b) || !usable(c))
	{
		statistics.triangles_culled++;
		return;
	}
	const raster_vertex *v[3] = {&a, &b, &c};
	std::int32_t sx[3], sy[3];
	for (int i = 0; i < 3; i++)
	{
		sx[i] = snap(v[i]->x);
		sy[i] = snap(v[i]->y);
	}
	std::int64_t area = (std::int64_t)(sx[1] - sx[0]) * (sy[2] - sy[0]) - (std::int64_t)(sx[2] - sx[0]) * (sy[1] - sy[0]);
	// area > 0 is clockwise on the screen (y grows downward).
	if (area == 0 || (current_state.cull == RASTER_CULL_CCW && area < 0))
	{
		statistics.triangles_culled++;
		return;
	}
	int min_x = std::min({sx[0], sx[1], sx[2]});
	int max_x = std::max({sx[0], sx[1], sx[2]});
	int min_y = std::min({sy[0], sy[1], sy[2]});
	int max_y = std::max({sy[0], sy[1], sy[2]});
	// Pixels whose centres may be covered.
	int px0 = (int)ceil_div(min_x, RASTER_SUBPIXEL);
	int px1 = (int)ceil_div(max_x, RASTER_SUBPIXEL) - 1;
	int py0 = (int)ceil_div(min_y, RASTER_SUBPIXEL);
	int py1 = (int)ceil_div(max_y, RASTER_SUBPIXEL) - 1;
	if (px0 > px1 || py0 > py1)
		return;
	const std::uint32_t block = current_block();
	// Written in place: a record built on the stack and copied stalls on every load.
	primitive &p = primitives.emplace_back();
	p.kind = PRIMITIVE_TRIANGLE;
	p.block = block;
	for (int i = 0; i < 3; i++)
	{
		p.sx[i] = sx[i];
		p.sy[i] = sy[i];
		p.v[i] = *v[i];
	}
	bin_rectangle((std::uint32_t)(primitives.size() - 1), px0, py0, px1, py1);
}

int pixel_of(float f) { return (int)std::floor(f + 0.5f); }

void add_line(const raster_vertex &a, const raster_vertex &b)
{
	statistics.lines_submitted++;
	if (!usable(a) || !usable(b))
		return;
	primitive p;
	p.kind = PRIMITIVE_LINE;
	p.v[0] = a;
	p.v[1] = b;
	p.block = current_block();
	primitives.push_back(p);
	int x0 = pixel_of(a.x), x1 = pixel_of(b.x), y0 = pixel_of(a.y), y1 = pixel_of(b.y);
	bin_rectangle((std::uint32_t)(primitives.size() - 1), std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
}

void add_point(const raster_vertex &a)
{
	statistics.points_submitted++;
	if (!usable(a))
		return;
	primitive p;
	p.kind = PRIMITIVE_POINT;
	p.v[0] = a;
	p.block = current_block();
	primitives.push_back(p);
	int x = pixel_of(a.x), y = pixel_of(a.y);
	bin_rectangle((std::uint32_t)(primitives.size() - 1), x, y, x, y);
}

// ---- set-up ----

bool setup_affine(const primitive &p, const raster_state_block &block, raster_triangle_setup &s, const double fx[3], const double fy[3], const double q[3]);

void setup_triangle(const primitive &p, raster_triangle_setup &s)
{
	int order[3] = {0, 1, 2};
	// Stable sort by y so equal rows keep the submission order.
	if (p.sy[order[1]] < p.sy[order[0]])
		std::swap(order[0], order[1]);
	if (p.sy[order[2]] < p.sy[order[1]])
		std::swap(order[1], order[2]);
	if (p.sy[order[1]] < p.sy[order[0]])
		std::swap(order[0], order[1]);
	std::int64_t x0 = p.sx[order[0]], y0 = p.sy[order[0]];
	std::int64_t x1 = p.sx[order[1]], y1 = p.sy[order[1]];
	std::int64_t x2 = p.sx[order[2]], y2 = p.sy[order[2]];
	std::int64_t area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
	s.long_edge_left = area > 0;
	s.long_edge = {(std::int32_t)x0, (std::int32_t)y0, (std::int32_t)x2, (std::int32_t)y2};
	s.upper_edge = {(std::int32_t)x0, (std::int32_t)y0, (std::int32_t)x1, (std::int32_t)y1};
	s.lower_edge = {(std::int32_t)x1, (std::int32_t)y1, (std::int32_t)x2, (std::int32_t)y2};
	s.row_first = (int)ceil_div(y0, RASTER_SUBPIXEL);
	s.row_split = (int)ceil_div(y1, RASTER_SUBPIXEL);
	s.row_end = (int)ceil_div(y2, RASTER_SUBPIXEL);

	// Planes from the snapped positions, relative to the first vertex.
	double fx[3], fy[3];
	for (int i = 0; i < 3; i++)
	{
		fx[i] = p.sx[i] / (double)RASTER_SUBPIXEL;
		fy[i] = p.sy[i] / (double)RASTER_SUBPIXEL;
	}
	double dx1 = fx[1] - fx[0], dy1 = fy[1] - fy[0];
	double dx2 = fx[2] - fx[0], dy2 = fy[2] - fy[0];
	double inv_area = 1.0 / (dx1 * dy2 - dx2 * dy1);
	auto plane = [&](double a0, double a1, double a2, float out[3]) {
		double dadx = ((a1 - a0) * dy2 - (a2 - a0) * dy1) * inv_area;
		double dady = ((a2 - a0) * dx1 - (a1 - a0) * dx2) * inv_area;
		out[0] = (float)(a0 - dadx * fx[0] - dady * fy[0]);
		out[1] = (float)dadx;
		out[2] = (float)dady;
	};
	double q[3];
	for (int i = 0; i < 3; i++)
		q[i] = (p.v[i].rhw > 0.0f && std::isfinite(p.v[i].rhw)) ? p.v[i].rhw : 1.0;
	s.flat_diffuse = p.v[0].diffuse;
	s.flat_specular = p.v[0].specular;
	if (setup_affine(p, blocks[p.block], s, fx, fy, q))
		return;
	plane(p.v[0].z, p.v[1].z, p.v[2].z, s.z);
	double ch[3][NUM_RASTER_CHANNELS];
	for (int i = 0; i < 3; i++)
	{
		const raster_vertex &v = p.v[i];
		ch[i][RASTER_CHANNEL_Q] = q[i];
		ch[i][RASTER_CHANNEL_U] = v.u * q[i];
		ch[i][RASTER_CHANNEL_V] = v.v * q[i];
		ch[i][RASTER_CHANNEL_B] = (v.diffuse & 255) * q[i];
		ch[i][RASTER_CHANNEL_G] = ((v.diffuse >> 8) & 255) * q[i];
		ch[i][RASTER_CHANNEL_R] = ((v.diffuse >> 16) & 255) * q[i];
		ch[i][RASTER_CHANNEL_A] = (v.diffuse >> 24) * q[i];
		ch[i][RASTER_CHANNEL_SB] = (v.specular & 255) * q[i];
		ch[i][RASTER_CHANNEL_SG] = ((v.specular >> 8) & 255) * q[i];
		ch[i][RASTER_CHANNEL_SR] = ((v.specular >> 16) & 255) * q[i];
		ch[i][RASTER_CHANNEL_FOG] = (v.specular >> 24) * q[i];
	}
	for (int c = 0; c < NUM_RASTER_CHANNELS; c++)
		plane(ch[0][c], ch[1][c], ch[2][c], s.plane[c]);
	// How much 1/w changes over a long segment, against its smallest value.
	double q_min = std::min({q[0], q[1], q[2]});
	double change = std::fabs((double)s.plane[RASTER_CHANNEL_Q][1]) * (double)RASTER_SEGMENT / q_min;
	s.segment = change > 0.05 ? RASTER_SEGMENT / 2 : RASTER_SEGMENT;
}

bool setup_affine(const primitive &p, const raster_state_block &block, raster_triangle_setup &s, const double fx[3], const double fy[3], const double q[3])
{
	s.affine = false;
	const bool textured = block.texture_colour || block.texture_alpha;
	const raster_texture *texture = block.state.texture;
	double q_min = std::min({q[0], q[1], q[2]}), q_max = std::max({q[0], q[1], q[2]});
	double extent = 32.0;
	if (textured)
	{
		extent = std::max(extent, (std::max({p.v[0].u, p.v[1].u, p.v[2].u}) - std::min({p.v[0].u, p.v[1].u, p.v[2].u})) * (double)texture->levels[0].width);
		extent = std::max(extent, (std::max({p.v[0].v, p.v[1].v, p.v[2].v}) - std::min({p.v[0].v, p.v[1].v, p.v[2].v})) * (double)texture->levels[0].height);
	}
	// Affine mapping is off by at most about a quarter of the spread of 1/w times the
	// extent: half a texel, or a fraction of a 565 colour step.
	if (!((q_max / q_min - 1.0) * extent < 2.0))
		return false;

	double dx1 = fx[1] - fx[0], dy1 = fy[1] - fy[0];
	double dx2 = fx[2] - fx[0], dy2 = fy[2] - fy[0];
	double inv_area = 1.0 / (dx1 * dy2 - dx2 * dy1);
	bool fits = true;
	auto plane = [&](int channel, double a0, double a1, double a2, double scale) {
		double dadx = ((a1 - a0) * dy2 - (a2 - a0) * dy1) * inv_area * scale;
		double dady = ((a2 - a0) * dx1 - (a1 - a0) * dx2) * inv_area * scale;
		double base = a0 * scale - dadx * fx[0] - dady * fy[0];
		if (!(std::fabs(dadx) < 1.0e9 && std::fabs(dady) < 1.0e9 && std::fabs(base) < 1.0e15))
		{
			fits = false;
			return;
		}
		s.affine_base[channel] = (std::int64_t)base;
		s.affine_dx[channel] = (std::int32_t)dadx;
		s.affine_dy[channel] = (std::int32_t)dady;
	};
	auto clamped_z = [](float z) { return (double)std::clamp(z, -1.0f, 2.0f); };
	plane(RASTER_AFFINE_Z, clamped_z(p.v[0].z), clamped_z(p.v[1].z), clamped_z(p.v[2].z), 268435456.0);
	if (textured)
	{
		double u[3], v[3];
		for (int i = 0; i < 3; i++)
		{
			u[i] = p.v[i].u;
			v[i] = p.v[i].v;
		}
		// Near zero without changing what wrap or mirror read.
		auto reduce = [](double c[3], int mode) {
			double base = mode == RASTER_ADDRESS_WRAP ? std::floor(c[0]) : mode == RASTER_ADDRESS_MIRROR ? 2.0 * std::floor(c[0] * 0.5) : 0.0;
			for (int i = 0; i < 3; i++)
				c[i] -= base;
		};
		reduce(u, block.state.address_u);
		reduce(v, block.state.address_v);
		const double w0 = texture->levels[0].width, h0 = texture->levels[0].height;
		double dudx = ((u[1] - u[0]) * dy2 - (u[2] - u[0]) * dy1) * inv_area * w0;
		double dudy = ((u[2] - u[0]) * dx1 - (u[1] - u[0]) * dx2) * inv_area * w0;
		double dvdx = ((v[1] - v[0]) * dy2 - (v[2] - v[0]) * dy1) * inv_area * h0;
		double dvdy = ((v[2] - v[0]) * dx1 - (v[1] - v[0]) * dx2) * inv_area * h0;
		float rho2 = (float)std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
		raster_level_choice lc = raster_choose_level(block.state, texture, rho2);
		s.level0 = lc.level0;
		s.level1 = lc.level1;
		s.filter = lc.filter;
		s.mip_blend = lc.blend;
		const double scale0 = 65536.0, w_0 = texture->levels[lc.level0].width, h_0 = texture->levels[lc.level0].height;
		const double w_1 = texture->levels[lc.level1].width, h_1 = texture->levels[lc.level1].height;
		plane(RASTER_AFFINE_U, u[0], u[1], u[2], scale0 * w_0);
		plane(RASTER_AFFINE_V, v[0], v[1], v[2], scale0 * h_0);
		// The second level is read only when blended; being no larger, it fits when the first does.
		if (lc.blend)
		{
			plane(RASTER_AFFINE_U1, u[0], u[1], u[2], scale0 * w_1);
			plane(RASTER_AFFINE_V1, v[0], v[1], v[2], scale0 * h_1);
		}
	}
	// The colour planes side by side, branch-free so they vectorise; same arithmetic as plane().
	double c0[8], c1[8], c2[8], cdx[8], cdy[8], cbase[8];
	for (int c = 0; c < 8; c++)
	{
		int shift = (c & 3) * 8;
		c0[c] = (double)(((c < 4 ? p.v[0].diffuse : p.v[0].specular) >> shift) & 255);
		c1[c] = (double)(((c < 4 ? p.v[1].diffuse : p.v[1].specular) >> shift) & 255);
		c2[c] = (double)(((c < 4 ? p.v[2].diffuse : p.v[2].specular) >> shift) & 255);
	}
	bool colours_fit = true;
	for (int c = 0; c < 8; c++)
	{
		cdx[c] = ((c1[c] - c0[c]) * dy2 - (c2[c] - c0[c]) * dy1) * inv_area * 65536.0;
		cdy[c] = ((c2[c] - c0[c]) * dx1 - (c1[c] - c0[c]) * dx2) * inv_area * 65536.0;
		cbase[c] = c0[c] * 65536.0 - cdx[c] * fx[0] - cdy[c] * fy[0];
		colours_fit &= std::fabs(cdx[c]) < 1.0e9 && std::fabs(cdy[c]) < 1.0e9 && std::fabs(cbase[c]) < 1.0e15;
	}
	if (colours_fit)
		for (int c = 0; c < 8; c++)
		{
			s.affine_base[RASTER_AFFINE_B + c] = (std::int64_t)cbase[c];
			s.affine_dx[RASTER_AFFINE_B + c] = (std::int32_t)cdx[c];
			s.affine_dy[RASTER_AFFINE_B + c] = (std::int32_t)cdy[c];
		}
	fits = fits && colours_fit;
	s.affine = fits;
	return fits;
}

void setup_chunk(void *, int chunk)
{
	size_t first = (size_t)chunk * 256, last = std::min(primitives.size(), first + 256);
	for (size_t i = first; i < last; i++)
	{
		setups[i].kind = primitives[i].kind;
		setups[i].block = primitives[i].block;
		if (primitives[i].kind == PRIMITIVE_TRIANGLE)
			setup_triangle(primitives[i], setups[i]);
	}
}

// ---- drawing a tile ----

struct edge_walker
{
	std::int64_t q, r, step_q, step_r, d;

	void start(const raster_edge &e, int row)
	{
		std::int64_t dy = (std::int64_t)e.yb - e.ya;
		d = dy * RASTER_SUBPIXEL;
		std::int64_t n = e.xa * dy + ((std::int64_t)row * RASTER_SUBPIXEL - e.ya) * ((std::int64_t)e.xb - e.xa);
		q = ceil_div(n, d);
		r = n - q * d;                 // in (-d, 0]
		std::int64_t s = (std::int64_t)RASTER_SUBPIXEL * ((std::int64_t)e.xb - e.xa);
		step_q = s == (std::int32_t)s && d == (std::int32_t)d ? (std::int64_t)((std::int32_t)s / (std::int32_t)d) : s / d;
		step_r = s - step_q * d;
		if (step_r < 0)
		{
			step_q--;
			step_r += d;
		}
	}
	void step(void)
	{
		q += step_q;
		r += step_r;
		if (r > 0)
		{
			q++;
			r -= d;
		}
	}
};

void draw_triangle(const raster_tile_context &tile, const raster_state_block &block, const raster_triangle_setup &s)
{
	int y_first = std::max(s.row_first, tile.y0);
	int y_end = std::min(s.row_end, tile.y1);
	if (y_first >= y_end)
		return;
	edge_walker long_walker, short_walker;
	long_walker.start(s.long_edge, y_first);
	bool upper = y_first < s.row_split;
	short_walker.start(upper ? s.upper_edge : s.lower_edge, y_first);
	// The rows in this tile are gathered and drawn by one call.
	raster_row_extent rows[RASTER_TILE_HEIGHT];
	for (int y = y_first; y < y_end; y++)
	{
		if (upper && y >= s.row_split)
		{
			upper = false;
			short_walker.start(s.lower_edge, y);
		}
		std::int64_t left = s.long_edge_left ? long_walker.q : short_walker.q;
		std::int64_t right = s.long_edge_left ? short_walker.q : long_walker.q;
		rows[y - y_first].x0 = (int)std::max<std::int64_t>(left, tile.x0);
		rows[y - y_first].x1 = (int)std::min<std::int64_t>(right, tile.x1);
		long_walker.step();
		short_walker.step();
	}
	(s.affine ? block.affine_span : block.span)(tile, block, s, y_first, y_end, rows);
}

raster_fragment fragment_at(const raster_vertex &a, const raster_vertex &b, float t, const raster_vertex &flat, bool gouraud)
{
	// Perspective-correct along the line through rhw.
	float qa = a.rhw > 0.0f ? a.rhw : 1.0f, qb = b.rhw > 0.0f ? b.rhw : 1.0f;
	float q = qa + (qb - qa) * t;
	float wa = qa * (1.0f - t) / q, wb = qb * t / q;
	raster_fragment f;
	f.z = a.z + (b.z - a.z) * t;
	f.u = a.u * wa + b.u * wb;
	f.v = a.v * wa + b.v * wb;
	auto mix = [&](std::uint32_t ca, std::uint32_t cb, int shift) {
		float v = ((ca >> shift) & 255) * wa + ((cb >> shift) & 255) * wb;
		return std::clamp((int)v, 0, 255);
	};
	if (gouraud)
	{
		f.b = mix(a.diffuse, b.diffuse, 0);
		f.g = mix(a.diffuse, b.diffuse, 8);
		f.r = mix(a.diffuse, b.diffuse, 16);
		f.a = mix(a.diffuse, b.diffuse, 24);
		f.sb = mix(a.specular, b.specular, 0);
		f.sg = mix(a.specular, b.specular, 8);
		f.sr = mix(a.specular, b.specular, 16);
		f.fog = mix(a.specular, b.specular, 24);
	}
	else
	{
		f.b = flat.diffuse & 255;
		f.g = (flat.diffuse >> 8) & 255;
		f.r = (flat.diffuse >> 16) & 255;
		f.a = flat.diffuse >> 24;
		f.sb = flat.specular & 255;
		f.sg = (flat.specular >> 8) & 255;
		f.sr = (flat.specular >> 16) & 255;
		f.fog = flat.specular >> 24;
	}
	return f;
}

void draw_line(const raster_tile_context &tile, const raster_state_block &block, const primitive &p)
{
	const raster_vertex &a = p.v[0], &b = p.v[1];
	bool gouraud = block.state.shade == RASTER_SHADE_GOURAUD;
	float dx = b.x - a.x, dy = b.y - a.y;
	bool x_major = std::fabs(dx) >= std::fabs(dy);
	float major0 = x_major ? a.x : a.y, major1 = x_major ? b.x : b.y;
	float minor0 = x_major ? a.y : a.x, minor1 = x_major ? b.y : b.x;
	int m0 = pixel_of(major0), m1 = pixel_of(major1);
	int step = m1 >= m0 ? 1 : -1;
	// Only the steps whose major coordinate lies in this tile.
	int lo = x_major ? tile.x0 : tile.y0, hi = (x_major ? tile.x1 : tile.y1) - 1;
	int first = step > 0 ? std::max(m0, lo) : std::min(m0, hi);
	int last = step > 0 ? std::min(m1, hi) : std::max(m1, lo);
	if ((last - first) * step < 0)
		return;
	float span = major1 - major0;
	for (int m = first;; m += step)
	{
		float t = span != 0.0f ? std::clamp((m - major0) / span, 0.0f, 1.0f) : 0.0f;
		int n = pixel_of(minor0 + (minor1 - minor0) * t);
		int x = x_major ? m : n, y = x_major ? n : m;
		if (x >= tile.x0 && x < tile.x1 && y >= tile.y0 && y < tile.y1)
			raster_draw_fragment(tile, block, x, y, fragment_at(a, b, t, a, gouraud));
		if (m == last)
			break;
	}
}

// Four pixels a store: clears are a large part of a frame.
void fill_row(std::uint16_t *row, int n, std::uint16_t value)
{
	const std::uint64_t four = value * 0x0001000100010001ull;
	int i = 0;
	for (; i + 4 <= n; i += 4)
		std::memcpy(row + i, &four, sizeof four);
	for (; i < n; i++)
		row[i] = value;
}

void draw_clear(const raster_tile_context &tile, const primitive &p)
{
	if (p.sx[0])
		for (int y = tile.y0; y < tile.y1; y++)
		{
			auto *row = (std::uint16_t *)((char *)target.colour + (size_t)y * target.colour_pitch);
			fill_row(row + tile.x0, tile.x1 - tile.x0, (std::uint16_t)p.sy[0]);
		}
	if (p.sx[1] && target.depth)
		for (int y = tile.y0; y < tile.y1; y++)
		{
			auto *row = (std::uint16_t *)((char *)target.depth + (size_t)y * target.depth_pitch);
			fill_row(row + tile.x0, tile.x1 - tile.x0, (std::uint16_t)p.sy[1]);
		}
}

void draw_tile(void *, int index)
{
	raster_tile_context tile;
	tile.target = &target;
	tile.x0 = (index % tiles_x) * RASTER_TILE_WIDTH;
	tile.y0 = (index / tiles_x) * RASTER_TILE_HEIGHT;
	tile.x1 = std::min(tile.x0 + RASTER_TILE_WIDTH, target.width);
	tile.y1 = std::min(tile.y0 + RASTER_TILE_HEIGHT, target.height);
	for (std::uint32_t i : bins[(size_t)index])
	{
		const raster_triangle_setup &s = setups[i];
		const raster_state_block &block = blocks[s.block];
		if (s.kind == PRIMITIVE_TRIANGLE)
		{
			draw_triangle(tile, block, s);
			continue;
		}
		const primitive &p = primitives[i];
		switch (p.kind)
		{
			case PRIMITIVE_TRIANGLE:
				break;
			case PRIMITIVE_LINE:
				draw_line(tile, block, p);
				break;
			case PRIMITIVE_POINT:
			{
				int x = pixel_of(p.v[0].x), y = pixel_of(p.v[0].y);
				raster_fragment f = fragment_at(p.v[0], p.v[0], 0.0f, p.v[0], false);
				raster_draw_fragment(tile, block, x, y, f);
				break;
			}
			case PRIMITIVE_CLEAR:
				draw_clear(tile, p);
				break;
		}
	}
}
}

// ---- interface ----

std::uint16_t raster_quantise_depth(float z)
{
	if (!(z > 0.0f))
		return 0;
	if (z >= 1.0f)
		return 0xFFFF;
	return (std::uint16_t)std::min(65535, (int)(z * 65536.0f));
}

void raster_set_target(const raster_target *t)
{
	raster_finish();
	if (!t || !t->colour || t->width <= 0 || t->height <= 0)
	{
		target_set = false;
		target = {};
		return;
	}
	target = *t;
	target_set = true;
	tiles_x = (target.width + RASTER_TILE_WIDTH - 1) / RASTER_TILE_WIDTH;
	tiles_y = (target.height + RASTER_TILE_HEIGHT - 1) / RASTER_TILE_HEIGHT;
	bins.resize((size_t)tiles_x * tiles_y);
	state_dirty = true;   // the depth buffer decides the z mode
}

const raster_target *raster_get_target(void) { return target_set ? &target : nullptr; }

void raster_set_state(const raster_state *s)
{
	validate(s->z_compare, NUM_RASTER_COMPARES, "z compare");
	validate(s->blend, NUM_RASTER_BLENDS, "blend");
	validate(s->shade, NUM_RASTER_SHADES, "shade");
	validate(s->cull, NUM_RASTER_CULLS, "cull");
	validate(s->colour_op, NUM_RASTER_TEXTURE_OPS, "colour op");
	validate(s->alpha_op, NUM_RASTER_TEXTURE_OPS, "alpha op");
	validate(s->address_u, NUM_RASTER_ADDRESSES, "address u");
	validate(s->address_v, NUM_RASTER_ADDRESSES, "address v");
	validate(s->mag_filter, NUM_RASTER_FILTERS, "mag filter");
	validate(s->min_filter, NUM_RASTER_FILTERS, "min filter");
	validate(s->mip_filter, NUM_RASTER_MIP_FILTERS, "mip filter");
	validate(s->z_enable, 2, "z enable");
	validate(s->z_write, 2, "z write");
	validate(s->specular_enable, 2, "specular enable");
	validate(s->fog_enable, 2, "fog enable");
	validate(s->dither_enable, 2, "dither enable");
	if (std::memcmp(s, &current_state, sizeof current_state) != 0)
	{
		current_state = *s;
		state_dirty = true;
	}
}

const raster_state *raster_get_state(void) { return &current_state; }

void raster_draw_indexed_triangles(const raster_vertex *vertices, int vertex_count, const std::uint16_t *indices, int index_count)
{
	require_target();
	for (int i = 0; i + 2 < index_count; i += 3)
	{
		if (indices[i] >= vertex_count || indices[i + 1] >= vertex_count || indices[i + 2] >= vertex_count)
			report_fatal_error("RASTER: triangle index out of range (%d vertices)", vertex_count);
		add_triangle(vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]);
	}
}

void raster_draw_triangle_fan(const raster_vertex *vertices, int vertex_count)
{
	require_target();
	for (int i = 1; i + 1 < vertex_count; i++)
		add_triangle(vertices[0], vertices[i], vertices[i + 1]);
}

void raster_draw_indexed_lines(const raster_vertex *vertices, int vertex_count, const std::uint16_t *indices, int index_count)
{
	require_target();
	for (int i = 0; i + 1 < index_count; i += 2)
	{
		if (indices[i] >= vertex_count || indices[i + 1] >= vertex_count)
			report_fatal_error("RASTER: line index out of range (%d vertices)", vertex_count);
		add_line(vertices[indices[i]], vertices[indices[i + 1]]);
	}
}

void raster_draw_lines(const raster_vertex *vertices, int vertex_count)
{
	require_target();
	for (int i = 0; i + 1 < vertex_count; i += 2)
		add_line(vertices[i], vertices[i + 1]);
}

void raster_draw_points(const raster_vertex *vertices, int vertex_count)
{
	require_target();
	for (int i = 0; i < vertex_count; i++)
		add_point(vertices[i]);
}

void raster_clear(bool clear_colour, std::uint16_t colour565, bool clear_depth, std::uint16_t depth)
{
	require_target();
	primitive p;
	p.kind = PRIMITIVE_CLEAR;
	p.sx[0] = clear_colour;
	p.sx[1] = clear_depth;
	p.sy[0] = colour565;
	p.sy[1] = depth;
	p.block = current_block();
	primitives.push_back(p);
	bin_rectangle((std::uint32_t)(primitives.size() - 1), 0, 0, target.width - 1, target.height - 1);
}

void raster_finish(void)
{
	if (primitives.empty())
		return;
	statistics.finishes++;
	setups.resize(primitives.size());
	raster_parallel_for((int)((primitives.size() + 255) / 256), setup_chunk, nullptr);
	raster_parallel_for(tiles_x * tiles_y, draw_tile, nullptr);
	primitives.clear();
	for (auto &b : bins)
		b.clear();
	// The current state stays; its block is made again for the next primitive.
	blocks.clear();
	state_dirty = true;
}

const raster_statistics *raster_get_statistics(void) { return &statistics; }
