// The building kit and the buildings of the bases of both sides: hangars with doors and
// their regeneration markers, shelters, towers, barracks, tents, radars that turn,
// mobile trailers, fuel tanks, lamps, and the ruins they leave.

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/fxgen/gen_objects_buildings.h"

// ---- the kit ----

float building_random::next(void)
{
	// The multiply and add wrap modulo 2^32 on purpose, and the state moves on with each draw, so
	// equal seeds replay the same sequence. The order of the calls is therefore part of the
	// result.
	seed = seed * 1103515245u + 12345u;
	// The low bits of such a generator repeat after short periods, so the fraction is taken from
	// bits 16 to 30. Dividing by 32767 makes both ends reachable: 0 gives 0.0 and 0x7fff gives
	// exactly 1.0.
	return (float)((seed >> 16) & 0x7fff) / 32767.0f;
}

float building_random::between(float low, float high)
{
	return low + (high - low) * next();
}

// Gives a whole number from 0 to n - 1, so n must be at least 1.
int building_random::below(int n)
{
	// The fraction can be exactly 1.0, which would give n itself. The min folds that case back:
	// for n = 3, 0.5 gives 1, while 1.0 gives 3 and is held to 2.
	return std::min(n - 1, (int)(next() * (float)n));
}

// A 32-bit FNV-1a hash that depends on the bytes of the name alone, so it is the same in each run.
// It seeds the ruin in finish_building. The name must not be null; an empty one returns the
// starting constant.
std::uint32_t hash_name(const char *name)
{
	std::uint32_t h = 2166136261u;
	// The cast to an unsigned byte keeps characters above 127 from being sign-extended, which
	// would change the hash between compilers with signed and unsigned char.
	for (const char *p = name; *p; p++)
		h = (h ^ (std::uint8_t)*p) * 16777619u;
	return h;
}

// Adds a plain box with a roof of its own style and, when floor_height is above zero, one band of
// windows per storey. Callers pass 0 for a block without windows.
void add_block(model_mesh &m, float x0, float x1, float z0, float z1, float y0, float y1, const model_style &walls, const model_style &roof, const model_style &windows, float floor_height)
{
	add_box_with_top(m, make_frame(), {x0, y0, z0}, {x1, y1, z1}, walls, roof);
	if (floor_height <= 0.0f)
		return;
	// The storeys are stretched to fill the block exactly, and a block lower than one storey still
	// gets one. A shaft from 7 to 22 with floor_height 4 gives 15 / 4 = 3 storeys of 5 each.
	const int floors = std::max(1, (int)((y1 - y0) / floor_height));
	const float step = (y1 - y0) / (float)floors;
	// The bands stand out from the wall by this much; flush with it they would lie in the same
	// plane and flicker.
	const float inset = 0.05f;
	for (int f = 0; f < floors; f++)
	{
		// The band covers 35% to 75% of its storey: with a step of 3.5 the lowest one runs from y0
		// + 1.225 to y0 + 2.625.
		const float a = y0 + step * ((float)f + 0.35f), b = y0 + step * ((float)f + 0.75f);
		// a band of windows round the four walls, set just proud of them
		add_box(m, make_frame(), {x0 + 0.6f, a, z1}, {x1 - 0.6f, b, z1 + inset}, windows);
		// Each band stops 0.6 short of the corners, so a block has to be wider than 1.2 both ways
		// for its bands to keep a positive length.
		add_box(m, make_frame(), {x0 + 0.6f, a, z0 - inset}, {x1 - 0.6f, b, z0}, windows);
		add_box(m, make_frame(), {x1, a, z0 + 0.6f}, {x1 + inset, b, z1 - 0.6f}, windows);
		add_box(m, make_frame(), {x0 - inset, a, z0 + 0.6f}, {x0, b, z1 - 0.6f}, windows);
	}
}

// Builds a roof that slopes up from all four eaves to a ridge along the longer side. The points of
// each face are ordered so that its normal points up and outwards; keep that order when changing a
// face.
void add_hip_roof(model_mesh &m, float x0, float x1, float z0, float z1, float eave, float height, const model_style &roof)
{
	const float w = x1 - x0, l = z1 - z0;
	// Setting the ridge ends in by half the shorter side gives all four slopes the same pitch. A
	// 10 by 20 plan has an inset of 5 and so a ridge 10 long.
	const float inset = std::min(w, l) * 0.5f;
	const float cx = (x0 + x1) * 0.5f;
	const int s = m.add_style(roof);
	const int a = m.add_point({x0, eave, z0}), b = m.add_point({x1, eave, z0}), c = m.add_point({x1, eave, z1}), d = m.add_point({x0, eave, z1});
	if (l >= w)
	{
		const int r0 = m.add_point({cx, eave + height, z0 + inset}), r1 = m.add_point({cx, eave + height, z1 - inset});
		m.add_face({a, r0, b}, s);
		m.add_face({c, r1, d}, s);
		// On a square plan the two ridge points fall on the same spot, so the long sides become
		// triangles and the roof a pyramid. Quads there would have an edge of no length.
		if (l > w)
		{
			m.add_face({b, r0, r1, c}, s);
			m.add_face({d, r1, r0, a}, s);
		}
		else
		{
			m.add_face({b, r0, c}, s);
			m.add_face({d, r0, a}, s);
		}
	}
	else
	{
		const float cz = (z0 + z1) * 0.5f;
		// The plan is wider than long here, so this is the same construction with the ridge along
		// x at the middle of z.
		const int r0 = m.add_point({x0 + inset, eave + height, cz}), r1 = m.add_point({x1 - inset, eave + height, cz});
		m.add_face({d, r0, a}, s);
		m.add_face({b, r1, c}, s);
		m.add_face({a, r0, r1, b}, s);
		m.add_face({c, r1, r0, d}, s);
	}
}

// Makes a half-elliptical vault along the z axis of the frame, closed at both ends but without a
// floor. It stands on y = 0 of the frame, so it can be set on the ground or on top of walls, as
// make_hangar does with both.
void add_arched_hall(model_mesh &m, const model_frame &f, float width, float length, float height, const model_style &roof, const model_style &ends)
{
	const int steps = 10;
	std::vector<vec2d> arch;
	for (int i = 0; i <= steps; i++)
	{
		// The angle sweeps from 0 to pi, and the minus sign on the cosine starts the arch at the
		// left foot. For width 24 and height 9, i = 0 is (-12, 0), i = 5 is (0, 9) and i = 10 is
		// (12, 0).
		const float a = 3.1415926f * (float)i / (float)steps;
		arch.push_back({-std::cos(a) * width * 0.5f, std::sin(a) * height});
	}
	const int r = m.add_style(roof), e = m.add_style(ends);
	std::vector<int> back, front;
	for (const vec2d &p : arch)
	{
		// Both lists get one point per step of the arch, so equal positions in back and front face
		// each other and the roof strips can be joined by index.
		back.push_back(m.add_point(frame_point(f, {p.x, p.y, -length * 0.5f})));
		front.push_back(m.add_point(frame_point(f, {p.x, p.y, length * 0.5f})));
	}
	for (int i = 0; i < steps; i++)
		m.add_face({back[(std::size_t)i], front[(std::size_t)i], front[(std::size_t)i + 1], back[(std::size_t)i + 1]}, r);
	std::vector<int> back_wall(back.rbegin(), back.rend());
	m.add_face(back_wall, e);
	std::vector<int> front_wall(front.begin(), front.end());
	m.add_face(front_wall, e);
}

