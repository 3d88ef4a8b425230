// Ships: the two carriers, the frigates and the landing craft, with their guns and
// launchers on hardpoints, propellers (161 turning, 162 still, 163 blurred), wake points
// (170, 167 with their width markers 168), radars (132), loading doors (54), lights and
// their wrecks. The waterline is y = 0; bows point along +z.

#include <algorithm>
#include <cmath>

#include "tools/fxgen/gen_objects.h"

namespace {

// Assembles ships as meshes with attached nodes and adds an intact scene and a wreck scene for
// each to the object_set. A ship_build collects the parts of one vessel: the add_ functions append
// to it, while the weapon and radar functions return nodes that the caller pushes. finish_ship has
// to come last, because it copies the collected parts into the scene and bends the same body mesh
// into the wreck. The order in which weapon nodes are pushed gives the numbers noted beside each
// configuration. Negative x is port.
const float half_pi = 1.5707963f;

struct ship_build
{
	// body is the detailed mesh and also the source of the wreck; hull is a plain box used for the
	// distant view.
	model_mesh body, hull;
	std::vector<model_node> nodes;
	// Has to hold the numbers the digit plates in body were made with; add_ship_digits fills both
	// together.
	std::vector<int> animations;
	std::vector<file_sprite_light> lights;
	// Set both before finish_ship, which derives the aim point, the cameras and the sinking depth
	// from them.
	float length, height;
	model_style grey;
};

model_style ship_grey(bool blue)
{
	return blue ? paint(118, 124, 130, 10) : paint(112, 122, 126, 10);
}

// A hull lofted through sections of beam and depth; the deck is left open for the caller.
void add_ship_hull(ship_build &s, const std::vector<vec3d> &sections, float freeboard, const model_style &sides, const model_style &deck, const model_style &bottom)
{
	// sections: z, half beam at the deck, draft
	std::vector<int> top_left, top_right, low_left, low_right, keel;
	// A section holds the half beam in x, the draft in y and the position in z, and sections run
	// from stern to bow. Each yields five points: half beam 16 and draft 8 give deck edges at 16,
	// lower edges at 13.6 out and 4.8 down, and the keel 8 down. At least two sections are needed
	// to span any faces.
	for (const vec3d &c : sections)
	{
		top_left.push_back(s.body.add_point({-c.x, freeboard, c.z}));
		top_right.push_back(s.body.add_point({c.x, freeboard, c.z}));
		low_left.push_back(s.body.add_point({-c.x * 0.85f, -c.y * 0.6f, c.z}));
		low_right.push_back(s.body.add_point({c.x * 0.85f, -c.y * 0.6f, c.z}));
		keel.push_back(s.body.add_point({0.0f, -c.y, c.z}));
	}
	const int side = s.body.add_style(sides), top = s.body.add_style(deck), under = s.body.add_style(bottom);
	// Joins each section to the next, so equal indexes in the five lists must belong to one
	// section. The right-hand faces list their corners in the opposite turn to the left-hand ones,
	// so that both sides face outwards.
	for (std::size_t i = 0; i + 1 < sections.size(); i++)
	{
		s.body.add_face({top_left[i], top_left[i + 1], low_left[i + 1], low_left[i]}, side);
		s.body.add_face({top_right[i], low_right[i], low_right[i + 1], top_right[i + 1]}, side);
		s.body.add_face({low_left[i], low_left[i + 1], keel[i + 1], keel[i]}, under);
		s.body.add_face({low_right[i], keel[i], keel[i + 1], low_right[i + 1]}, under);
		// This closes the top at freeboard height, so a deck or marking that a ship adds has to
		// lie higher to show.
		s.body.add_face({top_left[i], top_right[i], top_right[i + 1], top_left[i + 1]}, top);
	}
	// stern transom
	s.body.add_face({top_left[0], low_left[0], keel[0], low_right[0], top_right[0]}, side);
	const std::size_t e = sections.size() - 1;
	// A bow that ends in a point has half beam 0 and needs no closing face. The utility landing
	// craft ends at 4.3 and gets one.
	if (sections[e].x > 0.0f)
		s.body.add_face({top_left[e], top_right[e], low_right[e], keel[e], low_left[e]}, side);
	float beam = 0.0f;
	for (const vec3d &c : sections)
		beam = std::max(beam, c.x);
	// The box takes the widest half beam and 0.6 of the middle section's draft. For the Tarawa,
	// index 3 of 7 sections has draft 7.5, so the box goes down to -4.5.
	add_box(s.hull, make_frame(), {-beam, -sections[sections.size() / 2].y * 0.6f, sections.front().z}, {beam, freeboard, sections.back().z}, sides);
}

void add_propellers(object_set &set, ship_build &s, std::vector<vec3d> positions, float radius, int blades)
{
	// Both meshes are made once per call and shared by all positions, so one call means one radius
	// and one blade count.
	model_mesh still;
	// Each blade is the same upright box rolled about z by its share of a full turn: four blades
	// lie at 0, 90, 180 and 270 degrees.
	for (int b = 0; b < blades; b++)
		add_box(still, make_frame(0, 0, 0, 0, 0, 6.2831853f * (float)b / (float)blades), {-radius * 0.15f, 0.0f, -0.05f}, {radius * 0.15f, radius, 0.05f}, paint(150, 120, 60));
	add_cylinder(still, make_frame(), -0.3f, radius * 0.18f, 0.3f, radius * 0.18f, 8, paint(150, 120, 60));
	const int still_object = set.add_object(still, "propeller", false);
	model_mesh blurred;
	// The turning form is a see-through disc of the blades' radius with the same hub, so both
	// forms fill the same space.
	add_disc(blurred, make_frame(0, 0, 0, 0, half_pi), radius, 16, with_alpha(make_style(150, 120, 60), 90));
	add_cylinder(blurred, make_frame(), -0.3f, radius * 0.18f, 0.3f, radius * 0.18f, 8, paint(150, 120, 60));
	const int blurred_object = set.add_object(blurred, "propeller turning", false);
	for (const vec3d &p : positions)
	{
		// The shaft has no mesh of its own. The still and blurred forms are its children at the
		// same spot and are told apart by their identifiers.
		model_node shaft = make_node(0, {ID_PROPELLER}, p);
		shaft.children.push_back(make_node(still_object, {ID_PROPELLER_STILL}, {0, 0, 0}));
		shaft.children.push_back(make_node(blurred_object, {ID_PROPELLER_BLURRED}, {0, 0, 0}));
		s.nodes.push_back(shaft);
	}
}

void add_wakes(ship_build &s, float stern_z, float bow_z, float beam)
{
	model_node stern = make_point_node(ID_SHIP_WAKE_1, {0.0f, 0.0f, stern_z});
	// The child's x offset carries the width of the wake, relative to its parent: beam 20 gives 20
	// at the stern and 12 at the bow.
	stern.children.push_back(make_point_node(ID_EXHAUST_WIDTH, {beam, 0.0f, 0.0f}));
	s.nodes.push_back(stern);
	model_node bow = make_point_node(ID_SHIP_WAKE_2, {0.0f, 0.0f, bow_z});
	bow.children.push_back(make_point_node(ID_EXHAUST_WIDTH, {beam * 0.6f, 0.0f, 0.0f}));
	s.nodes.push_back(bow);
}

void add_nav_lights(ship_build &s, float mast_y, float mast_z, float beam, float bridge_y, float bridge_z, float stern_z)
{
	// White on the mast and at the stern, red to port at negative x, green to starboard.
	s.lights.push_back({0.0f, mast_y, mast_z, 1.2f, {0, 0}, 255, 255, 240});
	s.lights.push_back({-beam, bridge_y, bridge_z, 1.0f, {0, 0}, 255, 40, 30});
	s.lights.push_back({beam, bridge_y, bridge_z, 1.0f, {0, 0}, 40, 255, 60});
	s.lights.push_back({0.0f, bridge_y * 0.5f, stern_z, 1.0f, {0, 0}, 255, 255, 255});
}

void add_ship_digits(ship_build &s, bool blue, float beam, float y, float z)
{
	const std::vector<int> digits = blue ? std::vector<int>{26, 27, 25} : std::vector<int>{28, 30, 29};
	// The numbers go to the scene as well as to the plates, and finish_ship copies them over from
	// here.
	s.animations.insert(s.animations.end(), digits.begin(), digits.end());
	add_digit_plates(s.body, make_frame(-beam - 0.05f, y, z, half_pi), digits, 2.0f);
	// The opposite quarter turn makes this row run the other way along the hull, hence the start
	// 3.5 further aft. The 0.05 holds the plates off the side.
	add_digit_plates(s.body, make_frame(beam + 0.05f, y, z - 3.5f, -half_pi), digits, 2.0f);
}

model_node make_ship_radar(object_set &set, vec3d position, float width, const model_style &style)
{
	model_mesh radar;
	add_box(radar, make_frame(), {-width * 0.5f, 0.0f, -0.15f}, {width * 0.5f, width * 0.25f, 0.15f}, style);
	add_tube(radar, make_frame(), {0.0f, -0.6f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.12f, 5, style);
	const int object = set.add_object(radar, "ship radar", false);
	model_node n = make_node(object, {ID_RADAR}, position);
	// A key holds a full position, so both keys repeat the mounting point and the radar turns on
	// the spot. The turn is a whole circle, so the last key looks like the first and the motion
	// can repeat without a jump.
	keyframe_3d k1 = make_rest_key(30, position.x, position.y, position.z);
	k1.heading = 6.2831853f;
	k1.linear = 1;
	n.keys = {make_rest_key(0, position.x, position.y, position.z), k1};
	return n;
}

void add_mast(ship_build &s, vec3d base, float height, const model_style &style)
{
	add_tube(s.body, make_frame(), base, {base.x, base.y + height, base.z}, 0.35f, 6, style);
	// The yard crosses at 0.7 of the height: a mast 14 high with its foot at 42 has it at 51.8.
	add_box(s.body, make_frame(), {base.x - 2.0f, base.y + height * 0.7f, base.z - 0.15f}, {base.x + 2.0f, base.y + height * 0.7f + 0.3f, base.z + 0.15f}, style);
}

// Naval gun turrets and launchers.
struct ship_kit
{
	// These are object indexes, not meshes, so a kit belongs to the set that made it. Each armed
	// ship builds its own because the grey is part of the meshes.
	int gun_turret, gun, twin_gun, ciws_base, ciws, launcher_arm, launcher_twin, box_launcher, missile, small_missile, well;
};

// Makes the weapon parts for one ship. Barrels are modelled from their pivot along +z, and the
// muzzle and missile points in the functions below repeat these sizes, so both have to be changed
// together.
ship_kit make_ship_kit(object_set &set, const model_style &grey)
{
	ship_kit k = {};
	model_mesh turret;
	add_box(turret, make_frame(), {-1.5f, 0.0f, -2.0f}, {1.5f, 1.8f, 1.5f}, grey);
	add_box(turret, make_frame(), {-1.2f, 1.8f, -1.6f}, {1.2f, 2.1f, 0.8f}, grey);
	k.gun_turret = set.add_object(turret, "gun turret", false);
	model_mesh gun;
	// This barrel ends at 4.5 and the twin ones at 4.0; gun_turret puts its muzzle points at the
	// same distances.
	add_cylinder(gun, make_frame(), 0.0f, 0.14f, 4.5f, 0.1f, 8, grey);
	k.gun = set.add_object(gun, "naval gun", false);
	model_mesh twin;
	for (float x : {-0.5f, 0.5f})
		add_cylinder(twin, make_frame(x, 0, 0), 0.0f, 0.12f, 4.0f, 0.09f, 8, grey);
	k.twin_gun = set.add_object(twin, "twin naval gun", false);
	model_mesh base;
	add_cylinder(base, make_frame(0, 0, 0, 0, half_pi), 0.0f, 0.8f, 0.8f, 0.75f, 10, grey);
	k.ciws_base = set.add_object(base, "gun mount", false);
	model_mesh ciws;
	add_box(ciws, make_frame(), {-0.5f, -0.4f, -0.8f}, {0.5f, 0.5f, 0.3f}, grey);
	// Six barrels on a ring of radius 0.15; 1.047 is a sixth of a turn in radians.
	for (int b = 0; b < 6; b++)
		add_cylinder(ciws, make_frame(0.15f * std::sin(1.047f * (float)b), 0.15f * std::cos(1.047f * (float)b), 0.0f), 0.3f, 0.04f, 2.0f, 0.04f, 4, paint(40, 40, 40));
	k.ciws = set.add_object(ciws, "rotary gun", false);
	model_mesh arm;
	add_box(arm, make_frame(), {-0.25f, -0.3f, -2.0f}, {0.25f, 0.0f, 1.0f}, grey);
	k.launcher_arm = set.add_object(arm, "launcher arm", false);
	model_mesh arms;
	// The arms at -0.9 and 0.9 line up with the missile points in missile_arm and rising_launcher.
	for (float x : {-0.9f, 0.9f})
		add_box(arms, make_frame(x, 0, 0), {-0.25f, -0.3f, -2.0f}, {0.25f, 0.0f, 1.0f}, grey);
	add_box(arms, make_frame(), {-0.9f, -0.3f, -0.5f}, {0.9f, 0.0f, 0.5f}, grey);
	k.launcher_twin = set.add_object(arms, "twin launcher", false);
	model_mesh box;
	add_box(box, make_frame(), {-1.2f, -0.9f, -2.2f}, {1.2f, 0.9f, 2.2f}, grey);
	k.box_launcher = set.add_object(box, "box launcher", false);
	k.missile = make_small_missile(set, 4.5f, 0.17f, paint(220, 220, 215), paint(120, 120, 120), paint(150, 150, 150));
	k.small_missile = make_small_missile(set, 3.2f, 0.1f, paint(220, 220, 215), paint(120, 120, 120), paint(150, 150, 150));
	model_mesh well;
	add_cylinder(well, make_frame(0, 0, 0, 0, half_pi), 0.0f, 1.4f, 0.3f, 1.4f, 12, grey);
	k.well = set.add_object(well, "launcher well", false);
	return k;
}

model_node gun_turret(const ship_kit &k, vec3d p, float heading, bool twin)
{
	// One turret base serves both forms. twin swaps the barrel mesh and the muzzle points
	// together, so that shots leave from the barrel ends. The barrels pivot 1.0 up and 1.4 ahead
	// of the turret's centre.
	model_node n = make_hardpoint(k.gun_turret, p, heading, {{twin ? k.twin_gun : k.gun, {0.0f, 1.0f, 1.4f}, 0, {},
		twin ? std::vector<vec3d>{{-0.5f, 0.0f, 4.0f}, {0.5f, 0.0f, 4.0f}} : std::vector<vec3d>{{0.0f, 0.0f, 4.5f}}}});
	n.maximum_approximation = 2;
	return n;
}

model_node ciws(const ship_kit &k, vec3d p, float heading)
{
	model_node n = make_hardpoint(k.ciws_base, p, heading, {{k.ciws, {0.0f, 1.2f, 0.0f}, 0, {}, {{0.0f, 0.0f, 2.0f}}}});
	n.maximum_approximation = 2;
	return n;
}

model_node missile_arm(const ship_kit &k, vec3d p, float heading, bool twin)
{
	// The missiles hang 0.45 below the pivot, just under the arm, whose underside is at -0.3. The
	// last list holds gun muzzles and is empty for a launcher.
	model_node n = make_hardpoint(k.ciws_base, p, heading, {{twin ? k.launcher_twin : k.launcher_arm, {0.0f, 1.4f, 0.0f}, k.missile,
		twin ? std::vector<vec3d>{{-0.9f, -0.45f, 0.0f}, {0.9f, -0.45f, 0.0f}} : std::vector<vec3d>{{0.0f, -0.45f, 0.0f}}, {}}});
	n.maximum_approximation = 2;
	return n;
}

// A launcher that rises out of a well in the deck (make ready) before it aims.
model_node rising_launcher(const ship_kit &k, vec3d p)
{
	model_node cradle = make_node(k.well, {ID_WEAPON_SYSTEM}, p);
	keyframe_3d down = make_rest_key(0, p.x, p.y - 2.0f, p.z);
	// The keys move the whole cradle and the arm is its child at the origin, so well and launcher
	// rise together. With p.y = 15 they go from 13 at key 0 to 15 at key 30.
	cradle.keys = {down, make_rest_key(30, p.x, p.y, p.z)};
	model_node arm = make_hardpoint(k.ciws_base, {0.0f, 0.0f, 0.0f}, 0.0f, {{k.launcher_twin, {0.0f, 1.4f, 0.0f}, k.small_missile, {{-0.9f, -0.45f, 0.0f}, {0.9f, -0.45f, 0.0f}}, {}}});
	cradle.children.push_back(arm);
	cradle.maximum_approximation = 2;
	return cradle;
}

model_node box_launcher(const ship_kit &k, vec3d p, float heading)
{
	std::vector<vec3d> rounds;
	// Two rows of four: x runs -0.9, -0.3, 0.3, 0.9 and y is -0.45 or 0.45, which fits the 2.4 by
	// 1.8 face of the box.
	for (int r = 0; r < 2; r++)
		for (int c = 0; c < 4; c++)
			rounds.push_back({-0.9f + 0.6f * (float)c, -0.45f + 0.9f * (float)r, 0.0f});
	model_node n = make_hardpoint(k.ciws_base, p, heading, {{k.box_launcher, {0.0f, 1.6f, 0.0f}, k.small_missile, rounds, {}}});
	n.maximum_approximation = 2;
	return n;
}

// Turns the collected build into the intact scene and then the wreck. The scene takes copies of
// the nodes, lights and animations, so anything added to s afterwards does not reach it.
void finish_ship(object_set &set, ship_build &s, int index, const char *name, int wreck, const char *wreck_name)
{
	s.nodes.push_back(make_target_point({0.0f, s.height * 0.35f, 0.0f}));
	const int main = set.add_object(s.body, name);
	const int hull = set.add_object(s.hull, name);
	model_scene scene = make_scene(index, main);
	scene.approximations = {{hull, 3000.0f}};
	scene.minimum_shadow_approximation = 2;
	scene.texture_animations = s.animations;
	scene.nodes = s.nodes;
	scene.sprite_lights = s.lights;
	add_standard_cameras(scene, s.length * 0.55f, s.height * 0.3f);
	set.add_scene(scene);

	// the wreck: burnt, down by the stern and listing, half under water
	model_mesh w = s.body;
	for (vec3d &p : w.points)
	{
		// Only y changes: points to starboard sink by 0.08 per unit of x, and the stern sinks as
		// the bow rises by 0.03 per unit of z. On the Tarawa, height 55, a waterline point at x 0,
		// z -127 ends at 0 - 8.25 - 3.81 = -12.06.
		const float list = p.x * 0.08f, trim = -p.z * 0.03f;
		p.y = p.y - s.height * 0.15f - list - trim;
	}
	// w has its own copy of the styles, so charring them leaves the build's colours alone.
	for (model_style &st : w.styles)
		st = charred(st);
	// The wreck gets only an aim point and cameras; weapons, radars, lights and wakes stay with
	// the intact scene.
	model_scene ws = make_scene(wreck, set.add_object(w, wreck_name));
	ws.nodes.push_back(make_target_point({0.0f, 2.0f, 0.0f}));
	add_standard_cameras(ws, s.length * 0.55f, 0.0f);
	set.add_scene(ws);
}

// ---- the ships ----

void make_kiev(object_set &set)
{
	ship_build s = {};
	// The hull does not use this value. Its sections are spelled out below and have to agree with
	// it: -136 to 137 makes 273.
	s.length = 273.0f;
	s.height = 60.0f;
	const model_style grey = ship_grey(false), deck = paint(70, 72, 70), red = paint(110, 40, 35), dark = paint(50, 52, 55);
	add_ship_hull(s, {{0.0f, 0.0f, -136.0f}, {0.0f, 0.0f, -135.0f}, {13.0f, 8.0f, -130.0f}, {16.0f, 9.5f, -80.0f}, {16.5f, 10.0f, 0.0f}, {15.0f, 9.5f, 60.0f}, {9.0f, 7.0f, 110.0f},
		{3.0f, 5.0f, 133.0f}, {0.0f, 3.0f, 137.0f}}, 13.0f, grey, deck, red);
	// the angled flight deck out to port, the island to starboard
	add_flat_polygon(s.body, make_frame(0.0f, 15.5f, 0.0f), {{-26.0f, -125.0f}, {-26.0f, 20.0f}, {-10.0f, 60.0f}, {6.0f, 60.0f}, {8.0f, -125.0f}}, deck);
	add_box(s.body, make_frame(), {-24.0f, 12.5f, -125.0f}, {8.0f, 15.5f, 60.0f}, grey);
	// Six stripes, each 1.5 further to port and 28 further forward than the last, so they slant
	// like the angled deck. They begin 0.02 above the deck at 15.5 so as not to coincide with it.
	for (int i = 0; i < 6; i++)
		add_box(s.body, make_frame(), {-14.0f - (float)i * 1.5f, 15.52f, -110.0f + (float)i * 28.0f}, {-12.0f - (float)i * 1.5f, 15.55f, -90.0f + (float)i * 28.0f}, paint(200, 200, 190));
	add_box(s.body, make_frame(), {9.0f, 13.0f, -40.0f}, {15.0f, 30.0f, 40.0f}, grey);
	add_box(s.body, make_frame(), {10.0f, 30.0f, -25.0f}, {14.0f, 42.0f, 20.0f}, grey);
	add_box(s.body, make_frame(), {9.5f, 28.0f, 35.0f}, {14.5f, 31.0f, 40.0f}, dark_glass_style());
	// The mast stands on the upper island block at 42 and ends at 56, at the height of the top
	// light and just under the main radar.
	add_mast(s, {12.0f, 42.0f, 0.0f}, 14.0f, grey);
	add_cylinder(s.body, make_frame(12.0f, 42.0f, -18.0f, 0.0f, half_pi), 0.0f, 3.0f, 6.0f, 2.6f, 10, dark);
	// the forecastle with its missile launchers and guns
	add_box(s.body, make_frame(), {-10.0f, 13.0f, 60.0f}, {10.0f, 15.0f, 110.0f}, grey);
	add_ship_digits(s, false, 15.8f, 9.0f, 90.0f);
	add_wakes(s, -138.0f, 130.0f, 20.0f);
	// Two pairs of shafts; the outer pair sits 5 further forward and 1 higher than the inner.
	add_propellers(set, s, {{-6.0f, -7.0f, -125.0f}, {6.0f, -7.0f, -125.0f}, {-11.0f, -6.0f, -120.0f}, {11.0f, -6.0f, -120.0f}}, 2.5f, 4);
	s.nodes.push_back(make_ship_radar(set, {12.0f, 57.0f, 0.0f}, 7.0f, dark));
	s.nodes.push_back(make_ship_radar(set, {12.0f, 43.0f, 12.0f}, 4.0f, dark));
	add_nav_lights(s, 56.0f, 0.0f, 15.0f, 31.0f, 30.0f, -136.0f);
	// configuration 123: SA-N-3 (0, 2, 3), 76 mm (1, 4), SA-N-4 rising (5), eight gun mounts (6 to 13)
	const ship_kit k = make_ship_kit(set, grey);
	s.nodes.push_back(missile_arm(k, {0.0f, 15.0f, 100.0f}, 0.0f, true));
	// Second weapon pushed, so number 1. Inserting another weapon before it would shift this
	// number and those that follow.
	s.nodes.push_back(gun_turret(k, {0.0f, 15.0f, 75.0f}, 0.0f, true));
	s.nodes.push_back(missile_arm(k, {-5.0f, 15.0f, 88.0f}, 0.0f, true));
	s.nodes.push_back(missile_arm(k, {5.0f, 15.0f, 88.0f}, 0.0f, true));
	s.nodes.push_back(gun_turret(k, {0.0f, 13.0f, -128.0f}, 3.1416f, true));
	s.nodes.push_back(rising_launcher(k, {-6.0f, 15.0f, 66.0f}));
	const vec3d mounts[8] = {{-14.0f, 13.0f, 55.0f}, {14.0f, 13.0f, 55.0f}, {-15.0f, 13.0f, 10.0f}, {15.5f, 30.0f, -35.0f}, {-15.0f, 13.0f, -60.0f}, {15.0f, 13.0f, -60.0f},
		{-12.0f, 13.0f, -115.0f}, {12.0f, 13.0f, -115.0f}};
	// Mounts to port turn the other way from those to starboard. The fourth, at y 30, is level
	// with the roof of the lower island block.
	for (const vec3d &m : mounts)
		s.nodes.push_back(ciws(k, m, m.x < 0.0f ? -0.8f : 0.8f));
	(void)red;
	finish_ship(set, s, OBJECT_3D_KIEV_CLASS, "KIEV_CLASS", OBJECT_3D_KIEV_CLASS_DESTROYED, "KIEV_CLASS_DESTROYED");
}

void make_tarawa(object_set &set)
{
	ship_build s = {};
	s.length = 254.0f;
	s.height = 55.0f;
	const model_style grey = ship_grey(true), deck = paint(66, 68, 70), red = paint(100, 42, 38), dark = paint(50, 52, 55);
	// The first section already has the full half beam of 16, so the stern is a flat wall, against
	// which the gate is set.
	add_ship_hull(s, {{16.0f, 7.0f, -127.0f}, {16.0f, 8.0f, -100.0f}, {16.0f, 8.0f, 40.0f}, {15.0f, 7.5f, 80.0f}, {10.0f, 6.0f, 112.0f}, {3.0f, 4.0f, 125.0f}, {0.0f, 2.0f, 128.0f}}, 22.0f, grey, deck, red);
	// Lies 0.05 above the hull's own deck at 22, and the stripes start another 0.02 up, so none of
	// these surfaces coincide.
	add_flat_polygon(s.body, make_frame(0.0f, 22.05f, 0.0f), {{-16.0f, -126.0f}, {-16.0f, 100.0f}, {-8.0f, 118.0f}, {8.0f, 118.0f}, {16.0f, 100.0f}, {16.0f, -126.0f}}, deck);
	for (int i = 0; i < 9; i++)
		add_box(s.body, make_frame(), {-1.0f, 22.07f, -110.0f + (float)i * 25.0f}, {1.0f, 22.1f, -98.0f + (float)i * 25.0f}, paint(210, 210, 200));
	add_box(s.body, make_frame(), {8.0f, 22.0f, -30.0f}, {15.5f, 40.0f, 30.0f}, grey);
	add_box(s.body, make_frame(), {9.0f, 40.0f, -20.0f}, {14.5f, 46.0f, 15.0f}, grey);
	add_box(s.body, make_frame(), {8.5f, 37.0f, 25.0f}, {15.0f, 40.0f, 30.5f}, dark_glass_style());
	add_mast(s, {12.0f, 46.0f, 0.0f}, 12.0f, grey);
	add_ship_digits(s, true, 16.2f, 16.0f, 90.0f);
	add_wakes(s, -130.0f, 120.0f, 18.0f);
	add_propellers(set, s, {{-6.0f, -6.0f, -118.0f}, {6.0f, -6.0f, -118.0f}}, 3.0f, 5);
	s.nodes.push_back(make_ship_radar(set, {12.0f, 58.0f, 0.0f}, 6.0f, dark));
	s.nodes.push_back(make_ship_radar(set, {12.0f, 47.0f, -15.0f}, 4.0f, dark));
	add_nav_lights(s, 57.0f, 0.0f, 16.0f, 38.0f, 28.0f, -127.0f);
	// the stern gate of the well deck
	model_mesh gate;
	// The panel rises from y 0 of its own space, so pitching the node swings it about its lower
	// edge like a hinge.
	add_box(gate, make_frame(), {-10.0f, 0.0f, -0.4f}, {10.0f, 12.0f, 0.0f}, grey);
	const int gate_object = set.add_object(gate, "stern gate", false);
	model_node door = make_node(gate_object, {ID_LOADING_DOOR}, {0.0f, 0.0f, -127.1f});
	keyframe_3d open = make_rest_key(30, 0.0f, 0.0f, -127.1f);
	// A quarter turn between key 0 and key 30. The bow ramps of the landing craft use the opposite
	// sign.
	open.pitch = -half_pi;
	door.keys = {make_rest_key(0, 0.0f, 0.0f, -127.1f), open};
	s.nodes.push_back(door);
	// configuration 122: 25 mm mounts (0, 1, 4), Sea Sparrow launchers (2, 3)
	const ship_kit k = make_ship_kit(set, grey);
	s.nodes.push_back(ciws(k, {-14.0f, 22.0f, 105.0f}, -0.7f));
	s.nodes.push_back(ciws(k, {14.0f, 22.0f, 105.0f}, 0.7f));
	s.nodes.push_back(box_launcher(k, {-14.0f, 22.0f, -118.0f}, -2.4f));
	// At y 40 this one stands on the roof of the lower island block, behind the upper one.
	s.nodes.push_back(box_launcher(k, {12.0f, 40.0f, -27.0f}, 2.4f));
	// Has to stay after the two box launchers to keep number 4.
	s.nodes.push_back(ciws(k, {0.0f, 22.0f, -124.0f}, 3.1416f));
	(void)red;
	finish_ship(set, s, OBJECT_3D_TARAWA, "TARAWA", OBJECT_3D_TARAWA_DESTROYED, "TARAWA_DESTROYED");
}

void make_frigate(object_set &set, bool blue)
{
	ship_build s = {};
	s.length = blue ? 136.0f : 123.0f;
	s.height = 35.0f;
	// Most positions along the ship are fractions of this half length, so both classes share one
	// hull form: 0.7 of it is 47.6 on the 136 long ship and 43.05 on the 123 long one.
	const float l = s.length * 0.5f, beam = 7.0f;
	const model_style grey = ship_grey(blue), deck = paint(80, 82, 84), red = paint(100, 42, 38), dark = paint(50, 52, 55);
	add_ship_hull(s, {{beam * 0.8f, 4.0f, -l}, {beam, 4.8f, -l * 0.6f}, {beam, 5.0f, l * 0.2f}, {beam * 0.7f, 4.5f, l * 0.7f}, {beam * 0.2f, 3.0f, l * 0.97f}, {0.0f, 2.0f, l}}, 6.0f, grey, deck, red);
	if (blue)
	{
		// the long box superstructure, the single-arm launcher forward, the gun atop
		add_box(s.body, make_frame(), {-5.5f, 6.0f, -l * 0.5f}, {5.5f, 14.0f, l * 0.45f}, grey);
		add_box(s.body, make_frame(), {-4.5f, 14.0f, l * 0.1f}, {4.5f, 18.0f, l * 0.4f}, grey);
		// The window strip straddles the bridge's front face at 0.4 and is 0.1 wider on each side,
		// so it shows from the front and from both sides.
		add_box(s.body, make_frame(), {-4.6f, 15.5f, l * 0.39f}, {4.6f, 17.0f, l * 0.41f}, dark_glass_style());
		add_box(s.body, make_frame(), {-2.0f, 14.0f, -l * 0.15f}, {2.0f, 22.0f, -l * 0.05f}, grey);
		add_mast(s, {0.0f, 18.0f, l * 0.2f}, 12.0f, grey);
		add_box(s.body, make_frame(), {-6.5f, 6.0f, -l}, {6.5f, 6.3f, -l * 0.55f}, paint(90, 90, 90));
	}
	else
	{
		// a raised forecastle with the big quad box launcher, superstructure amidships, guns aft
		add_box(s.body, make_frame(), {-4.0f, 6.0f, l * 0.55f}, {4.0f, 9.0f, l * 0.75f}, grey);
		add_box(s.body, make_frame(), {-5.0f, 6.0f, -l * 0.3f}, {5.0f, 13.0f, l * 0.35f}, grey);
		add_box(s.body, make_frame(), {-4.0f, 13.0f, l * 0.1f}, {4.0f, 17.0f, l * 0.3f}, grey);
		add_box(s.body, make_frame(), {-4.1f, 15.0f, l * 0.29f}, {4.1f, 16.5f, l * 0.31f}, dark_glass_style());
		add_cylinder(s.body, make_frame(0.0f, 13.0f, -l * 0.1f, 0.0f, half_pi), 0.0f, 2.2f, 6.0f, 1.8f, 10, dark);
		add_mast(s, {0.0f, 17.0f, l * 0.15f}, 12.0f, grey);
		add_box(s.body, make_frame(), {-4.0f, 6.0f, l * 0.76f}, {4.0f, 8.0f, l * 0.9f}, grey);
	}
	add_ship_digits(s, blue, beam + 0.1f, 3.5f, l * 0.7f);
	add_wakes(s, -l - 2.0f, l * 0.8f, 8.0f);
	add_propellers(set, s, blue ? std::vector<vec3d>{{0.0f, -4.0f, -l + 4.0f}} : std::vector<vec3d>{{-2.5f, -4.0f, -l + 5.0f}, {2.5f, -4.0f, -l + 5.0f}}, 2.2f, 5);
	// Follows the mast, which stands at 0.2 of the half length on one class and 0.15 on the other.
	s.nodes.push_back(make_ship_radar(set, {0.0f, 30.5f, blue ? l * 0.2f : l * 0.15f}, 4.0f, dark));
	add_nav_lights(s, 29.0f, l * 0.2f, beam, 16.0f, l * 0.3f, -l);
	const ship_kit k = make_ship_kit(set, grey);
	if (blue)
	{
		// configuration 124: the Standard launcher (0), the 76 mm gun (1)
		s.nodes.push_back(missile_arm(k, {0.0f, 6.0f, l * 0.65f}, 0.0f, false));
		// Stands on the superstructure roof at 14, turned half a circle to face aft.
		s.nodes.push_back(gun_turret(k, {0.0f, 14.0f, -l * 0.3f}, 3.1416f, false));
	}
	else
	{
		// configuration 125: SA-N-4 rising launchers (0, 1), 100 mm turrets (2, 3)
		s.nodes.push_back(rising_launcher(k, {0.0f, 13.0f, -l * 0.25f}));
		// Rises out of the raised forecastle block, whose top is at 9.
		s.nodes.push_back(rising_launcher(k, {0.0f, 9.0f, l * 0.62f}));
		s.nodes.push_back(gun_turret(k, {0.0f, 6.0f, -l * 0.55f}, 3.1416f, false));
		s.nodes.push_back(gun_turret(k, {0.0f, 8.0f, -l * 0.4f}, 3.1416f, false));
		model_mesh box;
		add_box(box, make_frame(), {-3.0f, 0.0f, -3.0f}, {3.0f, 2.5f, 3.0f}, grey);
		// Merged into the body, so this launcher is shape only: it has no weapon node and no
		// number, and it appears in the wreck too.
		add_mesh(s.body, make_frame(0.0f, 9.0f, l * 0.8f), box);
	}
	finish_ship(set, s, blue ? OBJECT_3D_OLIVER_HAZARD_PERRY_CLASS : OBJECT_3D_KRIVAK_II_CLASS, blue ? "OLIVER_HAZARD_PERRY_CLASS" : "KRIVAK_II_CLASS",
		blue ? OBJECT_3D_OLIVER_HAZARD_PERRY_CLASS_DESTROYED : OBJECT_3D_KRIVAK_II_CLASS_DESTROYED, blue ? "OLIVER_HAZARD_PERRY_CLASS_DESTROYED" : "KRIVAK_II_CLASS_DESTROYED");
}

// Landing craft: the utility craft with its bow ramp, the two hovercraft with their fans.
void make_landing_craft(object_set &set)
{
	{
		ship_build s = {};
		s.length = 41.0f;
		s.height = 8.0f;
		const model_style grey = ship_grey(true), deck = paint(80, 82, 84), red = paint(100, 42, 38);
		add_ship_hull(s, {{4.5f, 1.6f, -20.5f}, {4.5f, 1.8f, 17.0f}, {4.3f, 1.6f, 20.0f}}, 2.0f, grey, deck, red);
		// Walls 0.7 thick leave a well 7.6 wide between them, which is the width of the bow ramp.
		for (float side : {-1.0f, 1.0f})
			add_box(s.body, make_frame(), {side < 0 ? -4.5f : 3.8f, 2.0f, -20.0f}, {side < 0 ? -3.8f : 4.5f, 3.5f, 18.0f}, grey);
		add_box(s.body, make_frame(), {1.0f, 2.0f, -20.0f}, {4.5f, 7.5f, -14.0f}, grey);
		add_box(s.body, make_frame(), {1.1f, 6.0f, -14.05f}, {4.4f, 7.0f, -13.95f}, dark_glass_style());
		model_mesh ramp;
		// Built upwards from its lower edge like the Tarawa's gate, so the node's pitch hinges it
		// there.
		add_box(ramp, make_frame(), {-3.8f, 0.0f, -0.3f}, {3.8f, 3.5f, 0.0f}, grey);
		const int ramp_object = set.add_object(ramp, "bow ramp", false);
		model_node door = make_node(ramp_object, {ID_LOADING_DOOR}, {0.0f, 1.0f, 20.3f});
		keyframe_3d open = make_rest_key(30, 0.0f, 1.0f, 20.3f);
		open.pitch = half_pi;
		door.keys = {make_rest_key(0, 0.0f, 1.0f, 20.3f), open};
		s.nodes.push_back(door);
		add_ship_digits(s, true, 4.6f, 1.0f, 5.0f);
		add_wakes(s, -21.0f, 18.0f, 5.0f);
		add_propellers(set, s, {{-2.0f, -1.2f, -19.0f}, {2.0f, -1.2f, -19.0f}}, 0.8f, 4);
		add_nav_lights(s, 8.5f, -17.0f, 4.5f, 7.0f, -14.0f, -20.5f);
		finish_ship(set, s, OBJECT_3D_TARAWA_LANDING_CRAFT, "TARAWA_LANDING_CRAFT", OBJECT_3D_TARAWA_LANDING_CRAFT_DESTROYED, "TARAWA_LANDING_CRAFT_DESTROYED");
	}
	for (int which = 0; which < 2; which++)
	{
		const bool blue = which == 0;
		ship_build s = {};
		s.length = blue ? 26.4f : 47.3f;
		s.height = blue ? 7.0f : 12.0f;
		// w is the half width; the side structures, ducts, ramp and lights are all placed from it.
		const float l = s.length * 0.5f, w = blue ? 7.1f : 8.9f;
		const model_style grey = ship_grey(blue), skirt = paint(40, 40, 40), deck = paint(80, 82, 84);
		// the cushion skirt, the platform and the side structures
		add_loft(s.body, make_frame(), {{-l, 0.3f, 0.0f, 0.0f, 0.0f}, {-l + 0.2f, 0.3f, w, 1.0f, 0.85f}, {l - 2.0f, 0.3f, w, 1.0f, 0.85f}, {l, 0.3f, w * 0.6f, 0.8f, 0.7f}, {l + 0.2f, 0.3f, 0.0f, 0.0f, 0.0f}}, 12, skirt);
		// The platform starts at 1.2, a little below the top of the skirt at 1.3, so no gap shows
		// between them.
		add_box(s.body, make_frame(), {-w + 0.3f, 1.2f, -l + 1.0f}, {w - 0.3f, 1.6f, l - 1.5f}, deck);
		for (float side : {-1.0f, 1.0f})
			add_box(s.body, make_frame(), {side < 0 ? -w + 0.3f : w - 2.4f, 1.6f, -l + 1.0f}, {side < 0 ? -w + 2.4f : w - 0.3f, blue ? 4.0f : 6.0f, l - 2.0f}, grey);
		add_box(s.body, make_frame(), {w - 2.3f, blue ? 4.0f : 6.0f, l - 7.0f}, {w - 0.4f, blue ? 5.5f : 8.5f, l - 3.0f}, grey);
		// The hovercraft do not go through add_ship_hull, which fills this box for the other
		// ships, so it is added here; without it finish_ship would register an empty mesh for the
		// distant view.
		add_box(s.hull, make_frame(), {-w, 0.0f, -l}, {w, 4.0f, l}, grey);
		// the ducted propellers at the stern, turning about their axles
		model_mesh duct;
		// The outer ring has radius 2.0 and the inner one 1.9; the propellers added below have
		// radius 1.8 and so clear the wall.
		add_cylinder(duct, make_frame(), -0.8f, 2.0f, 0.8f, 2.0f, 14, grey, false);
		add_cylinder(duct, make_frame(0, 0, 0, 3.1416f), -0.8f, 1.9f, 0.8f, 1.9f, 14, grey, false);
		// The centre is one ring radius above the side structure, so the duct rests on its top.
		// The propellers have to use the same point to sit inside.
		for (float side : {-1.0f, 1.0f})
			add_mesh(s.body, make_frame(side * (w - 2.2f), (blue ? 4.0f : 6.0f) + 2.0f, -l + 1.5f), duct);
		add_propellers(set, s, {{-(w - 2.2f), (blue ? 4.0f : 6.0f) + 2.0f, -l + 1.5f}, {w - 2.2f, (blue ? 4.0f : 6.0f) + 2.0f, -l + 1.5f}}, 1.8f, 4);
		model_mesh ramp;
		// Leaves 0.2 on each side of the gap between the side structures: 4.5 against 4.7 on the
		// LCAC.
		add_box(ramp, make_frame(), {-w + 2.6f, 0.0f, -0.3f}, {w - 2.6f, 2.5f, 0.0f}, grey);
		const int ramp_object = set.add_object(ramp, "bow ramp", false);
		model_node door = make_node(ramp_object, {ID_LOADING_DOOR}, {0.0f, 1.4f, l - 1.4f});
		keyframe_3d open = make_rest_key(30, 0.0f, 1.4f, l - 1.4f);
		open.pitch = half_pi;
		door.keys = {make_rest_key(0, 0.0f, 1.4f, l - 1.4f), open};
		s.nodes.push_back(door);
		add_ship_digits(s, blue, w - 0.25f, 3.0f, l * 0.2f);
		add_wakes(s, -l - 1.0f, l, w);
		add_nav_lights(s, blue ? 7.0f : 10.0f, l - 5.0f, w, 5.0f, l - 4.0f, -l);
		// Only the AIST_CLASS is armed. One mount stands on the side structure at 6.0, the other
		// on the cabin roof at 8.5.
		if (!blue)
		{
			// configuration 126: two gun mounts (0, 1)
			const ship_kit k = make_ship_kit(set, grey);
			s.nodes.push_back(ciws(k, {-w + 1.3f, 6.0f, l - 6.0f}, 0.0f));
			s.nodes.push_back(ciws(k, {w - 1.3f, 8.5f, l - 5.0f}, 0.0f));
		}
		finish_ship(set, s, blue ? OBJECT_3D_LCAC : OBJECT_3D_AIST_CLASS, blue ? "LCAC" : "AIST_CLASS", blue ? OBJECT_3D_LCAC_DESTROYED : OBJECT_3D_AIST_CLASS_DESTROYED,
			blue ? "LCAC_DESTROYED" : "AIST_CLASS_DESTROYED");
	}
}

}  // namespace

// Each call builds and finishes its own ships with nothing carried over, so reordering them only
// changes the order in which objects enter the set.
void generate_ships(object_set &set)
{
	make_kiev(set);
	make_tarawa(set);
	make_frigate(set, true);
	make_frigate(set, false);
	make_landing_craft(set);
}
