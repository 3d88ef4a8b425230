// Ground vehicles and infantry: tanks, fighting vehicles, carriers, artillery, rocket
// launchers, air-defence vehicles and trucks of both sides, with turrets and guns on
// their hardpoints, wheels the game turns (181/183 front, 180/182 rear), lights (185),
// wake points (184), radars (132) and raised launchers (90), and their wrecks. The
// ground is y = 0; noses point along +z.

#include <algorithm>
#include <cmath>

#include "tools/fxgen/gen_objects.h"

namespace {

// A quarter turn in radians. As a heading it lays a part built along z across the vehicle, like an
// axle; as a pitch it stands the part upright, like a turret ring.
const float half_pi = 1.5707963f;

// Collects the parts of one vehicle while the add_ functions run. finish_vehicle copies it into
// the live scene and the wreck scene, so a part added after that call appears in neither.
struct vehicle_build
{
	// body is the detailed mesh and becomes the scene's main object. hull is made of plain boxes
	// and becomes its approximation, so a change of outline in one usually needs the same change
	// in the other.
	model_mesh body, hull;
	model_mesh wreck_extras;   // what the wreck keeps of the sub-objects, as part of its body
	// Sub-objects of the live scene. The wreck doesn't receive them, which is why wheels and
	// turrets are also merged into wreck_extras.
	std::vector<model_node> nodes;
	// Texture animation numbers used by the body's styles. The scene gets this list in
	// finish_vehicle, so whoever adds an animated surface must add its number here too.
	std::vector<int> animations;
	// Used for placing cameras and target points, not for building the meshes. The height of a
	// tracked vehicle is hull plus turret; a wheeled one uses its cab height.
	float length, height;
	model_style flat;
	bool blue;
};

// A side profile (z along, y up) extruded across x from x0 to x1.
void add_side_profile(model_mesh &m, const std::vector<vec2d> &profile, float x0, float x1, const model_style &style)
{
	// With a heading of minus a quarter turn the prism's own x runs along +z and its own z along
	// -x. The limits are therefore negated and swapped: x from 1.19 to 1.83 becomes -1.83 to -1.19
	// in the prism. The profiles passed in run counterclockwise, seen with +z to the right and y
	// up; keep new ones in that order.
	add_prism(m, make_frame(0.0f, 0.0f, 0.0f, -half_pi), profile, -x1, -x0, style);
}

// Picks the skin by side: blue vehicles get the woodland texture, the others an untextured olive.
// The olive has the same base colour as vehicle_flat_colour, so body and hull of those vehicles
// agree.
model_style vehicle_paint(bool blue, bool smooth = false)
{
	if (blue)
		return camouflage_style(TEXTURE_CAMOUFLAGE_WOODLAND, 2.5f, smooth);
	return smooth ? smooth_paint(88, 98, 62, 10) : paint(88, 98, 62, 5);
}

// A single untextured colour for the box hull. For the blue side it has to be chosen by eye
// against the woodland texture, so revisit it if that texture changes.
model_style vehicle_flat_colour(bool blue)
{
	return blue ? paint(92, 96, 66) : paint(88, 98, 62);
}

// Tracks each side: a belt with the track texture animation, road wheels inside it.
void add_tracks(object_set &set, vehicle_build &v, float half_width, float track_width, float z0, float z1, float wheel_radius, int wheels, bool wheel_ids)
{
	// The wrap flags let the small track pattern repeat along the belt. With a length of 7.9 the
	// belt runs from -3.85 to 3.55, much longer than the pattern size of 0.8.
	model_style belt = make_style(255, 255, 255, SURFACE_FLAG_TEXTURED | SURFACE_FLAG_TEXTURE_ANIMATION | SURFACE_FLAG_WRAP_U | SURFACE_FLAG_WRAP_V);
	// With the texture animation flag set, this field holds an animation number instead of a
	// texture number. That number must also be in the vehicle's animation list, which is seen to
	// below.
	belt.texture = ANIMATION_TRACKS;
	belt.texture_size = 0.8f;
	const float h = wheel_radius * 2.0f;
	for (float side : {-1.0f, 1.0f})
	{
		// Both belts are measured inward from the full width. With half_width 1.83 and track_width
		// 0.64 the left belt covers -1.83 to -1.19 and the right one 1.19 to 1.83.
		const float x0 = side < 0 ? -half_width : half_width - track_width;
		// The lower corners are cut off by one wheel radius to suggest the curve round the end
		// wheels, and the upper run lies 0.1 above the wheel tops.
		add_side_profile(v.body, {{z0, wheel_radius}, {z0 + wheel_radius, 0.0f}, {z1 - wheel_radius, 0.0f}, {z1, wheel_radius}, {z1 - 0.2f, h + 0.1f}, {z0 + 0.2f, h + 0.1f}}, x0, x0 + track_width, belt);
		add_box(v.hull, make_frame(), {x0, 0.0f, z0}, {x0 + track_width, h + 0.1f, z1}, paint(40, 40, 38));
	}
	// Listed once per vehicle, even if tracks are added to the same build again.
	if (std::find(v.animations.begin(), v.animations.end(), (int)ANIMATION_TRACKS) == v.animations.end())
		v.animations.push_back(ANIMATION_TRACKS);
	model_mesh wheel;
	// The wheel is 0.02 wider than the belt on both sides, so its faces show outside it. Its
	// radius is 85% of wheel_radius while its centre sits at the full wheel_radius, which keeps
	// the rim above the ground and inside the belt.
	add_cylinder(wheel, make_frame(0, 0, 0, half_pi), -track_width * 0.5f - 0.02f, wheel_radius * 0.85f, track_width * 0.5f + 0.02f, wheel_radius * 0.85f, 10, paint(45, 47, 42));
	// A bar across the faces, 0.01 proud of them. A plain cylinder looks nearly the same at any
	// angle, so the bar is what makes the turning visible.
	add_box(wheel, make_frame(), {-track_width * 0.5f - 0.03f, -0.05f, -wheel_radius * 0.6f}, {track_width * 0.5f + 0.03f, 0.05f, wheel_radius * 0.6f}, paint(70, 72, 66));
	// One mesh serves both sides: it is symmetrical about its middle, and the nodes below differ
	// in position and ids, not in shape.
	const int wheel_object = set.add_object(wheel, "road wheel", false);
	for (float side : {-1.0f, 1.0f})
		for (int i = 0; i < wheels; i++)
		{
			// Spreads the wheels evenly between the ends of the flat lower run. For z0 -3.85, z1
			// 3.55, radius 0.38 and 7 wheels they go from -3.47 to 3.17 in steps of about 1.11.
			// There must be at least two wheels, since the step divides by wheels - 1.
			const float z = z0 + wheel_radius + (z1 - z0 - 2.0f * wheel_radius) * (float)i / (float)(wheels - 1);
			model_node n = make_node(wheel_object, wheel_ids ? std::vector<int>{i == wheels - 1 ? ID_WHEELS_REAR : ID_WHEELS} : std::vector<int>{},
				{side * (half_width - track_width * 0.5f), wheel_radius, z});
			// The wreck has no wheel nodes, so a copy of the mesh is fixed into its body at the
			// same place.
			add_mesh(v.wreck_extras, make_frame(n.position), wheel);
			n.maximum_approximation = 1;
			v.nodes.push_back(n);
		}
}

// Wheels: front axles turn as 181 (plain) and 183 (blurred), rear axles as 180 and 182.
void add_wheels(object_set &set, vehicle_build &v, const std::vector<float> &axles, int front_axles, float half_track, float radius, float width, bool wheel_ids)
{
	// The texture size is the wheel's diameter, so the tyre picture scales with the radius.
	const model_style tyre = make_textured_style(TEXTURE_TYRE, radius * 2.0f, 255, 255, 255);
	model_mesh wheel;
	add_cylinder(wheel, make_frame(0, 0, 0, half_pi), -width * 0.5f, radius, width * 0.5f, radius, 12, tyre);
	// A hub on one face; the next line turns the same shape the other way round for the opposite
	// face. With hubs on both, the wheel fits the left and the right side without a mirrored copy.
	add_cylinder(wheel, make_frame(0, 0, 0, half_pi), width * 0.5f, radius * 0.5f, width * 0.5f + 0.02f, radius * 0.5f, 8, paint(70, 72, 60));
	add_cylinder(wheel, make_frame(0, 0, 0, -half_pi), width * 0.5f, radius * 0.5f, width * 0.5f + 0.02f, radius * 0.5f, 8, paint(70, 72, 60));
	// Four bars at 0, 45, 90 and 135 degrees. As a bar passes through the centre it makes two
	// spokes, giving eight in all. They reach 0.03 past the tyre, just beyond the hubs at 0.02.
	for (int k = 0; k < 4; k++)
		add_box(wheel, make_frame(0, 0, 0, 0, 0.7854f * (float)k), {-width * 0.5f - 0.03f, -0.04f, -radius * 0.4f}, {width * 0.5f + 0.03f, 0.04f, radius * 0.4f}, paint(40, 40, 38));
	const int plain = set.add_object(wheel, "wheel", false);
	// The turning version keeps the sizes of tyre and hubs but has flat colours and no bars, so no
	// pattern is left that would show its angle. Keep its dimensions equal to the plain wheel's,
	// or the wheel will change size when one replaces the other.
	model_mesh blur;
	add_cylinder(blur, make_frame(0, 0, 0, half_pi), -width * 0.5f, radius, width * 0.5f, radius, 12, paint(32, 32, 32));
	add_cylinder(blur, make_frame(0, 0, 0, half_pi), width * 0.5f, radius * 0.5f, width * 0.5f + 0.02f, radius * 0.5f, 8, paint(60, 62, 54));
	add_cylinder(blur, make_frame(0, 0, 0, -half_pi), width * 0.5f, radius * 0.5f, width * 0.5f + 0.02f, radius * 0.5f, 8, paint(60, 62, 54));
	const int blurred = set.add_object(blur, "wheel turning", false);
	for (std::size_t a = 0; a < axles.size(); a++)
		for (float side : {-1.0f, 1.0f})
		{
			// The axles are listed from the nose backwards, and the first front_axles of them
			// count as front. For {4.0, 2.5, -1.8, -3.3} with 2, the axles at 4.0 and 2.5 are
			// front.
			const bool front = (int)a < front_axles;
			// The centre is one radius up, so the tyre just touches the ground at y = 0.
			const vec3d p = {side * half_track, radius, axles[a]};
			// Without wheel_ids the node gets an empty id list, so the wheel cannot be addressed
			// by number and simply stands there.
			model_node n = make_node(plain, wheel_ids ? std::vector<int>{front ? ID_WHEELS : ID_WHEELS_REAR} : std::vector<int>{}, p);
			n.maximum_approximation = 2;
			v.nodes.push_back(n);
			// The blurred wheel sits exactly on the plain one and differs by its id, so whoever
			// drives the ids has to choose between them. Without ids nothing could make that
			// choice, so the plain wheel is added alone.
			if (wheel_ids)
			{
				model_node b = make_node(blurred, {front ? ID_WHEELS_BLURRED : ID_WHEELS_REAR_BLURRED}, p);
				b.maximum_approximation = 2;
				v.nodes.push_back(b);
			}
			// In the hull a wheel is just a box from the ground to the top of the tyre.
			add_box(v.hull, make_frame(), {p.x - width * 0.5f, 0.0f, p.z - radius}, {p.x + width * 0.5f, radius * 2.0f, p.z + radius}, paint(35, 35, 35));
			// Wreck wheels sit at 80% of their height and lean opposite ways on the two sides.
			// Their lower edge drops below the ground here; finish_vehicle later flattens it to y
			// = 0.
			add_mesh(v.wreck_extras, make_frame(p.x, p.y * 0.8f, p.z, 0.0f, 0.0f, side * 0.2f), wheel);
		}
}

// Adds the lamps twice: glowing panels as a sub-object with its own id, and dull panels fixed in
// the body directly behind them. With the sub-object hidden, the dull ones remain. half_width is
// the distance of the lamps from the centre line, not the vehicle's half width.
void add_lights(object_set &set, vehicle_build &v, float half_width, float y, float z)
{
	model_mesh lights;
	for (float side : {-1.0f, 1.0f})
		add_box(lights, make_frame(), {side * half_width - 0.1f, y - 0.08f, z}, {side * half_width + 0.1f, y + 0.08f, z + 0.03f}, self_lit(255, 250, 210));
	const int object = set.add_object(lights, "headlights", false);
	// The node sits at the origin because the panels were already built in vehicle coordinates.
	// Both lamps are one object and so switch together.
	model_node n = make_node(object, {ID_VEHICLE_LIGHTS}, {0.0f, 0.0f, 0.0f});
	n.maximum_approximation = 1;
	v.nodes.push_back(n);
	// The dull panels end at z, where the glowing ones begin, so the two don't overlap.
	for (float side : {-1.0f, 1.0f})
		add_box(v.body, make_frame(), {side * half_width - 0.1f, y - 0.08f, z - 0.02f}, {side * half_width + 0.1f, y + 0.08f, z}, paint(150, 150, 140));
}

// Marks two points just above the ground, one on each side. The callers pass the rear end of the
// vehicle as z.
void add_wake_points(vehicle_build &v, float half_width, float z)
{
	v.nodes.push_back(make_point_node(ID_VEHICLE_WAKE, {-half_width, 0.1f, z}));
	v.nodes.push_back(make_point_node(ID_VEHICLE_WAKE, {half_width, 0.1f, z}));
}

// Puts three number plates on both flanks. half_width must be where the side surface lies at that
// height, as the plates stand just 0.01 outside it; a smaller value would bury them in the body.
void add_digits(vehicle_build &v, float half_width, float y, float z)
{
	// Registers the same animation numbers that the plates below use. The two lists must be
	// changed together, or a plate would show an animation the scene doesn't list.
	v.animations.insert(v.animations.end(), v.blue ? std::initializer_list<int>{31, 32, 37} : std::initializer_list<int>{34, 35, 36});
	const std::vector<int> digits = v.blue ? std::vector<int>{31, 32, 37} : std::vector<int>{34, 35, 36};
	add_digit_plates(v.body, make_frame(-half_width - 0.01f, y, z, half_pi), digits, 0.35f);
	// This row faces the other way from the left one, so it starts 0.6 further back.
	add_digit_plates(v.body, make_frame(half_width + 0.01f, y, z - 0.6f, -half_pi), digits, 0.35f);
}

// A radar: an antenna turning once a cycle of its keys.
model_node make_radar(object_set &set, vec3d position, float width, float height, const model_style &style)
{
	model_mesh radar;
	// A mast from the foot at the origin up to 0.4, where the antenna panel begins. The position
	// given to the node is therefore the foot, relative to whatever node the radar is attached to.
	add_cylinder(radar, make_frame(0, 0, 0, 0, half_pi), 0.0f, 0.08f, 0.4f, 0.08f, 6, style);
	add_box(radar, make_frame(), {-width * 0.5f, 0.4f, -0.05f}, {width * 0.5f, 0.4f + height, 0.05f}, style);
	// The face of the antenna, inset from the edges and in front of the panel. For a height of
	// 0.35 the panel spans 0.4 to 0.75 and the face 0.45 to 0.70.
	add_box(radar, make_frame(), {-width * 0.45f, 0.45f, 0.05f}, {width * 0.45f, 0.35f + height, 0.08f}, paint(90, 95, 90));
	const int object = set.add_object(radar, "radar antenna", false);
	model_node n = make_node(object, {ID_RADAR}, position);
	// The keys carry the position as well as the turn, so both repeat the node's position; a key
	// left at zero would pull the antenna to its parent's origin.
	keyframe_3d k0 = make_rest_key(0, position.x, position.y, position.z);
	keyframe_3d k1 = k0;
	k1.frame = 30;
	// A full turn and not zero: the last key looks the same as the first, so the cycle repeats
	// without a jump, yet there is an angle to pass through in between. The linear setting on the
	// next line keeps the speed even.
	k1.heading = 6.2831853f;
	k1.linear = 1;
	n.keys = {k0, k1};
	n.maximum_approximation = 2;
	return n;
}

// A gun barrel along +z with its mantlet: the pitch part of a turret.
int make_gun(object_set &set, float length, float radius, float mantlet, const model_style &style, bool muzzle_brake = true)
{
	model_mesh gun;
	// The origin of the gun is its pivot, inside the mantlet. A rack's offset therefore places the
	// pivot, and the barrel turns about it.
	add_box(gun, make_frame(), {-mantlet, -mantlet * 0.7f, -0.3f}, {mantlet, mantlet * 0.7f, 0.25f}, style);
	// The barrel starts where the mantlet ends and narrows in two parts. For length 5.6 and radius
	// 0.09 it goes from 0.117 to 0.09 at 2.8 and then to 0.081 at the muzzle.
	add_cylinder(gun, make_frame(), 0.25f, radius * 1.3f, length * 0.5f, radius, 8, style, false);
	add_cylinder(gun, make_frame(), length * 0.5f, radius, length, radius * 0.9f, 8, style, false);
	if (muzzle_brake)
		add_cylinder(gun, make_frame(), length - 0.35f, radius * 1.6f, length, radius * 1.6f, 8, style);
	// A dark disc 0.01 in front of the muzzle that looks like the open bore, without a hole in the
	// mesh.
	add_cylinder(gun, make_frame(), length, radius * 0.6f, length + 0.01f, radius * 0.6f, 8, paint(15, 15, 15));
	// The returned object number goes into a weapon rack. The callers repeat the length as the
	// rack's flash point, so the two numbers must change together.
	return set.add_object(gun, "gun", false);
}

// The barrel ends at 1.1, the flash point used in roof_mg. The post reaches down to -0.35, so the
// origin lies at the gun and not at its foot.
int make_machine_gun(object_set &set, const model_style &style)
{
	model_mesh mg;
	add_box(mg, make_frame(), {-0.07f, -0.08f, -0.4f}, {0.07f, 0.08f, 0.2f}, style);
	add_cylinder(mg, make_frame(), 0.2f, 0.03f, 1.1f, 0.025f, 5, paint(25, 25, 25));
	add_tube(mg, make_frame(), {0, -0.08f, -0.1f}, {0, -0.35f, -0.1f}, 0.03f, 4, style);
	return set.add_object(mg, "machine gun", false);
}

// Three tubes on each side, fanned outward by headings of 0.3, 0.5 and 0.7 radians and mirrored by
// the sign of side. Both sides are one object, so a single rack carries all six.
int make_smoke_launchers(object_set &set, float half_width, const model_style &style)
{
	model_mesh smoke;
	for (float side : {-1.0f, 1.0f})
		for (int k = 0; k < 3; k++)
			add_cylinder(smoke, make_frame(side * half_width, 0.0f, 0.0f, side * (0.3f + 0.2f * (float)k), -0.5f), 0.0f, 0.05f, 0.3f, 0.05f, 6, style);
	return set.add_object(smoke, "smoke grenade launchers", false);
}

// Closes a build and adds two scenes to the set: the live vehicle, with nodes, animations and a
// box approximation, and the wreck, a single burnt mesh. Call it last and once per build, since it
// also adds the target point to v.nodes.
void finish_vehicle(object_set &set, vehicle_build &v, int index, const char *name, int wreck_index, const char *wreck_name)
{
	// The aiming point lies at mid-height, so v.height must be set before this.
	v.nodes.push_back(make_target_point({0.0f, v.height * 0.5f, 0.0f}));
	const int main = set.add_object(v.body, name);
	const int hull = set.add_object(v.hull, name);
	model_scene s = make_scene(index, main);
	s.approximations = {{hull, 400.0f}};
	s.minimum_shadow_approximation = 2;
	s.texture_animations = v.animations;
	s.nodes = v.nodes;
	add_standard_cameras(s, v.length * 0.6f, v.height * 0.5f);
	set.add_scene(s);

	// the wreck: the body with what it keeps of its parts, burnt and settled
	model_mesh wreck = v.body;
	// wreck is a copy, so nothing done to it from here on reaches the live body. The extras are
	// already in vehicle coordinates and can be appended as they are.
	wreck.append(v.wreck_extras);
	// Squashes the wreck to 92% and sinks it by 0.05, with the ground as the lower limit. A deck
	// at 1.45 ends at about 1.28, while points at 0.05 and below end at 0.
	for (vec3d &p : wreck.points)
		p.y = std::max(0.0f, p.y * 0.92f - 0.05f);
	for (model_style &st : wreck.styles)
		st = charred(st);
	model_scene w = make_scene(wreck_index, set.add_object(wreck, wreck_name));
	// Aimed lower than the live vehicle, at 40% of its height, as the wreck has settled.
	w.nodes.push_back(make_target_point({0.0f, v.height * 0.4f, 0.0f}));
	add_standard_cameras(w, v.length * 0.6f, v.height * 0.4f);
	set.add_scene(w);
}

// A turret or mount on a hardpoint; the wreck keeps it knocked askew.
model_node add_turret(object_set &set, vehicle_build &v, const model_mesh &mesh, vec3d position, const std::vector<weapon_rack> &racks, const char *what)
{
	const int object = set.add_object(mesh, what, false);
	// The wreck's copy is shifted by a few hand-widths and turned by 0.6 radians. Just this mesh
	// is copied; the guns and launchers in the racks don't appear in the wreck.
	add_mesh(v.wreck_extras, make_frame(position.x + 0.15f, position.y - 0.05f, position.z - 0.2f, 0.6f, 0.06f, 0.08f), mesh);
	// The node is returned and not stored, so the caller can hang children on it or wrap it first.
	// The caller has to put it into v.nodes itself.
	return make_hardpoint(object, position, 0.0f, racks);
}

// ---- tanks and fighting vehicles ----

struct armour_design
{
	// Scene numbers of the live vehicle and of its wreck.
	int index, wreck;
	const char *name, *wreck_name;
	bool blue;
	// half_width goes to the outer face of the tracks, and track_width is taken inward from there.
	// length is the full length, with the hull centred on z = 0.
	float length, half_width, hull_height, track_width, wheel_radius;
	int road_wheels;
	// turret_x and turret_z place the turret's centre on the hull roof; turret_length is the full
	// length. Vehicles that build their own mount can leave the sizes at zero.
	float turret_z, turret_half_width, turret_length, turret_height, turret_x;
	// Chooses the wedge-nosed turret profile in make_turret_mesh instead of the boxy one.
	bool tank;
};

// Builds what the tracked vehicles share, from hull to markings, and leaves the turret and
// finish_vehicle to the caller. Of the turret's fields it reads just turret_height, for the
// overall height.
vehicle_build make_armour_hull(object_set &set, const armour_design &d, bool wheel_ids)
{
	vehicle_build v = {};
	v.blue = d.blue;
	v.length = d.length;
	v.height = d.hull_height + d.turret_height;
	v.flat = vehicle_flat_colour(d.blue);
	const model_style skin = vehicle_paint(d.blue);
	// base is the height of the belly, at 60% of the wheel radius, so it hangs a little below the
	// axles.
	const float l = d.length * 0.5f, h = d.hull_height, base = d.wheel_radius * 0.6f;
	// The hull sides reach partly over the tracks. For half_width 1.83 and track_width 0.64 they
	// lie at about 1.45, while the inner edge of the belt is at 1.19, so no gap shows between hull
	// and belt.
	const float inner = d.half_width - d.track_width * 0.6f;
	// hull with a sloped glacis and rear
	add_side_profile(v.body, {{-l, base + 0.2f}, {-l + 0.3f, base}, {l - 1.2f, base}, {l, h * 0.55f}, {l - 1.6f, h}, {-l + 0.1f, h}}, -inner, inner, skin);
	// A thin shelf across the full width, above the belts, that serves as the track guards.
	add_box(v.body, make_frame(), {-d.half_width, h * 0.75f, -l + 0.1f}, {d.half_width, h * 0.8f, l - 0.3f}, skin);
	add_box(v.hull, make_frame(), {-d.half_width, base, -l}, {d.half_width, h, l}, v.flat);
	add_tracks(set, v, d.half_width, d.track_width, -l + 0.1f, l - 0.4f, d.wheel_radius, d.road_wheels, wheel_ids);
	add_lights(set, v, inner - 0.2f, h * 0.7f, l - 0.25f);
	add_wake_points(v, d.half_width - 0.3f, -l);
	add_digits(v, inner, h * 0.45f, l * 0.2f);
	return v;
}

// Builds the turret around its ring: x and z centred on the origin, y = 0 on the hull roof. The
// tank form runs further forward and back than turret_length; for 3.3 it spans -2.05 to 2.15.
model_mesh make_turret_mesh(const armour_design &d, const model_style &skin)
{
	model_mesh t;
	const float tw = d.turret_half_width, tl = d.turret_length * 0.5f, th = d.turret_height;
	if (d.tank)
		add_side_profile(t, {{-tl - 0.4f, 0.05f}, {tl, 0.0f}, {tl + 0.5f, th * 0.45f}, {tl - 0.4f, th}, {-tl - 0.4f, th * 0.95f}}, -tw, tw, skin);
	else
		add_side_profile(t, {{-tl, 0.0f}, {tl, 0.0f}, {tl - 0.25f, th}, {-tl + 0.2f, th}}, -tw, tw, skin);
	// The roof hatch, 0.16 high. make_armour puts the roof gun on top of it from the same
	// proportions: -0.45 of the half width, and -0.3 of the half length, which is -0.15 of the
	// full length. Move one and the other must follow.
	add_cylinder(t, make_frame(-tw * 0.45f, th, -tl * 0.3f, 0, half_pi), 0.0f, 0.32f, 0.16f, 0.3f, 8, paint(45, 47, 40));
	return t;
}

// A tank or fighting vehicle: the turret is hardpoint 0 with its racks; a roof gun on it is hardpoint 1.
void make_armour(object_set &set, const armour_design &d, const std::vector<weapon_rack> &turret_racks, const std::vector<weapon_rack> &roof_racks)
{
	vehicle_build v = make_armour_hull(set, d, true);
	const model_style skin = vehicle_paint(d.blue);
	model_node turret = add_turret(set, v, make_turret_mesh(d, skin), {d.turret_x, d.hull_height, d.turret_z}, turret_racks, "turret");
	// With an empty list the turret gets no child, and the vehicle has no second hardpoint.
	if (!roof_racks.empty())
	{
		// Placed relative to the turret, on the top of the hatch. As a child it turns with the
		// turret. No mesh is made for it, so what shows is the gun in its racks.
		model_node roof = make_hardpoint(0, {-d.turret_half_width * 0.45f, d.turret_height + 0.16f, -d.turret_length * 0.15f}, 0.0f, roof_racks);
		roof.maximum_approximation = 1;
		turret.children.push_back(roof);
	}
	// push_back stores a copy, so the roof gun has to be attached before this line.
	v.nodes.push_back(turret);
	finish_vehicle(set, v, d.index, d.name, d.wreck, d.wreck_name);
}

// ---- wheeled vehicles ----

struct wheeled_design
{
	int index, wreck;
	const char *name, *wreck_name;
	bool blue;
	float length, half_width, wheel_radius;
	// Positions along z, from the front axle to the rearmost; add_wheels relies on that order.
	std::vector<float> axles;
	int front_axles;
	// cab_length runs back from the nose. In a truck bed_height is the top of the cover or tank.
	// In make_armoured_car it is the hull roof and cab_height the top of the turret, and
	// cab_length is not read.
	float cab_length, cab_height, bed_height;
};

// A truck or car: a cab at the front, a bed or body behind.
vehicle_build make_wheeled_base(object_set &set, const wheeled_design &d, bool wheel_ids)
{
	vehicle_build v = {};
	v.blue = d.blue;
	v.length = d.length;
	v.height = d.cab_height;
	v.flat = vehicle_flat_colour(d.blue);
	const model_style skin = vehicle_paint(d.blue), dark = paint(35, 37, 32);
	// chassis is the height of the frame. add_cargo_bed, add_tanker_body and make_light_car work
	// it out again with the same factor of 1.1, so change it in all four or the bodies will no
	// longer meet the frame.
	const float l = d.length * 0.5f, chassis = d.wheel_radius * 1.1f;
	// chassis rails and bumper
	add_box(v.body, make_frame(), {-d.half_width * 0.6f, chassis - 0.2f, -l}, {d.half_width * 0.6f, chassis + 0.1f, l - 0.1f}, dark);
	add_box(v.body, make_frame(), {-d.half_width, chassis - 0.15f, l - 0.15f}, {d.half_width, chassis + 0.1f, l}, dark);
	// bonnet and cab with its windscreen
	const float cab_back = l - d.cab_length;
	// The profile climbs the nose, follows the bonnet back to 45% of the cab length, then rises as
	// the windscreen to the roof at 40%. For a half length of 3.7 and a cab of 2.8 the screen goes
	// from z 2.16 at its foot to 2.02 at the top.
	add_side_profile(v.body, {{l - 0.1f, chassis + 0.1f}, {l - 0.1f, chassis + 0.7f}, {cab_back + d.cab_length * 0.45f, chassis + 0.8f}, {cab_back + d.cab_length * 0.4f, d.cab_height},
		{cab_back, d.cab_height}, {cab_back, chassis + 0.1f}}, -d.half_width + 0.05f, d.half_width - 0.05f, skin);
	add_box(v.body, make_frame(), {-d.half_width + 0.15f, chassis + 0.85f, cab_back + d.cab_length * 0.41f}, {d.half_width - 0.15f, d.cab_height - 0.1f, cab_back + d.cab_length * 0.43f}, dark_glass_style());
	// The side panes start on the cab's side surface, 0.05 inside half_width, and stand 0.02 out
	// from it. That keeps glass and paint from sharing a plane.
	for (float side : {-1.0f, 1.0f})
		add_box(v.body, make_frame(), {side * (d.half_width - 0.04f) - 0.01f, chassis + 0.85f, cab_back + 0.15f}, {side * (d.half_width - 0.04f) + 0.01f, d.cab_height - 0.1f, cab_back + d.cab_length * 0.38f}, dark_glass_style());
	// One box at cab height over the whole length, so the approximation is the same whatever body
	// is put behind the cab.
	add_box(v.hull, make_frame(), {-d.half_width, chassis, -l}, {d.half_width, d.cab_height, l}, v.flat);
	// Tyres are 0.7 radii wide and centred 0.2 inside the full width. For a radius of 0.55 and
	// half width 1.25 their outer face is at about 1.24, still under the body.
	add_wheels(set, v, d.axles, d.front_axles, d.half_width - 0.2f, d.wheel_radius, d.wheel_radius * 0.7f, wheel_ids);
	add_lights(set, v, d.half_width - 0.3f, chassis + 0.5f, l - 0.1f);
	add_wake_points(v, d.half_width - 0.2f, -l);
	add_digits(v, d.half_width - 0.05f, chassis + 0.45f, cab_back + d.cab_length * 0.2f);
	return v;
}

// Adds the floor, two sides and a tailboard behind a cab made by make_wheeled_base, with the same
// design. The front has no board of its own; it ends 0.1 behind the cab.
void add_cargo_bed(vehicle_build &v, const wheeled_design &d, bool covered)
{
	const model_style skin = vehicle_paint(d.blue);
	const float l = d.length * 0.5f, chassis = d.wheel_radius * 1.1f, back = l - d.cab_length - 0.1f;
	add_box(v.body, make_frame(), {-d.half_width, chassis + 0.1f, -l}, {d.half_width, chassis + 0.2f, back}, skin);
	for (float side : {-1.0f, 1.0f})
		add_box(v.body, make_frame(), {side * d.half_width - 0.04f, chassis + 0.2f, -l}, {side * d.half_width + 0.04f, chassis + 0.75f, back}, skin);
	add_box(v.body, make_frame(), {-d.half_width, chassis + 0.2f, -l}, {d.half_width, chassis + 0.75f, -l + 0.06f}, skin);
	if (covered)
	{
		const model_style canvas = smooth_paint(96, 98, 70);
		std::vector<model_section> hoops;
		// Two equal hoops, centred 0.55 below the top, so the arch peaks exactly at bed_height.
		// They are listed from front to back.
		for (float z : {back, -l})
			hoops.push_back({z, d.bed_height - 0.55f, d.half_width, 0.55f, 0.75f});
		// The first and last sections have no size, which closes the ends of the cover. The box
		// below fills the straight sides up to the hoops' centre line and hides the lower half of
		// the loft: for a bed_height of 3.1 it stops at 2.55.
		add_loft(v.body, make_frame(), {{back + 0.01f, d.bed_height - 0.55f, 0.0f, 0.0f, 0.0f}, hoops[0], hoops[1], {-l - 0.01f, d.bed_height - 0.55f, 0.0f, 0.0f, 0.0f}}, 10, canvas);
		add_box(v.body, make_frame(), {-d.half_width, chassis + 0.75f, -l + 0.02f}, {d.half_width, d.bed_height - 0.55f, back}, canvas);
	}
}

// An elongated tank lying on the frame, with closed ends made from sections of zero size.
void add_tanker_body(vehicle_build &v, const wheeled_design &d, const model_style &tank)
{
	const float l = d.length * 0.5f, chassis = d.wheel_radius * 1.1f, back = l - d.cab_length - 0.15f;
	// Half of the height between the saddle, 0.2 above the frame, and bed_height. With a frame at
	// 0.66 and bed_height 2.7 it is 0.92, so the centre is at 1.78 and the top at 2.7. bed_height
	// must exceed the frame by more than 0.2, or the radius is no longer positive.
	const float r = (d.bed_height - chassis - 0.2f) * 0.5f;
	add_loft(v.body, make_frame(), {{back, chassis + 0.2f + r, 0.0f, 0.0f, 0.0f}, {back - 0.05f, chassis + 0.2f + r, d.half_width * 0.95f, r, 0.5f},
		{-l + 0.35f, chassis + 0.2f + r, d.half_width * 0.95f, r, 0.5f}, {-l + 0.3f, chassis + 0.2f + r, 0.0f, 0.0f, 0.0f}}, 12, tank);
	// A walkway along the top, sunk 0.05 into the tank so that no gap shows. It stops 1.0 short of
	// both ends, so the tank must be longer than that.
	add_box(v.body, make_frame(), {-0.3f, d.bed_height - 0.05f, -l + 1.0f}, {0.3f, d.bed_height + 0.1f, back - 1.0f}, paint(60, 60, 55));
}

// kind 0 is an open bed and 1 a covered one; other values give a tanker. The body must be added
// after the base and before finish_vehicle, as the wreck is copied from the completed mesh.
void make_truck(object_set &set, const wheeled_design &d, int kind)
{
	vehicle_build v = make_wheeled_base(set, d, true);
	if (kind == 0)
		add_cargo_bed(v, d, false);
	else if (kind == 1)
		add_cargo_bed(v, d, true);
	else
		add_tanker_body(v, d, d.blue ? paint(86, 92, 70) : paint(120, 124, 110));
	finish_vehicle(set, v, d.index, d.name, d.wreck, d.wreck_name);
}

// turret_racks may be null, meaning an unarmed car. The pointer also decides on the wheels: they
// get ids on an unarmed car and none on an armed one. The racks are read during the call and can
// be a local of the caller.
void make_light_car(object_set &set, const wheeled_design &d, bool soft_top, const std::vector<weapon_rack> *turret_racks)
{
	vehicle_build v = make_wheeled_base(set, d, turret_racks == nullptr);
	const model_style skin = vehicle_paint(d.blue);
	const float l = d.length * 0.5f, chassis = d.wheel_radius * 1.1f, back = l - d.cab_length;
	// A soft top is a canvas-coloured box just below the cab roof; otherwise the cab's roof line
	// carries on backwards and slopes down at the tail.
	if (soft_top)
		add_box(v.body, make_frame(), {-d.half_width, chassis + 0.1f, -l}, {d.half_width, d.cab_height - 0.05f, back}, smooth_paint(100, 100, 74));
	else
		add_side_profile(v.body, {{back, chassis + 0.1f}, {back, d.cab_height}, {-l + 0.3f, d.cab_height - 0.05f}, {-l, chassis + 0.5f}, {-l, chassis + 0.1f}}, -d.half_width, d.half_width, skin);
	if (turret_racks)
	{
		model_mesh ring;
		// A short upright ring on the roof. Its centre lies 0.5 behind the back of the cab, so the
		// body has to reach at least that far.
		add_cylinder(ring, make_frame(0, 0, 0, 0, half_pi), 0.0f, 0.45f, 0.3f, 0.42f, 10, skin);
		v.nodes.push_back(add_turret(set, v, ring, {0.0f, d.cab_height, back - 0.5f}, *turret_racks, "weapon mount"));
	}
	finish_vehicle(set, v, d.index, d.name, d.wreck, d.wreck_name);
}

// Armoured cars on wheels: a hull to the wheel tops with a small turret.
void make_armoured_car(object_set &set, const wheeled_design &d, const std::vector<weapon_rack> &racks)
{
	vehicle_build v = {};
	v.blue = d.blue;
	v.length = d.length;
	v.height = d.cab_height;
	v.flat = vehicle_flat_colour(d.blue);
	const model_style skin = vehicle_paint(d.blue);
	// The belly lies at 70% of the wheel radius, lower than a truck's frame, and the sides reach
	// the full width, so the tyres are partly inside the hull.
	const float l = d.length * 0.5f, base = d.wheel_radius * 0.7f, h = d.bed_height;
	add_side_profile(v.body, {{-l, base + 0.3f}, {-l + 0.4f, base}, {l - 0.8f, base}, {l, h * 0.6f}, {l - 1.2f, h}, {-l + 0.2f, h}}, -d.half_width, d.half_width, skin);
	add_box(v.hull, make_frame(), {-d.half_width, base, -l}, {d.half_width, h, l}, v.flat);
	add_wheels(set, v, d.axles, d.front_axles, d.half_width - 0.2f, d.wheel_radius, d.wheel_radius * 0.7f, true);
	add_lights(set, v, d.half_width - 0.3f, h * 0.6f, l - 0.2f);
	add_wake_points(v, d.half_width - 0.2f, -l);
	add_digits(v, d.half_width, h * 0.7f, l * 0.3f);
	model_mesh turret;
	// The turret fills the height between hull roof and cab_height. For 1.95 and 2.4 it is 0.45
	// high, which makes v.height the true top of the vehicle.
	add_cylinder(turret, make_frame(0, 0, 0, 0, half_pi), 0.0f, 0.6f, d.cab_height - h, 0.5f, 10, skin);
	v.nodes.push_back(add_turret(set, v, turret, {0.0f, h, l * 0.25f}, racks, "turret"));
	finish_vehicle(set, v, d.index, d.name, d.wreck, d.wreck_name);
}

// ---- launchers and air defence ----

int make_launcher_box(object_set &set, float half_width, float half_height, float length, const model_style &style, int columns, int rows)
{
	// The box is centred on the origin, so its front face is at half the length. Rounds and
	// offsets in the racks count from that centre.
	model_mesh box;
	add_box(box, make_frame(), {-half_width, -half_height, -length * 0.5f}, {half_width, half_height, length * 0.5f}, style);
	for (int c = 0; c < columns; c++)
		for (int r = 0; r < rows; r++)
		{
			// Takes the middle of the cell: with half_width 0.25 and 2 columns the tubes are at
			// -0.125 and 0.125. grid_points uses the same formula, so rounds line up with the
			// tubes when it gets the same sizes and counts.
			const float x = -half_width + (2.0f * half_width) * ((float)c + 0.5f) / (float)columns;
			const float y = -half_height + (2.0f * half_height) * ((float)r + 0.5f) / (float)rows;
			// A dark disc just in front of the face serves as a tube mouth. It takes 70% of the
			// smaller half cell, so neighbours can't touch: 2 by 2 in a half size of 0.25 gives
			// 0.0875.
			add_cylinder(box, make_frame(x, y, 0.0f), length * 0.5f, std::min(half_width / (float)columns, half_height / (float)rows) * 0.7f, length * 0.5f + 0.01f,
				std::min(half_width / (float)columns, half_height / (float)rows) * 0.7f, 6, paint(20, 20, 20));
		}
	return set.add_object(box, "launcher box", false);
}

std::vector<vec3d> grid_points(float half_width, float half_height, float z, int columns, int rows)
{
	std::vector<vec3d> points;
	for (int r = 0; r < rows; r++)
		for (int c = 0; c < columns; c++)
			points.push_back({-half_width + (2.0f * half_width) * ((float)c + 0.5f) / (float)columns, -half_height + (2.0f * half_height) * ((float)r + 0.5f) / (float)rows, z});
	return points;
}

// Air defence vehicles: the launcher rises on a cradle (90) before it can aim.
model_node make_raised(model_node mount, vec3d position, float stowed_pitch)
{
	// The cradle has no mesh made for it; it carries the id and the keys and moves whatever is
	// mounted on it.
	model_node cradle = make_node(0, {ID_WEAPON_SYSTEM}, position);
	keyframe_3d stowed = make_rest_key(0, position.x, position.y, position.z);
	stowed.pitch = stowed_pitch;
	keyframe_3d ready = make_rest_key(30, position.x, position.y, position.z);
	// Frame 0 is stowed and frame 30 level. A stowed pitch of 0 makes the two keys equal, so that
	// cradle exists but doesn't tilt.
	cradle.keys = {stowed, ready};
	// The cradle now supplies the position. If the mount kept its own, the offset would count
	// twice. mount is a by-value copy, so radars and other children must be attached before the
	// call.
	mount.position = {0.0f, 0.0f, 0.0f};
	cradle.children.push_back(mount);
	return cradle;
}

// ---- infantry ----

int make_soldier(object_set &set, bool kneeling, bool blue, bool dead)
{
	model_mesh m;
	// Being dead overrides the side: the fallen figures of both sides have the same charred
	// uniform.
	const model_style uniform = dead ? charred(paint(80, 90, 60)) : blue ? camouflage_style(TEXTURE_CAMOUFLAGE_WOODLAND, 0.8f) : paint(110, 112, 80);
	const model_style skin = dead ? charred(paint(190, 150, 120)) : paint(190, 150, 120);
	const model_style helmet = dead ? charred(paint(70, 80, 55)) : paint(70, 80, 55);
	// The fallen figure lies along z and returns early, so kneeling plays no part in its shape.
	if (dead)
	{
		add_box(m, make_frame(), {-0.25f, 0.0f, -0.9f}, {0.25f, 0.25f, 0.5f}, uniform);
		add_ellipsoid(m, make_frame(0.0f, 0.12f, 0.7f), {0.12f, 0.12f, 0.14f}, 6, 4, helmet);
		return set.add_object(m, "fallen soldier", false);
	}
	// Torso, head, helmet and arms are measured from the hip, so kneeling lowers them together by
	// 0.4. make_infantry has matching shoulder heights.
	const float hip = kneeling ? 0.55f : 0.95f;
	if (kneeling)
	{
		// The kneeling legs: a shin flat on the ground reaching back, an upright front shin, and
		// the rear thigh joining the first to the hip.
		add_box(m, make_frame(-0.12f, 0.0f, -0.35f), {-0.07f, 0.0f, -0.05f}, {0.07f, 0.12f, 0.55f}, uniform);
		add_box(m, make_frame(), {0.05f, 0.0f, 0.2f}, {0.19f, 0.55f, 0.35f}, uniform);
		add_box(m, make_frame(), {-0.19f, 0.1f, -0.3f}, {-0.05f, 0.55f, -0.15f}, uniform);
	}
	else
		for (float side : {-1.0f, 1.0f})
			add_box(m, make_frame(), {side * 0.12f - 0.07f, 0.0f, -0.08f}, {side * 0.12f + 0.07f, hip, 0.08f}, uniform);
	add_box(m, make_frame(), {-0.2f, hip, -0.12f}, {0.2f, hip + 0.62f, 0.12f}, uniform);
	add_box(m, make_frame(), {-0.13f, hip + 0.62f, -0.08f}, {0.13f, hip + 0.72f, 0.08f}, skin);
	add_ellipsoid(m, make_frame(0.0f, hip + 0.82f, 0.0f), {0.13f, 0.12f, 0.14f}, 8, 4, skin);
	// A little wider than the head in x and z, and set higher, so the scalp doesn't poke through
	// the helmet.
	add_dome(m, make_frame(0.0f, hip + 0.86f, 0.0f), {0.15f, 0.1f, 0.17f}, 8, 3, helmet);
	// arms up to the launcher on the shoulder
	for (float side : {-1.0f, 1.0f})
		add_box(m, make_frame(), {side * 0.25f - 0.05f, hip + 0.35f, -0.02f}, {side * 0.25f + 0.05f, hip + 0.6f, 0.3f}, uniform);
	return set.add_object(m, kneeling ? "kneeling soldier" : "soldier", false);
}

void make_infantry(object_set &set, int index, int wreck, bool kneeling, bool blue)
{
	const int body = make_soldier(set, kneeling, blue, false);
	const int dead = make_soldier(set, kneeling, blue, true);
	// Both values lie 0.5 above the hip that make_soldier uses, 0.55 and 0.95. If the hip changes
	// there, change these as well or the launcher will leave the shoulder.
	const float shoulder = kneeling ? 1.05f : 1.45f;
	model_mesh tube;
	add_cylinder(tube, make_frame(), -0.6f, 0.05f, 0.9f, 0.05f, 6, paint(70, 80, 60));
	add_box(tube, make_frame(), {-0.04f, -0.15f, -0.1f}, {0.04f, 0.0f, 0.1f}, paint(40, 40, 40));
	const int tube_object = set.add_object(tube, "shoulder launcher", false);
	const int missile = make_small_missile(set, 1.4f, 0.035f, paint(200, 200, 190), paint(80, 80, 80), paint(40, 40, 40));
	// the soldier turns as a whole (181); the launcher is his weapon (hardpoint 0)
	model_node soldier = make_node(body, {ID_WHEELS}, {0.0f, 0.0f, 0.0f});
	// The rack holds the tube, its offset, the missile, the missile's place in the tube and the
	// flash point. The flash point, 0.9, is the front end of the tube built above.
	model_node launcher = make_hardpoint(0, {0.2f, shoulder, 0.1f}, 0.0f, {{tube_object, {0.0f, 0.0f, 0.0f}, missile, {{0.0f, 0.0f, 0.1f}}, {{0.0f, 0.0f, 0.9f}}}});
	soldier.children.push_back(launcher);
	// The target point is a child of the soldier, 70% of the way to the shoulder, so it moves with
	// him.
	soldier.children.push_back(make_target_point({0.0f, shoulder * 0.7f, 0.0f}));
	// The scene gets 0 as its main object, and the whole figure is a sub-object. That allows the
	// soldier to turn within the scene, which a main object could not do by a sub-object id.
	model_scene s = make_scene(index, 0);
	// The node is copied here with its children, so launcher and target point have to be attached
	// before.
	s.nodes.push_back(soldier);
	add_standard_cameras(s, 1.0f, 0.9f);
	set.add_scene(s);
	model_scene w = make_scene(wreck, dead);
	w.nodes.push_back(make_target_point({0.0f, 0.2f, 0.0f}));
	set.add_scene(w);
}

}  // namespace

