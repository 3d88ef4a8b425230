#pragma once
// Which side holds each sector at the start of a campaign, with the warmth of each
// sector for each side and the sides' objectives: from the zone's layered sector side
// map (one pixel per sector, one layer per kind of value) or from a sector side file
// (every sector's side as an int32, column by column). The map's painted sides are
// kept for the population reader's questions.

#include <cstddef>
#include <cstdint>
#include <vector>

// The side a painted pixel (R, G, B) gives: 2 when R > 240, else 1 when B > 240, else 0.
int get_sector_map_pixel_side(const unsigned char *rgb);

// None does nothing. A file that cannot be opened leaves the sectors as they are, with a
// warning in the log; a map whose size is not the sector grid's, or that paints a
// sector neutral outside the special game types, is fatal.
void load_sector_side_map(const char *path);
// The side the last map's background paints at the sector; without a map read, the
// sector's own side; 0 off the grid.
int get_sector_map_side(int x_sector, int z_sector);
// Forgets the kept background.
void free_sector_side_map(void);

// The sector side file the campaign editor's Save writes, in the session's folder.
inline constexpr const char EDITOR_SECTOR_SIDE_FILE[] = "campaign\\sector.dat";
// 1 written; 0 when it cannot be (the old file kept), for the editor to report.
int save_sector_side_file(void);
int save_sector_side_file_to(const char *path);
// A file that cannot be opened leaves the sectors as they are, with a warning; one whose
// length is not four bytes a sector is fatal.
void load_sector_side_file(const char *path);

// The file's bytes as sides, in the file's order (x outer, z inner): 0 with the reason
// when the length is not x count x z count x 4 or a side is not 0, 1 or 2.
int read_sector_side_file_bytes(const std::uint8_t *bytes, std::size_t size, int x_count, int z_count, std::vector<int> *sides,
	const char **error);
std::vector<std::uint8_t> make_sector_side_file_bytes(const std::vector<int> &sides);

// A campaign's sector sides by the name its campaign file gives (in the folder): a name
// holding "SID" is a sector side map, one holding "DAT" a sector side file (the test in
// capitals), any other leaves the sectors as they are. Over a side map the editor's
// sector side file, when the folder has one, gives the painted sides; the map's warmth
// and objectives stay.
void load_campaign_sector_sides(const char *folder, const char *name);
