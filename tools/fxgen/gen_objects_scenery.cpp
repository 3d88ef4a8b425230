// Bridges in segments with the broken forms the game swaps in as neighbours fall,
// electricity pylons with the wire points the game hangs its wires from, the forest
// tree, crates and the cargo net.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tools/fxgen/gen_objects_buildings.h"

namespace {

// Builds meshes and scenes for bridge segments, pylons, a tree and cargo, and puts them in the
// object_set the caller passes in. For bridges, a table of shape names per state is flattened into
// one list, each name is built once, and its kind, piece and role choose the geometry. A mesh is
// assembled from boxes, tubes and lofts, registered with add_object, wrapped in a scene under the
// shape's index and handed to add_scene. Bridge pieces are centred on z = 0 with the road surface
// at y = 0, so supports and wreckage lie at negative heights.
const float half_pi = 1.5707963f;

// ---- bridges ----

enum bridge_role
{
	// The order matches the columns of bridge_row::shapes, because make_bridges casts the column
	// number straight to this type. NEXT_GONE cuts the +z end, PREVIOUS_GONE the -z end, BOTH_GONE
	// both.
	ROLE_INTACT, ROLE_DESTROYED, ROLE_PREVIOUS_GONE, ROLE_NEXT_GONE, ROLE_BOTH_GONE,
};

enum bridge_piece
{
	PIECE_START, PIECE_END, PIECE_MID, PIECE_DECK,
};

struct bridge_row
{
	// A shape may stand in several columns but is built once, with the role of the first column it
	// appears in. BOAT_BRIDGE_MID_DAMAGE_3 is in columns 1 and 4, so it is built as destroyed.
	const char *shapes[5];   // intact, destroyed, previous gone, next gone, both gone
	float length;
};

// The segment rows of the game: which shape stands for which state.
const bridge_row bridge_rows[] = {
	{{"BOAT_BRIDGE_START", "BOAT_BRIDGE_START_DAMAGE2", "BOAT_BRIDGE_START", "BOAT_BRIDGE_START_DAMAGE_1", "BOAT_BRIDGE_START_DAMAGE_1"}, 20.0f},
	{{"BOAT_BRIDGE_END", "BOAT_BRIDGE_END_DAMAGE_2", "BOAT_BRIDGE_END_DAMAGE_1", "BOAT_BRIDGE_END", "BOAT_BRIDGE_END_DAMAGE_1"}, 20.0f},
	{{"BOAT_BRIDGE_MID", "BOAT_BRIDGE_MID_DAMAGE_3", "BOAT_BRIDGE_MID_DAMAGE_2", "BOAT_BRIDGE_MID_DAMAGE_1", "BOAT_BRIDGE_MID_DAMAGE_3"}, 20.0f},
	{{"BOAT_BRIDGE_DECK", "BOAT_BRIDGE_DECK_DAMAGE", "BOAT_BRIDGE_DECK_DAMAGE", "BOAT_BRIDGE_DECK_DAMAGE", "BOAT_BRIDGE_DECK_DAMAGE"}, 20.0f},
	{{"CONCRETE_ARCH_BRIDGE_START", "CONCRETE_ARCH_BRIDGE_START_DAMAGE_1", "CONCRETE_ARCH_BRIDGE_START", "CONCRETE_ARCH_BRIDGE_START_DAMAGE_1", "CONCRETE_ARCH_BRIDGE_START_DAMAGE_1"}, 10.0f},
	{{"CONCRETE_ARCH_BRIDGE_END", "CONCRETE_ARCH_BRIDGE_END_DAMAGE_1", "CONCRETE_ARCH_BRIDGE_END_DAMAGE_1", "CONCRETE_ARCH_BRIDGE_END", "CONCRETE_ARCH_BRIDGE_END_DAMAGE_1"}, 10.0f},
	{{"CONCRETE_ARCH_BRIDGE_DECK", "CONCRETE_ARCH_BRIDGE_DECK_DAMAGE_3", "CONCRETE_ARCH_BRIDGE_DECK_DAMAGE_1", "CONCRETE_ARCH_BRIDGE_DECK_DAMAGE_2", "CONCRETE_ARCH_BRIDGE_DECK_DAMAGE_3"}, 10.0f},
	{{"CONCRETE_WIDE_BRIDGE_START", "CONCRETE_WIDE_BRIDGE_START_DAMAGE_1", "CONCRETE_WIDE_BRIDGE_START", "CONCRETE_WIDE_BRIDGE_START_DAMAGE_1", "CONCRETE_WIDE_BRIDGE_START_DAMAGE_1"}, 30.0f},
	{{"CONCRETE_WIDE_BRIDGE_END", "CONCRETE_WIDE_BRIDGE_END_DAMAGE_1", "CONCRETE_WIDE_BRIDGE_END_DAMAGE_1", "CONCRETE_WIDE_BRIDGE_END", "CONCRETE_WIDE_BRIDGE_END_DAMAGE_1"}, 30.0f},
	{{"CONCRETE_WIDE_BRIDGE_DECK", "CONCRETE_WIDE_BRIDGE_DECK_DAMAGE_4", "CONCRETE_WIDE_BRIDGE_DECK_DAMAGE_1", "CONCRETE_WIDE_BRIDGE_DECK_DAMAGE_2", "CONCRETE_WIDE_BRIDGE_DECK_DAMAGE_3"}, 30.0f},
	{{"GIRDER_BRIDGE_START", "GIRDER_BRIDGE_START_DAMAGE_1", "GIRDER_BRIDGE_START", "GIRDER_BRIDGE_START_DAMAGE_1", "GIRDER_BRIDGE_START_DAMAGE_1"}, 10.0f},
	{{"GIRDER_BRIDGE_END", "GIRDER_BRIDGE_END_DAMAGE_1", "GIRDER_BRIDGE_END_DAMAGE_1", "GIRDER_BRIDGE_END", "GIRDER_BRIDGE_END_DAMAGE_1"}, 10.0f},
	{{"GIRDER_BRIDGE_MID", "GIRDER_BRIDGE_MID_DAMAGE_3", "GIRDER_BRIDGE_MID_DAMAGE_1", "GIRDER_BRIDGE_MID_DAMAGE_2", "GIRDER_BRIDGE_MID_DAMAGE_3"}, 20.0f},
	{{"GIRDER_BRIDGE_DECK", "GIRDER_BRIDGE_DECK_DAMAGE_1", "GIRDER_BRIDGE_DECK_DAMAGE_1", "GIRDER_BRIDGE_DECK_DAMAGE_1", "GIRDER_BRIDGE_DECK_DAMAGE_1"}, 50.0f},
	{{"STONE_BRIDGE_START", "STONE_BRIDGE_START", "STONE_BRIDGE_START", "STONE_BRIDGE_START", "STONE_BRIDGE_START"}, 10.0f},
	{{"STONE_BRIDGE_END", "STONE_BRIDGE_END", "STONE_BRIDGE_END", "STONE_BRIDGE_END", "STONE_BRIDGE_END"}, 10.0f},
	{{"STONE_BRIDGE_MID", "STONE_BRIDGE_MID_DAMAGE_4", "STONE_BRIDGE_MID_DAMAGE_2", "STONE_BRIDGE_MID_DAMAGE_3", "STONE_BRIDGE_MID_DAMAGE_4"}, 10.0f},
	{{"SUSPENSION_BRIDGE_START", "SUSPENSION_BRIDGE_START_DAMAGE_3", "SUSPENSION_BRIDGE_START_DAMAGE_1", "SUSPENSION_BRIDGE_START_DAMAGE_2", "SUSPENSION_BRIDGE_START_DAMAGE_3"}, 10.0f},
	{{"SUSPENSION_BRIDGE_END", "SUSPENSION_BRIDGE_END_DAMAGE_3", "SUSPENSION_BRIDGE_END_DAMAGE_1", "SUSPENSION_BRIDGE_END_DAMAGE_2", "SUSPENSION_BRIDGE_END_DAMAGE_3"}, 10.0f},
	{{"SUSPENSION_BRIDGE_MID", "SUSPENSION_BRIDGE_MID_DAMAGE_3", "SUSPENSION_BRIDGE_MID_DAMAGE_1", "SUSPENSION_BRIDGE_MID_DAMAGE_2", "SUSPENSION_BRIDGE_MID_DAMAGE_3"}, 10.0f},
	{{"SUSPENSION_BRIDGE_DECK", "SUSPENSION_BRIDGE_DECK_DAMAGE_3", "SUSPENSION_BRIDGE_DECK_DAMAGE_1", "SUSPENSION_BRIDGE_DECK_DAMAGE_2", "SUSPENSION_BRIDGE_DECK_DAMAGE_3"}, 10.0f},
};

// Linear search by exact name. Entry 0 is skipped, so a result of 0 can mean not found.
int index_of_name(const char *name)
{
	for (int i = 1; i < OBJECT_3D_LAST; i++)
		if (std::strcmp(object_3d_name_table[i].name, name) == 0)
			return i;
	return 0;
}

struct bridge_style
{
	model_style deck, side, pier, rail, road;
	float width;
};

// The part of a piece from z0 to z1 (its length is -l/2..l/2); breaks cut the ends away.
void add_deck(model_mesh &m, const bridge_style &s, float z0, float z1, float thickness)
{
	// The top of the box is the road at y = 0 and the thickness goes downwards, so a thicker deck
	// does not raise the roadway.
	add_box_with_top(m, make_frame(), {-s.width * 0.5f, -thickness, z0}, {s.width * 0.5f, 0.0f, z1}, s.side, s.road);
	for (float side : {-1.0f, 1.0f})
		add_box(m, make_frame(), {side * s.width * 0.5f - 0.15f, 0.0f, z0}, {side * s.width * 0.5f + 0.15f, 1.0f, z1}, s.rail);
}

// A broken end: jagged chunks hanging down from the cut.
void add_break(model_mesh &m, const bridge_style &s, float z, float direction, float thickness)
{
	for (int k = 0; k < 4; k++)
	{
		// Centres of four equal strips: width 8 gives x = -3, -1, 1 and 3.
		const float x = -s.width * 0.5f + s.width * ((float)k + 0.5f) / 4.0f;
		const float drop = 0.8f + 0.5f * (float)(k % 2);
		// The sign of direction mirrors the tilt, so the same chunks serve a front cut and a back
		// cut.
		add_box(m, make_frame(x, -thickness * 0.5f, z, 0.2f * (float)(k - 2), direction * 0.4f), {-s.width * 0.1f, -drop, -0.6f}, {s.width * 0.1f, 0.0f, 0.6f}, s.deck);
	}
}

// Builds one piece in its own space. A destroyed piece returns early with rubble and perhaps a
// stump; the others get a deck and supports for their kind, then the torn edges, then the
// abutment. A kind not named in the branches is built as concrete.
model_mesh make_bridge_piece(const std::string &kind, bridge_piece piece, bridge_role role, float length, const bridge_style &s, std::uint32_t seed)
{
	model_mesh m;
	const float l = length * 0.5f;
	const bool front_broken = role == ROLE_NEXT_GONE || role == ROLE_BOTH_GONE;
	const bool back_broken = role == ROLE_PREVIOUS_GONE || role == ROLE_BOTH_GONE;
	// A cut removes a quarter of the length at that end. With length 20, l is 10: NEXT_GONE leaves
	// -10 to 5 and BOTH_GONE leaves -5 to 5.
	const float z0 = back_broken ? -l * 0.5f : -l, z1 = front_broken ? l * 0.5f : l;
	// Used only for the height from which add_break hangs its chunks; each branch below gives its
	// deck its own thickness.
	const float thickness = kind == "GIRDER" ? 1.0f : 1.2f;
	if (role == ROLE_DESTROYED)
	{
		// what is left: stumps of the supports and the wreckage fallen below
		if (piece != PIECE_DECK)
			add_box(m, make_frame(), {-s.width * 0.3f, -20.0f, -2.0f}, {s.width * 0.3f, -12.0f, 2.0f}, charred(s.pier));
		add_rubble(m, -s.width * 0.5f, s.width * 0.5f, -l, l, 4.0f, s.deck, seed);
		// Sinks the rubble by 18 but leaves points at -12 or lower. The stump's top is exactly at
		// -12 and the test is strict, so the stump keeps its shape; a taller one would have its
		// top pulled down below its foot.
		for (vec3d &p : m.points)
			p.y -= p.y > -12.0f ? 18.0f : 0.0f;
		return m;
	}
	if (kind == "BOAT")
	{
		// the road on pontoons at the water
		add_deck(m, s, z0, z1, 0.4f);
		if (piece == PIECE_START || piece == PIECE_END)
		{
			const float dir = piece == PIECE_START ? -1.0f : 1.0f;
			// The approach plate lies outside the nominal length, 4 units out on the bank side.
			add_box(m, make_frame(), {-s.width * 0.5f, -0.4f, dir < 0 ? -l - 4.0f : l}, {s.width * 0.5f, 0.0f, dir < 0 ? -l : l + 4.0f}, s.road);
		}
		// Pontoons every 6 units. For length 20 they sit at -7.5, -1.5 and 4.5; with the front cut
		// z1 is 5 and the last one drops out. The quarter turn lays each loft across the road.
		for (float z = z0 + 2.5f; z < z1 - 2.0f; z += 6.0f)
			add_loft(m, make_frame(0.0f, -1.0f, z, half_pi), {{-s.width * 0.6f, 0.0f, 0.0f, 0.0f, 0.0f}, {-s.width * 0.55f, 0.0f, 1.2f, 0.8f, 0.6f}, {s.width * 0.55f, 0.0f, 1.2f, 0.8f, 0.6f},
				{s.width * 0.6f, 0.0f, 0.0f, 0.0f, 0.0f}}, 8, s.pier);
	}
	else if (kind == "STONE")
	{
		add_deck(m, s, z0, z1, 0.8f);
		add_box(m, make_frame(), {-s.width * 0.5f, -8.0f, z0}, {s.width * 0.5f, -0.8f, z0 + 1.5f}, s.pier);
		// an arch from pier to pier
		for (int k = 0; k < 8; k++)
		{
			// Eight equal angle steps over a half circle. za and zb come to -l * cos(a), so slices
			// are narrow near the piers and wide in the middle, while the underside rises from -8
			// to -2.6.
			const float a0 = 3.1416f * (float)k / 8.0f, a1 = 3.1416f * (float)(k + 1) / 8.0f;
			const float za = -l + l * (1.0f - std::cos(a0)), zb = -l + l * (1.0f - std::cos(a1));
			// Slices that reach past a cut are dropped whole. With l = 5 and the front cut at 2.5,
			// the fifth slice ends at 1.91 and stays, while the sixth would end at 3.54 and goes.
			if (za < z0 || zb > z1)
				continue;
			add_box(m, make_frame(), {-s.width * 0.5f, -8.0f + 6.0f * std::sin(a0) * 0.9f, za}, {s.width * 0.5f, -0.8f, zb}, s.side);
		}
	}
	else if (kind == "SUSPENSION")
	{
		add_deck(m, s, z0, z1, 1.2f);
		if (piece == PIECE_MID)
			for (float side : {-1.0f, 1.0f})
			{
				// The legs stand outside the deck and reach 35, just over the cable height of 34.
				add_box(m, make_frame(), {side * (s.width * 0.5f + 1.0f) - 0.8f, -25.0f, -1.0f}, {side * (s.width * 0.5f + 1.0f) + 0.8f, 35.0f, 1.0f}, s.pier);
				add_box(m, make_frame(), {-s.width * 0.5f - 2.0f, 30.0f, -0.8f}, {s.width * 0.5f + 2.0f, 32.0f, 0.8f}, s.pier);
			}
		for (float side : {-1.0f, 1.0f})
		{
			// the main cable and its hangers
			const float top = piece == PIECE_MID ? 34.0f : piece == PIECE_DECK ? 10.0f : 18.0f;
			add_tube(m, make_frame(), {side * s.width * 0.5f, top, z0}, {side * s.width * 0.5f, top, z1}, 0.25f, 4, s.rail);
			// Starting half a spacing in puts hangers at -2.5 and 2.5 for length 10, so adjoining
			// pieces keep the 5 unit rhythm across the joint.
			for (float z = z0 + 2.5f; z < z1; z += 5.0f)
				add_tube(m, make_frame(), {side * s.width * 0.5f, 0.0f, z}, {side * s.width * 0.5f, top, z}, 0.05f, 3, s.rail);
		}
	}
	else if (kind == "GIRDER")
	{
		add_deck(m, s, z0, z1, 1.0f);
		// steel trusses along both sides
		for (float side : {-1.0f, 1.0f})
		{
			const float x = side * (s.width * 0.5f + 0.3f), h = 7.0f;
			add_box(m, make_frame(), {x - 0.25f, h - 0.4f, z0}, {x + 0.25f, h, z1}, s.rail);
			// Panels of 5 units, each with an upright and a diagonal. The 0.1 margin stops
			// rounding from starting an extra panel at z1, and std::min shortens the last diagonal
			// at a cut: with length 50 cut at 12.5, the panel from 10 ends at 12.5.
			for (float z = z0; z < z1 - 0.1f; z += 5.0f)
			{
				add_tube(m, make_frame(), {x, 0.0f, z}, {x, h, std::min(z + 5.0f, z1)}, 0.15f, 4, s.rail);
				add_tube(m, make_frame(), {x, 0.0f, z}, {x, h, z}, 0.15f, 4, s.rail);
			}
		}
		for (float z = z0; z < z1; z += 5.0f)
			add_box(m, make_frame(), {-s.width * 0.5f - 0.3f, 6.6f, z - 0.15f}, {s.width * 0.5f + 0.3f, 6.9f, z + 0.15f}, s.rail);
	}
	else
	{
		// concrete: a box girder deck
		add_deck(m, s, z0, z1, kind == "CONCRETE_WIDE" ? 2.0f : 1.2f);
		if (kind == "CONCRETE_ARCH")
			add_box(m, make_frame(), {-s.width * 0.45f, -6.0f, z0}, {s.width * 0.45f, -1.2f, std::min(z0 + 2.0f, z1)}, s.side);
	}
	if (front_broken)
		add_break(m, s, z1, 1.0f, thickness);
	if (back_broken)
		add_break(m, s, z0, -1.0f, thickness);
	if (piece == PIECE_START || piece == PIECE_END)
	{
		// the abutment on the bank
		const float z = piece == PIECE_START ? -l : l - 3.0f;
		add_box(m, make_frame(), {-s.width * 0.5f - 0.5f, -8.0f, z}, {s.width * 0.5f + 0.5f, 0.0f, z + 3.0f}, s.pier);
	}
	return m;
}

// The pier under a supported piece: the game stretches it (133) to the ground below.
model_node make_pier(object_set &set, const std::string &kind, const bridge_style &s)
{
	model_mesh m;
	// Boats carry their own deck, so this returns a node with object 0, which make_bridges tests
	// for before attaching a pier.
	if (kind == "BOAT")
		return make_node(0, {}, {0, 0, 0});
	if (kind == "SUSPENSION" || kind == "STONE")
		add_box(m, make_frame(), {-s.width * 0.45f, -20.0f, -2.0f}, {s.width * 0.45f, 0.0f, 2.0f}, s.pier);
	else
		for (float side : {-1.0f, 1.0f})
			add_cylinder(m, make_frame(side * s.width * 0.3f, 0.0f, 0.0f, 0.0f, -half_pi), 0.0f, 1.2f, 20.0f, 1.4f, 10, s.pier);
	add_box(m, make_frame(), {-s.width * 0.5f, -2.4f, -1.5f}, {s.width * 0.5f, -1.2f, 1.5f}, s.pier);
	const int object = set.add_object(m, "bridge pier");
	model_node n = make_node(object, {ID_BRIDGE_PIER}, {0.0f, -1.0f, 0.0f});
	n.collision = 1;
	return n;
}

// Builds each distinct shape name once. For a repeated name the first entry in the list decides
// the geometry, so reordering the rows or the two loops can change shapes.
void make_bridges(object_set &set)
{
	std::map<std::string, bool> done;
	// the rows, then the named pieces no row uses (a break at the front)
	std::vector<std::pair<std::string, std::pair<int, float>>> pieces;
	for (const bridge_row &row : bridge_rows)
		for (int role = 0; role < 5; role++)
			pieces.push_back({row.shapes[role], {role, row.length}});
	// Relies on the bridge shapes being numbered consecutively between these two constants. Names
	// the rows already covered are skipped below; the others get a front cut and length 10.
	for (int index = OBJECT_3D_BOAT_BRIDGE_DECK; index <= OBJECT_3D_SUSPENSION_BRIDGE_START_DAMAGE_3; index++)
		pieces.push_back({object_3d_name_table[index].name, {ROLE_NEXT_GONE, 10.0f}});
	for (const auto &[piece_name, how] : pieces)
		{
			const std::string name = piece_name;
			const int role = how.first;
			const float length = how.second;
			if (done[name])
				continue;
			done[name] = true;
			// CONCRETE_ARCH_BRIDGE_START_DAMAGE_1 splits into the kind CONCRETE_ARCH and the rest
			// START_DAMAGE_1. A name must contain _BRIDGE_ for this to work; 8 is the length of
			// that text.
			const std::string kind = name.substr(0, name.find("_BRIDGE"));
			const std::string rest = name.substr(name.find("_BRIDGE_") + 8);
			const bridge_piece piece = rest.rfind("START", 0) == 0 ? PIECE_START : rest.rfind("END", 0) == 0 ? PIECE_END : rest.rfind("MID", 0) == 0 ? PIECE_MID : PIECE_DECK;
			bridge_style s;
			// Has to be set before the branches, since the last one reads s.width back: 16 for the
			// wide concrete bridge, 9 for the arch and suspension ones.
			s.width = kind == "CONCRETE_WIDE" ? 16.0f : kind == "BOAT" ? 6.0f : 9.0f;
			if (kind == "STONE")
				s = {make_textured_style(TEXTURE_BRICK_2, 3.0f), paint(150, 140, 120), paint(140, 130, 112), paint(150, 140, 120), paint(90, 90, 86), 8.0f};
			else if (kind == "GIRDER")
				s = {paint(100, 104, 96), paint(100, 104, 96), paint(150, 148, 140), paint(70, 90, 80), paint(80, 80, 78), 9.0f};
			else if (kind == "BOAT")
				s = {paint(96, 102, 72), paint(96, 102, 72), paint(86, 94, 64), paint(70, 70, 66), paint(110, 100, 80), 6.0f};
			else
				s = {paint(170, 168, 160), paint(160, 158, 150), paint(150, 148, 140), paint(180, 178, 170), paint(80, 80, 78), s.width};
			// Seeding from the name ties the rubble to the shape and not to its place in the list.
			const model_mesh mesh = make_bridge_piece(kind, piece, (bridge_role)role, length, s, hash_name(name.c_str()));
			const int index = index_of_name(name.c_str());
			model_scene scene = make_scene(index, set.add_object(mesh, name.c_str()));
			// A destroyed middle piece already has its stump in the mesh; the cut forms keep a
			// full pier.
			if (piece == PIECE_MID && role != ROLE_DESTROYED)
			{
				model_node pier = make_pier(set, kind, s);
				if (pier.object)
					scene.nodes.push_back(pier);
			}
			scene.nodes.push_back(make_target_point({0.0f, 0.5f, 0.0f}));
			set.add_scene(scene);
		}
}

// ---- pylons ----

// A lattice tower: the arms carry the wires at the game's attachment points
// (x 11.3 and 16.3 at 28.8 high, 11.3 at 39.5).
model_mesh make_pylon_mesh(bool terminator, bool broken)
{
	model_mesh m;
	const model_style steel = broken ? charred(paint(140, 142, 138)) : paint(140, 142, 138), insulator = paint(80, 90, 100);
	const float base = terminator ? 4.5f : 3.5f;
	// Draws one tapering section: four corner tubes and two crossed braces per face. Each call
	// starts at the half width where the one before ended, so the corners meet: 3.5, 2.1, 1.2 and
	// 0.8 for a normal tower.
	auto leg = [&](float y0, float y1, float w0, float w1) {
		for (int c = 0; c < 4; c++)
		{
			// The two low bits of c pick the corner: 0 is (-, -), 1 is (+, -), 2 is (-, +) and 3
			// is (+, +).
			const float sx = c & 1 ? 1.0f : -1.0f, sz = c & 2 ? 1.0f : -1.0f;
			add_tube(m, make_frame(), {sx * w0, y0, sz * w0}, {sx * w1, y1, sz * w1}, 0.18f, 4, steel);
		}
		for (int face = 0; face < 4; face++)
		{
			const float a = 1.5707963f * (float)face;
			model_frame g = make_frame(0.0f, 0.0f, 0.0f, a);
			add_tube(m, g, {-w0, y0, w0}, {w1, y1, w1}, 0.08f, 3, steel);
			add_tube(m, g, {w0, y0, w0}, {-w1, y1, w1}, 0.08f, 3, steel);
		}
	};
	leg(0.0f, 12.0f, base, base * 0.6f);
	leg(12.0f, 28.0f, base * 0.6f, 1.2f);
	leg(28.0f, 40.5f, 1.2f, 0.8f);
	for (int level = 0; level < 2; level++)
	{
		// The beam starts 0.3 above y and the insulators fill the gap, so their lower ends are at
		// the wire height.
		const float y = level == 0 ? 28.8f : 39.5f, reach = level == 0 ? 16.3f : 11.3f;
		add_box(m, make_frame(), {-reach - 0.3f, y + 0.3f, -0.5f}, {reach + 0.3f, y + 1.1f, 0.5f}, steel);
		for (float x : level == 0 ? std::vector<float>{-16.3f, -11.3f, 11.3f, 16.3f} : std::vector<float>{-11.3f, 11.3f})
			add_cylinder(m, make_frame(x, y, 0.0f, 0.0f, half_pi), 0.0f, 0.2f, 0.35f, 0.2f, 6, insulator);
	}
	add_cylinder(m, make_frame(0.0f, 40.5f, 0.0f, 0.0f, half_pi), 0.0f, 0.9f, 2.5f, 0.0f, 4, steel);
	if (broken)
	{
		// buckled at the waist, the top fallen over
		for (vec3d &p : m.points)
			if (p.y > 14.0f)
			{
				// Height above 14 turns mostly into sideways travel. At 14 itself nothing moves,
				// so the shape stays joined there. The tip at 43 has over = 29 and lands at x
				// 26.1, y 20.09.
				const float over = p.y - 14.0f;
				p = {p.x + over * 0.9f, 14.0f + over * 0.3f - 0.1f * over * 0.9f, p.z + over * 0.2f};
			}
	}
	return m;
}

void make_pylons(object_set &set)
{
	for (int which = 0; which < 3; which++)
	{
		const int index = which == 0 ? OBJECT_3D_PYLON : which == 1 ? OBJECT_3D_PYLON_DAMAGE : OBJECT_3D_PYLON_TERMINATOR;
		const char *name = object_3d_name_table[index].name;
		const model_mesh mesh = make_pylon_mesh(which == 2, which == 1);
		model_mesh far;
		add_cylinder(far, make_frame(0.0f, 0.0f, 0.0f, 0.0f, half_pi), 0.0f, 3.0f, 40.0f, 0.8f, 4, paint(140, 142, 138));
		add_box(far, make_frame(), {-16.3f, 28.8f, -0.5f}, {16.3f, 29.9f, 0.5f}, paint(140, 142, 138));
		model_scene s = make_scene(index, set.add_object(mesh, name));
		// The far mesh has the outline of a standing tower, so the fallen one goes without it.
		if (which != 1)
			s.approximations = {{set.add_object(far, name), 900.0f}};
		s.nodes.push_back(make_target_point({0.0f, 15.0f, 0.0f}));
		set.add_scene(s);
	}
}

// ---- trees, crates and cargo ----

void make_forest_tree(object_set &set)
{
	// One unit high: the terrain scales it to the tree's height and lights it in the node's
	// colour. Trees are drawn among the translucent objects, where only faces that carry the
	// object's alpha show: smooth untextured faces leave it 0 and would vanish, so the crown
	// is flat shaded like the trunk.
	model_mesh m;
	const model_style trunk = paint(110, 84, 60), leaves = paint(230, 240, 220);
	add_cylinder(m, make_frame(0.0f, 0.0f, 0.0f, 0.0f, half_pi), 0.0f, 0.035f, 0.35f, 0.025f, 5, trunk);
	// Sections run up the height. The zero-sized ones at 0.2 and 1.0 close the crown, and the
	// trunk reaches 0.35 so that it ends inside.
	add_loft(m, make_frame(0.0f, 0.0f, 0.0f, 0.0f, half_pi), {{0.2f, 0.0f, 0.0f, 0.0f, 0.0f}, {0.22f, 0.0f, 0.26f, 0.26f, 0.0f}, {0.5f, 0.0f, 0.3f, 0.3f, 0.0f}, {0.75f, 0.0f, 0.2f, 0.2f, 0.0f},
		{1.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, 7, leaves);
	model_scene s = make_scene(OBJECT_3D_FOREST_TREE_OBJECT, set.add_object(m, "FOREST_TREE_OBJECT", false));
	set.add_scene(s);
}

void make_crates(object_set &set)
{
	model_mesh crate;
	const model_style wood = make_textured_style(TEXTURE_WOOD, 1.0f);
	add_box(crate, make_frame(), {-0.75f, 0.0f, -0.75f}, {0.75f, 1.2f, 0.75f}, wood);
	// The bands stand 0.03 out from the sides, which keeps their faces from coinciding with the
	// crate's.
	for (float y : {0.1f, 1.0f})
		add_box(crate, make_frame(), {-0.78f, y, -0.78f}, {0.78f, y + 0.1f, 0.78f}, paint(90, 70, 45));
	model_scene s = make_scene(OBJECT_3D_CRATE, set.add_object(crate, "CRATE"));
	s.nodes.push_back(make_target_point({0.0f, 0.6f, 0.0f}));
	set.add_scene(s);

	// a netted load of boxes and drums on a pallet, with the sling the helicopter lifts it by
	model_mesh cargo;
	add_box(cargo, make_frame(), {-1.2f, 0.0f, -1.2f}, {1.2f, 0.15f, 1.2f}, wood);
	// i % 2 picks the column and i / 2 the row, and each box is turned 0.3 more than the last.
	// They stand on the pallet at 0.15, so their tops at 0.95 carry the drum.
	for (int i = 0; i < 4; i++)
		add_box(cargo, make_frame(-0.6f + 1.2f * (float)(i % 2), 0.15f, -0.6f + 1.2f * (float)(i / 2), 0.3f * (float)i), {-0.5f, 0.0f, -0.5f}, {0.5f, 0.8f, 0.5f}, i % 2 ? wood : paint(80, 90, 60));
	add_cylinder(cargo, make_frame(0.0f, 0.95f, 0.0f, 0.0f, half_pi), 0.0f, 0.3f, 0.9f, 0.3f, 8, paint(70, 80, 56));
	// A see-through dome up to 2.05, high enough to cover the drum, which ends at 1.85.
	add_dome(cargo, make_frame(0.0f, 0.15f, 0.0f), {1.35f, 1.9f, 1.35f}, 10, 4, with_alpha(paint(60, 56, 40), 120));
	// The bits of k pick the corners as in the pylon legs; the four slings meet 2.6 up, above the
	// net.
	for (int k = 0; k < 4; k++)
		add_tube(cargo, make_frame(), {(k & 1 ? 1.0f : -1.0f), 0.6f, (k & 2 ? 1.0f : -1.0f)}, {0.0f, 2.6f, 0.0f}, 0.03f, 3, paint(40, 40, 40));
	model_scene c = make_scene(OBJECT_3D_CARGO_NET, set.add_object(cargo, "CARGO_NET"));
	c.nodes.push_back(make_target_point({0.0f, 0.8f, 0.0f}));
	set.add_scene(c);
}

}  // namespace

// The two calls are independent; their order only decides the order in which objects enter the
// set.
void generate_bridges_and_pylons(object_set &set)
{
	make_bridges(set);
	make_pylons(set);
}

void generate_scenery(object_set &set)
{
	make_forest_tree(set);
	make_crates(set);
}
