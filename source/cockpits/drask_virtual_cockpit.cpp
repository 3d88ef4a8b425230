/*
 * Poses the 3D cockpit objects and draws them around the pilot's eye. Both the scene and the
 * instrument draw first refresh the shared head viewpoint and gunship attitude, then for the flags
 * given turn sub-objects and queue instances between begin_pass and end_pass, in environment A or
 * B. The instances live in one table, filled by initialise_drask_virtual_cockpit and emptied by
 * deinitialise_drask_virtual_cockpit. The wiper and glass draws take an eye and attitude as
 * arguments and open no pass, so their caller must have one open.
 */
#include "source/cockpits/drask_virtual_cockpit.h"

#include "source/cockpits/canopy_rain.h"

#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_lights.h"
#include "engine/3d/3d_object_names.h"
#include "engine/3d/3d_scene.h"
#include "engine/graphics/convert_graphics_formats.h"
#include "engine/graphics/screens.h"
#include "engine/graphics/textures.h"
#include "source/avionics/drask/drask_ekran.h"
#include "source/avionics/drask/drask_hud.h"
#include "source/avionics/drask/drask_mfd.h"
#include "source/avionics/helmet_sight.h"
#include "source/cockpits/cockpits.h"
#include "source/cockpits/drask_cockpit_panels.h"
#include "source/cockpits/drask_instruments.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/entity.h"
#include "source/global_options.h"
#include "source/view3d/view3d_window.h"

