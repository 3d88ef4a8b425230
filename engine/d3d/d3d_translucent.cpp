// The translucent stores. Sorting happens while polygons are added, walking from the
// last insertion point, since successive faces of an object lie at similar depths.

#include <cstring>

#include "engine/d3d/d3d_translucent.h"
#include "engine/system/fatal.h"

// Gathers translucent polygons as screen vertices and draws them later, in two separate stores. In
// the sorted one a list is begun, filled, ended and then drawn from farthest to nearest; its lists
// share one vertex array and one polygon array until the buffers are reset. The unsorted one keeps
// the order of adding. Face functions convert clip vertices straight into the free end of a store
// and then add a record, the same two steps open to callers that write their own vertices. Both
// draw functions merge neighbours with equal states into one run, and polygons that do not fit are
// counted in translucent_drops.
translucent_drop_counts translucent_drops;

namespace
{
// The slack past the counted limit lets a caller write up to TRANSLUCENT_VERTEX_SLACK vertices at
// the free end before the add function checks for room, even when the store is full.
tl_vertex sorted_vertices[TRANSLUCENT_VERTICES + TRANSLUCENT_VERTEX_SLACK];
translucent_polygon sorted_polygons[TRANSLUCENT_POLYGONS];
translucent_polygon_list polygon_lists[TRANSLUCENT_POLYGON_LISTS];
int sorted_vertex_count, sorted_polygon_count, polygon_list_count;

// The list being filled.
translucent_polygon *open_farthest, *open_nearest, *open_cursor;
// Totals of the list begun last. They outlive its end, because discard_translucent_polygon_list
// subtracts them from the stores.
int open_polygons_added, open_vertices_added;
bool list_open;
bool open_list_dropped;       // no record was free: its polygons are refused
// Set once the last list's slot has been returned, so that ending an empty list and then
// discarding it does not lower the count twice.
bool last_list_given_back;

tl_vertex unsorted_vertices[UNSORTED_TRANSLUCENT_VERTICES + TRANSLUCENT_VERTEX_SLACK];
unsorted_translucent_polygon unsorted_polygons[UNSORTED_TRANSLUCENT_POLYGONS];
int unsorted_vertex_count, unsorted_polygon_count;

// For floats that are not negative, the bit patterns order as the values do: 0.25 is 0x3E800000
// and 0.5 is 0x3F000000. A negative key has the top bit set and sorts as nearer than every
// positive one.
std::uint32_t key_bits(float f)
{
	std::uint32_t u;
	std::memcpy(&u, &f, sizeof u);
	return u;
}

// Links the polygon into the open list, smallest key (farthest) first, walking from the polygon
// inserted before it. Keys 0.1, 0.5, 0.3: 0.5 is appended after 0.1 and becomes the cursor, then
// 0.3 walks back past 0.5 and stops at 0.1, giving 0.1, 0.3, 0.5.
void insert_translucent_polygon(translucent_polygon *p)
{
	std::uint32_t key = key_bits(p->depth_key);
	if (!open_farthest)
	{
		p->next = p->previous = nullptr;
		open_farthest = open_nearest = p;
	}
	else if (key < key_bits(open_cursor->depth_key))
	{
		translucent_polygon *t = open_cursor;
		while (t && key < key_bits(t->depth_key))
			t = t->previous;
		// `t` is now the nearest polygon whose key is not greater than the new one, so the new one
		// goes right after it; null means the new one is the farthest of all.
		if (t)
		{
			p->previous = t;
			p->next = t->next;
			if (t->next)
				t->next->previous = p;
			else
				open_nearest = p;
			t->next = p;
		}
		else
		{
			p->previous = nullptr;
			p->next = open_farthest;
			open_farthest->previous = p;
			open_farthest = p;
		}
	}
	else
	{
		translucent_polygon *t = open_cursor;
		while (t && key > key_bits(t->depth_key))
			t = t->next;
		// `t` is the first polygon whose key is not smaller. A key equal to the cursor's also ends
		// up here, so the newcomer is linked before the cursor and drawn earlier.
		if (t)
		{
			p->next = t;
			p->previous = t->previous;
			if (t->previous)
				t->previous->next = p;
			else
				open_farthest = p;
			t->previous = p;
		}
		else
		{
			p->next = nullptr;
			p->previous = open_nearest;
			open_nearest->next = p;
			open_nearest = p;
		}
	}
	open_cursor = p;
}

// The list must end in null; a closed ring would never finish.
int count_vertices(const clip_vertex *list)
{
	int n = 0;
	for (const clip_vertex *c = list; c; c = c->next)
		n++;
	return n;
}

void set_position(tl_vertex &t, const clip_vertex &c)
{
	t.x = c.screen_x;
	t.y = c.screen_y;
	t.rhw = c.q;
	// `q` grows as a point comes nearer, so z shrinks; the sort keys rely on the same direction.
	t.z = (float)(d3d_zbuffer_constant - c.q);
}

std::uint32_t grey(std::uint8_t v)
{
	return (std::uint32_t)v << 16 | (std::uint32_t)v << 8 | v;
}

// Tests the counted limit and not the slack, which only absorbs vertices written ahead of the
// check. Without an open list, or when no list record was free, nothing fits.
bool sorted_room(int n)
{
	return list_open && !open_list_dropped && n >= 2 && n <= TRANSLUCENT_VERTEX_SLACK &&
		sorted_vertex_count + n <= TRANSLUCENT_VERTICES && sorted_polygon_count < TRANSLUCENT_POLYGONS;
}

// Writes the face into the sorted store with the colours given by fill, keyed by mean q.
template <typename colours>
void add_face(const clip_vertex *list, int kind, system_texture *texture, int filter, int mip_filter, int address_u, int address_v,
	int specular_enable, int additive, bool line, colours fill)
{
	int n = count_vertices(list);
	// Only the first two vertices of a line are used, even if the chain goes on.
	if (line)
		n = 2;
	// Checked before writing, since a face longer than the slack would run past the array. The
	// same test in add_translucent_polygon then passes, so a face is not counted as dropped twice.
	if (!sorted_room(n))
	{
		translucent_drops.polygons++;
		return;
	}
	tl_vertex *v = get_translucent_polygon_vertices();
	float sum = 0.0f;
	int i = 0;
	for (const clip_vertex *c = list; c && i < n; c = c->next, i++)
	{
		set_position(v[i], *c);
		v[i].u = c->u;
		v[i].v = c->v;
		fill(v[i], *c);
		sum += c->q;
	}
	// The mean q places the whole polygon: vertices with q 0.2, 0.4 and 0.6 give a key of about
	// 0.4. A large polygon is thus ordered by its average depth, not vertex by vertex.
	float key = line ? (list->q + list->next->q) * 0.5f : sum * (1.0f / (float)n);
	add_translucent_polygon(n, key, kind, texture, filter, mip_filter, address_u, address_v, specular_enable, additive);
}

template <typename colours>
void add_unsorted_face(const clip_vertex *list, system_texture *texture, int filter, int mip_filter, int address_u, int address_v, int additive, colours fill)
{
	int n = count_vertices(list);
	// Same limits as add_unsorted_translucent_polygon, tested first because the loop below writes
	// into the array.
	if (n < 2 || n > TRANSLUCENT_VERTEX_SLACK || unsorted_vertex_count + n > UNSORTED_TRANSLUCENT_VERTICES ||
		unsorted_polygon_count >= UNSORTED_TRANSLUCENT_POLYGONS)
	{
		translucent_drops.unsorted_polygons++;
		return;
	}
	tl_vertex *v = get_unsorted_translucent_polygon_vertices();
	int i = 0;
	for (const clip_vertex *c = list; c; c = c->next, i++)
	{
		set_position(v[i], *c);
		v[i].u = c->u;
		v[i].v = c->v;
		fill(v[i], *c);
	}
	add_unsorted_translucent_polygon(n, texture, filter, mip_filter, address_u, address_v, additive);
}

void set_texture_states(system_texture *texture, int filter, int mip_filter, int address_u, int address_v)
{
	if (texture)
	{
		set_d3d_texture_unflushed(0, get_d3d_hardware_texture(texture));
		// Set each time because the untextured branch leaves this stage disabled.
		set_d3d_texture_stage_state_unflushed(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
		set_d3d_texture_stage_state_unflushed(0, D3DTSS_ADDRESSU, (std::uint32_t)address_u);
		set_d3d_texture_stage_state_unflushed(0, D3DTSS_ADDRESSV, (std::uint32_t)address_v);
		set_d3d_texture_stage_state_unflushed(0, D3DTSS_MAGFILTER, (std::uint32_t)filter);
		set_d3d_texture_stage_state_unflushed(0, D3DTSS_MINFILTER, (std::uint32_t)filter);
		set_d3d_texture_stage_state_unflushed(0, D3DTSS_MIPFILTER, (std::uint32_t)mip_filter);
	}
	else
	{
		// With the stage disabled, the polygon is drawn in its vertex colours alone.
		set_d3d_texture_stage_state_unflushed(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
		set_d3d_texture_unflushed(0, nullptr);
	}
}

// Must compare every state draw_translucent_polygon_list sets per polygon; one left out would let
// a polygon be drawn with its predecessor's value. `kind` is absent because drawing does not use
// it.
bool same_states(const translucent_polygon &a, const translucent_polygon &b)
{
	return a.texture == b.texture && a.filter == b.filter && a.mip_filter == b.mip_filter && a.address_u == b.address_u &&
		a.address_v == b.address_v && a.specular_enable == b.specular_enable && a.source_blend == b.source_blend &&
		a.destination_blend == b.destination_blend;
}

bool same_states(const unsorted_translucent_polygon &a, const unsorted_translucent_polygon &b)
{
	return a.texture == b.texture && a.filter == b.filter && a.mip_filter == b.mip_filter && a.address_u == b.address_u &&
		a.address_v == b.address_v && a.source_blend == b.source_blend && a.destination_blend == b.destination_blend;
}

// Polygons drawn one after another under the same states go to the device together, as
// one call of indexed triangles: the same triangles in the same order, without a call's
// work for each polygon.
constexpr int RUN_VERTICES = 1024;
tl_vertex run_vertices[RUN_VERTICES];
// A polygon of n vertices needs 3 * (n - 2) indices, fewer than 3 * n, so the indices cannot
// overflow while the vertices fit.
std::uint16_t run_indices[3 * RUN_VERTICES];
// Both are zero between draws, as each draw function finishes with draw_run.
int run_vertex_count, run_index_count;

// Sends the gathered triangles and empties the run; with nothing gathered it makes no device call.
void draw_run(void)
{
	if (run_index_count > 0)
		d3d_draw_indexed_triangles(run_vertices, run_vertex_count, run_indices, run_index_count);
	run_vertex_count = run_index_count = 0;
}

// Adds a polygon to the run as a triangle fan written out in indices, or draws it at once if it is
// a line or too large for the run.
void draw_vertices(const tl_vertex *v, int n)
{
	if (n == 2)
	{
		// The gathered triangles come earlier in the order, so they must be drawn before the line
		// blends over them.
		draw_run();
		d3d_draw_line_list(v, 2);
		return;
	}
	d3d_state.statistics.triangles += n - 2;
	if (n > RUN_VERTICES)
	{
		draw_run();
		d3d_draw_triangle_fan(v, n);
		return;
	}
	// With 1021 vertices gathered, a quad would make 1025, so the run is drawn first and the quad
	// starts a new one.
	if (run_vertex_count + n > RUN_VERTICES)
		draw_run();
	std::memcpy(run_vertices + run_vertex_count, v, (size_t)n * sizeof *v);
	// Indices count from the start of the run. Two quads give 0 1 2, 0 2 3 and then, with `first`
	// at 4, 4 5 6, 4 6 7.
	const std::uint16_t first = (std::uint16_t)run_vertex_count;
	for (int i = 1; i + 1 < n; i++)
	{
		run_indices[run_index_count++] = first;
		run_indices[run_index_count++] = (std::uint16_t)(first + i);
		run_indices[run_index_count++] = (std::uint16_t)(first + i + 1);
	}
	run_vertex_count += n;
}
}

// ---- sorted lists ----

void reset_translucent_polygon_buffers(void)
{
	// Lists handed out earlier become invalid: their polygons and vertices will be overwritten by
	// the next ones added.
	sorted_vertex_count = sorted_polygon_count = polygon_list_count = 0;
	open_farthest = open_nearest = open_cursor = nullptr;
	open_polygons_added = open_vertices_added = 0;
	list_open = false;
	open_list_dropped = false;
	last_list_given_back = false;
}

translucent_polygon_list *begin_translucent_polygon_list(void)
{
	// Only one list can be filled at a time; beginning another resets the links and totals of the
	// one before.
	open_farthest = open_nearest = open_cursor = nullptr;
	open_polygons_added = open_vertices_added = 0;
	list_open = true;
	last_list_given_back = false;
	if (polygon_list_count >= TRANSLUCENT_POLYGON_LISTS)
	{
		// Its polygons are refused and the caller gets no list to draw.
		translucent_drops.lists++;
		open_list_dropped = true;
		return nullptr;
	}
	open_list_dropped = false;
	translucent_polygon_list *list = &polygon_lists[polygon_list_count++];
	// A list drawn before it is ended therefore draws nothing.
	list->farthest = nullptr;
	return list;
}

// Returns 1 if the list holds something to draw. For an empty list it returns 0 and frees the
// slot, so the caller must not keep the pointer: the next list begun gets the same record.
int end_translucent_polygon_list(translucent_polygon_list *list)
{
	list_open = false;
	if (!list || open_list_dropped)
		return 0;
	if (open_polygons_added == 0)
	{
		polygon_list_count--;
		last_list_given_back = true;
		return 0;
	}
	list->farthest = open_farthest;
	return 1;
}

// Takes back the polygons and vertices of the list begun last and returns how many vertices that
// freed. It uses that list's totals, not the argument's contents, so it is right only for the last
// list, whose entries lie at the end of both stores.
int discard_translucent_polygon_list(translucent_polygon_list *list)
{
	if (!list)
		return 0;
	sorted_polygon_count -= open_polygons_added;
	sorted_vertex_count -= open_vertices_added;
	if (!last_list_given_back)
	{
		polygon_list_count--;
		last_list_given_back = true;
	}
	int given_back = open_vertices_added;
	// Cleared so that a second discard takes nothing more away.
	open_polygons_added = open_vertices_added = 0;
	return given_back;
}

void draw_translucent_polygon_list(translucent_polygon_list *list)
{
	if (!list)
		return;
	// Triangles and lines buffered earlier must reach the device before the translucent polygons
	// blend over them and before the states below change.
	flush_d3d_triangle_buffer();
	flush_d3d_line_buffer();
	set_d3d_render_state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
	const translucent_polygon *last = nullptr;
	for (translucent_polygon *p = list->farthest; p; p = p->next)
	{
		// Runs of polygons under the same states (a sprite's smoke, a trail) set them once:
		// setting the texture again would make the device hand the rasterizer its states anew.
		if (!last || !same_states(*p, *last))
		{
			// The gathered triangles belong to the old states and have to be drawn before these
			// are replaced.
			draw_run();
			set_d3d_render_state_unflushed(D3DRENDERSTATE_SPECULARENABLE, p->specular_enable);
			set_d3d_render_state_unflushed(D3DRENDERSTATE_SRCBLEND, p->source_blend);
			set_d3d_render_state_unflushed(D3DRENDERSTATE_DESTBLEND, p->destination_blend);
			set_texture_states(p->texture, p->filter, p->mip_filter, p->address_u, p->address_v);
			last = p;
		}
		// Links give the drawing order while vertices stay where they were added, hence the lookup
		// by first_vertex.
		draw_vertices(&sorted_vertices[p->first_vertex], p->vertex_count);
	}
	draw_run();
}

// Gives the free end of the store without reserving it. Write the vertices, then call
// add_translucent_polygon before asking again, or the same place is handed out twice.
tl_vertex *get_translucent_polygon_vertices(void)
{
	return &sorted_vertices[sorted_vertex_count];
}

void add_translucent_polygon(int vertex_count, float depth_key, int kind, system_texture *texture, int filter, int mip_filter,
	int address_u, int address_v, int specular_enable, int additive)
{
	if (!sorted_room(vertex_count))
	{
		translucent_drops.polygons++;
		return;
	}
	translucent_polygon *p = &sorted_polygons[sorted_polygon_count++];
	p->filter = (std::uint8_t)filter;
	p->mip_filter = (std::uint8_t)mip_filter;
	p->address_u = (std::uint8_t)address_u;
	p->address_v = (std::uint8_t)address_v;
	p->kind = (std::uint8_t)kind;
	p->specular_enable = (std::uint8_t)specular_enable;
	// Additive polygons add their full colour to the target; the others mix by source alpha, so an
	// alpha of 128 takes about half from each.
	p->source_blend = (std::uint8_t)(additive ? D3DBLEND_ONE : D3DBLEND_SRCALPHA);
	p->destination_blend = (std::uint8_t)(additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
	p->vertex_count = (std::uint16_t)vertex_count;
	// Kept in 16 bits, so the store's vertex limit must not exceed 65536.
	p->first_vertex = (std::uint16_t)sorted_vertex_count;
	// Only the pointer is kept, and the hardware texture is looked up at drawing time, so the
	// texture must exist until the list has been drawn.
	p->texture = texture;
	p->depth_key = depth_key;
	sorted_vertex_count += vertex_count;
	open_polygons_added++;
	open_vertices_added += vertex_count;
	// Last, because the links are ordered by the depth key set above.
	insert_translucent_polygon(p);
}

int get_translucent_vertex_count(void) { return sorted_vertex_count; }
int get_translucent_polygon_count(void) { return sorted_polygon_count; }
int get_translucent_polygon_list_count(void) { return polygon_list_count; }
// These two totals stay readable after the list is ended, until the next begin, discard or reset.
int get_translucent_list_polygons_added(void) { return open_polygons_added; }
int get_translucent_list_vertices_added(void) { return open_vertices_added; }

// Specular is switched on by its red byte alone: 0xFF000000 leaves it off, 0xFF202020 turns it on.
void add_translucent_flat_polygon(const clip_vertex *list, std::uint32_t colour, std::uint32_t specular, int additive)
{
	add_face(list, TRANSLUCENT_POLYGON_ONE_COLOUR, nullptr, D3DTFG_POINT, D3DTFP_NONE, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP,
		((specular >> 16) & 255) != 0, additive, false, [&](tl_vertex &t, const clip_vertex &) {
			t.diffuse = colour;
			t.specular = specular;
		});
}

void add_translucent_gouraud_polygon(const clip_vertex *list, float red, float green, float blue, int alpha, float specular_factor, int additive)
{
	// Alpha is already on the 0 to 255 scale here, while add_unsorted_translucent_faded_polygon
	// takes a fraction.
	std::uint32_t a = (std::uint32_t)make_d3d_colour_byte((float)alpha);
	add_face(list, TRANSLUCENT_POLYGON_VERTEX_COLOURS, nullptr, D3DTFG_POINT, D3DTFP_NONE, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP,
		specular_factor > 0.0f, additive, false, [&](tl_vertex &t, const clip_vertex &c) {
			// Each channel is scaled on its own: a vertex red of 128 with a factor of 0.5 gives
			// 64.
			std::uint32_t r = (std::uint32_t)make_d3d_colour_byte(((c.colour >> 16) & 255) * red);
			std::uint32_t g = (std::uint32_t)make_d3d_colour_byte(((c.colour >> 8) & 255) * green);
			std::uint32_t b = (std::uint32_t)make_d3d_colour_byte((c.colour & 255) * blue);
			t.diffuse = a << 24 | r << 16 | g << 8 | b;
			// Direct3D reads the vertex fog factor from the alpha of specular, so the top byte
			// comes from the constant fog value and the vertex's grey highlight fills the rest.
			t.specular = (d3d_state.constant_fog_value & 0xFF000000) | grey(c.specular);
		});
}

void add_translucent_textured_polygon(const clip_vertex *list, system_texture *texture, int filter, int mip_filter, int address_u, int address_v,
	std::uint32_t colour, std::uint32_t specular, int additive)
{
	add_face(list, TRANSLUCENT_POLYGON_ONE_COLOUR, texture, filter, mip_filter, address_u, address_v, ((specular >> 16) & 255) != 0, additive, false,
		[&](tl_vertex &t, const clip_vertex &) {
			t.diffuse = colour;
			t.specular = specular;
		});
}

void add_translucent_lit_textured_polygon(const clip_vertex *list, system_texture *texture, int filter, int mip_filter, int address_u, int address_v,
	int specular_enable, int additive)
{
	add_face(list, TRANSLUCENT_POLYGON_VERTEX_COLOURS, texture, filter, mip_filter, address_u, address_v, specular_enable, additive, false,
		[&](tl_vertex &t, const clip_vertex &c) {
			// The vertex alpha is overwritten with 255, so any transparency has to come from the
			// texture or from additive blending.
			t.diffuse = c.colour | 0xFF000000;
			// A fog factor of 255 means no fog on this polygon.
			t.specular = 0xFF000000 | grey(c.specular);
		});
}

void add_translucent_textured_line(const clip_vertex *pair, system_texture *texture, int filter, int mip_filter, int address_u, int address_v,
	std::uint32_t colour, int additive)
{
	// add_face reads the second vertex for the depth key without testing for it, so a pair is
	// required here.
	if (!pair || !pair->next)
		report_fatal_error("D3D: a line needs two vertices");
	add_face(pair, TRANSLUCENT_POLYGON_ONE_COLOUR, texture, filter, mip_filter, address_u, address_v, 0, additive, true,
		[&](tl_vertex &t, const clip_vertex &) {
			t.diffuse = colour;
			t.specular = d3d_state.constant_fog_value;
		});
}

void add_translucent_vertex_coloured_line(const clip_vertex *pair, system_texture *texture, int filter, int mip_filter, int address_u, int address_v,
	int additive)
{
	if (!pair || !pair->next)
		report_fatal_error("D3D: a line needs two vertices");
	add_face(pair, TRANSLUCENT_POLYGON_VERTEX_COLOURS, texture, filter, mip_filter, address_u, address_v, 0, additive, true,
		[&](tl_vertex &t, const clip_vertex &c) {
			t.diffuse = c.colour | 0xFF000000;
			t.specular = d3d_state.constant_fog_value;
		});
}

// ---- the unsorted list ----

void reset_unsorted_translucent_polygons(void)
{
	unsorted_vertex_count = unsorted_polygon_count = 0;
}

int get_unsorted_translucent_polygon_count(void) { return unsorted_polygon_count; }

// The same write-then-add order as in the sorted store: nothing is reserved until
// add_unsorted_translucent_polygon counts the vertices.
tl_vertex *get_unsorted_translucent_polygon_vertices(void)
{
	return &unsorted_vertices[unsorted_vertex_count];
}

void add_unsorted_translucent_polygon(int vertex_count, system_texture *texture, int filter, int mip_filter, int address_u, int address_v, int additive)
{
	if (vertex_count < 2 || vertex_count > TRANSLUCENT_VERTEX_SLACK || unsorted_vertex_count + vertex_count > UNSORTED_TRANSLUCENT_VERTICES ||
		unsorted_polygon_count >= UNSORTED_TRANSLUCENT_POLYGONS)
	{
		translucent_drops.unsorted_polygons++;
		return;
	}
	// The record holds no first vertex; drawing finds it by adding up the counts before it.
	// Records and vertices must therefore be added in step and never removed singly.
	unsorted_translucent_polygon *p = &unsorted_polygons[unsorted_polygon_count++];
	p->filter = (std::uint8_t)filter;
	p->mip_filter = (std::uint8_t)mip_filter;
	p->address_u = (std::uint8_t)address_u;
	p->address_v = (std::uint8_t)address_v;
	p->source_blend = (std::uint8_t)(additive ? D3DBLEND_ONE : D3DBLEND_SRCALPHA);
	p->destination_blend = (std::uint8_t)(additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
	p->vertex_count = (std::uint16_t)vertex_count;
	p->texture = texture;
	unsorted_vertex_count += vertex_count;
}

void add_unsorted_translucent_faded_polygon(const clip_vertex *list, system_texture *texture, int filter, int mip_filter, int address_u, int address_v,
	float alpha, int additive)
{
	// White with only the alpha varying, so modulating leaves the texture's colours unchanged; an
	// alpha byte of 255 gives 0xFFFFFFFF.
	std::uint32_t diffuse = (std::uint32_t)make_d3d_colour_byte(alpha * 255.0f) << 24 | 0xFFFFFF;
	add_unsorted_face(list, texture, filter, mip_filter, address_u, address_v, additive, [&](tl_vertex &t, const clip_vertex &) {
		t.diffuse = diffuse;
		t.specular = d3d_state.constant_fog_value;
	});
}

void add_unsorted_translucent_coloured_polygon(const clip_vertex *list, system_texture *texture, int filter, int mip_filter, int address_u, int address_v,
	std::uint32_t colour, int additive)
{
	add_unsorted_face(list, texture, filter, mip_filter, address_u, address_v, additive, [&](tl_vertex &t, const clip_vertex &) {
		t.diffuse = colour;
		t.specular = d3d_state.constant_fog_value;
	});
}

void add_unsorted_translucent_vertex_coloured_polygon(const clip_vertex *list, system_texture *texture, int filter, int mip_filter, int address_u,
	int address_v, int additive)
{
	// The vertex colours are used with alpha forced to 255, and every vertex takes the constant
	// fog value in place of its own specular.
	add_unsorted_face(list, texture, filter, mip_filter, address_u, address_v, additive, [&](tl_vertex &t, const clip_vertex &c) {
		t.diffuse = c.colour | 0xFF000000;
		t.specular = d3d_state.constant_fog_value;
	});
}

// Draws in the order of adding and does not empty the store, so it must be reset before the next
// set is gathered. The specular state is not touched, as these records carry none.
void draw_unsorted_translucent_polygons(void)
{
	flush_d3d_triangle_buffer();
	flush_d3d_line_buffer();
	set_d3d_render_state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
	// Running sum of the vertex counts passed so far: polygons of 4, 3 and 4 vertices start at 0,
	// 4 and 7.
	int first = 0;
	const unsorted_translucent_polygon *last = nullptr;
	for (int i = 0; i < unsorted_polygon_count; i++)
	{
		const unsorted_translucent_polygon &p = unsorted_polygons[i];
		if (!last || !same_states(p, *last))
		{
			draw_run();
			set_d3d_render_state_unflushed(D3DRENDERSTATE_SRCBLEND, p.source_blend);
			set_d3d_render_state_unflushed(D3DRENDERSTATE_DESTBLEND, p.destination_blend);
			set_texture_states(p.texture, p.filter, p.mip_filter, p.address_u, p.address_v);
			last = &p;
		}
		draw_vertices(&unsorted_vertices[first], p.vertex_count);
		// Must advance for each polygon, whether or not its states changed, to stay in step with
		// the vertices.
		first += p.vertex_count;
	}
	// The last run has no state change after it to send it, so it is drawn here.
	draw_run();
}