// Fills a footprint with broken walls, heaps and a burnt floor. The shape comes wholly from the
// seed and the order of the draws, so a draw added or moved changes the rest of the ruin after it.
void add_rubble(model_mesh &m, float x0, float x1, float z0, float z1, float height, const model_style &walls, std::uint32_t seed)
{
	building_random r = {seed};
	const model_style dust = charred(walls), burnt = charred(paint(60, 56, 50));
	// the stumps of the walls
	const float t = 0.4f;
	for (int side = 0; side < 4; side++)
	{
		const int pieces = 3;
		for (int p = 0; p < pieces; p++)
		{
			// Each stump keeps between 10% and 55% of the height it is given, so neighbouring
			// pieces end at different levels.
			const float h = height * r.between(0.1f, 0.55f);
			// Each wall is cut into thirds, and a piece starts at its third and fills 50% to 95%
			// of it, which leaves a gap before the next. Piece 1 with a draw of 0.5 runs from
			// 0.333 to 0.5 of the wall.
			const float a = (float)p / (float)pieces, b = ((float)p + r.between(0.5f, 0.95f)) / (float)pieces;
			// Sides 0 and 1 run along x at z0 and z1, sides 2 and 3 along z at x0 and x1. The
			// thickness t is taken inwards each time, so the stumps stay within the footprint.
			if (side == 0)
				add_box(m, make_frame(), {x0 + (x1 - x0) * a, 0.0f, z0}, {x0 + (x1 - x0) * b, h, z0 + t}, dust);
			else if (side == 1)
				add_box(m, make_frame(), {x0 + (x1 - x0) * a, 0.0f, z1 - t}, {x0 + (x1 - x0) * b, h, z1}, dust);
			else if (side == 2)
				add_box(m, make_frame(), {x0, 0.0f, z0 + (z1 - z0) * a}, {x0 + t, h, z0 + (z1 - z0) * b}, dust);
			else
				add_box(m, make_frame(), {x1 - t, 0.0f, z0 + (z1 - z0) * a}, {x1, h, z0 + (z1 - z0) * b}, dust);
		}
	}
	// heaps of rubble inside
	const int heaps = 3 + r.below(3);
	// There are three to five heaps, as below(3) gives 0, 1 or 2.
	for (int i = 0; i < heaps; i++)
	{
		// Only the centre is held inside the footprint; a heap near the edge may spill over the
		// line of the walls.
		const float cx = r.between(x0, x1), cz = r.between(z0, z1);
		const float rx = (x1 - x0) * r.between(0.15f, 0.35f), rz = (z1 - z0) * r.between(0.15f, 0.35f);
		// A heap rises to a quarter of the given height at most, and to no more than 0.6 of its
		// larger radius, which keeps small heaps from turning into spikes. Odd heaps take the
		// charred wall colour, even ones the burnt one.
		add_dome(m, make_frame(cx, 0.0f, cz, r.between(0.0f, 3.0f)), {rx, std::min(height * 0.25f, std::max(rx, rz) * 0.6f), rz}, 7, 2, i % 2 ? dust : burnt);
	}
	// The burnt floor is lifted by 0.05 so that it does not share a plane with ground at height 0.
	add_flat_polygon(m, make_frame(0.0f, 0.05f, 0.0f), {{x0, z0}, {x0, z1}, {x1, z1}, {x1, z0}}, burnt);
}

// The common last step of the makers below: it turns the collected mesh, nodes, lights and parts
// into a scene, adds a simpler model for large buildings, and derives the ruin from the same
// bounding box. Call it once, after everything has been put into b.
void finish_building(object_set &set, int index, const char *name, building_parts &b, int destroyed_index, const char *destroyed_name)
{
	// This object is made just to read the bounding box, which holds the low and high x, then y,
	// then z. Doors and antennas are objects of their own, so they do not count towards it.
	const file_object probe = make_file_object(b.mesh, true);
	const float *box = probe.bounding_box;
	const int main = set.add_object(b.mesh, name);
	model_scene s = make_scene(index, main);
	const float size = std::max({box[1] - box[0], box[3] - box[2], box[5] - box[4]});
	// Small things do without a far model. A lamp of height 12 reaches 12.3 with its heads and
	// gets one; a lamp of height 10 reaches 10.3 and does not.
	if (size > 12.0f)
	{
		model_mesh far = b.far;
		// A maker may supply its own far mesh in b.far; when that is empty, a box of the full
		// bounding size stands in, painted with the two plain colours the makers set.
		if (far.empty())
			add_box_with_top(far, make_frame(), {box[0], box[2], box[4]}, {box[1], box[3], box[5]}, b.wall_colour, b.roof_colour);
		// The value paired with the far model grows with the building but is never below 400: a
		// size of 16 or less gives 400, a size of 45 gives 1125.
		s.approximations = {{set.add_object(far, name), std::max(400.0f, size * 25.0f)}};
		s.minimum_shadow_approximation = 2;
	}
	s.nodes = b.nodes;
	// The target point sits over the middle of the footprint at half the height, which assumes a
	// base at y = 0. The 0.5 floor keeps it above the ground for very low objects.
	s.nodes.push_back(make_target_point({(box[0] + box[1]) * 0.5f, std::max(0.5f, box[3] * 0.5f), (box[4] + box[5]) * 0.5f}));
	s.sprite_lights = b.lights;
	s.placements = b.parts;
	set.add_scene(s);
	// A destroyed index of 0 means the building has no ruin, and the set gets no second scene.
	if (!destroyed_index)
		return;
	model_mesh ruin;
	// The cap stops tall masts and chimneys from giving huge ruins: a factory with a chimney
	// reaching 30 is treated as 25, so its stumps end at 13.75 or lower. Seeding from the name
	// gives the same ruin in each run.
	add_rubble(ruin, box[0], box[1], box[4], box[5], std::min(box[3], 25.0f), b.wall_colour, hash_name(name));
	model_scene d = make_scene(destroyed_index, set.add_object(ruin, destroyed_name));
	d.nodes.push_back(make_target_point({(box[0] + box[1]) * 0.5f, 1.0f, (box[4] + box[5]) * 0.5f}));
	set.add_scene(d);
}

