// The rasterizer's frame: primitives are recorded with their state, set up and binned
// into tiles on the workers while recording goes on, and drawn tile by tile. A tile draws its primitives in submission
// order and owns its pixels, so the picture never depends on the worker count.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <climits>
#include <cstddef>
#include <cstring>

#include <immintrin.h>

#include "engine/platform/raster/raster_internal.h"
#include "engine/platform/platform.h"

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
	PRIMITIVE_TRIANGLE = RASTER_KIND_TRIANGLE,
	PRIMITIVE_LINE,
	PRIMITIVE_POINT,
	PRIMITIVE_CLEAR,
};

// A primitive's vertices are in the frame's vertex store (see below), copied from the
// caller's buffer: it may change as soon as a draw call returns.
struct primitive
{
	// Left unset: zeroing a record per triangle costs more than filling it.
	primitive() {}

	std::uint32_t vertex[3];   // in the store; a clear: its flags and values
	std::uint32_t block;
	// The tiles it touches, inclusive; empty when the first passes the last.
	std::uint16_t tile_x0, tile_y0, tile_x1, tile_y1;
	primitive_kind kind;
};

// Vertices beyond this are garbage from upstream, not geometry: the primitive is dropped.
constexpr float coordinate_limit = 16384.0f;

raster_target target{};
bool target_set = false;
int tiles_x = 0, tiles_y = 0;
// A tile is RASTER_TILE_WIDTH columns by tile_rows rows, chosen at the start of a frame:
// fewer rows where a target has too few tiles to keep every worker busy to the end.
int tile_rows = RASTER_TILE_HEIGHT;
int tile_row_shift = 7;
// The rows are chosen once a frame, when its first primitive needs them.
bool tiles_chosen = false;
int forced_tile_rows = 0;

raster_state current_state{};
bool state_dirty = true;

// Primitives are recorded a chunk of submissions at a time. A full chunk goes to the
// workers at once, which set its triangles up and bin it while the caller records the
// next. A chunk lists its primitives tile by tile, entries[offsets[t]] up to
// entries[offsets[t + 1]], and a tile reads the chunks in order, so it still draws in
// submission order. A chunk holds the state blocks of its primitives (the state in force
// gets a block again in each chunk), and chunks are made once and kept: workers read
// them while the caller fills the next one.
constexpr int chunk_size = 256;
constexpr int max_chunks = 2048;   // a frame with more primitives is drawn in parts
struct chunk
{
	int count = 0;
	int small = 0;   // triangles of at most 8 rows, counted by set-up
	// The frame part whose set-up and bins the chunk holds, stored once they are written:
	// with several workers tiles are drawn while the last chunks are still set up.
	std::atomic<std::uint32_t> ready{0};
	std::vector<raster_state_block> blocks;
	std::vector<std::uint32_t> offsets;
	std::vector<std::uint16_t> entries;
	primitive primitives[chunk_size];
	// The records, each at the size its kind takes, and where each starts (one more for
	// the last one's end). Room for the largest of every one, and for a span's reads past
	// the last one's end.
	std::uint16_t places[chunk_size + 1];
	alignas(64) unsigned char records[(chunk_size + 1) * RASTER_MAX_RECORD];
};
static_assert((chunk_size + 1) * RASTER_MAX_RECORD / RASTER_RECORD_ALIGN <= 65535, "record places fit 16 bits");

raster_records records_of(const chunk &c)
{
	return raster_records{c.records, c.places};
}
std::unique_ptr<chunk> chunks[max_chunks];

// Calls are recorded in parts that fit the store and the record at once.
constexpr int part_vertices = 1 << 16;
constexpr int part_indices = 3 * (part_vertices / 3);

// A vertex's position snapped to subpixels, kept beside it in the store: a triangle's
// record holds only the places of its corners.
struct snapped_point
{
	std::int32_t x, y;
};

// The frame's vertices, each copied once per draw call that uses it (triangles of an
// indexed mesh share theirs) with its snapped position, in one allocation made once and
// kept (pages never written are never touched): workers read it while the caller adds
// more. Room for three vertices a primitive of a whole record, and a call's worth more; a
// fuller store ends the frame's part like the record does.
constexpr std::uint32_t store_capacity = 3 * chunk_size * max_chunks + part_vertices;
// The pointers are read by the workers' set-up for every vertex, so they keep a line of
// their own: a line shared with the top, which the caller moves at every vertex it stores,
// would go back and forth between the cores all through the recording.
struct alignas(64) vertex_store
{
	std::unique_ptr<raster_vertex[]> vertices;
	std::unique_ptr<snapped_point[]> points;
};
vertex_store store;
alignas(64) std::uint32_t store_top = 0;
// Each chunk's tile starts (its offsets), stored by its set-up: a tile reads them from
// every chunk, and through the chunks each read would wait on another.
const std::uint32_t *chunk_offsets[max_chunks];
int chunk_count = 0;         // chunks of this frame; the last one is being filled
// What the workers read at every item and chunk, on a line of its own: the caller writes
// the words around it (the state, the chunk being filled) all through the recording.
struct alignas(64) frame_words
{
	// The frame part being recorded, never 0 (a chunk not yet set up holds an older one).
	std::uint32_t part = 1;
};
frame_words frame;

// The items of a part's job, in the order the caller makes them: a chunk's set-up, an
// early pass's share, and at the finish one item a thread that draws the tiles. Each is
// written before it is made available, and read only by the thread that claims it.
enum frame_item_kind : std::uint8_t
{
	ITEM_SETUP,
	ITEM_EARLY_PASS,
	ITEM_TILES,
};
struct frame_item_entry
{
	frame_item_kind kind;
	int value;   // the chunk, or the early pass
};

// With several workers the tiles are drawn part way while the caller still records: every
// chunks_a_pass chunks an early pass draws each tile's primitives of the chunks up to
// then, the workers sharing its tiles, and the finish draws the rest. A tile still draws
// its primitives in submission order, a range of chunks after the other: the pixels are
// the same. A tile's progress is the chunks it has drawn, twice, plus one while a thread
// draws it: a tile another thread holds is left to the next pass or the finish.
constexpr int chunks_a_pass = 16;
constexpr int max_early_passes = max_chunks / chunks_a_pass;
struct alignas(64) early_pass
{
	std::atomic<int> next_tile{0};
	std::atomic<int> items_left{0};   // the pass's items not yet ended
	int chunks = 0;   // drawn up to this chunk
};
early_pass early_passes[max_early_passes];
int early_pass_count = 0;
// Each thread first draws, in a pass, the tiles it drew in the frame before (their pixels
// are in its caches): thread k's are early_tiles[early_starts[k]] up to
// early_tiles[early_starts[k + 1]], made when the frame's first pass starts.
std::vector<int> early_tiles;
int early_starts[RASTER_MAX_WORKERS + 1];
std::unique_ptr<std::atomic<std::uint32_t>[]> tile_progress;
size_t tile_progress_size = 0;
std::atomic<std::uint64_t> tiles_drawn_early{0};
// Room for every item a part can make, so that the table never moves under a worker.
frame_item_entry items[max_chunks + max_early_passes * (RASTER_MAX_WORKERS - 1) + RASTER_MAX_WORKERS];
int item_count = 0;
chunk *filling = nullptr;
// The busiest tiles first, so that no worker starts a long one last. With several workers
// the order is the last part's, since tiles start before every chunk is binned.
std::vector<int> tile_order;
// The entries of each tile in the frame, counted as it is drawn (by the chunks' set-up
// the workers would share the counts' lines, a chunk's many tiles at a time).
std::vector<std::uint32_t> tile_load;
std::vector<int> tile_scratch;