namespace
{
// Indexes both instance_objects and instances, so the two lists must keep the same order. The
// wiper and glass entries stay together at the end because they are created as a range.
enum
{
	BODY_1, BODY_2, BODY_3,
	HUD_GLASS_1, HUD_GLASS_2, HUD_GLASS_3,
	LARGE_HUD_GLASS_1, LARGE_HUD_GLASS_2, LARGE_HUD_GLASS_3,
	HUD_DISPLAY, MAIN_ROTOR, MAIN_ROTOR_HUD, ADI, HSI_1, HSI_2,
	HSI_LONG, HSI_DOUBLE, HSI_SHORT, EKRAN, CRT, COMPASS_1, COMPASS_2,
	WIPER_ARM, WIPER_ROD, WIPER_ARM_HUD, WIPER_ROD_HUD, GLASS, GLASS_HUD,
	NUM_INSTANCES
};

// In the order the cockpit creates them.
const int instance_objects[NUM_INSTANCES] = {
	OBJECT_3D_DRASK_VIRTUAL_COCKPIT_LEVEL1, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_LEVEL2, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_LEVEL3,
	OBJECT_3D_DRASK_VIRTUAL_COCKPIT_HUD_GLASS_LEVEL1, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_HUD_GLASS_LEVEL2,
	OBJECT_3D_DRASK_VIRTUAL_COCKPIT_HUD_GLASS_LEVEL3,
	OBJECT_3D_DRASK_VIRTUAL_COCKPIT_LARGE_HUD_GLASS_LEVEL1, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_LARGE_HUD_GLASS_LEVEL2,
	OBJECT_3D_DRASK_VIRTUAL_COCKPIT_LARGE_HUD_GLASS_LEVEL3,
	OBJECT_3D_DRASK_VIRTUAL_COCKPIT_HUD_DISPLAY, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_MAIN_ROTOR,
	OBJECT_3D_DRASK_VIRTUAL_COCKPIT_MAIN_ROTOR_HUD, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_INSTRUMENTS_ADI,
	OBJECT_3D_DRASK_VIRTUAL_COCKPIT_INSTRUMENTS_HSI_LEVEL1, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_INSTRUMENTS_HSI_LEVEL2,
	OBJECT_3D_DRASK_VIRTUAL_COCKPIT_INSTRUMENTS_HSI_ARROW_LONG, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_INSTRUMENTS_HSI_ARROW_DOUBLE,
	OBJECT_3D_DRASK_VIRTUAL_COCKPIT_INSTRUMENTS_HSI_ARROW_SHORT, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_DISPLAYS_EKRAN,
	OBJECT_3D_DRASK_VIRTUAL_COCKPIT_DISPLAYS_CRT, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_INSTRUMENTS_COMPASS_LEVEL1,
	OBJECT_3D_DRASK_VIRTUAL_COCKPIT_INSTRUMENTS_COMPASS_LEVEL2,
	OBJECT_3D_DRASK_VIRTUAL_COCKPIT_WIPER_ARM, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_WIPER_ROD,
	OBJECT_3D_DRASK_VIRTUAL_COCKPIT_WIPER_ARM_HUD, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_WIPER_ROD_HUD,
	OBJECT_3D_DRASK_VIRTUAL_COCKPIT_GLASS, OBJECT_3D_DRASK_VIRTUAL_COCKPIT_GLASS_HUD,
};

// Entries below this are created by initialise_drask_virtual_cockpit itself, the rest by
// create_drask_virtual_cockpit_glass. An object added after WIPER_ARM is therefore created with
// the glass.
constexpr int FIRST_GLASS_INSTANCE = WIPER_ARM;

// A slot may be null: place and set_sub_object_attitude skip such an instance.
object_3d_instance *instances[NUM_INSTANCES];
screen *wiper_mask;

// Valid for the draw in progress; fetch_head_and_attitude must run before anything reads these
// two.
viewpoint head;
matrix3x3 gunship_attitude;

// Without a gunship the attitude becomes the identity, so the matrix never keeps values from an
// earlier draw.
void fetch_head_and_attitude(void)
{
	float heading, pitch;
	get_helmet_sight_view_functions().get_pilot_head_viewpoint(&head, &heading, &pitch);
	if (entity *gunship = get_gunship_entity())
		get_local_entity_attitude_matrix(gunship, gunship_attitude);
	else
		get_identity_matrix3x3(gunship_attitude);
}

// Sets the angles, in radians, on every sub-object carrying the id: the search number n counts up
// from 0 until a search finds nothing. An id the object lacks ends the loop at n = 0 with nothing
// changed.
void set_sub_object_attitude(object_3d_instance *instance, int id, float heading, float pitch, float roll)
{
	if (!instance)
		return;
	for (int n = 0;; n++)
	{
		object_3d_sub_object_search_data search = {};
		search.search_source = instance;
		search.sub_object_id = id;
		search.sub_object_number = n;
		if (find_object_3d_sub_object(&search) != SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND)
			return;
		search.result_sub_object->heading = heading;
		search.result_sub_object->pitch = pitch;
		search.result_sub_object->roll = roll;
	}
}

void set_sub_object_roll(object_3d_instance *instance, int id, float roll)
{
	set_sub_object_attitude(instance, id, 0.0f, 0.0f, roll);
}

// The object's origin is put at the eye itself. Nothing is drawn here; the instance joins the near
// objects list, which the draw_3d_scene call in end_pass then draws.
void place(object_3d_instance *instance, const vec3d *eye, const matrix3x3 attitude)
{
	if (!instance)
		return;
	instance->position = *eye;
	for (int i = 0; i < 3; i++)
		for (int j = 0; j < 3; j++)
			instance->attitude[i][j] = attitude[i][j];
	insert_object_3d_instance_into_near_objects_list(SCENE_NODE_TYPE_OBJECT, instance);
}

void place(object_3d_instance *instance)
{
	place(instance, &head.position, gunship_attitude);
}

// Answers 0 when the environment is missing or the frame cannot begin. Callers place objects and
// call end_pass only after a nonzero answer, which keeps begin_3d_frame and end_3d_frame paired.
int begin_pass(int environment)
{
	environment_3d *e = cockpit.environments[environment];
	if (!e)
		return 0;
	set_3d_environment_viewpoint(e, &head);
	set_3d_active_environment(e);
	update_3d_environment(e);
	return begin_3d_frame();
}

void end_pass(void)
{
	draw_3d_scene();
	end_3d_frame();
}

// Animates the gunship's own rotors, damaged or whole, then both cockpit rotor instances,
// whichever of the two the current view goes on to place.
void animate_rotors(entity *gunship)
{
	if (get_local_entity_int_value(gunship, INT_TYPE_MAIN_ROTOR_DAMAGED))
		animate_damaged_helicopter_main_rotors(gunship, 1);
	else
		animate_helicopter_main_rotors(gunship, 1);
	animate_helicopter_virtual_cockpit_main_rotors(gunship, instances[MAIN_ROTOR]);
	animate_helicopter_virtual_cockpit_main_rotors(gunship, instances[MAIN_ROTOR_HUD]);
}

float flight_heading(void)
{
	return current_flight_dynamics ? current_flight_dynamics->heading.value : 0.0f;
}
}

