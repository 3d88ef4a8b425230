// The object files: "3dobjs.bin", "3dobjs.pts", "3dobjs.tex" and "3dobjdb.bin", made
// from the groups of the object set, and what the groups share.

#include "tools/fxgen/gen_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/fxgen/gen_drask_cockpit.h"
#include "tools/fxgen/generator.h"

namespace {

const float pi = 3.14159265358979f;
const float half_pi = 1.5707963f;

// Turns a position and a point to look at into heading and pitch. From 3 above and 4 behind the
// target, dy is -3 and the level distance 4, so the pitch is about 0.64, looking down. Directly
// above, the heading comes out as 0.
keyframe_3d camera_key(int frame, vec3d position, vec3d look_at)
{
	keyframe_3d k = make_rest_key(frame, position.x, position.y, position.z);
	const float dx = look_at.x - position.x, dy = look_at.y - position.y, dz = look_at.z - position.z;
	k.heading = std::atan2(dx, dz);
	// key pitch turns the nose down
	k.pitch = -std::atan2(dy, std::sqrt(dx * dx + dz * dz));
	return k;
}

model_camera fixed_camera(int type, vec3d position, vec3d look_at)
{
	model_camera c = {};
	c.type = type;
	c.target_sub_object_id = -1;
	c.keys.push_back(camera_key(0, position, look_at));
	return c;
}

}  // namespace

// ---- colours ----

model_style paint(int red, int green, int blue, int specular)
{
	return make_style(red, green, blue, 0, specular);
}

// The smooth flag makes make_file_object average the normals of neighbouring faces in this style,
// so curved bodies shade without visible facets.
model_style smooth_paint(int red, int green, int blue, int specular)
{
	return make_style(red, green, blue, SURFACE_FLAG_SMOOTH, specular);
}

model_style glass_style(void)
{
	model_style s = make_style(120, 150, 170, SURFACE_FLAG_SMOOTH, 200);
	return with_alpha(s, 150);
}

// Dark but opaque: it keeps alpha 255 and has no translucent flag, unlike glass_style.
model_style dark_glass_style(void)
{
	return make_style(40, 55, 65, 0, 220);
}

model_style self_lit(int red, int green, int blue)
{
	return make_style(red, green, blue, SURFACE_FLAG_SELF_LIT);
}

// Untextured colours are pulled toward a dark, slightly warm grey: 200, 180, 140 becomes 70, 58,
// 46, and red can't exceed 81. Textured styles get a fixed colour, because their own is a tint and
// says little about how the surface looks.
model_style charred(const model_style &style)
{
	model_style s = style;
	const bool textured = (style.flags & SURFACE_FLAG_TEXTURED) != 0;
	s.red = textured ? 48 : 30 + style.red / 5;
	s.green = textured ? 46 : 28 + style.green / 6;
	s.blue = textured ? 44 : 26 + style.blue / 7;
	// The texture flags have to go together with the texture index, which becomes 0 below. The
	// smooth flag is kept, so a wreck shades like the intact body.
	s.flags &= ~(std::uint32_t)(SURFACE_FLAG_TEXTURED | SURFACE_FLAG_TRANSLUCENT | SURFACE_FLAG_SELF_LIT | SURFACE_FLAG_TEXTURE_ANIMATION | SURFACE_FLAG_LINEAR_FILTER
		| SURFACE_FLAG_MIP_FILTER | SURFACE_FLAG_WRAP_U | SURFACE_FLAG_WRAP_V);
	s.alpha = 255;
	s.texture = 0;
	s.specular = 0;
	return s;
}

model_style camouflage_style(int texture, float size, bool smooth)
{
	return make_textured_style(texture, size, 255, 255, 255, smooth ? SURFACE_FLAG_SMOOTH : 0);
}

// ---- rigs ----

model_node make_point_node(int id, vec3d position)
{
	// Object 0 stands for no mesh, as add_object numbers from 1. The node just marks a place that
	// can be found by its id.
	return make_node(0, {id}, position);
}

model_node make_target_point(vec3d position)
{
	return make_point_node(ID_TARGET_POINT, position);
}

