#pragma once
// Game controllers: up to 16, polled by the application thread once a frame.

#include <cstdint>

#include "engine/platform/input.h"

enum
{
	MAX_JOYSTICK_DEVICES = 16,
	JOYSTICK_DEAD_ZONE = 1999,   // ten-thousandths of an axis's travel
	JOYSTICK_AXIS_MINIMUM = -10000,
	JOYSTICK_AXIS_MAXIMUM = 10000,
};

enum joystick_flags
{
	JOYSTICK_HAS_X_AXIS = 1 << 0,
	JOYSTICK_HAS_Y_AXIS = 1 << 1,
	JOYSTICK_HAS_Z_AXIS = 1 << 2,
	JOYSTICK_HAS_X_ROTATION = 1 << 3,
	JOYSTICK_HAS_Y_ROTATION = 1 << 4,
	JOYSTICK_HAS_Z_ROTATION = 1 << 5,
	JOYSTICK_HAS_FORCE_FEEDBACK = 1 << 6,
	JOYSTICK_HAS_POV = 1 << 7,
};

struct joystick_device_info
{
	int device;                  // the platform's controller slot
	int effect;                  // 1: a constant-force effect
	std::uint8_t flags;
	int number_of_buttons;       // as the device reports them
	joystick_state previous_state;
	joystick_state current_state;
	char instance_name[PLATFORM_JOYSTICK_NAME_SIZE];
	char product_name[PLATFORM_JOYSTICK_NAME_SIZE];
	std::uint8_t guid[16];
};

// Entries without a device stay zeroed.
extern joystick_device_info joystick_devices[MAX_JOYSTICK_DEVICES];
extern int number_of_joystick_devices;

void initialise_joysticks(void);
void release_joysticks(void);

// 0, or the failure (also for an index without a device).
int poll_joystick(int index);
// 1 done, 0 failed.
int set_joystick_force(int index, int x, int y);