void get_drask_wiper_rolls(float p, float *arm_1, float *arm_2, float *rod)
{
	*arm_1 = p * 0.00891491109f;
	*arm_2 = p * -0.0101967374f + 0.0820304748f;
	*rod = p * 0.00891491109f;
}

// The first two rolls match the cockpit arms. The third runs from 0 to 90 degrees and the fourth
// from 5 to -95 degrees as the position goes from 0 to 127.99.
void get_drask_external_wiper_rolls(float p, float rolls[4])
{
	rolls[0] = p * 0.00891491109f;
	rolls[1] = p * -0.0101967374f + 0.0820304748f;
	rolls[2] = p * 0.0122728051f;
	rolls[3] = p * -0.0136364501f + 0.0872664626f;
}

int get_drask_glass_environment(int scene_flags)
{
	// One flag of the B pass is enough: ADI with glass answers B, while main rotor with glass
	// answers A.
	return (scene_flags & (DRASK_SCENE_ADI | DRASK_SCENE_HSI_CARD | DRASK_SCENE_COMPASS)) ? COCKPIT_ENVIRONMENT_B : COCKPIT_ENVIRONMENT_A;
}

void initialise_drask_virtual_cockpit(void)
{
	for (int i = 0; i < FIRST_GLASS_INSTANCE; i++)
		instances[i] = create_object_3d_instance(instance_objects[i]);
	create_drask_virtual_cockpit_glass();
	// Maps the random value to an angle about zero: 0 gives -pi, 16384 gives 0. The same angle
	// goes to the gunship's own model and both cockpit rotors, so that the blades start in
	// agreement.
	const float angle = (float)(get_random_value() - 16384) * (1.0f / 16384.0f) * 3.14159265f;
	if (entity *gunship = get_gunship_entity())
		if (object_3d_instance *own = static_cast<object_3d_instance *>(get_local_entity_ptr_value(gunship, PTR_TYPE_INSTANCE_3D_OBJECT)))
			set_helicopter_main_rotor_shaft_angle(own, angle);
	set_helicopter_main_rotor_shaft_angle(instances[MAIN_ROTOR], angle);
	set_helicopter_main_rotor_shaft_angle(instances[MAIN_ROTOR_HUD], angle);
	set_helicopter_virtual_cockpit_rotor_instances(instances[MAIN_ROTOR], instances[MAIN_ROTOR_HUD]);
}

// Fills its slots without destroying what they hold, so they must be empty on entry, as
// deinitialise_drask_virtual_cockpit leaves them.
void create_drask_virtual_cockpit_glass(void)
{
	for (int i = FIRST_GLASS_INSTANCE; i < NUM_INSTANCES; i++)
		instances[i] = create_object_3d_instance(instance_objects[i]);
	// the mask is a system texture of the texture bank: none without one
	if (get_number_of_bank_textures() > 0)
		wiper_mask = create_system_texture_screen(DRASK_WIPER_MASK_TEXTURE);
	// Registered after the mask is made, since the pointer is passed here; it is null when the
	// texture bank is empty. Area 1 has no mask.
	register_canopy_glass_area(0, 1, wiper_mask, 1);
	register_canopy_glass_area(1, 0, nullptr, 0);
}