// With several workers each thread first draws the tiles it drew in the last frame, whose
// pixels are still in its caches (a tile drawn by another thread than the frame before
// fetches all of them from another core's caches or memory); a thread with none left takes
// tiles from the ends of the others' lists. Thread k's tiles are owned_tiles[starts[k]] up
// to owned_tiles[starts[k + 1]]; its list's next tile and end are claimed in one word.
constexpr std::uint8_t no_owner = 0xFF;
std::vector<std::uint8_t> tile_owner;   // the thread that drew each tile last
std::vector<int> owned_tiles;
int owned_starts[RASTER_MAX_WORKERS + 1];
struct alignas(64) owned_list
{
	std::atomic<std::uint64_t> range{0};   // the next tile to draw, and the end above it
};
owned_list owned_lists[RASTER_MAX_WORKERS];
// A list is in the busiest-first order, and reversed every other frame: a thread then
// starts with the tiles it drew last, still in its nearest caches, instead of those pushed
// out of them since.
bool tiles_reversed = false;
raster_statistics statistics{};
// Tests: every triangle drawn alone (see raster_draw_triangles_alone).
bool triangles_alone = false;

void validate(int value, int count, const char *what)
{
	if (value < 0 || value >= count)
		platform_report_fatal("RASTER: unsupported %s value %d", what, value);
}

// A new block for the state in force; the old ones stay for primitives recorded with them.
std::uint32_t make_block(void)
{
	raster_state_block b{};
	b.state = current_state;
	const raster_state &s = current_state;
	bool stage_on = s.colour_op != RASTER_TEXTURE_OP_DISABLE && s.texture != nullptr;
	if (stage_on && !s.texture->expanded)
		raster_expand_texture(s.texture);
	b.texture_colour = stage_on && s.colour_op == RASTER_TEXTURE_OP_MODULATE;
	b.texture_alpha = stage_on && s.alpha_op == RASTER_TEXTURE_OP_MODULATE;
	if (!s.z_enable || !target.depth)
		b.z_mode = 0;
	else
		b.z_mode = s.z_compare == RASTER_COMPARE_LESS ? 1 : s.z_compare == RASTER_COMPARE_LESSEQUAL ? 2 : 3;
	b.z_write = b.z_mode != 0 && s.z_write;
	const raster_span_functions spans = raster_select_span_functions(b);
	b.span = spans.span;
	b.affine_run = spans.affine_run;
	b.setup = raster_select_setup_function(b);
	filling->blocks.push_back(b);
	state_dirty = false;
	return (std::uint32_t)(filling->blocks.size() - 1);
}

inline std::uint32_t current_block(void)
{
	return state_dirty ? make_block() : (std::uint32_t)(filling->blocks.size() - 1);
}

void frame_item(void *, int index);

// The tile rows of a frame. Tall tiles cost the least (a primitive is met once a tile);
// short ones share a small target's rows out among the workers.
void choose_tiles(void)
{
	int rows = forced_tile_rows;
	if (!rows)
	{
		// About 32 tiles a worker: the last tiles to finish are short, and the workers
		// end together. Below 32 rows a tile's fixed costs outweigh that.
		rows = RASTER_TILE_HEIGHT;
		const int workers = raster_get_worker_count();
		while (workers > 1 && rows > 32 && tiles_x * ((target.height + rows - 1) / rows) < workers * 32)
			rows /= 2;
	}
	// Other tiles have no owner yet.
	if (rows != tile_rows || (size_t)tiles_x * ((target.height + rows - 1) / rows) != tile_owner.size())
		tile_owner.assign((size_t)tiles_x * ((target.height + rows - 1) / rows), no_owner);
	tile_rows = rows;
	tile_row_shift = __builtin_ctz((unsigned)rows);
	tiles_y = (target.height + rows - 1) >> tile_row_shift;
	tile_load.assign((size_t)tiles_x * tiles_y, 0);
	// No job is open: the workers have let go of every tile.
	if (tile_progress_size < tile_load.size())
	{
		tile_progress.reset(new std::atomic<std::uint32_t>[tile_load.size()]);
		tile_progress_size = tile_load.size();
	}
	for (size_t t = 0; t < tile_load.size(); t++)
		tile_progress[t].store(0, std::memory_order_relaxed);
	tiles_chosen = true;
}

void setup_chunk(void *, int index);
void draw_chunks_now(void);

// The tiles in the order given (the tiles' own order when null) grouped by the thread
// that owns them, each group in that order: thread k's are tiles[starts[k]] up to
// tiles[starts[k + 1]]. Tiles no present thread owns are left out.
void group_tiles_by_owner(const int *order, int workers, std::vector<int> &tiles, int *starts)
{
	const int tile_count = tiles_x * tiles_y;
	int counts[RASTER_MAX_WORKERS + 1] = {};
	for (int i = 0; i < tile_count; i++)
	{
		const std::uint8_t owner = tile_owner[(size_t)(order ? order[i] : i)];
		if (owner < workers)
			counts[owner + 1]++;
	}
	starts[0] = 0;
	for (int k = 0; k < workers; k++)
		starts[k + 1] = starts[k] + counts[k + 1];
	tiles.resize((size_t)starts[workers]);
	int fill[RASTER_MAX_WORKERS];
	std::copy(starts, starts + workers, fill);
	for (int i = 0; i < tile_count; i++)
	{
		const int t = order ? order[i] : i;
		if (tile_owner[(size_t)t] < workers)
			tiles[(size_t)fill[tile_owner[(size_t)t]]++] = t;
	}
}

void add_item(frame_item_kind kind, int value)
{
	items[item_count++] = frame_item_entry{kind, value};
}