namespace {

const float half_pi = 1.5707963f;

model_style concrete(void) { return paint(168, 166, 158); }
model_style windows(void) { return paint(40, 52, 62, 120); }

// A door of a hangar: panels that slide aside (or roll up) as it opens.
model_node make_hangar_door(object_set &set, float width, float height, float z, bool roll_up, const model_style &style)
{
	model_mesh door;
	// The slab is centred on x and stands on y = 0, with its front face at local z = 0, so the z
	// given by the caller is the front of the door and the slab reaches 0.2 behind it.
	add_box(door, make_frame(), {-width * 0.5f, 0.0f, -0.2f}, {width * 0.5f, height, 0.0f}, style);
	// Five thin ribs divide the door into six equal panels.
	for (int i = 1; i < 6; i++)
		add_box(door, make_frame(), {-width * 0.5f + width * (float)i / 6.0f - 0.05f, 0.0f, 0.0f}, {-width * 0.5f + width * (float)i / 6.0f + 0.05f, height, 0.05f}, paint(70, 72, 70));
	const int object = set.add_object(door, "hangar door", false);
	model_node n = make_node(object, {ID_LOADING_DOOR}, {0.0f, 0.0f, z});
	keyframe_3d shut = make_rest_key(0, 0.0f, 0.0f, z);
	// The slab scales from its base, so rolling up needs both the lift and the squeeze. At height
	// 10 the base goes to 9.5 and the slab shrinks to 0.5, which leaves the top edge at 10.
	keyframe_3d open = make_rest_key(30, 0.0f, roll_up ? height * 0.95f : 0.0f, z);
	if (roll_up)
		open.scale_y = 0.05f;
	else
		open.scale_x = 0.1f;
	n.keys = {shut, open};
	return n;
}

// ---- hangars and shelters ----

void make_hangar(object_set &set, int index, const char *name, int destroyed, const char *destroyed_name, int kind, int regen_id, bool russian)
{
	// The mesh is built first, by kind, then the door, the regeneration marker and the light are
	// placed from the width, length and height that kind has set. Any new kind must set these
	// before it uses them.
	building_parts b;
	const model_style roof = russian ? paint(100, 110, 96) : paint(120, 124, 118), wall = russian ? paint(150, 148, 138) : concrete();
	b.wall_colour = wall;
	b.roof_colour = roof;
	// These sizes serve kind 1 as they are; the other kinds replace them.
	float width = 40.0f, length = 45.0f, height = 14.0f;
	if (kind == 0)
	{
		// a hardened aircraft shelter: a low concrete arch with a blast door
		width = 24.0f;
		length = 36.0f;
		height = 9.0f;
		add_arched_hall(b.mesh, make_frame(), width, length, height, camouflage_style(TEXTURE_CAMOUFLAGE_DESERT, 10.0f), wall);
		// Two buttresses flank the doorway. They start 0.2 behind the front of the arch so that no
		// gap shows between them and the shell.
		add_box(b.mesh, make_frame(), {-width * 0.5f - 1.0f, 0.0f, length * 0.5f - 0.2f}, {-width * 0.5f + 1.5f, height * 0.8f, length * 0.5f + 1.5f}, wall);
		add_box(b.mesh, make_frame(), {width * 0.5f - 1.5f, 0.0f, length * 0.5f - 0.2f}, {width * 0.5f + 1.0f, height * 0.8f, length * 0.5f + 1.5f}, wall);
	}
	else if (kind == 1)
	{
		// a large hall with a curved roof
		add_box(b.mesh, make_frame(), {-width * 0.5f, 0.0f, -length * 0.5f}, {width * 0.5f, height * 0.6f, length * 0.5f}, wall);
		// The walls take 60% of the height and the vault the other 40%, so 8.4 plus 5.6 gives the
		// full 14.
		add_arched_hall(b.mesh, make_frame(0.0f, height * 0.6f, 0.0f), width, length, height * 0.4f, roof, wall);
		for (float side : {-1.0f, 1.0f})
			add_box(b.mesh, make_frame(), {side * width * 0.5f - 0.1f, height * 0.35f, -length * 0.4f}, {side * width * 0.5f + 0.1f, height * 0.5f, length * 0.4f}, windows());
	}
	else if (kind == 2)
	{
		// a helicopter hangar: a box hall with a pitched roof
		width = 26.0f;
		length = 24.0f;
		height = 9.0f;
		add_box(b.mesh, make_frame(), {-width * 0.5f, 0.0f, -length * 0.5f}, {width * 0.5f, height, length * 0.5f}, wall);
		// The ridge of a gable roof runs along the first pair of limits. The quarter turn lays
		// that axis along the length of the hall, which is why the length comes before the width
		// here and not in the depot below.
		add_gable_roof(b.mesh, make_frame(0, 0, 0, half_pi), -length * 0.5f, length * 0.5f, -width * 0.5f, width * 0.5f, height, height + 3.0f, roof, wall);
		// The landing pad is centred 8 in front of the hall and 14 square, so it starts 1 clear of
		// the doors.
		add_flat_polygon(b.mesh, make_frame(0.0f, 0.05f, length * 0.5f + 8.0f), {{-7.0f, -7.0f}, {-7.0f, 7.0f}, {7.0f, 7.0f}, {7.0f, -7.0f}}, paint(90, 92, 90));
	}
	else
	{
		// a vehicle depot: a long shed with several doors
		width = 36.0f;
		length = 16.0f;
		height = 7.0f;
		add_box(b.mesh, make_frame(), {-width * 0.5f, 0.0f, -length * 0.5f}, {width * 0.5f, height, length * 0.5f}, wall);
		add_gable_roof(b.mesh, make_frame(), -width * 0.5f - 0.5f, width * 0.5f + 0.5f, -length * 0.5f - 0.5f, length * 0.5f + 0.5f, height, height + 2.5f, roof, wall);
		// The three doorways are 8 wide and set 11.5 apart: from -16 to -8, -4.5 to 3.5 and 7 to
		// 15, inside walls that stand at -18 and 18.
		for (int d = 0; d < 3; d++)
			add_box(b.mesh, make_frame(), {-width * 0.5f + 2.0f + (float)d * 11.5f, 0.0f, length * 0.5f}, {-width * 0.5f + 10.0f + (float)d * 11.5f, 5.0f, length * 0.5f + 0.1f}, paint(60, 62, 58));
	}
	// Apart from the depot, whose door matches one 8 by 5 doorway, the door is 80% of the width:
	// 19.2 for the shelter, 32 for the large hall and 20.8 for the helicopter hangar.
	const float door_width = kind == 3 ? 8.0f : width * 0.8f;
	const float door_height = kind == 0 ? height * 0.7f : kind == 3 ? 5.0f : height * 0.75f;
	// The slab is 0.2 thick behind this z, so the offset puts it in front of the wall and not
	// inside it. Kind 0 is the one whose door does not roll up.
	b.nodes.push_back(make_hangar_door(set, door_width, door_height, kind == 3 ? length * 0.5f + 0.2f : length * 0.5f + 0.25f, kind != 0, paint(94, 100, 92)));
	if (kind == 3)
		b.nodes.back().position.x = -width * 0.5f + 6.0f;
	// The marker stands 4 in front of the building and a little above the ground, clear of the
	// closed door.
	b.nodes.push_back(make_point_node(regen_id, {0.0f, 0.5f, length * 0.5f + 4.0f}));
	b.lights.push_back({0.0f, height * 0.85f, length * 0.5f + 0.5f, 1.5f, {0, 0}, 255, 240, 200});
	finish_building(set, index, name, b, destroyed, destroyed_name);
}

// ---- towers, barracks, offices ----

void make_control_tower(object_set &set, int index, const char *name, int destroyed, const char *destroyed_name, float height, bool russian)
{
	// The height passed in is the top of the shaft, where the cab begins; roof and mast bring the
	// whole to height + 10. It must be more than 7, as the shaft stands on a base block of that
	// height.
	building_parts b;
	const model_style wall = russian ? paint(176, 170, 150) : paint(200, 198, 190), roof = paint(80, 80, 80);
	b.wall_colour = wall;
	b.roof_colour = roof;
	add_block(b.mesh, -10.0f, 10.0f, -7.0f, 7.0f, 0.0f, 7.0f, wall, roof, windows(), 3.5f);
	// For a height of 22 the shaft is 15 tall and gets three storeys of 5; for 14 it is 7 tall and
	// gets a single one.
	add_block(b.mesh, -3.5f, 3.5f, -3.5f, 3.5f, 7.0f, height, wall, roof, windows(), 4.0f);
	// the glass cab with its overhanging roof and the antenna mast
	add_box(b.mesh, make_frame(), {-5.0f, height, -5.0f}, {5.0f, height + 3.5f, 5.0f}, with_alpha(paint(70, 100, 110, 200), 200));
	add_box(b.mesh, make_frame(), {-5.6f, height + 3.5f, -5.6f}, {5.6f, height + 4.0f, 5.6f}, roof);
	add_tube(b.mesh, make_frame(), {2.0f, height + 4.0f, 2.0f}, {2.0f, height + 10.0f, 2.0f}, 0.1f, 4, roof);
	b.nodes.push_back(make_point_node(ID_REGEN_MARKER, {0.0f, 0.0f, 0.0f}));
	// The red light sits 0.2 above the tip of the mast.
	b.lights.push_back({2.0f, height + 10.2f, 2.0f, 1.2f, {0, 0}, 255, 40, 30});
	finish_building(set, index, name, b, destroyed, destroyed_name);
}

void make_office(object_set &set, int index, const char *name, int destroyed, const char *destroyed_name, float width, float depth, float height, const model_style &wall, const model_style &roof, bool pitched)
{
	building_parts b;
	b.wall_colour = wall;
	b.roof_colour = roof;
	// A height that is no multiple of 3.2 is shared out evenly: a barracks 6.7 high gets two
	// storeys of 3.35.
	add_block(b.mesh, -width * 0.5f, width * 0.5f, -depth * 0.5f, depth * 0.5f, 0.0f, height, wall, roof, windows(), 3.2f);
	// The roof rises by 0.3 of the depth, so 3.6 over a depth of 12, with its ridge along the
	// width and eaves 0.4 beyond the walls.
	if (pitched)
		add_gable_roof(b.mesh, make_frame(), -width * 0.5f - 0.4f, width * 0.5f + 0.4f, -depth * 0.5f - 0.4f, depth * 0.5f + 0.4f, height, height + depth * 0.3f, roof, wall);
	add_box(b.mesh, make_frame(), {-1.5f, 0.0f, depth * 0.5f}, {1.5f, 2.6f, depth * 0.5f + 0.1f}, paint(60, 50, 40));
	finish_building(set, index, name, b, destroyed, destroyed_name);
}

void make_tent(object_set &set, int index, const char *name, int destroyed, const char *destroyed_name, float width, float length, float height, bool russian)
{
	building_parts b;
	const model_style canvas = russian ? smooth_paint(98, 104, 72) : camouflage_style(TEXTURE_CAMOUFLAGE_WOODLAND, 4.0f);
	// The canvas may be a camouflage texture, so the far box and the ruin get a plain colour close
	// to it instead.
	b.wall_colour = russian ? paint(98, 104, 72) : paint(92, 96, 66);
	b.roof_colour = b.wall_colour;
	add_box(b.mesh, make_frame(), {-width * 0.5f, 0.0f, -length * 0.5f}, {width * 0.5f, height * 0.45f, length * 0.5f}, canvas);
	add_gable_roof(b.mesh, make_frame(0, 0, 0, half_pi), -length * 0.5f, length * 0.5f, -width * 0.5f - 0.3f, width * 0.5f + 0.3f, height * 0.45f, height, canvas, canvas);
	// The entrance is taller than the side walls, 60% against 45% of the height, and so reaches up
	// into the gable end. It is a dark panel, not an opening.
	add_box(b.mesh, make_frame(), {-width * 0.2f, 0.0f, length * 0.5f}, {width * 0.2f, height * 0.6f, length * 0.5f + 0.05f}, paint(30, 32, 26));
	finish_building(set, index, name, b, destroyed, destroyed_name);
}

// A radar site: a cabin under a turning antenna (132), which makes it an updatable site.
void make_radar_site(object_set &set, int index, const char *name, int destroyed, const char *destroyed_name, float mast, float antenna_width, bool dish, bool russian)
{
	building_parts b;
	const model_style wall = russian ? paint(120, 128, 100) : paint(160, 160, 150), dark = paint(60, 62, 60);
	b.wall_colour = wall;
	b.roof_colour = dark;
	// The floor height of 0 leaves the cabin without windows, although a window style is passed.
	add_block(b.mesh, -3.0f, 3.0f, -2.5f, 2.5f, 0.0f, 3.0f, wall, dark, windows(), 0.0f);
	add_tube(b.mesh, make_frame(), {0.0f, 3.0f, 0.0f}, {0.0f, mast, 0.0f}, 0.4f, 6, dark);
	model_mesh antenna;
	if (dish)
	{
		// a dish, seen from both sides
		add_dome(antenna, make_frame(0.0f, antenna_width * 0.5f, 0.3f, 0.0f, half_pi), {antenna_width * 0.5f, 0.6f, antenna_width * 0.5f}, 12, 3, paint(200, 200, 195));
		// The count is taken before the loop because the loop adds to the same list; testing the
		// live size would never end.
		const std::size_t faces = antenna.faces.size();
		for (std::size_t i = 0; i < faces; i++)
		{
			// This has to be a copy: push_back can move the list, and a reference into it would
			// then dangle. Reversing the order of the points turns the copy to face the other way.
			model_face back = antenna.faces[i];
			std::reverse(back.points.begin(), back.points.end());
			antenna.faces.push_back(back);
		}
	}
	else
		add_box(antenna, make_frame(), {-antenna_width * 0.5f, 0.0f, -0.3f}, {antenna_width * 0.5f, antenna_width * 0.25f, 0.3f}, paint(190, 190, 185));
	const int antenna_object = set.add_object(antenna, "radar antenna", false);
	model_node n = make_node(antenna_object, {ID_RADAR}, {0.0f, mast, 0.0f});
	// The keys carry the same height as the node, so the antenna stays on top of the mast while it
	// turns.
	keyframe_3d turned = make_rest_key(30, 0.0f, mast, 0.0f);
	// A full turn ends in the same attitude as it began, so playing it again shows no jump, and
	// the linear key keeps the speed even instead of easing at the ends.
	turned.heading = 6.2831853f;
	turned.linear = 1;
	n.keys = {make_rest_key(0, 0.0f, mast, 0.0f), turned};
	b.nodes.push_back(n);
	finish_building(set, index, name, b, destroyed, destroyed_name);
}

// Trailers: fuel, power and radar, on their wheels.
void make_trailer(object_set &set, int index, const char *name, int destroyed, const char *destroyed_name, int kind, bool russian)
{
	building_parts b;
	const model_style body = russian ? paint(88, 98, 62) : camouflage_style(TEXTURE_CAMOUFLAGE_WOODLAND, 3.0f);
	b.wall_colour = russian ? paint(88, 98, 62) : paint(92, 96, 66);
	b.roof_colour = b.wall_colour;
	add_box(b.mesh, make_frame(), {-1.2f, 0.8f, -3.5f}, {1.2f, 1.0f, 3.5f}, paint(40, 40, 36));
	// Four wheels on two axles behind the middle. Their centres are at 0.5, equal to the radius,
	// so they just touch the ground; the quarter turn lays the cylinders across the trailer.
	for (float z : {-2.2f, -1.0f})
		for (float side : {-1.0f, 1.0f})
			add_cylinder(b.mesh, make_frame(side * 1.1f, 0.5f, z, half_pi), -0.15f, 0.5f, 0.15f, 0.5f, 10, make_textured_style(TEXTURE_TYRE, 1.0f));
	add_tube(b.mesh, make_frame(), {0.0f, 0.8f, 3.5f}, {0.0f, 0.5f, 5.0f}, 0.08f, 4, paint(40, 40, 36));
	// The tank has end sections of zero size, which close it. Its middle is at 1.9 and it reaches
	// 0.9 below that, so it rests on the top of the chassis at 1.0.
	if (kind == 0)
		add_loft(b.mesh, make_frame(), {{-3.3f, 1.9f, 0.0f, 0.0f, 0.0f}, {-3.2f, 1.9f, 1.1f, 0.9f, 0.4f}, {3.2f, 1.9f, 1.1f, 0.9f, 0.4f}, {3.3f, 1.9f, 0.0f, 0.0f, 0.0f}}, 10, body);
	else
		add_block(b.mesh, -1.2f, 1.2f, -3.3f, 3.3f, 1.0f, 3.2f, body, paint(70, 72, 66), windows(), 0.0f);
	// The power trailer gets four dark slats on its right side, 0.15 high and 0.35 apart, standing
	// 0.05 out from the wall.
	if (kind == 1)
		for (int i = 0; i < 4; i++)
			add_box(b.mesh, make_frame(), {1.2f, 1.4f + 0.35f * (float)i, -2.5f}, {1.25f, 1.55f + 0.35f * (float)i, 2.5f}, paint(40, 40, 40));
	if (kind == 2)
	{
		model_mesh antenna;
		add_box(antenna, make_frame(), {-2.5f, 0.0f, -0.2f}, {2.5f, 1.2f, 0.2f}, paint(180, 180, 175));
		const int object = set.add_object(antenna, "radar antenna", false);
		// The antenna turns at 3.6, which is 0.4 above the roof of the cabin; the short tube added
		// below fills that gap. The keys make one even turn, as on the radar site.
		model_node n = make_node(object, {ID_RADAR}, {0.0f, 3.6f, 0.0f});
		keyframe_3d turned = make_rest_key(30, 0.0f, 3.6f, 0.0f);
		turned.heading = 6.2831853f;
		turned.linear = 1;
		n.keys = {make_rest_key(0, 0.0f, 3.6f, 0.0f), turned};
		b.nodes.push_back(n);
		add_tube(b.mesh, make_frame(), {0.0f, 3.2f, 0.0f}, {0.0f, 3.6f, 0.0f}, 0.2f, 6, paint(60, 60, 60));
	}
	finish_building(set, index, name, b, destroyed, destroyed_name);
}

void make_water_tower(object_set &set, int index, const char *name, int destroyed, const char *destroyed_name, bool sphere)
{
	building_parts b;
	const model_style steel = paint(170, 172, 168), tank = smooth_paint(200, 200, 196);
	b.wall_colour = steel;
	b.roof_colour = steel;
	for (int leg = 0; leg < 4; leg++)
	{
		// Starting at 45 degrees puts the legs at the corners of a square. They lean inwards, from
		// a radius of 4 at the ground to 2.5 at a height of 20.
		const float a = 0.7854f + half_pi * (float)leg;
		add_tube(b.mesh, make_frame(), {4.0f * std::sin(a), 0.0f, 4.0f * std::cos(a)}, {2.5f * std::sin(a), 20.0f, 2.5f * std::cos(a)}, 0.25f, 5, steel);
	}
	// The round tank is centred at 24 with a half-height of 4.5, so its lowest point, 19.5, is a
	// little below the leg tops and no gap shows.
	if (sphere)
		add_ellipsoid(b.mesh, make_frame(0.0f, 24.0f, 0.0f), {5.0f, 4.5f, 5.0f}, 12, 8, tank);
	else
	{
		// The quarter turn stands the cylinder upright, so its length is measured up from the
		// frame: the tank runs from 20 to 27 and the cone above it from 27 to 29, with a rim 0.1
		// wider than the tank.
		add_cylinder(b.mesh, make_frame(0.0f, 20.0f, 0.0f, 0.0f, half_pi), 0.0f, 4.5f, 7.0f, 4.5f, 12, tank);
		add_cylinder(b.mesh, make_frame(0.0f, 27.0f, 0.0f, 0.0f, half_pi), 0.0f, 4.6f, 2.0f, 0.3f, 12, tank);
	}
	finish_building(set, index, name, b, destroyed, destroyed_name);
}

void make_oil_tank(object_set &set, int index, const char *name, int destroyed, const char *destroyed_name, float radius, float height)
{
	building_parts b;
	const model_style tank = smooth_paint(190, 188, 180, 20);
	b.wall_colour = paint(190, 188, 180);
	b.roof_colour = b.wall_colour;
	add_cylinder(b.mesh, make_frame(0, 0, 0, 0, half_pi), 0.0f, radius, height, radius, 16, tank);
	// A shallow cone closes the top: for a radius of 8 it rises 1.2 and narrows to 1.6.
	add_cylinder(b.mesh, make_frame(0.0f, height, 0.0f, 0.0f, half_pi), 0.0f, radius, radius * 0.15f, radius * 0.2f, 16, paint(170, 168, 160));
	add_tube(b.mesh, make_frame(), {radius, 0.0f, 0.0f}, {radius + 0.3f, height, 0.0f}, 0.08f, 4, paint(90, 90, 90));
	// Low concrete walls stand 2 beyond the tank on the two z sides only. They count towards the
	// bounding box, and so widen the ruin and the far box.
	add_box(b.mesh, make_frame(), {-radius - 2.0f, 0.0f, -radius - 2.0f}, {radius + 2.0f, 0.8f, -radius - 1.6f}, concrete());
	add_box(b.mesh, make_frame(), {-radius - 2.0f, 0.0f, radius + 1.6f}, {radius + 2.0f, 0.8f, radius + 2.0f}, concrete());
	finish_building(set, index, name, b, destroyed, destroyed_name);
}

void make_lamp(object_set &set, int index, const char *name, int destroyed, const char *destroyed_name, float height, int heads)
{
	building_parts b;
	b.wall_colour = paint(120, 120, 118);
	b.roof_colour = b.wall_colour;
	add_tube(b.mesh, make_frame(), {0.0f, 0.0f, 0.0f}, {0.0f, height, 0.0f}, 0.2f, 6, b.wall_colour);
	for (int h = 0; h < heads; h++)
	{
		// The heads are spread evenly round the pole: two heads face opposite ways, four stand a
		// quarter turn apart. With no heads the loop does not run, so nothing is divided by zero.
		const float a = 6.2831853f * (float)h / (float)heads;
		const vec3d p = {1.0f * std::sin(a), height, 1.0f * std::cos(a)};
		add_box(b.mesh, make_frame(p, a), {-0.6f, -0.3f, -0.2f}, {0.6f, 0.3f, 0.2f}, paint(60, 60, 60));
		add_box(b.mesh, make_frame(p, a), {-0.55f, -0.25f, 0.2f}, {0.55f, 0.25f, 0.22f}, self_lit(255, 250, 225));
		// The front of a head is 1.22 from the pole, so the light at 1.3 lies just outside the lit
		// panel and not within the box.
		b.lights.push_back({p.x * 1.3f, p.y, p.z * 1.3f, 2.0f, {0, 0}, 255, 245, 210});
	}
	finish_building(set, index, name, b, destroyed, destroyed_name);
}

void make_aerial(object_set &set, int index, const char *name, int destroyed, const char *destroyed_name, float height, bool dishes)
{
	building_parts b;
	const model_style steel = paint(190, 60, 50), white = paint(220, 220, 215);
	b.wall_colour = white;
	b.roof_colour = white;
	// a lattice mast: three legs with braces, red and white
	for (int seg = 0; seg < (int)(height / 6.0f); seg++)
	{
		// Segments are a fixed 6 tall and only whole ones are built, so the height should be a
		// multiple of 6 for the mast to reach the light above it: 36 gives six, 24 gives four.
		const float y0 = (float)seg * 6.0f, y1 = y0 + 6.0f;
		const model_style &s = seg % 2 ? white : steel;
		for (int leg = 0; leg < 3; leg++)
		{
			// The legs stand 120 degrees apart (2.094 radians) at a radius of 1. Each brace climbs
			// from the foot of one leg to the top of the next, so every face of the mast has a
			// diagonal.
			const float a = 2.094f * (float)leg, c = 2.094f * (float)(leg + 1);
			add_tube(b.mesh, make_frame(), {std::sin(a), y0, std::cos(a)}, {std::sin(a), y1, std::cos(a)}, 0.1f, 4, s);
			add_tube(b.mesh, make_frame(), {std::sin(a), y0, std::cos(a)}, {std::sin(c), y1, std::cos(c)}, 0.05f, 3, s);
		}
	}
	// Each dish is 3 lower than the last and a third of a turn further round. On a mast of 24 they
	// sit at 16.8, 13.8 and 10.8.
	if (dishes)
		for (int d = 0; d < 3; d++)
			add_dome(b.mesh, make_frame(1.2f * std::sin(2.094f * (float)d), height * 0.7f - (float)d * 3.0f, 1.2f * std::cos(2.094f * (float)d), 2.094f * (float)d, half_pi), {1.2f, 0.4f, 1.2f}, 10, 2, white);
	b.lights.push_back({0.0f, height + 0.5f, 0.0f, 1.0f, {0, 0}, 255, 40, 30});
	// The hut stands to one side of the mast, so it shifts the middle of the bounding box, and
	// with it the target point, away from the mast.
	add_block(b.mesh, 3.0f, 8.0f, -2.0f, 2.0f, 0.0f, 3.0f, paint(170, 168, 160), paint(90, 90, 90), windows(), 0.0f);
	finish_building(set, index, name, b, destroyed, destroyed_name);
}

void make_factory(object_set &set, int index, const char *name, int destroyed, const char *destroyed_name, int variant, bool russian)
{
	building_parts b;
	const model_style wall = russian ? paint(150, 120, 100) : make_textured_style(TEXTURE_BRICK, 6.0f), roof = paint(110, 110, 110);
	b.wall_colour = russian ? paint(150, 120, 100) : paint(160, 90, 70);
	b.roof_colour = roof;
	// Variants differ in plan and height: 0 is 40 by 50 by 10, 1 is 50 by 60 by 12, 2 is 40 by 70
	// by 14 and 3 is 50 by 50 by 16.
	const float w = 40.0f + 10.0f * (float)(variant % 2), l = 50.0f + 10.0f * (float)(variant % 3), h = 10.0f + 2.0f * (float)variant;
	add_block(b.mesh, -w * 0.5f, w * 0.5f, -l * 0.5f, l * 0.5f, 0.0f, h, wall, roof, windows(), 0.0f);
	// a saw-tooth roof of north lights
	for (int t = 0; t < 5; t++)
	{
		const float z0 = -l * 0.5f + l * (float)t / 5.0f, z1 = z0 + l / 5.0f;
		// The tooth is drawn as a profile in z and y and stretched across the width. The turn is
		// negative so that the profile's first axis points along +z; a positive one would mirror
		// the teeth.
		add_prism(b.mesh, make_frame(0.0f, h, 0.0f, -half_pi), {{z0, 0.0f}, {z1, 0.0f}, {z1, 3.0f}}, -w * 0.5f, w * 0.5f, roof);
		add_box(b.mesh, make_frame(), {-w * 0.5f + 1.0f, h + 0.3f, z1 - 0.02f}, {w * 0.5f - 1.0f, h + 2.7f, z1}, windows());
	}
	// One to three chimneys: variants 0 to 3 get 1, 2, 3 and 1. They stand 3 outside the wall and
	// rise 20 above it.
	for (int c = 0; c <= variant % 3; c++)
		add_cylinder(b.mesh, make_frame(w * 0.5f + 3.0f, 0.0f, -l * 0.3f + (float)c * 8.0f, 0.0f, half_pi), 0.0f, 1.6f, h + 20.0f, 1.1f, 10, b.wall_colour);
	add_block(b.mesh, -w * 0.5f - 12.0f, -w * 0.5f, -8.0f, 8.0f, 0.0f, 7.0f, wall, roof, windows(), 3.5f);
	finish_building(set, index, name, b, destroyed, destroyed_name);
}

void make_small_building(object_set &set, int index, const char *name, int destroyed, const char *destroyed_name, float w, float l, float h, const model_style &wall, const model_style &roof, bool pitched, bool barrier)
{
	building_parts b;
	b.wall_colour = wall;
	b.roof_colour = roof;
	// A floor height of 0.9 of the building always comes out as one storey, so a flat-roofed
	// building gets a single band of windows and a pitched one none.
	add_block(b.mesh, -w * 0.5f, w * 0.5f, -l * 0.5f, l * 0.5f, 0.0f, h, wall, roof, windows(), pitched ? 0.0f : h * 0.9f);
	if (pitched)
		add_gable_roof(b.mesh, make_frame(), -w * 0.5f - 0.3f, w * 0.5f + 0.3f, -l * 0.5f - 0.3f, l * 0.5f + 0.3f, h, h + std::min(w, l) * 0.35f, roof, wall);
	add_box(b.mesh, make_frame(), {-0.5f, 0.0f, l * 0.5f}, {0.5f, 2.1f, l * 0.5f + 0.05f}, paint(70, 55, 40));
	// The post and the red arm stretch the bounding box to 7 beyond the wall, so the ruin of a
	// guard post covers the barrier as well.
	if (barrier)
	{
		add_box(b.mesh, make_frame(), {w * 0.5f + 0.5f, 0.0f, l * 0.5f + 1.0f}, {w * 0.5f + 0.8f, 1.1f, l * 0.5f + 1.3f}, paint(200, 200, 200));
		add_box(b.mesh, make_frame(), {w * 0.5f + 0.8f, 0.9f, l * 0.5f + 1.05f}, {w * 0.5f + 7.0f, 1.05f, l * 0.5f + 1.25f}, paint(220, 40, 30));
	}
	finish_building(set, index, name, b, destroyed, destroyed_name);
}

// The result is a temporary at the call sites: its c_str() stays valid until the end of the full
// call, which is long enough for a maker but not for a pointer kept afterwards.
std::string destroyed_of(const char *name)
{
	return std::string(name) + "_DESTROYED";
}

}  // namespace

