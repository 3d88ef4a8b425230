#pragma once
// Photoshop PSD files: 8 bits per channel, RGB or greyscale, raw or PackBits, with up
// to 16 layers kept from the last file read.

#include <cstdint>
#include <vector>

enum
{
	MAX_PSD_LAYERS = 16,
	MAX_PSD_LAYER_CHANNELS = 16,
	PSD_MODE_GREYSCALE = 1,
	PSD_MODE_RGB = 3,
};

struct psd_layer_channel
{
	int id;            // 0.. colour channels, below 0 masks and transparency
	int data_length;
};

struct psd_layer
{
	char name[256];
	int top, left, bottom, right;
	int channel_count;
	int colour_channel_count;
	unsigned char *pixels;   // rows x columns x colour channels, interleaved, or null
	psd_layer_channel channels[MAX_PSD_LAYER_CHANNELS];
};

// The layers of the last PSD read; the sector maps are read by layer name.
extern psd_layer psd_layers[MAX_PSD_LAYERS];
extern int psd_layer_count;

// The merged image: a buffer from allocate_memory of width x height x channels bytes,
// channels interleaved, top row first.
unsigned char *load_psd_file(const char *path, int *width, int *height, int *channels);

void reset_psd_layers(void);

// 16-bit pixels of the active screen's format as an RGB file; each row starts pitch
// bytes after the last.
void save_psd_rgb_file(const char *path, int width, int height, int pitch, const std::uint16_t *pixels);
void save_main_screen_as_psd(const char *path);

// One greyscale channel; each row starts pitch bytes after the last.
void save_psd_greyscale_file(const char *path, int width, int height, int pitch, const unsigned char *data);

// Interleaved 8-bit channels (1 greyscale, 3 RGB, 4 RGB with an extra alpha channel),
// top row first: what the installation generator and the tests write.
void save_psd_channels_file(const char *path, int width, int height, int channels, const unsigned char *data);
// The same file's bytes.
std::vector<unsigned char> make_psd_channels_file(int width, int height, int channels, const unsigned char *data);
