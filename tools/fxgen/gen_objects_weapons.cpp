// Weapons in flight (missiles, rockets, shells, tracers, chaff), the effects (explosion
// ball and blast, craters, muzzle flashes) and the debug markers. Everything flies
// along +z; lengths are the weapons' own in metres.

#include <cmath>

#include "tools/fxgen/gen_objects.h"

namespace {

// Builds in code the meshes and scenes of weapons, explosions, craters, muzzle flashes and debug
// arrows, and adds them to the object_set it is handed. Each item follows the same path: fill a
// model_mesh, hand it to add_object, pass the result to make_scene with the item's OBJECT_3D
// index, then give the scene to add_scene. Missiles and muzzle flashes come from tables that one
// piece of code turns into shapes, while the rest are built one by one. The animated effects also
// get texture animations on their scenes, and the explosion parts get key tracks as well. The
// object_set is the only state that the builders share.
const float half_pi = 1.5707963f;

// One row of the missile table. The rows are filled by position, so a new or moved field means
// changing every row to match.
struct missile_design
{
	int index;
	const char *name;
	// The length is the whole missile, which make_missile halves to centre it on the origin; the
	// radius is that of the body without fins.
	float length, radius;
	int red, green, blue;
	// Measured from the body's skin, not from the axis. The mid-body wings reuse it at 0.7 of its
	// value.
	float fin_span;       // tail fins out from the body
	float canard_span;    // fins at the front (0: none)
	bool wings;           // long mid-body wings
	bool blunt;           // a flat glass seeker nose
};

// Turns one table row into a body lofted along z, with dark discs for the nozzle and glass nose
// and flat boxes for the fins. All positions derive from the half length and radius, so a row
// needs no coordinates of its own.
void make_missile(object_set &set, const missile_design &d)
{
	model_mesh m;
	// The fins take three quarters of the body colour in integer arithmetic: 200, 200, 195 gives
	// 150, 150, 146.
	const model_style body = smooth_paint(d.red, d.green, d.blue, 40), fins = paint(d.red * 3 / 4, d.green * 3 / 4, d.blue * 3 / 4);
	const float l = d.length * 0.5f, r = d.radius;
	// The sections run from tail to nose. A blunt nose stops at 0.6 of the radius, leaving a flat
	// end for the glass; a pointed one narrows from four radii behind the tip and closes at zero
	// radius. A stubby design must keep the shoulder ahead of the tail section at -l + 0.05.
	if (d.blunt)
		add_loft(m, make_frame(), {{-l, 0.0f, r * 0.8f, r * 0.8f, 0.0f}, {-l + 0.05f, 0.0f, r, r, 0.0f}, {l - r * 1.5f, 0.0f, r, r, 0.0f}, {l, 0.0f, r * 0.6f, r * 0.6f, 0.0f}}, 10, body);
	else
		add_loft(m, make_frame(), {{-l, 0.0f, r * 0.8f, r * 0.8f, 0.0f}, {-l + 0.05f, 0.0f, r, r, 0.0f}, {l - r * 4.0f, 0.0f, r, r, 0.0f}, {l - r * 1.5f, 0.0f, r * 0.6f, r * 0.6f, 0.0f},
			{l, 0.0f, 0.0f, 0.0f, 0.0f}}, 10, body);
	// The disc has the same 0.6 radius as the blunt end and stands 1 cm proud of it, so the two
	// surfaces do not coincide.
	if (d.blunt)
		add_cylinder(m, make_frame(), l, r * 0.6f, l + 0.01f, r * 0.6f, 10, dark_glass_style());
	add_cylinder(m, make_frame(), -l - 0.01f, r * 0.6f, -l, r * 0.6f, 8, paint(30, 28, 26));
	for (int k = 0; k < 4; k++)
	{
		// Starts at 45 degrees and steps by 90, so the fins form an X rather than a plus. Canards
		// and wings use the same roll and line up with the tail fins.
		const float roll = 0.7854f + half_pi * (float)k;
		// Each fin starts at the body radius and reaches outwards by its span. Its front edge lies
		// 12 percent of the length ahead of the tail, but at least 0.12 m, a floor that matters
		// only for missiles shorter than one metre.
		add_box(m, make_frame(0, 0, 0, 0, 0, roll), {-0.008f, r, -l + 0.02f}, {0.008f, r + d.fin_span, -l + std::max(0.12f, d.length * 0.12f)}, fins);
		// For a length of 2.87 the half length is 1.435, so the canards lie from about 0.57 to
		// 0.80 along z.
		if (d.canard_span > 0.0f)
			add_box(m, make_frame(0, 0, 0, 0, 0, roll), {-0.006f, r, l - d.length * 0.3f}, {0.006f, r + d.canard_span, l - d.length * 0.22f}, fins);
		if (d.wings)
			add_box(m, make_frame(0, 0, 0, 0, 0, roll), {-0.008f, r, -l * 0.4f}, {0.008f, r + d.fin_span * 0.7f, l * 0.35f}, fins);
	}
	model_scene s = make_scene(d.index, set.add_object(m, d.name, false));
	set.add_scene(s);
}

void make_weapons(object_set &set)
{
	// Each row gives index, name, length, radius, three colour parts, tail fin span, canard span,
	// wings and blunt nose, in that order.
	const missile_design missiles[] = {
		{OBJECT_3D_AIM9M_SIDEWINDER, "AIM9M_SIDEWINDER", 2.87f, 0.064f, 200, 200, 195, 0.16f, 0.08f, false, true},
		{OBJECT_3D_AA8_APHID, "AA8_APHID", 2.15f, 0.065f, 190, 192, 185, 0.13f, 0.07f, false, false},
		{OBJECT_3D_ATAKA, "ATAKA", 1.83f, 0.065f, 120, 125, 95, 0.12f, 0.0f, false, false},
		{OBJECT_3D_IGLA_V, "IGLA_V", 1.57f, 0.036f, 95, 110, 80, 0.05f, 0.03f, false, false},
		{OBJECT_3D_S13_ROCKET, "S13_ROCKET", 2.9f, 0.065f, 130, 135, 120, 0.1f, 0.0f, false, false},
		{OBJECT_3D_S5_ROCKET, "S5_ROCKET", 1.42f, 0.028f, 150, 150, 140, 0.06f, 0.0f, false, false},
		{OBJECT_3D_S8_ROCKET, "S8_ROCKET", 1.57f, 0.04f, 140, 140, 130, 0.08f, 0.0f, false, false},
		{OBJECT_3D_SA7_GRAIL, "SA7_GRAIL", 1.44f, 0.036f, 110, 120, 90, 0.05f, 0.0f, false, false},
		{OBJECT_3D_VIKHR, "VIKHR", 2.75f, 0.065f, 120, 125, 95, 0.13f, 0.06f, false, false},
		{OBJECT_3D_HELLFIRE, "HELLFIRE", 1.63f, 0.089f, 70, 78, 60, 0.1f, 0.05f, true, true},
		{OBJECT_3D_HYDRA70_ROCKET, "HYDRA70_ROCKET", 1.4f, 0.035f, 210, 210, 200, 0.07f, 0.0f, false, false},
		{OBJECT_3D_STINGER, "STINGER", 1.52f, 0.035f, 200, 200, 190, 0.05f, 0.03f, false, false},
		{OBJECT_3D_AT6_SPIRAL, "AT6_SPIRAL", 1.83f, 0.065f, 110, 118, 90, 0.15f, 0.0f, false, false},
		{OBJECT_3D_AA10_ALAMO, "AA10_ALAMO", 4.0f, 0.115f, 205, 205, 200, 0.18f, 0.15f, true, false},
		{OBJECT_3D_AA11_ARCHER, "AA11_ARCHER", 2.9f, 0.085f, 200, 200, 195, 0.14f, 0.1f, false, false},
		{OBJECT_3D_AIM120_AMRAAM, "AIM120_AMRAAM", 3.65f, 0.09f, 215, 215, 210, 0.16f, 0.0f, true, false},
		{OBJECT_3D_AS10_KAREN, "AS10_KAREN", 3.05f, 0.14f, 170, 175, 160, 0.2f, 0.0f, true, false},
		{OBJECT_3D_AS14_KEDGE, "AS14_KEDGE", 4.17f, 0.19f, 165, 170, 155, 0.25f, 0.0f, true, false},
		{OBJECT_3D_AGM65_MAVERICK, "AGM65_MAVERICK", 2.49f, 0.15f, 160, 165, 150, 0.22f, 0.0f, true, true},
		{OBJECT_3D_SAN3_GOBLET, "SAN3_GOBLET", 6.1f, 0.19f, 205, 205, 200, 0.3f, 0.0f, true, false},
		{OBJECT_3D_SAN4_GECKO, "SAN4_GECKO", 3.2f, 0.1f, 205, 205, 200, 0.15f, 0.1f, false, false},
		{OBJECT_3D_SEA_SPARROW, "SEA_SPARROW", 3.66f, 0.1f, 215, 215, 210, 0.2f, 0.0f, true, false},
		{OBJECT_3D_SM1MR_STANDARD, "SM1MR_STANDARD", 4.48f, 0.17f, 215, 215, 210, 0.2f, 0.0f, true, false},
		{OBJECT_3D_AT10_STABBER, "AT10_STABBER", 1.1f, 0.05f, 110, 118, 90, 0.06f, 0.0f, false, false},
		{OBJECT_3D_AT11_SNIPER, "AT11_SNIPER", 1.0f, 0.06f, 110, 118, 90, 0.06f, 0.0f, false, false},
		{OBJECT_3D_AT5_SPANDREL, "AT5_SPANDREL", 1.15f, 0.067f, 110, 118, 90, 0.14f, 0.0f, false, false},
		{OBJECT_3D_BM21_ROCKET, "BM21_ROCKET", 2.87f, 0.061f, 110, 120, 90, 0.1f, 0.0f, false, false},
		{OBJECT_3D_CHAPARRAL, "CHAPARRAL", 2.9f, 0.064f, 200, 200, 195, 0.16f, 0.08f, false, true},
		{OBJECT_3D_M270_ROCKET, "M270_ROCKET", 3.94f, 0.114f, 205, 205, 200, 0.16f, 0.0f, false, false},
		{OBJECT_3D_SA13_GOPHER, "SA13_GOPHER", 2.2f, 0.06f, 205, 205, 200, 0.14f, 0.08f, false, true},
		{OBJECT_3D_SA19_GRISON_MISSILE, "SA19_GRISON_MISSILE", 2.56f, 0.085f, 120, 128, 96, 0.13f, 0.0f, false, false},
		{OBJECT_3D_TOW2B, "TOW2B", 1.17f, 0.076f, 110, 110, 100, 0.13f, 0.06f, false, false},
	};
	for (const missile_design &d : missiles)
		make_missile(set, d);

	// a shell, drawn ten times its size
	model_mesh shell;
	add_loft(shell, make_frame(), {{-0.3f, 0.0f, 0.07f, 0.07f, 0.0f}, {0.15f, 0.0f, 0.075f, 0.075f, 0.0f}, {0.3f, 0.0f, 0.0f, 0.0f, 0.0f}}, 8, self_lit(255, 200, 120));
	set.add_scene(make_scene(OBJECT_3D_SHELL, set.add_object(shell, "SHELL", false)));
	// a tracer: a unit streak behind the round, drawn a hundred times as thick and as long as a frame's flight
	model_mesh tracer;
	const model_style glow = with_alpha(make_style(255, 210, 90, SURFACE_FLAG_SELF_LIT | SURFACE_FLAG_ADDITIVE), 220);
	// The streak runs from -1 to 0 in z, so the origin is its front end and scaling it in z
	// stretches it backwards only.
	add_box(tracer, make_frame(), {-0.002f, -0.002f, -1.0f}, {0.002f, 0.002f, 0.0f}, glow);
	// The same box turned by 45 degrees, so the streak keeps a similar width when seen from
	// different sides.
	add_box(tracer, make_frame(0, 0, 0, 0, 0, 0.7854f), {-0.002f, -0.002f, -1.0f}, {0.002f, 0.002f, 0.0f}, glow);
	set.add_scene(make_scene(OBJECT_3D_TRACER, set.add_object(tracer, "TRACER", false)));

	// chaff: a cloud of foil strips, thinner at each stage of its life
	for (int stage = 0; stage < 4; stage++)
	{
		model_mesh chaff;
		// Gives 40, 31, 22 and 13 strips for the four stages, while the alpha below falls through
		// 230, 180, 130 and 80.
		const int strips = 40 - stage * 9;
		// A fixed seed for each stage makes the cloud come from the same number sequence on every
		// run, yet scatters each stage differently.
		std::uint32_t seed = 977u + (std::uint32_t)stage * 131u;
		// A linear congruential generator that relies on unsigned wrap-around. It uses bits 16 to
		// 30, since the low bits of such a generator repeat quickly, and returns 0 to 1 with both
		// ends included.
		auto random = [&seed]() {
			seed = seed * 1103515245u + 12345u;
			return (float)((seed >> 16) & 0x7fff) / 32767.0f;
		};
		const model_style foil = with_alpha(make_style(210, 215, 225, SURFACE_FLAG_SELF_LIT, 255), 230 - stage * 50);
		for (int i = 0; i < strips; i++)
		{
			// Subtracting a half centres the cloud on the origin, so each coordinate lies between
			// -0.6 and 0.6.
			const vec3d p = {(random() - 0.5f) * 1.2f, (random() - 0.5f) * 1.2f, (random() - 0.5f) * 1.2f};
			add_flat_polygon(chaff, make_frame(p, random() * 6.28f, random() * 6.28f, random() * 6.28f), {{-0.02f, -0.06f}, {-0.02f, 0.06f}, {0.02f, 0.06f}, {0.02f, -0.06f}}, foil, true);
		}
		static const int chaff_scenes[4] = {OBJECT_3D_CHAFF_1, OBJECT_3D_CHAFF_2, OBJECT_3D_CHAFF_3, OBJECT_3D_CHAFF_4};
		set.add_scene(make_scene(chaff_scenes[stage], set.add_object(chaff, "CHAFF", false)));
	}
}

// ---- effects ----

// Texture coordinates that keep every face in the middle of a round picture (fire,
// smoke), whose edges are clear.
void centre_texture_coordinates(model_mesh &m, float radius)
{
	for (model_face &f : m.faces)
	{
		f.uvs.clear();
		vec3d c = {0.0f, 0.0f, 0.0f};
		for (int p : f.points)
		{
			c.x += m.points[(std::size_t)p].x;
			c.y += m.points[(std::size_t)p].y;
			c.z += m.points[(std::size_t)p].z;
		}
		// The sums are not divided by the point count, because both sides of the comparison would
		// shrink alike. The choice is made once per face, so its corners all use one projection:
		// around the y axis for sides, straight down y for top and bottom.
		const bool side = std::fabs(c.y) < std::fabs(c.x) + std::fabs(c.z);
		for (int p : f.points)
		{
			const vec3d &q = m.points[(std::size_t)p];
			const float u = side ? std::atan2(q.x, q.z) / 3.1416f : q.x / radius;
			const float v = side ? q.y / radius : q.z / radius;
			// With radius 1, the point (1, 0, 0) on a side face has an angle of half pi, so u is
			// 0.5 + 0.3 * 0.5 = 0.65 and v is 0.5. One pair is pushed per corner, in the order of
			// the face's points.
			f.uvs.push_back(0.5f + 0.3f * u);
			f.uvs.push_back(0.5f + 0.3f * v);
		}
	}
}

value_keyframe_3d value_key(int frame, float value)
{
	return value_keyframe_3d{frame, 0, value, 0.0f, 0.0f, 0.0f};
}

// Starts from a rest key at the origin and changes only the scale, equally on all three axes.
keyframe_3d scale_key(int frame, float scale)
{
	keyframe_3d k = make_rest_key(frame, 0.0f, 0.0f, 0.0f);
	k.scale_x = k.scale_y = k.scale_z = scale;
	return k;
}

void make_effects(object_set &set)
{
	// the fire ball: its texture steps through the explosion, it swells and fades
	model_mesh ball;
	model_style fire = make_style(255, 255, 255, SURFACE_FLAG_TEXTURED | SURFACE_FLAG_TEXTURE_ANIMATION | SURFACE_FLAG_SELF_LIT | SURFACE_FLAG_SMOOTH | SURFACE_FLAG_LINEAR_FILTER | SURFACE_FLAG_WRAP_U | SURFACE_FLAG_WRAP_V);
	fire.texture = ANIMATION_EXPLOSION;
	fire.texture_size = 1.2f;
	add_ellipsoid(ball, make_frame(), {1.0f, 1.0f, 1.0f}, 14, 9, fire);
	centre_texture_coordinates(ball, 1.0f);
	model_scene fireball = make_scene(OBJECT_3D_EXPLOSION_FIREBALL, set.add_object(ball, "EXPLOSION_FIREBALL", false));
	fireball.texture_animations = {ANIMATION_EXPLOSION};
	// Most of the growth comes early: 0.7 in the first 30 frames, then 0.3 over the remaining 70.
	// All three tracks end at frame 100, so a change of duration has to touch each of them.
	fireball.keys = {scale_key(0, 0.3f), scale_key(30, 1.0f), scale_key(100, 1.3f)};
	fireball.dissolve_keys = {value_key(0, 0.0f), value_key(50, 0.1f), value_key(100, 1.0f)};
	fireball.displacement_keys = {value_key(0, 0.2f), value_key(100, 0.5f)};
	set.add_scene(fireball);

	// the blast: a low dome of dust and smoke rolling out
	model_mesh blast;
	// Unlike the fire, the smoke has no self-lit flag.
	model_style smoke = make_style(255, 255, 255, SURFACE_FLAG_TEXTURED | SURFACE_FLAG_TEXTURE_ANIMATION | SURFACE_FLAG_SMOOTH | SURFACE_FLAG_LINEAR_FILTER | SURFACE_FLAG_WRAP_U | SURFACE_FLAG_WRAP_V);
	smoke.texture = ANIMATION_SMOKE;
	smoke.texture_size = 1.5f;
	add_dome(blast, make_frame(), {1.0f, 0.45f, 1.0f}, 16, 5, smoke);
	centre_texture_coordinates(blast, 1.0f);
	model_scene wave = make_scene(OBJECT_3D_EXPLOSION_BLAST_WAVE, set.add_object(blast, "EXPLOSION_BLAST_WAVE", false));
	wave.texture_animations = {ANIMATION_SMOKE};
	wave.keys = {scale_key(0, 0.2f), scale_key(40, 0.9f), scale_key(100, 1.2f)};
	wave.dissolve_keys = {value_key(0, 0.2f), value_key(100, 1.0f)};
	wave.displacement_keys = {value_key(0, 0.1f), value_key(100, 0.3f)};
	set.add_scene(wave);

	// craters: a scorch mark, and a round crater with a rim, both one unit across
	model_mesh scorch;
	std::vector<vec2d> outline;
	for (int i = 0; i < 12; i++)
	{
		// The remainder varies the radius without random numbers: points 0 to 4 get 0.8, 0.9, 1.0,
		// 0.85 and 0.95, then the pattern repeats, giving a ragged edge.
		const float a = 6.2831853f * (float)i / 12.0f, r = 0.8f + 0.2f * (float)((i * 7) % 5) / 4.0f;
		outline.push_back({r * std::sin(a), r * std::cos(a)});
	}
	add_flat_polygon(scorch, make_frame(0.0f, 0.02f, 0.0f), outline, with_alpha(make_style(20, 18, 16, SURFACE_FLAG_DEPTH_BIAS), 200));
	set.add_scene(make_scene(OBJECT_3D_EFFECT_CRATER, set.add_object(scorch, "EFFECT_CRATER", false)));
	model_mesh crater;
	const model_style earth = make_style(78, 62, 44, SURFACE_FLAG_SMOOTH), burnt = make_style(34, 30, 26, SURFACE_FLAG_SMOOTH | SURFACE_FLAG_DEPTH_BIAS);
	// The burnt bowl ends at position 0 with radius 1.1, exactly where the earth rim below begins.
	// Keep those sections, the frame and the 14 sides equal in both calls, or a gap opens between
	// them.
	add_loft(crater, make_frame(0, 0, 0, 0, half_pi), {{-0.12f, 0.0f, 0.0f, 0.0f, 0.0f}, {-0.1f, 0.0f, 0.5f, 0.5f, 0.0f}, {0.06f, 0.0f, 0.9f, 0.9f, 0.0f}, {0.0f, 0.0f, 1.1f, 1.1f, 0.0f}}, 14, burnt);
	add_loft(crater, make_frame(0, 0, 0, 0, half_pi), {{0.0f, 0.0f, 1.1f, 1.1f, 0.0f}, {0.09f, 0.0f, 1.2f, 1.2f, 0.0f}, {0.0f, 0.0f, 1.45f, 1.45f, 0.0f}}, 14, earth);
	set.add_scene(make_scene(OBJECT_3D_CRATER_ROUND, set.add_object(crater, "CRATER_ROUND", false)));

	// muzzle flashes: crossed planes along the barrel with the side animation, a star facing forward with the front one
	struct flash_design
	{
		int index;
		const char *name;
		float length;
		int side, front;
	};
	const flash_design flashes[] = {
		{OBJECT_3D_MUZZLE_FLASH_TANK_GUN, "MUZZLE_FLASH_TANK_GUN", 3.0f, ANIMATION_MUZZLE_FLASH_LARGE_SIDE, ANIMATION_MUZZLE_FLASH_LARGE_FRONT},
		{OBJECT_3D_MUZZLE_FLASH_CANNON, "MUZZLE_FLASH_CANNON", 1.0f, ANIMATION_MUZZLE_FLASH_SIDE, ANIMATION_MUZZLE_FLASH_FRONT},
		{OBJECT_3D_MUZZLE_FLASH_MACHINE_GUN, "MUZZLE_FLASH_MACHINE_GUN", 0.6f, ANIMATION_MUZZLE_FLASH_SIDE, ANIMATION_MUZZLE_FLASH_FRONT},
		{OBJECT_3D_MUZZLE_FLASH_ARTILLERY, "MUZZLE_FLASH_ARTILLERY", 4.5f, ANIMATION_MUZZLE_FLASH_LARGE_SIDE, ANIMATION_MUZZLE_FLASH_LARGE_FRONT},
		{OBJECT_3D_MUZZLE_FLASH_AUTOCANNON, "MUZZLE_FLASH_AUTOCANNON", 1.4f, ANIMATION_MUZZLE_FLASH_SIDE, ANIMATION_MUZZLE_FLASH_FRONT},
		{OBJECT_3D_MUZZLE_FLASH_SMALL, "MUZZLE_FLASH_SMALL", 0.4f, ANIMATION_MUZZLE_FLASH_SIDE, ANIMATION_MUZZLE_FLASH_FRONT},
	};
	for (const flash_design &f : flashes)
	{
		model_mesh m;
		model_style side = make_style(255, 255, 255, SURFACE_FLAG_TEXTURED | SURFACE_FLAG_TEXTURE_ANIMATION | SURFACE_FLAG_SELF_LIT | SURFACE_FLAG_ADDITIVE | SURFACE_FLAG_LINEAR_FILTER);
		side.texture = f.side;
		// Copied after the flags are set, so the two styles differ only in their texture.
		model_style front = side;
		front.texture = f.front;
		// This is the half width: a flash 3 long gets planes 1.8 across.
		const float w = f.length * 0.3f;
		for (int k = 0; k < 2; k++)
		{
			const int style = m.add_style(side);
			// The second pass turns the plane a quarter turn about the barrel, making a cross.
			model_frame g = make_frame(0, 0, 0, 0, 0, half_pi * (float)k);
			const int a = m.add_point(frame_point(g, {0.0f, w, 0.0f})), b = m.add_point(frame_point(g, {0.0f, w, f.length}));
			const int c = m.add_point(frame_point(g, {0.0f, -w, f.length})), d = m.add_point(frame_point(g, {0.0f, -w, 0.0f}));
			// The u coordinate runs from the muzzle at 0 to the far end at 1, so the side picture
			// must have its root on the left.
			m.add_face({a, b, c, d}, style, {0, 0, 1, 0, 1, 1, 0, 1});
			// The same four points in reverse order give a face towards the other side. The
			// coordinates are reversed with them, so each point keeps its own pair.
			m.add_face({d, c, b, a}, style, {0, 1, 1, 1, 1, 0, 0, 0});
		}
		const int style = m.add_style(front);
		// The star sits 0.05 ahead of the origin, square to the barrel, and is also given a face
		// in each direction.
		const int a = m.add_point({-w, w, 0.05f}), b = m.add_point({w, w, 0.05f}), c = m.add_point({w, -w, 0.05f}), d = m.add_point({-w, -w, 0.05f});
		m.add_face({a, d, c, b}, style, {0, 0, 0, 1, 1, 1, 1, 0});
		m.add_face({a, b, c, d}, style, {0, 0, 1, 0, 1, 1, 0, 1});
		model_scene s = make_scene(f.index, set.add_object(m, f.name, false));
		// Lists both animations, since the mesh carries one style for each.
		s.texture_animations = {f.side, f.front};
		set.add_scene(s);
	}

	// debug markers: unit arrows along +z
	for (int which = 0; which < 2; which++)
	{
		model_mesh arrow;
		const model_style colour = which == 0 ? self_lit(255, 60, 40) : self_lit(60, 255, 80);
		// The shaft ends at 0.8, where the head takes over and tapers from 0.08 to a point at 1.0,
		// so the whole arrow is one unit long from its origin.
		add_cylinder(arrow, make_frame(), 0.0f, 0.03f, 0.8f, 0.03f, 6, colour);
		add_cylinder(arrow, make_frame(), 0.8f, 0.08f, 1.0f, 0.0f, 6, colour);
		set.add_scene(make_scene(which == 0 ? OBJECT_3D_DEBUG_ARROW_FORCE : OBJECT_3D_DEBUG_ARROW_VELOCITY, set.add_object(arrow, "debug arrow", false)));
	}
}

}  // namespace

// The only function here visible outside, as the builders sit in an unnamed namespace. Each call
// adds the whole collection to the set.
void generate_weapons_and_effects(object_set &set)
{
	make_weapons(set);
	make_effects(set);
}
