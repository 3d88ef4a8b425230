// Fixed-wing aircraft of both sides: undercarriage that folds (56), afterburner flames
// (104), damage smoke points (96), their weapon hardpoints, digits and wrecks. Noses
// point along +z; the ground lies at minus the centre of gravity height.

#include <cmath>

#include "tools/fxgen/gen_objects.h"

namespace {

// A quarter turn in radians. It lays cylinders along another axis, as for the wheels, and turns
// the digit plates to face out from the sides of a body.
const float half_pi = 1.5707963f;

// Collects one aircraft while it is being made. The add_ functions below put fixed shapes in the
// meshes and moving or replaceable parts in the nodes, and finish_jet turns the result into two
// scenes, the live aircraft and its wreck. The order of the nodes matters, because the
// configurations refer to weapon hardpoints by the order in which they were added.
struct jet_build
{
	// The body is the detailed mesh seen close up and also the source of the wreck. The hull is a
	// rough set of boxes that replaces it at a distance, so a large shape added to one usually
	// needs a counterpart in the other.
	model_mesh body, hull;
	std::vector<model_node> nodes;
	std::vector<int> animations;
	// The ground is a height relative to the origin and so is negative, such as -2.05 for an
	// aircraft whose origin stands 2.05 above its wheels' contact points.
	float ground, length;
	model_style flat;
};

// Object numbers of the stores one aircraft can carry. They are made once per aircraft, and its
// racks then refer to them by number, so ten rocket pods share one pod object.
struct jet_kit
{
	int pylon;
	int rail;
	int small_missile, medium_missile, large_missile, heavy_missile;
	int rocket_pod, rocket;
	int dispenser;
};

jet_kit make_jet_kit(object_set &set, const model_style &style)
{
	jet_kit k = {};
	model_mesh pylon;
	// The pylon hangs from y = 0 down to -0.3, so the position given to add_pylon is its top,
	// where it meets the wing.
	add_box(pylon, make_frame(), {-0.06f, -0.3f, -0.7f}, {0.06f, 0.0f, 0.7f}, style);
	k.pylon = set.add_object(pylon, "aircraft pylon", false);
	model_mesh rail;
	// The rail is centred on its origin. Racks place it at -0.32, so it spans -0.37 to -0.27 and
	// overlaps the foot of the pylon at -0.3 by 0.03, leaving no gap.
	add_box(rail, make_frame(), {-0.05f, -0.05f, -1.0f}, {0.05f, 0.05f, 1.0f}, style);
	k.rail = set.add_object(rail, "missile rail", false);
	k.small_missile = make_small_missile(set, 2.87f, 0.064f, paint(200, 200, 195), paint(120, 120, 120), paint(60, 60, 60));
	k.medium_missile = make_small_missile(set, 3.65f, 0.09f, paint(215, 215, 210), paint(150, 150, 150), paint(200, 200, 200));
	k.large_missile = make_small_missile(set, 4.0f, 0.13f, paint(205, 205, 200), paint(120, 120, 120), paint(90, 90, 90));
	k.heavy_missile = make_small_missile(set, 2.5f, 0.16f, paint(160, 165, 150), paint(110, 110, 110), paint(40, 40, 40));
	// The pod's length and radius are repeated in the pod_tips call of make_jet_rack. Change both
	// together, or the rocket tips will no longer match the pod.
	k.rocket_pod = make_rocket_pod(set, 2.4f, 0.26f, paint(170, 170, 165));
	k.rocket = make_rocket_tip(set, 0.035f, paint(200, 200, 190));
	k.dispenser = make_dispenser(set, style);
	return k;
}

enum jet_load
{
	LOAD_NONE, LOAD_SMALL, LOAD_MEDIUM, LOAD_LARGE, LOAD_HEAVY, LOAD_ROCKETS,
};

// Describes one pitch part: the launcher, its place under the pylon and the rounds on it. Rounds
// are placed in the launcher's own axes, so a small missile sits at -0.32 - 0.12 = -0.44 below the
// hardpoint. The drop grows with the missile's radius, from 0.12 for radius 0.064 to 0.22 for
// radius 0.16, which keeps the thicker bodies clear of the rail.
weapon_rack make_jet_rack(const jet_kit &k, jet_load load)
{
	switch (load)
	{
		case LOAD_SMALL: return {k.rail, {0.0f, -0.32f, 0.0f}, k.small_missile, {{0.0f, -0.12f, 0.0f}}, {}};
		case LOAD_MEDIUM: return {k.rail, {0.0f, -0.32f, 0.0f}, k.medium_missile, {{0.0f, -0.15f, 0.0f}}, {}};
		case LOAD_LARGE: return {k.rail, {0.0f, -0.32f, 0.0f}, k.large_missile, {{0.0f, -0.2f, 0.0f}}, {}};
		case LOAD_HEAVY: return {k.rail, {0.0f, -0.32f, 0.0f}, k.heavy_missile, {{0.0f, -0.22f, 0.0f}}, {}};
		// The pod hangs lower than a rail because of its thickness: its centre at -0.55 and radius
		// 0.26 put its top at -0.29, just inside the pylon's foot at -0.3. Seven tips make one in
		// the middle and six round it.
		case LOAD_ROCKETS: return {k.rocket_pod, {0.0f, -0.55f, 0.0f}, k.rocket, pod_tips(2.4f, 0.26f, 7), {}};
		default: return {0, {0.0f, 0.0f, 0.0f}, 0, {}, {}};
	}
}

// Adds one hardpoint with one pitch part for each load, in the order given. That order is part of
// the contract with the weapon configurations: {LOAD_MEDIUM, LOAD_HEAVY} makes the medium missile
// part 0 and the heavy one part 1. Without a pylon the racks keep their usual offsets below the
// position.
void add_pylon(jet_build &j, const jet_kit &k, vec3d position, std::vector<jet_load> loads, bool pylon = true)
{
	std::vector<weapon_rack> racks;
	for (jet_load l : loads)
		racks.push_back(make_jet_rack(k, l));
	model_node n = make_hardpoint(pylon ? k.pylon : 0, position, 0.0f, racks);
	n.maximum_approximation = 1;
	j.nodes.push_back(n);
}

// A gun is a hardpoint with no visible mount, holding one rack with no rounds and a single muzzle
// at its origin. The position passed in is therefore the muzzle itself, and any barrel has to be
// added to the body separately. It uses up one hardpoint number.
void add_gun(jet_build &j, vec3d muzzle)
{
	j.nodes.push_back(make_hardpoint(0, muzzle, 0.0f, {{0, {0.0f, 0.0f, 0.0f}, 0, {}, {{0.0f, 0.0f, 0.0f}}}}));
}

// Gives each place a hardpoint of its own, so two places take two consecutive numbers. The rack
// has neither rounds nor muzzles, just the dispenser object.
void add_dispensers(jet_build &j, const jet_kit &k, std::vector<vec3d> places)
{
	for (const vec3d &p : places)
		j.nodes.push_back(make_hardpoint(0, p, 0.0f, {{k.dispenser, {0.0f, 0.0f, 0.0f}, 0, {}, {}}}));
}

// A gear leg that folds up (fraction 0) and stands down (fraction 1), hinged at the top.
void add_gear_leg(object_set &set, jet_build &j, vec3d hinge, float length, float wheel_radius, float fold_pitch, float fold_roll)
{
	// The leg is built downwards from its hinge at the origin. The wheel's centre lies at -length
	// + wheel_radius, which puts the bottom of the tyre at exactly -length. To reach the ground,
	// the length must equal the hinge's height above it: a hinge at -0.9 with length 1.15 touches
	// at -2.05.
	model_mesh leg;
	add_tube(leg, make_frame(), {0, 0, 0}, {0, -length + wheel_radius, 0}, 0.07f, 5, paint(150, 150, 150));
	// The cylinder is built along z, and the quarter turn of heading lays it across the aircraft
	// as an axle would lie. The tyre is 0.24 wide, centred on the leg.
	add_cylinder(leg, make_frame(0, -length + wheel_radius, 0, half_pi), -0.12f, wheel_radius, 0.12f, wheel_radius, 10, make_textured_style(TEXTURE_TYRE, 0.5f));
	const int object = set.add_object(leg, "undercarriage leg", false);
	model_node n = make_node(object, {ID_UNDERCARRIAGE}, hinge);
	// Both keys repeat the hinge position, so the leg turns about its hinge without sliding. Just
	// the angles differ: pitch folds it along the body, roll folds it sideways, and the sign picks
	// the direction.
	keyframe_3d up = make_rest_key(0, hinge.x, hinge.y, hinge.z);
	up.pitch = fold_pitch;
	up.roll = fold_roll;
	n.keys = {up, make_rest_key(30, hinge.x, hinge.y, hinge.z)};
	n.maximum_approximation = 2;
	j.nodes.push_back(n);
}

// The flame behind a nozzle along -z: grows as it lights, burns, and shrinks away.
void add_afterburner(object_set &set, jet_build &j, vec3d nozzle, float radius)
{
	model_mesh flame;
	model_style outer = with_alpha(make_style(255, 150, 60, SURFACE_FLAG_SELF_LIT | SURFACE_FLAG_ADDITIVE), 160);
	model_style inner = with_alpha(make_style(255, 240, 200, SURFACE_FLAG_SELF_LIT | SURFACE_FLAG_ADDITIVE), 200);
	// Two open cones start at the nozzle and taper to a point behind it, a short bright one inside
	// a longer orange one. For a radius of 0.4 they reach 2.8 and 1.4 back. Both are additive, so
	// the core looks brightest where they overlap.
	add_cylinder(flame, make_frame(), 0.0f, radius * 0.9f, -radius * 7.0f, 0.0f, 10, outer, false);
	add_cylinder(flame, make_frame(), 0.0f, radius * 0.6f, -radius * 3.5f, 0.0f, 8, inner, false);
	const int object = set.add_object(flame, "afterburner", false);
	model_node n = make_node(object, {ID_AFTERBURNER}, nozzle);
	keyframe_3d off = make_rest_key(0, nozzle.x, nozzle.y, nozzle.z);
	// The unlit flame is shrunk to a hundredth, so a 2.8 long cone becomes 0.028 and practically
	// disappears at the nozzle.
	off.scale_x = off.scale_y = off.scale_z = 0.01f;
	keyframe_3d lit = make_rest_key(10, nozzle.x, nozzle.y, nozzle.z);
	lit.linear = 1;
	keyframe_3d burning = make_rest_key(20, nozzle.x, nozzle.y, nozzle.z);
	// While burning, the flame stretches along its length alone, by 15 per cent between frames 10
	// and 20, so it lengthens without getting wider than the nozzle.
	burning.scale_z = 1.15f;
	burning.linear = 1;
	// Copying the first key gives the last one the same position and tiny scale, so the flame ends
	// as it began.
	keyframe_3d out = off;
	out.frame = 30;
	out.linear = 1;
	n.keys = {off, lit, burning, out};
	n.maximum_approximation = 2;
	j.nodes.push_back(n);
}

// The position is the front end of the nozzle, where it joins the engine. The pipe runs 0.6 back
// from there, narrowing to nine tenths of its radius, and a dark disc closes its far end. The
// smoke point lies 0.8 back, clear of the pipe. An afterburner has to be placed behind the disc
// too, as make_fighter_body does.
void add_nozzle(jet_build &j, vec3d nozzle, float radius)
{
	add_cylinder(j.body, make_frame(nozzle), -0.6f, radius * 0.9f, 0.0f, radius, 10, paint(70, 65, 60), false);
	add_cylinder(j.body, make_frame(nozzle), -0.62f, radius * 0.8f, -0.6f, radius * 0.8f, 10, paint(25, 20, 20));
	j.nodes.push_back(make_point_node(ID_DAMAGE_SMOKE, {nozzle.x, nozzle.y, nozzle.z - 0.8f}));
}

// Makes one half of the wing and mirrors it for the other side. The span in the wing is that of
// one half measured from its root, so a root at 0.7 and a span of 7.6 put the tips at 8.3 on
// either side.
void add_wings(jet_build &j, vec3d root, const model_wing &wing, const model_style &style)
{
	model_mesh half;
	add_wing(half, make_frame(), wing, style);
	add_mesh(j.body, make_frame(root.x, root.y, root.z), half);
	add_mesh(j.body, make_frame(-root.x, root.y, root.z), mirrored_copy_x(half));
	// For the distant hull one flat slab stands for both halves and the body between them. It
	// ignores sweep and taper, and is as deep as the root chord all the way out.
	add_box(j.hull, make_frame(), {-root.x - wing.span, root.y - 0.1f, root.z - wing.root_chord * 0.5f}, {root.x + wing.span, root.y + 0.1f, root.z + wing.root_chord * 0.5f}, style);
}

// Places one fin on the centre line or a pair at plus and minus x, leaning by opposite cants.
// Expects a count of 1 or 2, since a further fin would land on top of the second.
void add_fins(jet_build &j, int count, float x, float y, float z, float root_chord, float tip_chord, float height, float sweep, float cant, const model_style &style)
{
	for (int i = 0; i < count; i++)
	{
		// A side of 0 cancels both the offset and the cant, so a single fin stands upright in the
		// middle whatever x and cant are.
		const float side = count == 1 ? 0.0f : (i == 0 ? -1.0f : 1.0f);
		add_fin(j.body, make_frame(side * x, y, z, 0.0f, 0.0f, side * cant), root_chord, tip_chord, height, sweep, 0.12f, style);
	}
	// One box covers the fins and the space between them. With x = 1.3 it is 2.8 wide.
	add_box(j.hull, make_frame(), {-x - 0.1f, y, z - root_chord * 0.5f}, {x + 0.1f, y + height, z + root_chord * 0.5f}, style);
}

// Registers the finished aircraft and derives its wreck from the same body. It must come last,
// because meshes, nodes and animations added to the build afterwards would reach neither scene.
// The nodes go to the live scene alone, so the wreck has no undercarriage, stores or flames, while
// nozzles and digit plates, being part of the body mesh, do appear in it.
void finish_jet(object_set &set, jet_build &j, int index, const char *name, int wreck_index, const char *wreck_name, float dead_ground)
{
	// The wreck gets its own copy, so bending the points and charring the styles below leaves the
	// live aircraft's body as it was.
	model_mesh wreck = j.body;
	const int main = set.add_object(j.body, name);
	const int hull = set.add_object(j.hull, name);
	model_scene s = make_scene(index, main);
	// Beyond a distance of 600 the boxes of the hull take the place of the detailed body.
	s.approximations = {{hull, 600.0f}};
	s.minimum_shadow_approximation = 2;
	s.texture_animations = j.animations;
	s.nodes = j.nodes;
	s.nodes.push_back(make_target_point({0.0f, 0.0f, 0.0f}));
	add_standard_cameras(s, j.length * 0.6f, j.ground * 0.3f);
	add_navigation_lights(s, j.body);
	set.add_scene(s);

	// the wreck: burnt, broken in two, lying on its belly
	for (vec3d &p : wreck.points)
	{
		// Heights are measured from the live ground, squashed to 0.8 and set on dead_ground, so a
		// point at j.ground lands exactly there. Behind z = -2 the tail also sinks by 0.04 and
		// shifts sideways by 0.08 per unit. For the A-10 a point at y = 0.3, z = -8 goes to 1.88 -
		// 0.45 - 0.24 = 1.19 and moves 0.48 in x. Both shifts start from zero at z = -2, so no gap
		// opens there.
		p.y = (p.y - j.ground) * 0.8f + dead_ground + (p.z < -2.0f ? (p.z + 2.0f) * 0.04f : 0.0f);
		if (p.z < -2.0f)
			p.x += (p.z + 2.0f) * 0.08f;
	}
	// Changing the styles in place keeps the faces as they are and darkens the whole mesh.
	for (model_style &st : wreck.styles)
		st = charred(st);
	model_scene w = make_scene(wreck_index, set.add_object(wreck, wreck_name));
	w.nodes.push_back(make_target_point({0.0f, dead_ground + 0.8f, 0.0f}));
	add_standard_cameras(w, j.length * 0.6f, dead_ground * 0.3f);
	set.add_scene(w);
}

// ---- the aircraft ----

void make_thunderbolt(object_set &set)
{
	jet_build j = {};
	j.ground = -2.05f;
	j.length = 16.3f;
	const model_style grey = smooth_paint(105, 110, 105, 20), flat = paint(105, 110, 105, 10), dark = paint(50, 52, 50);
	j.flat = flat;
	// Sections run from nose to tail, giving z, the height of the centre and then the half width
	// and half height. The zero-sized first and last sections close the ends of the body.
	add_loft(j.body, make_frame(), {
		{7.8f, -0.3f, 0.0f, 0.0f, 0.0f}, {7.6f, -0.3f, 0.25f, 0.25f, 0.3f}, {6.5f, -0.2f, 0.6f, 0.65f, 0.5f}, {3.5f, -0.1f, 0.75f, 0.9f, 0.6f},
		{-1.0f, -0.1f, 0.75f, 0.9f, 0.6f}, {-5.0f, 0.1f, 0.45f, 0.55f, 0.5f}, {-8.0f, 0.3f, 0.3f, 0.35f, 0.5f}, {-8.4f, 0.3f, 0.0f, 0.0f, 0.0f}}, 10, grey);
	add_loft(j.body, make_frame(), {{5.8f, 0.5f, 0.0f, 0.0f, 0.0f}, {5.3f, 0.75f, 0.45f, 0.35f, 0.4f}, {3.6f, 0.85f, 0.5f, 0.4f, 0.4f}, {3.0f, 0.75f, 0.0f, 0.0f, 0.0f}}, 8, glass_style());
	add_wings(j, {0.7f, -0.5f, 0.5f}, {3.2f, 1.8f, 7.6f, 0.4f, 0.4f, 0.06f}, flat);
	// the engines in pods high on the rear fuselage
	for (float side : {-1.0f, 1.0f})
	{
		add_loft(j.body, make_frame(side * 1.25f, 1.0f, -3.2f), {{1.6f, 0.0f, 0.55f, 0.55f, 0.0f}, {1.3f, 0.0f, 0.65f, 0.65f, 0.0f}, {-1.6f, 0.0f, 0.6f, 0.6f, 0.0f}}, 10, grey);
		add_cylinder(j.body, make_frame(side * 1.25f, 1.0f, -1.6f), 0.0f, 0.52f, 0.02f, 0.52f, 10, dark);
		// The pod is centred at z = -3.2 and ends 1.6 behind that, so its nozzle starts at -4.8.
		// Move the pod and this has to follow.
		add_nozzle(j, {side * 1.25f, 1.0f, -4.8f}, 0.5f);
		add_tube(j.body, make_frame(), {side * 0.5f, 0.4f, -3.0f}, {side * 1.0f, 0.9f, -3.0f}, 0.15f, 5, flat);
	}
	model_mesh tailplane;
	add_wing(tailplane, make_frame(), {1.8f, 1.4f, 2.8f, 0.0f, 0.2f, 0.0f}, flat);
	mirror_mesh_x(tailplane);
	add_mesh(j.body, make_frame(0.0f, 0.3f, -7.2f), tailplane);
	// The fins stand at 2.85, just outside the tips of the tailplane, whose half span is 2.8.
	add_fins(j, 2, 2.85f, -0.4f, -7.2f, 1.7f, 1.2f, 2.6f, 0.3f, 0.0f, flat);
	add_box(j.hull, make_frame(), {-0.75f, -1.0f, -8.4f}, {0.75f, 0.8f, 7.8f}, flat);
	// The same list serves twice: add_digit_plates makes a plate for each animation, and
	// finish_jet hands the list to the scene. Aircraft of the other side use 11 and 10 instead.
	j.animations = {9, 8};
	// The plates on the two sides have opposite headings, so their rows run opposite ways along
	// the body. That is why the two calls start at different z.
	add_digit_plates(j.body, make_frame(-0.62f, 0.2f, -4.2f, half_pi), j.animations, 0.45f);
	add_digit_plates(j.body, make_frame(0.62f, 0.2f, -4.7f, -half_pi), j.animations, 0.45f);
	add_gear_leg(set, j, {0.0f, -0.9f, 5.4f}, 1.15f, 0.32f, -1.5f, 0.0f);
	add_gear_leg(set, j, {-2.3f, -0.7f, 0.8f}, 1.35f, 0.42f, -1.4f, 0.0f);
	add_gear_leg(set, j, {2.3f, -0.7f, 0.8f}, 1.35f, 0.42f, -1.4f, 0.0f);
	// configuration 93: rocket pods on ten pylons, Sidewinders (10, 11), the cannon (12), dispensers (13)
	const jet_kit k = make_jet_kit(set, flat);
	// Offsets of the five pairs of pylons, from the inside out. In the loop i / 2 picks the pair
	// and i % 2 the side, left first: i = 2 gives -2.2 and i = 3 gives 2.2.
	const float xs[5] = {1.3f, 2.2f, 3.2f, 4.3f, 5.4f};
	for (int i = 0; i < 10; i++)
		add_pylon(j, k, {(i % 2 ? 1.0f : -1.0f) * xs[i / 2], -0.7f, 0.8f}, {LOAD_ROCKETS});
	add_pylon(j, k, {-6.6f, -0.65f, 0.6f}, {LOAD_SMALL});
	add_pylon(j, k, {6.6f, -0.65f, 0.6f}, {LOAD_SMALL});
	// The barrel starts at 7.6 and is 0.7 long, so its end at 8.3 is where add_gun puts the
	// muzzle.
	add_cylinder(j.body, make_frame(0.0f, -0.55f, 7.6f), 0.0f, 0.12f, 0.7f, 0.1f, 6, dark);
	add_gun(j, {0.0f, -0.55f, 8.3f});
	add_dispensers(j, k, {{0.0f, -1.0f, -3.0f}});
	finish_jet(set, j, OBJECT_3D_A10A_THUNDERBOLT, "A10A_THUNDERBOLT", OBJECT_3D_A10A_THUNDERBOLT_DESTROYED, "A10A_THUNDERBOLT_DESTROYED", -0.45f);
}

// Built in the same order as the A-10: shapes, undercarriage, then hardpoints in the sequence its
// configuration expects, and finish_jet last.
void make_frogfoot(object_set &set)
{
	jet_build j = {};
	j.ground = -1.55f;
	j.length = 15.5f;
	const model_style camo = camouflage_style(TEXTURE_CAMOUFLAGE_DESERT, 4.0f, true), camo_flat = camouflage_style(TEXTURE_CAMOUFLAGE_DESERT, 4.0f);
	// A plain paint for the hull's fuselage box, which is seen from too far away to need the
	// camouflage texture.
	j.flat = paint(130, 120, 90);
	add_loft(j.body, make_frame(), {
		{7.5f, 0.0f, 0.0f, 0.0f, 0.0f}, {7.1f, 0.0f, 0.25f, 0.25f, 0.2f}, {5.5f, 0.1f, 0.55f, 0.6f, 0.4f}, {3.0f, 0.1f, 0.7f, 0.8f, 0.5f},
		{-2.0f, 0.1f, 0.65f, 0.75f, 0.5f}, {-6.0f, 0.2f, 0.35f, 0.4f, 0.5f}, {-7.8f, 0.3f, 0.2f, 0.2f, 0.4f}, {-8.0f, 0.3f, 0.0f, 0.0f, 0.0f}}, 10, camo);
	add_loft(j.body, make_frame(), {{5.0f, 0.7f, 0.0f, 0.0f, 0.0f}, {4.5f, 0.9f, 0.42f, 0.32f, 0.5f}, {3.2f, 0.95f, 0.45f, 0.34f, 0.5f}, {2.4f, 0.85f, 0.0f, 0.0f, 0.0f}}, 8, glass_style());
	for (float side : {-1.0f, 1.0f})
	{
		add_loft(j.body, make_frame(side * 0.85f, -0.05f, 0.0f), {{2.8f, 0.0f, 0.35f, 0.45f, 0.6f}, {2.2f, 0.0f, 0.45f, 0.55f, 0.6f}, {-4.8f, 0.0f, 0.42f, 0.5f, 0.5f}}, 8, camo);
		add_nozzle(j, {side * 0.85f, -0.05f, -5.2f}, 0.36f);
	}
	add_wings(j, {1.2f, -0.25f, 0.0f}, {3.4f, 1.4f, 6.0f, 1.6f, 0.35f, -0.03f}, camo_flat);
	model_mesh tailplane;
	add_wing(tailplane, make_frame(), {1.7f, 0.9f, 2.3f, 0.9f, 0.15f, 0.08f}, camo_flat);
	mirror_mesh_x(tailplane);
	add_mesh(j.body, make_frame(0.0f, 0.6f, -6.4f), tailplane);
	add_fins(j, 1, 0.0f, 0.5f, -6.2f, 2.6f, 1.0f, 2.6f, 1.8f, 0.0f, camo_flat);
	add_box(j.hull, make_frame(), {-1.3f, -0.7f, -8.0f}, {1.3f, 0.8f, 7.5f}, j.flat);
	j.animations = {11, 10};
	add_digit_plates(j.body, make_frame(-0.7f, 0.1f, 6.0f, half_pi), j.animations, 0.5f);
	add_digit_plates(j.body, make_frame(0.7f, 0.1f, 5.4f, -half_pi), j.animations, 0.5f);
	add_gear_leg(set, j, {0.0f, -0.6f, 5.2f}, 0.95f, 0.3f, -1.5f, 0.0f);
	add_gear_leg(set, j, {-1.3f, -0.5f, -0.4f}, 1.05f, 0.4f, 1.4f, 0.0f);
	add_gear_leg(set, j, {1.3f, -0.5f, -0.4f}, 1.05f, 0.4f, 1.4f, 0.0f);
	// configuration 94: S-8 pods on eight pylons, Aphids (8, 9), the cannon (10), dispensers (11)
	const jet_kit k = make_jet_kit(set, paint(110, 105, 85));
	// Four pairs, left before right. Each pair outwards also sits 0.25 further back to follow the
	// swept wing: z goes 0.1, -0.15, -0.4, -0.65. The division by two has to stay in integers so
	// that both pylons of a pair get the same z.
	const float xs[4] = {1.8f, 2.7f, 3.6f, 4.5f};
	for (int i = 0; i < 8; i++)
		add_pylon(j, k, {(i % 2 ? 1.0f : -1.0f) * xs[i / 2], -0.5f, 0.1f - 0.25f * (float)(i / 2)}, {LOAD_ROCKETS});
	add_pylon(j, k, {-5.4f, -0.45f, -0.9f}, {LOAD_SMALL});
	add_pylon(j, k, {5.4f, -0.45f, -0.9f}, {LOAD_SMALL});
	add_gun(j, {0.4f, -0.6f, 6.5f});
	add_dispensers(j, k, {{0.0f, 0.6f, -6.0f}});
	finish_jet(set, j, OBJECT_3D_SU25, "SU25", OBJECT_3D_SU25_DESTROYED, "SU25_DESTROYED", -0.62f);
}

// The light fighters share a body: a single or twin engined jet with a bubble canopy.
struct fighter_design
{
	// The designs are filled in by position in the calls below, so inserting or reordering fields
	// means changing all of those lists.
	int index, wreck;
	const char *name, *wreck_name;
	// Both ground heights are negative. The span is the full one from tip to tip, unlike that of a
	// model_wing.
	float ground, dead_ground, length, span, wing_chord, sweep;
	int engines, fins;
	float fin_x, fin_cant;
	// Tells the side, which selects the digit animations. It is not a colour; the blue channel is
	// blue_colour.
	bool blue;
	int red, green, blue_colour;
	// Replaces the paint of the airframe with the woodland texture. The red, green and blue values
	// still matter then, since they colour the pylons and rails.
	bool camo;
};

// Lays out the body from half the length, with the nose at +l and the tail at -l. For a length of
// 15 the nose is at 7.5 and the canopy runs from 5.3 back to 1.3. Twin engines widen the body from
// 0.6 to 0.95 on either side. The legs are sized from j.ground, so the caller must have set that
// first.
void make_fighter_body(object_set &set, jet_build &j, const fighter_design &d, const model_style &body, const model_style &flat)
{
	const float l = d.length * 0.5f;
	const float w = d.engines == 2 ? 0.95f : 0.6f;
	add_loft(j.body, make_frame(), {
		{l, 0.0f, 0.0f, 0.0f, 0.0f}, {l - 0.8f, 0.0f, 0.22f, 0.22f, 0.1f}, {l - 3.0f, 0.1f, 0.5f, 0.5f, 0.3f}, {l - 5.5f, 0.1f, w, 0.6f, 0.5f},
		{-l + 2.5f, 0.1f, w, 0.55f, 0.5f}, {-l + 0.4f, 0.1f, w * 0.8f, 0.45f, 0.4f}, {-l, 0.1f, 0.0f, 0.0f, 0.0f}}, 10, body);
	add_loft(j.body, make_frame(), {{l - 2.2f, 0.45f, 0.0f, 0.0f, 0.0f}, {l - 3.0f, 0.65f, 0.35f, 0.3f, 0.3f}, {l - 4.8f, 0.72f, 0.4f, 0.35f, 0.3f}, {l - 6.2f, 0.55f, 0.0f, 0.0f, 0.0f}}, 8, glass_style());
	// intakes under or beside the body
	for (int e = 0; e < d.engines; e++)
	{
		const float x = d.engines == 1 ? 0.0f : (e == 0 ? -0.6f : 0.6f);
		add_box(j.body, make_frame(), {x - 0.35f, -0.75f, l - 6.0f}, {x + 0.35f, -0.2f, l - 4.5f}, flat);
		add_box(j.body, make_frame(), {x - 0.3f, -0.7f, l - 4.52f}, {x + 0.3f, -0.25f, l - 4.5f}, paint(20, 20, 20));
		add_nozzle(j, {x, 0.1f, -l - 0.2f}, 0.45f);
		// The nozzle begins at -l - 0.2 and its closing disc ends 0.62 behind that. Starting the
		// flame 0.65 behind puts it just clear of the disc.
		add_afterburner(set, j, {x, 0.1f, -l - 0.85f}, 0.4f);
	}
	// Takes the half width of the body off half the span, because add_wings measures from the
	// root: 9.45 / 2 - 0.6 = 4.125.
	add_wings(j, {w, -0.1f, -0.6f}, {d.wing_chord, d.wing_chord * 0.35f, d.span * 0.5f - w, d.sweep, 0.25f, -0.02f}, flat);
	model_mesh tailplane;
	add_wing(tailplane, make_frame(), {2.2f, 0.8f, 2.0f, 1.4f, 0.12f, -0.02f}, flat);
	add_mesh(j.body, make_frame(w * 0.9f, 0.0f, -l + 1.6f), tailplane);
	// The halves start at the sides of the body and not on the centre line, so they are placed
	// separately.
	add_mesh(j.body, make_frame(-w * 0.9f, 0.0f, -l + 1.6f), mirrored_copy_x(tailplane));
	add_fins(j, d.fins, d.fin_x, 0.5f, -l + 2.0f, 2.8f, 1.0f, 2.4f, 1.9f, d.fin_cant, flat);
	add_box(j.hull, make_frame(), {-w, -0.6f, -l}, {w, 0.7f, l}, flat);
	// The leg's length is the hinge's height above the ground. With a ground of -1.675 it is
	// 1.225, and the tyre touches at -0.45 - 1.225 = -1.675.
	add_gear_leg(set, j, {0.0f, -0.45f, l - 3.0f}, -j.ground - 0.45f, 0.28f, -1.5f, 0.0f);
	// The main legs fold sideways by roll with opposite signs, mirroring each other, while the
	// nose leg folds along the body by pitch.
	add_gear_leg(set, j, {-1.0f, -0.4f, -1.2f}, -j.ground - 0.4f, 0.36f, 0.0f, 1.45f);
	add_gear_leg(set, j, {1.0f, -0.4f, -1.2f}, -j.ground - 0.4f, 0.36f, 0.0f, -1.45f);
	j.animations = d.blue ? std::vector<int>{9, 8} : std::vector<int>{11, 10};
	add_digit_plates(j.body, make_frame(-0.5f, 0.15f, l - 3.4f, half_pi), j.animations, 0.35f);
	add_digit_plates(j.body, make_frame(0.5f, 0.15f, l - 3.8f, -half_pi), j.animations, 0.35f);
}

// Makes a whole fighter from its design. Hardpoints are numbered in the order of the pylon list,
// followed by the gun and the dispensers, so the order of the list must match the weapon
// configuration.
void make_fighter(object_set &set, const fighter_design &d, const std::vector<std::pair<vec3d, std::vector<jet_load>>> &pylons, vec3d gun, std::vector<vec3d> dispensers)
{
	jet_build j = {};
	j.ground = d.ground;
	j.length = d.length;
	const model_style body = d.camo ? camouflage_style(TEXTURE_CAMOUFLAGE_WOODLAND, 4.0f, true) : smooth_paint(d.red, d.green, d.blue_colour, 40);
	const model_style flat = d.camo ? camouflage_style(TEXTURE_CAMOUFLAGE_WOODLAND, 4.0f) : paint(d.red, d.green, d.blue_colour, 20);
	j.flat = d.camo ? paint(100, 104, 80) : flat;
	make_fighter_body(set, j, d, body, flat);
	const jet_kit k = make_jet_kit(set, paint(d.red, d.green, d.blue_colour));
	// Stations at 0.49 of the span or further out are wing tips and get a bare rail. With a span
	// of 9.45 the limit is 4.63, so missiles at 4.75 go without a pylon and those at 3.2 keep
	// theirs.
	for (const auto &[p, loads] : pylons)
		add_pylon(j, k, p, loads, std::fabs(p.x) < d.span * 0.49f);
	add_gun(j, gun);
	add_dispensers(j, k, dispensers);
	finish_jet(set, j, d.index, d.name, d.wreck, d.wreck_name, d.dead_ground);
}

// Jump jets: the Harrier with its four swivelling nozzles, the Yak with lift engines.
void make_harrier(object_set &set)
{
	jet_build j = {};
	j.ground = -1.925f;
	j.length = 14.1f;
	const model_style body = smooth_paint(88, 96, 96, 30), flat = paint(88, 96, 96, 15);
	const model_style dark = paint(45, 45, 45);
	j.flat = flat;
	add_loft(j.body, make_frame(), {
		{7.0f, -0.1f, 0.0f, 0.0f, 0.0f}, {6.6f, -0.1f, 0.22f, 0.22f, 0.1f}, {4.5f, 0.0f, 0.55f, 0.6f, 0.3f}, {2.0f, 0.0f, 0.9f, 0.85f, 0.5f},
		{-1.5f, 0.1f, 0.9f, 0.8f, 0.5f}, {-5.0f, 0.3f, 0.4f, 0.45f, 0.5f}, {-7.0f, 0.5f, 0.15f, 0.2f, 0.3f}, {-7.1f, 0.5f, 0.0f, 0.0f, 0.0f}}, 10, body);
	add_loft(j.body, make_frame(), {{4.8f, 0.5f, 0.0f, 0.0f, 0.0f}, {4.2f, 0.75f, 0.4f, 0.35f, 0.3f}, {2.8f, 0.85f, 0.42f, 0.36f, 0.3f}, {2.0f, 0.65f, 0.0f, 0.0f, 0.0f}}, 8, glass_style());
	add_wings(j, {0.6f, 0.7f, -0.6f}, {3.6f, 1.2f, 4.0f, 2.0f, 0.3f, -0.2f}, flat);
	for (float side : {-1.0f, 1.0f})
	{
		add_cylinder(j.body, make_frame(side * 1.0f, -0.45f, 1.0f, 0.0f, half_pi), 0.0f, 0.28f, 0.5f, 0.3f, 8, dark);
		add_cylinder(j.body, make_frame(side * 1.0f, -0.45f, -1.3f, 0.0f, half_pi), 0.0f, 0.28f, 0.5f, 0.3f, 8, dark);
		j.nodes.push_back(make_point_node(ID_DAMAGE_SMOKE, {side * 1.0f, -0.9f, -1.3f}));
		// Multiplying the roll by the side makes the two outrigger legs fold as mirror images.
		add_gear_leg(set, j, {side * 3.8f, 0.1f, -1.6f}, 1.9f, 0.2f, 0.0f, side * -1.4f);
	}
	// The two main legs stand one behind the other on the centre line and fold in opposite
	// directions.
	add_gear_leg(set, j, {0.0f, -0.7f, 2.8f}, 1.2f, 0.3f, -1.5f, 0.0f);
	add_gear_leg(set, j, {0.0f, -0.7f, -1.8f}, 1.2f, 0.36f, 1.5f, 0.0f);
	model_mesh tailplane;
	add_wing(tailplane, make_frame(), {1.6f, 0.7f, 2.0f, 1.0f, 0.12f, -0.2f}, flat);
	mirror_mesh_x(tailplane);
	add_mesh(j.body, make_frame(0.0f, 0.4f, -5.8f), tailplane);
	add_fins(j, 1, 0.0f, 0.6f, -5.8f, 2.2f, 0.8f, 2.0f, 1.5f, 0.0f, flat);
	add_box(j.hull, make_frame(), {-0.9f, -0.8f, -7.0f}, {0.9f, 0.8f, 7.0f}, flat);
	j.animations = {9, 8};
	add_digit_plates(j.body, make_frame(-0.6f, 0.2f, -3.8f, half_pi), j.animations, 0.35f);
	add_digit_plates(j.body, make_frame(0.6f, 0.2f, -4.2f, -half_pi), j.animations, 0.35f);
	// configuration 99: Sidewinders (0, 1), rocket pods (2 to 5), the gun pod (6), dispensers (7, 8)
	const jet_kit k = make_jet_kit(set, flat);
	add_pylon(j, k, {-3.9f, 0.25f, -1.4f}, {LOAD_SMALL});
	add_pylon(j, k, {3.9f, 0.25f, -1.4f}, {LOAD_SMALL});
	add_pylon(j, k, {-1.7f, 0.4f, -0.6f}, {LOAD_ROCKETS});
	add_pylon(j, k, {1.7f, 0.4f, -0.6f}, {LOAD_ROCKETS});
	add_pylon(j, k, {-2.8f, 0.3f, -1.0f}, {LOAD_ROCKETS});
	add_pylon(j, k, {2.8f, 0.3f, -1.0f}, {LOAD_ROCKETS});
	// The gun pod is a fixed box in the body. Its front is at z = 2.0 and its middle at y = -0.85,
	// so the muzzle lies 0.1 ahead of it.
	add_box(j.body, make_frame(), {-0.2f, -1.0f, -0.5f}, {0.2f, -0.7f, 2.0f}, dark);
	add_gun(j, {0.0f, -0.85f, 2.1f});
	add_dispensers(j, k, {{-0.3f, -0.6f, -4.0f}, {0.3f, -0.6f, -4.0f}});
	finish_jet(set, j, OBJECT_3D_HARRIER, "HARRIER", OBJECT_3D_HARRIER_DESTROYED, "HARRIER_DESTROYED", -1.07f);
}

void make_freestyle(object_set &set)
{
	// One engine with two upright fins, set 1.6 to either side. The outermost stations at 3.6 are
	// well inside 0.49 of the 10.1 span, so all four get pylons.
	fighter_design d = {OBJECT_3D_YAK_41, OBJECT_3D_YAK_41_DESTROYED, "YAK_41", "YAK_41_DESTROYED", -2.45f, -1.25f, 18.3f, 10.1f, 3.5f, 1.8f, 1, 2, 1.6f, 0.0f, false, 95, 105, 110, false};
	make_fighter(set, d, {{{-3.6f, -0.25f, -1.2f}, {LOAD_SMALL}}, {{3.6f, -0.25f, -1.2f}, {LOAD_SMALL}}, {{-2.3f, -0.3f, -0.9f}, {LOAD_ROCKETS}}, {{2.3f, -0.3f, -0.9f}, {LOAD_ROCKETS}}},
		{0.0f, -0.7f, 5.0f}, {{0.0f, 0.7f, -7.0f}});
}

}  // namespace