void deinitialise_drask_virtual_cockpit(void)
{
	// The glass areas and the rotor pair are withdrawn before the screen and instances they were
	// given are destroyed, so neither registration is left with a dead pointer.
	clear_canopy_glass_areas();
	set_helicopter_virtual_cockpit_rotor_instances(nullptr, nullptr);
	for (object_3d_instance *&instance : instances)
		if (instance)
		{
			destroy_object_3d_instance(instance);
			// Cleared so that later draws skip the slot and a second call finds nothing to
			// destroy.
			instance = nullptr;
		}
	if (wiper_mask)
	{
		destroy_screen(wiper_mask);
		wiper_mask = nullptr;
	}
}

// Lights environment B with one white directional light and no ambient. The direction is the
// negated third row of a 30 degree tilt multiplied by the attitude, so the light turns with the
// cockpit and the instruments keep the same shading in a bank. Both draws call this just before
// their pass in B.
void set_drask_virtual_cockpit_lighting(const matrix3x3 attitude)
{
	environment_3d *e = cockpit.environments[COCKPIT_ENVIRONMENT_B];
	if (!e)
		return;
	matrix3x3 tilt, light, m;
	for (int i = 0; i < 3; i++)
		for (int j = 0; j < 3; j++)
			m[i][j] = attitude[i][j];
	get_3d_transformation_matrix(tilt, 0.0f, -0.5235988f, 0.0f);
	multiply_matrix3x3_matrix3x3(light, tilt, m);
	const vec3d direction = {-light[2][0], -light[2][1], -light[2][2]};
	const light_colour none = {0.0f, 0.0f, 0.0f, 0.0f}, white = {1.0f, 1.0f, 1.0f, 0.0f};
	set_3d_light_mode(e, LIGHTMODE_FIXED_DIRECTIONAL);
	set_3d_ambient_light_colour(e, &none);
	set_3d_directional_light(e, &white, &direction, 0);
}

// The HUD view has its own arm and rod objects, but both pairs take their rolls from the same
// canopy_rain position.
void draw_drask_virtual_cockpit_wiper(const vec3d *eye, const matrix3x3 attitude, int hud_view)
{
	object_3d_instance *arm = instances[hud_view ? WIPER_ARM_HUD : WIPER_ARM];
	object_3d_instance *rod = instances[hud_view ? WIPER_ROD_HUD : WIPER_ROD];
	float arm_1, arm_2, rod_roll;
	get_drask_wiper_rolls(canopy_rain.wiper_position, &arm_1, &arm_2, &rod_roll);
	set_sub_object_roll(arm, DRASK_SUB_OBJECT_WIPER_ARM_1, arm_1);
	set_sub_object_roll(arm, DRASK_SUB_OBJECT_WIPER_ARM_2, arm_2);
	set_sub_object_roll(rod, DRASK_SUB_OBJECT_WIPER_ROD, rod_roll);
	place(arm, eye, attitude);
	place(rod, eye, attitude);
}

// Queues the glass only with the rain texture option on. Whether the canopy is wet is not tested
// here; the scene draw checks that before opening its pass.
void draw_drask_virtual_cockpit_glass(const vec3d *eye, const matrix3x3 attitude, int hud_view)
{
	if (global_options.option_flags & GLOBAL_OPTION_RAIN_TEXTURES)
		place(instances[hud_view ? GLASS_HUD : GLASS], eye, attitude);
}

void animate_drask_wiper(object_3d_instance *instance)
{
	if (!instance)
		return;
	float rolls[4];
	get_drask_external_wiper_rolls(canopy_rain.wiper_position, rolls);
	// The sub-object numbers do not follow the order of the rolls: the second roll belongs to
	// piece 3 and the third to piece 2.
	set_sub_object_roll(instance, DRASK_SUB_OBJECT_EXTERNAL_WIPER_1, rolls[0]);
	set_sub_object_roll(instance, DRASK_SUB_OBJECT_EXTERNAL_WIPER_3, rolls[1]);
	set_sub_object_roll(instance, DRASK_SUB_OBJECT_EXTERNAL_WIPER_2, rolls[2]);
	set_sub_object_roll(instance, DRASK_SUB_OBJECT_EXTERNAL_WIPER_4, rolls[3]);
}

