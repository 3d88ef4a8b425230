// The Drask's virtual cockpit objects: laid out so that, seen from the pilot's eye through
// the cockpit's projection, each part stands where panel 24's art leaves room for it (the
// ADI and HSI behind their holes, the CRT and EKRAN over their screens), with the sub-
// objects its draws turn.

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/3d/3d_object_names.h"
#include "engine/3d/3d_objects.h"
#include "source/cockpits/drask_cockpit_layout.h"
#include "source/cockpits/drask_virtual_cockpit.h"
#include "tools/fxgen/gen_drask_cockpit.h"
#include "tools/fxgen/gen_objects.h"
#include "tools/fxgen/gen_texture_art.h"

namespace
{
constexpr float PI_F = 3.14159265f;
// the cockpit view's focal length in pixels (60 degrees across 640) and the panel's
// distance along panel 24's line of sight, which looks 20 degrees down
constexpr float FOCAL = 554.26f, DISTANCE = 0.75f, LOOK_DOWN = 20.0f * PI_F / 180.0f;

vec3d panel_point(float x, float y, float distance = DISTANCE)
{
	const float vx = (x - 320.0f) / FOCAL, vy = (240.0f - y) / FOCAL;
	const float c = std::cos(LOOK_DOWN), s = std::sin(LOOK_DOWN);
	return {vx * distance, (vy * c - s) * distance, (vy * s + c) * distance};
}

float metres(float pixels, float distance = DISTANCE)
{
	return pixels * distance / FOCAL;
}

void add_scene_of(object_set &set, int index, std::vector<model_node> nodes)
{
	model_scene scene = make_scene(index, 0);
	scene.nodes = std::move(nodes);
	set.add_scene(scene);
}

// A node on the panel's plane, its z axis along the line of sight.
model_node panel_node(int object, std::vector<int> ids, float x, float y, float distance = DISTANCE)
{
	return make_node(object, ids, panel_point(x, y, distance), 0.0f, -LOOK_DOWN, 0.0f);
}

void add_quad(model_mesh &m, vec3d a, vec3d b, vec3d c, vec3d d, const model_style &style, std::vector<float> uvs = {})
{
	m.add_face({m.add_point(a), m.add_point(b), m.add_point(c), m.add_point(d)}, m.add_style(style), uvs);
}

void add_panel_rectangle(model_mesh &m, float x1, float y1, float x2, float y2, const model_style &style)
{
	add_quad(m, panel_point(x1, y1), panel_point(x2, y1), panel_point(x2, y2), panel_point(x1, y2), style);
}

// A quad turned to face the eye at the origin, whichever way round it was given.
void add_quad_facing_eye(model_mesh &m, vec3d a, vec3d b, vec3d c, vec3d d, const model_style &style)
{
	const vec3d e = {b.x - a.x, b.y - a.y, b.z - a.z}, f = {c.x - b.x, c.y - b.y, c.z - b.z};
	const vec3d n = {e.y * f.z - e.z * f.y, e.z * f.x - e.x * f.z, e.x * f.y - e.y * f.x};
	if (n.x * a.x + n.y * a.y + n.z * a.z > 0.0f)
		add_quad(m, d, c, b, a, style);
	else
		add_quad(m, a, b, c, d, style);
}

model_style cockpit_surface(int surface, float metres)
{
	return make_textured_style(cockpit_surface_texture(surface), metres, 255, 255, 255, SURFACE_FLAG_SELF_LIT);
}

// The canopy's frame round the eye, the sills and the walls below them, in front of the
// panel only where the panel ends.
void add_frame(model_mesh &m)
{
	const model_style frame = cockpit_surface(ART_COCKPIT_DRASK_FRAME, 0.3f), wall = cockpit_surface(ART_COCKPIT_DRASK_FRAME, 0.6f);
	const model_frame at = make_frame();
	for (float side : {-1.0f, 1.0f})
	{
		const vec3d sill_back = {0.62f * side, -0.25f, -0.8f}, sill_front = {0.62f * side, -0.25f, 0.95f};
		const vec3d arch = {0.5f * side, 0.45f, 0.6f}, bow = {0.45f * side, 0.55f, -0.1f};
		add_tube(m, at, sill_back, sill_front, 0.03f, 6, frame);
		add_tube(m, at, sill_front, arch, 0.03f, 6, frame);
		add_tube(m, at, arch, bow, 0.03f, 6, frame);
		add_tube(m, at, {0.62f * side, -0.25f, 0.05f}, bow, 0.025f, 6, frame);
		// the wall leans in toward the floor and stops short of the panel
		const vec3d a = {0.62f * side, -0.27f, -0.8f}, b = {0.62f * side, -0.27f, 0.55f}, c = {0.45f * side, -1.0f, 0.55f}, d = {0.45f * side, -1.0f, -0.8f};
		add_quad_facing_eye(m, a, b, c, d, wall);
	}
	add_tube(m, at, {-0.5f, 0.45f, 0.6f}, {0.5f, 0.45f, 0.6f}, 0.035f, 6, frame);
	add_tube(m, at, {-0.45f, 0.55f, -0.1f}, {0.45f, 0.55f, -0.1f}, 0.03f, 6, frame);
}

// The panel's face around the holes of the ADI and HSI (drawn last, without depth, the
// body must leave them open).
int make_body(object_set &set)
{
	model_mesh m;
	const drask_panel_24_layout &l = drask_panel_24;
	struct hole
	{
		float x1, y1, x2, y2;
	} holes[] = {
		{(float)(l.adi_x - l.adi_radius), (float)(l.adi_y - l.adi_radius), (float)(l.adi_x + l.adi_radius), (float)(l.adi_y + l.adi_radius)},
		{(float)(l.hsi_x - l.hsi_radius), (float)(l.hsi_y - l.hsi_radius), (float)(l.hsi_x + l.hsi_radius), (float)(l.hsi_y + l.hsi_radius)},
	};
	// self-lit: the panel keeps its colour whatever the light, as the 2D panels do; the
	// bank's painted metal of its tone gives the colour
	const model_style face = cockpit_surface(ART_COCKPIT_DRASK_PANEL, 0.5f), shield = cockpit_surface(ART_COCKPIT_DRASK_SHIELD, 0.3f);
	add_panel_rectangle(m, -200.0f, (float)l.coaming_y - 10.0f, 840.0f, (float)l.coaming_y, shield);
	std::vector<float> ys = {(float)l.coaming_y, 700.0f};
	for (const hole &h : holes)
		ys.push_back(h.y1), ys.push_back(h.y2);
	std::sort(ys.begin(), ys.end());
	for (std::size_t i = 0; i + 1 < ys.size(); i++)
	{
		const float y1 = ys[i], y2 = ys[i + 1];
		if (y2 <= y1)
			continue;
		std::vector<std::pair<float, float>> cuts;
		for (const hole &h : holes)
			if (h.y1 <= y1 && h.y2 >= y2)
				cuts.push_back({h.x1, h.x2});
		std::sort(cuts.begin(), cuts.end());
		float x = -200.0f;
		for (const auto &c : cuts)
		{
			add_panel_rectangle(m, x, y1, c.first, y2, face);
			x = c.second;
		}
		add_panel_rectangle(m, x, y1, 840.0f, y2, face);
	}
	// the holes' corners closed by a bezel round the dial
	const model_style ring = self_lit(30, 34, 32);
	for (const hole &h : holes)
	{
		const float cx = (h.x1 + h.x2) * 0.5f, cy = (h.y1 + h.y2) * 0.5f, r = (h.x2 - h.x1) * 0.5f;
		constexpr int steps = 32;
		for (int i = 0; i < steps; i++)
		{
			float px[2], py[2], qx[2], qy[2];
			for (int k = 0; k < 2; k++)
			{
				const float a = (float)(i + k) * 2.0f * PI_F / (float)steps, c = std::cos(a), sn = std::sin(a);
				const float edge = r / std::fmax(std::fabs(c), std::fabs(sn));
				px[k] = cx + c * edge, py[k] = cy + sn * edge;
				qx[k] = cx + c * r, qy[k] = cy + sn * r;
			}
			add_quad(m, panel_point(px[0], py[0]), panel_point(px[1], py[1]), panel_point(qx[1], qy[1]), panel_point(qx[0], qy[0]), ring);
		}
	}
	// dark glass behind the screens, whose pictures leave their black clear
	add_panel_rectangle(m, (float)(l.mfd_x - l.mfd_half_size - 8), (float)(l.mfd_y - l.mfd_half_size - 8), (float)(l.mfd_x + l.mfd_half_size + 8),
		(float)(l.mfd_y + l.mfd_half_size + 8), ring);
	add_panel_rectangle(m, (float)(l.mfd_x - l.mfd_half_size), (float)(l.mfd_y - l.mfd_half_size), (float)(l.mfd_x + l.mfd_half_size),
		(float)(l.mfd_y + l.mfd_half_size), self_lit(6, 10, 8));
	add_panel_rectangle(m, (float)(l.ekran_x - 4), (float)(l.ekran_y - 4), (float)(l.ekran_x + l.ekran_size + 4), (float)(l.ekran_y + l.ekran_size + 4), ring);
	add_panel_rectangle(m, (float)l.ekran_x, (float)l.ekran_y, (float)(l.ekran_x + l.ekran_size), (float)(l.ekran_y + l.ekran_size), self_lit(6, 10, 8));
	add_frame(m);
	return set.add_object(m, "Drask cockpit panel", false);
}

int make_screen(object_set &set, float x1, float y1, float x2, float y2, int texture, float u1, float v1, float u2, float v2, const char *what)
{
	model_mesh m;
	model_style style = make_textured_style(texture, 1.0f, 255, 255, 255, SURFACE_FLAG_SELF_LIT);
	style.flags &= ~(std::uint32_t)(SURFACE_FLAG_WRAP_U | SURFACE_FLAG_WRAP_V);
	const float nearer = DISTANCE * 0.98f;
	add_quad(m, panel_point(x1, y1, nearer), panel_point(x2, y1, nearer), panel_point(x2, y2, nearer), panel_point(x1, y2, nearer), style,
		{u1, v1, u2, v1, u2, v2, u1, v2});
	return set.add_object(m, what, false);
}

// A needle pointing up its dial, a hair in front of the face.
int make_needle(object_set &set, float length, float width, model_style style, const char *what)
{
	model_mesh m;
	const float z = -0.002f;
	const int a = m.add_point({-width, -length * 0.25f, z}), b = m.add_point({0.0f, length, z}), c = m.add_point({width, -length * 0.25f, z});
	const int s = m.add_style(style);
	m.add_face({a, b, c}, s);
	m.add_face({c, b, a}, s);
	return set.add_object(m, what, false);
}

// A compass card face: a dark disc with a mark every 30 degrees and north in red.
int make_card(object_set &set, float radius, const char *what)
{
	model_mesh m;
	add_disc(m, make_frame(0.0f, 0.0f, 0.0f, 0.0f, PI_F * 0.5f), radius, 24, self_lit(18, 20, 18));
	for (int i = 0; i < 12; i++)
	{
		const float a = (float)i * PI_F / 6.0f, s = std::sin(a), c = std::cos(a);
		const float r1 = radius * 0.78f, r2 = radius * 0.95f, w = radius * (i == 0 ? 0.08f : 0.04f);
		const int p1 = m.add_point({s * r1 - c * w, c * r1 + s * w, -0.001f}), p2 = m.add_point({s * r2, c * r2, -0.001f});
		const int p3 = m.add_point({s * r1 + c * w, c * r1 - s * w, -0.001f});
		const int style = m.add_style(i == 0 ? self_lit(220, 60, 40) : self_lit(210, 210, 200));
		m.add_face({p1, p2, p3}, style);
		m.add_face({p3, p2, p1}, style);
	}
	return set.add_object(m, what, false);
}

// A compass card drum about the vertical: a light band, a mark every 30 degrees on its
// side and north in red.
int make_compass_drum(object_set &set, float radius, float half_height)
{
	model_mesh m;
	add_cylinder(m, make_frame(0.0f, 0.0f, 0.0f, 0.0f, PI_F * 0.5f), -half_height, radius, half_height, radius, 24, self_lit(200, 196, 176));
	for (int i = 0; i < 12; i++)
	{
		const float a = (float)i * PI_F / 6.0f, s = std::sin(a), c = std::cos(a);
		const float r = radius * 1.01f, w = radius * (i == 0 ? 0.1f : 0.05f), h = half_height * (i % 3 == 0 ? 0.8f : 0.45f);
		const vec3d p = {s * r, 0.0f, c * r}, side = {c * w, 0.0f, -s * w};
		add_quad(m, {p.x - side.x, h, p.z - side.z}, {p.x + side.x, h, p.z + side.z}, {p.x + side.x, -h, p.z + side.z}, {p.x - side.x, -h, p.z - side.z},
			i == 0 ? self_lit(210, 50, 30) : self_lit(25, 25, 25));
		add_quad(m, {p.x - side.x, -h, p.z - side.z}, {p.x + side.x, -h, p.z + side.z}, {p.x + side.x, h, p.z + side.z}, {p.x - side.x, h, p.z - side.z},
			i == 0 ? self_lit(210, 50, 30) : self_lit(25, 25, 25));
	}
	return set.add_object(m, "Drask compass card", false);
}

int make_ball(object_set &set, float r)
{
	model_mesh ball;
	add_dome(ball, make_frame(), {r, r, r}, 16, 6, self_lit(60, 130, 210));
	add_dome(ball, make_frame(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, PI_F), {r, r, r}, 16, 6, self_lit(120, 80, 40));
	add_cylinder(ball, make_frame(0.0f, 0.0f, 0.0f, 0.0f, PI_F * 0.5f), -r * 0.03f, r * 1.01f, r * 0.03f, r * 1.01f, 16, self_lit(240, 240, 240), false);
	return set.add_object(ball, "Drask attitude ball", false);
}

// A straight bar from the node's origin up its y axis.
int make_bar(object_set &set, float length, float width, const char *what)
{
	model_mesh m;
	add_box(m, make_frame(), {-width, 0.0f, -width}, {width, length, width}, self_lit(25, 25, 25));
	return set.add_object(m, what, false);
}

// The wiper: its arm pivots low in the windscreen ahead, two segments, and the rod beside.
void add_wiper(object_set &set, int arm_index, int rod_index, float distance)
{
	const vec3d pivot = {0.1f, -0.15f, distance};
	const int segment = make_bar(set, 0.35f, 0.008f, "Drask wiper arm");
	model_node first = make_node(segment, {DRASK_SUB_OBJECT_WIPER_ARM_1}, pivot, 0.0f, 0.0f, 0.0f);
	model_node second = make_node(segment, {DRASK_SUB_OBJECT_WIPER_ARM_2}, {0.0f, 0.35f, 0.0f});
	first.children.push_back(second);
	add_scene_of(set, arm_index, {first});
	const int rod = make_bar(set, 0.6f, 0.005f, "Drask wiper rod");
	add_scene_of(set, rod_index, {make_node(rod, {DRASK_SUB_OBJECT_WIPER_ROD}, {pivot.x + 0.03f, pivot.y, pivot.z})});
}

int make_glass(object_set &set, float distance, float half_width, const char *what)
{
	model_mesh m;
	model_style style = with_alpha(make_textured_style(1125, 1.0f, 255, 255, 255, SURFACE_FLAG_SELF_LIT), 128);
	add_quad(m, {-half_width, 0.6f, distance}, {half_width, 0.6f, distance}, {half_width, -0.3f, distance}, {-half_width, -0.3f, distance}, style,
		{0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f});
	return set.add_object(m, what, false);
}

int make_hud_quad(object_set &set, float half, int texture, int alpha, const char *what)
{
	model_mesh m;
	model_style style = texture >= 0 ? make_textured_style(texture, 1.0f, 255, 255, 255, SURFACE_FLAG_SELF_LIT) : self_lit(120, 160, 130);
	if (texture >= 0)
		style.flags &= ~(std::uint32_t)(SURFACE_FLAG_WRAP_U | SURFACE_FLAG_WRAP_V);
	style = with_alpha(style, alpha);
	const float z = 0.7f, y = 0.02f;
	add_quad(m, {-half, y + half, z}, {half, y + half, z}, {half, y - half, z}, {-half, y - half, z}, style, {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f});
	return set.add_object(m, what, false);
}
}