namespace {

// A blade piece from z = 0 back to z = -length.
int make_blade_piece(object_set &set, float length, float chord, const model_style &style, float taper)
{
	model_mesh m;
	// The thickness follows the chord but never drops below 0.04: a chord of 0.5 gives 0.06, a
	// chord of 0.2 the minimum.
	const float t = std::max(0.04f, chord * 0.12f);
	std::vector<vec2d> outline = {{-chord * 0.5f, 0.0f}, {chord * 0.5f, 0.0f}, {chord * 0.5f * taper, -length}, {-chord * 0.5f * taper, -length}};
	// Lowering the frame by half the thickness centres the blade on y = 0, although its corners
	// are given from 0 to t.
	model_frame f = make_frame(0, -t * 0.5f, 0);
	const int s = m.add_style(style);
	int p[8];
	// The low two bits choose the outline corner and bit 4 the upper side, so 0 to 3 are the
	// bottom and 4 to 7 the top in the same order.
	for (int i = 0; i < 8; i++)
	{
		const vec2d &o = outline[(std::size_t)(i & 3)];
		p[i] = m.add_point(frame_point(f, {o.x, (i & 4) ? t : 0.0f, o.y}));
	}
	m.add_face({p[4], p[5], p[6], p[7]}, s);
	m.add_face({p[0], p[3], p[2], p[1]}, s);
	m.add_face({p[0], p[1], p[5], p[4]}, s);
	m.add_face({p[1], p[2], p[6], p[5]}, s);
	m.add_face({p[2], p[3], p[7], p[6]}, s);
	m.add_face({p[3], p[0], p[4], p[7]}, s);
	return set.add_object(m, "rotor blade piece", false);
}

// The rotor (2) at the top of the mast, holding the head (23) with the hub and the slow
// hub part (21).
model_node make_rotor_mast(const rotor_design &r, const model_node &hub, int slow_object)
{
	// push_back copies the node, so the hub must have its disc and blades before it is passed in,
	// and the head its hub before it joins the rotor. Parts added to the originals afterwards
	// would not appear in the tree.
	model_node head = make_node(0, {ID_ROTOR_HEAD}, {0, 0, 0});
	head.children.push_back(hub);
	model_node rotor = make_node(0, {ID_MAIN_ROTOR}, r.hub);
	rotor.children.push_back(head);
	rotor.children.push_back(make_node(slow_object, {ID_ROTOR_SLOW_PART}, {0, 0, 0}));
	return rotor;
}

}  // namespace

// Builds each mesh once and repeats it through nodes, so the number of objects does not depend on
// the number of blades. The disc and the blades are both children of the hub, while the slow and
// fast parts hang from the rotor node itself.
model_node make_main_rotor(object_set &set, const rotor_design &r)
{
	// The lengths add up to the radius. For a radius of 10 the root is at 1.2 and the middle at
	// 5.5, giving an inner piece of 4.3 and two outer pieces of 2.25 each.
	const float root = r.radius * 0.12f, middle = r.radius * 0.55f;
	const int inner = make_blade_piece(set, middle - root, r.chord, r.blade, 1.0f);
	const int outer_1 = make_blade_piece(set, (r.radius - middle) * 0.5f, r.chord, r.blade, 1.0f);
	const int outer_2 = make_blade_piece(set, (r.radius - middle) * 0.5f, r.chord, r.blade, 0.85f);

	model_mesh disc;
	// The discs take just the colour of the blades, not their texture or flags. The smaller one
	// lies 0.01 higher, so the two surfaces do not coincide.
	add_disc(disc, make_frame(0, 0.02f, 0), r.radius, 24, with_alpha(make_style(r.blade.red, r.blade.green, r.blade.blue), 70));
	add_disc(disc, make_frame(0, 0.03f, 0), r.radius * 0.35f, 16, with_alpha(make_style(r.blade.red, r.blade.green, r.blade.blue), 60));
	const int disc_object = set.add_object(disc, "rotor disc", false);

	model_mesh slow;
	// The quarter turn in pitch stands the cylinder's z axis upright, with the narrower end at the
	// top.
	add_cylinder(slow, make_frame(0, 0, 0, 0, 1.5707963f), -0.25f, r.radius * 0.05f, 0.25f, r.radius * 0.045f, 10, r.hub_style);
	for (int b = 0; b < r.blades; b++)
	{
		const float a = r.start_angle + 6.2831853f * (float)b / (float)r.blades;
		model_frame g = make_frame(0, 0, 0, a);
		// The arm reaches 0.1 beyond the blade root, so arm and blade overlap and no gap shows
		// between them. It uses the same angle as the blade of the same number and must be changed
		// along with it.
		add_box(slow, g, {-r.chord * 0.2f, -0.08f, -root - 0.1f}, {r.chord * 0.2f, 0.08f, -r.radius * 0.03f}, r.hub_style);
	}
	const int slow_object = set.add_object(slow, "rotor hub", false);
	model_mesh fast;
	add_cylinder(fast, make_frame(0, 0, 0, 0, 1.5707963f), -0.25f, r.radius * 0.06f, 0.25f, r.radius * 0.05f, 10, r.hub_style);
	const int fast_object = set.add_object(fast, "rotor hub turning", false);

	model_node hub = make_node(0, {ID_ROTOR_HUB}, {0, 0, 0});
	hub.children.push_back(make_node(disc_object, {ID_ROTOR_DISC}, {0, 0, 0}));
	for (int b = 0; b < r.blades; b++)
	{
		const float a = r.start_angle + 6.2831853f * (float)b / (float)r.blades;
		model_node blade = make_node(inner, {ID_ROTOR_BLADE}, {0, 0, 0}, a);
		// the blade runs from its root out along -z
		blade.position = {-std::sin(a) * root, 0.0f, -std::cos(a) * root};
		// Each piece hangs from the end of the one before, in that piece's own space, so turning a
		// segment carries the ones further out with it. The offsets repeat the lengths of the
		// meshes and have to stay equal to them.
		model_node s1 = make_node(outer_1, {ID_ROTOR_BLADE_SEGMENT}, {0, 0, -(middle - root)});
		s1.children.push_back(make_node(outer_2, {ID_ROTOR_BLADE_SEGMENT}, {0, 0, -(r.radius - middle) * 0.5f}));
		blade.children.push_back(s1);
		hub.children.push_back(blade);
	}
	model_node rotor = make_rotor_mast(r, hub, slow_object);
	rotor.children.push_back(make_node(fast_object, {ID_ROTOR_FAST_PART}, {0, 0, 0}));
	return rotor;
}

