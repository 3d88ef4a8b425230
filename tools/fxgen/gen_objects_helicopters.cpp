// Helicopters: the two gunships with everything the game turns, hides and searches
// for, the other gunships and the transports of both sides, their wrecks and the rotor
// debris. Noses point along +z; the ground lies at minus the centre of gravity height.

#include <cmath>

#include "tools/fxgen/gen_objects.h"

namespace {

// A quarter turn. As the heading of a frame it lays a part's z axis across the body, which is how
// wheels get their axles; as the pitch it stands the axis upright, as for masts and turret rings.
const float half_pi = 1.5707963f;

// Working state of one helicopter while its maker runs. The makers start it as {} and must set
// ground, length and paint_style before the helpers that read them: add_gear and
// add_loading_boards need ground, add_far_hull needs paint_style, and both finish functions need
// ground and length.
struct helicopter_build
{
	// Besides being the nearest level, this is the mesh that finish_wreck copies, crushes and
	// chars, so gear legs, digit plates and stub wings added here also show on the wreck.
	model_mesh body;       // level 1
	model_mesh hull;       // level 2
	// A single box around the whole outline. finish_wreck does not use it, so a wreck ends at the
	// hull level.
	model_mesh block;      // level 3
	// Tail rotor, sensors, weapons, doors and search points collect here. The order of the
	// hardpoints matters: make_hardpoint is given no number, so the sequence of the pushes is what
	// agrees with the numbering in the weapon comments of each maker. finish_wreck reads none of
	// this list, so a wreck has no such parts.
	std::vector<model_node> nodes;
	// Handed both to add_digit_plates and, in finish_helicopter, to the scene's
	// texture_animations. Set it before the plates are made and leave it alone afterwards, or
	// plates and scene work from different lists.
	std::vector<int> animations;
	// Main rotors only. They are kept as designs rather than nodes because the same design is
	// built twice, whole in finish_helicopter and broken in finish_wreck.
	std::vector<rotor_design> rotors;
	// Negative, since the origin is the centre of gravity. Wheel centres, wheel points, the
	// loading boards and the loading camera are all placed from it.
	float ground;          // y of the ground under the wheels
	float length;
	// Used by add_far_hull for each of its boxes. The camouflaged helicopters put a plain paint
	// here, so their far boxes carry no camouflage texture.
	model_style paint_style;
};

// ---- parts ----

void add_wheel(model_mesh &m, vec3d centre, float radius, float width, const model_style &tyre)
{
	// The cylinder is built along z, and the heading of half_pi turns that axis sideways so the
	// wheel rolls fore and aft. Half the width lies on either side of the centre.
	add_cylinder(m, make_frame(centre, half_pi), -width * 0.5f, radius, width * 0.5f, radius, 10, tyre);
}

// A wheel on a strut from the body down to the ground.
void add_gear_leg(model_mesh &m, vec3d wheel, float radius, float top_y, const model_style &strut, const model_style &tyre)
{
	// The wheel argument is the hub, not the contact point, so callers pass ground + radius as y.
	// The tyre is 0.6 of its radius wide: 0.252 for a radius of 0.42.
	add_wheel(m, wheel, radius, radius * 0.6f, tyre);
	// The strut starts at the hub and leans inwards, ending at 0.7 of the wheel's x: a wheel at x
	// 1.05 hangs from 0.735. A wheel on the centre line keeps x 0 and gets an upright strut.
	add_tube(m, make_frame(), {wheel.x, wheel.y, wheel.z}, {wheel.x * 0.7f, top_y, wheel.z}, 0.07f, 5, strut);
}

// Adds one node per point, all under the same id, so a group such as the wheels is found by one id
// and told apart by position or order.
void add_points(helicopter_build &h, int id, std::vector<vec3d> points)
{
	// An empty list adds nothing.
	for (const vec3d &p : points)
		h.nodes.push_back(make_point_node(id, p));
}

// Pylon under a stub wing.
int make_pylon(object_set &set, const model_style &style)
{
	// The top face lies at y 0, so a pylon node sits exactly at its hardpoint. The bottom at -0.35
	// is where the missile rails and the gun pod are hung, so changing this depth means moving
	// those rack offsets too.
	model_mesh m;
	add_box(m, make_frame(), {-0.08f, -0.35f, -0.45f}, {0.08f, 0.0f, 0.5f}, style);
	return set.add_object(m, "pylon", false);
}

// A twin rail launcher holding a column of 2 x 2 missiles.
int make_rail_launcher(object_set &set, float length, float span, const model_style &style)
{
	model_mesh m;
	// The cross plate that carries the span; the upright plate that follows makes the cross
	// section a cross.
	add_box(m, make_frame(), {-span * 0.5f, -0.06f, -length * 0.5f}, {span * 0.5f, 0.06f, length * 0.5f}, style);
	// Hung at -0.35 as the racks have it, the upright plate reaches from -0.95 to -0.05 below the
	// hardpoint, so its top runs up inside the pylon and leaves no gap.
	add_box(m, make_frame(), {-0.06f, -0.6f, -length * 0.4f}, {0.06f, 0.3f, length * 0.4f}, style);
	return set.add_object(m, "rail launcher", false);
}

// ---- the weapon loading boards of the gunships ----

int make_board(object_set &set, bool selected)
{
	// Both versions share the same geometry and differ in face colour and object name. The foot of
	// the post is at y 0, so a board stands on the ground plane of its parent frame.
	model_mesh m;
	add_box(m, make_frame(), {-0.05f, 0.0f, -0.05f}, {0.05f, 1.6f, 0.05f}, paint(90, 90, 90));
	// The face is self lit so that it can be read in the dark, and the choice of colour is what
	// marks the selected station.
	const model_style face = selected ? self_lit(230, 200, 60) : self_lit(60, 90, 130);
	add_box_with_top(m, make_frame(), {-0.9f, 1.6f, -0.04f}, {0.9f, 2.6f, 0.04f}, paint(70, 70, 70), paint(70, 70, 70));
	// The face is 0.05 smaller than the backing on each edge, which leaves a dark rim, and it
	// starts at z 0.04 where the backing ends, so the two front surfaces never share a plane.
	add_box(m, make_frame(), {-0.85f, 1.65f, 0.04f}, {0.85f, 2.55f, 0.06f}, face);
	return set.add_object(m, selected ? "loading board selected" : "loading board", false);
}

// The boards stand folded flat until the loading view unfolds them (fraction 1).
model_node make_board_node(int object, int id, int text_id, vec3d position)
{
	// A board is one node with two keys and a child point for its text. The position is repeated
	// in both keys as well as in the node, so the board unfolds on the spot; give all three the
	// same position when moving it.
	model_node n = make_node(object, {id}, position);
	keyframe_3d folded = make_rest_key(0, position.x, position.y, position.z);
	// Folding lays the board over by a quarter turn as well as shrinking it to a twentieth, so the
	// 2.6 high board measures 0.13 at fraction 0.
	folded.pitch = half_pi;
	folded.scale_x = folded.scale_y = folded.scale_z = 0.05f;
	keyframe_3d open = make_rest_key(30, position.x, position.y, position.z);
	n.keys = {folded, open};
	// The text point lies in the upper part of the board, which ends at 2.6, and at z 0.1 in front
	// of the face at 0.06, so lettering placed there is not buried in the panel.
	n.children.push_back(make_point_node(text_id, {0.0f, 2.4f, 0.1f}));
	return n;
}

// One weapon station of the loading view: the ids of its two boards and where it stands. The x of
// the position spreads the boards along the frame.
struct station_place
{
	int selected_id, unselected_id;
	vec3d position;
};

// Everything hangs from the frame (15), which stands folded small under the gunship
// until the loading view unfolds it in front of the nose: the gunship's bounds stay its own.
void add_loading_boards(object_set &set, helicopter_build &h, const std::vector<station_place> &stations, float front_z)
{
	// Two board objects serve all stations. The nodes made from them differ by id and position, so
	// a further station costs nodes but no further mesh.
	const int selected = make_board(set, true), unselected = make_board(set, false);
	model_mesh frame;
	add_box(frame, make_frame(), {-4.5f, 0.0f, -0.05f}, {4.5f, 0.1f, 0.05f}, paint(80, 80, 80));
	const int frame_object = set.add_object(frame, "loading board frame", false);
	// The children below are placed relative to this node. Since it sits at h.ground, a child with
	// y 0 stands on the ground.
	model_node frame_node = make_node(frame_object, {ID_LOADING_FRAME}, {0.0f, h.ground, 0.0f});
	keyframe_3d folded = make_rest_key(0, 0.0f, h.ground, 0.0f);
	// At 0.05 the 9 wide bar is 0.45 wide, and the lamp at x -7 comes in to -0.35, so the folded
	// set stays within the outline of the gunship. Without this the boards would widen the bounds
	// even when not in use.
	folded.scale_x = folded.scale_y = folded.scale_z = 0.05f;
	// Two motions share these keys: growing to full size and moving forward from z 0 to front_z,
	// so the set never stands full size inside the gunship.
	frame_node.keys = {folded, make_rest_key(30, 0.0f, h.ground, front_z)};
	for (const station_place &s : stations)
	{
		// Both boards of a station take the same x, so they cover each other and only one of the
		// two should be shown at a time. The separate ids exist for that choice.
		frame_node.children.push_back(make_board_node(selected, s.selected_id, ID_BOARD_TEXT_SELECTED, {s.position.x, 0.0f, 0.0f}));
		frame_node.children.push_back(make_board_node(unselected, s.unselected_id, ID_BOARD_TEXT_UNSELECTED, {s.position.x, 0.0f, 0.0f}));
	}
	// gauges with bars that the game scales (fuel 48, 49; damage 50, 51)
	model_mesh gauge;
	// The gauge is a post with a dark back plate from y 0.2 to 2.2 whose front lies at z 0.04. The
	// bars start at that same z and stand out to 0.07, in front of the plate.
	add_box(gauge, make_frame(), {-0.05f, 0.0f, -0.05f}, {0.05f, 2.2f, 0.05f}, paint(90, 90, 90));
	add_box(gauge, make_frame(), {-0.3f, 0.2f, -0.04f}, {0.3f, 2.2f, 0.04f}, paint(40, 40, 40));
	const int gauge_object = set.add_object(gauge, "loading gauge", false);
	model_mesh bar;
	// The mesh starts at y 0 so that scaling it in height grows it from its foot. Centred on the
	// origin it would shrink towards the middle instead.
	add_box(bar, make_frame(), {-0.22f, 0.0f, 0.04f}, {0.22f, 1.9f, 0.07f}, self_lit(60, 220, 80));
	const int fuel_bar = set.add_object(bar, "fuel bar", false);
	model_mesh red_bar;
	add_box(red_bar, make_frame(), {-0.22f, 0.0f, 0.04f}, {0.22f, 1.9f, 0.07f}, self_lit(230, 70, 40));
	const int damage_bar = set.add_object(red_bar, "repair bar", false);
	// First pass builds the fuel gauge on the left, the second the damage gauge on the right. They
	// share the gauge mesh and take their own bar and ids.
	for (int g = 0; g < 2; g++)
	{
		const float x = g == 0 ? -5.5f : 5.5f;
		model_node gauge_node = make_node(gauge_object, {g == 0 ? ID_FUEL_GAUGE : ID_DAMAGE_GAUGE}, {x, 0.0f, 0.0f});
		// Raised by 0.25, a full bar of 1.9 ends at 2.15, just inside the plate's edge at 2.2. As
		// a separate child it can be scaled without touching the plate.
		gauge_node.children.push_back(make_node(g == 0 ? fuel_bar : damage_bar, {g == 0 ? ID_FUEL_GAUGE_BAR : ID_DAMAGE_GAUGE_BAR}, {0.0f, 0.25f, 0.0f}));
		gauge_node.children.push_back(make_point_node(ID_GAUGE_TEXT, {0.0f, 2.4f, 0.1f}));
		frame_node.children.push_back(gauge_node);
	}
	// the floodlight on a mast beside the boards, lit at night
	model_mesh lamp;
	add_tube(lamp, make_frame(), {0, 0, 0}, {0, 5.5f, 0}, 0.06f, 5, paint(90, 90, 90));
	add_box(lamp, make_frame(), {-0.4f, 5.5f, -0.2f}, {0.4f, 5.9f, 0.1f}, paint(60, 60, 60));
	const int lamp_mast = set.add_object(lamp, "floodlight mast", false);
	model_mesh glow;
	// The glow is an object of its own rather than part of the lamp mesh, so it can be hidden by
	// day while mast and housing stay. It starts at z 0.1, where the housing ends.
	add_box(glow, make_frame(), {-0.35f, 5.52f, 0.1f}, {0.35f, 5.88f, 0.12f}, self_lit(255, 250, 220));
	const int glow_object = set.add_object(glow, "floodlight", false);
	model_node mast = make_node(lamp_mast, {}, {-7.0f, 0.0f, 3.0f}, 2.6f);
	// Glow and light position are children of the mast, so they follow its place and turn and fold
	// away with the rest.
	mast.children.push_back(make_node(glow_object, {ID_FLOODLIGHT}, {0.0f, 0.0f, 0.0f}));
	mast.children.push_back(make_point_node(ID_FLOODLIGHT_POSITION, {0.0f, 5.7f, 0.3f}));
	frame_node.children.push_back(mast);
	// Pushed last, when the frame holds all its boards, gauges and the mast; additions to
	// frame_node after this line would not reach h.
	h.nodes.push_back(frame_node);
}

// The camera that shows the gunship at its loading station: it swings round to the front.
model_camera make_loading_camera(float ground)
{
	// Zeroed first so that fields not set below have a known value. The camera is then a path of
	// four keys, each with its own heading and pitch worked out so that it keeps looking at one
	// point.
	model_camera c = {};
	c.type = CAMERA_WEAPON_LOADING;
	// No sub object is followed: the aim is baked into the keys below.
	c.target_sub_object_id = -1;
	c.level_pitch = c.level_roll = 1;
	// The point in view, 1.5 above the ground and 3 ahead of the origin, under the forward
	// fuselage. Heights are given from ground, so the same path suits gunships of different
	// heights.
	const vec3d look = {0.0f, ground + 1.5f, 3.0f};
	// Starts behind on the left at height 6, passes the left side, and ends 19 ahead on the centre
	// line at height 2.6. With the boards unfolded at z 9 the last view has them between camera
	// and gunship.
	const vec3d path[4] = {{-14.0f, ground + 6.0f, -10.0f}, {-16.0f, ground + 4.0f, 6.0f}, {-8.0f, ground + 3.0f, 16.0f}, {0.0f, ground + 2.6f, 19.0f}};
	for (int k = 0; k < 4; k++)
	{
		// Keys stand 30 frames apart, at 0, 30, 60 and 90.
		keyframe_3d key = make_rest_key(k * 30, path[k].x, path[k].y, path[k].z);
		const float dx = look.x - path[k].x, dy = look.y - path[k].y, dz = look.z - path[k].z;
		// Heading 0 looks along +z. The four keys give about 0.82, 1.76, 2.59 and 3.14, rising
		// steadily, so interpolation turns the short way. A last point slightly right of the
		// centre line would give a value near -3.14 and a jump of almost a full turn.
		key.heading = std::atan2(dx, dz);
		// The sign is flipped: looking down gives a positive pitch. At the first key the target is
		// 4.5 lower at a level distance of about 19.1, so dy is -4.5 and the pitch about 0.23.
		key.pitch = -std::atan2(dy, std::sqrt(dx * dx + dz * dz));
		c.keys.push_back(key);
	}
	return c;
}

// ---- finishing ----

void finish_helicopter(object_set &set, int index, helicopter_build &h, const char *what, bool gunship_cameras)
{
	// The three meshes become three objects under one name. Everything that belongs to the
	// helicopter must be in h by now, since this function reads h once and builds the whole scene
	// from it.
	const int main = set.add_object(h.body, what);
	const int hull = set.add_object(h.hull, what);
	const int block = set.add_object(h.block, what);
	model_scene s = make_scene(index, main);
	// The body is the scene's main object; the coarser meshes follow in order of rising distance.
	// Keep the list ordered from near to far.
	s.approximations = {{hull, 250.0f}, {block, 1200.0f}};
	// Counting the body as level 1, this names the hull, so shadows do not need the detailed body.
	s.minimum_shadow_approximation = 2;
	s.texture_animations = h.animations;
	// Rotor nodes come before the nodes in h, each followed by the points of the same rotor. Two
	// rotors, as on tandem and coaxial types, simply run the loop twice.
	for (const rotor_design &r : h.rotors)
	{
		s.nodes.push_back(make_main_rotor(set, r));
		add_rotor_points(s.nodes, r);
	}
	// Appended as one block, which keeps the order in which the maker pushed its hardpoints.
	s.nodes.insert(s.nodes.end(), h.nodes.begin(), h.nodes.end());
	// Camera placement grows with the helicopter: a length of 17.7 gives 10.62, and a ground of
	// -3.8313 gives about -1.92, half way down to the wheels.
	add_standard_cameras(s, h.length * 0.6f, h.ground * 0.5f);
	if (gunship_cameras)
		s.cameras.push_back(make_loading_camera(h.ground));
	add_navigation_lights(s, h.body);
	// Added after nodes, cameras and lights are complete, since changes to the local scene after
	// this call are not meant to count.
	set.add_scene(s);
}

// The wreck: the body burnt, dropped to its dead height and the rotor broken.
void finish_wreck(object_set &set, int index, const helicopter_build &h, float dead_ground, const char *what)
{
	// Works on a copy; h is const and its meshes stay whole.
	model_mesh wreck = h.body;
	// The height of the origin above the ground is smaller for a wreck, so drop is positive:
	// points move up in model space, and the model comes to lie lower once it is placed at its
	// dead height. For the falxon -2.96 + 3.8313 gives 0.8713.
	const float drop = dead_ground - h.ground;
	for (vec3d &p : wreck.points)
	{
		// the tail sags and the belly is crushed
		const float sag = p.z < -2.0f ? (p.z + 2.0f) * 0.06f : 0.0f;
		// Heights are squashed to 0.85 measured from the ground, so the lowest points stay on it,
		// then shifted to the dead height. For the falxon a point 2 above the ground, at y
		// -1.8313, ends at -2.96 + 1.7 = -1.26. At z -7 the sag adds -5 * 0.06 = -0.3, giving
		// -1.56. Sag is zero at z -2, so the body shows no step there.
		p.y = (p.y - h.ground) * 0.85f + h.ground + drop + sag;
		// Slightly wider, as if the crushed belly had spread.
		p.x *= 1.05f;
	}
	// Charring goes through the styles, not the points, so each surface of the mesh is covered
	// whatever its texture was, camouflage included.
	for (model_style &s : wreck.styles)
		s = charred(s);
	// digit plates and glass are burnt away with the rest
	const int main = set.add_object(wreck, what);
	model_mesh hull = h.hull;
	// The same squash and shift as for the body, written shorter because ground + drop is
	// dead_ground. Sag and widening are left out of this coarse level.
	for (vec3d &p : hull.points)
		p.y = (p.y - h.ground) * 0.85f + dead_ground;
	for (model_style &s : hull.styles)
		s = charred(s);
	const int hull_object = set.add_object(hull, what);
	model_scene s = make_scene(index, main);
	// Just one coarser level here, so the shadow setting of 2 again means the hull.
	s.approximations = {{hull_object, 250.0f}};
	s.minimum_shadow_approximation = 2;
	for (const rotor_design &r : h.rotors)
	{
		// A copy, so that moving the hub does not alter the design held by h.
		rotor_design broken = r;
		broken.hub.y += drop;
		s.nodes.push_back(make_broken_main_rotor(set, broken));
	}
	// The makers' own target point lives in h.nodes, which the wreck does not take over, so it
	// gets a new one at 1 above its ground.
	s.nodes.push_back(make_target_point({0.0f, dead_ground + 1.0f, 0.0f}));
	add_standard_cameras(s, h.length * 0.6f, dead_ground * 0.5f);
	set.add_scene(s);
}

// A simple hull for the far levels: the body's outline as a few boxes.
void add_far_hull(helicopter_build &h, float z0, float z1, float y0, float y1, float half_width, float boom_end, float boom_y, float fin_top)
{
	// Callers give z0 as the rear and z1 as the front of the cabin, with boom_end behind z0. These
	// three boxes are cabin, boom and fin; the boom is 0.35 of the cabin's width and 0.6 high.
	add_box(h.hull, make_frame(), {-half_width, y0, z0}, {half_width, y1, z1}, h.paint_style);
	add_box(h.hull, make_frame(), {-half_width * 0.35f, boom_y - 0.3f, boom_end}, {half_width * 0.35f, boom_y + 0.3f, z0}, h.paint_style);
	add_box(h.hull, make_frame(), {-0.08f, boom_y, boom_end}, {0.08f, fin_top, boom_end + 1.2f}, h.paint_style);
	// The coarsest level is one box as wide and high as the cabin, running from the end of the
	// boom to the nose. It ignores boom height and fin.
	add_box(h.block, make_frame(), {-half_width, y0, boom_end}, {half_width, y1, z1}, h.paint_style);
}

// ---- the western gunship ----

void make_falxon(object_set &set)
{
	// The pattern the other makers follow too: fill the body, make the far levels, append rotors,
	// sensors, weapons and points to h, copy it for the wreck, and finish both scenes. Only the
	// two gunships with a loading view add boards between the copy and the finish.
	helicopter_build h = {};
	h.ground = -3.8313f;
	h.length = 17.7f;
	const model_style olive = smooth_paint(62, 72, 50, 30);
	const model_style olive_flat = paint(62, 72, 50, 20);
	const model_style dark = paint(38, 42, 34);
	const model_style tyre = make_textured_style(TEXTURE_TYRE, 0.5f, 255, 255, 255);
	// The flat version of the paint goes to the far boxes, whose faces have no curve to smooth
	// over.
	h.paint_style = olive_flat;

	// fuselage: narrow, with the stepped tandem cockpit
	add_loft(h.body, make_frame(), {
		{7.7f, -2.6f, 0.0f, 0.0f, 0.0f},
		{7.4f, -2.55f, 0.32f, 0.32f, 0.3f},
		{6.6f, -2.5f, 0.52f, 0.55f, 0.35f},
		{5.2f, -2.35f, 0.62f, 0.75f, 0.4f},
		{3.0f, -2.25f, 0.68f, 0.85f, 0.5f},
		{0.5f, -2.2f, 0.74f, 0.9f, 0.6f},
		{-1.5f, -2.25f, 0.58f, 0.72f, 0.5f},
		{-3.0f, -2.3f, 0.34f, 0.44f, 0.45f},
		{-6.5f, -2.2f, 0.22f, 0.3f, 0.4f},
		{-8.0f, -2.1f, 0.14f, 0.22f, 0.35f},
		{-8.3f, -2.1f, 0.0f, 0.0f, 0.0f}}, 10, olive);
	// canopies, front low and rear high
	add_loft(h.body, make_frame(), {
		{6.5f, -1.95f, 0.0f, 0.0f, 0.0f},
		{6.2f, -1.8f, 0.42f, 0.18f, 0.3f},
		{5.4f, -1.62f, 0.5f, 0.32f, 0.4f},
		{4.6f, -1.6f, 0.52f, 0.34f, 0.45f},
		{4.5f, -1.55f, 0.0f, 0.0f, 0.0f}}, 8, glass_style());
	// A loft section reads z, height of the centre, half width, half height and how square the
	// corners are. Sections of zero size close the ends to a point, and the number after the list
	// is the count of sides. This rear canopy begins at z 4.6, just ahead of where the front one
	// ends at 4.5, so no gap shows between them.
	add_loft(h.body, make_frame(), {
		{4.6f, -1.45f, 0.0f, 0.0f, 0.0f},
		{4.4f, -1.3f, 0.52f, 0.35f, 0.4f},
		{3.4f, -1.15f, 0.58f, 0.45f, 0.45f},
		{2.4f, -1.3f, 0.55f, 0.38f, 0.45f},
		{1.9f, -1.5f, 0.0f, 0.0f, 0.0f}}, 8, glass_style());
	// mast fairing, mast and the radar dome above the rotor
	add_loft(h.body, make_frame(), {
		{2.0f, -1.6f, 0.0f, 0.0f, 0.0f},
		{1.4f, -1.2f, 0.45f, 0.35f, 0.6f},
		{-0.8f, -1.15f, 0.5f, 0.4f, 0.6f},
		{-2.2f, -1.6f, 0.2f, 0.2f, 0.5f}}, 8, olive);
	// The pitch of half_pi stands the cylinder up. From y -0.85 with a length of 0.8 it ends at
	// -0.05, right under the rotor hub at y 0.
	add_cylinder(h.body, make_frame(0.0f, -0.85f, 0.3f, 0.0f, half_pi), 0.0f, 0.2f, 0.8f, 0.16f, 8, dark);
	// The dome is centred at 0.55 with a half height of 0.3, so it spans 0.25 to 0.85. Its top
	// reappears as the highest fuselage point below; move both together.
	add_ellipsoid(h.body, make_frame(0.0f, 0.55f, 0.3f), {0.75f, 0.3f, 0.75f}, 12, 5, smooth_paint(70, 78, 60));
	// Continues the mast above the hub, from 0.05 to 0.35, and so ends 0.1 inside the dome.
	add_cylinder(h.body, make_frame(0.0f, 0.05f, 0.3f, 0.0f, half_pi), 0.0f, 0.12f, 0.3f, 0.12f, 6, dark);
	// engines either side with their exhausts turned out
	for (float side : {-1.0f, 1.0f})
	{
		add_loft(h.body, make_frame(side * 0.95f, -1.7f, 0.0f), {
			{1.9f, 0.0f, 0.2f, 0.2f, 0.2f},
			{1.6f, 0.0f, 0.38f, 0.4f, 0.3f},
			{-1.2f, 0.0f, 0.38f, 0.4f, 0.3f},
			{-1.8f, 0.05f, 0.25f, 0.28f, 0.2f}}, 8, olive);
		add_cylinder(h.body, make_frame(side * 1.15f, -1.65f, -1.7f, side * 0.6f + 3.1416f), 0.0f, 0.22f, 0.6f, 0.26f, 8, dark);
		// stub wing with a slight droop
		model_frame wing = make_frame(side * 0.65f, -2.25f, 0.6f, 0.0f, 0.0f, side * -0.04f);
		// One wing half is built reaching out along +x and then set at the side of the fuselage by
		// the frame.
		model_mesh half;
		add_wing(half, make_frame(), {1.7f, 1.3f, 2.0f, 0.2f, 0.22f, -0.03f}, olive_flat);
		// The left wing needs a mirrored mesh, not merely a moved one, because add_wing has no
		// notion of sides.
		if (side < 0.0f)
			half = mirrored_copy_x(half);
		add_mesh(h.body, wing, half);
		// main wheel
		add_gear_leg(h.body, {side * 1.05f, h.ground + 0.42f, 2.3f}, 0.42f, -2.9f, dark, tyre);
	}
	// tail: fin, low stabiliser, tail wheel
	add_fin(h.body, make_frame(0.0f, -2.2f, -7.4f), 1.6f, 0.8f, 2.5f, 1.0f, 0.16f, olive_flat);
	// Unlike the stub wings, which are placed one side at a time, the stabiliser is made whole:
	// one half is mirrored in place and the result added once on the centre line.
	model_mesh stabiliser;
	add_wing(stabiliser, make_frame(), {1.0f, 0.7f, 1.7f, 0.15f, 0.1f, 0.0f}, olive_flat);
	mirror_mesh_x(stabiliser);
	add_mesh(h.body, make_frame(0.0f, -2.15f, -7.6f), stabiliser);
	// The hub is one radius above the ground, as for the main wheels, so the three tyres touch the
	// same plane.
	add_gear_leg(h.body, {0.0f, h.ground + 0.22f, -7.1f}, 0.22f, -2.45f, dark, tyre);

	// digits on both sides of the tail boom
	h.animations = {1, 0, 3, 2, 4};
	// The two rows face opposite ways, hence the headings of half_pi and -half_pi, and start at
	// different z because each row runs from its own starting end along the boom.
	add_digit_plates(h.body, make_frame(-0.27f, -2.2f, -4.0f, half_pi), h.animations, 0.28f);
	add_digit_plates(h.body, make_frame(0.27f, -2.2f, -5.2f, -half_pi), h.animations, 0.28f);

	// far levels
	add_far_hull(h, -2.0f, 7.5f, -3.1f, -1.2f, 0.75f, -8.2f, -2.2f, 0.1f);
	// add_far_hull knows nothing of wings, so the stub wings are added to the hull level as one
	// box from tip to tip.
	add_box(h.hull, make_frame(), {-2.7f, -2.4f, 0.0f}, {2.7f, -2.2f, 1.4f}, olive_flat);

	// the rotors: four blades
	rotor_design rotor = {{0.0f, 0.0f, 0.3f}, 4, 7.32f, 0.53f, 0.7854f, paint(45, 48, 42), dark};
	// Kept as a design for finish_helicopter and finish_wreck. The fifth value, 0.7854, is an
	// eighth of a turn, half the spacing of four blades.
	h.rotors.push_back(rotor);
	// Goes straight into h.nodes, not into h.rotors, so the wreck is built without it. The sign
	// after the radius agrees with the side of the hub: x is -0.32 and the sign -1.
	add_tail_rotor(set, h.nodes, {{-0.32f, -0.35f, -7.75f}, 4, 1.4f, -1.0f, paint(45, 48, 42)});

	// the nose sensors: the sighting turret (11, its head 37) and the pilot's sight (10) that follows his head
	model_mesh tads;
	add_cylinder(tads, make_frame(0, -0.3f, 0, 0, half_pi), 0.0f, 0.36f, 0.6f, 0.36f, 10, olive);
	const int tads_object = set.add_object(tads, "sight turret", false);
	model_mesh tads_head;
	add_box(tads_head, make_frame(), {-0.34f, -0.28f, -0.1f}, {0.34f, 0.28f, 0.35f}, olive_flat);
	add_box(tads_head, make_frame(), {-0.25f, -0.12f, 0.35f}, {0.25f, 0.12f, 0.37f}, dark_glass_style());
	const int tads_head_object = set.add_object(tads_head, "sight head", false);
	model_node tads_node = make_node(tads_object, {ID_SENSOR_TURRET}, {0.0f, -2.85f, 7.7f});
	// The head is a child of the turret, so it is carried round when the turret turns while its
	// own pitch stays separate.
	tads_node.children.push_back(make_node(tads_head_object, {ID_SENSOR_PITCH}, {0.0f, 0.0f, 0.1f}));
	// Limits this small part to the nearer two levels; at the level of the single block it would
	// not be seen.
	tads_node.maximum_approximation = 2;
	h.nodes.push_back(tads_node);
	model_mesh pnvs;
	add_cylinder(pnvs, make_frame(0, 0, 0, 0, half_pi), 0.0f, 0.2f, 0.35f, 0.2f, 8, olive);
	add_box(pnvs, make_frame(), {-0.12f, 0.05f, 0.15f}, {0.12f, 0.25f, 0.24f}, dark_glass_style());
	const int pnvs_object = set.add_object(pnvs, "pilot's night sight", false);
	// A node at the top level, not a child of the sighting turret, so the two sensors can point in
	// different directions.
	model_node pnvs_node = make_node(pnvs_object, {ID_HEAD_SENSOR}, {0.0f, -2.38f, 7.45f});
	pnvs_node.maximum_approximation = 2;
	h.nodes.push_back(pnvs_node);

	// the windscreen wiper, swept by its keys
	model_mesh wiper;
	add_box(wiper, make_frame(), {-0.015f, 0.0f, -0.01f}, {0.015f, 0.55f, 0.02f}, paint(25, 25, 25));
	const int wiper_object = set.add_object(wiper, "wiper", false);
	model_node wiper_node = make_node(wiper_object, {ID_WIPER}, {0.0f, -2.0f, 6.35f});
	// The keys hold the same position as the node, so the wiper turns about its foot, which is
	// where the mesh has y 0.
	keyframe_3d park = make_rest_key(0, 0.0f, -2.0f, 6.35f);
	park.pitch = 0.55f;
	park.roll = -1.1f;
	// Copying the parked key keeps position and pitch equal, so only the roll changes and the
	// blade stays at the slope of the glass. The sweep runs from -1.1 to 1.1, about 126 degrees.
	keyframe_3d sweep = park;
	sweep.frame = 30;
	sweep.roll = 1.1f;
	wiper_node.keys = {park, sweep};
	h.nodes.push_back(wiper_node);

	// weapons: hardpoints 0 to 3 under the wings (inner left, inner right, outer left, outer right),
	// each with a Hellfire rail (pitch part 0, four rounds) and a rocket pod (pitch part 1, 19 rounds);
	// 4 and 5 the Stinger launchers at the tips, 6 the chain gun under the nose, 7 the dispensers
	const model_style launcher = paint(55, 60, 50);
	// The objects are made once and referred to by number from all hardpoints.
	const int pylon = make_pylon(set, olive_flat);
	const int rail = make_rail_launcher(set, 1.6f, 0.55f, launcher);
	const int hellfire = make_small_missile(set, 1.63f, 0.09f, paint(60, 65, 52), paint(40, 40, 40), paint(90, 90, 80));
	const int pod = make_rocket_pod(set, 1.7f, 0.28f, launcher);
	const int rocket = make_rocket_tip(set, 0.035f, paint(200, 200, 190));
	const vec3d hardpoints[4] = {{-1.55f, -2.42f, 0.55f}, {1.55f, -2.42f, 0.55f}, {-2.35f, -2.44f, 0.45f}, {2.35f, -2.44f, 0.45f}};
	for (const vec3d &p : hardpoints)
	{
		// Fields of a rack: launcher object, its offset from the hardpoint, round object, places
		// of the rounds, muzzles. The four rounds stand in two columns and two rows around the
		// launcher's cross. The offset of -0.35 is the depth of the pylon.
		weapon_rack hellfires = {rail, {0.0f, -0.35f, 0.0f}, hellfire, {{-0.2f, -0.18f, 0.0f}, {0.2f, -0.18f, 0.0f}, {-0.2f, -0.5f, 0.0f}, {0.2f, -0.5f, 0.0f}}, {}};
		// pod_tips gets the same length and radius, 1.7 and 0.28, as make_rocket_pod above. They
		// must stay equal, or the rocket tips no longer line up with the mouth of the pod.
		weapon_rack rockets = {pod, {0.0f, -0.62f, 0.0f}, rocket, pod_tips(1.7f, 0.28f, 19), {}};
		// The order of the racks in this list is the number of the pitch part, so swapping the two
		// would swap the loads.
		model_node n = make_hardpoint(pylon, p, 0.0f, {hellfires, rockets});
		n.maximum_approximation = 2;
		h.nodes.push_back(n);
	}
	model_mesh stinger_rail;
	add_box(stinger_rail, make_frame(), {-0.05f, -0.12f, -0.6f}, {0.05f, 0.12f, 0.6f}, launcher);
	const int stinger_launcher = set.add_object(stinger_rail, "stinger launcher", false);
	const int stinger = make_small_missile(set, 1.52f, 0.035f, paint(190, 190, 180), paint(90, 90, 90), paint(40, 40, 40));
	for (float side : {-1.0f, 1.0f})
	{
		// Everything is multiplied by side, so the rail and its two rounds, one above the other,
		// lie outwards on both wings.
		weapon_rack pair = {stinger_launcher, {side * 0.1f, 0.0f, 0.0f}, stinger, {{side * 0.1f, 0.12f, 0.0f}, {side * 0.1f, -0.12f, 0.0f}}, {}};
		// Object 0 stands for no pylon: the launcher hangs directly on the wing tip.
		model_node n = make_hardpoint(0, {side * 2.7f, -2.3f, 0.35f}, 0.0f, {pair});
		n.maximum_approximation = 2;
		h.nodes.push_back(n);
	}
	model_mesh turret;
	add_cylinder(turret, make_frame(0, 0, 0, 0, half_pi), -0.18f, 0.3f, 0.0f, 0.32f, 10, dark);
	const int turret_object = set.add_object(turret, "gun turret", false);
	model_mesh gun;
	add_box(gun, make_frame(), {-0.14f, -0.14f, -0.3f}, {0.14f, 0.12f, 0.4f}, dark);
	add_cylinder(gun, make_frame(), 0.4f, 0.045f, 1.75f, 0.04f, 6, paint(30, 30, 30));
	const int gun_object = set.add_object(gun, "chain gun", false);
	// A gun has no rounds to show, so object 0 and an empty list stand in their place, and it has
	// a muzzle instead. The muzzle at z 1.75 is the front end of the barrel cylinder above; change
	// both together.
	h.nodes.push_back(make_hardpoint(turret_object, {0.0f, -3.05f, 5.7f}, 0.0f, {{gun_object, {0.0f, -0.22f, 0.0f}, 0, {}, {{0.0f, 0.0f, 1.75f}}}}));
	const int dispenser = make_dispenser(set, dark);
	// Comes last among the hardpoints, which gives it number 7 after the four wing stations, the
	// two tips and the gun.
	h.nodes.push_back(make_hardpoint(0, {-0.32f, -2.25f, -4.3f}, 0.0f, {{dispenser, {-0.12f, 0.0f, 0.0f}, 0, {}, {}}}));

	// collision points for the flight model
	add_points(h, ID_WHEEL_POINT, {{-1.05f, h.ground, 2.3f}, {1.05f, h.ground, 2.3f}, {0.0f, h.ground, -7.1f}});
	// Belly points from nose to tail, then the highest places: 0.3 is the top of the fin, from
	// -2.2 with a height of 2.5, and 0.85 the top of the radar dome.
	add_points(h, ID_FUSELAGE_POINT, {{0.0f, -3.1f, 7.2f}, {0.0f, -3.15f, 1.0f}, {0.0f, -2.7f, -4.0f}, {0.0f, -2.3f, -8.3f}, {0.0f, 0.3f, -7.6f}, {0.0f, 0.85f, 0.3f}});
	add_points(h, ID_NOSE_GUN_POINT, {{0.0f, -3.3f, 7.4f}});
	add_points(h, ID_WING_TIP_POINT, {{-2.75f, -2.3f, 0.5f}, {2.75f, -2.3f, 0.5f}});
	h.nodes.push_back(make_target_point({0.0f, -2.2f, 0.5f}));

	// Copied before the boards are added and before finish_helicopter receives h as a mutable
	// reference, so the wreck starts from the plain gunship.
	helicopter_build wreck_source = h;
	// Boards 0 to 3 are given from left to right, so their x positions follow the order of the
	// board ids.
	add_loading_boards(set, h, {{ID_BOARD_0_SELECTED, ID_BOARD_0_UNSELECTED, {-4.0f, 0.0f, 9.0f}}, {ID_BOARD_1_SELECTED, ID_BOARD_1_UNSELECTED, {-1.4f, 0.0f, 9.0f}},
		{ID_BOARD_2_SELECTED, ID_BOARD_2_UNSELECTED, {1.4f, 0.0f, 9.0f}}, {ID_BOARD_3_SELECTED, ID_BOARD_3_UNSELECTED, {4.0f, 0.0f, 9.0f}}}, 9.0f);
	finish_helicopter(set, OBJECT_3D_AH64D_FALXON_LONGBOW, h, "AH64D_FALXON_LONGBOW", true);
	finish_wreck(set, OBJECT_3D_AH64D_FALXON_LONGBOW_DESTROYED, wreck_source, -2.96f, "AH64D_FALXON_LONGBOW_DESTROYED");
}


// ---- shared by the other helicopters ----

struct stub_wing
{
	float x, y, z, span, chord, droop;
};

// Adds the wings to two levels at once: shaped halves to the body and plain boxes to the hull.
// Call it after h.paint_style matters to nobody else: the style is passed in, so it need not
// follow add_far_hull.
void add_stub_wings(helicopter_build &h, const stub_wing &w, const model_style &style)
{
	for (float side : {-1.0f, 1.0f})
	{
		model_mesh half;
		add_wing(half, make_frame(), {w.chord, w.chord * 0.8f, w.span, w.chord * 0.1f, 0.2f, w.droop}, style);
		if (side < 0.0f)
			half = mirrored_copy_x(half);
		add_mesh(h.body, make_frame(side * w.x, w.y, w.z), half);
		// The two choices keep the smaller x in the first corner on either side. With x 0.8 and
		// span 2.1 the left box runs from -2.9 to -0.8 and the right from 0.8 to 2.9. Droop is
		// ignored at this distance.
		add_box(h.hull, make_frame(), {side < 0 ? -(w.x + w.span) : w.x, w.y - 0.1f, w.z - w.chord * 0.5f}, {side < 0 ? -w.x : w.x + w.span, w.y + 0.1f, w.z + w.chord * 0.5f}, style);
	}
}

// Racks for a hardpoint: one pitch part per entry, 0 objects leave a place empty.
struct rack_kit
{
	// All members are object numbers returned by the set, valid only for that set. They let the
	// stations of a helicopter share one mesh for each kind of launcher and round.
	int pylon;
	int hellfire_rail, hellfire;
	int rocket_pod_small, rocket_pod_large, rocket;
	int missile_rack, missile, atgm_tube, atgm;
	int gun_pod;
	int dispenser;
};

// Adds the complete choice of launchers and rounds to the set, whichever of them the caller goes
// on to use. Each call adds new objects in the caller's paint, so a maker calls it once and passes
// the kit around.
rack_kit make_rack_kit(object_set &set, const model_style &launcher)
{
	rack_kit k = {};
	k.pylon = make_pylon(set, launcher);
	k.hellfire_rail = make_rail_launcher(set, 1.6f, 0.55f, launcher);
	k.hellfire = make_small_missile(set, 1.63f, 0.09f, paint(60, 65, 52), paint(40, 40, 40), paint(90, 90, 80));
	k.rocket_pod_small = make_rocket_pod(set, 1.6f, 0.22f, launcher);
	k.rocket_pod_large = make_rocket_pod(set, 2.2f, 0.3f, launcher);
	k.rocket = make_rocket_tip(set, 0.035f, paint(200, 200, 190));
	model_mesh rack;
	// Rail and round have the same length: 0.8 to either side here, and 1.6 for the missile. The
	// tube block and its round match in the same way at 1.8.
	add_box(rack, make_frame(), {-0.08f, -0.06f, -0.8f}, {0.08f, 0.06f, 0.8f}, launcher);
	k.missile_rack = set.add_object(rack, "missile rail", false);
	k.missile = make_small_missile(set, 1.6f, 0.06f, paint(180, 180, 170), paint(90, 90, 90), paint(60, 60, 60));
	model_mesh tubes;
	add_box(tubes, make_frame(), {-0.35f, -0.12f, -0.9f}, {0.35f, 0.12f, 0.9f}, launcher);
	k.atgm_tube = set.add_object(tubes, "missile tubes", false);
	k.atgm = make_small_missile(set, 1.8f, 0.07f, paint(110, 120, 90), paint(60, 60, 60), paint(80, 80, 80));
	model_mesh pod;
	add_loft(pod, make_frame(), {{-1.0f, 0.0f, 0.1f, 0.1f, 0.0f}, {-0.8f, 0.0f, 0.22f, 0.22f, 0.2f}, {0.8f, 0.0f, 0.22f, 0.22f, 0.2f}, {1.0f, 0.0f, 0.12f, 0.12f, 0.0f}}, 8, launcher);
	// The barrel starts at 0.9, inside the pod whose nose ends at 1.0, and reaches 1.5. make_rack
	// repeats that 1.5 as the muzzle.
	add_cylinder(pod, make_frame(), 0.9f, 0.04f, 1.5f, 0.04f, 6, paint(30, 30, 30));
	k.gun_pod = set.add_object(pod, "gun pod", false);
	k.dispenser = make_dispenser(set, launcher);
	return k;
}

// The loads that make_rack can build. RACK_NONE is a real entry in a list: it takes up a pitch
// part so that the loads after it keep their number.
enum rack_kind
{
	RACK_NONE, RACK_HELLFIRE, RACK_ROCKETS_SMALL, RACK_ROCKETS_LARGE, RACK_MISSILE_PAIR, RACK_ATGM_PAIR, RACK_ATGM_FOUR, RACK_GUN_POD, RACK_DISPENSER,
};

// Turns a kind into a rack of the given kit. It only combines object numbers and offsets and adds
// nothing to the set, so it may be called as often as needed.
weapon_rack make_rack(const rack_kit &k, rack_kind kind)
{
	switch (kind)
	{
		case RACK_HELLFIRE:
			return {k.hellfire_rail, {0.0f, -0.35f, 0.0f}, k.hellfire, {{-0.2f, -0.18f, 0.0f}, {0.2f, -0.18f, 0.0f}, {-0.2f, -0.5f, 0.0f}, {0.2f, -0.5f, 0.0f}}, {}};
		case RACK_ROCKETS_SMALL:
			// Length and radius repeat those given to make_rocket_pod for the small pod in
			// make_rack_kit, and the large pod below does the same. They have to change in both
			// places.
			return {k.rocket_pod_small, {0.0f, -0.5f, 0.0f}, k.rocket, pod_tips(1.6f, 0.22f, 7), {}};
		case RACK_ROCKETS_LARGE:
			return {k.rocket_pod_large, {0.0f, -0.55f, 0.0f}, k.rocket, pod_tips(2.2f, 0.3f, 9), {}};
		case RACK_MISSILE_PAIR:
			return {k.missile_rack, {0.0f, -0.15f, 0.0f}, k.missile, {{-0.14f, -0.12f, 0.0f}, {0.14f, -0.12f, 0.0f}}, {}};
		case RACK_ATGM_PAIR:
			return {k.atgm_tube, {0.0f, -0.3f, 0.0f}, k.atgm, {{-0.18f, -0.18f, 0.0f}, {0.18f, -0.18f, 0.0f}}, {}};
		case RACK_ATGM_FOUR:
			// The pair plus an upper row at 0.18. The tube block is 0.12 high to either side of
			// its centre, so one row hangs under it and the other lies on top.
			return {k.atgm_tube, {0.0f, -0.3f, 0.0f}, k.atgm, {{-0.18f, -0.18f, 0.0f}, {0.18f, -0.18f, 0.0f}, {-0.18f, 0.18f, 0.0f}, {0.18f, 0.18f, 0.0f}}, {}};
		case RACK_GUN_POD:
			// No rounds, one muzzle, at the end of the barrel built in make_rack_kit.
			return {k.gun_pod, {0.0f, -0.35f, 0.0f}, 0, {}, {{0.0f, 0.0f, 1.5f}}};
		case RACK_DISPENSER:
			return {k.dispenser, {0.0f, 0.0f, 0.0f}, 0, {}, {}};
		// RACK_NONE ends here, as would any kind without a case of its own: a rack with no
		// launcher, rounds or muzzles.
		default:
			return {0, {0.0f, 0.0f, 0.0f}, 0, {}, {}};
	}
}

// Builds one hardpoint from a list of kinds. The position in the list becomes the pitch part, and
// the call order becomes the hardpoint's number. With pylon false the racks hang directly at the
// position.
void add_rack_hardpoint(helicopter_build &h, const rack_kit &k, vec3d position, std::vector<rack_kind> racks, bool pylon = true)
{
	std::vector<weapon_rack> list;
	for (rack_kind r : racks)
		list.push_back(make_rack(k, r));
	// Object 0 means that nothing is drawn for the pylon itself; the racks are still attached.
	model_node n = make_hardpoint(pylon ? k.pylon : 0, position, 0.0f, list);
	n.maximum_approximation = 2;
	h.nodes.push_back(n);
}

// A chin or side gun: a turret ring turning in heading, the gun in pitch with its muzzles.
void add_gun_turret(object_set &set, helicopter_build &h, vec3d position, float barrel, int barrels, const model_style &style)
{
	// The ring's top lies at y 0 and the ring reaches 0.2 down, so position is where the turret
	// meets the belly.
	model_mesh ring;
	add_cylinder(ring, make_frame(0, 0, 0, 0, half_pi), -0.2f, 0.32f, 0.0f, 0.34f, 10, style);
	const int ring_object = set.add_object(ring, "gun turret", false);
	model_mesh gun;
	add_box(gun, make_frame(), {-0.15f, -0.15f, -0.3f}, {0.15f, 0.12f, 0.45f}, style);
	std::vector<vec3d> muzzles;
	// Barrel and muzzle are made from the same x in one step, so each muzzle sits at the end of
	// its own barrel. barrel is measured from the gun's pivot and has to exceed 0.45, where the
	// cylinder starts.
	for (int b = 0; b < barrels; b++)
	{
		const float x = barrels > 1 ? -0.06f + 0.12f * (float)b : 0.0f;
		add_cylinder(gun, make_frame(x, 0, 0), 0.45f, 0.045f, barrel, 0.04f, 6, paint(30, 30, 30));
		muzzles.push_back({x, 0.0f, barrel});
	}
	const int gun_object = set.add_object(gun, "gun", false);
	// The ring takes the place of the pylon and the gun that of the launcher, so the usual
	// hardpoint structure gives heading to the one and pitch to the other.
	model_node n = make_hardpoint(ring_object, position, 0.0f, {{gun_object, {0.0f, -0.22f, 0.0f}, 0, {}, muzzles}});
	n.maximum_approximation = 2;
	h.nodes.push_back(n);
	// The foremost point of the gun at rest, used like the other collision points. For the drask
	// it lies at z 5.9 + 2.3 = 8.2, ahead of the nose at 7.6.
	add_points(h, ID_NOSE_GUN_POINT, {{position.x, position.y - 0.2f, position.z + barrel}});
}

// A door that slides back along the side (fraction 0 closed, 1 open).
void add_sliding_door(object_set &set, helicopter_build &h, float side, float y0, float y1, float z0, float z1, float x, const model_style &style)
{
	// y0 to y1 and z0 to z1 are given in body coordinates and built into the mesh, so the node
	// moves the door in x alone while it is closed.
	model_mesh door;
	add_box(door, make_frame(), {-0.03f, y0, z0}, {0.03f, y1, z1}, style);
	// The window lies on the outer face, on the side given by side, in the upper part of the door
	// and its rear half.
	add_box(door, make_frame(), {side * 0.04f - 0.01f, (y0 + y1) * 0.5f, z0 + 0.2f}, {side * 0.04f + 0.01f, y1 - 0.2f, (z0 + z1) * 0.5f}, glass_style());
	const int object = set.add_object(door, "cabin door", false);
	model_node n = make_node(object, {ID_LOADING_DOOR}, {x, 0.0f, 0.0f});
	// Opening first needs clearance, so the door ends 0.08 further out as it goes back by 0.95 of
	// its length. For z 1.3 to 2.6 that is 1.235 to the rear, leaving the doorway almost clear.
	n.keys = {make_rest_key(0, x, 0.0f, 0.0f), make_rest_key(30, x + side * 0.08f, 0.0f, -(z1 - z0) * 0.95f)};
	// Shown at the nearest level only: further off the door cannot be told from the body.
	n.maximum_approximation = 1;
	h.nodes.push_back(n);
}

// A rear ramp hinged at its top edge... at its front edge on the floor, swinging down.
void add_rear_ramp(object_set &set, helicopter_build &h, vec3d hinge, float width, float length, const model_style &style)
{
	// The front edge is at z 0 and the panel reaches back by its length, so the node's position is
	// the hinge and a change of pitch swings the rear end.
	model_mesh ramp;
	add_box(ramp, make_frame(), {-width * 0.5f, -0.06f, -length}, {width * 0.5f, 0.06f, 0.0f}, style);
	const int object = set.add_object(ramp, "loading ramp", false);
	model_node n = make_node(object, {ID_LOADING_DOOR}, hinge);
	// Both keys stay at the hinge and differ in pitch alone: 1.2, about 69 degrees, closes the
	// opening, and -0.25, about 14 degrees to the other side of level, puts the ramp down.
	keyframe_3d closed = make_rest_key(0, hinge.x, hinge.y, hinge.z);
	closed.pitch = 1.2f;
	keyframe_3d open = make_rest_key(30, hinge.x, hinge.y, hinge.z);
	open.pitch = -0.25f;
	n.keys = {closed, open};
	h.nodes.push_back(n);
}

// Builds legs and their wheel points together, so the visible wheels and the points on the ground
// cannot drift apart. The y in the list is ignored: a radius of 0.4 with ground -3.7 puts the hub
// at -3.3.
void add_gear(helicopter_build &h, std::vector<vec3d> wheels, float radius, float body_y, const model_style &strut)
{
	const model_style tyre = make_textured_style(TEXTURE_TYRE, 0.5f, 255, 255, 255);
	for (const vec3d &w : wheels)
	{
		add_gear_leg(h.body, {w.x, h.ground + radius, w.z}, radius, body_y, strut, tyre);
		h.nodes.push_back(make_point_node(ID_WHEEL_POINT, {w.x, h.ground, w.z}));
	}
}

// Tail boom, fin and stabiliser of a conventional helicopter.
void add_tail(helicopter_build &h, float boom_start, float boom_end, float boom_y, float boom_radius, float fin_height, float fin_chord, float stabiliser_span, float stabiliser_y, const model_style &smooth, const model_style &flat)
{
	add_loft(h.body, make_frame(), {
		{boom_start, boom_y, boom_radius * 1.6f, boom_radius * 1.6f, 0.3f},
		{boom_end + 1.0f, boom_y + 0.1f, boom_radius * 0.7f, boom_radius * 0.8f, 0.3f},
		{boom_end, boom_y + 0.15f, boom_radius * 0.5f, boom_radius * 0.6f, 0.3f},
		{boom_end - 0.2f, boom_y + 0.15f, 0.0f, 0.0f, 0.0f}}, 8, smooth);
	// Fin dimensions all follow from its chord and height. The frame stands 0.6 of the chord ahead
	// of the boom's end, so a longer chord moves the fin forward with it.
	add_fin(h.body, make_frame(0.0f, boom_y, boom_end + fin_chord * 0.6f), fin_chord, fin_chord * 0.6f, fin_height, fin_chord * 0.5f, 0.15f, flat);
	// A span of 0 leaves the stabiliser out. The quessa uses this, with fin height and chord 0 as
	// well, because it gets its own tailplane and twin fins.
	if (stabiliser_span > 0.0f)
	{
		model_mesh stabiliser;
		add_wing(stabiliser, make_frame(), {0.9f, 0.6f, stabiliser_span, 0.1f, 0.1f, 0.0f}, flat);
		mirror_mesh_x(stabiliser);
		add_mesh(h.body, make_frame(0.0f, stabiliser_y, boom_end + 1.4f), stabiliser);
	}
	// The end of the boom and the tip of the fin join the collision points here, so makers that
	// call add_tail list only the points of the fuselage.
	add_points(h, ID_FUSELAGE_POINT, {{0.0f, boom_y, boom_end}, {0.0f, boom_y + fin_height, boom_end + fin_chord * 0.3f}});
}

// ---- the eastern gunship ----

void make_drask(object_set &set)
{
	// Same order of work as the falxon, but gear, tail, wings and weapons come from the shared
	// helpers above.
	helicopter_build h = {};
	h.ground = -3.7f;
	h.length = 17.0f;
	const model_style camo = camouflage_style(TEXTURE_CAMOUFLAGE_WOODLAND, 3.0f, true);
	const model_style camo_flat = camouflage_style(TEXTURE_CAMOUFLAGE_WOODLAND, 3.0f);
	const model_style dark = paint(40, 42, 36);
	// A plain colour near the camouflage, for the far boxes.
	h.paint_style = paint(92, 96, 64);

	add_loft(h.body, make_frame(), {
		{7.6f, -2.6f, 0.0f, 0.0f, 0.0f},
		{7.3f, -2.55f, 0.4f, 0.35f, 0.5f},
		{6.4f, -2.45f, 0.62f, 0.62f, 0.6f},
		{4.6f, -2.25f, 0.72f, 0.85f, 0.65f},
		{2.2f, -2.1f, 0.8f, 1.0f, 0.7f},
		{-0.5f, -2.1f, 0.82f, 1.0f, 0.7f},
		{-2.2f, -2.2f, 0.55f, 0.65f, 0.6f},
		{-3.2f, -2.2f, 0.0f, 0.0f, 0.0f}}, 10, camo);
	// stepped armoured cockpits of flat panels
	add_loft(h.body, make_frame(), {
		{6.6f, -1.95f, 0.0f, 0.0f, 0.0f},
		{6.2f, -1.75f, 0.5f, 0.25f, 0.8f},
		{5.0f, -1.6f, 0.6f, 0.4f, 0.8f},
		{4.9f, -1.6f, 0.0f, 0.0f, 0.0f}}, 6, glass_style());
	add_loft(h.body, make_frame(), {
		{4.9f, -1.35f, 0.0f, 0.0f, 0.0f},
		{4.6f, -1.2f, 0.58f, 0.45f, 0.8f},
		{3.2f, -1.05f, 0.62f, 0.5f, 0.8f},
		{2.5f, -1.3f, 0.0f, 0.0f, 0.0f}}, 6, glass_style());
	// engine block on the roof with the intakes forward and exhausts turned down
	add_loft(h.body, make_frame(), {
		{2.6f, -1.25f, 0.0f, 0.0f, 0.0f},
		{2.0f, -0.95f, 0.6f, 0.45f, 0.7f},
		{-1.6f, -0.95f, 0.65f, 0.45f, 0.7f},
		{-2.6f, -1.4f, 0.3f, 0.25f, 0.5f}}, 8, camo);
	for (float side : {-1.0f, 1.0f})
	{
		add_loft(h.body, make_frame(side * 1.05f, -1.05f, 0.0f), {
			{2.1f, 0.0f, 0.22f, 0.22f, 0.2f},
			{1.8f, 0.0f, 0.42f, 0.42f, 0.3f},
			{-1.4f, 0.0f, 0.42f, 0.42f, 0.3f},
			{-1.9f, -0.1f, 0.3f, 0.3f, 0.2f}}, 8, camo);
		add_cylinder(h.body, make_frame(side * 1.25f, -1.2f, -2.0f, side * 0.9f + 3.1416f, -0.5f), 0.0f, 0.25f, 0.7f, 0.3f, 8, dark);
	}
	// From y -0.5 with a length of 0.5 the mast ends at 0, the height of the rotor hub.
	add_cylinder(h.body, make_frame(0.0f, -0.5f, 0.2f, 0.0f, half_pi), 0.0f, 0.22f, 0.5f, 0.18f, 8, dark);
	// Starts at z -2.4, ahead of the rear end of the fuselage at -3.2, so boom and body overlap.
	add_tail(h, -2.4f, -9.2f, -2.0f, 0.38f, 2.4f, 1.6f, 1.8f, -1.9f, camo, camo_flat);
	add_stub_wings(h, {0.8f, -2.05f, 0.2f, 2.1f, 1.6f, -0.08f}, camo_flat);
	add_gear(h, {{-1.2f, 0.0f, 3.6f}, {1.2f, 0.0f, 3.6f}, {0.0f, 0.0f, -8.3f}}, 0.4f, -2.8f, dark);

	// Set ahead of the plates, which read it in the next calls.
	h.animations = {5, 6, 7};
	add_digit_plates(h.body, make_frame(-0.42f, -1.95f, -3.6f, half_pi), h.animations, 0.4f);
	add_digit_plates(h.body, make_frame(0.42f, -1.95f, -4.6f, -half_pi), h.animations, 0.4f);

	add_far_hull(h, -2.4f, 7.5f, -3.1f, -0.6f, 0.85f, -9.2f, -2.0f, 0.4f);

	h.rotors.push_back({{0.0f, 0.0f, 0.2f}, 5, 8.6f, 0.67f, 0.3f, paint(50, 52, 46), dark});
	add_tail_rotor(set, h.nodes, {{0.42f, -1.65f, -8.7f}, 4, 1.9f, 1.0f, paint(50, 52, 46)});

	// the sensor head in the nose (63), the cannon turret under it
	model_mesh head;
	add_ellipsoid(head, make_frame(), {0.32f, 0.3f, 0.32f}, 10, 6, smooth_paint(90, 92, 70));
	add_box(head, make_frame(), {-0.2f, -0.1f, 0.22f}, {0.2f, 0.12f, 0.33f}, dark_glass_style());
	const int head_object = set.add_object(head, "sensor head", false);
	model_node head_node = make_node(head_object, {ID_DRASK_SENSOR_HEAD}, {0.0f, -2.95f, 7.35f});
	// Shown in the nearer two levels, like the hardpoints made by add_rack_hardpoint.
	head_node.maximum_approximation = 2;
	h.nodes.push_back(head_node);

	// the wipers: two arms and two rods, turned by roll
	model_mesh arm;
	add_box(arm, make_frame(), {-0.015f, 0.0f, -0.01f}, {0.015f, 0.45f, 0.02f}, paint(25, 25, 25));
	const int arm_object = set.add_object(arm, "wiper arm", false);
	const int ids[4] = {ID_DRASK_WIPER_ARM_INNER, ID_DRASK_WIPER_ROD_INNER, ID_DRASK_WIPER_ARM_OUTER, ID_DRASK_WIPER_ROD_OUTER};
	// All four nodes use the one arm mesh. The first two stand on the left and the last two on the
	// right, each pair at the same place, so only the id tells arm from rod.
	for (int w = 0; w < 4; w++)
		h.nodes.push_back(make_node(arm_object, {ids[w]}, {w < 2 ? -0.25f : 0.25f, -1.95f, 6.25f}, 0.0f, 0.5f));

	// weapons: pylons 0 to 3 (inner left, inner right, outer left, outer right), each with the five
	// loads as pitch parts (Ataka rack, Igla rails, S-8 pod, S-13 pod, gun pod); the cannon (4); dispensers (5)
	const rack_kit kit = make_rack_kit(set, paint(60, 64, 50));
	const vec3d pylons[4] = {{-1.7f, -2.2f, 0.25f}, {1.7f, -2.2f, 0.25f}, {-2.6f, -2.25f, 0.15f}, {2.6f, -2.25f, 0.15f}};
	// Each pylon gets the same five loads, so a pitch part means the same weapon on all of them.
	// The cannon and the dispensers follow and so take the next numbers.
	for (const vec3d &p : pylons)
		add_rack_hardpoint(h, kit, p, {RACK_ATGM_FOUR, RACK_MISSILE_PAIR, RACK_ROCKETS_SMALL, RACK_ROCKETS_LARGE, RACK_GUN_POD});
	add_gun_turret(set, h, {0.0f, -3.15f, 5.9f}, 2.3f, 1, dark);
	std::vector<weapon_rack> pods = {make_rack(kit, RACK_DISPENSER)};
	h.nodes.push_back(make_hardpoint(0, {-2.95f, -2.0f, 0.2f}, 0.0f, pods));

	add_points(h, ID_FUSELAGE_POINT, {{0.0f, -3.2f, 7.0f}, {0.0f, -3.25f, 0.5f}, {0.0f, 0.6f, 0.2f}});
	add_points(h, ID_WING_TIP_POINT, {{-2.95f, -2.1f, 0.2f}, {2.95f, -2.1f, 0.2f}});
	h.nodes.push_back(make_target_point({0.0f, -2.1f, 0.5f}));

	// Taken before the boards are added; later changes to h do not reach the wreck.
	helicopter_build wreck_source = h;
	add_loading_boards(set, h, {{ID_BOARD_0_SELECTED, ID_BOARD_0_UNSELECTED, {-3.0f, 0.0f, 9.0f}}, {ID_BOARD_1_SELECTED, ID_BOARD_1_UNSELECTED, {0.0f, 0.0f, 9.0f}},
		{ID_BOARD_3_SELECTED, ID_BOARD_3_UNSELECTED, {3.0f, 0.0f, 9.0f}}}, 9.0f);
	finish_helicopter(set, OBJECT_3D_MI28N_DRASK, h, "MI28N_DRASK", true);
	finish_wreck(set, OBJECT_3D_MI28N_DRASK_DESTROYED, wreck_source, -2.71f, "MI28N_DRASK_DESTROYED");
}

// ---- the other gunships ----

void make_talvenor(object_set &set)
{
	helicopter_build h = {};
	h.ground = -3.11f;
	h.length = 14.3f;
	const model_style grey = paint(60, 64, 62, 40);
	const model_style dark = paint(35, 37, 36);
	h.paint_style = grey;
	// faceted stealthy body: square sections
	add_loft(h.body, make_frame(), {
		{6.6f, -2.1f, 0.0f, 0.0f, 0.0f},
		{6.1f, -2.05f, 0.35f, 0.3f, 0.9f},
		{4.8f, -1.95f, 0.62f, 0.6f, 1.0f},
		{2.5f, -1.85f, 0.78f, 0.85f, 1.0f},
		{0.0f, -1.8f, 0.85f, 0.9f, 1.0f},
		{-2.0f, -1.85f, 0.6f, 0.7f, 1.0f},
		{-4.5f, -1.75f, 0.4f, 0.45f, 1.0f},
		{-6.6f, -1.6f, 0.3f, 0.35f, 1.0f},
		{-7.0f, -1.6f, 0.0f, 0.0f, 0.0f}}, 4, grey);
	add_loft(h.body, make_frame(), {
		{5.9f, -1.45f, 0.0f, 0.0f, 0.0f},
		{5.4f, -1.25f, 0.42f, 0.28f, 0.7f},
		{3.4f, -1.0f, 0.5f, 0.4f, 0.7f},
		{2.2f, -1.2f, 0.0f, 0.0f, 0.0f}}, 6, glass_style());
	// The engine housing is a plain box on the roof, in keeping with the flat sided body, and the
	// mast rises from its top at -0.7 to the hub at 0.
	add_box(h.body, make_frame(), {-0.45f, -1.2f, -1.6f}, {0.45f, -0.7f, 1.4f}, grey);
	add_cylinder(h.body, make_frame(0.0f, -0.7f, 0.0f, 0.0f, half_pi), 0.0f, 0.18f, 0.7f, 0.15f, 6, dark);
	// the shrouded tail rotor in the fin, the T tail
	add_prism(h.body, make_frame(0.0f, -1.6f, -6.5f), {{0.0f, 0.0f}, {0.0f, 2.2f}, {-1.6f, 2.4f}, {-1.9f, 0.0f}}, -0.12f, 0.12f, grey);
	add_cylinder(h.body, make_frame(0.0f, -0.75f, -7.4f, half_pi), -0.2f, 0.75f, 0.2f, 0.75f, 12, grey, false);
	model_mesh tailplane;
	// Made whole by mirroring, as the stabiliser of the falxon is.
	add_wing(tailplane, make_frame(), {0.8f, 0.6f, 1.2f, 0.2f, 0.08f, 0.0f}, grey);
	mirror_mesh_x(tailplane);
	add_mesh(h.body, make_frame(0.0f, 0.75f, -7.9f), tailplane);
	add_gear(h, {{-0.95f, 0.0f, 2.8f}, {0.95f, 0.0f, 2.8f}, {0.0f, 0.0f, -5.8f}}, 0.3f, -2.5f, dark);
	h.animations = {1, 0, 3, 2, 4};
	add_digit_plates(h.body, make_frame(-0.41f, -1.75f, -3.5f, half_pi), h.animations, 0.25f);
	add_digit_plates(h.body, make_frame(0.41f, -1.75f, -4.6f, -half_pi), h.animations, 0.25f);
	add_far_hull(h, -2.0f, 6.3f, -2.7f, -1.0f, 0.8f, -7.0f, -1.7f, 0.7f);

	h.rotors.push_back({{0.0f, 0.0f, 0.0f}, 5, 6.1f, 0.45f, 0.0f, paint(40, 42, 40), dark});
	// Shares its centre, y -0.75 and z -7.4, with the shroud cylinder above. The blades reach 0.68
	// and the shroud has a radius of 0.75, so they turn with 0.07 to spare. Change centre or size
	// in both places.
	add_tail_rotor(set, h.nodes, {{0.0f, -0.75f, -7.4f}, 8, 0.68f, 1.0f, paint(40, 42, 40)});

	// configuration 81: Hellfires on the side bays (0, 1), the nose gun (2), dispensers (3), Stingers (5, 4)
	const rack_kit kit = make_rack_kit(set, grey);
	// One load for each station, so pitch part 0 is the only choice. The calls from here to the
	// last rack fix the numbers in the comment above; do not reorder them.
	add_rack_hardpoint(h, kit, {-1.1f, -2.2f, 0.6f}, {RACK_HELLFIRE});
	add_rack_hardpoint(h, kit, {1.1f, -2.2f, 0.6f}, {RACK_HELLFIRE});
	add_gun_turret(set, h, {0.0f, -2.55f, 5.6f}, 1.4f, 3, dark);
	h.nodes.push_back(make_hardpoint(0, {-0.45f, -1.8f, -3.6f}, 0.0f, {make_rack(kit, RACK_DISPENSER)}));
	// No pylon: the rails sit directly on the body.
	add_rack_hardpoint(h, kit, {-0.9f, -2.45f, -0.6f}, {RACK_MISSILE_PAIR}, false);
	add_rack_hardpoint(h, kit, {0.9f, -2.45f, -0.6f}, {RACK_MISSILE_PAIR}, false);
	add_points(h, ID_FUSELAGE_POINT, {{0.0f, -2.6f, 6.2f}, {0.0f, -2.7f, 0.0f}});
	add_points(h, ID_WING_TIP_POINT, {{-1.3f, -2.1f, 0.6f}, {1.3f, -2.1f, 0.6f}});
	h.nodes.push_back(make_target_point({0.0f, -1.8f, 0.3f}));
	helicopter_build wreck_source = h;
	finish_helicopter(set, OBJECT_3D_RAH66_TALVENOR, h, "RAH66_TALVENOR", false);
	finish_wreck(set, OBJECT_3D_RAH66_TALVENOR_DESTROYED, wreck_source, -2.5f, "RAH66_TALVENOR_DESTROYED");
}

void make_quessa(object_set &set)
{
	helicopter_build h = {};
	h.ground = -4.87f;
	h.length = 16.0f;
	const model_style black = smooth_paint(46, 50, 50, 30);
	const model_style black_flat = paint(46, 50, 50, 20);
	const model_style dark = paint(28, 30, 30);
	h.paint_style = black_flat;
	// wide nose for the side-by-side crew
	add_loft(h.body, make_frame(), {
		{6.8f, -3.3f, 0.0f, 0.0f, 0.0f},
		{6.4f, -3.25f, 0.45f, 0.35f, 0.4f},
		{5.3f, -3.1f, 0.85f, 0.7f, 0.5f},
		{3.4f, -2.9f, 1.0f, 1.0f, 0.6f},
		{0.5f, -2.85f, 0.95f, 1.05f, 0.6f},
		{-2.0f, -2.95f, 0.6f, 0.75f, 0.5f},
		{-3.2f, -3.0f, 0.0f, 0.0f, 0.0f}}, 10, black);
	add_loft(h.body, make_frame(), {
		{5.9f, -2.6f, 0.0f, 0.0f, 0.0f},
		{5.4f, -2.35f, 0.75f, 0.35f, 0.5f},
		{3.8f, -2.05f, 0.85f, 0.5f, 0.5f},
		{2.9f, -2.25f, 0.0f, 0.0f, 0.0f}}, 8, glass_style());
	// coaxial mast and rotor housing
	add_loft(h.body, make_frame(), {
		{2.4f, -1.95f, 0.0f, 0.0f, 0.0f},
		{1.8f, -1.7f, 0.65f, 0.4f, 0.6f},
		{-1.4f, -1.7f, 0.65f, 0.4f, 0.6f},
		{-2.4f, -2.2f, 0.3f, 0.3f, 0.5f}}, 8, black);
	// One mast for both rotors: from -1.35 with a length of 2.8 it reaches 1.45, past the lower
	// hub at -0.9 and the upper one at 0.45.
	add_cylinder(h.body, make_frame(0.0f, -1.35f, 0.0f, 0.0f, half_pi), 0.0f, 0.24f, 2.8f, 0.2f, 8, dark);
	for (float side : {-1.0f, 1.0f})
		add_loft(h.body, make_frame(side * 1.05f, -2.1f, 0.0f), {
			{1.6f, 0.0f, 0.22f, 0.22f, 0.2f}, {1.3f, 0.0f, 0.4f, 0.4f, 0.3f}, {-1.3f, 0.0f, 0.4f, 0.4f, 0.3f}, {-1.8f, 0.1f, 0.28f, 0.28f, 0.2f}}, 8, black);
	// Only the boom is wanted here, so height, chord and span are 0. The tailplane and its two
	// fins follow, with the fins at x 1.6, the full span of each half.
	add_tail(h, -2.2f, -8.3f, -2.7f, 0.35f, 0.0f, 0.0f, 0.0f, 0.0f, black, black_flat);
	// twin end fins on the tailplane
	model_mesh tailplane;
	add_wing(tailplane, make_frame(), {1.0f, 0.8f, 1.6f, 0.1f, 0.1f, 0.0f}, black_flat);
	mirror_mesh_x(tailplane);
	add_mesh(h.body, make_frame(0.0f, -2.55f, -7.4f), tailplane);
	for (float side : {-1.0f, 1.0f})
		add_fin(h.body, make_frame(side * 1.6f, -3.0f, -7.2f), 1.2f, 0.9f, 1.5f, 0.3f, 0.1f, black_flat);
	add_stub_wings(h, {1.0f, -3.0f, 0.8f, 2.2f, 1.5f, -0.04f}, black_flat);
	add_gear(h, {{-1.3f, 0.0f, 3.0f}, {1.3f, 0.0f, 3.0f}, {0.0f, 0.0f, -6.0f}}, 0.38f, -3.4f, dark);
	h.animations = {5, 6, 7};
	add_digit_plates(h.body, make_frame(-0.4f, -2.7f, -4.0f, half_pi), h.animations, 0.4f);
	add_digit_plates(h.body, make_frame(0.4f, -2.7f, -5.0f, -half_pi), h.animations, 0.4f);
	add_far_hull(h, -2.4f, 6.6f, -3.9f, -1.8f, 1.0f, -8.3f, -2.7f, -1.5f);

	// two counter-turning rotors of three blades
	h.rotors.push_back({{0.0f, -0.9f, 0.0f}, 3, 7.25f, 0.6f, 0.0f, paint(40, 42, 42), dark});
	// The upper rotor is set off by 1.0472, a sixth of a turn. That is half the spacing of three
	// blades, so seen from above the upper blades start between the lower ones.
	h.rotors.push_back({{0.0f, 0.45f, 0.0f}, 3, 7.25f, 0.6f, 1.0472f, paint(40, 42, 42), dark});

	// configurations 83, 84: missiles on the pylons (pitch part 0 the Vikhr tubes, 1 the Igla rails), the side cannon (4), dispensers (5)
	const rack_kit kit = make_rack_kit(set, black_flat);
	const vec3d pylons[4] = {{-1.9f, -3.15f, 0.8f}, {1.9f, -3.15f, 0.8f}, {-2.9f, -3.2f, 0.7f}, {2.9f, -3.2f, 0.7f}};
	for (const vec3d &p : pylons)
		add_rack_hardpoint(h, kit, p, {RACK_ATGM_FOUR, RACK_MISSILE_PAIR});
	// Set to the right side at x 0.95 rather than under the nose. add_gun_turret needs no change
	// for that, as the gun point follows the position.
	add_gun_turret(set, h, {0.95f, -3.4f, 1.8f}, 2.2f, 1, dark);
	h.nodes.push_back(make_hardpoint(0, {-3.2f, -2.95f, 0.8f}, 0.0f, {make_rack(kit, RACK_DISPENSER)}));
	add_points(h, ID_FUSELAGE_POINT, {{0.0f, -3.8f, 6.2f}, {0.0f, -3.9f, 0.0f}});
	add_points(h, ID_WING_TIP_POINT, {{-3.2f, -3.0f, 0.8f}, {3.2f, -3.0f, 0.8f}});
	h.nodes.push_back(make_target_point({0.0f, -2.8f, 0.5f}));
	helicopter_build wreck_source = h;
	finish_helicopter(set, OBJECT_3D_KA52_QUESSA_B, h, "KA52_QUESSA_B", false);
	finish_wreck(set, OBJECT_3D_KA52_QUESSA_B_DESTROYED, wreck_source, -3.95f, "KA52_QUESSA_B_DESTROYED");
}

void make_hind(object_set &set)
{
	helicopter_build h = {};
	h.ground = -3.9629f;
	h.length = 19.8f;
	const model_style camo = camouflage_style(TEXTURE_CAMOUFLAGE_DESERT, 3.5f, true);
	const model_style camo_flat = camouflage_style(TEXTURE_CAMOUFLAGE_DESERT, 3.5f);
	const model_style dark = paint(45, 45, 40);
	h.paint_style = paint(120, 110, 80);
	add_loft(h.body, make_frame(), {
		{8.6f, -2.7f, 0.0f, 0.0f, 0.0f},
		{8.3f, -2.65f, 0.35f, 0.35f, 0.3f},
		{7.2f, -2.5f, 0.6f, 0.65f, 0.4f},
		{5.5f, -2.4f, 0.8f, 0.95f, 0.5f},
		{2.5f, -2.2f, 1.1f, 1.2f, 0.6f},
		{-1.0f, -2.1f, 1.1f, 1.25f, 0.6f},
		{-2.6f, -2.3f, 0.7f, 0.8f, 0.5f},
		{-3.6f, -2.4f, 0.0f, 0.0f, 0.0f}}, 10, camo);
	// the two bubble canopies
	add_ellipsoid(h.body, make_frame(0.0f, -2.35f, 7.3f), {0.55f, 0.55f, 0.9f}, 10, 6, glass_style());
	// The rear bubble is higher and further back than the front one, and slightly larger, which
	// gives the stepped outline.
	add_ellipsoid(h.body, make_frame(0.0f, -1.7f, 5.6f), {0.6f, 0.6f, 0.95f}, 10, 6, glass_style());
	add_loft(h.body, make_frame(), {
		{4.2f, -1.25f, 0.0f, 0.0f, 0.0f}, {3.6f, -0.95f, 0.7f, 0.45f, 0.5f}, {-1.6f, -0.95f, 0.75f, 0.45f, 0.5f}, {-2.8f, -1.5f, 0.3f, 0.3f, 0.4f}}, 8, camo);
	for (float side : {-1.0f, 1.0f})
	{
		add_loft(h.body, make_frame(side * 0.85f, -0.95f, 0.0f), {
			{3.9f, 0.0f, 0.22f, 0.22f, 0.2f}, {3.5f, 0.0f, 0.4f, 0.4f, 0.3f}, {-0.6f, 0.0f, 0.4f, 0.4f, 0.3f}, {-1.0f, 0.0f, 0.32f, 0.32f, 0.2f}}, 8, camo);
		add_cylinder(h.body, make_frame(side * 1.05f, -0.95f, -1.1f, side * 0.9f + 3.1416f), 0.0f, 0.3f, 0.6f, 0.32f, 8, dark);
	}
	add_cylinder(h.body, make_frame(0.0f, -0.55f, 0.6f, 0.0f, half_pi), 0.0f, 0.22f, 0.55f, 0.18f, 8, dark);
	add_tail(h, -2.8f, -11.0f, -2.1f, 0.45f, 2.7f, 1.8f, 1.8f, -2.0f, camo, camo_flat);
	add_stub_wings(h, {1.1f, -2.25f, 0.5f, 2.6f, 1.8f, -0.22f}, camo_flat);
	// The third wheel is at z 6, under the nose, with the main wheels near the centre.
	add_gear(h, {{-1.5f, 0.0f, 0.5f}, {1.5f, 0.0f, 0.5f}, {0.0f, 0.0f, 6.0f}}, 0.42f, -3.0f, dark);
	h.animations = {5, 6, 7};
	add_digit_plates(h.body, make_frame(-1.1f, -2.0f, 3.5f, half_pi), h.animations, 0.45f);
	add_digit_plates(h.body, make_frame(1.1f, -2.0f, 2.2f, -half_pi), h.animations, 0.45f);
	add_far_hull(h, -2.8f, 8.4f, -3.3f, -0.6f, 1.1f, -11.0f, -2.1f, 0.6f);
	h.rotors.push_back({{0.0f, 0.0f, 0.6f}, 5, 8.65f, 0.58f, 0.0f, paint(55, 55, 50), dark});
	add_tail_rotor(set, h.nodes, {{-0.45f, -1.5f, -10.4f}, 3, 1.95f, -1.0f, paint(55, 55, 50)});
	// configuration 86: S-8 on 0, 1; S-5 on 2, 3; Spirals on 4, 5 (the tips); gun 6; dispensers 7, 8
	const rack_kit kit = make_rack_kit(set, paint(70, 70, 60));
	const vec3d pylons[6] = {{-1.9f, -2.5f, 0.5f}, {1.9f, -2.5f, 0.5f}, {-2.8f, -2.7f, 0.45f}, {2.8f, -2.7f, 0.45f}, {-3.6f, -2.95f, 0.4f}, {3.6f, -2.95f, 0.4f}};
	// The index selects the load: 0 and 1 take the large pods, 2 and 3 the small ones, 4 and 5 the
	// missile pairs. The points run from the inside outwards and left before right, so the numbers
	// match the comment above.
	for (int i = 0; i < 6; i++)
		add_rack_hardpoint(h, kit, pylons[i], {i < 2 ? RACK_ROCKETS_LARGE : i < 4 ? RACK_ROCKETS_SMALL : RACK_ATGM_PAIR});
	add_gun_turret(set, h, {0.0f, -3.3f, 7.6f}, 1.1f, 4, dark);
	for (float side : {-1.0f, 1.0f})
		h.nodes.push_back(make_hardpoint(0, {side * 0.9f, -2.2f, -3.0f}, 0.0f, {make_rack(kit, RACK_DISPENSER)}));
	add_points(h, ID_FUSELAGE_POINT, {{0.0f, -3.3f, 8.0f}, {0.0f, -3.35f, 0.0f}, {0.0f, 0.6f, 0.6f}});
	add_points(h, ID_WING_TIP_POINT, {{-3.7f, -2.8f, 0.5f}, {3.7f, -2.8f, 0.5f}});
	h.nodes.push_back(make_target_point({0.0f, -2.1f, 1.0f}));
	// Only the left side gets a door. It is a node, so it opens on the helicopter and is missing
	// on the wreck.
	add_sliding_door(set, h, -1.0f, -3.2f, -1.6f, 1.3f, 2.6f, -1.12f, camo_flat);
	helicopter_build wreck_source = h;
	finish_helicopter(set, OBJECT_3D_MI24_HIND, h, "MI24_HIND", false);
	finish_wreck(set, OBJECT_3D_MI24_HIND_DESTROYED, wreck_source, -3.25f, "MI24_HIND_DESTROYED");
}

// ---- transports ----

struct transport_design
{
	// Filled by position in each maker, so inserting or reordering a field means going through all
	// of their lists. Ground and dead_ground are both negative heights under the origin.
	int index, destroyed;
	const char *name, *wreck_name;
	float ground, dead_ground;
	// nose_z and tail_z are the ends of the cabin, without the tail boom. cabin_y is the height of
	// its centre line.
	float nose_z, tail_z, cabin_y, cabin_half_width, cabin_half_height;
	bool boat_hull;
	bool blue;
	int camo_texture;          // 0: plain paint
	int red, green, blue_colour;
	// Used for the far levels. The tandem types give a boom_end equal to tail_z and a fin_height
	// of 0, as they have no boom; the near tail is built by the maker itself.
	float boom_y, boom_end, fin_height;
};

// Builds the parts that the transports have in common, in proportion to the cabin: nose, cabin,
// raised rear, windows and the far levels. h.paint_style must be set before the call, since
// add_far_hull uses it.
void make_transport_body(helicopter_build &h, const transport_design &d, const model_style &body, const model_style &flat)
{
	// The straight part of the cabin runs from nose_z - 3.2 back to tail_z + 2, so a cabin has to
	// be longer than 5.2 for the sections to stay in order. Behind it the section narrows and
	// rises by 0.35 of the half height, which leaves room for a ramp. A boat hull only changes the
	// squareness from 0.8 to 0.5.
	const float y = d.cabin_y, w = d.cabin_half_width, hh = d.cabin_half_height;
	add_loft(h.body, make_frame(), {
		{d.nose_z, y - hh * 0.3f, 0.0f, 0.0f, 0.0f},
		{d.nose_z - 0.4f, y - hh * 0.3f, w * 0.5f, hh * 0.5f, 0.3f},
		{d.nose_z - 1.6f, y - hh * 0.1f, w * 0.9f, hh * 0.85f, 0.6f},
		{d.nose_z - 3.2f, y, w, hh, d.boat_hull ? 0.5f : 0.8f},
		{d.tail_z + 2.0f, y, w, hh, d.boat_hull ? 0.5f : 0.8f},
		{d.tail_z, y + hh * 0.35f, w * 0.4f, hh * 0.45f, 0.6f},
		{d.tail_z - 0.2f, y + hh * 0.35f, 0.0f, 0.0f, 0.0f}}, 10, body);
	// cockpit windows on the nose
	add_loft(h.body, make_frame(), {
		{d.nose_z - 0.5f, y + hh * 0.1f, 0.0f, 0.0f, 0.0f},
		{d.nose_z - 0.9f, y + hh * 0.35f, w * 0.7f, hh * 0.35f, 0.5f},
		{d.nose_z - 2.0f, y + hh * 0.5f, w * 0.85f, hh * 0.45f, 0.6f},
		{d.nose_z - 2.4f, y + hh * 0.55f, 0.0f, 0.0f, 0.0f}}, 8, glass_style());
	// cabin windows along both sides
	for (float side : {-1.0f, 1.0f})
		for (float z = d.nose_z - 3.8f; z > d.tail_z + 2.5f; z -= 1.4f)
			add_box(h.body, make_frame(), {side * (w + 0.01f) - 0.01f, y + hh * 0.2f, z - 0.35f}, {side * (w + 0.01f) + 0.01f, y + hh * 0.55f, z + 0.35f}, dark_glass_style());
	// The cabin window loop above steps back by 1.4 until it nears the tapering tail: nose 6.6 and
	// tail -2.6 give windows at z 2.8, 1.4 and 0, three on each side. The far levels then reuse
	// the limits of the cabin.
	add_far_hull(h, d.tail_z, d.nose_z, y - hh, y + hh, w, d.boom_end, d.boom_y, d.boom_y + d.fin_height);
	(void)flat;
}

// Call it last: it adds the target and fuselage points, copies h and finishes both scenes from it.
void finish_transport(object_set &set, helicopter_build &h, const transport_design &d)
{
	// The middle of the cabin. For a nose at 6.6 and a tail at -2.6 that is z 2.0.
	h.nodes.push_back(make_target_point({0.0f, d.cabin_y, (d.nose_z + d.tail_z) * 0.5f}));
	// Two points under the belly, 1 in from either end, and one on the roof. Those of boom and fin
	// come from add_tail where a maker uses it.
	add_points(h, ID_FUSELAGE_POINT, {{0.0f, d.cabin_y - d.cabin_half_height, d.nose_z - 1.0f}, {0.0f, d.cabin_y - d.cabin_half_height, d.tail_z + 1.0f},
		{0.0f, d.cabin_y + d.cabin_half_height, (d.nose_z + d.tail_z) * 0.5f}});
	helicopter_build wreck_source = h;
	finish_helicopter(set, d.index, h, d.name, false);
	finish_wreck(set, d.destroyed, wreck_source, d.dead_ground, d.wreck_name);
}

// A camouflage texture takes precedence over the colours, which is why the designs that name one
// leave the colours at 0. smooth selects between curved and flat surfaces and is used to make a
// matching pair.
model_style transport_paint(const transport_design &d, bool smooth)
{
	if (d.camo_texture)
		return camouflage_style(d.camo_texture, 3.5f, smooth);
	return smooth ? smooth_paint(d.red, d.green, d.blue_colour, 20) : paint(d.red, d.green, d.blue_colour, 10);
}

void make_black_hawk(object_set &set)
{
	transport_design d = {OBJECT_3D_UH60_BLACKHAWK, OBJECT_3D_UH60_BLACKHAWK_DESTROYED, "UH60_BLACKHAWK", "UH60_BLACKHAWK_DESTROYED", -3.5154f, -3.35f,
		6.6f, -2.6f, -2.3f, 1.1f, 1.0f, false, true, 0, 48, 56, 44, -1.8f, -12.0f, 2.4f};
	helicopter_build h = {};
	// Copied from the design so that helpers which know only h place wheels and points at the same
	// ground.
	h.ground = d.ground;
	h.length = 19.8f;
	const model_style body = transport_paint(d, true), flat = transport_paint(d, false), dark = paint(30, 32, 28);
	h.paint_style = flat;
	make_transport_body(h, d, body, flat);
	add_loft(h.body, make_frame(), {{2.4f, -1.3f, 0.0f, 0.0f, 0.0f}, {1.8f, -1.05f, 0.8f, 0.4f, 0.6f}, {-1.8f, -1.05f, 0.85f, 0.4f, 0.6f}, {-2.6f, -1.3f, 0.4f, 0.3f, 0.5f}}, 8, body);
	add_cylinder(h.body, make_frame(0.0f, -0.7f, 0.2f, 0.0f, half_pi), 0.0f, 0.2f, 0.7f, 0.16f, 6, dark);
	add_tail(h, -2.4f, -12.0f, -1.8f, 0.42f, 2.4f, 1.5f, 2.1f, -1.5f, body, flat);
	add_gear(h, {{-1.4f, 0.0f, 3.9f}, {1.4f, 0.0f, 3.9f}, {0.0f, 0.0f, -10.6f}}, 0.38f, -3.0f, dark);
	h.animations = {1, 0, 3, 2, 4};
	add_digit_plates(h.body, make_frame(-0.55f, -1.7f, -5.0f, half_pi), h.animations, 0.3f);
	add_digit_plates(h.body, make_frame(0.55f, -1.7f, -6.4f, -half_pi), h.animations, 0.3f);
	h.rotors.push_back({{0.0f, 0.0f, 0.2f}, 4, 8.18f, 0.53f, 0.7854f, paint(35, 38, 34), dark});
	add_tail_rotor(set, h.nodes, {{0.35f, 0.15f, -11.6f}, 4, 1.68f, 1.0f, paint(35, 38, 34)});
	// configuration 85: the stub wings with rocket pods (0, 1, pitch part 1) and Hellfires (2, 3), dispensers (4)
	add_stub_wings(h, {1.1f, -1.3f, 0.2f, 2.2f, 1.0f, 0.1f}, flat);
	const rack_kit kit = make_rack_kit(set, paint(50, 55, 46));
	// RACK_NONE fills pitch part 0, so that the pod becomes part 1.
	add_rack_hardpoint(h, kit, {-2.0f, -1.35f, 0.2f}, {RACK_NONE, RACK_ROCKETS_LARGE});
	add_rack_hardpoint(h, kit, {2.0f, -1.35f, 0.2f}, {RACK_NONE, RACK_ROCKETS_LARGE});
	add_rack_hardpoint(h, kit, {-3.0f, -1.3f, 0.2f}, {RACK_HELLFIRE});
	add_rack_hardpoint(h, kit, {3.0f, -1.3f, 0.2f}, {RACK_HELLFIRE});
	h.nodes.push_back(make_hardpoint(0, {-1.1f, -2.6f, -2.0f}, 0.0f, {make_rack(kit, RACK_DISPENSER)}));
	add_points(h, ID_WING_TIP_POINT, {{-3.3f, -1.2f, 0.2f}, {3.3f, -1.2f, 0.2f}});
	// A door on either side. At x 1.12 it stands just outside the cabin's half width of 1.1, and
	// side also sets the direction in which it moves clear.
	for (float side : {-1.0f, 1.0f})
		add_sliding_door(set, h, side, -3.1f, -1.5f, -0.2f, 1.6f, side * 1.12f, flat);
	finish_transport(set, h, d);
}

void make_sea_knight(object_set &set)
{
	transport_design d = {OBJECT_3D_CH_46, OBJECT_3D_CH_46_DESTROYED, "CH_46", "CH_46_DESTROYED", -4.5958f, -3.76f,
		7.0f, -6.8f, -3.0f, 1.1f, 1.3f, false, true, 0, 100, 108, 104, -1.6f, -6.8f, 0.0f};
	helicopter_build h = {};
	h.ground = d.ground;
	h.length = 25.7f;
	const model_style body = transport_paint(d, true), flat = transport_paint(d, false), dark = paint(40, 42, 42);
	h.paint_style = flat;
	make_transport_body(h, d, body, flat);
	// the rear rotor pylon rises over the ramp
	add_prism(h.body, make_frame(), {{-0.7f, -1.8f}, {-0.5f, 0.2f}, {0.5f, 0.2f}, {0.7f, -1.8f}}, -6.2f, -2.6f, flat);
	// The fairing under the front rotor. Its hub at z 5.0 lies between 3.6 and 6.0.
	add_box(h.body, make_frame(), {-0.55f, -1.9f, 3.6f}, {0.55f, -1.3f, 6.0f}, flat);
	// Sponsons along the lower sides. The choices by side keep the smaller x in the first corner,
	// as in add_stub_wings.
	for (float side : {-1.0f, 1.0f})
		add_box(h.body, make_frame(), {side < 0 ? -1.9f : 1.05f, -4.1f, -2.8f}, {side < 0 ? -1.05f : 1.9f, -3.2f, 0.8f}, flat);
	add_gear(h, {{-1.6f, 0.0f, 3.8f}, {1.6f, 0.0f, 3.8f}, {-1.6f, 0.0f, -1.5f}, {1.6f, 0.0f, -1.5f}}, 0.4f, -3.6f, dark);
	h.animations = {1, 0, 3, 2, 4};
	add_digit_plates(h.body, make_frame(-1.12f, -2.6f, -3.2f, half_pi), h.animations, 0.35f);
	add_digit_plates(h.body, make_frame(1.12f, -2.6f, -4.8f, -half_pi), h.animations, 0.35f);
	h.rotors.push_back({{0.0f, -1.1f, 5.0f}, 3, 7.62f, 0.47f, 0.0f, paint(40, 42, 42), dark});
	// The hubs are 10 apart while the two radii add up to 15.24, so the discs overlap. The rear
	// hub lies 1.45 higher, and the rotor starts half a blade spacing later.
	h.rotors.push_back({{0.0f, 0.35f, -5.0f}, 3, 7.62f, 0.47f, 1.0472f, paint(40, 42, 42), dark});
	// The hinge lies 0.8 ahead of the cabin's end at -6.8, so the ramp of 2.4 covers the underside
	// of the raised tail and reaches past it.
	add_rear_ramp(set, h, {0.0f, -4.25f, -6.0f}, 1.8f, 2.4f, flat);
	const rack_kit kit = make_rack_kit(set, flat);
	h.nodes.push_back(make_hardpoint(0, {-1.15f, -3.5f, -5.0f}, 0.0f, {make_rack(kit, RACK_DISPENSER)}));
	finish_transport(set, h, d);
}

void make_jolly_green(object_set &set)
{
	transport_design d = {OBJECT_3D_CH_3, OBJECT_3D_CH_3_DESTROYED, "CH_3", "CH_3_DESTROYED", -4.54f, -3.9f,
		7.6f, -4.2f, -2.8f, 1.15f, 1.35f, true, true, 0, 62, 80, 56, -2.2f, -13.0f, 2.8f};
	helicopter_build h = {};
	h.ground = d.ground;
	h.length = 22.0f;
	const model_style body = transport_paint(d, true), flat = transport_paint(d, false), dark = paint(35, 40, 32);
	h.paint_style = flat;
	make_transport_body(h, d, body, flat);
	add_loft(h.body, make_frame(), {{3.6f, -1.45f, 0.0f, 0.0f, 0.0f}, {2.9f, -1.2f, 0.8f, 0.4f, 0.6f}, {-1.5f, -1.2f, 0.8f, 0.4f, 0.6f}, {-2.4f, -1.45f, 0.4f, 0.3f, 0.5f}}, 8, body);
	add_tail(h, -3.0f, -13.0f, -2.2f, 0.5f, 2.8f, 1.6f, 1.5f, -0.5f, body, flat);
	// Sponsons that carry the main wheels at z 0.4, within their length from -0.8 to 1.6.
	for (float side : {-1.0f, 1.0f})
		add_box(h.body, make_frame(), {side < 0 ? -2.0f : 1.1f, -3.6f, -0.8f}, {side < 0 ? -1.1f : 2.0f, -3.1f, 1.6f}, flat);
	add_gear(h, {{-1.8f, 0.0f, 0.4f}, {1.8f, 0.0f, 0.4f}, {0.0f, 0.0f, 5.8f}}, 0.42f, -3.6f, dark);
	h.animations = {1, 0, 3, 2, 4};
	add_digit_plates(h.body, make_frame(-0.8f, -2.4f, -5.0f, half_pi), h.animations, 0.35f);
	add_digit_plates(h.body, make_frame(0.8f, -2.4f, -6.4f, -half_pi), h.animations, 0.35f);
	h.rotors.push_back({{0.0f, 0.0f, 0.6f}, 5, 9.45f, 0.47f, 0.0f, paint(35, 40, 32), dark});
	add_tail_rotor(set, h.nodes, {{-0.45f, 0.2f, -12.4f}, 5, 1.6f, -1.0f, paint(35, 40, 32)});
	const rack_kit kit = make_rack_kit(set, flat);
	// Left before right, so the left dispenser is hardpoint 0 and the right one 1.
	for (float side : {-1.0f, 1.0f})
		h.nodes.push_back(make_hardpoint(0, {side * 1.16f, -3.2f, -3.5f}, 0.0f, {make_rack(kit, RACK_DISPENSER)}));
	add_rear_ramp(set, h, {0.0f, -4.0f, -4.0f}, 1.6f, 2.0f, flat);
	finish_transport(set, h, d);
}

void make_hip(object_set &set)
{
	transport_design d = {OBJECT_3D_MI17_HIP, OBJECT_3D_MI17_HIP_DESTROYED, "MI17_HIP", "MI17_HIP_DESTROYED", -4.3f, -4.0f,
		7.4f, -5.0f, -2.6f, 1.2f, 1.3f, false, false, TEXTURE_CAMOUFLAGE_WOODLAND, 0, 0, 0, -2.0f, -13.0f, 2.4f};
	helicopter_build h = {};
	h.ground = d.ground;
	h.length = 25.3f;
	const model_style body = transport_paint(d, true), flat = transport_paint(d, false), dark = paint(45, 45, 40);
	// The body is camouflaged; this plain colour is for the far boxes alone.
	h.paint_style = paint(92, 96, 64);
	make_transport_body(h, d, body, flat);
	add_loft(h.body, make_frame(), {{4.6f, -1.45f, 0.0f, 0.0f, 0.0f}, {3.9f, -1.15f, 0.9f, 0.42f, 0.5f}, {-1.4f, -1.15f, 0.95f, 0.42f, 0.5f}, {-2.6f, -1.45f, 0.4f, 0.3f, 0.5f}}, 8, body);
	for (float side : {-1.0f, 1.0f})
		add_cylinder(h.body, make_frame(side * 0.75f, -1.1f, 4.6f), 0.0f, 0.35f, 0.1f, 0.35f, 8, dark);
	add_tail(h, -4.6f, -13.0f, -2.0f, 0.5f, 2.4f, 1.6f, 1.6f, -1.9f, body, flat);
	add_gear(h, {{-1.5f, 0.0f, -0.4f}, {1.5f, 0.0f, -0.4f}, {-0.45f, 0.0f, 5.4f}, {0.45f, 0.0f, 5.4f}}, 0.42f, -3.6f, dark);
	h.animations = {5, 6, 7};
	add_digit_plates(h.body, make_frame(-0.8f, -2.2f, -5.8f, half_pi), h.animations, 0.45f);
	add_digit_plates(h.body, make_frame(0.8f, -2.2f, -7.2f, -half_pi), h.animations, 0.45f);
	h.rotors.push_back({{0.0f, 0.0f, 0.6f}, 5, 10.65f, 0.52f, 0.0f, paint(55, 55, 50), dark});
	add_tail_rotor(set, h.nodes, {{-0.5f, -0.2f, -12.4f}, 3, 1.95f, -1.0f, paint(55, 55, 50)});
	// configuration 90: outriggers with S-8 (0 to 3), S-5 (4, 5 pitch part 1), dispensers (6, 7)
	add_stub_wings(h, {1.2f, -3.0f, 0.6f, 2.0f, 0.9f, 0.0f}, flat);
	const rack_kit kit = make_rack_kit(set, paint(70, 70, 60));
	const vec3d pylons[6] = {{-1.7f, -3.1f, 0.6f}, {1.7f, -3.1f, 0.6f}, {-2.3f, -3.1f, 0.6f}, {2.3f, -3.1f, 0.6f}, {-2.9f, -3.1f, 0.6f}, {2.9f, -3.1f, 0.6f}};
	// The vectors are spelled out because a conditional expression cannot choose between bare
	// braced lists. Stations 0 to 3 have a pod as pitch part 0; 4 and 5 keep that part empty and
	// carry theirs as part 1.
	for (int i = 0; i < 6; i++)
		add_rack_hardpoint(h, kit, pylons[i], i < 4 ? std::vector<rack_kind>{RACK_ROCKETS_LARGE} : std::vector<rack_kind>{RACK_NONE, RACK_ROCKETS_SMALL});
	for (float side : {-1.0f, 1.0f})
		h.nodes.push_back(make_hardpoint(0, {side * 1.22f, -2.2f, -3.4f}, 0.0f, {make_rack(kit, RACK_DISPENSER)}));
	add_points(h, ID_WING_TIP_POINT, {{-3.2f, -3.0f, 0.6f}, {3.2f, -3.0f, 0.6f}});
	add_sliding_door(set, h, -1.0f, -3.7f, -1.8f, 3.0f, 4.3f, -1.22f, flat);
	// Both this ramp and the side door carry ID_LOADING_DOOR, so they are found, and opened, by
	// the same id.
	add_rear_ramp(set, h, {0.0f, -3.2f, -4.8f}, 1.8f, 1.6f, flat);
	finish_transport(set, h, d);
}

void make_helix(object_set &set)
{
	transport_design d = {OBJECT_3D_KA29_HELIX_B, OBJECT_3D_KA29_HELIX_B_DESTROYED, "KA29_HELIX_B", "KA29_HELIX_B_DESTROYED", -3.405f, -3.02f,
		5.6f, -4.2f, -1.9f, 1.2f, 1.2f, false, false, 0, 92, 104, 112, -1.2f, -6.2f, 0.0f};
	helicopter_build h = {};
	h.ground = d.ground;
	h.length = 12.3f;
	const model_style body = transport_paint(d, true), flat = transport_paint(d, false), dark = paint(40, 44, 48);
	h.paint_style = flat;
	make_transport_body(h, d, body, flat);
	add_loft(h.body, make_frame(), {{2.2f, -0.75f, 0.0f, 0.0f, 0.0f}, {1.7f, -0.5f, 0.9f, 0.35f, 0.6f}, {-1.9f, -0.5f, 0.9f, 0.35f, 0.6f}, {-2.6f, -0.75f, 0.4f, 0.25f, 0.5f}}, 8, body);
	// Reaches from -0.3 to 1.6, through the lower hub at 0.1 and up past the upper one at 1.5.
	add_cylinder(h.body, make_frame(0.0f, -0.3f, 0.0f, 0.0f, half_pi), 0.0f, 0.22f, 1.9f, 0.2f, 8, dark);
	add_loft(h.body, make_frame(), {{-3.6f, -1.1f, 0.6f, 0.6f, 0.5f}, {-6.0f, -0.9f, 0.3f, 0.35f, 0.5f}, {-6.3f, -0.9f, 0.0f, 0.0f, 0.0f}}, 8, body);
	model_mesh tailplane;
	add_wing(tailplane, make_frame(), {1.0f, 0.8f, 1.7f, 0.0f, 0.1f, 0.0f}, flat);
	mirror_mesh_x(tailplane);
	add_mesh(h.body, make_frame(0.0f, -0.95f, -5.6f), tailplane);
	// Twin fins near the ends of the tailplane, whose halves span 1.7. This type has no add_tail
	// call, so its tail gives no fuselage points.
	for (float side : {-1.0f, 1.0f})
		add_fin(h.body, make_frame(side * 1.75f, -1.5f, -5.4f), 1.1f, 0.9f, 1.6f, 0.2f, 0.1f, flat);
	add_gear(h, {{-1.4f, 0.0f, -1.8f}, {1.4f, 0.0f, -1.8f}, {-0.6f, 0.0f, 3.6f}, {0.6f, 0.0f, 3.6f}}, 0.38f, -2.8f, dark);
	h.animations = {5, 6, 7};
	add_digit_plates(h.body, make_frame(-1.22f, -1.9f, -1.0f, half_pi), h.animations, 0.4f);
	add_digit_plates(h.body, make_frame(1.22f, -1.9f, -2.2f, -half_pi), h.animations, 0.4f);
	h.rotors.push_back({{0.0f, 0.1f, 0.0f}, 3, 7.95f, 0.5f, 0.0f, paint(50, 54, 56), dark});
	h.rotors.push_back({{0.0f, 1.5f, 0.0f}, 3, 7.95f, 0.5f, 1.0472f, paint(50, 54, 56), dark});
	// configuration 88: S-8 on 0, 1; S-5 on 2, 3 (pitch part 1); dispensers (4)
	add_stub_wings(h, {1.2f, -2.5f, 0.4f, 1.6f, 1.0f, 0.0f}, flat);
	const rack_kit kit = make_rack_kit(set, paint(60, 66, 70));
	// The inner pair uses pitch part 0, the outer pair part 1 behind an empty entry. The order of
	// the four calls gives stations 0 to 3.
	add_rack_hardpoint(h, kit, {-1.7f, -2.6f, 0.4f}, {RACK_ROCKETS_LARGE});
	add_rack_hardpoint(h, kit, {1.7f, -2.6f, 0.4f}, {RACK_ROCKETS_LARGE});
	add_rack_hardpoint(h, kit, {-2.5f, -2.6f, 0.4f}, {RACK_NONE, RACK_ROCKETS_SMALL});
	add_rack_hardpoint(h, kit, {2.5f, -2.6f, 0.4f}, {RACK_NONE, RACK_ROCKETS_SMALL});
	h.nodes.push_back(make_hardpoint(0, {-1.22f, -1.5f, -3.0f}, 0.0f, {make_rack(kit, RACK_DISPENSER)}));
	add_points(h, ID_WING_TIP_POINT, {{-2.8f, -2.5f, 0.4f}, {2.8f, -2.5f, 0.4f}});
	add_sliding_door(set, h, -1.0f, -3.0f, -1.2f, -1.0f, 0.4f, -1.22f, flat);
	finish_transport(set, h, d);
}

void make_chinook(object_set &set)
{
	transport_design d = {OBJECT_3D_CH47D_CHINOOK, OBJECT_3D_CH47D_CHINOOK_DESTROYED, "CH47D_CHINOOK", "CH47D_CHINOOK_DESTROYED", -5.0f, -4.22f,
		8.0f, -7.6f, -2.9f, 1.4f, 1.6f, false, true, 0, 60, 70, 50, -1.5f, -7.6f, 0.0f};
	helicopter_build h = {};
	h.ground = d.ground;
	h.length = 30.1f;
	const model_style body = transport_paint(d, true), flat = transport_paint(d, false), dark = paint(35, 40, 30);
	h.paint_style = flat;
	make_transport_body(h, d, body, flat);
	// The outline is given in x and y and drawn out along z from -7.4 to -3.6. Its top at 0.6
	// stops just under the rear hub at 0.8.
	add_prism(h.body, make_frame(), {{-0.8f, -1.5f}, {-0.55f, 0.6f}, {0.55f, 0.6f}, {0.8f, -1.5f}}, -7.4f, -3.6f, flat);
	add_box(h.body, make_frame(), {-0.6f, -1.6f, 4.6f}, {0.6f, -0.9f, 7.0f}, flat);
	add_box(h.body, make_frame(), {-0.55f, -1.4f, -3.6f}, {0.55f, -1.1f, 4.6f}, flat);
	for (float side : {-1.0f, 1.0f})
		add_box(h.body, make_frame(), {side < 0 ? -1.9f : 1.35f, -4.5f, -5.2f}, {side < 0 ? -1.35f : 1.9f, -3.6f, 3.4f}, flat);
	add_gear(h, {{-1.6f, 0.0f, 2.8f}, {1.6f, 0.0f, 2.8f}, {-1.6f, 0.0f, -4.4f}, {1.6f, 0.0f, -4.4f}}, 0.45f, -4.0f, dark);
	h.animations = {1, 0, 3, 2, 4};
	add_digit_plates(h.body, make_frame(-1.42f, -2.4f, -1.0f, half_pi), h.animations, 0.4f);
	add_digit_plates(h.body, make_frame(1.42f, -2.4f, -2.8f, -half_pi), h.animations, 0.4f);
	h.rotors.push_back({{0.0f, -0.7f, 5.8f}, 3, 9.14f, 0.64f, 0.0f, paint(35, 40, 30), dark});
	// The discs overlap here as well: the hubs are 11.4 apart and each blade is 9.14 long. The
	// rear rotor runs 1.5 higher and starts half a blade spacing off, so the blades stay apart.
	h.rotors.push_back({{0.0f, 0.8f, -5.6f}, 3, 9.14f, 0.64f, 1.0472f, paint(35, 40, 30), dark});
	add_rear_ramp(set, h, {0.0f, -4.5f, -7.4f}, 2.2f, 2.8f, flat);
	const rack_kit kit = make_rack_kit(set, flat);
	h.nodes.push_back(make_hardpoint(0, {-1.45f, -3.6f, -6.0f}, 0.0f, {make_rack(kit, RACK_DISPENSER)}));
	finish_transport(set, h, d);
}

void make_hook(object_set &set)
{
	transport_design d = {OBJECT_3D_MI6_HOOK, OBJECT_3D_MI6_HOOK_DESTROYED, "MI6_HOOK", "MI6_HOOK_DESTROYED", -6.81f, -6.0f,
		14.0f, -9.0f, -4.2f, 1.7f, 1.9f, false, false, TEXTURE_CAMOUFLAGE_DESERT, 0, 0, 0, -3.0f, -24.0f, 4.0f};
	helicopter_build h = {};
	h.ground = d.ground;
	h.length = 41.7f;
	const model_style body = transport_paint(d, true), flat = transport_paint(d, false), dark = paint(50, 48, 40);
	h.paint_style = paint(120, 110, 80);
	make_transport_body(h, d, body, flat);
	add_loft(h.body, make_frame(), {{6.0f, -2.2f, 0.0f, 0.0f, 0.0f}, {5.0f, -1.6f, 1.2f, 0.6f, 0.5f}, {-3.0f, -1.6f, 1.3f, 0.6f, 0.5f}, {-5.0f, -2.2f, 0.5f, 0.4f, 0.5f}}, 8, body);
	add_cylinder(h.body, make_frame(0.0f, -1.0f, 0.5f, 0.0f, half_pi), 0.0f, 0.4f, 1.0f, 0.35f, 8, dark);
	add_tail(h, -8.5f, -24.0f, -3.0f, 0.8f, 4.0f, 2.6f, 2.4f, -2.8f, body, flat);
	// Large enough to show from afar, which add_stub_wings sees to by also adding boxes to the
	// hull level. The tips at 1.7 + 5.5 = 7.2 are the wing tip points below.
	add_stub_wings(h, {1.7f, -3.8f, -0.5f, 5.5f, 3.2f, 0.05f}, flat);
	add_gear(h, {{-2.4f, 0.0f, -1.2f}, {2.4f, 0.0f, -1.2f}, {0.0f, 0.0f, 9.6f}}, 0.65f, -5.6f, dark);
	h.animations = {5, 6, 7};
	add_digit_plates(h.body, make_frame(-1.72f, -3.6f, 2.0f, half_pi), h.animations, 0.6f);
	add_digit_plates(h.body, make_frame(1.72f, -3.6f, -0.2f, -half_pi), h.animations, 0.6f);
	h.rotors.push_back({{0.0f, 0.0f, 0.5f}, 5, 17.5f, 0.95f, 0.0f, paint(55, 55, 50), dark});
	add_tail_rotor(set, h.nodes, {{-0.8f, 1.0f, -23.0f}, 4, 3.15f, -1.0f, paint(55, 55, 50)});
	const rack_kit kit = make_rack_kit(set, flat);
	for (float side : {-1.0f, 1.0f})
		h.nodes.push_back(make_hardpoint(0, {side * 1.72f, -3.0f, -6.0f}, 0.0f, {make_rack(kit, RACK_DISPENSER)}));
	add_points(h, ID_WING_TIP_POINT, {{-7.2f, -3.7f, -0.5f}, {7.2f, -3.7f, -0.5f}});
	add_rear_ramp(set, h, {0.0f, -6.0f, -8.6f}, 2.6f, 3.0f, flat);
	finish_transport(set, h, d);
}

// Debris thrown from broken rotors.
void make_rotor_debris(object_set &set)
{
	// Two plain scenes, a main rotor piece and a smaller tail rotor piece, with no far levels,
	// nodes or cameras. The tilt in the frames is built into the meshes, so a piece lies askew
	// even before it is turned.
	model_mesh blade;
	add_box(blade, make_frame(0, 0, 0, 0.3f, 0.2f, 0.1f), {-0.25f, -0.04f, -1.5f}, {0.25f, 0.04f, 1.5f}, paint(40, 42, 38));
	const int blade_object = set.add_object(blade, "broken blade", false);
	model_scene s = make_scene(OBJECT_3D_ROTOR_BLADE_DAMAGED, blade_object);
	set.add_scene(s);
	model_mesh tail;
	add_box(tail, make_frame(0, 0, 0, 0.5f, 0.3f, 0.0f), {-0.12f, -0.03f, -0.6f}, {0.12f, 0.03f, 0.6f}, paint(40, 42, 38));
	const int tail_object = set.add_object(tail, "broken tail blade", false);
	set.add_scene(make_scene(OBJECT_3D_TAIL_ROTOR_BLADE_DAMAGED, tail_object));
}

}  // namespace

// The one function of this file that can be called from outside. Each maker works on its own local
// build and shares nothing but the set, to which it adds objects and scenes. Scenes are tied to
// the game by their OBJECT_3D index, while object numbers depend on this order and are therefore
// passed around, never written down.
void generate_helicopters(object_set &set)
{
	make_falxon(set);
	make_drask(set);
	make_talvenor(set);
	make_quessa(set);
	make_hind(set);
	make_black_hawk(set);
	make_sea_knight(set);
	make_jolly_green(set);
	make_hip(set);
	make_helix(set);
	make_chinook(set);
	make_hook(set);
	make_rotor_debris(set);
}
