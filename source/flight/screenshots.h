#pragma once
// Screenshots in flight: numbered 24-bit TGA pictures of the main screen (with a
// 160 x 120 thumbnail at 640 x 480) and a text of the viewpoint, a picture eight screens
// wide and high drawn tile by tile into a PSD file, the removal of the numbered pictures,
// and frame capture (a fixed 1/30 s step, a picture after every 3D frame). A picture
// never replaces one that is there: each takes the next free number. Application thread.

#define SCREENSHOT_LARGE_FOLDER "SCRNSHOT\\LARGE\\"
#define SCREENSHOT_SMALL_FOLDER "SCRNSHOT\\SMALL\\"
#define SCREENSHOT_TEXT_FOLDER "SCRNSHOT\\"

enum
{
	MAX_SCREENSHOT_NUMBER = 999,
	LARGE_SCREENSHOT_TILES = 8,
};

struct screenshot_state
{
	int number;         // the next number to try
	int frame_capture;
};

extern screenshot_state screenshots;

void save_screenshot(void);
void save_large_screenshot(void);
void delete_all_screenshots(void);
int count_set_bits(unsigned value);

void toggle_frame_capture(void);