// Each aircraft made here adds two scenes, the live one and its wreck, under the object numbers
// given in its maker or design.
void generate_fixed_wing_aircraft(object_set &set)
{
	make_thunderbolt(set);
	make_frogfoot(set);
	// configurations 95/96 and 101/102: AMRAAMs or Mavericks (0 to 3), Sidewinders at the tips (4, 5), the gun (6), dispensers (7, 8)
	make_fighter(set, {OBJECT_3D_F16_FIGHTING_FALCON, OBJECT_3D_F16_FIGHTING_FALCON_DESTROYED, "F16_FIGHTING_FALCON", "F16_FIGHTING_FALCON_DESTROYED", -1.675f, -0.8f, 15.0f, 9.45f, 4.2f, 2.6f, 1, 1, 0.0f, 0.0f, true, 128, 134, 140, false},
		{{{-2.1f, -0.25f, -1.2f}, {LOAD_MEDIUM, LOAD_HEAVY}}, {{2.1f, -0.25f, -1.2f}, {LOAD_MEDIUM, LOAD_HEAVY}}, {{-3.2f, -0.2f, -1.6f}, {LOAD_MEDIUM, LOAD_HEAVY}}, {{3.2f, -0.2f, -1.6f}, {LOAD_MEDIUM, LOAD_HEAVY}},
			{{-4.75f, -0.1f, -2.0f}, {LOAD_SMALL}}, {{4.75f, -0.1f, -2.0f}, {LOAD_SMALL}}},
		{-0.7f, 0.3f, 3.5f}, {{-0.4f, -0.6f, -5.0f}, {0.4f, -0.6f, -5.0f}});
	// The tip missiles at 6.15 are exactly half the span of 12.3, so they sit on bare rails. The
	// inner stations hold the medium missile as part 0 and the heavy one as part 1, the same order
	// as on the F-16.
	make_fighter(set, {OBJECT_3D_FA_18, OBJECT_3D_FA_18_DESTROYED, "FA_18", "FA_18_DESTROYED", -1.975f, -0.82f, 17.1f, 12.3f, 4.2f, 2.3f, 2, 2, 1.3f, 0.35f, true, 142, 148, 152, false},
		{{{-2.3f, -0.25f, -1.2f}, {LOAD_MEDIUM, LOAD_HEAVY}}, {{2.3f, -0.25f, -1.2f}, {LOAD_MEDIUM, LOAD_HEAVY}}, {{-3.6f, -0.2f, -1.6f}, {LOAD_MEDIUM, LOAD_HEAVY}}, {{3.6f, -0.2f, -1.6f}, {LOAD_MEDIUM, LOAD_HEAVY}},
			{{-6.15f, -0.1f, -2.2f}, {LOAD_SMALL}}, {{6.15f, -0.1f, -2.2f}, {LOAD_SMALL}}},
		{0.0f, 0.3f, 8.3f}, {{0.0f, -0.6f, -5.0f}});
	// configurations 97/98: AS-10 (pitch part 0) or AA-10 (1) on 0 to 3, AA-11 (4, 5), the gun (6), dispensers (7, 8)
	make_fighter(set, {OBJECT_3D_MIG29_FULCRUM, OBJECT_3D_MIG29_FULCRUM_DESTROYED, "MIG29_FULCRUM", "MIG29_FULCRUM_DESTROYED", -1.5882f, -0.42f, 17.3f, 11.4f, 4.4f, 2.4f, 2, 2, 1.5f, 0.1f, false, 115, 135, 145, false},
		{{{-2.4f, -0.25f, -1.2f}, {LOAD_HEAVY, LOAD_LARGE}}, {{2.4f, -0.25f, -1.2f}, {LOAD_HEAVY, LOAD_LARGE}}, {{-3.4f, -0.2f, -1.5f}, {LOAD_HEAVY, LOAD_LARGE}}, {{3.4f, -0.2f, -1.5f}, {LOAD_HEAVY, LOAD_LARGE}},
			{{-4.3f, -0.15f, -1.8f}, {LOAD_SMALL}}, {{4.3f, -0.15f, -1.8f}, {LOAD_SMALL}}},
		{-0.8f, 0.3f, 4.0f}, {{-0.6f, 0.6f, -7.5f}, {0.6f, 0.6f, -7.5f}});
	// configurations 103/104: six pairs of missile pylons (0 to 9, AS-14 as pitch part 1 on 0 to 3), the gun (10), dispensers (11)
	make_fighter(set, {OBJECT_3D_SU33, OBJECT_3D_SU33_DESTROYED, "SU33", "SU33_DESTROYED", -2.8f, -1.0f, 21.2f, 14.7f, 5.0f, 2.8f, 2, 2, 1.6f, 0.05f, false, 80, 100, 120, true},
		{{{-0.6f, -0.75f, 0.5f}, {LOAD_LARGE, LOAD_HEAVY}}, {{0.6f, -0.75f, 0.5f}, {LOAD_LARGE, LOAD_HEAVY}}, {{-2.4f, -0.25f, -1.4f}, {LOAD_LARGE, LOAD_HEAVY}}, {{2.4f, -0.25f, -1.4f}, {LOAD_LARGE, LOAD_HEAVY}},
			{{-3.4f, -0.2f, -1.8f}, {LOAD_LARGE}}, {{3.4f, -0.2f, -1.8f}, {LOAD_LARGE}}, {{-4.4f, -0.2f, -2.2f}, {LOAD_SMALL}}, {{4.4f, -0.2f, -2.2f}, {LOAD_SMALL}},
			{{-5.6f, -0.15f, -2.6f}, {LOAD_SMALL}}, {{5.6f, -0.15f, -2.6f}, {LOAD_SMALL}}},
		{-0.9f, 0.3f, 4.8f}, {{0.0f, 0.6f, -9.8f}});
	make_harrier(set);
	make_freestyle(set);
}
