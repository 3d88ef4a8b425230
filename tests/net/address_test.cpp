// The addresses a player types on the connection screen: a host with an optional port,
// and a v6 address in brackets with one.

#include <gtest/gtest.h>

#include <string>

#include "engine/dplay/dplay.h"

namespace {

// Runs a table of typed addresses through split_direct_play_address and checks the host and port
// it writes; the default port comes back wherever the text gives no whole number from 1 to 65535
// as its port.
TEST(TransportAddress, HostAndPortAreSplitOnlyWhereAPortIsWritten)
{
	struct row
	{
		const char *address, *host;
		int port;
	} rows[] = {
		{"", "", DIRECT_PLAY_DEFAULT_PORT},
		{"127.0.0.1", "127.0.0.1", DIRECT_PLAY_DEFAULT_PORT},
		{"127.0.0.1:5000", "127.0.0.1", 5000},
		{"host.example:65535", "host.example", 65535},
		{"host:", "host", DIRECT_PLAY_DEFAULT_PORT},
		{"host:0", "host", DIRECT_PLAY_DEFAULT_PORT},
		{"host:65536", "host", DIRECT_PLAY_DEFAULT_PORT},
		{"host:12ab", "host", DIRECT_PLAY_DEFAULT_PORT},
		{"host:-1", "host", DIRECT_PLAY_DEFAULT_PORT},
		{"host:99999999999999999999", "host", DIRECT_PLAY_DEFAULT_PORT},
		{"::1", "::1", DIRECT_PLAY_DEFAULT_PORT},
		{"fe80::1:2", "fe80::1:2", DIRECT_PLAY_DEFAULT_PORT},
		{"[::1]", "::1", DIRECT_PLAY_DEFAULT_PORT},
		{"[::1]:4000", "::1", 4000},
		{"[fe80::1]:x", "fe80::1", DIRECT_PLAY_DEFAULT_PORT},
		{"[::1", "[::1", DIRECT_PLAY_DEFAULT_PORT},
	};
	for (const row &r : rows)
	{
		// Starts as a text no row expects, so the row with the empty address passes only if the
		// call really writes an empty host.
		std::string host = "unset";
		std::uint16_t port = 0;
		split_direct_play_address(r.address, &host, &port);
		EXPECT_EQ(host, r.host) << r.address;
		EXPECT_EQ(port, r.port) << r.address;
	}
}

}  // namespace
