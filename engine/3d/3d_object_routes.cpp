// Route graphs and parts of the object database.

#include "engine/3d/3d_object_routes.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/3d/3d_objects.h"
#include "engine/system/byte_reader.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"

namespace {

// The file's reader keeps the first fault it meets for the message.
struct route_reader
{
	// The byte reader's position and end decide how much a count may claim, so each read goes
	// through this one reader and nothing reads the bytes beside it.
	byte_reader in;
	const char *error;
};

// Gives false in every case, so a reader can end with it or chain it after a failed read with ||.
bool fail(route_reader *r, const char *error)
{
	if (!r->error)
		r->error = error;
	return false;
}

// The leading :: picks the byte reader's function of the same name; this wrapper only adds the
// message.
bool read_bytes(route_reader *r, std::uint8_t *out, std::size_t n)
{
	return ::read_bytes(&r->in, out, n) || fail(r, "the file ends inside a graph");
}

bool read_int32(route_reader *r, int *value)
{
	return ::read_int32(&r->in, value) || fail(r, "the file ends inside a graph");
}

bool read_uint16(route_reader *r, int *value)
{
	// Read as unsigned and then widened, so the value lies in 0 to 65535 and callers need to test
	// only its upper end.
	std::uint16_t v;
	if (!::read_uint16(&r->in, &v))
		return fail(r, "the file ends inside a graph");
	*value = v;
	return true;
}

bool read_float32(route_reader *r, float *value)
{
	if (!::read_float32(&r->in, value))
		return fail(r, "the file ends inside a graph");
	// A NaN or an infinity is a complete four-byte read, so it has to be refused separately.
	if (!std::isfinite(*value))
		return fail(r, "a point is not finite");
	return true;
}

// A count of records of the given size that the rest of the file can hold.
bool read_count(route_reader *r, int *count, std::size_t record_size, int largest)
{
	if (!read_int32(r, count))
		return false;
	// The sign is tested before the cast, which would turn a negative count into a huge one.
	// Dividing the bytes left avoids a product that could overflow: with 30 bytes left and records
	// of 12, 30 / 12 is 2 and a count of 3 is refused.
	if (*count < 0 || *count > largest || (std::size_t)*count > bytes_left(&r->in) / record_size)
		return fail(r, "a count is negative, too large or larger than the file");
	return true;
}

bool read_graph(route_reader *r, object_3d_route_graph *g)
{
	int count;
	// A point is three float32, 12 bytes; 65536 points are as many as a uint16 point number can
	// tell apart.
	if (!read_count(r, &count, 12, 65536))
		return false;
	g->points.resize((std::size_t)count);
	for (vec3d &p : g->points)
		if (!read_float32(r, &p.x) || !read_float32(r, &p.y) || !read_float32(r, &p.z))
			return false;
	if (!read_count(r, &count, 4, 65536))
		return false;
	// The list is flat: segment s has its ends at 2 * s and 2 * s + 1.
	g->segments.resize(2 * (std::size_t)count);
	for (int &point : g->segments)
	{
		if (!read_uint16(r, &point))
			return false;
		// The points are read before the segments so that each end can be checked here; users of
		// the graph can then index points without a test.
		if (point >= (int)g->points.size())
			return fail(r, "a segment names a point the graph does not have");
	}
	// The same variable takes the group count next, so the segment count is kept for the sum check
	// at the end.
	const int segment_count = count;
	if (!read_count(r, &count, 5, 65536))
		return false;
	g->groups.resize((std::size_t)count);
	int total = 0;
	for (object_3d_route_group &group : g->groups)
	{
		std::uint8_t colour[3];
		if (!read_uint16(r, &group.segment_count) || !read_bytes(r, colour, 3))
			return false;
		group.red = colour[0];
		group.green = colour[1];
		group.blue = colour[2];
		total += group.segment_count;
	}
	// The groups share out the segment list in order: counts 3 and 2 mean segments 0 to 2 and then
	// 3 to 4. A different sum would leave segments without a group or send a walk over the groups
	// past the list.
	if (total != segment_count)
		return fail(r, "the groups' segment counts do not add up to the segment count");
	return true;
}

void write_int32(std::vector<std::uint8_t> *bytes, int value)
{
	// Lowest byte first, whatever the machine: 258 becomes 2, 1, 0, 0. The shift works on the
	// unsigned value so that negative numbers keep their bit pattern.
	for (int i = 0; i < 4; i++)
		bytes->push_back((std::uint8_t)((std::uint32_t)value >> (8 * i)));
}

// Only the low 16 bits are written, so a value outside 0 to 65535 does not read back as itself.
void write_uint16(std::vector<std::uint8_t> *bytes, int value)
{
	bytes->push_back((std::uint8_t)(value & 0xff));
	bytes->push_back((std::uint8_t)((value >> 8) & 0xff));
}

void write_float32(std::vector<std::uint8_t> *bytes, float value)
{
	int bits;
	// The bits are copied, not converted, so a parsed value is exactly the one written.
	std::memcpy(&bits, &value, 4);
	write_int32(bytes, bits);
}

// The graphs in use. Lookups hand out pointers into this list, which last only until it is next
// loaded, set or unloaded.
std::vector<object_3d_route_graph_entry> route_graphs;

}  // namespace