// One thread: the chunks whose set-up is done, each as soon as it is full, while its
// primitives and vertices are still in the caches.
int chunks_set_up = 0;
// Chunks drawn before the finish this frame (one thread).
bool drawn_early = false;
// One thread: chunks of small triangles drawn together, tile by tile, once this many are
// full, while their records are still in the caches. Larger triangles wait for the finish:
// drawn a few chunks at a time they would fetch a tile's pixels again for each few.
constexpr int chunks_drawn_together = 8;
// Every chunk not yet drawn is mostly of small triangles.
bool small_so_far = true;

// One thread: the chunk filled last set up now, and whether its triangles are mostly
// small (of at most 8 rows).
void setup_last_chunk(void)
{
	const chunk &c = *chunks[chunks_set_up];
	setup_chunk(nullptr, chunks_set_up++);
	small_so_far &= c.small * 4 >= c.count * 3;
}

// The full chunks go to the workers and an empty one is filled next.
void start_chunk(void)
{
	if (chunks_set_up < chunk_count && raster_get_worker_count() == 1)
	{
		setup_last_chunk();
		if (chunk_count == chunks_drawn_together && small_so_far)
			draw_chunks_now();
	}
	if (chunk_count == max_chunks)
		raster_finish();
	if (chunk_count == 0)
	{
		if (!tiles_chosen)
			choose_tiles();
		item_count = 0;
		early_pass_count = 0;
		raster_open_job(frame_item, nullptr);
	}
	else
	{
		add_item(ITEM_SETUP, chunk_count - 1);
		const int workers = raster_get_worker_count();
		// A pass starts once the last one has ended: passes queued behind a busy pass would
		// only split the tiles' drawing into more parts (each part fetches the tile again).
		const int last = early_pass_count ? early_passes[early_pass_count - 1].chunks : 0;
		if (workers > 1 && chunk_count - last >= chunks_a_pass && early_pass_count < max_early_passes &&
			(early_pass_count == 0 || early_passes[early_pass_count - 1].items_left.load(std::memory_order_relaxed) == 0))
		{
			// each thread's tiles of the frame before, while no thread draws (the owners
			// change only in the finish)
			if (early_pass_count == 0)
				group_tiles_by_owner(nullptr, workers, early_tiles, early_starts);
			early_pass &e = early_passes[early_pass_count];
			e.next_tile.store(0, std::memory_order_relaxed);
			e.items_left.store(workers - 1, std::memory_order_relaxed);
			e.chunks = chunk_count;
			// The caller records on: the other threads share the pass.
			for (int k = 1; k < workers; k++)
				add_item(ITEM_EARLY_PASS, early_pass_count);
			early_pass_count++;
		}
		raster_make_available(item_count);
	}
	if (!chunks[chunk_count])
		chunks[chunk_count].reset(new chunk);   // not value-initialised: its records are written before use
	filling = chunks[chunk_count++].get();
	filling->count = 0;
	filling->blocks.clear();
	state_dirty = true;
}

// A record for the next primitive, written by the caller; set the block after it.
inline primitive &next_primitive(void)
{
	if (!filling || filling->count == chunk_size)
		start_chunk();
	return filling->primitives[filling->count++];
}

void require_target(void)
{
	if (!target_set)
		platform_report_fatal("RASTER: drawing without a render target");
}

bool usable(const raster_vertex &v)
{
	return std::isfinite(v.x) && std::isfinite(v.y) && std::fabs(v.x) < coordinate_limit && std::fabs(v.y) < coordinate_limit;
}

// The primitives recorded before the frame's part ends.
inline int record_room(void)
{
	return (max_chunks - chunk_count) * chunk_size + (filling ? chunk_size - filling->count : 0);
}

inline const raster_vertex &stored(std::uint32_t i)
{
	return store.vertices[i];
}

// A vertex alone to the store, which has room for it; its snapped position is left unset
// where no triangle uses it.
inline std::uint32_t store_vertex(const raster_vertex &v, snapped_point point = {})
{
	store.vertices[store_top] = v;
	store.points[store_top] = point;
	return store_top++;
}

// The tiles of inclusive pixel bounds clipped to the target.
void set_tiles(primitive &p, int x0, int y0, int x1, int y1)
{
	x0 = std::max(x0, 0);
	y0 = std::max(y0, 0);
	x1 = std::min(x1, target.width - 1);
	y1 = std::min(y1, target.height - 1);
	if (x0 > x1 || y0 > y1)
	{
		p.tile_x0 = p.tile_y0 = 1;
		p.tile_x1 = p.tile_y1 = 0;
		return;
	}
	p.tile_x0 = (std::uint16_t)(x0 / RASTER_TILE_WIDTH);
	p.tile_y0 = (std::uint16_t)(y0 >> tile_row_shift);
	p.tile_x1 = (std::uint16_t)(x1 / RASTER_TILE_WIDTH);
	p.tile_y1 = (std::uint16_t)(y1 >> tile_row_shift);
}

typedef float float4 __attribute__((vector_size(16)));
typedef std::int32_t int4 __attribute__((vector_size(16)));

// floor(f * 16 + 0.5) of each lane, for values inside the coordinate range.
inline int4 snap(float4 f)
{
	const float4 t = f * (float)RASTER_SUBPIXEL + 0.5f;
	const int4 i = __builtin_convertvector(t, int4);
	return i + (int4)(__builtin_convertvector(i, float4) > t);
}

// The lanes inside the coordinate range, which NaN and infinities never are.
inline int4 inside(float4 xs, float4 ys)
{
	const int4 magnitude = int4{} + 0x7FFFFFFF;
	return ((float4)((int4)xs & magnitude) < coordinate_limit) & ((float4)((int4)ys & magnitude) < coordinate_limit);
}

// A snapped x of a vertex outside the coordinate range: below every other, so that the
// smallest x of a triangle tells whether it has one.
constexpr std::int32_t unusable = -(1 << 30);

// Four vertices' positions snapped into points; a position outside the coordinate range
// snaps to an x of unusable.
inline void snap_four(float4 xs, float4 ys, snapped_point *points)
{
	const int4 in = inside(xs, ys);
	// Lanes outside snap a zero instead: converting NaN is undefined.
	const int4 ix = snap((float4)((int4)xs & in)), iy = snap((float4)((int4)ys & in));
	const __m128i x = (__m128i)((ix & in) | (unusable & ~in)), y = (__m128i)iy;
	_mm_storeu_si128((__m128i *)points, _mm_unpacklo_epi32(x, y));
	_mm_storeu_si128((__m128i *)(points + 2), _mm_unpackhi_epi32(x, y));
}