// Returns the same mast, head and hub arrangement as the whole rotor but without the disc and the
// fast part. The blades are stubs: for a radius of 10 the inner piece is 2.5 long and the outer
// one 1.2.
model_node make_broken_main_rotor(object_set &set, const rotor_design &r)
{
	const float root = r.radius * 0.12f;
	const model_style burnt = charred(r.blade);
	const int inner = make_blade_piece(set, r.radius * 0.25f, r.chord, burnt, 1.0f);
	const int outer = make_blade_piece(set, r.radius * 0.12f, r.chord, burnt, 0.6f);
	model_mesh slow;
	add_cylinder(slow, make_frame(0, 0, 0, 0, 1.5707963f), -0.25f, r.radius * 0.05f, 0.25f, r.radius * 0.045f, 10, charred(r.hub_style));
	const int slow_object = set.add_object(slow, "broken rotor hub", false);
	model_node hub = make_node(0, {ID_ROTOR_HUB}, {0, 0, 0});
	for (int b = 0; b < r.blades; b++)
	{
		const float a = r.start_angle + 6.2831853f * (float)b / (float)r.blades;
		// Even and odd blades differ so the wreck does not look regular. Even ones lie level and
		// keep a bent outer piece, odd ones are tilted by 0.15 and end at the inner piece.
		model_node blade = make_node(inner, {ID_ROTOR_BLADE}, {-std::sin(a) * root, 0.0f, -std::cos(a) * root}, a, 0.15f * (float)(b % 2));
		if (b % 2 == 0)
			blade.children.push_back(make_node(outer, {ID_ROTOR_BLADE_SEGMENT}, {0, 0, -r.radius * 0.25f}, 0.0f, 0.3f));
		hub.children.push_back(blade);
	}
	return make_rotor_mast(r, hub, slow_object);
}

void add_rotor_points(std::vector<model_node> &nodes, const rotor_design &r)
{
	// Eight points on the rim, 45 degrees apart at hub height. They include the hub position, so
	// the list must be the one in whose space r.hub is given, and they do not turn with the rotor
	// node.
	for (int i = 0; i < 8; i++)
	{
		const float a = 6.2831853f * (float)i / 8.0f;
		nodes.push_back(make_point_node(ID_MAIN_ROTOR_POINT, {r.hub.x + r.radius * std::sin(a), r.hub.y, r.hub.z + r.radius * std::cos(a)}));
	}
}