int parse_object_3d_route_graphs(const std::uint8_t *bytes, std::size_t size, std::vector<object_3d_route_graph_entry> *entries,
	const char **error)
{
	route_reader r = {{bytes, size, 0}, nullptr};
	entries->clear();
	int count;
	bool ok = read_count(&r, &count, 24, OBJECT_3D_LAST * (OBJECT_3D_MAXIMUM_SUB_OBJECT_ID + 1));
	if (ok)
	{
		entries->resize((std::size_t)count);
		for (std::size_t i = 0; ok && i < entries->size(); i++)
		{
			object_3d_route_graph_entry &e = (*entries)[i];
			if (!(ok = read_int32(&r, &e.object_3d_index) && read_int32(&r, &e.sub_object_id)))
				break;
			// Checked before the graph is read, so the message names the bad id and not some later
			// damage.
			if (e.object_3d_index < 1 || e.object_3d_index >= OBJECT_3D_LAST || e.sub_object_id < 0 ||
				e.sub_object_id > OBJECT_3D_MAXIMUM_SUB_OBJECT_ID)
				ok = fail(&r, "a graph's object or sub-object id is out of range");
			// A lookup returns the first match, so a second graph for the same pair could never be
			// reached.
			for (std::size_t j = 0; ok && j < i; j++)
				if ((*entries)[j].object_3d_index == e.object_3d_index && (*entries)[j].sub_object_id == e.sub_object_id)
					ok = fail(&r, "an object's sub-object has two graphs");
			ok = ok && read_graph(&r, &e.graph);
		}
	}
	if (ok && bytes_left(&r.in) != 0)
		ok = fail(&r, "bytes follow the last graph");
	// The caller gets all graphs or none: entries read before the fault are dropped, and the
	// reason is stored only in this case.
	if (!ok)
	{
		*error = r.error;
		entries->clear();
		return 0;
	}
	return 1;
}

// Writes the fields in the order the parser reads them. Nothing is checked here, so entries the
// parser would refuse are written as they stand.
std::vector<std::uint8_t> make_object_3d_route_graph_bytes(const std::vector<object_3d_route_graph_entry> &entries)
{
	std::vector<std::uint8_t> bytes;
	write_int32(&bytes, (int)entries.size());
	for (const object_3d_route_graph_entry &e : entries)
	{
		write_int32(&bytes, e.object_3d_index);
		write_int32(&bytes, e.sub_object_id);
		write_int32(&bytes, (int)e.graph.points.size());
		for (const vec3d &p : e.graph.points)
		{
			write_float32(&bytes, p.x);
			write_float32(&bytes, p.y);
			write_float32(&bytes, p.z);
		}
		// The list holds two numbers for each segment, so the count is half its size.
		write_int32(&bytes, (int)e.graph.segments.size() / 2);
		for (int point : e.graph.segments)
			write_uint16(&bytes, point);
		write_int32(&bytes, (int)e.graph.groups.size());
		for (const object_3d_route_group &g : e.graph.groups)
		{
			write_uint16(&bytes, g.segment_count);
			bytes.push_back(g.red);
			bytes.push_back(g.green);
			bytes.push_back(g.blue);
		}
	}
	return bytes;
}

void load_object_3d_route_graphs(const char *path)
{
	FILE *file = open_file(path, "rb");
	if (!file)
		report_fatal_error("3D route graphs: cannot open %s", path);
	std::vector<std::uint8_t> bytes;
	std::uint8_t buffer[65536];
	// A read error ends the loop just as the end of the file does; the parser then judges the
	// bytes that arrived.
	for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
		bytes.insert(bytes.end(), buffer, buffer + n);
	std::fclose(file);
	std::vector<object_3d_route_graph_entry> entries;
	const char *error = "";
	if (!parse_object_3d_route_graphs(bytes.data(), bytes.size(), &entries, &error))
		report_fatal_error("3D route graphs: %s refused: %s", path, error);
	// The graphs in use are replaced only once the whole file has parsed.
	route_graphs = std::move(entries);
}

void set_object_3d_route_graphs(const std::vector<object_3d_route_graph_entry> &entries)
{
	route_graphs = entries;
}

void unload_object_3d_route_graphs(void)
{
	route_graphs.clear();
}

const object_3d_route_graph *get_object_3d_route_graph(int object_3d_index, int sub_object_id)
{
	for (const object_3d_route_graph_entry &e : route_graphs)
		if (e.object_3d_index == object_3d_index && e.sub_object_id == sub_object_id)
			return &e.graph;
	return nullptr;
}

namespace {

bool is_part(const object_3d_placement &p)
{
	// Placements may also carry kinds that name no object; only object indices from 1 up count as
	// parts.
	return p.kind >= 1 && p.kind < OBJECT_3D_LAST;
}

}  // namespace

int get_object_3d_part_count(int object_3d_index)
{
	if (object_3d_index < 1 || object_3d_index >= OBJECT_3D_LAST)
		return 0;
	const object_3d_scene &scene = objects_3d_scene_database[object_3d_index];
	int count = 0;
	for (int i = 0; i < scene.number_of_placements; i++)
		count += is_part(scene.placements[i]);
	return count;
}

int get_object_3d_part(int object_3d_index, int n, object_3d_part *part)
{
	if (object_3d_index < 1 || object_3d_index >= OBJECT_3D_LAST || n < 0)
		return 0;
	const object_3d_scene &scene = objects_3d_scene_database[object_3d_index];
	for (int i = 0; i < scene.number_of_placements; i++)
	{
		const object_3d_placement &p = scene.placements[i];
		// Only parts use up n. With kinds 0, 5 and 7 and n = 1, the 0 is passed over with n
		// untouched, the 5 takes n to 0, and the 7 is returned.
		if (!is_part(p) || n-- > 0)
			continue;
		part->object_3d_index = p.kind;
		part->offset = p.offset;
		// The value is stored as raw bits, so it is copied into the float; a heading that is not
		// finite becomes 0.
		std::memcpy(&part->heading, &p.values[0], 4);
		if (!std::isfinite(part->heading))
			part->heading = 0.0f;
		return 1;
	}
	return 0;
}
