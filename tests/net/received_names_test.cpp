// The names a peer sends that become paths here: the map folder may be one of the
// program's own maps beside its folder, and nothing else may leave the folder.

#include <gtest/gtest.h>

#include <cstdio>

#include "source/comms/data_exchange.h"

namespace {

TEST(ReceivedNames, MapFolderMayBeOneOfTheProgramsOwnMaps)
{
	struct row
	{
		const char *name;
		int map_folder, name_allowed;
	} rows[] = {
		{"..\\common\\maps\\map1", 1, 0},
		{"..\\common\\maps\\map1\\..\\..\\secret", 0, 0},
		{"..\\common\\maps\\", 0, 0},
		{"..\\common\\other\\map1", 0, 0},
		{"..\\..\\common\\maps\\map1", 0, 0},
		{"maps\\map1", 1, 1},
		{"\\common\\maps\\map1", 0, 0},
		{"..\\common\\maps\\c:map", 0, 0},
		{"", 0, 0},
	};
	for (const row &r : rows)
	{
		EXPECT_EQ(check_comms_received_map_directory(r.name, COMMS_CAMPAIGN_DIRECTORY_SIZE), r.map_folder) << r.name;
		EXPECT_EQ(check_comms_received_name(r.name, COMMS_CAMPAIGN_DIRECTORY_SIZE, 0), r.name_allowed) << r.name;
	}
	// the length limit holds for the whole name
	char longest[COMMS_CAMPAIGN_DIRECTORY_SIZE];
	std::snprintf(longest, sizeof longest, "..\\common\\maps\\%s", "m");
	EXPECT_EQ(check_comms_received_map_directory(longest, 15), 0);
}

}  // namespace
