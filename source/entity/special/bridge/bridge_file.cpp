// The bridge file's reader and writer: an int32 count, then 40-byte records.

#include <cmath>
#include <cstring>

#include "source/entity/special/bridge/bridge.h"

namespace {

// Converts between the bridge file's bytes and bridge_file_record values. Numbers are assembled
// byte by byte, lowest first, so the format does not depend on the machine's byte order, and
// floats travel as their 32-bit patterns. The reader refuses the whole file at the first fault,
// while the writer checks nothing. Both spell out the same field order, so a change to one needs
// the same change in the other.
std::uint32_t get_u32(const unsigned char *p)
{
	return (std::uint32_t)p[0] | (std::uint32_t)p[1] << 8 | (std::uint32_t)p[2] << 16 | (std::uint32_t)p[3] << 24;
}

float get_f32(const unsigned char *p)
{
	const std::uint32_t u = get_u32(p);
	float f;
	std::memcpy(&f, &u, 4);
	return f;
}

void put_u32(std::vector<std::uint8_t> &out, std::uint32_t u)
{
	for (int i = 0; i < 4; i++)
		out.push_back((std::uint8_t)(u >> (8 * i)));
}

void put_f32(std::vector<std::uint8_t> &out, float f)
{
	std::uint32_t u;
	std::memcpy(&u, &f, 4);
	put_u32(out, u);
}

vec3d get_vec3d(const unsigned char *p)
{
	return {get_f32(p), get_f32(p + 4), get_f32(p + 8)};
}

bool finite(const vec3d &v)
{
	return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// On failure the records are left empty, so a caller never sees part of a file.
int read_bridge_file(const unsigned char *bytes, std::size_t size, std::vector<bridge_file_record> *records, std::string *error)
{
	records->clear();
	if (size < BRIDGE_FILE_HEADER_SIZE)
	{
		*error = "shorter than its count";
		return 0;
	}
	const std::int32_t count = (std::int32_t)get_u32(bytes);
	// Dividing the size avoids multiplying an unchecked count, which could overflow. Two records
	// need 84 bytes; 85 also divides to 2, and only the remainder test refuses it.
	if (count < 0 || (size - BRIDGE_FILE_HEADER_SIZE) / BRIDGE_FILE_RECORD_SIZE != (std::size_t)count ||
		(size - BRIDGE_FILE_HEADER_SIZE) % BRIDGE_FILE_RECORD_SIZE != 0)
	{
		*error = "a count of " + std::to_string(count) + " bridges in " + std::to_string(size) + " bytes";
		return 0;
	}
	records->reserve((std::size_t)count);
	for (int k = 0; k < count; k++)
	{
		const unsigned char *p = bytes + BRIDGE_FILE_HEADER_SIZE + (std::size_t)k * BRIDGE_FILE_RECORD_SIZE;
		bridge_file_record r;
		r.start = get_vec3d(p);
		r.end = get_vec3d(p + 12);
		r.start_node = (std::int32_t)get_u32(p + 24);
		r.end_node = (std::int32_t)get_u32(p + 28);
		r.bridge_type = (std::int32_t)get_u32(p + 32);
		r.terrain_clearance = get_f32(p + 36);
		const std::string which = "bridge " + std::to_string(k) + ": ";
		// Later code uses the type as an index into the type table, so it is bounded here.
		if (r.bridge_type < 0 || r.bridge_type >= NUM_ENTITY_SUB_TYPE_BRIDGES)
		{
			*error = which + "type " + std::to_string(r.bridge_type);
			records->clear();
			return 0;
		}
		if (r.start_node < 0 || r.end_node < 0)
		{
			*error = which + "a negative road node";
			records->clear();
			return 0;
		}
		if (!finite(r.start) || !finite(r.end) || !std::isfinite(r.terrain_clearance))
		{
			*error = which + "a position or clearance that is not a number";
			records->clear();
			return 0;
		}
		records->push_back(r);
	}
	return 1;
}

// The fields land at offsets 0, 12, 24, 28, 32 and 36 of each record, where read_bridge_file looks
// for them.
std::vector<std::uint8_t> encode_bridge_file(const std::vector<bridge_file_record> &records)
{
	std::vector<std::uint8_t> out;
	put_u32(out, (std::uint32_t)records.size());
	for (const bridge_file_record &r : records)
	{
		for (const vec3d *v : {&r.start, &r.end})
		{
			put_f32(out, v->x);
			put_f32(out, v->y);
			put_f32(out, v->z);
		}
		put_u32(out, (std::uint32_t)r.start_node);
		put_u32(out, (std::uint32_t)r.end_node);
		put_u32(out, (std::uint32_t)r.bridge_type);
		put_f32(out, r.terrain_clearance);
	}
	return out;
}
