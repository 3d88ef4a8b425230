#pragma once
// The session transport's own messages between a session host and its members, and
// the enumeration datagrams. Little-endian, written and read field by field. Every
// reader checks lengths and counts before use: these bytes come from the network.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum
{
	NET_MAX_NAME_LENGTH = 255,
	NET_MAX_GROUPS_LISTED = 256,
	// A session message carries a header and at most this many payload bytes.
	NET_MAX_PAYLOAD_SIZE = 1 << 20,
};

// Results of transport operations, carried in replies.
enum net_result
{
	NET_OK,
	NET_ERROR_GENERIC,
	NET_ERROR_INVALID_PARAMS,
	NET_ERROR_INVALID_PLAYER,
	NET_ERROR_INVALID_GROUP,
	NET_ERROR_ACCESS_DENIED,
	NET_ERROR_CANT_CREATE_PLAYER,
	NET_ERROR_CANT_CREATE_GROUP,
	NET_ERROR_CANT_ADD_PLAYER,
	NET_ERROR_NO_CONNECTION,
	NET_ERROR_CONNECTION_LOST,
	NET_ERROR_SESSION_FULL,
	NET_ERROR_NO_SESSIONS,
	NET_ERROR_TIMEOUT,
	NET_ERROR_SEND_TOO_BIG,
	NET_ERROR_UNSUPPORTED,
	NET_ERROR_BUSY,
	NUM_NET_RESULTS
};

extern const char *net_result_names[NUM_NET_RESULTS + 1];

// The first byte of every session message.
enum net_message_kind
{
	NET_MESSAGE_NONE,
	NET_MESSAGE_HELLO,     // member -> host: application id, session instance
	NET_MESSAGE_WELCOME,   // host -> member: the session description
	NET_MESSAGE_REFUSE,    // host -> member: reason
	NET_MESSAGE_REQUEST,   // member -> host: an operation on players or groups
	NET_MESSAGE_REPLY,     // host -> member: its result
	NET_MESSAGE_DATA,      // either way: a player's message
	NUM_NET_MESSAGE_KINDS
};

extern const char *net_message_kind_names[NUM_NET_MESSAGE_KINDS + 1];

enum net_request_operation
{
	NET_REQUEST_NONE,
	NET_REQUEST_CREATE_PLAYER,        // a: flags; name
	NET_REQUEST_DESTROY_PLAYER,       // a: player
	NET_REQUEST_CREATE_GROUP,         // name
	NET_REQUEST_DESTROY_GROUP,        // a: group
	NET_REQUEST_ADD_PLAYER_TO_GROUP,  // a: group, b: player
	NET_REQUEST_REMOVE_PLAYER_FROM_GROUP,
	NET_REQUEST_ENUMERATE_GROUPS,
	NET_REQUEST_GET_SESSION,
	NET_REQUEST_SET_SESSION,          // a: user value; name
	NUM_NET_REQUEST_OPERATIONS
};

extern const char *net_request_operation_names[NUM_NET_REQUEST_OPERATIONS + 1];

enum net_refuse_reason
{
	NET_REFUSE_NONE,
	NET_REFUSE_WRONG_SESSION,
	NET_REFUSE_SESSION_FULL,
	NUM_NET_REFUSE_REASONS
};

struct net_session_description
{
	std::uint64_t instance;
	std::uint32_t application;
	std::uint32_t flags;
	std::int32_t max_players;
	std::int32_t current_players;
	std::int32_t user_value;
	std::string name;
};

struct net_group_entry
{
	std::uint32_t id;
	std::string name;
};

// One session message as read. Only the fields of its kind are set.
struct net_message
{
	int kind;
	std::uint32_t application;
	std::uint64_t instance;
	int refuse_reason;
	std::uint32_t sequence;
	int operation;
	std::uint32_t a, b;
	std::int32_t result;
	std::uint32_t value;
	std::string name;
	net_session_description session;
	std::vector<net_group_entry> groups;
	std::uint32_t from, to;
	const std::uint8_t *payload;   // points into the bytes read
	std::size_t payload_size;
};

// Bytes -> message. false (and nothing to act on) when the bytes are not a whole,
// well-formed message.
bool net_read_message(const std::uint8_t *bytes, std::size_t size, net_message *message);

void net_write_hello(std::vector<std::uint8_t> &out, std::uint32_t application, std::uint64_t instance);
void net_write_welcome(std::vector<std::uint8_t> &out, const net_session_description &session);
void net_write_refuse(std::vector<std::uint8_t> &out, int reason);
void net_write_request(std::vector<std::uint8_t> &out, std::uint32_t sequence, int operation,
	std::uint32_t a, std::uint32_t b, const std::string &name);
// A reply with a session (GET_SESSION) or a group list (ENUMERATE_GROUPS) or neither.
void net_write_reply(std::vector<std::uint8_t> &out, std::uint32_t sequence, int operation, std::int32_t result,
	std::uint32_t value, const net_session_description *session, const std::vector<net_group_entry> *groups);
void net_write_data(std::vector<std::uint8_t> &out, std::uint32_t from, std::uint32_t to, const void *data, std::size_t size);
enum { NET_DATA_HEADER_SIZE = 9 };

// Enumeration datagrams, sent outside the session's connections.
void net_write_enumeration_query(std::vector<std::uint8_t> &out, std::uint32_t application);
bool net_read_enumeration_query(const std::uint8_t *bytes, std::size_t size, std::uint32_t *application);
void net_write_enumeration_answer(std::vector<std::uint8_t> &out, const net_session_description &session);
bool net_read_enumeration_answer(const std::uint8_t *bytes, std::size_t size, net_session_description *session);