void add_tail_rotor(object_set &set, std::vector<model_node> &nodes, const tail_rotor_design &r)
{
	// the rotor turns about x: its blades lie in the y-z plane
	model_mesh blades;
	for (int b = 0; b < r.blades; b++)
	{
		// Each box is modelled along +z and turned by pitch, which moves it round the x axis. It
		// starts at 0.12 of the radius, inside the hub cylinder of 0.14 at its wide end.
		const float a = 6.2831853f * (float)b / (float)r.blades;
		model_frame g = make_frame(0, 0, 0, 0, a);
		add_box(blades, g, {-0.03f, -r.radius * 0.06f, r.radius * 0.12f}, {0.03f, r.radius * 0.06f, r.radius}, r.blade);
	}
	// A side of 1 turns the axis of the hub to +x and -1 to -x, so the sign decides which way the
	// narrow end points.
	add_cylinder(blades, make_frame(0, 0, 0, r.side * 1.5707963f), -0.12f, r.radius * 0.14f, 0.12f, r.radius * 0.1f, 8, r.blade);
	const int blade_object = set.add_object(blades, "tail rotor blades", false);
	model_mesh disc;
	// add_disc lies flat in x-z, and the quarter turn in roll stands it up in the y-z plane of the
	// blades.
	add_disc(disc, make_frame(0, 0, 0, 0, 0, 1.5707963f), r.radius, 16, with_alpha(make_style(r.blade.red, r.blade.green, r.blade.blue), 80));
	// The hub is repeated here, so it is present whether the blades or the disc are shown. Both
	// nodes sit at the same place.
	add_cylinder(disc, make_frame(0, 0, 0, r.side * 1.5707963f), -0.12f, r.radius * 0.14f, 0.12f, r.radius * 0.1f, 8, r.blade);
	const int disc_object = set.add_object(disc, "tail rotor disc", false);
	nodes.push_back(make_node(blade_object, {ID_TAIL_ROTOR_BLADES}, r.hub));
	nodes.push_back(make_node(disc_object, {ID_TAIL_ROTOR_DISC}, r.hub));
	for (int i = 0; i < 4; i++)
	{
		const float a = 6.2831853f * (float)i / 4.0f;
		nodes.push_back(make_point_node(ID_TAIL_ROTOR_POINT, {r.hub.x, r.hub.y + r.radius * std::sin(a), r.hub.z + r.radius * std::cos(a)}));
	}
}

// Builds two levels: the mount turns in heading and each rack below it in pitch, so rounds and
// muzzles follow both. Rack positions are relative to the mount, those of rounds and muzzles to
// their rack. Without racks the mount stands alone.
model_node make_hardpoint(int mount_object, vec3d position, float heading, const std::vector<weapon_rack> &racks)
{
	model_node hardpoint = make_node(mount_object, {ID_WEAPON_HEADING}, position, heading);
	for (const weapon_rack &rack : racks)
	{
		model_node pitch = make_node(rack.object, {ID_WEAPON_PITCH}, rack.position);
		for (const vec3d &r : rack.rounds)
			pitch.children.push_back(make_node(rack.round_object, {ID_WEAPON_ROUND}, r));
		for (const vec3d &m : rack.muzzles)
			pitch.children.push_back(make_point_node(ID_WEAPON_MUZZLE, m));
		hardpoint.children.push_back(pitch);
	}
	return hardpoint;
}

// A missile of the rack sizes the gunships carry, along +z from its centre.
int make_small_missile(object_set &set, float length, float radius, const model_style &body, const model_style &fins, const model_style &nose)
{
	model_mesh m;
	add_cylinder(m, make_frame(), -length * 0.5f, radius, length * 0.35f, radius, 8, body, false);
	add_cylinder(m, make_frame(), length * 0.35f, radius, length * 0.5f, radius * 0.15f, 8, nose);
	add_cylinder(m, make_frame(), -length * 0.5f, radius * 0.9f, -length * 0.5f - 0.01f, radius * 0.9f, 8, body);
	for (int k = 0; k < 4; k++)
	{
		// The fins stand at 45 degrees and every quarter turn from there. They start at 0.9 of the
		// radius, just inside the flats of the eight-sided body at 0.92, so no gap opens at their
		// base.
		model_frame f = make_frame(0, 0, -length * 0.42f, 0, 0, 0.7854f + half_pi * (float)k);
		add_box(m, f, {-0.01f, radius * 0.9f, -0.05f}, {0.01f, radius * 2.4f, 0.12f}, fins);
	}
	return set.add_object(m, "missile round", false);
}

int make_rocket_tip(object_set &set, float radius, const model_style &style)
{
	model_mesh m;
	// The zero radius at the front closes the cylinder to a cone of six triangles with its base
	// capped. The origin is at the base, which is where pod_tips places it.
	add_cylinder(m, make_frame(), 0.0f, radius, radius * 3.0f, 0.0f, 6, style);
	return set.add_object(m, "rocket tip", false);
}

