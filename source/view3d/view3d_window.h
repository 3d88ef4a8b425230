#pragma once
// The 3D window: the rectangle of the display that the game's 3D view fills, which is the
// display resolution used in flight. It keeps the size with what the 3D view, the cockpit
// panels and the avionics read from it (centre, bounds, the offsets that centre 640 x 480
// artwork), steps it through the display modes that were tested, and applies the object
// and fog detail options of "game.cfg". Application thread.

struct window_3d
{
	int ix_640_480, iy_640_480;      // left and top edge of a centred 640 x 480 area
	float x_640_480, y_640_480;      // the same in float: (size - 640 x 480) x 0.5
	float width, height;
	float x_min, y_min;
	float centre_x, centre_y;
	float x_max, y_max;              // size - 0.001
	float horizontal_field_of_view, vertical_field_of_view;
	int integer_width, integer_height;
	int wide;                        // wider than 640
	int colour_depth;                // 16 or 32
	float size_display_timer;        // seconds the view shows the new size for
};

extern window_3d full_screen_3d_window;

// A size that is not a tested display mode becomes 640 x 480; the size goes into the
// options record. The environments are not touched: the caller sets the view again.
void set_3d_resolution(float width, float height);
void step_3d_resolution_up(void);
void step_3d_resolution_down(void);
void toggle_3d_colour_depth(void);

int get_3d_window_width(void);
int get_3d_window_height(void);
int get_3d_window_x_min(void);
int get_3d_window_y_min(void);
int get_3d_window_centre_x(void);
int get_3d_window_centre_y(void);
int get_3d_window_x_max(void);
int get_3d_window_y_max(void);
// The engine's clip rectangle over the whole 3D window.
void set_3d_window_viewport(void);

// The object detail option scales how soon vehicles and buildings switch to simpler
// shapes; the fog detail option scales the main environment's fog distances.
void set_3d_detail_levels(void);
void set_object_3d_detail_scale(float factor);
// The objects' level of detail on or off (off: every object draws its full shape).
void toggle_3d_object_level_of_detail(void);
// The fog factor of a fog detail level (1 low .. 3 high; another level gives the highest).
float get_3d_fog_detail_factor(int level);
float get_3d_object_detail_factor(int level);