void generate_military_buildings(object_set &set)
{
	struct hangar
	{
		int index;
		const char *name;
		int kind, regen;
		bool russian;
	};
	// Each row gives the intact scene, its name, the kind of hall as make_hangar counts it, the
	// marker for what regenerates there, and whether it takes the Russian colours.
	const hangar hangars[] = {
		{OBJECT_3D_AMERICAN_HANGAR01, "AMERICAN_HANGAR01", 1, ID_REGEN_FIXED_WING, false},
		{OBJECT_3D_AMERICAN_HANGAR02, "AMERICAN_HANGAR02", 1, ID_REGEN_FIXED_WING, false},
		{OBJECT_3D_AMERICAN_HANGAR03, "AMERICAN_HANGAR03", 2, ID_REGEN_HELICOPTER, false},
		{OBJECT_3D_AMERICAN_HANGAR05, "AMERICAN_HANGAR05", 0, ID_REGEN_FIXED_WING, false},
		{OBJECT_3D_AMERICAN_HANGAR11, "AMERICAN_HANGAR11", 3, ID_REGEN_GROUND, false},
		{OBJECT_3D_AMERICAN_HANGAR12, "AMERICAN_HANGAR12", 2, ID_REGEN_HELICOPTER, false},
		{OBJECT_3D_RUSSIAN_HANGAR01, "RUSSIAN_HANGAR01", 0, ID_REGEN_FIXED_WING, true},
		{OBJECT_3D_RUSSIAN_HANGAR02, "RUSSIAN_HANGAR02", 0, ID_REGEN_FIXED_WING, true},
		{OBJECT_3D_RUSSIAN_HANGAR03, "RUSSIAN_HANGAR03", 1, ID_REGEN_FIXED_WING, true},
		{OBJECT_3D_RUSSIAN_HANGAR04, "RUSSIAN_HANGAR04", 2, ID_REGEN_HELICOPTER, true},
		{OBJECT_3D_RUSSIAN_HANGAR05, "RUSSIAN_HANGAR05", 2, ID_REGEN_HELICOPTER, true},
		{OBJECT_3D_RUSSIAN_HANGAR06, "RUSSIAN_HANGAR06", 1, ID_REGEN_FIXED_WING, true},
		{OBJECT_3D_RUSSIAN_HANGAR07, "RUSSIAN_HANGAR07", 3, ID_REGEN_GROUND, true},
		{OBJECT_3D_RUSSIAN_HANGAR08, "RUSSIAN_HANGAR08", 3, ID_REGEN_GROUND, true},
		{OBJECT_3D_RUSSIAN_HANGAR09, "RUSSIAN_HANGAR09", 0, ID_REGEN_FIXED_WING, true},
	};
	// The ruin is taken to be the index right after the intact building. The loops below rely on
	// the same pairing when they step by 2, so the scene numbers must keep that order.
	for (const hangar &h : hangars)
		make_hangar(set, h.index, h.name, h.index + 1, destroyed_of(h.name).c_str(), h.kind, h.regen, h.russian);

	make_control_tower(set, OBJECT_3D_AMERICAN_CONTROL_TOWER01, "AMERICAN_CONTROL_TOWER01", OBJECT_3D_AMERICAN_CONTROL_TOWER01_DESTROYED, "AMERICAN_CONTROL_TOWER01_DESTROYED", 22.0f, false);
	make_control_tower(set, OBJECT_3D_AMERICAN_CONTROL_TOWER02, "AMERICAN_CONTROL_TOWER02", OBJECT_3D_AMERICAN_CONTROL_TOWER02_DESTROYED, "AMERICAN_CONTROL_TOWER02_DESTROYED", 16.0f, false);
	make_control_tower(set, OBJECT_3D_RUSSIAN_CONTROL_TOWER01, "RUSSIAN_CONTROL_TOWER01", OBJECT_3D_RUSSIAN_CONTROL_TOWER01_DESTROYED, "RUSSIAN_CONTROL_TOWER01_DESTROYED", 20.0f, true);
	make_control_tower(set, OBJECT_3D_RUSSIAN_CONTROL_TOWER02, "RUSSIAN_CONTROL_TOWER02", OBJECT_3D_RUSSIAN_CONTROL_TOWER02_DESTROYED, "RUSSIAN_CONTROL_TOWER02_DESTROYED", 14.0f, true);
	make_control_tower(set, OBJECT_3D_RUSSIAN_CONTROL_TOWER03, "RUSSIAN_CONTROL_TOWER03", OBJECT_3D_RUSSIAN_CONTROL_TOWER03_DESTROYED, "RUSSIAN_CONTROL_TOWER03_DESTROYED", 26.0f, true);

	const model_style american_wall = paint(196, 190, 172), american_roof = paint(90, 96, 86), russian_wall = paint(170, 164, 140), russian_roof = paint(110, 70, 60);
	for (int i = 0; i < 3; i++)
	{
		const int index = OBJECT_3D_AMERICAN_BARRACKS01 + 2 * i;
		const std::string name = "AMERICAN_BARRACKS0" + std::to_string(i + 1);
		// The three barracks are 36, 42 and 48 wide, and the middle one has a second storey: 6.7
		// high against 3.5.
		make_office(set, index, name.c_str(), index + 1, destroyed_of(name.c_str()).c_str(), 36.0f + 6.0f * (float)i, 12.0f, 3.5f + 3.2f * (float)(i % 2), american_wall, american_roof, true);
	}
	make_office(set, OBJECT_3D_AMERICAN_BUILDING01, "AMERICAN_BUILDING01", OBJECT_3D_AMERICAN_BUILDING01_DESTROYED, "AMERICAN_BUILDING01_DESTROYED", 30.0f, 18.0f, 9.6f, american_wall, american_roof, false);
	make_office(set, OBJECT_3D_AMERICAN_BUILDING02, "AMERICAN_BUILDING02", OBJECT_3D_AMERICAN_BUILDING02_DESTROYED, "AMERICAN_BUILDING02_DESTROYED", 20.0f, 14.0f, 6.4f, american_wall, american_roof, true);
	make_office(set, OBJECT_3D_AMERICAN_TOWER_BUILDING01, "AMERICAN_TOWER_BUILDING01", OBJECT_3D_AMERICAN_TOWER_BUILDING01_DESTROYED, "AMERICAN_TOWER_BUILDING01_DESTROYED", 14.0f, 14.0f, 22.4f, american_wall, american_roof, false);
	for (int i = 0; i < 4; i++)
	{
		const int index = OBJECT_3D_RUSSIAN_BUILDING01 + 2 * i;
		const std::string name = "RUSSIAN_BUILDING0" + std::to_string(i + 1);
		// The four buildings come out 24, 32, 40 and 48 wide and 6.4, 9.6, 12.8 and 6.4 high; the
		// second and fourth have pitched roofs.
		make_office(set, index, name.c_str(), index + 1, destroyed_of(name.c_str()).c_str(), 24.0f + 8.0f * (float)i, 12.0f + 2.0f * (float)(i % 2), 6.4f + 3.2f * (float)(i % 3), russian_wall, russian_roof, i % 2 == 1);
	}
	for (int i = 0; i < 4; i++)
	{
		const int index = OBJECT_3D_AMERICAN_FACTORY01 + 2 * i;
		const std::string name = "AMERICAN_FACTORY0" + std::to_string(i + 1);
		make_factory(set, index, name.c_str(), index + 1, destroyed_of(name.c_str()).c_str(), i, false);
	}
	for (int i = 0; i < 3; i++)
	{
		const int index = OBJECT_3D_RUSSIAN_FACTORY01 + 2 * i;
		const std::string name = "RUSSIAN_FACTORY0" + std::to_string(i + 1);
		make_factory(set, index, name.c_str(), index + 1, destroyed_of(name.c_str()).c_str(), i, true);
	}
	make_small_building(set, OBJECT_3D_AMERICAN_GUARD_POST01, "AMERICAN_GUARD_POST01", OBJECT_3D_AMERICAN_GUARD_POST01_DESTROYED, "AMERICAN_GUARD_POST01_DESTROYED", 3.0f, 3.0f, 2.8f, american_wall, american_roof, false, true);
	make_small_building(set, OBJECT_3D_AMERICAN_HUT01, "AMERICAN_HUT01", OBJECT_3D_AMERICAN_HUT01_DESTROYED, "AMERICAN_HUT01_DESTROYED", 6.0f, 10.0f, 3.0f, paint(150, 140, 110), american_roof, true, false);
	make_small_building(set, OBJECT_3D_AMERICAN_SHED01, "AMERICAN_SHED01", OBJECT_3D_AMERICAN_SHED01_DESTROYED, "AMERICAN_SHED01_DESTROYED", 8.0f, 6.0f, 3.2f, paint(140, 136, 120), paint(100, 100, 96), true, false);
	make_small_building(set, OBJECT_3D_RUSSIAN_SHED01, "RUSSIAN_SHED01", OBJECT_3D_RUSSIAN_SHED01_DESTROYED, "RUSSIAN_SHED01_DESTROYED", 8.0f, 6.0f, 3.0f, paint(130, 120, 96), russian_roof, true, false);
	make_small_building(set, OBJECT_3D_RUSSIAN_SHED02, "RUSSIAN_SHED02", OBJECT_3D_RUSSIAN_SHED02_DESTROYED, "RUSSIAN_SHED02_DESTROYED", 12.0f, 7.0f, 3.5f, paint(120, 110, 90), paint(90, 92, 86), true, false);

	for (int i = 0; i < 8; i++)
	{
		const int index = OBJECT_3D_AMERICAN_TENT01 + 2 * i;
		// The eighth tent follows the seven numbered ones in the index order but has a name and a
		// much larger size of its own, so both are chosen by i.
		const std::string name = i < 7 ? "AMERICAN_TENT0" + std::to_string(i + 1) : std::string("AMERICAN_TENT_FALXON");
		// The numbered tents grow from 4 to 13 in width and from 2.5 to 4.3 in height, while the
		// length cycles through 5, 7, 9 and 11.
		const float w = i == 7 ? 20.0f : 4.0f + 1.5f * (float)i, l = i == 7 ? 24.0f : 5.0f + 2.0f * (float)(i % 4), h = i == 7 ? 8.0f : 2.5f + 0.3f * (float)i;
		make_tent(set, index, name.c_str(), index + 1, destroyed_of(name.c_str()).c_str(), w, l, h, false);
	}
	for (int i = 0; i < 7; i++)
	{
		const int index = OBJECT_3D_RUSSIAN_TENT01 + 2 * i;
		const std::string name = "RUSSIAN_TENT0" + std::to_string(i + 1);
		make_tent(set, index, name.c_str(), index + 1, destroyed_of(name.c_str()).c_str(), 4.0f + 1.5f * (float)i, 5.0f + 2.0f * (float)(i % 4), 2.5f + 0.3f * (float)i, true);
	}

	// The two numbers are the height of the mast and the width of the antenna; the first flag
	// picks a dish over a flat panel, the second the Russian colours.
	make_radar_site(set, OBJECT_3D_AMERICAN_RADAR01, "AMERICAN_RADAR01", OBJECT_3D_AMERICAN_RADAR01_DESTROYED, "AMERICAN_RADAR01_DESTROYED", 8.0f, 7.0f, false, false);
	make_radar_site(set, OBJECT_3D_AMERICAN_RADAR02, "AMERICAN_RADAR02", OBJECT_3D_AMERICAN_RADAR02_DESTROYED, "AMERICAN_RADAR02_DESTROYED", 6.0f, 5.0f, true, false);
	make_radar_site(set, OBJECT_3D_RUSSIAN_RADAR01, "RUSSIAN_RADAR01", OBJECT_3D_RUSSIAN_RADAR01_DESTROYED, "RUSSIAN_RADAR01_DESTROYED", 9.0f, 8.0f, false, true);
	make_radar_site(set, OBJECT_3D_RUSSIAN_RADAR02, "RUSSIAN_RADAR02", OBJECT_3D_RUSSIAN_RADAR02_DESTROYED, "RUSSIAN_RADAR02_DESTROYED", 6.0f, 5.0f, true, true);

	make_trailer(set, OBJECT_3D_AMERICAN_MOBILE_FUEL01, "AMERICAN_MOBILE_FUEL01", OBJECT_3D_AMERICAN_MOBILE_FUEL01_DESTROYED, "AMERICAN_MOBILE_FUEL01_DESTROYED", 0, false);
	make_trailer(set, OBJECT_3D_AMERICAN_MOBILE_FUEL02, "AMERICAN_MOBILE_FUEL02", OBJECT_3D_AMERICAN_MOBILE_FUEL02_DESTROYED, "AMERICAN_MOBILE_FUEL02_DESTROYED", 0, false);
	make_trailer(set, OBJECT_3D_AMERICAN_MOBILE_POWER01, "AMERICAN_MOBILE_POWER01", OBJECT_3D_AMERICAN_MOBILE_POWER01_DESTROYED, "AMERICAN_MOBILE_POWER01_DESTROYED", 1, false);
	for (int i = 0; i < 4; i++)
	{
		const int index = OBJECT_3D_AMERICAN_MOBILE_RADAR01 + 2 * i;
		const std::string name = "AMERICAN_MOBILE_RADAR0" + std::to_string(i + 1);
		make_trailer(set, index, name.c_str(), index + 1, destroyed_of(name.c_str()).c_str(), 2, false);
	}
	make_trailer(set, OBJECT_3D_RUSSIAN_MOBILE_FUEL01, "RUSSIAN_MOBILE_FUEL01", OBJECT_3D_RUSSIAN_MOBILE_FUEL01_DESTROYED, "RUSSIAN_MOBILE_FUEL01_DESTROYED", 0, true);
	make_trailer(set, OBJECT_3D_RUSSIAN_MOBILE_POWER01, "RUSSIAN_MOBILE_POWER01", OBJECT_3D_RUSSIAN_MOBILE_POWER01_DESTROYED, "RUSSIAN_MOBILE_POWER01_DESTROYED", 1, true);
	make_trailer(set, OBJECT_3D_RUSSIAN_MOBILE_RADAR01, "RUSSIAN_MOBILE_RADAR01", OBJECT_3D_RUSSIAN_MOBILE_RADAR01_DESTROYED, "RUSSIAN_MOBILE_RADAR01_DESTROYED", 2, true);
	make_trailer(set, OBJECT_3D_RUSSIAN_MOBILE_RADAR02, "RUSSIAN_MOBILE_RADAR02", OBJECT_3D_RUSSIAN_MOBILE_RADAR02_DESTROYED, "RUSSIAN_MOBILE_RADAR02_DESTROYED", 2, true);

	make_water_tower(set, OBJECT_3D_AMERICAN_WATER_TOWER01, "AMERICAN_WATER_TOWER01", OBJECT_3D_AMERICAN_WATER_TOWER01_DESTROYED, "AMERICAN_WATER_TOWER01_DESTROYED", true);
	make_water_tower(set, OBJECT_3D_AMERICAN_WATER_TOWER02, "AMERICAN_WATER_TOWER02", OBJECT_3D_AMERICAN_WATER_TOWER02_DESTROYED, "AMERICAN_WATER_TOWER02_DESTROYED", false);
	make_oil_tank(set, OBJECT_3D_AMERICAN_OIL_TANK01, "AMERICAN_OIL_TANK01", OBJECT_3D_AMERICAN_OIL_TANK01_DESTROYED, "AMERICAN_OIL_TANK01_DESTROYED", 8.0f, 9.0f);
	make_oil_tank(set, OBJECT_3D_AMERICAN_OIL_TANK02, "AMERICAN_OIL_TANK02", OBJECT_3D_AMERICAN_OIL_TANK02_DESTROYED, "AMERICAN_OIL_TANK02_DESTROYED", 5.0f, 6.0f);
	make_lamp(set, OBJECT_3D_AMERICAN_LAMP01, "AMERICAN_LAMP01", OBJECT_3D_AMERICAN_LAMP01_DESTROYED, "AMERICAN_LAMP01_DESTROYED", 12.0f, 2);
	make_lamp(set, OBJECT_3D_RUSSIAN_LAMP01, "RUSSIAN_LAMP01", OBJECT_3D_RUSSIAN_LAMP01_DESTROYED, "RUSSIAN_LAMP01_DESTROYED", 10.0f, 1);
	make_lamp(set, OBJECT_3D_RUSSIAN_LAMP02, "RUSSIAN_LAMP02", OBJECT_3D_RUSSIAN_LAMP02_DESTROYED, "RUSSIAN_LAMP02_DESTROYED", 16.0f, 4);
	make_aerial(set, OBJECT_3D_AMERICAN_AERIAL01, "AMERICAN_AERIAL01", OBJECT_3D_AMERICAN_AERIAL01_DESTROYED, "AMERICAN_AERIAL01_DESTROYED", 36.0f, false);
	make_aerial(set, OBJECT_3D_AMERICAN_AERIAL02, "AMERICAN_AERIAL02", OBJECT_3D_AMERICAN_AERIAL02_DESTROYED, "AMERICAN_AERIAL02_DESTROYED", 24.0f, true);
}
