#pragma once
// One object of the installation seen through the game's own 3D start-up, instance
// drawing and 3D device, into a memory target: the object viewer's pictures, its test
// and the object drawing benchmark share it. The installation is the current one.
//
// The object stands at the middle of the map, or with the map's terrain loaded on the
// ground at a place of the map (ships on the water), lit by the sun or moon of the
// time of day in the weather asked for, in front of the sky.

#include <cstdint>
#include <string>
#include <vector>

struct object_3d_instance;

struct object_view
{
	int width = 0, height = 0;
	std::vector<std::uint16_t> colour, depth;
	bool ground = false;
};

struct object_view_shot
{
	int object = 1;              // object 3D index (scene number)
	float distance = 0.0f;       // eye to the object's centre; 0: by the object's size
	float heading = 215.0f;      // the eye's heading and pitch, in degrees
	float pitch = -15.0f;
	float hours = 12.0f;         // time of day
	int weather = 1;             // 1 dry, 2 light rain, 3 heavy rain, 4 snow
	float fraction = -1.0f;      // 0..1: played as an animated effect at that point
	float scale = 1.0f;          // the effect's scale
	float place_x = 0.5f, place_z = 0.5f;   // on the ground: where, as fractions of the map
};

// The device, the 3D start-up and, with ground, the first map's terrain. false when
// the device or a data file is missing.
bool open_object_view(object_view &view, int width, int height, bool ground);
void close_object_view(object_view &view);

// The object's index from a number or a name of the object table ("M1A2_ABRAMS" or
// "OBJECT_3D_M1A2_ABRAMS", any case); 0 when there is none.
int find_object_view_object(const std::string &name_or_number);

// Draws one picture of the shot. The instance of the last shot is kept for
// draw_object_view_again (the benchmark's repeated frames).
void draw_object_view(object_view &view, const object_view_shot &shot);
void draw_object_view_again(object_view &view);
object_3d_instance *get_object_view_instance(void);

std::vector<std::uint8_t> get_object_view_rgb(const object_view &view);
// PNG, or binary PPM when the name ends in ".ppm".
bool write_object_view_picture(const object_view &view, const std::string &path);
