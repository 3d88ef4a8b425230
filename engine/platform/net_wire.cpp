// The transport's message layouts. Readers never trust a length or count.

#include "engine/platform/net_wire.h"

#include <algorithm>
#include <cstring>

// Indexed by the enum's value, as the two tables below are, so the strings must stay in the enum's
// order; a value added to one needs its string at the same place in the other. The last entry
// names the count itself.
const char *net_result_names[NUM_NET_RESULTS + 1] =
{
	"NET_OK",
	"NET_ERROR_GENERIC",
	"NET_ERROR_INVALID_PARAMS",
	"NET_ERROR_INVALID_PLAYER",
	"NET_ERROR_INVALID_GROUP",
	"NET_ERROR_ACCESS_DENIED",
	"NET_ERROR_CANT_CREATE_PLAYER",
	"NET_ERROR_CANT_CREATE_GROUP",
	"NET_ERROR_CANT_ADD_PLAYER",
	"NET_ERROR_NO_CONNECTION",
	"NET_ERROR_CONNECTION_LOST",
	"NET_ERROR_SESSION_FULL",
	"NET_ERROR_NO_SESSIONS",
	"NET_ERROR_TIMEOUT",
	"NET_ERROR_SEND_TOO_BIG",
	"NET_ERROR_UNSUPPORTED",
	"NET_ERROR_BUSY",
	"NUM_NET_RESULTS",
};

const char *net_message_kind_names[NUM_NET_MESSAGE_KINDS + 1] =
{
	"NET_MESSAGE_NONE",
	"NET_MESSAGE_HELLO",
	"NET_MESSAGE_WELCOME",
	"NET_MESSAGE_REFUSE",
	"NET_MESSAGE_REQUEST",
	"NET_MESSAGE_REPLY",
	"NET_MESSAGE_DATA",
	"NUM_NET_MESSAGE_KINDS",
};

const char *net_request_operation_names[NUM_NET_REQUEST_OPERATIONS + 1] =
{
	"NET_REQUEST_NONE",
	"NET_REQUEST_CREATE_PLAYER",
	"NET_REQUEST_DESTROY_PLAYER",
	"NET_REQUEST_CREATE_GROUP",
	"NET_REQUEST_DESTROY_GROUP",
	"NET_REQUEST_ADD_PLAYER_TO_GROUP",
	"NET_REQUEST_REMOVE_PLAYER_FROM_GROUP",
	"NET_REQUEST_ENUMERATE_GROUPS",
	"NET_REQUEST_GET_SESSION",
	"NET_REQUEST_SET_SESSION",
	"NUM_NET_REQUEST_OPERATIONS",
};

namespace {

// The two marks differ in their last byte, so a query is never read as an answer or the other way
// round.
const std::uint8_t enumeration_query_magic[4] = {'F', 'X', 'D', 'Q'};
const std::uint8_t enumeration_answer_magic[4] = {'F', 'X', 'D', 'A'};

// Keeps the low eight bits and drops the rest; put16 and put32 rely on this and pass their value
// unmasked. 0x1234 through put16 goes out as 0x34, 0x12.
void put8(std::vector<std::uint8_t> &out, std::uint32_t v)
{
	out.push_back(static_cast<std::uint8_t>(v));
}

void put16(std::vector<std::uint8_t> &out, std::uint32_t v)
{
	put8(out, v);
	put8(out, v >> 8);
}

void put32(std::vector<std::uint8_t> &out, std::uint32_t v)
{
	put16(out, v);
	put16(out, v >> 16);
}

void put64(std::vector<std::uint8_t> &out, std::uint64_t v)
{
	put32(out, static_cast<std::uint32_t>(v));
	put32(out, static_cast<std::uint32_t>(v >> 32));
}

// A two-byte length, then the bytes with no terminator. A longer name is cut to
// NET_MAX_NAME_LENGTH, since get_name refuses a greater length and the whole message with it.
void put_name(std::vector<std::uint8_t> &out, const std::string &name)
{
	std::size_t n = std::min<std::size_t>(name.size(), NET_MAX_NAME_LENGTH);
	put16(out, static_cast<std::uint32_t>(n));
	out.insert(out.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n));
}

// The order and widths here must match get_session exactly: nothing on the wire tags a field, so a
// change to one side alone shifts everything after it.
void put_session(std::vector<std::uint8_t> &out, const net_session_description &s)
{
	put64(out, s.instance);
	put32(out, s.application);
	put32(out, s.flags);
	put32(out, static_cast<std::uint32_t>(s.max_players));
	put32(out, static_cast<std::uint32_t>(s.current_players));
	put32(out, static_cast<std::uint32_t>(s.user_value));
	put_name(out, s.name);
}

// A bounded cursor over received bytes: every read fails past the end.
struct reader
{
	const std::uint8_t *bytes;
	std::size_t size;
	// Never passes size, so the subtraction in need cannot wrap. It moves only after need has
	// agreed.
	std::size_t at;
	// Once false it stays false, and each later read gives 0 without moving. Callers can therefore
	// read a run of fields and test only once at the end.
	bool ok;