// Works from back to front: rotor and wiper in A, the dials in B, the parked wiper picture, then
// the wet glass over them. The viewports set at the start are restored at the end, so an early
// return in between would leave them changed.
void draw_drask_virtual_cockpit_scene(int flags, int parked_wiper_graphic)
{
	fetch_head_and_attitude();
	set_cockpit_viewports();
	const int parked = canopy_rain.wiper_mode == WIPER_MODE_PARKED;
	// Holds 0 or 2, not 0 or 1, so test it only for truth.
	const int hud_view = flags & DRASK_SCENE_HUD_VIEW;
	if (flags & (DRASK_SCENE_MAIN_ROTOR | DRASK_SCENE_PARKED_WIPER | DRASK_SCENE_MOVING_WIPER))
		if (begin_pass(COCKPIT_ENVIRONMENT_A))
		{
			entity *gunship = get_gunship_entity();
			// Rotors that are not spinning are drawn whenever the flag asks; spinning ones also
			// need the cockpit_rotors option.
			if ((flags & DRASK_SCENE_MAIN_ROTOR) && gunship && (!get_helicopter_main_rotors_spinning(gunship) || global_options.cockpit_rotors))
			{
				animate_rotors(gunship);
				place(instances[hud_view ? MAIN_ROTOR_HUD : MAIN_ROTOR]);
			}
			// The two wiper flags are separate so that a view can show the moving wiper as an
			// object and the parked one as a flat picture instead, through
			// DRASK_SCENE_PARKED_WIPER_GRAPHIC.
			if ((!parked && (flags & DRASK_SCENE_MOVING_WIPER)) || (parked && (flags & DRASK_SCENE_PARKED_WIPER)))
				draw_drask_virtual_cockpit_wiper(&head.position, gunship_attitude, hud_view);
			end_pass();
		}
	if (flags & (DRASK_SCENE_ADI | DRASK_SCENE_HSI_CARD | DRASK_SCENE_COMPASS))
	{
		set_drask_virtual_cockpit_lighting(gunship_attitude);
		if (begin_pass(COCKPIT_ENVIRONMENT_B))
		{
			if (flags & DRASK_SCENE_ADI)
			{
				float h, p, r;
				get_drask_adi_angles(gunship_attitude, &h, &p, &r);
				// The ball turns against the aircraft in heading and roll, while pitch goes in
				// unchanged.
				set_sub_object_attitude(instances[ADI], DRASK_SUB_OBJECT_ADI_BALL, -h, p, -r);
				place(instances[ADI]);
			}
			if (flags & DRASK_SCENE_HSI_CARD)
			{
				// The HSI card turns by roll and with the sign of the heading; the compass card
				// below turns by heading with the opposite sign. At a heading of 0.5 the card gets
				// roll 0.5 and the compass heading -0.5.
				set_sub_object_roll(instances[HSI_1], DRASK_SUB_OBJECT_HSI_CARD, flight_heading());
				place(instances[HSI_1]);
			}
			if (flags & DRASK_SCENE_COMPASS)
			{
				set_sub_object_attitude(instances[COMPASS_1], DRASK_SUB_OBJECT_COMPASS_CARD, -flight_heading(), 0.0f, 0.0f);
				place(instances[COMPASS_1]);
			}
			end_pass();
		}
	}
	if ((flags & DRASK_SCENE_PARKED_WIPER_GRAPHIC) && parked)
	{
		const void *picture = get_drask_cockpit_graphic(parked_wiper_graphic);
		const window_3d &w = full_screen_3d_window;
		// The lock is tried last, so when it succeeds the picture is certain to be drawn and the
		// unlock always follows.
		if (picture && w.ix_640_480 >= 0 && w.iy_640_480 >= 0 && active_screen && lock_screen(active_screen))
		{
			draw_rle_graphic(picture, w.ix_640_480, w.iy_640_480);
			unlock_screen(active_screen);
		}
	}
	// the glass goes where the earlier passes drew, set here rather than left behind
	if ((flags & DRASK_SCENE_GLASS) && canopy_rain.rain_state != RAIN_STATE_DRY)
		if (begin_pass(get_drask_glass_environment(flags)))
		{
			draw_drask_virtual_cockpit_glass(&head.position, gunship_attitude, hud_view);
			end_pass();
		}
	restore_cockpit_viewports();
}