// A rocket pod along z with tips at its front.
int make_rocket_pod(object_set &set, float length, float radius, const model_style &style)
{
	model_mesh m;
	// No caps are needed on the main body, as the dark front ring and the tail cone join its ends
	// at the same radii.
	add_cylinder(m, make_frame(), -length * 0.5f, radius * 0.8f, length * 0.5f - 0.1f, radius, 10, style, false);
	add_cylinder(m, make_frame(), length * 0.5f - 0.1f, radius, length * 0.5f, radius * 0.95f, 10, paint(40, 40, 40));
	add_cylinder(m, make_frame(), -length * 0.5f - 0.25f, radius * 0.3f, -length * 0.5f, radius * 0.8f, 10, style);
	return set.add_object(m, "rocket pod", false);
}

// The first tip is in the centre and the others share a ring at 0.6 of the radius: a count of 7
// gives six of them, 60 degrees apart. A count of 1 skips the loop, so the division by count - 1
// never meets zero.
std::vector<vec3d> pod_tips(float length, float radius, int count)
{
	std::vector<vec3d> tips = {{0.0f, 0.0f, length * 0.5f - 0.12f}};
	for (int i = 0; i + 1 < count; i++)
	{
		const float a = 6.2831853f * (float)i / (float)(count - 1);
		// The tips start 0.12 behind the front of the pod. One of radius 0.05 is 0.15 long and so
		// stands out by 0.03.
		tips.push_back({radius * 0.6f * std::sin(a), radius * 0.6f * std::cos(a), length * 0.5f - 0.12f});
	}
	return tips;
}

int make_dispenser(object_set &set, const model_style &style)
{
	model_mesh m;
	add_box(m, make_frame(), {-0.12f, -0.15f, -0.25f}, {0.12f, 0.15f, 0.25f}, style);
	// Wider than the case by 0.005 on each side in x but smaller in y and z, so it shows as a dark
	// panel on the two x sides and stays hidden elsewhere.
	add_box(m, make_frame(), {-0.125f, -0.12f, -0.2f}, {0.125f, 0.12f, 0.2f}, paint(35, 35, 35));
	return set.add_object(m, "countermeasure dispenser", false);
}

// Lays the plates in a row along x with the first centred on the frame's origin. For a height of 1
// each is 0.6 wide and the centres are at 0, 0.66 and 1.32.
void add_digit_plates(model_mesh &m, const model_frame &f, const std::vector<int> &animations, float height)
{
	const float w = height * 0.6f, h = height;
	for (std::size_t i = 0; i < animations.size(); i++)
	{
		model_style s = make_style(255, 255, 255, SURFACE_FLAG_TEXTURED | SURFACE_FLAG_TEXTURE_ANIMATION | SURFACE_FLAG_DEPTH_BIAS);
		s.texture = animations[i];
		const int style = m.add_style(s);
		const float x = (float)i * w * 1.1f;
		const int p0 = m.add_point(frame_point(f, {x - w * 0.5f, h * 0.5f, 0.0f}));
		const int p1 = m.add_point(frame_point(f, {x + w * 0.5f, h * 0.5f, 0.0f}));
		const int p2 = m.add_point(frame_point(f, {x + w * 0.5f, -h * 0.5f, 0.0f}));
		const int p3 = m.add_point(frame_point(f, {x - w * 0.5f, -h * 0.5f, 0.0f}));
		// The points start at the top left seen from -z, so the texture's (0, 0) is at the upper
		// left corner. Explicit coordinates fit the whole image to the plate instead of mapping it
		// from the plane.
		m.add_face({p0, p1, p2, p3}, style, {0, 0, 1, 0, 1, 1, 0, 1});
	}
}

