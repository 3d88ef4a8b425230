// The keysite objects: an airbase and a forward base (FARP) for each side, drawn as
// their runway, taxiways and pads, with their buildings as parts and route sub-objects
// whose graphs lead fixed wing aircraft along the runway, helicopters onto the pads and
// vehicles through the gate.
//
// A route graph is a tree grown from its start: the main line (a black first segment,
// then green) from the far end to the first place, and the other lines branching off
// it at one point, each running beside the main line to its own place. Every line has a
// point on every level, so the chain keeps the lines as its formation.

#include <cstring>
#include <vector>

#include "tools/fxgen/gen_objects.h"

namespace {

enum
{
	ROUTE_FIXED_WING_LANDING = 116,
	ROUTE_FIXED_WING_TAKEOFF = 117,
	ROUTE_HELICOPTER_LANDING = 118,
	ROUTE_HELICOPTER_TAKEOFF = 119,
	ROUTE_GROUND_LANDING = 120,
	ROUTE_GROUND_TAKEOFF = 121,
	ROUTE_FIXED_WING_LANDING_HOLDING = 122,
	ROUTE_FIXED_WING_TAKEOFF_HOLDING = 123,
	ROUTE_HELICOPTER_LANDING_HOLDING = 124,
	ROUTE_HELICOPTER_TAKEOFF_HOLDING = 125,
	ROUTE_GROUND_LANDING_HOLDING = 126,
	ROUTE_GROUND_TAKEOFF_HOLDING = 127,
};

// main: the main line's points, level 0 first; branch: the level of the main line's
// point the other lines leave from; lines: each other line's points from level
// branch + 1 to the main line's last level.
object_3d_route_graph make_route_graph(const std::vector<vec3d> &main, int branch, const std::vector<std::vector<vec3d>> &lines)
{
	object_3d_route_graph g;
	g.points = main;
	for (std::size_t i = 0; i + 1 < main.size(); i++)
	{
		g.segments.push_back((int)i);
		g.segments.push_back((int)i + 1);
	}
	g.groups.push_back({1, 0, 0, 0});
	g.groups.push_back({(int)main.size() - 2, 0, 255, 0});
	int other = 0;
	for (const std::vector<vec3d> &line : lines)
	{
		int previous = branch;
		for (const vec3d &p : line)
		{
			g.points.push_back(p);
			g.segments.push_back(previous);
			g.segments.push_back((int)g.points.size() - 1);
			previous = (int)g.points.size() - 1;
			other++;
		}
	}
	if (other)
		g.groups.push_back({other, 128, 128, 128});
	return g;
}

vec3d shifted(vec3d p, float dx, float dz)
{
	return {p.x + dx, p.y, p.z + dz};
}

// A line from the far end (level 0) through the given points, then one line per place
// from the branch on: the lines beside the main line keep their places' offsets from
// the first place from the branch's next level on.
object_3d_route_graph make_arrival_graph(const std::vector<vec3d> &approach, const std::vector<vec3d> &places)
{
	std::vector<vec3d> main = approach;
	main.push_back(places[0]);
	const int branch = (int)approach.size() - 2;
	std::vector<std::vector<vec3d>> lines;
	for (std::size_t i = 1; i < places.size(); i++)
	{
		const float dx = places[i].x - places[0].x, dz = places[i].z - places[0].z;
		std::vector<vec3d> line;
		for (std::size_t level = (std::size_t)branch + 1; level + 1 < main.size(); level++)
			line.push_back(shifted(main[level], dx, dz));
		line.push_back(places[i]);
		lines.push_back(line);
	}
	return make_route_graph(main, branch, lines);
}

// One line a place, all of the same length: each line starts with its own black segment
// (a start of the chain) and keeps its place's offset from the first all along, so that
// every level of the chain has a slot for each place. A fixed-wing flight takes off
// together: its members wait for each other on the runway, each on its own slot. Each
// line's points in the air (above the ground) lie a further air_spacing along z per line,
// so that aircraft arriving together on their lines fly in trail well apart.
object_3d_route_graph make_parallel_graph(const std::vector<vec3d> &approach, const std::vector<vec3d> &places, float air_spacing = 0.0f)
{
	object_3d_route_graph g;
	const int n = (int)approach.size() + 1, lines = (int)places.size();
	for (std::size_t line = 0; line < places.size(); line++)
	{
		const vec3d &place = places[line];
		for (const vec3d &p : approach)
			g.points.push_back(shifted(p, place.x - places[0].x, place.z - places[0].z + (p.y > 0.0f ? air_spacing * (float)line : 0.0f)));
		g.points.push_back(place);
	}
	const auto link = [&](int line, int i) {
		g.segments.push_back(line * n + i);
		g.segments.push_back(line * n + i + 1);
	};
	for (int line = 0; line < lines; line++)
		link(line, 0);
	for (int i = 1; i + 1 < n; i++)
		link(0, i);
	for (int line = 1; line < lines; line++)
		for (int i = 1; i + 1 < n; i++)
			link(line, i);
	g.groups.push_back({lines, 0, 0, 0});
	g.groups.push_back({n - 2, 0, 255, 0});
	if (lines > 1)
		g.groups.push_back({(lines - 1) * (n - 2), 128, 128, 128});
	return g;
}

// A holding circuit of two lines side by side, starting and ending at its first corner.
object_3d_route_graph make_holding_graph(vec3d centre, float half_x, float half_z, float height)
{
	const std::vector<vec3d> corners = {{centre.x - half_x, height, centre.z - half_z}, {centre.x - half_x, height, centre.z + half_z},
		{centre.x + half_x, height, centre.z + half_z}, {centre.x + half_x, height, centre.z - half_z},
		{centre.x, height, centre.z - half_z}};
	// the start keeps a single segment: the second line leaves from the first corner on
	std::vector<vec3d> beside;
	for (std::size_t i = 2; i < corners.size(); i++)
		beside.push_back(shifted(corners[i], 0.0f, -20.0f));
	return make_route_graph(corners, 1, {beside});
}

struct keysite_layout
{
	int index;
	const char *name;
	bool russian;
	bool airbase;
};

void add_route(object_set &set, model_scene &scene, int id, const object_3d_route_graph &graph)
{
	scene.nodes.push_back(make_node(0, {id}, {0.0f, 0.0f, 0.0f}));
	set.route_graphs.push_back({scene.index, id, graph});
}

void add_part(model_scene &scene, int object, float x, float z, float heading_degrees)
{
	const float heading = heading_degrees * 0.017453292519944f;
	std::uint32_t bits;
	std::memcpy(&bits, &heading, 4);
	scene.placements.push_back({object, x, 0.0f, z, {bits, 0, 0}});
}

// Helicopter pads in a row along x at z; the routes come in from +z and leave to -z.
void add_helicopter_routes(object_set &set, model_scene &scene, const std::vector<vec3d> &pads, vec3d holding_centre)
{
	const vec3d first = pads[0];
	add_route(set, scene, ROUTE_HELICOPTER_LANDING,
		make_arrival_graph({shifted({first.x, 80.0f, 0.0f}, 0.0f, first.z + 700.0f), shifted({first.x, 50.0f, 0.0f}, 0.0f, first.z + 400.0f),
							   shifted({first.x, 25.0f, 0.0f}, 0.0f, first.z + 200.0f), shifted({first.x, 12.0f, 0.0f}, 0.0f, first.z + 90.0f),
							   shifted({first.x, 4.0f, 0.0f}, 0.0f, first.z + 30.0f)},
			pads));
	add_route(set, scene, ROUTE_HELICOPTER_TAKEOFF,
		make_arrival_graph({shifted({first.x, 80.0f, 0.0f}, 0.0f, first.z - 700.0f), shifted({first.x, 50.0f, 0.0f}, 0.0f, first.z - 400.0f),
							   shifted({first.x, 25.0f, 0.0f}, 0.0f, first.z - 200.0f), shifted({first.x, 12.0f, 0.0f}, 0.0f, first.z - 90.0f),
							   shifted({first.x, 4.0f, 0.0f}, 0.0f, first.z - 30.0f)},
			pads));
	add_route(set, scene, ROUTE_HELICOPTER_LANDING_HOLDING, make_holding_graph(holding_centre, 150.0f, 100.0f, 150.0f));
	add_route(set, scene, ROUTE_HELICOPTER_TAKEOFF_HOLDING, make_holding_graph(shifted(holding_centre, 0.0f, -900.0f), 150.0f, 100.0f, 150.0f));
}

void make_keysite_object(object_set &set, const keysite_layout &k)
{
	const model_style tarmac = paint(70, 72, 74), pad = paint(110, 112, 108), marking = paint(230, 230, 220), grass = paint(96, 112, 70);
	model_mesh m;
	model_scene scene = make_scene(k.index, 0);
	if (k.airbase)
	{
		// runway along z at x = 150, taxiway to the apron, helicopter pads north of the apron
		add_box(m, make_frame(), {130.0f, 0.0f, -600.0f}, {170.0f, 0.15f, 700.0f}, tarmac);
		for (float z = -560.0f; z < 660.0f; z += 60.0f)
			add_box(m, make_frame(), {149.0f, 0.15f, z}, {151.0f, 0.2f, z + 30.0f}, marking);
		// the hard standing at the runway's south end, where a flight lines up in trail
		add_box(m, make_frame(), {40.0f, 0.0f, -610.0f}, {130.0f, 0.15f, -290.0f}, tarmac);
		add_box(m, make_frame(), {40.0f, 0.0f, -610.0f}, {60.0f, 0.15f, -60.0f}, tarmac);
		add_box(m, make_frame(), {-120.0f, 0.0f, -200.0f}, {60.0f, 0.15f, 40.0f}, tarmac);
		for (float x : {-60.0f, -20.0f, 20.0f, 60.0f})
		{
			add_box(m, make_frame(), {x - 12.0f, 0.0f, 138.0f}, {x + 12.0f, 0.15f, 162.0f}, pad);
			add_box(m, make_frame(), {x - 1.0f, 0.15f, 144.0f}, {x + 1.0f, 0.2f, 156.0f}, marking);
		}
		// the road from the gate in the west
		add_box(m, make_frame(), {-320.0f, 0.0f, -110.0f}, {-120.0f, 0.15f, -90.0f}, tarmac);
		add_box(m, make_frame(), {-180.0f, 0.0f, -96.0f}, {-176.0f, 3.0f, -104.0f}, grass);
		scene.main_object = set.add_object(m, k.name, false);

		// fixed wing: in over the north end, roll out south, off the runway's south end and up
		// the taxiway to the stands; out the same way and take off to the north, a flight
		// together, each on its line. Each stand has its own line in too, its approach 600 m
		// behind the last, so that aircraft coming home together land in trail rather than one
		// waiting in the holding pattern for the other: the landing that calls a held aircraft
		// in leaves its own group busy.
		// Eight stands in a row along the apron's east side, the first the southernmost
		std::vector<vec3d> fixed_wing_stands;
		for (int i = 0; i < 8; i++)
			fixed_wing_stands.push_back({0.0f, 0.0f, -190.0f + 30.0f * (float)i});
		add_route(set, scene, ROUTE_FIXED_WING_LANDING,
			make_parallel_graph({{150.0f, 400.0f, 4000.0f}, {150.0f, 250.0f, 2500.0f}, {150.0f, 80.0f, 1200.0f}, {150.0f, 0.0f, 560.0f},
								   {150.0f, 0.0f, -300.0f}, {150.0f, 0.0f, -500.0f}, {120.0f, 0.0f, -520.0f}, {50.0f, 0.0f, -520.0f},
								   {50.0f, 0.0f, -210.0f}, {20.0f, 0.0f, -190.0f}},
				fixed_wing_stands, 600.0f));
		add_route(set, scene, ROUTE_FIXED_WING_TAKEOFF,
			make_parallel_graph({{150.0f, 400.0f, 3000.0f}, {150.0f, 150.0f, 1600.0f}, {150.0f, 0.0f, 400.0f}, {150.0f, 0.0f, -560.0f},
									{120.0f, 0.0f, -520.0f}, {50.0f, 0.0f, -520.0f}, {50.0f, 0.0f, -210.0f}, {20.0f, 0.0f, -190.0f}},
				fixed_wing_stands));
		add_route(set, scene, ROUTE_FIXED_WING_LANDING_HOLDING, make_holding_graph({150.0f, 0.0f, 6000.0f}, 1500.0f, 1000.0f, 600.0f));
		add_route(set, scene, ROUTE_FIXED_WING_TAKEOFF_HOLDING, make_holding_graph({150.0f, 0.0f, 5000.0f}, 1500.0f, 1000.0f, 600.0f));

		add_helicopter_routes(set, scene, {{-60.0f, 0.0f, 150.0f}, {-20.0f, 0.0f, 150.0f}, {20.0f, 0.0f, 150.0f}, {60.0f, 0.0f, 150.0f}},
			{0.0f, 0.0f, 1100.0f});

		// vehicles: in through the gate in the west to the parking row by the ground hangar
		const std::vector<vec3d> parking = {{-110.0f, 0.0f, -150.0f}, {-110.0f, 0.0f, -135.0f}, {-110.0f, 0.0f, -120.0f}, {-110.0f, 0.0f, -165.0f}};
		add_route(set, scene, ROUTE_GROUND_LANDING,
			make_arrival_graph({{-600.0f, 0.0f, -100.0f}, {-320.0f, 0.0f, -100.0f}, {-178.0f, 0.0f, -100.0f}, {-130.0f, 0.0f, -130.0f},
								   {-115.0f, 0.0f, -150.0f}},
				parking));
		add_route(set, scene, ROUTE_GROUND_TAKEOFF,
			make_arrival_graph({{-600.0f, 0.0f, -100.0f}, {-320.0f, 0.0f, -100.0f}, {-178.0f, 0.0f, -100.0f}, {-130.0f, 0.0f, -130.0f},
								   {-115.0f, 0.0f, -150.0f}},
				parking));
		add_route(set, scene, ROUTE_GROUND_LANDING_HOLDING, make_holding_graph({-500.0f, 0.0f, -100.0f}, 40.0f, 40.0f, 0.0f));
		add_route(set, scene, ROUTE_GROUND_TAKEOFF_HOLDING, make_holding_graph({-500.0f, 0.0f, -100.0f}, 40.0f, 40.0f, 0.0f));

		add_part(scene, k.russian ? OBJECT_3D_RUSSIAN_HANGAR04 : OBJECT_3D_AMERICAN_HANGAR03, -160.0f, 150.0f, 90.0f);
		add_part(scene, k.russian ? OBJECT_3D_RUSSIAN_HANGAR01 : OBJECT_3D_AMERICAN_HANGAR01, -40.0f, -250.0f, 0.0f);
		add_part(scene, k.russian ? OBJECT_3D_RUSSIAN_HANGAR07 : OBJECT_3D_AMERICAN_HANGAR11, -170.0f, -150.0f, 90.0f);
		add_part(scene, k.russian ? OBJECT_3D_RUSSIAN_CONTROL_TOWER01 : OBJECT_3D_AMERICAN_CONTROL_TOWER01, 90.0f, 0.0f, 0.0f);
	}
	else
	{
		// four pads in a row, the tents and fuel behind them
		for (float x : {-45.0f, -15.0f, 15.0f, 45.0f})
		{
			add_box(m, make_frame(), {x - 10.0f, 0.0f, -10.0f}, {x + 10.0f, 0.12f, 10.0f}, pad);
			add_box(m, make_frame(), {x - 1.0f, 0.12f, -5.0f}, {x + 1.0f, 0.16f, 5.0f}, marking);
		}
		scene.main_object = set.add_object(m, k.name, false);
		add_helicopter_routes(set, scene, {{-45.0f, 0.0f, 0.0f}, {-15.0f, 0.0f, 0.0f}, {15.0f, 0.0f, 0.0f}, {45.0f, 0.0f, 0.0f}},
			{0.0f, 0.0f, 900.0f});
		add_part(scene, k.russian ? OBJECT_3D_AMERICAN_TENT02 : OBJECT_3D_AMERICAN_TENT01, -20.0f, -50.0f, 0.0f);
		add_part(scene, k.russian ? OBJECT_3D_RUSSIAN_MOBILE_FUEL01 : OBJECT_3D_AMERICAN_MOBILE_FUEL01, 25.0f, -50.0f, 90.0f);
	}
	set.add_scene(scene);
}

}  // namespace

void generate_keysite_objects(object_set &set)
{
	const keysite_layout layouts[] = {
		{OBJECT_3D_AMERICAN_AIRPORT01, "AMERICAN_AIRPORT01", false, true},
		{OBJECT_3D_RUSSIAN_AIRPORT01, "RUSSIAN_AIRPORT01", true, true},
		{OBJECT_3D_AMERICAN_FARP01, "AMERICAN_FARP01", false, false},
		{OBJECT_3D_RUSSIAN_FARP01, "RUSSIAN_FARP01", true, false},
	};
	for (const keysite_layout &k : layouts)
		make_keysite_object(set, k);
}
