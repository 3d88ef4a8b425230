#pragma once
// The player's gunship's cockpit by gunship type (0 Falxon, 1 Drask; other types have
// none): made when the gunship is set and gone when it is released, its per-update work,
// the 2D panel of a cockpit view mode, and the projection all cockpit 3D drawing shares,
// laid out for a 640 x 480 view centred in the 3D window. Application thread.

struct entity;
struct environment_3d;

enum
{
	COCKPIT_TYPE_FALXON,
	COCKPIT_TYPE_DRASK,
	NUM_COCKPIT_TYPES
};

// The cockpit's two 3D environments: A the rotor, wiper and display passes, B the body
// and instruments. They exist while a Falxon or Drask cockpit does.
enum
{
	COCKPIT_ENVIRONMENT_A,
	COCKPIT_ENVIRONMENT_B,
	NUM_COCKPIT_ENVIRONMENTS
};

struct cockpit_state
{
	int type;
	int initialised;
	environment_3d *environments[NUM_COCKPIT_ENVIRONMENTS];
};

extern cockpit_state cockpit;

// The fields of view of the 640 x 480 cockpit layout, radians.
constexpr float COCKPIT_HORIZONTAL_FIELD_OF_VIEW = 1.047023f;
constexpr float COCKPIT_VERTICAL_FIELD_OF_VIEW = 0.81716317f;

void initialise_cockpits(void);
void deinitialise_cockpits(void);
void update_cockpits(void);
void draw_cockpit_panel(int panel);
// The player's gunship's own model: the Falxon's wiper where the cockpit's is.
void animate_helicopter_exterior_parts(entity *gunship);
void set_cockpit_viewports(void);
void restore_cockpit_viewports(void);
