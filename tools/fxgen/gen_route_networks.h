#pragma once
// The demo map's route networks, "route\roaddata", "route\seadata" and "route\airdata"
// (".dat", ".nde", and ".wp" for the road), and its city names "route\cityname.dat":
// roads between the towns and airbases along the valleys, sea lanes off the coast and an
// air network over the whole map.

#include <string>

#include "source/ai/route_network.h"

struct terrain_world;

struct generated_route_networks
{
	route_network road, sea, air;
	struct city
	{
		std::string name;
		float x, z;
		int zoom_level;
	};
	std::vector<city> cities;
};

void build_route_networks(const terrain_world &world, generated_route_networks *networks);
// Writes the networks' files and the city names into the map's route folder.
void write_route_networks(const generated_route_networks &networks, const std::string &route_folder);