// Copies vertices to the store with their snapped positions, four at a time while they
// are at hand; the store has room for them. Returns the first one's place.
std::uint32_t store_vertices(const raster_vertex *v, std::uint32_t count)
{
	const std::uint32_t first = store_top;
	raster_vertex *to = &store.vertices[first];
	snapped_point *points = &store.points[first];
	std::uint32_t i = 0;
	for (; i + 4 <= count; i += 4)
	{
		std::memcpy(to + i, v + i, 4 * sizeof *v);
		snap_four(float4{v[i].x, v[i + 1].x, v[i + 2].x, v[i + 3].x}, float4{v[i].y, v[i + 1].y, v[i + 2].y, v[i + 3].y}, points + i);
	}
	if (i < count)
	{
		// The last group repeats its last vertex; only the points of its vertices are kept.
		const std::uint32_t n = count - i, k1 = i + (n > 1), k2 = i + (n > 2 ? 2 : n - 1);
		std::memcpy(to + i, v + i, n * sizeof *v);
		snapped_point group[4];
		snap_four(float4{v[i].x, v[k1].x, v[k2].x, v[k2].x}, float4{v[i].y, v[k1].y, v[k2].y, v[k2].y}, group);
		std::memcpy(points + i, group, n * sizeof *points);
	}
	store_top += count;
	return first;
}

// What a call's triangles are tested and binned against, read once a call, in the lanes
// the tests use.
struct call_limits
{
	__m128 low;      // the pixel bounds' lowest: 0, 0, and none for the last ones
	__m128 high;     // and highest: none for the first ones, the target's last column and row
	__m128i shift;   // the tile rows' shift
	// Twice a triangle's area is culled at or below 0, with its sign where counter-clockwise
	// ones are culled, without it otherwise: the sign's bit kept or cleared.
	__m128d area_bits;
};

inline call_limits limits_of_call(void)
{
	// The frame's rows first: the worker count or the forced rows may have changed since the
	// last frame.
	if (!tiles_chosen)
		choose_tiles();
	return {_mm_setr_ps(0.0f, 0.0f, -HUGE_VALF, -HUGE_VALF), _mm_setr_ps(HUGE_VALF, HUGE_VALF, (float)(target.width - 1), (float)(target.height - 1)),
		_mm_cvtsi32_si128(tile_row_shift), _mm_castsi128_pd(_mm_set1_epi64x(current_state.cull == RASTER_CULL_CCW ? -1 : INT64_MAX))};
}

// The tiles a triangle touches from its snapped corners, as a record keeps them (first
// column and row, last column and row, 16 bits each); false where it is culled (counted)
// or draws nothing on the target. The corners' x and y go through the same lanes; their
// bounds in floats, exact for them and the pixels (SSE2 has no 32-bit minimum).
inline __attribute__((always_inline)) bool triangle_tiles(const call_limits &limits, const snapped_point *a, const snapped_point *b, const snapped_point *c, std::uint64_t &culled, std::uint64_t &tiles)
{
	const __m128i pa = _mm_loadl_epi64((const __m128i *)a), pb = _mm_loadl_epi64((const __m128i *)b), pc = _mm_loadl_epi64((const __m128i *)c);
	const __m128 fa = _mm_cvtepi32_ps(pa), fb = _mm_cvtepi32_ps(pb), fc = _mm_cvtepi32_ps(pc);
	const __m128 low = _mm_min_ps(_mm_min_ps(fa, fb), fc);
	// Twice the signed area, exact in doubles for corners inside the coordinate range (a
	// triangle with one outside is culled by its x): products below 2^38.
	const __m128d d1 = _mm_cvtepi32_pd(_mm_sub_epi32(pb, pa)), d2 = _mm_cvtepi32_pd(_mm_sub_epi32(pc, pa));
	const __m128d products = _mm_mul_pd(d1, _mm_shuffle_pd(d2, d2, 1));
	const __m128d area = _mm_and_pd(_mm_sub_sd(products, _mm_unpackhi_pd(products, products)), limits.area_bits);
	// area > 0 is clockwise on the screen (y grows downward).
	if ((_mm_cvtss_f32(low) == (float)unusable) | (_mm_comile_sd(area, _mm_setzero_pd())))
	{
		culled++;
		return false;
	}
	const __m128 high = _mm_max_ps(_mm_max_ps(fa, fb), fc);
	// Pixels whose centres may be covered, clipped to the target: nothing is recorded for a
	// triangle that draws nothing there. (n + 15) >> 4 is n / 16 rounded up.
	__m128i bounds = _mm_srai_epi32(_mm_add_epi32(_mm_cvtps_epi32(_mm_movelh_ps(low, high)), _mm_set1_epi32(RASTER_SUBPIXEL - 1)), RASTER_SUBPIXEL_BITS);
	bounds = _mm_sub_epi32(bounds, _mm_setr_epi32(0, 0, 1, 1));
	bounds = _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(_mm_cvtepi32_ps(bounds), limits.low), limits.high));
	if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(bounds, _mm_shuffle_epi32(bounds, _MM_SHUFFLE(1, 0, 3, 2))))) & 3)
		return false;
	static_assert(RASTER_TILE_WIDTH == 128, "tile columns by shifts");
	const __m128i columns = _mm_setr_epi32(-1, 0, -1, 0);
	const __m128i t = _mm_or_si128(_mm_and_si128(columns, _mm_srai_epi32(bounds, 7)), _mm_andnot_si128(columns, _mm_sra_epi32(bounds, limits.shift)));
	tiles = (std::uint64_t)_mm_cvtsi128_si64(_mm_packs_epi32(t, t));
	return true;
}

// The store's vertices on one thread before it is filled again from its start.
constexpr std::uint32_t rewound_store = 1 << 14;

// Room for primitives recorded after their vertices are stored: the store and the record
// are made to hold them all first, so that neither ends the frame's part while they refer
// to the vertices stored.
void make_room(int primitives, int vertices)
{
	if (!store.vertices)
	{
		// Not cleared: written before use.
		store.vertices.reset(new raster_vertex[store_capacity]);
		store.points.reset(new snapped_point[store_capacity]);
	}
	if (record_room() < primitives || store_top + (std::uint32_t)vertices > store_capacity)
		raster_finish();
	else if (store_top > rewound_store && small_so_far && raster_get_worker_count() == 1)
	{
		// One thread: nothing but the chunks not yet drawn refers to the store; once they
		// are drawn the store is filled again from its start, still in the caches. The
		// chunk in hand is closed: the next primitive starts another.
		if (chunks_set_up < chunk_count)
		{
			setup_last_chunk();
			filling = nullptr;
		}
		if (!small_so_far)
			return;
		if (chunk_count > 0)
			draw_chunks_now();
		store_top = 0;
	}
}

inline void set_triangle_tiles(primitive &p, std::uint64_t tiles)
{
	static_assert(offsetof(primitive, tile_y1) == offsetof(primitive, tile_x0) + 6, "the tiles side by side");
	std::memcpy(&p.tile_x0, &tiles, sizeof tiles);
}