	bool need(std::size_t n)
	{
		if (!ok || size - at < n)
			ok = false;
		return ok;
	}
	std::uint32_t get8(void)
	{
		if (!need(1))
			return 0;
		return bytes[at++];
	}
	std::uint32_t get16(void)
	{
		// The low half is taken in its own statement because C++ does not fix which operand of |
		// is evaluated first; two reads in one expression could swap the halves.
		std::uint32_t lo = get8();
		return lo | (get8() << 8);
	}
	std::uint32_t get32(void)
	{
		std::uint32_t lo = get16();
		return lo | (get16() << 16);
	}
	std::uint64_t get64(void)
	{
		std::uint64_t lo = get32();
		return lo | (static_cast<std::uint64_t>(get32()) << 32);
	}
	bool get_name(std::string *name)
	{
		// If the length itself was cut short, ok is already false and need refuses whatever n
		// holds. Nothing is copied before both the limit and the remaining bytes are checked.
		std::uint32_t n = get16();
		if (n > NET_MAX_NAME_LENGTH || !need(n))
			return ok = false;
		name->assign(reinterpret_cast<const char *>(bytes + at), n);
		// names are texts: an embedded NUL would cut them differently on each side
		if (name->find('\0') != std::string::npos)
			return ok = false;
		at += n;
		return true;
	}
	bool get_session(net_session_description *s)
	{
		s->instance = get64();
		s->application = get32();
		s->flags = get32();
		s->max_players = static_cast<std::int32_t>(get32());
		s->current_players = static_cast<std::int32_t>(get32());
		s->user_value = static_cast<std::int32_t>(get32());
		get_name(&s->name);
		// The counts travel as unsigned, so 0xFFFFFFFF arrives here as -1; a negative count fails
		// the whole read.
		if (ok && (s->max_players < 0 || s->current_players < 0))
			ok = false;
		return ok;
	}
	bool at_end(void) const
	{
		// True only when no read failed and no byte is left over, so trailing bytes make a message
		// malformed just as missing ones do.
		return ok && at == size;
	}
};

}  // namespace

// Reads the kind byte, then that kind's fields in the order its net_write function puts them. The
// message is emptied first, but on false it may hold fields read before the failure, so callers
// must test the result before using any.
bool net_read_message(const std::uint8_t *bytes, std::size_t size, net_message *m)
{
	*m = {};
	if (!bytes || size < 1)
		return false;
	reader r{bytes, size, 0, true};
	m->kind = static_cast<int>(r.get8());
	switch (m->kind)
	{
		case NET_MESSAGE_HELLO:
			m->application = r.get32();
			m->instance = r.get64();
			return r.at_end();
		case NET_MESSAGE_WELCOME:
			r.get_session(&m->session);
			return r.at_end();
		case NET_MESSAGE_REFUSE:
			// A value above the int range turns negative in the cast and is caught by the lower
			// bound of the check.
			m->refuse_reason = static_cast<int>(r.get32());
			return r.at_end() && m->refuse_reason > NET_REFUSE_NONE && m->refuse_reason < NUM_NET_REFUSE_REASONS;
		case NET_MESSAGE_REQUEST:
			m->sequence = r.get32();
			m->operation = static_cast<int>(r.get8());
			m->a = r.get32();
			m->b = r.get32();
			r.get_name(&m->name);
			return r.at_end() && m->operation > NET_REQUEST_NONE && m->operation < NUM_NET_REQUEST_OPERATIONS;
		case NET_MESSAGE_REPLY:
		{
			m->sequence = r.get32();
			m->operation = static_cast<int>(r.get8());
			m->result = static_cast<std::int32_t>(r.get32());
			m->value = r.get32();
			// The operation decides what follows the fixed fields, so it is checked before the
			// tail is read rather than at the end.
			if (!r.ok || m->operation <= NET_REQUEST_NONE || m->operation >= NUM_NET_REQUEST_OPERATIONS)
				return false;
			if (m->operation == NET_REQUEST_GET_SESSION && m->result == 0)
				r.get_session(&m->session);
			else if (m->operation == NET_REQUEST_ENUMERATE_GROUPS && m->result == 0)
			{
				// The count is held to the limit before the loop, and the loop also stops at the
				// first failed read, so a short message that claims 256 groups adds at most one
				// broken entry before it is refused.
				std::uint32_t count = r.get16();
				if (count > NET_MAX_GROUPS_LISTED)
					return false;
				for (std::uint32_t i = 0; i < count && r.ok; i++)
				{
					net_group_entry entry;
					entry.id = r.get32();
					r.get_name(&entry.name);
					m->groups.push_back(entry);
				}
			}
			return r.at_end();
		}
		case NET_MESSAGE_DATA:
			m->from = r.get32();
			m->to = r.get32();
			// What remains after the two ids is the payload, so there is no length field and no
			// at_end test. An empty payload is accepted; the largest is 1048576 bytes.
			if (!r.ok || size - r.at > NET_MAX_PAYLOAD_SIZE)
				return false;
			// Borrowed, not copied: the received buffer must stay alive and unchanged for as long
			// as the payload is used.
			m->payload = bytes + r.at;
			m->payload_size = size - r.at;
			return true;
		default:
			return false;
	}
}