// The HUD, EKRAN and CRT textures are redrawn first, before the cockpit viewports are set and
// before the pass in A places the objects that show them. The body and HSI needles go in B ahead
// of that pass, so the displays and HUD glass are drawn after the body.
void draw_drask_virtual_cockpit_instruments(int flags)
{
	fetch_head_and_attitude();
	if (flags & DRASK_INSTRUMENTS_HUD)
		draw_drask_hud_texture();
	if (flags & DRASK_INSTRUMENTS_EKRAN)
		draw_drask_ekran_texture();
	if (flags & DRASK_INSTRUMENTS_CRT)
		draw_drask_mfd_texture();
	set_cockpit_viewports();
	if (flags & (DRASK_INSTRUMENTS_BODY | DRASK_INSTRUMENTS_HSI_NEEDLES))
	{
		set_drask_virtual_cockpit_lighting(gunship_attitude);
		if (begin_pass(COCKPIT_ENVIRONMENT_B))
		{
			if (flags & DRASK_INSTRUMENTS_BODY)
				place(instances[BODY_1]);
			if (flags & DRASK_INSTRUMENTS_HSI_NEEDLES)
			{
				float a, b, c;
				get_drask_virtual_cockpit_hsi_angles(&a, &b, &c);
				// The angles come back as waypoint, previous waypoint and drift, and go to the
				// long, double and short needle in that order.
				set_sub_object_roll(instances[HSI_DOUBLE], DRASK_SUB_OBJECT_HSI_DOUBLE_NEEDLE, b);
				set_sub_object_roll(instances[HSI_LONG], DRASK_SUB_OBJECT_HSI_LONG_NEEDLE, a);
				set_sub_object_roll(instances[HSI_SHORT], DRASK_SUB_OBJECT_HSI_SHORT_NEEDLE, c);
				place(instances[HSI_LONG]);
				place(instances[HSI_DOUBLE]);
				place(instances[HSI_SHORT]);
			}
			end_pass();
		}
	}
	if (flags & (DRASK_INSTRUMENTS_HUD_GLASS | DRASK_INSTRUMENTS_HUD | DRASK_INSTRUMENTS_CRT | DRASK_INSTRUMENTS_EKRAN))
		if (begin_pass(COCKPIT_ENVIRONMENT_A))
		{
			// DRASK_INSTRUMENTS_LARGE_HUD_GLASS only chooses between the two glasses; without
			// DRASK_INSTRUMENTS_HUD_GLASS it draws nothing and does not open the pass.
			if (flags & DRASK_INSTRUMENTS_HUD_GLASS)
				place(instances[(flags & DRASK_INSTRUMENTS_LARGE_HUD_GLASS) ? LARGE_HUD_GLASS_1 : HUD_GLASS_1]);
			if (flags & DRASK_INSTRUMENTS_HUD)
				place(instances[HUD_DISPLAY]);
			if (flags & DRASK_INSTRUMENTS_EKRAN)
				place(instances[EKRAN]);
			if (flags & DRASK_INSTRUMENTS_CRT)
				place(instances[CRT]);
			end_pass();
		}
	restore_cockpit_viewports();
}