// Records the triangles of a call whose vertices are in the store already, at base plus
// their indices; the record has room for them. What is the same for all of them (the
// limits, the chunk's block and room) is found once a call and once a chunk.
void record_triangles(const std::uint16_t *indices, int index_count, std::uint32_t base)
{
	const call_limits limits = limits_of_call();
	const snapped_point *points = store.points.get();
	std::uint64_t culled = 0;
	primitive *p = nullptr, *end = nullptr;
	std::uint32_t block = 0;
	for (int i = 0; i < index_count; i += 3)
	{
		const std::uint32_t a = base + indices[i], b = base + indices[i + 1], c = base + indices[i + 2];
		std::uint64_t tiles;
		if (!triangle_tiles(limits, points + a, points + b, points + c, culled, tiles))
			continue;
		if (p == end)
		{
			// A chunk is made available to the workers only when full, with its count set.
			if (p)
				filling->count = chunk_size;
			if (!filling || filling->count == chunk_size)
				start_chunk();
			block = current_block();
			p = filling->primitives + filling->count;
			end = filling->primitives + chunk_size;
		}
		// Written in place: a record built on the stack and copied stalls on every load.
		p->vertex[0] = a;
		p->vertex[1] = b;
		p->vertex[2] = c;
		p->block = block;
		set_triangle_tiles(*p, tiles);
		p->kind = PRIMITIVE_TRIANGLE;
		p++;
	}
	if (p)
		filling->count = (int)(p - filling->primitives);
	statistics.triangles_culled += culled;
}

// A triangle on its own: its vertices are stored only when it is recorded.
void add_triangle(const raster_vertex &a, const raster_vertex &b, const raster_vertex &c)
{
	statistics.triangles_submitted++;
	snapped_point corners[4];
	snap_four(float4{a.x, b.x, c.x, c.x}, float4{a.y, b.y, c.y, c.y}, corners);
	std::uint64_t tiles, culled = 0;
	const bool drawn = triangle_tiles(limits_of_call(), corners, corners + 1, corners + 2, culled, tiles);
	statistics.triangles_culled += culled;
	if (!drawn)
		return;
	make_room(1, 3);
	const std::uint32_t first = store_vertex(a, corners[0]);
	store_vertex(b, corners[1]);
	store_vertex(c, corners[2]);
	primitive &p = next_primitive();
	p.kind = PRIMITIVE_TRIANGLE;
	p.block = current_block();
	p.vertex[0] = first;
	p.vertex[1] = first + 1;
	p.vertex[2] = first + 2;
	set_triangle_tiles(p, tiles);
}

int pixel_of(float f) { return (int)std::floor(f + 0.5f); }

