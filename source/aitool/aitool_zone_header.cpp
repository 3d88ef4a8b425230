// The sector counts a zone's terrain header gives a new campaign.

#include <cstddef>
#include <cstdint>

#include "source/aitool/aitool.h"

int decode_editor_zone_sectors(const unsigned char *bytes, unsigned long size, int *x_sectors, int *z_sectors)
{
	*x_sectors = *z_sectors = 0;
	// a 32-bit value, then the two sizes, each two of them to a sector
	if (!bytes || size < AITOOL_ZONE_HEADER_SIZE)
		return 0;
	const int a = bytes[4] | (bytes[5] << 8), b = bytes[6] | (bytes[7] << 8);
	*x_sectors = a / 2;
	*z_sectors = b / 2;
	return *x_sectors >= 1 && *z_sectors >= 1 && *x_sectors <= AITOOL_MAXIMUM_MAP_SECTORS && *z_sectors <= AITOOL_MAXIMUM_MAP_SECTORS;
}
