/*
 * Turns lists of records into the bytes of the 3D object and scene files. Each writer walks its
 * lists first to add up the totals that stand ahead of the records, then again to write the
 * records with their counts. Points and texture coordinates go to two streams of their own that
 * carry no counts, in object order, so they can be split up just by the counts in the main stream.
 * The adjust arrays change written counts and never the data, so a caller can make a file whose
 * counts and contents disagree.
 */
#include "tools/fxgen/gen_object_files.h"

#include <cstring>

#include "tools/fxgen/generator.h"

namespace {


void put_i32(std::vector<std::uint8_t> &out, int v)
{
	put_u32(out, (std::uint32_t)v);
}

// The order here is the file's layout: frame and linear as integers, then twelve floats. Camera,
// scene and sub-object keys share it, so a change moves everything behind a key.
void put_key(std::vector<std::uint8_t> &out, const keyframe_3d &k)
{
	put_i32(out, k.frame);
	put_i32(out, k.linear);
	for (float v : {k.x, k.y, k.z, k.heading, k.pitch, k.roll, k.scale_x, k.scale_y, k.scale_z, k.tension, k.continuity, k.bias})
		put_f32(out, v);
}

void put_value_key(std::vector<std::uint8_t> &out, const value_keyframe_3d &k)
{
	put_i32(out, k.frame);
	put_i32(out, k.linear);
	for (float v : {k.value, k.tension, k.continuity, k.bias})
		put_f32(out, v);
}

struct scene_counts
{
	int sub_objects, names;
};

// Counts sub-objects at every depth, into the scene's own c and the file's totals in one walk. Two
// sub-objects, one of them with three childless children, add 5. The scene's own names and keys
// are added by the caller.
void count_tree(const std::vector<file_sub_object> &list, scene_counts &c, int totals[9])
{
	for (const file_sub_object &s : list)
	{
		c.sub_objects++;
		c.names += (int)s.names.size();
		totals[3]++;
		totals[4] += (int)s.names.size();
		totals[7] += (int)s.keys.size();
		totals[8] += (int)s.dissolve_keys.size();
		count_tree(s.children, c, totals);
	}
}

void put_sub_object(std::vector<std::uint8_t> &out, const file_sub_object &s)
{
	put_i32(out, s.object);
	put_i32(out, s.collision_member);
	put_i32(out, s.minimum_approximation);
	put_i32(out, s.maximum_approximation);
	// end before start, as the file keeps them
	put_f32(out, s.heading_range[1]);
	put_f32(out, s.heading_range[0]);
	put_f32(out, s.pitch_range[1]);
	put_f32(out, s.pitch_range[0]);
	put_f32(out, s.roll_range[1]);
	put_f32(out, s.roll_range[0]);
	put_i32(out, (int)s.keys.size());
	for (const keyframe_3d &k : s.keys)
		put_key(out, k);
	put_f32(out, s.spare);
	put_i32(out, (int)s.dissolve_keys.size());
	for (const value_keyframe_3d &k : s.dissolve_keys)
		put_value_key(out, k);
	put_i32(out, (int)s.names.size());
	for (const auto &[id, child] : s.names)
	{
		put_i32(out, id);
		put_i32(out, child);
	}
	// Children follow directly inside their parent, depth first; an empty list writes 0 and ends
	// the recursion.
	put_i32(out, (int)s.children.size());
	for (const file_sub_object &c : s.children)
		put_sub_object(out, c);
}

}  // namespace