void add_line(const raster_vertex &a, const raster_vertex &b)
{
	statistics.lines_submitted++;
	if (!usable(a) || !usable(b))
		return;
	make_room(1, 2);
	primitive &p = next_primitive();
	p.kind = PRIMITIVE_LINE;
	p.vertex[0] = store_vertex(a);
	p.vertex[1] = store_vertex(b);
	p.block = current_block();
	int x0 = pixel_of(a.x), x1 = pixel_of(b.x), y0 = pixel_of(a.y), y1 = pixel_of(b.y);
	set_tiles(p, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
}

void add_point(const raster_vertex &a)
{
	statistics.points_submitted++;
	if (!usable(a))
		return;
	make_room(1, 1);
	primitive &p = next_primitive();
	p.kind = PRIMITIVE_POINT;
	p.vertex[0] = store_vertex(a);
	p.block = current_block();
	int x = pixel_of(a.x), y = pixel_of(a.y);
	set_tiles(p, x, y, x, y);
}

// How far ahead set-up asks for the vertices it reads.
constexpr int prefetched_primitives = 8;

// Sets a chunk's triangles up and bins the chunk.
void setup_chunk(void *, int index)
{
	chunk &c = *chunks[index];
	const int count = c.count, columns = tiles_x, tile_count = columns * tiles_y;
	// Each tile's count, then the end of its entries, then (filled from the back) its start.
	c.offsets.assign((size_t)tile_count + 1, 0);
	std::uint32_t *offsets = c.offsets.data();
	const raster_state_block *blocks = c.blocks.data();
	// The tile of each primitive inside one, -1 for the others: found once for both passes.
	std::int32_t single[chunk_size];
	unsigned place = 0;   // in RASTER_RECORD_ALIGN bytes
	int small = 0;
	for (int i = 0; i < count; i++)
	{
		const primitive &p = c.primitives[i];
		if (i + prefetched_primitives < count && c.primitives[i + prefetched_primitives].kind == PRIMITIVE_TRIANGLE)
		{
			// The vertices of a later triangle: written long before by the caller, they come
			// from memory. (Their points, four times smaller, are found by the hardware.)
			const primitive &later = c.primitives[i + prefetched_primitives];
			for (int k = 0; k < 3; k++)
				_mm_prefetch((const char *)&store.vertices[later.vertex[k]], _MM_HINT_T0);
		}
		c.places[i] = (std::uint16_t)place;
		raster_triangle_setup &s = *reinterpret_cast<raster_triangle_setup *>(c.records + (size_t)place * RASTER_RECORD_ALIGN);
		s.kind = p.kind;
		s.block = p.block;
		unsigned bytes = RASTER_KIND_RECORD;
		if (p.kind == PRIMITIVE_TRIANGLE)
		{
			const raster_state_block &block = blocks[p.block];
			// The store's pointers read again after each call: kept in registers, they were
			// saved and restored around it.
			const raster_vertex v[3] = {stored(p.vertex[0]), stored(p.vertex[1]), stored(p.vertex[2])};
			const snapped_point &a = store.points[p.vertex[0]], &b = store.points[p.vertex[1]], &c = store.points[p.vertex[2]];
			const std::int32_t sx[3] = {a.x, b.x, c.x}, sy[3] = {a.y, b.y, c.y};
			bytes = (unsigned)block.setup(sx, sy, v, block, s);
			small += s.row_end - s.row_first <= 8;
		}
		place += bytes / RASTER_RECORD_ALIGN;
		if (p.tile_x0 == p.tile_x1 && p.tile_y0 == p.tile_y1)
		{
			const int t = p.tile_y0 * columns + p.tile_x0;
			single[i] = t;
			offsets[t]++;
		}
		else
		{
			single[i] = -1;
			for (int ty = p.tile_y0; ty <= p.tile_y1; ty++)
				for (int tx = p.tile_x0; tx <= p.tile_x1; tx++)
					offsets[ty * columns + tx]++;
		}
	}
	c.places[count] = (std::uint16_t)place;
	c.small = small;
	// Counts to ends.
	std::uint32_t total = 0;
	for (int t = 0; t < tile_count; t++)
	{
		total += offsets[t];
		offsets[t] = total;
	}
	offsets[tile_count] = total;
	if (c.entries.size() < total)
		c.entries.resize(total);
	// From the last primitive back, each tile's entries from its end: they are in order,
	// and each end moves back to the tile's start.
	std::uint16_t *entries = c.entries.data();
	for (int i = count - 1; i >= 0; i--)
	{
		if (single[i] >= 0)
		{
			entries[--offsets[single[i]]] = (std::uint16_t)i;
			continue;
		}
		const primitive &p = c.primitives[i];
		for (int ty = p.tile_y0; ty <= p.tile_y1; ty++)
			for (int tx = p.tile_x0; tx <= p.tile_x1; tx++)
				entries[--offsets[ty * columns + tx]] = (std::uint16_t)i;
	}
	chunk_offsets[index] = offsets;
	c.ready.store(frame.part, std::memory_order_release);
	c.ready.notify_all();
}

// ---- drawing a tile ----

// A perspective triangle (affine ones go to the block's affine runs).
void draw_triangle(const raster_tile_context &tile, const raster_state_block &block, const raster_triangle_setup &s)
{
	// The rows in this tile are gathered and drawn by one call.
	raster_row_extent rows[RASTER_TILE_HEIGHT];
	int y_first, y_end;
	if (raster_triangle_rows(tile, s, rows, y_first, y_end) >= 0)
		block.span(tile, block, s, y_first, y_end, rows);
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
	const raster_vertex &a = stored(p.vertex[0]), &b = stored(p.vertex[1]);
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

// Eight pixels a store: clears are a large part of a frame.
void fill_row(std::uint16_t *row, int n, std::uint16_t value)
{
	typedef std::uint16_t eight_pixels __attribute__((vector_size(16)));
	const eight_pixels eight = eight_pixels{} + value;
	int i = 0;
	for (; i + 8 <= n; i += 8)
		std::memcpy(row + i, &eight, sizeof eight);
	for (; i < n; i++)
		row[i] = value;
}

// The rows of a tile a clear fills; the rows some way ahead are asked for early, since a
// frame's first touch of its target misses the caches row after row.
void clear_rows(void *buffer, std::ptrdiff_t pitch, const raster_tile_context &tile, std::uint16_t value)
{
	constexpr int ahead = 8;
	const int bytes = (tile.x1 - tile.x0) * 2;
	for (int y = tile.y0; y < tile.y1; y++)
	{
		auto *row = (std::uint16_t *)((char *)buffer + (size_t)y * pitch) + tile.x0;
		if (y + ahead < tile.y1)
			for (int b = 0; b < bytes; b += 64)
				__builtin_prefetch((char *)row + ahead * pitch + b, 1);
		fill_row(row, tile.x1 - tile.x0, value);
	}
}

void draw_clear(const raster_tile_context &tile, const primitive &p)
{
	// Flags in the first word, the colour and the depth in the others.
	if (p.vertex[0] & 1)
		clear_rows(target.colour, target.colour_pitch, tile, (std::uint16_t)p.vertex[1]);
	if ((p.vertex[0] & 2) && target.depth)
		clear_rows(target.depth, target.depth_pitch, tile, (std::uint16_t)p.vertex[2]);
}

// One primitive's pixels in a tile.
void draw_primitive(const raster_tile_context &tile, const chunk &c, int i)
{
	const raster_triangle_setup &s = raster_record(records_of(c), i);
	const raster_state_block &block = c.blocks[s.block];
	if (s.kind == PRIMITIVE_TRIANGLE)
	{
		if (s.affine)
		{
			// A run of one.
			const std::uint16_t entry = (std::uint16_t)i;
			block.affine_run(tile, block, records_of(c), &entry, 1);
		}
		else
			draw_triangle(tile, block, s);
		return;
	}
	const primitive &p = c.primitives[i];
	switch (p.kind)
	{
		case PRIMITIVE_TRIANGLE:
			break;
		case PRIMITIVE_LINE:
			draw_line(tile, block, p);
			break;
		case PRIMITIVE_POINT:
		{
			const raster_vertex &v = stored(p.vertex[0]);
			int x = pixel_of(v.x), y = pixel_of(v.y);
			raster_fragment f = fragment_at(v, v, 0.0f, v, false);
			raster_draw_fragment(tile, block, x, y, f);
			break;
		}
		case PRIMITIVE_CLEAR:
			draw_clear(tile, p);
			break;
	}
}

// Draws a tile's primitives of the chunks [first, end).
void draw_tile(int index, int first, int end_chunk)
{
	raster_tile_context tile;
	tile.target = &target;
	tile.x0 = (index % tiles_x) * RASTER_TILE_WIDTH;
	tile.y0 = (index / tiles_x) << tile_row_shift;
	tile.x1 = std::min(tile.x0 + RASTER_TILE_WIDTH, target.width);
	tile.y1 = std::min(tile.y0 + tile_rows, target.height);
	// A frame of many small triangles has a thousand chunks or more, and most hold nothing
	// for this tile: their starts are asked for some chunks ahead, as the loop would
	// otherwise wait for each in turn. With several workers the last chunks may still be
	// set up: a tile waits for each chunk it reaches, not for all of them.
	const std::uint32_t part = frame.part;
	auto ready = [&](int n) { return chunks[n]->ready.load(std::memory_order_acquire) == part; };
	constexpr int ahead = 16;
	for (int n = first; n < std::min(first + ahead, end_chunk); n++)
		if (ready(n))
			__builtin_prefetch(chunk_offsets[n] + index);
	std::uint32_t load = 0;
	for (int n = first; n < end_chunk; n++)
	{
		if (n + ahead < end_chunk && ready(n + ahead))
			__builtin_prefetch(chunk_offsets[n + ahead] + index);
		// A chunk is set up in microseconds, unless its thread lost its core: then this
		// one sleeps and leaves its core to it.
		for (int round = 0;; round++)
		{
			const std::uint32_t seen = chunks[n]->ready.load(std::memory_order_acquire);
			if (seen == part)
				break;
			if (round < 2048)
				_mm_pause();
			else
				chunks[n]->ready.wait(seen, std::memory_order_acquire);
		}
		std::uint32_t k = chunk_offsets[n][index];
		const std::uint32_t end = chunk_offsets[n][index + 1];
		if (k == end)
			continue;
		load += end - k;
		const chunk &c = *chunks[n];
		const raster_records records = records_of(c);
		while (k < end)
		{
			// The records were written by set-up a while ago, most of them out of the caches.
			if (k + 4 < end)
				raster_prefetch_record(records, c.entries[k + 4]);
			const raster_triangle_setup &s = raster_record(records, c.entries[k]);
			// Affine triangles go in runs of the same block (the run prefetches ahead there).
			if (s.kind == PRIMITIVE_TRIANGLE && s.affine && !triangles_alone)
			{
				k += (std::uint32_t)c.blocks[s.block].affine_run(tile, c.blocks[s.block], records, c.entries.data() + k, (int)(end - k));
				continue;
			}
			draw_primitive(tile, c, c.entries[k]);
			k++;
		}
	}
	tile_load[(size_t)index] += load;
}

// A thread's share of an early pass: the tiles no other thread holds, each up to the
// pass's chunk.
void draw_early_pass(int pass)
{
	early_pass &e = early_passes[pass];
	const int tile_count = tiles_x * tiles_y;
	const std::uint32_t upto = (std::uint32_t)e.chunks;
	const int me = raster_thread_index();
	int own = early_starts[me];
	for (;;)
	{
		int t;
		if (own < early_starts[me + 1])
			t = early_tiles[(size_t)own++];
		else if ((t = e.next_tile.fetch_add(1, std::memory_order_relaxed)) >= tile_count)
			break;
		std::atomic<std::uint32_t> &progress = tile_progress[(size_t)t];
		std::uint32_t seen = progress.load(std::memory_order_acquire);
		if ((seen & 1) || (seen >> 1) >= upto || !progress.compare_exchange_strong(seen, seen | 1, std::memory_order_acquire))
			continue;
		draw_tile(t, (int)(seen >> 1), (int)upto);
		progress.store(upto << 1, std::memory_order_release);
		tiles_drawn_early.fetch_add(1, std::memory_order_relaxed);
		progress.notify_all();
	}
	e.items_left.fetch_sub(1, std::memory_order_relaxed);
}

// The finish's drawing of a tile: the chunks the early passes left. It holds the tile
// like a pass does, so that a pass's thread that starts late leaves it alone.
void finish_tile(int t)
{
	std::atomic<std::uint32_t> &progress = tile_progress[(size_t)t];
	std::uint32_t seen = progress.load(std::memory_order_acquire);
	for (int round = 0; (seen & 1) || !progress.compare_exchange_weak(seen, seen | 1, std::memory_order_acquire); round++)
	{
		if (!(seen & 1))
			continue;
		if (round < 2048)
			_mm_pause();
		else
			progress.wait(seen, std::memory_order_acquire);
		seen = progress.load(std::memory_order_acquire);
	}
	draw_tile(t, (int)(seen >> 1), chunk_count);
	progress.store((std::uint32_t)chunk_count << 1, std::memory_order_relaxed);
}

// One thread: the chunks recorded set up and drawn tile by tile now, and filled again
// from the first. Each tile still draws its primitives in submission order: the pixels
// are the same.
void draw_chunks_now(void)
{
	while (chunks_set_up < chunk_count)
		setup_chunk(nullptr, chunks_set_up++);
	const int tile_count = tiles_x * tiles_y;
	for (int t = 0; t < tile_count; t++)
		draw_tile(t, 0, chunk_count);
	chunk_count = chunks_set_up = 0;
	filling = nullptr;
	drawn_early = true;
	small_so_far = true;
}

// Each thread's list of tiles from the busiest-first order.
void share_tiles(int workers)
{
	const int tile_count = tiles_x * tiles_y;
	int next_new = 0;
	for (int i = 0; i < tile_count; i++)
	{
		std::uint8_t &owner = tile_owner[(size_t)tile_order[(size_t)i]];
		if (owner >= workers)
			owner = (std::uint8_t)(next_new++ % workers);
	}
	group_tiles_by_owner(tile_order.data(), workers, owned_tiles, owned_starts);
	tiles_reversed = !tiles_reversed;
	if (tiles_reversed)
		for (int k = 0; k < workers; k++)
			std::reverse(owned_tiles.begin() + owned_starts[k], owned_tiles.begin() + owned_starts[k + 1]);
	for (int k = 0; k < workers; k++)
		owned_lists[k].range.store((std::uint64_t)owned_starts[k + 1] << 32 | (std::uint32_t)owned_starts[k], std::memory_order_relaxed);
}

// The next tile of a list from its front (its owner) or its back (another thread); -1
// when it is empty.
int take_tile(int list, bool front)
{
	std::atomic<std::uint64_t> &range = owned_lists[list].range;
	std::uint64_t r = range.load(std::memory_order_relaxed);
	for (;;)
	{
		const std::uint32_t next = (std::uint32_t)r, end = (std::uint32_t)(r >> 32);
		if (next >= end)
			return -1;
		const std::uint64_t taken = front ? r + 1 : r - ((std::uint64_t)1 << 32);
		if (range.compare_exchange_weak(r, taken, std::memory_order_relaxed))
			return owned_tiles[(size_t)(front ? next : end - 1)];
	}
}

// A thread's part of the tile phase: its own tiles, then what the others have left.
void draw_owned_tiles(void *, int)
{
	const int workers = raster_get_worker_count();
	const int me = raster_thread_index();
	for (int t; (t = take_tile(me, true)) >= 0;)
		finish_tile(t);
	for (int k = 1; k < workers; k++)
	{
		const int other = (me + k) % workers;
		for (int t; (t = take_tile(other, false)) >= 0;)
		{
			finish_tile(t);
			tile_owner[(size_t)t] = (std::uint8_t)me;
		}
	}
}

// The items of a frame's job: its chunks' set-up, with several workers the early passes,
// then one item a thread that draws tiles (see raster_finish).
void frame_item(void *, int index)
{
	const frame_item_entry item = items[index];
	if (item.kind == ITEM_SETUP)
		setup_chunk(nullptr, item.value);
	else if (item.kind == ITEM_EARLY_PASS)
		draw_early_pass(item.value);
	else
		draw_owned_tiles(nullptr, index);
}

// The tiles with the most primitives first: a long tile started last would keep the
// others waiting. The pixels do not depend on the order.
void order_tiles(void)
{
	// Sorted a byte of the load at a time from the lowest, each pass keeping the order of
	// the one before (ties stay in tile order): a frame's loads differ in one or two bytes,
	// and the other passes are skipped.
	const int tile_count = tiles_x * tiles_y;
	tile_order.resize((size_t)tile_count);
	tile_scratch.resize((size_t)tile_count);
	int *order = tile_order.data(), *scratch = tile_scratch.data();
	const std::uint32_t *load = tile_load.data();
	std::uint32_t any = 0, all = ~0u;
	for (int t = 0; t < tile_count; t++)
	{
		order[t] = t;
		any |= load[t];
		all &= load[t];
	}
	int passes = 0;
	for (int shift = 0; shift < 32; shift += 8)
	{
		if ((((any ^ all) >> shift) & 255) == 0)
			continue;
		// The most loaded first: by 255 minus the byte.
		int starts[257] = {};
		for (int i = 0; i < tile_count; i++)
			starts[256 - (load[order[i]] >> shift & 255)]++;
		for (int d = 1; d < 257; d++)
			starts[d] += starts[d - 1];
		for (int i = 0; i < tile_count; i++)
			scratch[starts[255 - (load[order[i]] >> shift & 255)]++] = order[i];
		std::swap(order, scratch);
		passes++;
	}
	if (passes & 1)
		tile_order.swap(tile_scratch);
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
	choose_tiles();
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

void raster_forget_texture(const raster_texture *texture)
{
	// The state may outlive its texture (a clear after the last draw): it must not be read.
	if (current_state.texture == texture)
	{
		current_state.texture = nullptr;
		state_dirty = true;
	}
}

namespace
{
// Triangles of an indexed mesh whose vertices fit the store and the record at once.
void draw_indexed_part(const raster_vertex *vertices, int vertex_count, const std::uint16_t *indices, int index_count)
{
	// The range of the indices, eight at a time.
	typedef std::uint16_t eight_indices __attribute__((vector_size(16)));
	eight_indices low = eight_indices{} + 0xFFFF, high = eight_indices{};
	int i = 0;
	for (; i + 8 <= index_count; i += 8)
	{
		eight_indices x;
		std::memcpy(&x, indices + i, sizeof x);
		low = x < low ? x : low;
		high = x > high ? x : high;
	}
	int lowest = 0xFFFF, highest = 0;
	for (int k = 0; k < 8; k++)
	{
		lowest = std::min(lowest, (int)low[k]);
		highest = std::max(highest, (int)high[k]);
	}
	for (; i < index_count; i++)
	{
		lowest = std::min(lowest, (int)indices[i]);
		highest = std::max(highest, (int)indices[i]);
	}
	if (highest >= vertex_count)
		platform_report_fatal("RASTER: triangle index out of range (%d vertices)", vertex_count);
	const int used = highest - lowest + 1;
	// A few triangles of a large buffer: each stores its own vertices.
	if (used > index_count)
	{
		for (i = 0; i < index_count; i += 3)
			add_triangle(vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]);
		return;
	}
	statistics.triangles_submitted += (std::uint64_t)(index_count / 3);
	make_room(index_count / 3, used);
	const std::uint32_t first = store_vertices(vertices + lowest, (std::uint32_t)used);
	// The store's places are the indices moved by first - lowest (unsigned: it wraps back).
	record_triangles(indices, index_count, first - (std::uint32_t)lowest);
}

// A fan's corners as indices: 0, i, i + 1.
std::vector<std::uint16_t> fan_indices;
}

void raster_draw_indexed_triangles(const raster_vertex *vertices, int vertex_count, const std::uint16_t *indices, int index_count)
{
	require_target();
	for (int i = 0; i + 2 < index_count; i += part_indices)
		draw_indexed_part(vertices, vertex_count, indices + i, std::min(part_indices, index_count - i) / 3 * 3);
}

void raster_draw_triangle_fan(const raster_vertex *vertices, int vertex_count)
{
	require_target();
	if (vertex_count < 3)
		return;
	if (vertex_count > part_vertices)
	{
		for (int i = 1; i + 1 < vertex_count; i++)
			add_triangle(vertices[0], vertices[i], vertices[i + 1]);
		return;
	}
	statistics.triangles_submitted += (std::uint64_t)(vertex_count - 2);
	make_room(vertex_count - 2, vertex_count);
	const std::uint32_t first = store_vertices(vertices, (std::uint32_t)vertex_count);
	const size_t index_count = 3 * (size_t)(vertex_count - 2);
	if (fan_indices.size() < index_count)
		fan_indices.resize(index_count);
	for (int i = 1; i + 1 < vertex_count; i++)
	{
		fan_indices[3 * (size_t)i - 3] = 0;
		fan_indices[3 * (size_t)i - 2] = (std::uint16_t)i;
		fan_indices[3 * (size_t)i - 1] = (std::uint16_t)(i + 1);
	}
	record_triangles(fan_indices.data(), (int)index_count, first);
}

void raster_draw_indexed_lines(const raster_vertex *vertices, int vertex_count, const std::uint16_t *indices, int index_count)
{
	require_target();
	for (int i = 0; i + 1 < index_count; i += 2)
	{
		if (indices[i] >= vertex_count || indices[i + 1] >= vertex_count)
			platform_report_fatal("RASTER: line index out of range (%d vertices)", vertex_count);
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
	primitive &p = next_primitive();
	p.kind = PRIMITIVE_CLEAR;
	p.vertex[0] = (clear_colour ? 1u : 0u) | (clear_depth ? 2u : 0u);
	p.vertex[1] = colour565;
	p.vertex[2] = depth;
	p.block = current_block();
	set_tiles(p, 0, 0, target.width - 1, target.height - 1);
}

void raster_finish(void)
{
	// Vertices of culled triangles alone may be in the store. The next frame chooses its
	// tile rows again: the workers or the forced rows may change before it.
	store_top = 0;
	tiles_chosen = false;
	if (chunk_count == 0 && !drawn_early)
		return;
	drawn_early = false;
	statistics.finishes++;
	const auto started = std::chrono::steady_clock::now();
	const int tile_count = tiles_x * tiles_y;
	const int workers = raster_get_worker_count();
	if (workers == 1)
	{
		raster_close_job(0);
		draw_chunks_now();
		drawn_early = false;
	}
	else
	{
		// The chunks not yet set up (at least the last) are shared by the caller and the
		// workers, and each thread that finds none left goes on to the tiles, one item a
		// thread: each draws until every list is empty. Their order is the last part's
		// (the same tiles, most often), or the tiles' own; the next part's is made from
		// this one's loads.
		if (tile_order.size() != (size_t)tile_count)
		{
			tile_order.resize((size_t)tile_count);
			for (int t = 0; t < tile_count; t++)
				tile_order[(size_t)t] = t;
		}
		share_tiles(workers);
		add_item(ITEM_SETUP, chunk_count - 1);
		for (int k = 0; k < workers; k++)
			add_item(ITEM_TILES, k);
		raster_close_job(item_count);
		order_tiles();
	}
	frame.part = frame.part == UINT32_MAX ? 1 : frame.part + 1;
	chunk_count = 0;
	filling = nullptr;
	// The current state stays; its block is made again for the next primitive.
	statistics.tiles_drawn_early = tiles_drawn_early.load(std::memory_order_relaxed);
	statistics.finish_nanoseconds += (std::uint64_t)std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count();
	state_dirty = true;
}

const raster_statistics *raster_get_statistics(void) { return &statistics; }

void raster_draw_triangles_alone(bool alone)
{
	triangles_alone = alone;
}

void raster_set_tile_rows(int rows)
{
	if (rows && (rows < RASTER_MIN_TILE_HEIGHT || rows > RASTER_TILE_HEIGHT || (rows & (rows - 1))))
		platform_report_fatal("RASTER: %d rows a tile", rows);
	raster_finish();
	forced_tile_rows = rows;
}