// Builds the small parts that several vehicles share, then the vehicles one by one. A shared part
// is made once and reused by its object number, so changing its mesh changes every vehicle that
// carries it.
void generate_ground_vehicles(object_set &set)
{
	const model_style dark = paint(35, 36, 32);
	const model_style grey = paint(70, 72, 66);
	const int mg = make_machine_gun(set, dark);
	const int smoke_blue = make_smoke_launchers(set, 0.9f, paint(80, 86, 60));
	const int smoke_red = make_smoke_launchers(set, 0.9f, paint(80, 90, 56));
	// The order of a rack's fields is: mesh, offset from the hardpoint, round object, round
	// positions, flash points. A gun has no separate rounds, so it passes 0 and an empty list.
	const weapon_rack roof_mg = {mg, {0.0f, 0.0f, 0.0f}, 0, {}, {{0.0f, 0.0f, 1.1f}}};

	// tanks: the gun (pitch part 0) with the missile through it, smoke grenades, a roof gun (hardpoint 1)
	armour_design m1 = {OBJECT_3D_M1A2_ABRAMS, OBJECT_3D_M1A2_ABRAMS_DESTROYED, "M1A2_ABRAMS", "M1A2_ABRAMS_DESTROYED", true, 7.9f, 1.83f, 1.45f, 0.64f, 0.38f, 7, -0.3f, 1.2f, 3.3f, 0.95f, 0.0f, true};
	// The barrel length is written twice, in make_gun and as the flash point at 5.6. The flash
	// point counts from the gun's pivot, so the 1.7 offset is not included in it.
	make_armour(set, m1, {{make_gun(set, 5.6f, 0.09f, 0.35f, vehicle_paint(true), false), {0.0f, 0.45f, 1.7f}, 0, {}, {{0.0f, 0.0f, 5.6f}}}, {smoke_blue, {0.0f, 0.55f, 1.3f}, 0, {}, {}}}, {roof_mg});
	armour_design t80 = {OBJECT_3D_T_80, OBJECT_3D_T_80_DESTROYED, "T_80", "T_80_DESTROYED", false, 7.0f, 1.8f, 1.3f, 0.58f, 0.36f, 6, 0.1f, 1.15f, 2.6f, 0.85f, 0.0f, true};
	// The second rack is empty and keeps the smoke launchers in third place. Removing it would
	// move them to another index.
	make_armour(set, t80, {{make_gun(set, 6.0f, 0.09f, 0.3f, vehicle_paint(false), false), {0.0f, 0.4f, 1.35f}, 0, {}, {{0.0f, 0.0f, 6.0f}}}, {0, {0.0f, 0.0f, 0.0f}, 0, {}, {}},
		{smoke_red, {0.0f, 0.5f, 1.0f}, 0, {}, {}}}, {roof_mg});

	// fighting vehicles: cannon with missiles on the turret
	const int tow = make_launcher_box(set, 0.25f, 0.18f, 1.3f, vehicle_paint(true), 2, 1);
	// One missile mesh, used by both fighting vehicles that carry guided missiles.
	const int atgm = make_small_missile(set, 1.2f, 0.07f, paint(100, 110, 80), paint(50, 50, 50), paint(70, 70, 70));
	armour_design bradley = {OBJECT_3D_M2A2_BRADLEY, OBJECT_3D_M2A2_BRADLEY_DESTROYED, "M2A2_BRADLEY", "M2A2_BRADLEY_DESTROYED", true, 6.55f, 1.8f, 1.9f, 0.55f, 0.33f, 6, 0.4f, 1.0f, 2.0f, 0.8f, -0.3f, false};
	// The two missiles at x -0.12 and 0.12 fit the box's two tubes, whose centres are at -0.125
	// and 0.125. The empty last list means no roof gun.
	make_armour(set, bradley, {{make_gun(set, 2.6f, 0.05f, 0.18f, dark), {0.3f, 0.4f, 1.0f}, 0, {}, {{0.0f, 0.0f, 2.6f}}},
		{tow, {-1.2f, 0.45f, 0.0f}, atgm, {{-0.12f, 0.0f, 0.3f}, {0.12f, 0.0f, 0.3f}}, {}}, {smoke_blue, {0.0f, 0.55f, 0.9f}, 0, {}, {}}}, {});
	const int at5 = make_launcher_box(set, 0.12f, 0.12f, 1.3f, paint(90, 96, 62), 1, 1);
	armour_design bmp2 = {OBJECT_3D_BMP2, OBJECT_3D_BMP2_DESTROYED, "BMP2", "BMP2_DESTROYED", false, 6.7f, 1.57f, 1.55f, 0.45f, 0.32f, 6, 0.6f, 0.9f, 1.6f, 0.6f, 0.0f, false};
	make_armour(set, bmp2, {{make_gun(set, 3.0f, 0.04f, 0.15f, dark), {0.0f, 0.3f, 0.8f}, 0, {}, {{0.0f, 0.0f, 3.0f}}}, {smoke_red, {0.0f, 0.45f, 0.6f}, 0, {}, {}},
		{at5, {0.0f, 0.75f, 0.0f}, atgm, {{0.0f, 0.0f, 0.2f}}, {}}}, {});
	armour_design bmp3 = {OBJECT_3D_BMP3, OBJECT_3D_BMP3_DESTROYED, "BMP3", "BMP3_DESTROYED", false, 7.1f, 1.57f, 1.5f, 0.45f, 0.32f, 6, 0.3f, 1.0f, 1.8f, 0.65f, 0.0f, false};
	// Two flash points on a single gun object: one at the end of the 3.5 barrel, the other beside
	// it and further back.
	make_armour(set, bmp3, {{make_gun(set, 3.5f, 0.08f, 0.3f, paint(90, 96, 62)), {0.0f, 0.35f, 0.9f}, 0, {}, {{0.0f, 0.0f, 3.5f}, {0.3f, 0.0f, 2.8f}}}, {smoke_red, {0.0f, 0.5f, 0.7f}, 0, {}, {}}}, {});
	armour_design m113 = {OBJECT_3D_M_113_A1, OBJECT_3D_M_113_A1_DESTROYED, "M_113_A1", "M_113_A1_DESTROYED", true, 4.86f, 1.34f, 1.85f, 0.4f, 0.3f, 5, -0.6f, 0.45f, 0.6f, 0.3f, -0.3f, false};
	// The turret here is just a low cupola, 0.3 high and set to the left, and the machine gun is
	// its main weapon, not a roof gun.
	make_armour(set, m113, {roof_mg}, {});

	// artillery: long guns in big turrets
	armour_design m109 = {OBJECT_3D_M109A2, OBJECT_3D_M109A2_DESTROYED, "M109A2", "M109A2_DESTROYED", true, 6.2f, 1.58f, 1.5f, 0.45f, 0.33f, 7, -0.5f, 1.4f, 3.0f, 1.3f, 0.0f, false};
	make_armour(set, m109, {{make_gun(set, 6.0f, 0.1f, 0.35f, vehicle_paint(true)), {0.0f, 0.7f, 1.4f}, 0, {}, {{0.0f, 0.0f, 6.0f}}}}, {roof_mg});
	armour_design s2s19 = {OBJECT_3D_2S19, OBJECT_3D_2S19_DESTROYED, "2S19", "2S19_DESTROYED", false, 7.15f, 1.69f, 1.4f, 0.5f, 0.34f, 6, -0.2f, 1.5f, 3.4f, 1.4f, 0.0f, false};
	// Again an empty second rack, so the smoke launchers stay third as in the t80 list.
	make_armour(set, s2s19, {{make_gun(set, 7.9f, 0.1f, 0.35f, vehicle_paint(false)), {0.0f, 0.75f, 1.6f}, 0, {}, {{0.0f, 0.0f, 7.9f}}}, {0, {0.0f, 0.0f, 0.0f}, 0, {}, {}},
		{smoke_red, {0.0f, 0.9f, 1.5f}, 0, {}, {}}}, {roof_mg});

	// the MLRS: a tracked carrier with its launcher box
	{
		// The turret sizes are zero because make_turret_mesh isn't called for it. v.height is then
		// the hull alone, 1.3, and leaves out the cab and launcher added below.
		armour_design d = {OBJECT_3D_MLRS, OBJECT_3D_MLRS_DESTROYED, "MLRS", "MLRS_DESTROYED", true, 6.85f, 1.48f, 1.3f, 0.5f, 0.32f, 6, 0.0f, 0, 0, 0, 0, false};
		vehicle_build v = make_armour_hull(set, d, true);
		add_box(v.body, make_frame(), {-1.2f, 1.3f, 2.0f}, {1.2f, 2.4f, 3.3f}, vehicle_paint(true));
		add_box(v.body, make_frame(), {-1.0f, 1.9f, 3.28f}, {1.0f, 2.3f, 3.32f}, dark_glass_style());
		model_mesh base;
		add_box(base, make_frame(), {-1.2f, 0.0f, -2.0f}, {1.2f, 0.3f, 2.0f}, vehicle_paint(true));
		const int pods = make_launcher_box(set, 1.1f, 0.45f, 4.2f, vehicle_paint(true), 6, 2);
		const int rocket = make_rocket_tip(set, 0.11f, paint(190, 190, 180));
		// The grid repeats the box's half sizes and its 6 by 2 layout, and z 2.1 is half of its
		// 4.2 length. The twelve rocket tips therefore sit in the tube mouths; change box and grid
		// together.
		v.nodes.push_back(add_turret(set, v, base, {0.0f, 1.3f, -1.0f}, {{pods, {0.0f, 0.75f, 0.0f}, rocket, grid_points(1.1f, 0.45f, 2.1f, 6, 2), {}}}, "launcher mount"));
		finish_vehicle(set, v, d.index, d.name, d.wreck, d.wreck_name);
	}

	// air defence: the Vulcan, the Tunguska, the Chaparral, the Gopher and the Avenger
	{
		armour_design d = {OBJECT_3D_M_163_A1, OBJECT_3D_M_163_A1_DESTROYED, "M_163_A1", "M_163_A1_DESTROYED", true, 4.86f, 1.34f, 1.85f, 0.4f, 0.3f, 5, -0.3f, 0.9f, 1.5f, 0.8f, 0.0f, false};
		vehicle_build v = make_armour_hull(set, d, false);
		model_mesh turret = make_turret_mesh(d, vehicle_paint(true));
		model_mesh gun;
		add_box(gun, make_frame(), {-0.25f, -0.25f, -0.4f}, {0.25f, 0.25f, 0.4f}, dark);
		// Six barrels on a circle of radius 0.12, one every 60 degrees (1.047 radians). They end
		// at 2.1, the rack's flash point.
		for (int b = 0; b < 6; b++)
			add_cylinder(gun, make_frame(0.12f * std::sin(1.047f * (float)b), 0.12f * std::cos(1.047f * (float)b), 0.0f), 0.4f, 0.03f, 2.1f, 0.03f, 5, grey);
		const int gun_object = set.add_object(gun, "rotary cannon", false);
		model_node mount = add_turret(set, v, turret, {0.0f, 1.85f, -0.3f}, {{gun_object, {0.45f, 0.45f, 0.5f}, 0, {}, {{0.0f, 0.0f, 2.1f}}}}, "gun turret");
		mount.children.push_back(make_radar(set, {-0.5f, 0.8f, -0.4f}, 0.7f, 0.5f, dark));
		// The same position as in add_turret above: make_raised clears the mount's own and puts it
		// on the cradle. With a pitch of 0 the gun is level in both keys.
		v.nodes.push_back(make_raised(mount, {0.0f, 1.85f, -0.3f}, 0.0f));
		finish_vehicle(set, v, d.index, d.name, d.wreck, d.wreck_name);
	}
	{
		armour_design d = {OBJECT_3D_SA19_GRISON, OBJECT_3D_SA19_GRISON_DESTROYED, "SA19_GRISON", "SA19_GRISON_DESTROYED", false, 7.9f, 1.6f, 1.5f, 0.5f, 0.33f, 6, -0.3f, 1.25f, 2.8f, 1.0f, 0.0f, false};
		vehicle_build v = make_armour_hull(set, d, false);
		model_mesh turret = make_turret_mesh(d, vehicle_paint(false));
		model_mesh guns;
		for (float side : {-1.0f, 1.0f})
		{
			add_box(guns, make_frame(), {side * 1.45f - 0.15f, -0.2f, -0.4f}, {side * 1.45f + 0.15f, 0.2f, 0.5f}, dark);
			// Two barrels on each side, 0.06 either side of 1.45. That gives x of 1.39 and 1.51,
			// the values repeated in the four flash points below.
			for (float dx : {-0.06f, 0.06f})
				add_cylinder(guns, make_frame(side * 1.45f + dx, 0.0f, 0.0f), 0.5f, 0.035f, 2.5f, 0.03f, 5, grey);
		}
		const int guns_object = set.add_object(guns, "twin cannons", false);
		// One box object is used by two racks, left and right. As it is symmetrical, it needs no
		// mirrored copy.
		const int tubes = make_launcher_box(set, 0.25f, 0.25f, 2.2f, paint(90, 96, 62), 2, 2);
		const int sam = make_small_missile(set, 2.5f, 0.09f, paint(110, 116, 90), paint(60, 60, 60), paint(70, 70, 70));
		model_node mount = add_turret(set, v, turret, {0.0f, 1.5f, -0.3f}, {
			{guns_object, {0.0f, 0.5f, 0.6f}, 0, {}, {{-1.51f, 0.0f, 2.5f}, {-1.39f, 0.0f, 2.5f}, {1.39f, 0.0f, 2.5f}, {1.51f, 0.0f, 2.5f}}},
			{tubes, {-1.6f, 0.7f, -0.2f}, sam, grid_points(0.25f, 0.25f, 0.0f, 2, 2), {}},
			{tubes, {1.6f, 0.7f, -0.2f}, sam, grid_points(0.25f, 0.25f, 0.0f, 2, 2), {}}}, "air defence turret");
		mount.children.push_back(make_radar(set, {0.0f, 1.0f, -1.2f}, 1.6f, 0.9f, dark));
		// This turret goes in directly, without a cradle, so it has no raising keys.
		v.nodes.push_back(mount);
		finish_vehicle(set, v, d.index, d.name, d.wreck, d.wreck_name);
	}
	// Two tracked missile carriers share one recipe. The first is blue and gets a cab block; the
	// second has a radar on its launcher instead.
	for (int which = 0; which < 2; which++)
	{
		const bool blue = which == 0;
		armour_design d = blue ? armour_design{OBJECT_3D_M730A1, OBJECT_3D_M730A1_DESTROYED, "M730A1", "M730A1_DESTROYED", true, 6.1f, 1.45f, 1.55f, 0.45f, 0.32f, 5, -1.0f, 0, 0, 0, 0, false}
			: armour_design{OBJECT_3D_SA13, OBJECT_3D_SA13_DESTROYED, "SA13", "SA13_DESTROYED", false, 6.6f, 1.42f, 1.35f, 0.42f, 0.3f, 6, -1.0f, 0, 0, 0, 0, false};
		vehicle_build v = make_armour_hull(set, d, false);
		if (blue)
			add_box(v.body, make_frame(), {-1.0f, 1.55f, 1.4f}, {1.0f, 2.3f, 3.0f}, vehicle_paint(true));
		model_mesh base;
		add_cylinder(base, make_frame(0, 0, 0, 0, half_pi), 0.0f, 0.5f, 0.5f, 0.45f, 10, vehicle_paint(blue));
		const int rails = make_launcher_box(set, 0.9f, 0.1f, 1.8f, dark, 4, 1);
		const int sam = make_small_missile(set, blue ? 2.9f : 2.2f, 0.07f, paint(210, 210, 200), paint(90, 90, 90), paint(60, 60, 60));
		// The grid's half height differs from the box's, which does no harm with one row: the
		// middle of a single cell is y = 0 for any height.
		model_node mount = add_turret(set, v, base, {0.0f, 0.0f, 0.0f}, {{rails, {0.0f, 0.7f, 0.0f}, sam, grid_points(0.9f, 0.2f, 0.3f, 4, 1), {}}}, "launcher turret");
		if (!blue)
			mount.children.push_back(make_radar(set, {0.0f, 0.5f, 0.8f}, 0.6f, 0.35f, dark));
		// The cradle stands on the hull roof at turret_z and swings the launcher from a pitch of
		// -0.6 to level over 30 frames.
		v.nodes.push_back(make_raised(mount, {0.0f, d.hull_height, d.turret_z}, -0.6f));
		finish_vehicle(set, v, d.index, d.name, d.wreck, d.wreck_name);
	}

	// wheeled: cars, trucks, tankers and rocket trucks
	const wheeled_design humvee = {OBJECT_3D_HMMWV, OBJECT_3D_HMMWV_DESTROYED, "HMMWV", "HMMWV_DESTROYED", true, 4.57f, 1.08f, 0.42f, {1.6f, -1.7f}, 1, 2.6f, 1.83f, 1.8f};
	make_light_car(set, humvee, false, nullptr);
	// The same figures as the humvee design; what differs is the soft top in the call below.
	const wheeled_design m998 = {OBJECT_3D_M998, OBJECT_3D_M998_DESTROYED, "M998", "M998_DESTROYED", true, 4.57f, 1.08f, 0.42f, {1.6f, -1.7f}, 1, 2.6f, 1.83f, 1.8f};
	make_light_car(set, m998, true, nullptr);
	const wheeled_design avenger = {OBJECT_3D_M1037_AVENGER, OBJECT_3D_M1037_AVENGER_DESTROYED, "M1037_AVENGER", "M1037_AVENGER_DESTROYED", true, 4.95f, 1.08f, 0.42f, {1.7f, -1.7f}, 1, 2.4f, 1.83f, 1.8f};
	{
		const int pod = make_launcher_box(set, 0.25f, 0.25f, 1.6f, paint(60, 66, 50), 2, 2);
		const int stinger = make_small_missile(set, 1.5f, 0.035f, paint(200, 200, 190), paint(80, 80, 80), paint(40, 40, 40));
		std::vector<weapon_rack> racks = {{pod, {0.0f, 0.9f, 0.0f}, stinger, {}, {}}};
		for (float side : {-0.9f, 0.9f})
			for (const vec3d &p : grid_points(0.25f, 0.25f, 0.4f, 2, 2))
				racks[0].rounds.push_back({p.x + side, p.y, p.z});
		make_light_car(set, avenger, false, &racks);
	}
	const wheeled_design uaz = {OBJECT_3D_UAZ, OBJECT_3D_UAZ_DESTROYED, "UAZ", "UAZ_DESTROYED", false, 4.0f, 0.89f, 0.38f, {1.2f, -1.2f}, 1, 2.0f, 2.0f, 1.9f};
	make_light_car(set, uaz, true, nullptr);
	make_truck(set, {OBJECT_3D_M_923A1_COVERED, OBJECT_3D_M_923A1_COVERED_DESTROYED, "M_923A1_COVERED", "M_923A1_COVERED_DESTROYED", true, 7.4f, 1.25f, 0.55f, {2.5f, -1.4f, -2.8f}, 1, 2.8f, 2.9f, 3.1f}, 1);
	// The same truck as the one before, without the cover. With kind 0 its bed_height is not read.
	make_truck(set, {OBJECT_3D_M_923A1_OPEN, OBJECT_3D_M_923A1_OPEN_DESTROYED, "M_923A1_OPEN", "M_923A1_OPEN_DESTROYED", true, 7.4f, 1.25f, 0.55f, {2.5f, -1.4f, -2.8f}, 1, 2.8f, 2.9f, 3.1f}, 0);
	make_truck(set, {OBJECT_3D_URAL_4320, OBJECT_3D_URAL_4320_DESTROYED, "URAL_4320", "URAL_4320_DESTROYED", false, 7.4f, 1.25f, 0.6f, {2.6f, -1.3f, -2.7f}, 1, 2.9f, 2.9f, 3.0f}, 1);
	make_truck(set, {OBJECT_3D_URAL_FUEL, OBJECT_3D_URAL_FUEL_DESTROYED, "URAL_FUEL", "URAL_FUEL_DESTROYED", false, 7.4f, 1.25f, 0.6f, {2.6f, -1.3f, -2.7f}, 1, 2.9f, 2.9f, 2.7f}, 2);
	// Two steered axles at the front, so its first four wheels get the front ids.
	make_truck(set, {OBJECT_3D_M_978, OBJECT_3D_M_978_DESTROYED, "M_978", "M_978_DESTROYED", true, 10.0f, 1.22f, 0.6f, {4.0f, 2.5f, -1.8f, -3.3f}, 2, 3.2f, 2.6f, 2.6f}, 2);
	{
		const wheeled_design d = {OBJECT_3D_BM_21, OBJECT_3D_BM_21_DESTROYED, "BM_21", "BM_21_DESTROYED", false, 7.35f, 1.2f, 0.6f, {2.6f, -1.3f, -2.7f}, 1, 2.9f, 2.9f, 3.0f};
		vehicle_build v = make_wheeled_base(set, d, true);
		// A flat deck in place of a cargo bed. Its top, 0.85, is the height given to the launcher
		// mount below, so the two must move together.
		add_box(v.body, make_frame(), {-1.2f, 0.7f, -3.6f}, {1.2f, 0.85f, 0.8f}, vehicle_paint(false));
		model_mesh base;
		add_box(base, make_frame(), {-0.6f, 0.0f, -0.6f}, {0.6f, 0.4f, 0.6f}, vehicle_paint(false));
		const int tubes = make_launcher_box(set, 1.0f, 0.4f, 3.0f, paint(80, 90, 56), 10, 4);
		const int rocket = make_rocket_tip(set, 0.06f, paint(180, 180, 170));
		// Forty rockets in 10 columns and 4 rows, with z 1.5 as half the box's length of 3.0, so
		// the tips lie at the front face.
		v.nodes.push_back(add_turret(set, v, base, {0.0f, 0.85f, -1.6f}, {{tubes, {0.0f, 0.9f, 0.0f}, rocket, grid_points(1.0f, 0.4f, 1.5f, 10, 4), {}}}, "launcher mount"));
		finish_vehicle(set, v, d.index, d.name, d.wreck, d.wreck_name);
	}
	// Shared by both armoured cars, and built without a muzzle brake. Its length of 1.5 is the
	// flash point in both racks.
	const int kpv = make_gun(set, 1.5f, 0.035f, 0.1f, dark, false);
	make_armoured_car(set, {OBJECT_3D_BTR_80, OBJECT_3D_BTR_80_DESTROYED, "BTR_80", "BTR_80_DESTROYED", false, 7.7f, 1.45f, 0.55f, {2.6f, 1.0f, -0.9f, -2.5f}, 2, 0.0f, 2.4f, 1.95f},
		{{kpv, {0.0f, 0.25f, 0.4f}, 0, {}, {{0.0f, 0.0f, 1.5f}}}, {smoke_red, {0.0f, 0.3f, 0.3f}, 0, {}, {}}});
	make_armoured_car(set, {OBJECT_3D_BRDM_2, OBJECT_3D_BRDM_2_DESTROYED, "BRDM_2", "BRDM_2_DESTROYED", false, 5.75f, 1.17f, 0.5f, {1.6f, -1.5f}, 1, 0.0f, 2.3f, 1.85f},
		{{kpv, {0.0f, 0.25f, 0.4f}, 0, {}, {{0.0f, 0.0f, 1.5f}}}});

	// The last two arguments are kneeling and blue, in that order; both are plain bools, so the
	// compiler won't notice a swap.
	make_infantry(set, OBJECT_3D_US_INFANTRY_SAM_STANDING, OBJECT_3D_US_INFANTRY_SAM_STANDING_DESTROYED, false, true);
	make_infantry(set, OBJECT_3D_US_INFANTRY_SAM_KNEELING, OBJECT_3D_US_INFANTRY_SAM_KNEELING_DESTROYED, true, true);
	make_infantry(set, OBJECT_3D_CIS_INFANTRY_SAM_STANDING, OBJECT_3D_CIS_INFANTRY_SAM_STANDING_DESTROYED, false, false);
	make_infantry(set, OBJECT_3D_CIS_INFANTRY_SAM_KNEELING, OBJECT_3D_CIS_INFANTRY_SAM_KNEELING_DESTROYED, true, false);
}