void generate_drask_virtual_cockpit(object_set &set)
{
	const drask_panel_24_layout &l = drask_panel_24;
	const int body = make_body(set);
	for (int index : {OBJECT_3D_DRASK_VIRTUAL_COCKPIT_LEVEL1, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_LEVEL2, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_LEVEL3})
		add_scene_of(set, index, {make_node(body, {}, {0.0f, 0.0f, 0.0f})});

	const int hud = make_hud_quad(set, 0.09f, 848, 255, "Drask HUD screen");
	add_scene_of(set, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_HUD_DISPLAY, {make_node(hud, {}, {0.0f, 0.0f, -0.005f})});
	const int glass = make_hud_quad(set, 0.1f, -1, 60, "Drask HUD glass");
	const int large_glass = make_hud_quad(set, 0.13f, -1, 60, "Drask large HUD glass");
	for (int index : {OBJECT_3D_DRASK_VIRTUAL_COCKPIT_HUD_GLASS_LEVEL1, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_HUD_GLASS_LEVEL2, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_HUD_GLASS_LEVEL3})
		add_scene_of(set, index, {make_node(glass, {}, {0.0f, 0.0f, 0.0f})});
	for (int index : {OBJECT_3D_DRASK_VIRTUAL_COCKPIT_LARGE_HUD_GLASS_LEVEL1, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_LARGE_HUD_GLASS_LEVEL2,
			 OBJECT_3D_DRASK_VIRTUAL_COCKPIT_LARGE_HUD_GLASS_LEVEL3})
		add_scene_of(set, index, {make_node(large_glass, {}, {0.0f, 0.0f, 0.0f})});

	// slim, lighter blades over the eye, as the Falxon's
	rotor_design rotor = {{0.0f, 1.1f, -0.6f}, 5, 8.6f, COCKPIT_ROTOR_CHORD, 0.0f, paint(84, 88, 84), paint(60, 60, 60)};
	add_scene_of(set, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_MAIN_ROTOR, {make_main_rotor(set, rotor)});
	add_scene_of(set, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_MAIN_ROTOR_HUD, {make_main_rotor(set, rotor)});

	const float adi_r = metres((float)l.adi_radius) * 1.15f;
	const vec3d adi_centre = panel_point((float)l.adi_x, (float)l.adi_y, DISTANCE + adi_r * 1.1f);
	add_scene_of(set, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_INSTRUMENTS_ADI, {make_node(make_ball(set, adi_r), {DRASK_SUB_OBJECT_ADI_BALL}, adi_centre)});

	const float hsi_r = metres((float)l.hsi_radius);
	const int card = make_card(set, hsi_r * 1.03f, "Drask HSI card");
	for (int index : {OBJECT_3D_DRASK_VIRTUAL_COCKPIT_INSTRUMENTS_HSI_LEVEL1, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_INSTRUMENTS_HSI_LEVEL2})
		add_scene_of(set, index, {panel_node(card, {DRASK_SUB_OBJECT_HSI_CARD}, (float)l.hsi_x, (float)l.hsi_y, DISTANCE * 1.01f)});
	struct
	{
		int index, id;
		float length, width;
		model_style style;
		const char *what;
	} needles[] = {
		{OBJECT_3D_DRASK_VIRTUAL_COCKPIT_INSTRUMENTS_HSI_ARROW_LONG, DRASK_SUB_OBJECT_HSI_LONG_NEEDLE, 0.9f, 0.05f, self_lit(240, 200, 40), "Drask HSI long arrow"},
		{OBJECT_3D_DRASK_VIRTUAL_COCKPIT_INSTRUMENTS_HSI_ARROW_DOUBLE, DRASK_SUB_OBJECT_HSI_DOUBLE_NEEDLE, 0.75f, 0.08f, self_lit(230, 230, 230), "Drask HSI double arrow"},
		{OBJECT_3D_DRASK_VIRTUAL_COCKPIT_INSTRUMENTS_HSI_ARROW_SHORT, DRASK_SUB_OBJECT_HSI_SHORT_NEEDLE, 0.45f, 0.06f, self_lit(90, 220, 90), "Drask HSI drift arrow"},
	};
	for (const auto &n : needles)
		add_scene_of(set, n.index, {panel_node(make_needle(set, hsi_r * n.length, hsi_r * n.width, n.style, n.what), {n.id}, (float)l.hsi_x, (float)l.hsi_y)});

	add_scene_of(set, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_DISPLAYS_EKRAN,
		{make_node(make_screen(set, (float)l.ekran_x, (float)l.ekran_y, (float)(l.ekran_x + l.ekran_size), (float)(l.ekran_y + l.ekran_size), 841,
			0.0f, 0.0f, 36.0f / 64.0f, 36.0f / 64.0f, "Drask EKRAN screen"), {}, {0.0f, 0.0f, 0.0f})});
	const float h = (float)l.mfd_half_size;
	add_scene_of(set, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_DISPLAYS_CRT,
		{make_node(make_screen(set, (float)l.mfd_x - h, (float)l.mfd_y - h, (float)l.mfd_x + h, (float)l.mfd_y + h, 840, 7.0f / 128.0f, 7.0f / 128.0f,
			121.0f / 128.0f, 121.0f / 128.0f, "Drask CRT screen"), {}, {0.0f, 0.0f, 0.0f})});

	// the magnetic compass hung from the windscreen's arch: its card turns about the
	// vertical, so it is a drum read on its side (a flat card would turn edge on and show
	// its dark back as a disc overhead)
	const int compass = make_compass_drum(set, 0.03f, 0.012f);
	model_mesh mount;
	add_tube(mount, make_frame(), {0.0f, 0.0f, 0.0f}, {0.0f, 0.25f, -0.1f}, 0.006f, 6, self_lit(30, 34, 32));
	add_box(mount, make_frame(), {-0.034f, 0.013f, -0.034f}, {0.034f, 0.02f, 0.034f}, self_lit(30, 34, 32));
	const int compass_mount = set.add_object(mount, "Drask compass mount", false);
	for (int index : {OBJECT_3D_DRASK_VIRTUAL_COCKPIT_INSTRUMENTS_COMPASS_LEVEL1, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_INSTRUMENTS_COMPASS_LEVEL2})
	{
		model_node hung = make_node(compass_mount, {}, {0.0f, 0.2f, 0.7f});
		hung.children.push_back(make_node(compass, {DRASK_SUB_OBJECT_COMPASS_CARD}, {0.0f, 0.0f, 0.0f}));
		add_scene_of(set, index, {hung});
	}

	add_wiper(set, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_WIPER_ARM, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_WIPER_ROD, 0.95f);
	add_wiper(set, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_WIPER_ARM_HUD, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_WIPER_ROD_HUD, 0.95f);
	add_scene_of(set, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_GLASS, {make_node(make_glass(set, 1.0f, 0.8f, "Drask canopy glass"), {}, {0.0f, 0.0f, 0.0f})});
	add_scene_of(set, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_GLASS_HUD, {make_node(make_glass(set, 1.0f, 0.8f, "Drask canopy glass, HUD view"), {}, {0.0f, 0.0f, 0.0f})});
}
