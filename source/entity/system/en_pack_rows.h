#pragma once
// A record's packed fields as one table of rows, in stream order: each row names the
// field's attribute type (whose row sets the width) and where the field lives in the
// record. One walker packs a record by its table and one unpacks it, so that the two
// directions of a stream cannot drift apart and a new field is one row.
//
// A record that travels in several streams, each a part of its fields in the same order,
// keeps one table: a row's stream bits name the streams it travels in (none: all of
// them), and the walkers are told the bit of the stream at hand.
// Whatever a type does beyond the plain fields (counts, lists of its own, values brought
// into range) stays code beside its table.
//
// Application thread only.

#include <cstddef>
#include <span>

#include "source/entity/system/en_list.h"
#include "source/entity/system/en_pack.h"

enum packed_field_kind
{
	PACKED_INT,
	PACKED_FLOAT,
	PACKED_VEC3D,
	PACKED_LIST_ROOT,
	PACKED_OPTIONAL_LIST_ROOT,
	PACKED_LIST_LINK,
	PACKED_OPTIONAL_LIST_LINK,
};

template <typename Record>
struct packed_field
{
	packed_field_kind kind;
	int type;                             // the int, float, vec3d or list type
	int Record::*int_member;
	float Record::*float_member;
	vec3d Record::*vec3d_member;
	list_root Record::*root_member;
	list_link Record::*link_member;
	int (*get_int)(const Record *);       // an int the record holds otherwise than as an int
	void (*set_int)(Record *, int);
	int unpacked_bits;                    // an int read keeps only its low bits; 0 keeps it whole
	unsigned streams;                     // the streams the row travels in; 0 for all
};

template <typename Record>
constexpr packed_field<Record> packed_row(packed_field_kind kind, int type, unsigned streams)
{
	packed_field<Record> row{};
	row.kind = kind;
	row.type = type;
	row.streams = streams;
	return row;
}

template <typename Record>
constexpr packed_field<Record> packed_int(int int_type, int Record::*member, unsigned streams = 0, int unpacked_bits = 0)
{
	packed_field<Record> row = packed_row<Record>(PACKED_INT, int_type, streams);
	row.int_member = member;
	row.unpacked_bits = unpacked_bits;
	return row;
}

// Through the accessors: give the record type, packed_int<record>(...), for lambdas.
template <typename Record>
constexpr packed_field<Record> packed_int(int int_type, int (*get)(const Record *), void (*set)(Record *, int), unsigned streams = 0)
{
	packed_field<Record> row = packed_row<Record>(PACKED_INT, int_type, streams);
	row.get_int = get;
	row.set_int = set;
	return row;
}

template <typename Record>
constexpr packed_field<Record> packed_float(int float_type, float Record::*member, unsigned streams = 0)
{
	packed_field<Record> row = packed_row<Record>(PACKED_FLOAT, float_type, streams);
	row.float_member = member;
	return row;
}

template <typename Record>
constexpr packed_field<Record> packed_vec3d(int vec3d_type, vec3d Record::*member, unsigned streams = 0)
{
	packed_field<Record> row = packed_row<Record>(PACKED_VEC3D, vec3d_type, streams);
	row.vec3d_member = member;
	return row;
}

// A root or link that may be empty travels as its INT_TYPE_VALID flag and then, when
// set, the list data (en_list.h).
template <typename Record>
constexpr packed_field<Record> packed_list_root(int list_type, list_root Record::*member, int optional = 0, unsigned streams = 0)
{
	packed_field<Record> row = packed_row<Record>(optional ? PACKED_OPTIONAL_LIST_ROOT : PACKED_LIST_ROOT, list_type, streams);
	row.root_member = member;
	return row;
}

template <typename Record>
constexpr packed_field<Record> packed_list_link(int list_type, list_link Record::*member, int optional = 0, unsigned streams = 0)
{
	packed_field<Record> row = packed_row<Record>(optional ? PACKED_OPTIONAL_LIST_LINK : PACKED_LIST_LINK, list_type, streams);
	row.link_member = member;
	return row;
}

template <typename Record>
constexpr int packed_field_travels(const packed_field<Record> &row, unsigned stream)
{
	return row.streams == 0 || (row.streams & stream) != 0;
}

// The rows' fields of the record, in the rows' order.
template <typename Record>
void pack_fields(entity *en, const Record *record, std::span<const packed_field<Record>> rows, unsigned stream = 0)
{
	for (const packed_field<Record> &row : rows)
	{
		if (!packed_field_travels(row, stream))
			continue;
		switch (row.kind)
		{
			case PACKED_INT:
				pack_int_value(en, row.type, row.get_int ? row.get_int(record) : record->*row.int_member);
				break;
			case PACKED_FLOAT:
				pack_float_value(en, row.type, record->*row.float_member);
				break;
			case PACKED_VEC3D:
				pack_vec3d(en, row.type, &(record->*row.vec3d_member));
				break;
			case PACKED_LIST_ROOT:
				pack_list_root(en, row.type, &(record->*row.root_member));
				break;
			case PACKED_OPTIONAL_LIST_ROOT:
				pack_optional_list_root(en, row.type, &(record->*row.root_member));
				break;
			case PACKED_LIST_LINK:
				pack_list_link(en, row.type, &(record->*row.link_member));
				break;
			case PACKED_OPTIONAL_LIST_LINK:
				pack_optional_list_link(en, row.type, &(record->*row.link_member));
				break;
		}
	}
}

// Into the rows' fields of the record, in the rows' order.
template <typename Record>
void unpack_fields(entity *en, Record *record, std::span<const packed_field<Record>> rows, unsigned stream = 0)
{
	for (const packed_field<Record> &row : rows)
	{
		if (!packed_field_travels(row, stream))
			continue;
		switch (row.kind)
		{
			case PACKED_INT:
			{
				int value = unpack_int_value(en, row.type);
				if (row.unpacked_bits > 0 && row.unpacked_bits < 32)
					value &= (1 << row.unpacked_bits) - 1;
				if (row.set_int)
					row.set_int(record, value);
				else
					record->*row.int_member = value;
				break;
			}
			case PACKED_FLOAT:
				record->*row.float_member = unpack_float_value(en, row.type);
				break;
			case PACKED_VEC3D:
				unpack_vec3d(en, row.type, &(record->*row.vec3d_member));
				break;
			case PACKED_LIST_ROOT:
				unpack_list_root(en, row.type, &(record->*row.root_member));
				break;
			case PACKED_OPTIONAL_LIST_ROOT:
				unpack_optional_list_root(en, row.type, &(record->*row.root_member));
				break;
			case PACKED_LIST_LINK:
				unpack_list_link(en, row.type, &(record->*row.link_member));
				break;
			case PACKED_OPTIONAL_LIST_LINK:
				unpack_optional_list_link(en, row.type, &(record->*row.link_member));
				break;
		}
	}
}

template <typename Record, std::size_t N>
void pack_fields(entity *en, const Record *record, const packed_field<Record> (&rows)[N], unsigned stream = 0)
{
	pack_fields(en, record, std::span<const packed_field<Record>>(rows), stream);
}

template <typename Record, std::size_t N>
void unpack_fields(entity *en, Record *record, const packed_field<Record> (&rows)[N], unsigned stream = 0)
{
	unpack_fields(en, record, std::span<const packed_field<Record>>(rows), stream);
}
