// Feeds arbitrary datagrams, as a hostile peer could send them, through the comms
// packet reader and the reassembly, with the transport replaced by the input.
//
// Input: one mode byte (bit 0 client, bits 1-2 the packet data size), then records of
// {control byte, uint16 length, bytes}. Control: bits 0-1 the sender, bit 2 move the
// clock on 3 s, bit 3 check the timeouts, bit 4 end the receive pass after this one.
//
// "--write-seeds DIR" writes real packets made by the sending side as seeds.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/dplay/dplay.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/comms/comms.h"
#include "tests/fuzz/fuzz_seeds.h"

namespace {

const std::uint32_t sender_ids[4] = {101, 102, 103, 0};
const int packet_sizes[4] = {512, 64, 8, 32767};

struct record
{
	int control;
	std::vector<unsigned char> bytes;
};

std::vector<record> records;
std::size_t next_record;
bool pass_ended;
std::uint32_t clock_now = 5000;
std::uint32_t own_player_id = 555;
std::vector<std::vector<unsigned char>> captured;

}  // namespace

// ---- what comms needs of the rest of the program ----

std::uint32_t get_system_milliseconds(void)
{
	return clock_now;
}

void platform_sleep_milliseconds(std::uint32_t)
{
}

void report_fatal_error(const char *format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	std::vfprintf(stderr, format, arguments);
	va_end(arguments);
	std::fputc('\n', stderr);
	std::abort();
}

int send_direct_play_message(std::uint32_t, const void *data, int size)
{
	const unsigned char *p = static_cast<const unsigned char *>(data);
	captured.emplace_back(p, p + size);
	if (captured.size() > 64)
		captured.erase(captured.begin());
	return DP_OK;
}

int receive_direct_play_message(void *buffer, int size, std::uint32_t *sender)
{
	while (!pass_ended && next_record < records.size())
	{
		const record &r = records[next_record++];
		pass_ended = (r.control & 0x10) != 0;
		if (r.bytes.size() > static_cast<std::size_t>(size))
			continue;   // the transport drops what does not fit
		if (!r.bytes.empty())
			std::memcpy(buffer, r.bytes.data(), r.bytes.size());
		if (sender)
			*sender = sender_ids[r.control & 3];
		if (r.control & 4)
			clock_now += 3000;
		return static_cast<int>(r.bytes.size());
	}
	return 0;
}

std::uint32_t get_direct_play_player_id(void)
{
	return own_player_id;
}

std::uint32_t get_direct_play_group_id(void)
{
	return 999;
}

int get_direct_play_session_max_players(void)
{
	return 4;
}

void set_direct_play_connection_ready(int)
{
}

namespace {

void process_messages(void)
{
	for (comms_connection *c = get_comms_connection_list(); c;)
	{
		comms_connection *next = c->next;
		static int gunship;
		c->gunship = reinterpret_cast<entity *>(&gunship);
		for (int kind : {SEND_TYPE_GROUP, SEND_TYPE_PERSONAL})
		{
			int sender = 0, length = 0;
			unsigned char *data = nullptr;
			while (get_next_comms_message(kind, c, &sender, &data, &length))
			{
				if (length > 0)
				{
					// every byte handed out must be readable
					volatile unsigned char sum = 0;
					for (int i = 0; i < length; i++)
						sum = static_cast<unsigned char>(sum + data[i]);
				}
			}
		}
		c = next;
	}
}

void append_record(std::vector<unsigned char> &seed, int control, const std::vector<unsigned char> &bytes)
{
	seed.push_back(static_cast<unsigned char>(control));
	seed.push_back(static_cast<unsigned char>(bytes.size()));
	seed.push_back(static_cast<unsigned char>(bytes.size() >> 8));
	seed.insert(seed.end(), bytes.begin(), bytes.end());
}

// Real packets from the sending side, as peer 101 would send them.
void write_seeds(const char *folder)
{
	comms_context *context = create_comms_context();
	select_comms_context(context);
	own_player_id = 101;
	std::string big(1500, 'x');
	for (std::size_t i = 0; i < big.size(); i++)
		big[i] = static_cast<char>(i * 7);

	struct seed_message
	{
		int mode;
		int type;
		std::string data;
		int send_type;
	};
	const unsigned char resend[12] = {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
	// a request for a fragment and a whole message, and acknowledgements of both streams
	const unsigned char requests[48] = {0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
		1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0};
	const unsigned char dropped[4] = {2, 0, 0, 0};
	std::vector<seed_message> messages = {
		{0, PACKET_TYPE_DATA, big, SEND_TYPE_GROUP},
		{0, PACKET_TYPE_BROWSE_REQUEST, "", SEND_TYPE_GROUP},
		{1, PACKET_TYPE_SESSION_INFORMATION, std::string(40, 's'), SEND_TYPE_PERSONAL},
		{0, PACKET_TYPE_RESEND_REQUEST, std::string(reinterpret_cast<const char *>(resend), 12), SEND_TYPE_PERSONAL},
		{1, PACKET_TYPE_RESEND_REQUEST, std::string(reinterpret_cast<const char *>(requests), 48), SEND_TYPE_PERSONAL},
		{1, PACKET_TYPE_DROPPED, std::string(reinterpret_cast<const char *>(dropped), 4), SEND_TYPE_PERSONAL},
		{1, PACKET_TYPE_DATA, big.substr(0, 700), SEND_TYPE_GROUP},
	};
	int number = 0;
	for (const seed_message &m : messages)
	{
		clear_comms_packet_lists();
		captured.clear();
		send_comms_data(999, m.type, m.data.data(), static_cast<int>(m.data.size()), m.send_type);
		std::vector<unsigned char> seed{static_cast<unsigned char>(m.mode)};
		// fragments out of order, one twice, a pass boundary between
		for (std::size_t i = captured.size(); i-- > 0;)
			append_record(seed, i == 0 ? 0x10 : 0, captured[i]);
		append_record(seed, 0x1c, captured.back());
		write_seed_file(std::string(folder) + "/seed_" + std::to_string(number++), seed);
	}
	select_comms_context(nullptr);
	destroy_comms_context(context);
	own_player_id = 555;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	write_seeds_when_asked(*argc, *argv, write_seeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	if (size < 1)
		return 0;
	records.clear();
	next_record = 0;
	clock_now = 5000;
	captured.clear();
	std::size_t at = 1;
	while (at + 3 <= size)
	{
		int control = data[at];
		std::size_t length = data[at + 1] | (data[at + 2] << 8);
		at += 3;
		length = std::min(length, size - at);
		records.push_back({control, std::vector<unsigned char>(data + at, data + at + length)});
		at += length;
	}

	comms_context *context = create_comms_context();
	select_comms_context(context);
	set_comms_packet_data_size(packet_sizes[(data[0] >> 1) & 3]);
	if (data[0] & 1)
	{
		set_comms_model(COMMS_MODEL_CLIENT);
		set_server_id(101);
		register_connection(101)->expected_group_packet_number = data[0] & 0x80 ? 0 : 1;
	}
	else
		set_comms_model(COMMS_MODEL_SERVER);

	while (next_record < records.size())
	{
		pass_ended = false;
		std::size_t before = next_record;
		receive_comms_data();
		process_messages();
		if (next_record > before && (records[next_record - 1].control & 8))
			check_comms_connection_timeouts();
		if (next_record == before)
			next_record++;   // a pass that took nothing (an unknown sender on a client)
		trim_comms_sent_list(comms_resend_list_size);
	}
	select_comms_context(nullptr);
	destroy_comms_context(context);
	return 0;
}
