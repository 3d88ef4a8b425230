#pragma once
// The demo map's campaign world, in the map folder (names relative to it, the session's
// folder, as the campaign files give them):
// - "campaign\sides.psd", the layered sector side map: a front line halfway between
//   the two airbases, the warmth of each side falling away from it, and each side's
//   objectives (the other side's bases); "campaign\sector.dat", the same sides as a
//   sector side file;
// - "campaign\keysite.dat", the keysite route file: an airbase, a forward base (FARP)
//   and a gunship pad (the special keysite of the players' free gunships) for each
//   side, with their buildings (the airbase's hangars regeneration points), a rear
//   base far behind the front whose helicopters guard it, and the route files they name,
//   "route\HELICOP.RT" and "route\GROUND.RT";
// - "campaign\populate.dat", the population file: the towns' blocks, an industrial
//   area with a factory for each side and air defence sites at the bases and along
//   the front.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/fxgen/gen_route_networks.h"

struct terrain_world;

struct generated_campaign_world
{
	std::vector<int> sides;                   // z * 64 + x
	std::vector<std::uint8_t> side_map;       // the PSD file
	std::vector<std::uint8_t> side_file;
	std::string keysite_routes;
	std::string helicopter_routes, ground_routes;
	std::vector<std::uint8_t> population;
	float airbase[2][2], farp[2][2];          // x, z of each side's (blue, red)
	float gunship_pad[2][2];                  // the special keysite of the players' gunships
	float rear_base[2][2];                    // the helicopter base farthest behind the front
};

// The population's second airbase of each side (blue, red), placed from its airport
// object with its runway, under the name the population reader gives a keysite with no
// town within 5 km.
extern const char *const generated_airfield_names[2];
// Each side's rear base (blue, red), a keysite route file's airbase far behind the front.
extern const char *const generated_rear_base_names[2];

void build_campaign_world(const terrain_world &world, const generated_route_networks &networks, generated_campaign_world *campaign);
void write_campaign_world(const generated_campaign_world &campaign, const std::string &map_folder);

// A layered RGB PSD: each layer a name and width x height x 3 bytes, top row first; the
// merged image is the first layer.
struct psd_layer_image
{
	std::string name;
	std::vector<std::uint8_t> rgb;
};
std::vector<std::uint8_t> make_layered_psd(int width, int height, const std::vector<psd_layer_image> &layers);
