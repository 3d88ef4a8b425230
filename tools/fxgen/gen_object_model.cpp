/*
 * Builds meshes out of simple solids and turns them, together with trees of nodes, into the
 * records of the object files. A solid passes its corners through frame_point into the mesh's
 * space, gets a style index from add_style and adds faces that refer to both by index.
 * make_file_object later groups the faces by style and works out normals, texture coordinates and
 * bounds. add_object hands out the numbers that nodes and scenes refer to, so a mesh goes into the
 * set before the scene that shows it. The order of a face's points decides which way it faces
 * throughout.
 */
#include "tools/fxgen/gen_object_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

const float two_pi = 6.2831853071795864f;

vec3d add(vec3d a, vec3d b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
vec3d sub(vec3d a, vec3d b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec3d mul(vec3d a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(vec3d a, vec3d b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(vec3d a) { return std::sqrt(dot(a, a)); }
// A vector without length has no direction, so straight up is returned instead of dividing by
// zero. Degenerate faces and sums of normals that cancel out still give a unit vector this way.
vec3d unit(vec3d a)
{
	float l = length(a);
	return l > 0.0f ? mul(a, 1.0f / l) : vec3d{0.0f, 1.0f, 0.0f};
}

// The face normal by Newell's method: the points run clockwise seen from the front,
// which in these axes (x right, y up, z ahead) gives the normal toward the viewer.
vec3d face_normal(const model_mesh &m, const model_face &f)
{
	vec3d n = {0.0f, 0.0f, 0.0f};
	const std::size_t c = f.points.size();
	// The modulo joins the last point back to the first. For the square (0,1,0), (0,1,1), (1,1,1),
	// (1,1,0) the third edge adds (1 - 0) * (1 + 1) = 2 to n.y, the x and z sums come to 0, and
	// unit makes the result (0,1,0).
	for (std::size_t i = 0; i < c; i++)
	{
		const vec3d &a = m.points[(std::size_t)f.points[i]];
		const vec3d &b = m.points[(std::size_t)f.points[(i + 1) % c]];
		n.x += (a.y - b.y) * (a.z + b.z);
		n.y += (a.z - b.z) * (a.x + b.x);
		n.z += (a.x - b.x) * (a.y + b.y);
	}
	return unit(n);
}

// Scales -1..1 to -32767..32767, the same range on both sides of zero. The clamp keeps a component
// that rounding has pushed just past 1 inside 16 bits. 0.5 gives 16383.5, which rounds away from
// zero to 16384.
int to_normal_component(float v)
{
	return (int)std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
}

// Texture coordinates from the face's plane: the dominant axis is dropped.
void planar_uvs(const model_mesh &m, const model_face &f, vec3d n, float size, std::vector<float> &uvs)
{
	const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
	// A size of 4 makes a point at x = 8 land on u = 2, the start of the third repeat. A size of
	// zero or less falls back to one repeat per unit.
	const float s = size > 0.0f ? 1.0f / size : 1.0f;
	for (int i : f.points)
	{
		const vec3d &p = m.points[(std::size_t)i];
		float u, v;
		// Dropping the axis the face looks along most keeps the texture from being stretched thin.
		// Ties go to y first and then to x, so a slope of exactly 45 degrees is mapped from above.
		// On upright faces v is -y, so it grows downward.
		if (ay >= ax && ay >= az)
		{
			u = p.x;
			v = p.z;
		}
		else if (ax >= az)
		{
			u = p.z;
			v = -p.y;
		}
		else
		{
			u = p.x;
			v = -p.y;
		}
		uvs.push_back(u * s);
		uvs.push_back(v * s);
	}
}

}  // namespace

// ---- styles and frames ----

model_style make_style(int red, int green, int blue, std::uint32_t flags, int specular)
{
	return model_style{red, green, blue, 255, flags, 0, specular, 1.0f};
}

model_style make_textured_style(int texture, float texture_size, int red, int green, int blue, std::uint32_t flags)
{
	return model_style{red, green, blue, 255, flags | SURFACE_FLAG_TEXTURED | SURFACE_FLAG_LINEAR_FILTER | SURFACE_FLAG_MIP_FILTER | SURFACE_FLAG_WRAP_U | SURFACE_FLAG_WRAP_V, texture, 0, texture_size};
}

// Takes the style by value, so the caller's style is unchanged. The translucent flag is set
// whatever the alpha, even 255.
model_style with_alpha(model_style style, int alpha)
{
	style.alpha = alpha;
	style.flags |= SURFACE_FLAG_TRANSLUCENT;
	return style;
}

model_frame make_frame(float x, float y, float z, float heading, float pitch, float roll)
{
	return make_frame(vec3d{x, y, z}, heading, pitch, roll);
}

model_frame make_frame(vec3d origin, float heading, float pitch, float roll)
{
	model_frame f;
	f.origin = origin;
	get_3d_transformation_matrix(f.axes, heading, pitch, roll);
	return f;
}

vec3d frame_point(const model_frame &f, vec3d p)
{
	vec3d w;
	multiply_matrix3x3_vec3d(&w, f.axes, &p);
	return add(w, f.origin);
}

// Points are row vectors multiplied by the axes, so the inner axes stand on the left of the
// product and act first. Swapping the operands would turn the part about the outer axes before its
// own.
model_frame combine_frames(const model_frame &outer, const model_frame &inner)
{
	model_frame f;
	f.origin = frame_point(outer, inner.origin);
	multiply_matrix3x3_matrix3x3(f.axes, inner.axes, outer.axes);
	return f;
}

// ---- the mesh ----

int model_mesh::add_style(const model_style &style)
{
	// Equal styles share one index, which is what later gives one surface per style. The
	// comparison is by bytes, which suits a struct of eight four-byte members without padding. A
	// new member that brought padding with it could make equal styles look different.
	for (std::size_t i = 0; i < styles.size(); i++)
		if (std::memcmp(&styles[i], &style, sizeof style) == 0)
			return (int)i;
	styles.push_back(style);
	return (int)styles.size() - 1;
}

int model_mesh::add_point(vec3d p)
{
	points.push_back(p);
	return (int)points.size() - 1;
}

void model_mesh::add_face(std::vector<int> face_points, int style, std::vector<float> uvs)
{
	faces.push_back({std::move(face_points), style, std::move(uvs)});
}

// A line is a face of two points. make_file_object gives faces of fewer than three points no
// normal and no plane distance.
void model_mesh::add_line(int a, int b, int style)
{
	faces.push_back({{a, b}, style, {}});
}

// The point indices of the other mesh are shifted by the number of points already here, so base
// has to be read before the insertion. other must not be this same mesh, since inserting a
// vector's own range into itself is undefined; the callers here pass a copy.
void model_mesh::append(const model_mesh &other)
{
	const int base = (int)points.size();
	points.insert(points.end(), other.points.begin(), other.points.end());
	for (const model_face &f : other.faces)
	{
		model_face g = f;
		for (int &p : g.points)
			p += base;
		// Style indices can't be shifted like the points, because a style may already exist here
		// under another number.
		g.style = add_style(other.styles[(std::size_t)f.style]);
		faces.push_back(g);
	}
}

// Works on a copy, so the part can be placed many times and may even be m itself. Faces without
// texture coordinates of their own are mapped from the final positions, not from those in the
// part.
void add_mesh(model_mesh &m, const model_frame &f, const model_mesh &part)
{
	model_mesh moved = part;
	for (vec3d &p : moved.points)
		p = frame_point(f, p);
	m.append(moved);
}

model_mesh mirrored_copy_x(const model_mesh &m)
{
	model_mesh mirrored = m;
	for (vec3d &p : mirrored.points)
		p.x = -p.x;
	for (model_face &f : mirrored.faces)
	{
		// Mirroring turns clockwise into anticlockwise, so the order of the points is reversed to
		// keep the faces looking outward.
		std::reverse(f.points.begin(), f.points.end());
		if (!f.uvs.empty())
		{
			std::vector<float> uvs;
			// The coordinates are reversed in pairs, u before v, so each point keeps its own pair.
			// The test comes before the decrement, which lets the unsigned index stop cleanly at
			// zero.
			for (std::size_t i = f.uvs.size() / 2; i-- > 0;)
			{
				uvs.push_back(f.uvs[i * 2]);
				uvs.push_back(f.uvs[i * 2 + 1]);
			}
			f.uvs = uvs;
		}
	}
	return mirrored;
}

// Points on x = 0 are doubled rather than shared. Smooth normals are gathered by point index, so
// the two halves are not averaged across the seam.
void mirror_mesh_x(model_mesh &m)
{
	m.append(mirrored_copy_x(m));
}

// ---- solids ----

void add_box_with_top(model_mesh &m, const model_frame &f, vec3d lo, vec3d hi, const model_style &sides, const model_style &top)
{
	// The bits of a corner's index choose its side: 1 for high x, 2 for high y, 4 for high z.
	// Corner 6 is thus low x, high y, high z. lo has to be below hi on each axis, as swapping one
	// axis turns the faces inward.
	int p[8];
	for (int i = 0; i < 8; i++)
		p[i] = m.add_point(frame_point(f, {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z}));
	const int s = m.add_style(sides), t = m.add_style(top);
	m.add_face({p[0], p[4], p[6], p[2]}, s);   // -x
	m.add_face({p[1], p[3], p[7], p[5]}, s);   // +x
	m.add_face({p[0], p[1], p[5], p[4]}, s);   // -y
	m.add_face({p[2], p[6], p[7], p[3]}, t);   // +y
	m.add_face({p[0], p[2], p[3], p[1]}, s);   // -z
	m.add_face({p[4], p[5], p[7], p[6]}, s);   // +z
}

void add_box(model_mesh &m, const model_frame &f, vec3d lo, vec3d hi, const model_style &style)
{
	add_box_with_top(m, f, lo, hi, style, style);
}

// Both rings start at +y and run toward +x, and with z1 above z0 the sides face outward. A radius
// of zero still adds its ring of coinciding points, but the sides become triangles and that end
// gets no cap.
void add_cylinder(model_mesh &m, const model_frame &f, float z0, float r0, float z1, float r1, int sides, const model_style &style, bool caps)
{
	const int s = m.add_style(style);
	std::vector<int> a(sides), b(sides);
	for (int i = 0; i < sides; i++)
	{
		const float t = two_pi * (float)i / (float)sides;
		a[i] = m.add_point(frame_point(f, {r0 * std::sin(t), r0 * std::cos(t), z0}));
		b[i] = m.add_point(frame_point(f, {r1 * std::sin(t), r1 * std::cos(t), z1}));
	}
	for (int i = 0; i < sides; i++)
	{
		const int j = (i + 1) % sides;
		if (r0 > 0.0f && r1 > 0.0f)
			m.add_face({a[i], b[i], b[j], a[j]}, s);
		else if (r1 > 0.0f)
			m.add_face({a[i], b[i], b[j]}, s);
		else if (r0 > 0.0f)
			m.add_face({a[i], b[i], a[j]}, s);
	}
	// The z0 ring already runs clockwise seen from below z0, so it is used as it stands. The z1
	// ring is seen from the other side and has to be reversed.
	if (caps && r0 > 0.0f)
		m.add_face(a, s);
	if (caps && r1 > 0.0f)
	{
		std::vector<int> cap(b.rbegin(), b.rend());
		m.add_face(cap, s);
	}
}

void add_tube(model_mesh &m, const model_frame &f, vec3d a, vec3d b, float radius, int sides, const model_style &style)
{
	vec3d d = sub(b, a);
	const float l = length(d);
	// Ends that coincide give no direction and would divide by zero, so nothing is added to the
	// mesh, not even the style.
	if (l <= 0.0f)
		return;
	d = mul(d, 1.0f / l);
	model_frame t = f;
	t.origin = frame_point(f, a);
	matrix3x3 along;
	// Heading and pitch turn the z axis onto the direction from a to b. Rounding can leave d.y
	// slightly above 1, for which asin gives no number, hence the clamp. A vertical tube has
	// atan2(0, 0), which is 0.
	get_3d_transformation_matrix(along, std::atan2(d.x, d.z), std::asin(std::clamp(d.y, -1.0f, 1.0f)), 0.0f);
	// The tube's own turn goes on the left so that it acts before the frame's, as in
	// combine_frames.
	multiply_matrix3x3_matrix3x3(t.axes, along, f.axes);
	add_cylinder(m, t, 0.0f, radius, l, radius, sides, style);
}

namespace {

// The top point of an ellipsoid and its rings from the top down: ring j (1..count) at the
// angle j x step from the top; the top fan and the bands between the rings are faced.
std::vector<std::vector<int>> add_ellipsoid_cap(model_mesh &m, const model_frame &f, vec3d r, int slices, int count, float step, int s)
{
	const int top = m.add_point(frame_point(f, {0.0f, r.y, 0.0f}));
	std::vector<std::vector<int>> rings;
	// count has to be at least 1, because the fan below uses the first ring. The top is a single
	// point, so it needs no ring of its own.
	for (int j = 1; j <= count; j++)
	{
		const float phi = step * (float)j;
		std::vector<int> ring;
		for (int i = 0; i < slices; i++)
		{
			const float t = two_pi * (float)i / (float)slices;
			ring.push_back(m.add_point(frame_point(f, {r.x * std::sin(phi) * std::sin(t), r.y * std::cos(phi), r.z * std::sin(phi) * std::cos(t)})));
		}
		rings.push_back(ring);
	}
	for (int i = 0; i < slices; i++)
	{
		const int k = (i + 1) % slices;
		m.add_face({top, rings.front()[i], rings.front()[k]}, s);
		for (std::size_t j = 0; j + 1 < rings.size(); j++)
			m.add_face({rings[j][i], rings[j + 1][i], rings[j + 1][k], rings[j][k]}, s);
	}
	return rings;
}

}  // namespace

// Four stacks give a step of 45 degrees and rings at 45, 90 and 135, with a single point at each
// end. At least two stacks are needed, or there is no ring for the fans to join.
void add_ellipsoid(model_mesh &m, const model_frame &f, vec3d r, int slices, int stacks, const model_style &style)
{
	const int s = m.add_style(style);
	const std::vector<std::vector<int>> rings = add_ellipsoid_cap(m, f, r, slices, stacks - 1, 3.14159265f / (float)stacks, s);
	const int bottom = m.add_point(frame_point(f, {0.0f, -r.y, 0.0f}));
	// The lower fan is seen from below, so it takes its ring points in the opposite order to the
	// top fan.
	for (int i = 0; i < slices; i++)
		m.add_face({bottom, rings.back()[(i + 1) % slices], rings.back()[i]}, s);
}

// The last ring falls at 90 degrees, where the height is zero, so the dome ends at the frame's
// origin plane. No face closes the base.
void add_dome(model_mesh &m, const model_frame &f, vec3d r, int slices, int stacks, const model_style &style)
{
	add_ellipsoid_cap(m, f, r, slices, stacks, 1.5707963f / (float)stacks, m.add_style(style));
}

// Sections have to be given in order of rising z, or the sides and end caps face inward. At least
// one is required, since the first and last are read without a test.
void add_loft(model_mesh &m, const model_frame &f, const std::vector<model_section> &sections, int sides, const model_style &style)
{
	const int s = m.add_style(style);
	std::vector<std::vector<int>> rings;
	for (const model_section &c : sections)
	{
		std::vector<int> ring;
		// A section of no size fills its ring with one point index repeated, so the rings keep
		// equal lengths and the faces below can still be built by position.
		if (c.half_width <= 0.0f && c.half_height <= 0.0f)
			ring.assign((std::size_t)sides, m.add_point(frame_point(f, {0.0f, c.y, c.z})));
		else
			for (int i = 0; i < sides; i++)
			{
				// The half step puts points on either side of the top instead of on it. With four
				// sides they lie at 45, 135, 225 and 315 degrees, which gives a flat top and
				// bottom.
				const float t = two_pi * ((float)i + 0.5f) / (float)sides;
				float sx = std::sin(t), sy = std::cos(t);
				// squareness pushes the ring toward its bounding box
				const float k = std::max(std::fabs(sx), std::fabs(sy));
				// k is the larger of the two sizes, at least 0.707, so the division is sound. At
				// 22.5 degrees (0.383, 0.924) becomes (0.414, 1) for squareness 1, a point on the
				// unit square, and values between blend the two.
				sx = sx * (1.0f - c.squareness) + (sx / k) * c.squareness;
				sy = sy * (1.0f - c.squareness) + (sy / k) * c.squareness;
				ring.push_back(m.add_point(frame_point(f, {c.half_width * sx, c.y + c.half_height * sy, c.z})));
			}
		rings.push_back(ring);
	}
	for (std::size_t j = 0; j + 1 < rings.size(); j++)
		for (int i = 0; i < sides; i++)
		{
			const int k = (i + 1) % sides;
			std::vector<int> q = {rings[j][(std::size_t)i], rings[j + 1][(std::size_t)i], rings[j + 1][(std::size_t)k], rings[j][(std::size_t)k]};
			// a ring closed to a point makes triangles
			std::vector<int> face;
			// Repeated indices are dropped: beside a closed section four points become three.
			// Between two closed sections two are left, and no face is made.
			for (int p : q)
				if (std::find(face.begin(), face.end(), p) == face.end())
					face.push_back(p);
			if (face.size() >= 3)
				m.add_face(face, s);
		}
	// An end that closes to a point needs no cap. The last ring is reversed because it is seen
	// from the opposite direction to the first.
	const model_section &first = sections.front(), &last = sections.back();
	if (first.half_width > 0.0f || first.half_height > 0.0f)
	{
		std::vector<int> cap = rings.front();
		m.add_face(cap, s);
	}
	if (last.half_width > 0.0f || last.half_height > 0.0f)
	{
		std::vector<int> cap = rings.back();
		std::reverse(cap.begin(), cap.end());
		m.add_face(cap, s);
	}
}

void add_wing(model_mesh &m, const model_frame &f, const model_wing &w, const model_style &style)
{
	// root from z = +chord / 2 to -chord / 2; the tip moved back by the sweep and up by the dihedral
	const float t = w.thickness * 0.5f;
	// A root chord of 2, a tip chord of 1 and a sweep of 0.5 put the root from z = 1 to -1 and the
	// tip from 0.5 to -0.5.
	const float rf = w.root_chord * 0.5f, rb = -w.root_chord * 0.5f;
	const float tf = w.root_chord * 0.5f - w.sweep, tb = tf - w.tip_chord;
	const float tip_y = w.span * std::tan(w.dihedral);
	// The tip thins in proportion to its chord but keeps at least 0.3 of the root's thickness, so
	// a pointed wing still has a tip face with some height. The floor of 0.01 avoids dividing by a
	// zero root chord.
	const float tt = t * std::max(0.3f, w.tip_chord / std::max(w.root_chord, 0.01f));
	int p[8] = {
		m.add_point(frame_point(f, {0.0f, t, rf})), m.add_point(frame_point(f, {0.0f, t, rb})),
		m.add_point(frame_point(f, {w.span, tip_y + tt, tb})), m.add_point(frame_point(f, {w.span, tip_y + tt, tf})),
		m.add_point(frame_point(f, {0.0f, -t, rf})), m.add_point(frame_point(f, {0.0f, -t, rb})),
		m.add_point(frame_point(f, {w.span, tip_y - tt, tb})), m.add_point(frame_point(f, {w.span, tip_y - tt, tf})),
	};
	const int s = m.add_style(style);
	m.add_face({p[0], p[3], p[2], p[1]}, s);   // top
	m.add_face({p[4], p[5], p[6], p[7]}, s);   // bottom
	m.add_face({p[0], p[4], p[7], p[3]}, s);   // leading edge
	m.add_face({p[1], p[2], p[6], p[5]}, s);   // trailing edge
	m.add_face({p[3], p[7], p[6], p[2]}, s);   // tip
	m.add_face({p[0], p[1], p[5], p[4]}, s);   // root
}

void add_fin(model_mesh &m, const model_frame &f, float root_chord, float tip_chord, float height, float sweep, float thickness, const model_style &style)
{
	// a wing standing up: its span along y
	model_frame g = combine_frames(f, make_frame(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.5707963f));
	// The height takes the place of the span, and the wing's thickness now lies across x. The
	// members follow the order of model_wing, with no dihedral.
	add_wing(m, g, {root_chord, tip_chord, height, sweep, thickness, 0.0f}, style);
}

namespace {

// Twice the signed area of an outline in a plane (x right, y up the page).
float outline_area(const std::vector<vec2d> &outline)
{
	// Positive for an anticlockwise outline, negative for a clockwise one. The square (0,0),
	// (1,0), (1,1), (0,1) gives 2. Callers use just the sign, so the halving is left out.
	float a = 0.0f;
	for (std::size_t i = 0; i < outline.size(); i++)
	{
		const vec2d &p = outline[i], &q = outline[(i + 1) % outline.size()];
		a += p.x * q.y - q.x * p.y;
	}
	return a;
}

}  // namespace

void add_flat_polygon(model_mesh &m, const model_frame &f, const std::vector<vec2d> &outline, const model_style &style, bool both_sides)
{
	const int s = m.add_style(style);
	std::vector<int> up;
	for (const vec2d &p : outline)
		up.push_back(m.add_point(frame_point(f, {p.x, 0.0f, p.y})));
	// seen from above, with z up the page, the face must run clockwise
	if (outline_area(outline) > 0.0f)
		std::reverse(up.begin(), up.end());
	m.add_face(up, s);
	// The underside uses the same points in reverse. With a smooth style the two opposite normals
	// would be averaged at those points.
	if (both_sides)
	{
		std::vector<int> down(up.rbegin(), up.rend());
		m.add_face(down, s);
	}
}

void add_disc(model_mesh &m, const model_frame &f, float radius, int sides, const model_style &style)
{
	std::vector<vec2d> outline;
	for (int i = 0; i < sides; i++)
	{
		const float t = two_pi * (float)i / (float)sides;
		outline.push_back({radius * std::sin(t), radius * std::cos(t)});
	}
	add_flat_polygon(m, f, outline, style, true);
}

void add_prism(model_mesh &m, const model_frame &f, const std::vector<vec2d> &outline, float z0, float z1, const model_style &style)
{
	const int s = m.add_style(style);
	const std::size_t n = outline.size();
	// The outline may run either way. It is put in clockwise order first, so the sides and both
	// ends can use one fixed order, which faces outward when z1 is above z0.
	std::vector<vec2d> ordered = outline;
	if (outline_area(ordered) > 0.0f)
		std::reverse(ordered.begin(), ordered.end());
	std::vector<int> a, b;
	for (const vec2d &p : ordered)
	{
		a.push_back(m.add_point(frame_point(f, {p.x, p.y, z0})));
		b.push_back(m.add_point(frame_point(f, {p.x, p.y, z1})));
	}
	for (std::size_t i = 0; i < n; i++)
	{
		const std::size_t j = (i + 1) % n;
		m.add_face({a[i], b[i], b[j], a[j]}, s);
	}
	m.add_face(a, s);
	std::vector<int> front(b.rbegin(), b.rend());
	m.add_face(front, s);
}

// Expects x0 below x1, z0 below z1 and the ridge above the eave for the faces to look outward. The
// underside at eave height stays open.
void add_gable_roof(model_mesh &m, const model_frame &f, float x0, float x1, float z0, float z1, float eave, float ridge, const model_style &roof, const model_style &ends)
{
	const float xm = (x0 + x1) * 0.5f;
	const int r = m.add_style(roof), e = m.add_style(ends);
	const int a0 = m.add_point(frame_point(f, {x0, eave, z0})), a1 = m.add_point(frame_point(f, {x0, eave, z1}));
	const int b0 = m.add_point(frame_point(f, {x1, eave, z0})), b1 = m.add_point(frame_point(f, {x1, eave, z1}));
	const int c0 = m.add_point(frame_point(f, {xm, ridge, z0})), c1 = m.add_point(frame_point(f, {xm, ridge, z1}));
	m.add_face({a0, a1, c1, c0}, r);
	m.add_face({b0, c0, c1, b1}, r);
	m.add_face({a0, c0, b0}, e);
	m.add_face({a1, b1, c1}, e);
}

// ---- objects and scenes ----

model_node make_node(int object, std::vector<int> ids, vec3d position, float heading, float pitch, float roll)
{
	model_node n = {};
	n.object = object;
	n.ids = std::move(ids);
	n.position = position;
	n.heading = heading;
	n.pitch = pitch;
	n.roll = roll;
	// The zeroed node would have a scale of zero, which would shrink the object to nothing in its
	// rest key.
	n.scale = {1.0f, 1.0f, 1.0f};
	// The range of approximations runs from the zeroed minimum up to 255 unless the caller narrows
	// it.
	n.maximum_approximation = 255;
	return n;
}

model_scene make_scene(int index, int main_object)
{
	model_scene s = {};
	s.index = index;
	s.main_object = main_object;
	s.collision_object = -1;
	s.shadow_scale = {1.0f, 1.0f, 1.0f};
	return s;
}

file_object make_file_object(const model_mesh &mesh, bool collision)
{
	file_object o = {};
	o.points = mesh.points;

	// one surface per style, in the order of first use
	std::vector<int> order;
	// order holds the styles that faces really use, so an unused style makes no surface. A style
	// is noted when its list is still empty, that is at its first face.
	std::vector<std::vector<std::size_t>> faces_of_style(mesh.styles.size());
	for (std::size_t i = 0; i < mesh.faces.size(); i++)
	{
		const int s = mesh.faces[i].style;
		if (faces_of_style[(std::size_t)s].empty())
			order.push_back(s);
		faces_of_style[(std::size_t)s].push_back(i);
	}

	std::vector<vec3d> face_normals(mesh.faces.size());
	// The normals are worked out once here, since both the smooth sums and the polygons need them.
	// Lines keep a zero vector, which is not read.
	for (std::size_t i = 0; i < mesh.faces.size(); i++)
		if (mesh.faces[i].points.size() >= 3)
			face_normals[i] = face_normal(mesh, mesh.faces[i]);

	// smooth surfaces: a normal per point of the surface, the mean of its faces' normals
	std::map<std::pair<int, int>, int> point_normal_of;   // (style, point) -> normal index
	std::vector<vec3d> point_normal_sums;
	for (int s : order)
	{
		if (!(mesh.styles[(std::size_t)s].flags & SURFACE_FLAG_SMOOTH))
			continue;
		for (std::size_t i : faces_of_style[(std::size_t)s])
		{
			const model_face &f = mesh.faces[i];
			if (f.points.size() < 3)
				continue;
			for (int p : f.points)
			{
				// The key includes the style, so a point shared by two styles gets two normals and
				// the edge between them stays sharp. The index is fixed when the key is first
				// seen, and each face weighs the same because its normal has unit length.
				auto [at, added] = point_normal_of.try_emplace({s, p}, (int)point_normal_sums.size());
				if (added)
					point_normal_sums.push_back({0.0f, 0.0f, 0.0f});
				point_normal_sums[(std::size_t)at->second] = add(point_normal_sums[(std::size_t)at->second], face_normals[i]);
			}
		}
	}
	for (const vec3d &n : point_normal_sums)
	{
		const vec3d u = unit(n);
		o.normals.push_back({to_normal_component(u.x), to_normal_component(u.y), to_normal_component(u.z)});
	}
	// Point normals come first in the list and face normals follow. A smooth box has 8 point
	// normals at 0 to 7, so this is 8, and its six faces take 8 to 13.
	o.first_facing_normal = (int)o.normals.size();

	for (int s : order)
	{
		const model_style &style = mesh.styles[(std::size_t)s];
		file_surface surface = {};
		surface.flags = style.flags;
		surface.texture = style.texture;
		surface.red = style.red;
		surface.green = style.green;
		surface.blue = style.blue;
		surface.alpha = style.alpha;
		surface.specular = style.specular;
		for (std::size_t i : faces_of_style[(std::size_t)s])
		{
			const model_face &f = mesh.faces[i];
			file_polygon p = {};
			p.points = f.points;
			if (f.points.size() >= 3)
			{
				const vec3d n = face_normals[i];
				p.face_normal = (int)o.normals.size();
				o.normals.push_back({to_normal_component(n.x), to_normal_component(n.y), to_normal_component(n.z)});
				// The plane is the set of points whose dot product with the normal equals this
				// distance. It uses the normal before it is rounded to integers.
				p.plane_distance = dot(n, mesh.points[(std::size_t)f.points[0]]);
				// The first pass entered these keys under the same conditions, so the lookup finds
				// them and adds nothing.
				if (style.flags & SURFACE_FLAG_SMOOTH)
					for (int q : f.points)
						p.point_normals.push_back(point_normal_of[{s, q}]);
			}
			if (style.flags & SURFACE_FLAG_TEXTURED)
			{
				if (!f.uvs.empty())
					p.uvs = f.uvs;
				else
					planar_uvs(mesh, f, f.points.size() >= 3 ? face_normals[i] : vec3d{0.0f, 1.0f, 0.0f}, style.texture_size, p.uvs);
				// The second texture uses the same coordinates, appended as a full second set: a
				// four-point face goes from 8 numbers to 16. The copy is needed because a vector
				// can't insert its own range.
				if (style.flags & SURFACE_FLAG_SECOND_TEXTURE)
				{
					std::vector<float> twice = p.uvs;
					p.uvs.insert(p.uvs.end(), twice.begin(), twice.end());
				}
			}
			surface.polygons.push_back(p);
		}
		o.surfaces.push_back(surface);
	}
	o.number_of_lit_normals = (int)o.normals.size();

	// The bounds start at the first point, not at zero, so an object away from the origin gets a
	// tight box. They cover points that no face uses as well. A mesh without points keeps the
	// zeroed boxes.
	if (!o.points.empty())
	{
		float b[6] = {o.points[0].x, o.points[0].x, o.points[0].y, o.points[0].y, o.points[0].z, o.points[0].z};
		for (const vec3d &p : o.points)
		{
			b[0] = std::min(b[0], p.x);
			b[1] = std::max(b[1], p.x);
			b[2] = std::min(b[2], p.y);
			b[3] = std::max(b[3], p.y);
			b[4] = std::min(b[4], p.z);
			b[5] = std::max(b[5], p.z);
		}
		for (int i = 0; i < 6; i++)
		{
			o.bounding_box[i] = b[i];
			o.collision_bounding_box[i] = collision ? b[i] : 0.0f;
		}
	}
	return o;
}

// Numbers start at 1, one more than the position in the list, which leaves 0 for nodes without a
// mesh. Names are stored in step with the objects.
int object_set::add_object(const model_mesh &mesh, const char *what, bool collision)
{
	objects.push_back(make_file_object(mesh, collision));
	object_names.push_back(what);
	return (int)objects.size();
}

namespace {

file_sub_object make_file_sub_object(const model_node &n)
{
	file_sub_object s = {};
	s.object = n.object;
	s.collision_member = n.collision;
	s.minimum_approximation = n.minimum_approximation;
	s.maximum_approximation = n.maximum_approximation;
	for (int i = 0; i < 2; i++)
	{
		s.heading_range[i] = n.heading_range[i];
		s.pitch_range[i] = n.pitch_range[i];
		s.roll_range[i] = n.roll_range[i];
	}
	// Position, angles and scale of the node count just when it has no keys; otherwise the keys
	// replace them altogether.
	if (n.keys.empty())
	{
		keyframe_3d k = make_rest_key(0, n.position.x, n.position.y, n.position.z);
		k.heading = n.heading;
		k.pitch = n.pitch;
		k.roll = n.roll;
		k.scale_x = n.scale.x;
		k.scale_y = n.scale.y;
		k.scale_z = n.scale.z;
		s.keys.push_back(k);
	}
	else
		s.keys = n.keys;
	s.dissolve_keys = n.dissolve_keys;
	for (std::size_t c = 0; c < n.children.size(); c++)
	{
		// Each id of a child leads to its position among these children, so one child can be found
		// under several ids. The ids of n itself are entered by whoever holds n: the parent here,
		// or add_scene at the top level.
		for (int id : n.children[c].ids)
			s.names.push_back({id, (int)c});
		s.children.push_back(make_file_sub_object(n.children[c]));
	}
	return s;
}

}  // namespace

void add_navigation_lights(model_scene &scene, const model_mesh &body)
{
	if (body.points.empty())
		return;
	// The three extremes start at the first point and move on strict comparisons, so the earliest
	// of equal points wins.
	vec3d left = body.points[0], right = left, tail = left;
	for (const vec3d &p : body.points)
	{
		if (p.x < left.x)
			left = p;
		if (p.x > right.x)
			right = p;
		if (p.z < tail.z)
			tail = p;
	}
	scene.sprite_lights.push_back({left.x - 0.1f, left.y, left.z, 0.5f, {0, 0}, 255, 30, 20});
	scene.sprite_lights.push_back({right.x + 0.1f, right.y, right.z, 0.5f, {0, 0}, 30, 255, 60});
	scene.sprite_lights.push_back({tail.x, tail.y, tail.z - 0.1f, 0.5f, {0, 0}, 255, 255, 240});
}

void object_set::add_scene(const model_scene &m)
{
	file_scene s = {};
	s.index = m.index;
	s.main_object = m.main_object;
	s.approximations = m.approximations;
	s.minimum_shadow_approximation = m.minimum_shadow_approximation;
	s.shadow_object = m.shadow_object;
	s.shadow_scale[0] = m.shadow_scale.x;
	s.shadow_scale[1] = m.shadow_scale.y;
	s.shadow_scale[2] = m.shadow_scale.z;
	s.collision_object = m.collision_object;
	s.texture_animations = m.texture_animations;
	s.placements = m.placements;
	s.sprite_lights = m.sprite_lights;
	s.keys = m.keys;
	s.dissolve_keys = m.dissolve_keys;
	s.displacement_keys = m.displacement_keys;
	for (const model_camera &c : m.cameras)
	{
		// Cameras of all scenes share one list and the scene keeps the index. It is read before
		// the push, so it is the place the camera is about to take.
		s.cameras.push_back({c.type, (int)cameras.size()});
		cameras.push_back({c.target_sub_object_id, c.level_heading, c.level_pitch, c.level_roll, c.keys});
	}
	for (std::size_t c = 0; c < m.nodes.size(); c++)
	{
		for (int id : m.nodes[c].ids)
			s.names.push_back({id, (int)c});
		s.sub_objects.push_back(make_file_sub_object(m.nodes[c]));
	}
	scenes.push_back(s);
}

bool object_set::has_scene(int index) const
{
	for (const file_scene &s : scenes)
		if (s.index == index)
			return true;
	return false;
}