void add_standard_cameras(model_scene &scene, float radius, float centre_height)
{
	const vec3d centre = {0.0f, centre_height, 0.0f};
	// The distance scales with the object, and the floor of 1 keeps cameras at least 2.6 away from
	// very small ones.
	const float d = std::max(radius, 1.0f) * 2.6f;

	// a slow circle round the object, rising
	model_camera orbit = {};
	orbit.type = CAMERA_CINEMATIC_MOVING;
	orbit.target_sub_object_id = -1;
	orbit.level_pitch = orbit.level_roll = 1;
	// Seven keys 45 frames apart run from angle 0.6 to 3.9, a little over half a turn in 270
	// frames. The height above the centre climbs from 0.15 to 0.45 of the distance.
	for (int k = 0; k <= 6; k++)
	{
		const float a = 0.6f + (float)k * 0.55f;
		const vec3d p = {d * std::sin(a), centre_height + d * (0.15f + 0.05f * (float)k), d * std::cos(a)};
		orbit.keys.push_back(camera_key(k * 45, p, centre));
	}
	scene.cameras.push_back(orbit);
	// a low pass along the side, looking at the object
	model_camera pass = {};
	pass.type = CAMERA_CINEMATIC_MOVING;
	pass.target_sub_object_id = -1;
	pass.level_pitch = pass.level_roll = 1;
	// Four keys 60 frames apart move z evenly from 1.2 to -1.2 times the distance, so the camera
	// passes the object halfway between the second and third key.
	for (int k = 0; k <= 3; k++)
	{
		const vec3d p = {-d * 0.8f, centre_height + radius * 0.2f, d * (1.2f - 0.8f * (float)k)};
		pass.keys.push_back(camera_key(k * 60, p, centre));
	}
	scene.cameras.push_back(pass);

	scene.cameras.push_back(fixed_camera(CAMERA_CINEMATIC_FIXED, {d * 0.7f, centre_height + d * 0.2f, d * 0.7f}, centre));
	scene.cameras.push_back(fixed_camera(CAMERA_CINEMATIC_FIXED, {-d * 0.5f, centre_height + radius * 0.1f, -d * 0.9f}, centre));

	model_camera top = fixed_camera(CAMERA_RECOGNITION_TOP, {0.0f, centre_height + d, 0.0f}, centre);
	// Straight above, the direction has no level part to take a heading from. Setting both angles
	// by hand fixes which way the object lies in the picture.
	top.keys[0].heading = 0.0f;
	top.keys[0].pitch = pi * 0.5f;
	scene.cameras.push_back(top);
	scene.cameras.push_back(fixed_camera(CAMERA_RECOGNITION_SIDE, {d, centre_height, 0.0f}, centre));
	scene.cameras.push_back(fixed_camera(CAMERA_RECOGNITION_FRONT, {0.0f, centre_height, d}, centre));
	scene.cameras.push_back(fixed_camera(CAMERA_RECOGNITION_3D, {d * 0.65f, centre_height + d * 0.4f, d * 0.65f}, centre));
	// Goes through all cameras of the scene, including those added before this call. A type
	// numbered from CAMERA_RECOGNITION_TOP upward counts as a recognition view.
	for (model_camera &c : scene.cameras)
		if (c.type >= CAMERA_RECOGNITION_TOP)
			c.level_heading = c.level_pitch = c.level_roll = 0;
}

// ---- the set ----

object_set build_object_set(void)
{
	// The groups share one set, and add_object numbers meshes in the order they arrive. Moving a
	// call changes the object numbers of the groups after it.
	object_set set;
	generate_helicopters(set);
	generate_fixed_wing_aircraft(set);
	generate_ground_vehicles(set);
	generate_ships(set);
	generate_weapons_and_effects(set);
	generate_military_buildings(set);
	generate_keysite_objects(set);
	generate_city_buildings(set);
	generate_bridges_and_pylons(set);
	generate_scenery(set);
	generate_virtual_cockpits(set);
	generate_drask_virtual_cockpit(set);
	generate_horizon_object(set);
	return set;
}

namespace {

void generate_objects(const generator_context &context)
{
	const object_set set = build_object_set();
	// the palette of the objects file: greys
	std::uint8_t palette[1024];
	// Four bytes for each of the 256 entries: three equal colour values and a zero.
	for (int i = 0; i < 256; i++)
	{
		palette[i * 4] = palette[i * 4 + 1] = palette[i * 4 + 2] = (std::uint8_t)i;
		palette[i * 4 + 3] = 0;
	}
	const object_file_bytes files = write_object_files(set.objects, palette);
	const std::string folder = context.common_folder + "/3ddata/";
	write_file_bytes(folder + "3dobjs.bin", files.objects);
	write_file_bytes(folder + "3dobjs.pts", files.points);
	write_file_bytes(folder + "3dobjs.tex", files.texture_coordinates);
	// Scenes refer to cameras by their index in the set's shared list, so both have to be written
	// from the same set.
	write_file_bytes(folder + "3dobjdb.bin", write_scene_file(set.scenes, set.cameras));
	write_file_bytes(folder + "3droute.bin", make_object_3d_route_graph_bytes(set.route_graphs));
}

}  // namespace

FXGEN_REGISTER("objects", 30, generate_objects);