object_file_bytes write_object_files(const std::vector<file_object> &objects, const std::uint8_t *palette, const int totals_adjust[8])
{
	object_file_bytes files;
	std::vector<std::uint8_t> &out = files.objects;
	// The palette is 256 entries of 4 bytes; without one, zeros keep the later fields at the same
	// offset.
	if (palette)
		put_bytes(out, palette, 1024);
	else
		out.resize(1024, 0);

	// Slots 1 and 6 get nothing from the lists and hold just what totals_adjust adds.
	int totals[8] = {};
	for (const file_object &o : objects)
	{
		totals[0] += (int)o.surfaces.size();
		totals[2] += (int)o.normals.size();
		for (const file_surface &s : o.surfaces)
			for (const file_polygon &p : s.polygons)
			{
				totals[3] += (int)p.points.size();
				totals[4] += (int)p.point_normals.size();
				// Polygons with fewer than 3 points count as polygons but not as faces. A triangle
				// and a two-point line give 5 point indices, 2 polygons and 1 face.
				if (p.points.size() >= 3)
					totals[5]++;
				totals[7]++;
			}
	}
	put_i32(out, (int)objects.size());
	for (int i = 0; i < 8; i++)
		put_i32(out, totals[i] + (totals_adjust ? totals_adjust[i] : 0));

	for (const file_object &o : objects)
	{
		int polygons = 0;
		for (const file_surface &s : o.surfaces)
			polygons += (int)s.polygons.size();
		put_i32(out, (int)o.points.size());
		put_i32(out, (int)o.surfaces.size());
		put_i32(out, polygons);
		put_i32(out, (int)o.normals.size());
		put_i32(out, o.number_of_lit_normals);
		put_i32(out, o.first_facing_normal);
		put_f32(out, o.spare);
		for (float v : o.bounding_box)
			put_f32(out, v);
		for (float v : o.collision_bounding_box)
			put_f32(out, v);
		for (const file_surface &s : o.surfaces)
		{
			put_u32(out, s.flags);
			put_u16(out, (std::uint32_t)s.texture);
			put_u16(out, (std::uint32_t)s.second_texture);
			put_i32(out, (int)s.polygons.size());
			// Surface colours go out blue first, whereas sprite lights in the scene file go red,
			// green, blue as 32-bit integers.
			put_u8(out, (std::uint32_t)s.blue);
			put_u8(out, (std::uint32_t)s.green);
			put_u8(out, (std::uint32_t)s.red);
			put_u8(out, (std::uint32_t)s.alpha);
			put_u8(out, (std::uint32_t)s.reserved);
			put_u8(out, (std::uint32_t)s.specular);
		}
		for (const file_normal &n : o.normals)
		{
			put_u16(out, (std::uint32_t)n.x);
			put_u16(out, (std::uint32_t)n.y);
			put_u16(out, (std::uint32_t)n.z);
		}
		int point_indices = 0, point_normals = 0, faces = 0, texture_pairs = 0;
		for (const file_surface &s : o.surfaces)
			for (const file_polygon &p : s.polygons)
			{
				point_indices += (int)p.points.size();
				point_normals += (int)p.point_normals.size();
				faces += p.points.size() >= 3;
				// A four-point polygon with 8 values has 4 pairs; with a second texture it has 16
				// values and 8 pairs.
				texture_pairs += (int)p.uvs.size() / 2;
			}
		put_i32(out, point_indices + o.count_adjust[0]);
		put_i32(out, point_normals + o.count_adjust[1]);
		put_i32(out, faces + o.count_adjust[2]);
		put_i32(out, texture_pairs + o.count_adjust[3]);
		// From here the polygon data goes out as separate arrays: point counts, point indices,
		// point normals, face normals, plane distances. The five loops run through surfaces and
		// polygons in the same order, and the point counts let the flat index list be split into
		// polygons again. Changing the order in one loop alone would pair the wrong entries.
		for (const file_surface &s : o.surfaces)
			for (const file_polygon &p : s.polygons)
				put_u8(out, (std::uint32_t)p.points.size());
		for (const file_surface &s : o.surfaces)
			for (const file_polygon &p : s.polygons)
				for (int i : p.points)
					put_u16(out, (std::uint32_t)i);
		for (const file_surface &s : o.surfaces)
			for (const file_polygon &p : s.polygons)
				for (int i : p.point_normals)
					put_u16(out, (std::uint32_t)i);
		// Entries exist just for faces, so entry k belongs to the k-th polygon with at least 3
		// points, the same rule as in the faces count above.
		for (const file_surface &s : o.surfaces)
			for (const file_polygon &p : s.polygons)
				if (p.points.size() >= 3)
					put_u16(out, (std::uint32_t)p.face_normal);
		for (const file_surface &s : o.surfaces)
			for (const file_polygon &p : s.polygons)
				if (p.points.size() >= 3)
					put_f32(out, p.plane_distance);

		for (const vec3d &p : o.points)
		{
			put_f32(files.points, p.x);
			put_f32(files.points, p.y);
			put_f32(files.points, p.z);
		}
		for (const file_surface &s : o.surfaces)
			for (const file_polygon &p : s.polygons)
				for (float v : p.uvs)
					put_f32(files.texture_coordinates, v);
	}
	return files;
}

