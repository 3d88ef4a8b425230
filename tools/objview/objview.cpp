// objview: draws scenes of an installation's object database into a PNG contact sheet,
// for looking at the generated objects. A small z-buffered software renderer of its
// own: lit faces, bank textures (the first level), translucency, lines.
//
// objview ROOT OUT.png [options] SCENE...
//   --size N           tile size in pixels (256)
//   --columns N        tiles per row (6)
//   --view H P         camera heading and pitch in degrees (215 20)
//   --distance F       camera distance in scene radii (2.2)
//   --level N          approximation level (1: the main object)
//   --hide ID          hide the sub-objects of an id
//   --turn ID H P R    set the angles (degrees) of the sub-objects of an id
//   --fraction ID F    pose the sub-objects of an id by their keys at fraction F
//   --camera TYPE N F  view from the scene's camera path instead

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_object_names.h"
#include "engine/3d/3d_objects.h"
#include "engine/system/fatal.h"

namespace {

// ---- the texture bank, first levels only ----

struct bank_texture
{
	// Side of the square first level in texels; 0 marks an entry with no picture, which
	// draw_triangle paints in the surface's plain colour.
	int size = 0;
	std::vector<std::uint32_t> texels;   // 0xAARRGGBB
};

// Indexed by texture number. It is filled before any drawing and not resized afterwards, so the
// pointers held in surface_paint stay good.
std::vector<bank_texture> bank;

// The texture animations' first bank texture.
const int animation_first_texture[NUM_TEXTURE_ANIMATIONS] = {
	1164, 1164, 1164, 1164, 1164, 1061, 1061, 1061, 1142, 1142, 1051, 1051, 735, 718, 712, 720, 722, 727, 728, 732,
	759, 733, 778, 779, 784, 1174, 1174, 1174, 1071, 1071, 1071, 1184, 1184, 1266, 1081, 1081, 1081, 1184,
};

// Returns the whole file; one that cannot be opened ends the program, so callers have no result to
// check.
std::vector<std::uint8_t> read_file(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	if (!f)
	{
		std::fprintf(stderr, "objview: cannot read %s\n", path.c_str());
		std::exit(1);
	}
	return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Takes four bytes, lowest first, and moves at past them, so the order of the calls is the order
// of the fields. Bytes 01 02 00 00 give 513.
std::uint32_t get32(const std::vector<std::uint8_t> &b, std::size_t &at)
{
	std::uint32_t v = (std::uint32_t)b[at] | (std::uint32_t)b[at + 1] << 8 | (std::uint32_t)b[at + 2] << 16 | (std::uint32_t)b[at + 3] << 24;
	at += 4;
	return v;
}

// Walks the file once from front to back: palettes of 256 colours, the texture count, then each
// texture's header and levels. Nothing gives the offset of a texture, so each one must be stepped
// over exactly for the next to be read.
void load_bank(const std::string &path)
{
	const std::vector<std::uint8_t> b = read_file(path);
	std::size_t at = 0;
	const int families = (int)get32(b, at);
	std::vector<std::uint32_t> palettes((std::size_t)families * 256);
	// An entry takes four bytes, of which three are used as red, green and blue; the alpha is set
	// to opaque here.
	for (int i = 0; i < families * 256; i++, at += 4)
		palettes[(std::size_t)i] = 0xff000000u | (std::uint32_t)b[at] << 16 | (std::uint32_t)b[at + 1] << 8 | b[at + 2];
	const int count = (int)get32(b, at);
	bank.resize((std::size_t)count);
	for (int t = 0; t < count; t++)
	{
		at += 128;
		const int type = (int)get32(b, at);
		// Type 4 has no further fields or texels, so the next texture follows at once and this
		// entry keeps size 0.
		if (type == 4)
			continue;
		const int family = (int)get32(b, at);
		const int width = (int)get32(b, at);
		// Two fields read just to step over them.
		get32(b, at);
		get32(b, at);
		const int levels = (int)get32(b, at);
		bank_texture &tex = bank[(std::size_t)t];
		tex.size = width;
		// Type 3 stores two bytes per texel, transparency and then palette index; the others store
		// the index alone.
		const int bytes = type == 3 ? 2 : 1;
		// The side halves from level to level: 64 gives 4096 texels, then 1024, then 256. The
		// first level is kept, but the rest must still be passed to reach the next texture.
		for (int level = 0, s = width; level < levels; level++, s /= 2)
		{
			for (int i = 0; i < s * s; i++)
			{
				if (level == 0)
				{
					const int index = bytes == 2 ? b[at + 1] : b[at];
					// Type 3 stores transparency, so its 0 becomes alpha 255. In type 2, index 0
					// is a clear texel; otherwise texels are opaque.
					int alpha = bytes == 2 ? 255 - b[at] : (type == 2 && index == 0 ? 0 : 255);
					std::uint32_t c = palettes[(std::size_t)(family * 256 + index)];
					tex.texels.push_back((c & 0xffffffu) | (std::uint32_t)alpha << 24);
				}
				at += (std::size_t)bytes;
			}
		}
	}
}

// ---- drawing ----

struct image
{
	int width, height;
	std::vector<std::uint32_t> pixels;
	// Forward distance of the opaque paint last put on the pixel. Blended and additive paint and
	// lines are tested against it but leave it unchanged.
	std::vector<float> depth;
};

// The camera of one tile, in the object's own space, with the square of the sheet it may draw on.
struct view
{
	vec3d eye;
	matrix3x3 attitude;   // rows: right, up, forward
	// In pixels: a point as far to the side as it is ahead lands this far from the tile's middle.
	float focal;
	int x0, y0, size;
};

// A polygon corner after projection. z is the plain forward distance, at least 0.05 for corners
// that project accepts, so the divisions by it in draw_triangle hold.
struct vertex
{
	float sx, sy, z;
	float u, v;
	float shade;
};

float clamp01(float v)
{
	return std::min(1.0f, std::max(0.0f, v));
}

// Moves each channel towards the new colour by alpha: 100 towards 200 at 0.25 gives 125. The
// result is opaque.
void blend(std::uint32_t &pixel, std::uint32_t colour, float alpha)
{
	auto mix = [&](int shift) {
		const float a = (float)((pixel >> shift) & 255), b = (float)((colour >> shift) & 255);
		return (std::uint32_t)(a + (b - a) * alpha) << shift;
	};
	pixel = 0xff000000u | mix(16) | mix(8) | mix(0);
}

// How a surface is painted. A texture replaces the colour instead of tinting it, and its alpha
// multiplies the surface's own.
struct surface_paint
{
	std::uint32_t colour;
	const bank_texture *texture;
	float alpha;
	bool additive;
};

// Visits the pixels of the triangle's bounding box, clipped to the tile so that nothing spills
// into a neighbour, and keeps those whose centre lies inside.
void draw_triangle(image &img, const view &v, const vertex &a, const vertex &b, const vertex &c, const surface_paint &paint)
{
	const float minx = std::max((float)v.x0, std::floor(std::min({a.sx, b.sx, c.sx})));
	const float maxx = std::min((float)(v.x0 + v.size - 1), std::ceil(std::max({a.sx, b.sx, c.sx})));
	const float miny = std::max((float)v.y0, std::floor(std::min({a.sy, b.sy, c.sy})));
	const float maxy = std::min((float)(v.y0 + v.size - 1), std::ceil(std::max({a.sy, b.sy, c.sy})));
	// Twice the signed area. Dividing by it makes the weights positive inside for either winding,
	// so back faces have to be dropped by the caller; a triangle seen edge-on is skipped.
	const float area = (b.sx - a.sx) * (c.sy - a.sy) - (c.sx - a.sx) * (b.sy - a.sy);
	if (std::fabs(area) < 1e-6f)
		return;
	for (float y = miny; y <= maxy; y++)
		for (float x = minx; x <= maxx; x++)
		{
			const float px = x + 0.5f, py = y + 0.5f;
			// A corner's weight is the share of the area opposite it: 1 at the corner, 0 along the
			// far edge. The three add up to 1, so the last comes by subtraction.
			float w0 = ((b.sx - px) * (c.sy - py) - (c.sx - px) * (b.sy - py)) / area;
			float w1 = ((c.sx - px) * (a.sy - py) - (a.sx - px) * (c.sy - py)) / area;
			float w2 = 1.0f - w0 - w1;
			if (w0 < 0 || w1 < 0 || w2 < 0)
				continue;
			// perspective-correct by 1/z
			const float iz = w0 / a.z + w1 / b.z + w2 / c.z;
			// 1/z runs evenly across the screen where z does not: halfway between depths 1 and 3
			// it is 0.667, so z is 1.5 and not 2.
			const float z = 1.0f / iz;
			const std::size_t at = (std::size_t)y * img.width + (std::size_t)x;
			if (z >= img.depth[at] && paint.alpha >= 1.0f)
				continue;
			if (z >= img.depth[at])
				continue;
			float shade = (w0 * a.shade / a.z + w1 * b.shade / b.z + w2 * c.shade / c.z) * z;
			std::uint32_t colour = paint.colour;
			float alpha = paint.alpha;
			if (paint.texture && paint.texture->size)
			{
				const float u = (w0 * a.u / a.z + w1 * b.u / b.z + w2 * c.u / c.z) * z;
				const float t = (w0 * a.v / a.z + w1 * b.v / b.z + w2 * c.v / c.z) * z;
				const int n = paint.texture->size;
				// Textures repeat. The remainder keeps the sign in C++, so it is corrected below:
				// u of -0.25 in 64 texels gives -16, then 48.
				int tx = (int)std::floor(u * n) % n, ty = (int)std::floor(t * n) % n;
				if (tx < 0) tx += n;
				if (ty < 0) ty += n;
				colour = paint.texture->texels[(std::size_t)(ty * n + tx)];
				alpha *= (float)(colour >> 24) / 255.0f;
			}
			std::uint32_t lit = 0xff000000u;
			// A face turned to the light has a shade of up to 1.1, so the channels are capped: 250
			// becomes 275 and is held at 255.
			for (int shift : {16, 8, 0})
				lit |= (std::uint32_t)std::min(255.0f, (float)((colour >> shift) & 255) * shade) << shift;
			if (paint.additive)
			{
				std::uint32_t &p = img.pixels[at];
				std::uint32_t sum = 0xff000000u;
				for (int shift : {16, 8, 0})
					sum |= (std::uint32_t)std::min(255.0f, (float)((p >> shift) & 255) + (float)((lit >> shift) & 255) * alpha) << shift;
				p = sum;
				continue;
			}
			// Nothing is sorted, and paint that is not opaque leaves the depth alone, so what
			// should show through it must be drawn earlier. Below 0.01 the pixel is left
			// untouched, which turns clear texels into holes.
			if (alpha >= 0.99f)
			{
				img.pixels[at] = lit;
				img.depth[at] = z;
			}
			else if (alpha > 0.01f)
				blend(img.pixels[at], lit, alpha);
		}
}

void draw_line(image &img, const view &v, vertex a, vertex b, std::uint32_t colour)
{
	// One step or more per pixel of the longer axis leaves no gaps, and the extra 1 keeps the
	// division below from being by 0 when both ends meet.
	const int steps = (int)std::max(std::fabs(b.sx - a.sx), std::fabs(b.sy - a.sy)) + 1;
	for (int i = 0; i <= steps; i++)
	{
		const float t = (float)i / (float)steps;
		const int x = (int)(a.sx + (b.sx - a.sx) * t), y = (int)(a.sy + (b.sy - a.sy) * t);
		const float z = a.z + (b.z - a.z) * t;
		if (x < v.x0 || y < v.y0 || x >= v.x0 + v.size || y >= v.y0 + v.size)
			continue;
		const std::size_t at = (std::size_t)y * img.width + (std::size_t)x;
		// The 0.05 of leeway lets a line lying on a face show instead of being hidden by it.
		if (z < img.depth[at] + 0.05f)
			img.pixels[at] = colour;
	}
}

// Points towards the light. It is not of unit length, so draw_object divides by its length.
const vec3d light = {-0.45f, 0.8f, -0.4f};

// Returns false, with out unset, for points behind the eye or less than 0.05 ahead. Shade and
// texture coordinates are left to the caller.
bool project(const view &v, const vec3d &world, vertex &out)
{
	vec3d d = {world.x - v.eye.x, world.y - v.eye.y, world.z - v.eye.z};
	vec3d c;
	// The rows of the attitude are the camera's axes, so the transposed product gives the
	// distances right, up and forward.
	multiply_transpose_matrix3x3_vec3d(&c, v.attitude, &d);
	if (c.z < 0.05f)
		return false;
	out.sx = (float)v.x0 + (float)v.size * 0.5f + c.x / c.z * v.focal;
	// Up is subtracted because the rows of the picture count downwards.
	out.sy = (float)v.y0 + (float)v.size * 0.5f - c.y / c.z * v.focal;
	out.z = c.z;
	return true;
}

// One object placed by position, scaled axes (rows) and the unscaled attitude for normals.
void draw_object(image &img, const view &v, int number, const vec3d &position, const matrix3x3 axes, const matrix3x3 attitude, const int *frames, const object_3d_scene &scene)
{
	// Each point is turned and projected once, then shared by the polygons that name it.
	const object_3d &o = objects_3d_data[number];
	std::vector<vertex> points(o.number_of_points);
	std::vector<bool> visible(o.number_of_points);
	std::vector<vec3d> world(o.number_of_points);
	for (int i = 0; i < o.number_of_points; i++)
	{
		vec3d w;
		multiply_matrix3x3_vec3d(&w, axes, &o.points[i]);
		world[(std::size_t)i] = {w.x + position.x, w.y + position.y, w.z + position.z};
		visible[(std::size_t)i] = project(v, world[(std::size_t)i], points[(std::size_t)i]);
	}
	// Running places in the object's packed arrays. They must move on for polygons that are not
	// drawn too, or later ones would read the wrong data: face counts polygons of three or more
	// corners, point_normal moves for smooth ones of these, and texture for textured surfaces.
	int polygon = 0, index = 0, face = 0, point_normal = 0, texture = 0;
	for (int s = 0; s < o.number_of_surfaces; s++)
	{
		const object_3d_surface &surface = o.surfaces[s];
		surface_paint paint = {0xff000000u | (std::uint32_t)surface.colour.red << 16 | (std::uint32_t)surface.colour.green << 8 | surface.colour.blue, nullptr,
			(surface.flags & SURFACE_FLAG_TRANSLUCENT) ? (float)surface.colour.alpha / 255.0f : 1.0f, (surface.flags & SURFACE_FLAG_ADDITIVE) != 0};
		if (surface.flags & SURFACE_FLAG_TEXTURED)
		{
			int t = surface.texture;
			// The surface then names an animation, not a bank texture. Its frame is the instance's
			// for the same animation in the scene's list, or 0 when the list lacks it, and is
			// added to the animation's first texture.
			if (surface.flags & SURFACE_FLAG_TEXTURE_ANIMATION)
			{
				int frame = 0;
				for (int a = 0; a < scene.number_of_texture_animations; a++)
					if (scene.texture_animations[a] == t && frames)
						frame = frames[a];
				t = animation_first_texture[t] + frame;
			}
			// A number outside the bank leaves the surface in its plain colour.
			if (t >= 0 && t < (int)bank.size())
				paint.texture = &bank[(std::size_t)t];
		}
		for (int p = 0; p < surface.number_of_polygons; p++, polygon++)
		{
			const int n = o.polygon_point_counts[polygon];
			const std::uint16_t *ix = o.point_indices + index;
			std::vector<vertex> corners;
			bool all = true;
			float shade = 1.0f;
			if (n >= 3)
			{
				const object_3d_normal &fn = o.normals[o.face_normal_indices[face]];
				// Normals are stored as integers with 32767 standing for 1. They are turned by the
				// unscaled attitude, since the scaled axes would change their length and
				// direction.
				vec3d normal = {fn.x / 32767.0f, fn.y / 32767.0f, fn.z / 32767.0f}, wn;
				multiply_matrix3x3_vec3d(&wn, attitude, &normal);
				const vec3d &p0 = world[ix[0]];
				const vec3d to_eye = {v.eye.x - p0.x, v.eye.y - p0.y, v.eye.z - p0.z};
				// The face is seen when its normal leans towards the eye.
				const bool facing = wn.x * to_eye.x + wn.y * to_eye.y + wn.z * to_eye.z > 0.0f;
				const float l = std::sqrt(light.x * light.x + light.y * light.y + light.z * light.z);
				const float lambert = (wn.x * light.x + wn.y * light.y + wn.z * light.z) / l;
				// From 0.45 for faces turned away from the light up to 1.1 for those facing it;
				// self-lit surfaces stay at 1.
				shade = (surface.flags & SURFACE_FLAG_SELF_LIT) ? 1.0f : 0.45f + 0.65f * clamp01(lambert);
				for (int k = 0; k < n; k++)
				{
					// A copy, because shade and texture coordinates belong to this polygon while
					// the point is shared.
					vertex c = points[ix[k]];
					c.shade = shade;
					if (surface.flags & SURFACE_FLAG_SMOOTH)
					{
						const object_3d_normal &pn = o.normals[o.point_normal_indices[point_normal + k]];
						vec3d q = {pn.x / 32767.0f, pn.y / 32767.0f, pn.z / 32767.0f}, wq;
						multiply_matrix3x3_vec3d(&wq, attitude, &q);
						c.shade = (surface.flags & SURFACE_FLAG_SELF_LIT) ? 1.0f : 0.45f + 0.65f * clamp01((wq.x * light.x + wq.y * light.y + wq.z * light.z) / l);
					}
					if (surface.flags & SURFACE_FLAG_TEXTURED)
					{
						c.u = o.texture_coordinates[texture + k].u;
						c.v = o.texture_coordinates[texture + k].v;
					}
					// One corner too near or behind the eye drops the whole polygon; there is no
					// clipping against the eye plane.
					all = all && visible[ix[k]];
					corners.push_back(c);
				}
				face++;
				if (surface.flags & SURFACE_FLAG_SMOOTH)
					point_normal += n;
				// Drawn as a fan from the first corner: five corners give 0 1 2, 0 2 3 and 0 3 4,
				// which suits convex polygons.
				if (facing && all)
					for (int k = 1; k + 1 < n; k++)
						draw_triangle(img, v, corners[0], corners[(std::size_t)k], corners[(std::size_t)k + 1], paint);
			}
			else if (n == 2 && visible[ix[0]] && visible[ix[1]])
				draw_line(img, v, points[ix[0]], points[ix[1]], paint.colour);
			// With a second texture a polygon has two sets of coordinates; the first is used and
			// both are passed over.
			if (surface.flags & SURFACE_FLAG_TEXTURED)
				texture += (surface.flags & SURFACE_FLAG_SECOND_TEXTURE) ? 2 * n : n;
			index += n;
		}
	}
}

// Goes down the tree, handing each child its parent's position, attitude and combined scale. The
// two arrays run in parallel: the instances hold the present pose, the definitions the limits and
// the number of children.
void draw_sub_objects(image &img, const view &v, const object_3d_sub_object_instance *subs, const object_3d_sub_object *definitions, int count, const vec3d &position, const matrix3x3 attitude, const vec3d &scale, int level,
	const int *frames, const object_3d_scene &scene)
{
	for (int i = 0; i < count; i++)
	{
		const object_3d_sub_object_instance &s = subs[i];
		const object_3d_sub_object &d = definitions[i];
		// Leaving one out leaves out its children as well.
		if (!(s.flags & SUB_OBJECT_INSTANCE_VISIBLE) || level < d.minimum_approximation || level > d.maximum_approximation)
			continue;
		// The offset is stretched by the parent's scale, then turned by its attitude: 2 along x at
		// scale 3 becomes 6 along the parent's x axis.
		vec3d offset = {s.position.x * scale.x, s.position.y * scale.y, s.position.z * scale.z}, moved;
		multiply_matrix3x3_vec3d(&moved, attitude, &offset);
		const vec3d p = {position.x + moved.x, position.y + moved.y, position.z + moved.z};
		matrix3x3 r, m;
		get_3d_transformation_matrix(r, s.heading, -s.pitch, -s.roll);
		multiply_matrix3x3_matrix3x3(m, r, attitude);
		const vec3d sc = {scale.x * s.scale.x, scale.y * s.scale.y, scale.z * s.scale.z};
		matrix3x3 axes;
		// The scale goes into axes, which place the points, while m stays unscaled for the normals
		// and for the children. They get sc separately, so no scale is applied twice.
		for (int c = 0; c < 3; c++)
		{
			axes[0][c] = m[0][c] * sc.x;
			axes[1][c] = m[1][c] * sc.y;
			axes[2][c] = m[2][c] * sc.z;
		}
		// Object 0 has nothing to draw, but its children may still follow.
		if (s.object)
			draw_object(img, v, s.object, p, axes, m, frames, scene);
		if (s.children)
			draw_sub_objects(img, v, s.children, d.children, d.number_of_children, p, m, sc, level, frames, scene);
	}
}

// ---- a 3 x 5 font for the tile labels ----

void draw_label(image &img, int x, int y, const std::string &text)
{
	// Five rows of three, top first, with 1 for a lit dot: 010 110 010 010 111 is the digit 1.
	static const char *glyphs[10] = {"111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
		"111100111001111", "111100111101111", "111001001001001", "111101111101111", "111101111001111"};
	for (char ch : text)
	{
		if (ch >= '0' && ch <= '9')
			for (int r = 0; r < 5; r++)
				for (int c = 0; c < 3; c++)
					if (glyphs[ch - '0'][r * 3 + c] == '1')
						for (int dy = 0; dy < 2; dy++)
							for (int dx = 0; dx < 2; dx++)
								img.pixels[(std::size_t)(y + r * 2 + dy) * img.width + (std::size_t)(x + c * 2 + dx)] = 0xffffff00u;
		// A digit is 6 pixels wide at double size, plus 2 of space. Other characters draw nothing
		// but take the same room.
		x += 8;
	}
}

// Writes 8-bit RGB row by row through one reused row buffer.
void write_png(const std::string &path, const image &img)
{
	FILE *f = std::fopen(path.c_str(), "wb");
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	png_init_io(png, f);
	png_set_IHDR(png, info, (png_uint_32)img.width, (png_uint_32)img.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	std::vector<std::uint8_t> row((std::size_t)img.width * 3);
	for (int y = 0; y < img.height; y++)
	{
		for (int x = 0; x < img.width; x++)
		{
			const std::uint32_t p = img.pixels[(std::size_t)y * img.width + (std::size_t)x];
			// Takes the packed pixel apart into the byte order red, green, blue; its alpha is
			// dropped.
			row[(std::size_t)x * 3] = (std::uint8_t)(p >> 16);
			row[(std::size_t)x * 3 + 1] = (std::uint8_t)(p >> 8);
			row[(std::size_t)x * 3 + 2] = (std::uint8_t)p;
		}
		png_write_row(png, row.data());
	}
	png_write_end(png, nullptr);
	png_destroy_write_struct(&png, &info);
	std::fclose(f);
}

// One posing option of the command line. A turn uses a, b and c as heading, pitch and roll in
// degrees; a fraction uses a alone, and hiding uses none.
struct pose_order
{
	int kind;   // 0 hide, 1 turn, 2 fraction
	int id;
	float a, b, c;
};

// Works through the orders as given, so a later one overrides an earlier one for the same
// sub-object. The number n counts up until the search finds no more, so sub-objects sharing the id
// are all posed, and an id the scene lacks changes nothing.
void apply_orders(object_3d_instance *instance, const std::vector<pose_order> &orders)
{
	for (const pose_order &o : orders)
		for (int n = 0;; n++)
		{
			object_3d_sub_object_search_data s = {};
			s.search_source = instance;
			s.sub_object_id = o.id;
			s.sub_object_number = n;
			if (find_object_3d_sub_object(&s) != SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND)
				break;
			if (o.kind == 0)
				s.result_sub_object->flags &= (std::uint16_t)~SUB_OBJECT_INSTANCE_VISIBLE;
			else if (o.kind == 1)
			{
				// Degrees to radians: 90 becomes 1.5708.
				s.result_sub_object->heading = o.a * 0.0174533f;
				s.result_sub_object->pitch = o.b * 0.0174533f;
				s.result_sub_object->roll = o.c * 0.0174533f;
			}
			else
			{
				const object_3d_sub_object *d = s.result_sub_object_definition;
				keyframe_3d k;
				interpolate_3d_keyframes(d->number_of_keyframes, d->keyframes, &k, o.a);
				// The keys replace the whole pose, scale included, so an earlier turn of the same
				// sub-object is lost.
				s.result_sub_object->position = {k.x, k.y, k.z};
				s.result_sub_object->heading = k.heading;
				s.result_sub_object->pitch = k.pitch;
				s.result_sub_object->roll = k.roll;
				s.result_sub_object->scale = {k.scale_x, k.scale_y, k.scale_z};
			}
		}
}

}  // namespace

int main(int argc, char **argv)
{
	if (argc < 4)
	{
		std::fprintf(stderr, "usage: objview ROOT OUT.png [options] SCENE...\n");
		return 2;
	}
	// Lets the load below report a fatal error through the catch.
	set_fatal_errors_throw(true);
	const std::string root = argv[1], out = argv[2];
	int size = 256, columns = 6, level = 1, camera_type = -1, camera_number = 0;
	float view_heading = 215.0f, view_pitch = 20.0f, distance = 2.2f, camera_fraction = 0.0f;
	std::vector<int> scenes;
	std::vector<pose_order> orders;
	for (int i = 3; i < argc; i++)
	{
		const std::string a = argv[i];
		// Each option moves i past its own values, so an option added here must do the same or its
		// values will be taken for scenes.
		if (a == "--size") size = std::atoi(argv[++i]);
		else if (a == "--columns") columns = std::atoi(argv[++i]);
		else if (a == "--view") { view_heading = (float)std::atof(argv[++i]); view_pitch = (float)std::atof(argv[++i]); }
		else if (a == "--distance") distance = (float)std::atof(argv[++i]);
		else if (a == "--level") level = std::atoi(argv[++i]);
		else if (a == "--hide") orders.push_back({0, std::atoi(argv[++i]), 0, 0, 0});
		else if (a == "--turn") { pose_order o = {1, std::atoi(argv[i + 1]), (float)std::atof(argv[i + 2]), (float)std::atof(argv[i + 3]), (float)std::atof(argv[i + 4])}; orders.push_back(o); i += 4; }
		else if (a == "--fraction") { orders.push_back({2, std::atoi(argv[i + 1]), (float)std::atof(argv[i + 2]), 0, 0}); i += 2; }
		else if (a == "--camera") { camera_type = std::atoi(argv[i + 1]); camera_number = std::atoi(argv[i + 2]); camera_fraction = (float)std::atof(argv[i + 3]); i += 3; }
		else if (a.find('-') != std::string::npos && a[0] != '-')
		{
			// "12-15" adds 12, 13, 14 and 15, as atoi stops at the dash; a range written backwards
			// adds none.
			const int lo = std::atoi(a.c_str()), hi = std::atoi(a.c_str() + a.find('-') + 1);
			for (int s = lo; s <= hi; s++)
				scenes.push_back(s);
		}
		else
			scenes.push_back(std::atoi(a.c_str()));
	}

	load_bank(root + "/common/3ddata/textures.bin");
	const std::vector<std::uint8_t> bin = read_file(root + "/common/3ddata/3dobjs.bin"), pts = read_file(root + "/common/3ddata/3dobjs.pts"),
		tex = read_file(root + "/common/3ddata/3dobjs.tex"), db = read_file(root + "/common/3ddata/3dobjdb.bin");
	try
	{
		load_3d_objects_from_memory(bin.data(), bin.size(), pts.data(), pts.size(), tex.data(), tex.size(), db.data(), db.size());
	}
	catch (const fatal_error_exception &e)
	{
		std::fprintf(stderr, "objview: %s\n", e.what());
		return 1;
	}

	// Fewer scenes than columns make a narrower sheet. The rows are rounded up: 7 scenes in 6
	// columns need (7 + 5) / 6 = 2.
	columns = std::min(columns, (int)scenes.size());
	const int rows = ((int)scenes.size() + columns - 1) / columns;
	image img{columns * size, rows * size, {}, {}};
	img.pixels.assign((std::size_t)img.width * img.height, 0xff5a6e82u);
	// Farther than anything drawn. The tiles share this array but use separate squares of it, so
	// it needs no clearing between them.
	img.depth.assign(img.pixels.size(), 1e30f);

	for (std::size_t n = 0; n < scenes.size(); n++)
	{
		const int index = scenes[n];
		// With 6 columns of 256 pixels, n = 7 falls in column 1 of row 1, at 256, 256.
		const int tx = (int)n % columns * size, ty = (int)n / columns * size;
		// A background that brightens downwards. It fills the tile, so the label comes after it,
		// and the object after both.
		for (int y = 0; y < size; y++)
			for (int x = 0; x < size; x++)
				img.pixels[(std::size_t)(ty + y) * img.width + (std::size_t)(tx + x)] = 0xff000000u | (std::uint32_t)(70 + y * 60 / size) << 16 | (std::uint32_t)(90 + y * 60 / size) << 8 | (std::uint32_t)(110 + y * 50 / size);
		draw_label(img, tx + 4, ty + 4, std::to_string(index));
		// A number outside the table keeps its labelled, empty tile, so the others stay in their
		// places.
		if (index <= 0 || index >= OBJECT_3D_LAST)
			continue;
		const object_3d_scene &scene = objects_3d_scene_database[index];
		object_3d_instance *instance = create_object_3d_instance(index);
		// Before the camera and the drawing, which both work from the posed instance.
		apply_orders(instance, orders);

		const object_3d_bounds &b = scene.bounding_box;
		const vec3d centre = {(b.xmin + b.xmax) * 0.5f, (b.ymin + b.ymax) * 0.5f, (b.zmin + b.zmax) * 0.5f};
		// Half the diagonal of the bounding box: 6 by 2 by 3 gives 3.5, and at 2.2 radii the eye
		// stands 7.7 away. The floor of 0.5 keeps the eye off very small objects.
		const float radius = std::max(0.5f, 0.5f * std::sqrt((b.xmax - b.xmin) * (b.xmax - b.xmin) + (b.ymax - b.ymin) * (b.ymax - b.ymin) + (b.zmax - b.zmin) * (b.zmax - b.zmin)));
		view v;
		v.x0 = tx;
		v.y0 = ty;
		v.size = size;
		// Gives a view one radian wide across the tile: 128 / tan(0.5) is about 234 for 256
		// pixels.
		v.focal = (float)size * 0.5f / std::tan(0.5f);
		viewpoint path;
		// Without a camera option, or when the scene has no such camera, the view falls back to
		// the one round the object.
		if (camera_type >= 0 && get_object_3d_camera_viewpoint(instance, camera_type, camera_number, camera_fraction, &path))
		{
			v.eye = path.position;
			std::memcpy(v.attitude, path.attitude, sizeof v.attitude);
		}
		else
		{
			get_3d_transformation_matrix(v.attitude, view_heading * 0.0174533f, -view_pitch * 0.0174533f, 0.0f);
			const float d = radius * distance;
			// Back from the box's centre along the forward axis, so the centre lands in the middle
			// of the tile.
			v.eye = {centre.x - v.attitude[2][0] * d, centre.y - v.attitude[2][1] * d, centre.z - v.attitude[2][2] * d};
		}

		// Level 1 is the main object and level 2 the first approximation; a level beyond the
		// scene's last one shows the main object again.
		int shown = scene.main_object;
		if (level > 1 && level - 2 < scene.number_of_approximations)
			shown = scene.approximations[level - 2].object;
		matrix3x3 identity;
		get_identity_matrix3x3(identity);
		if (shown)
			draw_object(img, v, shown, {0, 0, 0}, identity, identity, instance->texture_animation_frames, scene);
		// The poses come from the instance, where the orders changed them, and the limits from the
		// scene.
		draw_sub_objects(img, v, instance->sub_objects, scene.sub_objects, scene.number_of_sub_objects, {0, 0, 0}, identity, {1, 1, 1}, level, instance->texture_animation_frames, scene);
		// Only now, since the drawing reads the instance's sub-objects and texture frames.
		destroy_object_3d_instance(instance);
	}
	write_png(out, img);
	return 0;
}
