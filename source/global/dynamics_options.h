#pragma once
// The flight model's options, named once for the flight model, the options and the
// campaign files that force them on.

// Option n is bit n of the flight model's options (and of a campaign's override).
enum dynamics_options_types
{
	DYNAMICS_OPTIONS_CROSS_COUPLING,
	DYNAMICS_OPTIONS_DAMAGE,
	DYNAMICS_OPTIONS_DRAW_FLIGHT_PATH,
	DYNAMICS_OPTIONS_GROUND_COLLISIONS,
	DYNAMICS_OPTIONS_GROUND_EFFECT,
	DYNAMICS_OPTIONS_KEYBOARD_ASSISTANCE,
	DYNAMICS_OPTIONS_OBJECT_COLLISIONS,
	DYNAMICS_OPTIONS_OVER_TORQUE,
	DYNAMICS_OPTIONS_RETREATING_BLADE_STALL,
	DYNAMICS_OPTIONS_REVERSE_THROTTLE_INPUT,
	DYNAMICS_OPTIONS_TRANSITIONAL_LIFT,
	DYNAMICS_OPTIONS_VORTEX_RING,
	DYNAMICS_OPTIONS_WIND,
	NUM_DYNAMICS_OPTIONS_TYPES
};

// "CROSS_COUPLING" ...: also the campaign files' words for the options.
extern const char *dynamics_options_type_names[NUM_DYNAMICS_OPTIONS_TYPES + 1];