std::vector<std::uint8_t> write_scene_file(const std::vector<file_scene> &scenes, const std::vector<file_camera> &cameras, const int totals_adjust[9])
{
	std::vector<std::uint8_t> out;
	int totals[9] = {};
	std::vector<scene_counts> counts;
	for (const file_scene &s : scenes)
	{
		totals[0] += (int)s.cameras.size();
		totals[1] += (int)s.placements.size();
		totals[2] += (int)s.sprite_lights.size();
		totals[4] += (int)s.names.size();
		totals[5] += (int)s.texture_animations.size();
		totals[6] += (int)s.approximations.size();
		totals[7] += (int)s.keys.size();
		// Dissolve and displacement keys share one slot; both are value keys.
		totals[8] += (int)s.dissolve_keys.size() + (int)s.displacement_keys.size();
		scene_counts c = {0, (int)s.names.size()};
		count_tree(s.sub_objects, c, totals);
		counts.push_back(c);
	}
	put_i32(out, (int)scenes.size());
	for (int i = 0; i < 9; i++)
		put_i32(out, totals[i] + (totals_adjust ? totals_adjust[i] : 0));

	for (std::size_t n = 0; n < scenes.size(); n++)
	{
		const file_scene &s = scenes[n];
		for (int m = 0; m < 4; m++)
			put_i32(out, -1);
		put_i32(out, s.index);
		put_i32(out, (int)s.cameras.size());
		for (const file_camera_reference &c : s.cameras)
		{
			put_i32(out, c.type);
			put_i32(out, c.camera);
		}
		put_i32(out, (int)s.placements.size());
		for (const file_placement &p : s.placements)
		{
			put_i32(out, p.kind);
			put_f32(out, p.x);
			put_f32(out, p.y);
			put_f32(out, p.z);
			for (std::uint32_t v : p.values)
				put_u32(out, v);
		}
		put_i32(out, (int)s.sprite_lights.size());
		for (const file_sprite_light &l : s.sprite_lights)
		{
			for (float v : {l.x, l.y, l.z, l.size, l.kept[0], l.kept[1]})
				put_f32(out, v);
			put_i32(out, l.red);
			put_i32(out, l.green);
			put_i32(out, l.blue);
		}
		// These two cover the whole tree, whereas the sub-object count written further down covers
		// the top level alone.
		put_i32(out, counts[n].sub_objects + s.total_adjust[0]);
		put_i32(out, counts[n].names + s.total_adjust[1]);
		put_i32(out, (int)s.texture_animations.size());
		for (int a : s.texture_animations)
			put_i32(out, a);
		put_i32(out, (int)s.approximations.size());
		// The main object stands between the count and the entries, so the entries don't follow
		// their count directly.
		put_i32(out, s.main_object);
		for (const auto &[object, distance] : s.approximations)
		{
			put_i32(out, object);
			put_f32(out, distance);
		}
		put_i32(out, s.minimum_shadow_approximation);
		put_i32(out, s.shadow_object);
		for (float v : s.shadow_scale)
			put_f32(out, v);
		put_i32(out, s.collision_object);
		put_i32(out, (int)s.keys.size());
		for (const keyframe_3d &k : s.keys)
			put_key(out, k);
		put_i32(out, s.spare_2);
		put_i32(out, (int)s.dissolve_keys.size());
		for (const value_keyframe_3d &k : s.dissolve_keys)
			put_value_key(out, k);
		put_i32(out, s.spare_1);
		put_i32(out, (int)s.displacement_keys.size());
		for (const value_keyframe_3d &k : s.displacement_keys)
			put_value_key(out, k);
		put_i32(out, (int)s.names.size());
		for (const auto &[id, child] : s.names)
		{
			put_i32(out, id);
			put_i32(out, child);
		}
		put_i32(out, (int)s.sub_objects.size());
		for (const file_sub_object &c : s.sub_objects)
			put_sub_object(out, c);
	}

	// The sum of keys is written ahead of the first camera, so it needs a walk of its own.
	int camera_keys = 0;
	for (const file_camera &c : cameras)
		camera_keys += (int)c.keys.size();
	put_i32(out, (int)cameras.size());
	put_i32(out, camera_keys);
	for (const file_camera &c : cameras)
	{
		put_i32(out, (int)c.keys.size());
		put_i32(out, c.target_sub_object_id);
		put_i32(out, c.level_heading);
		put_i32(out, c.level_pitch);
		put_i32(out, c.level_roll);
		for (const keyframe_3d &k : c.keys)
			put_key(out, k);
	}
	return out;
}

keyframe_3d make_rest_key(int frame, float x, float y, float z)
{
	keyframe_3d k = {};
	k.frame = frame;
	k.x = x;
	k.y = y;
	k.z = z;
	// The zeroed key already has its angles, tension, continuity and bias at rest, but a scale of
	// 0 would collapse the object, so the scales are set to 1.
	k.scale_x = k.scale_y = k.scale_z = 1.0f;
	return k;
}