void net_write_hello(std::vector<std::uint8_t> &out, std::uint32_t application, std::uint64_t instance)
{
	out.clear();
	put8(out, NET_MESSAGE_HELLO);
	put32(out, application);
	put64(out, instance);
}

void net_write_welcome(std::vector<std::uint8_t> &out, const net_session_description &session)
{
	out.clear();
	put8(out, NET_MESSAGE_WELCOME);
	put_session(out, session);
}

void net_write_refuse(std::vector<std::uint8_t> &out, int reason)
{
	out.clear();
	put8(out, NET_MESSAGE_REFUSE);
	put32(out, static_cast<std::uint32_t>(reason));
}

void net_write_request(std::vector<std::uint8_t> &out, std::uint32_t sequence, int operation,
	std::uint32_t a, std::uint32_t b, const std::string &name)
{
	out.clear();
	put8(out, NET_MESSAGE_REQUEST);
	put32(out, sequence);
	put8(out, static_cast<std::uint32_t>(operation));
	put32(out, a);
	put32(out, b);
	put_name(out, name);
}

// Fixed fields first, then a tail that depends on the operation. A successful GET_SESSION or
// ENUMERATE_GROUPS needs its pointer: without it no tail is written, and net_read_message refuses
// the reply.
void net_write_reply(std::vector<std::uint8_t> &out, std::uint32_t sequence, int operation, std::int32_t result,
	std::uint32_t value, const net_session_description *session, const std::vector<net_group_entry> *groups)
{
	out.clear();
	put8(out, NET_MESSAGE_REPLY);
	put32(out, sequence);
	put8(out, static_cast<std::uint32_t>(operation));
	put32(out, static_cast<std::uint32_t>(result));
	put32(out, value);
	// A failed reply ends here; the reader looks for a tail only when the result is 0, and would
	// refuse extra bytes.
	if (result != 0)
		return;
	if (operation == NET_REQUEST_GET_SESSION && session)
		put_session(out, *session);
	else if (operation == NET_REQUEST_ENUMERATE_GROUPS && groups)
	{
		// The written count is the capped one, so it matches the entries that follow; with 300
		// groups the first 256 are sent.
		std::size_t count = std::min<std::size_t>(groups->size(), NET_MAX_GROUPS_LISTED);
		put16(out, static_cast<std::uint32_t>(count));
		for (std::size_t i = 0; i < count; i++)
		{
			put32(out, (*groups)[i].id);
			put_name(out, (*groups)[i].name);
		}
	}
}

void net_write_data(std::vector<std::uint8_t> &out, std::uint32_t from, std::uint32_t to, const void *data, std::size_t size)
{
	out.clear();
	// The header is one kind byte and two four-byte ids, 9 in all. The size is not limited here,
	// and the reader refuses payloads over NET_MAX_PAYLOAD_SIZE.
	out.reserve(NET_DATA_HEADER_SIZE + size);
	put8(out, NET_MESSAGE_DATA);
	put32(out, from);
	put32(out, to);
	const std::uint8_t *p = static_cast<const std::uint8_t *>(data);
	// An empty message may come with a null pointer, which is then never used.
	if (size)
		out.insert(out.end(), p, p + size);
}

void net_write_enumeration_query(std::vector<std::uint8_t> &out, std::uint32_t application)
{
	out.assign(enumeration_query_magic, enumeration_query_magic + 4);
	put32(out, application);
}

bool net_read_enumeration_query(const std::uint8_t *bytes, std::size_t size, std::uint32_t *application)
{
	// A query is exactly 8 bytes: the mark and the application id. The size test must precede
	// memcmp, which reads four bytes; on refusal the output is left alone.
	if (!bytes || size != 8 || std::memcmp(bytes, enumeration_query_magic, 4) != 0)
		return false;
	reader r{bytes, size, 4, true};
	*application = r.get32();
	return r.at_end();
}

void net_write_enumeration_answer(std::vector<std::uint8_t> &out, const net_session_description &session)
{
	out.assign(enumeration_answer_magic, enumeration_answer_magic + 4);
	put_session(out, session);
}

bool net_read_enumeration_answer(const std::uint8_t *bytes, std::size_t size, net_session_description *session)
{
	*session = {};
	// An answer varies in length with the session's name, so only the mark's four bytes are
	// required here and get_session checks the rest. The reader starts at 4, just past the mark.
	// Unlike the query's output, the session is cleared even when this fails.
	if (!bytes || size < 4 || std::memcmp(bytes, enumeration_answer_magic, 4) != 0)
		return false;
	reader r{bytes, size, 4, true};
	r.get_session(session);
	return r.at_end();
}
