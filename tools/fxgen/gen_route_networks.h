#pragma once
// The demo map's route networks, "route\roaddata", "route\seadata", "route\airdata" and
// "route\rivdata" (".dat", ".nde", and ".wp" for the road and the river), and its city
// names "route\cityname.dat": roads between the towns and airbases along the valleys,
// sea lanes off the coast, an air network over the whole map and the rivers' middles.

#include <string>

#include "source/ai/route_network.h"

struct terrain_world;

struct generated_route_networks
{
	route_network road, sea, air, river;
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
