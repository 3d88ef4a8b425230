/*
 * Draws the cockpit's 3D parts as a series of short 3D frames chosen by flags, one set behind the
 * 2D panel bitmap and one over it. Both draw functions first fetch the pilot's eye and the
 * gunship's attitude into shared state, from which place_and_insert positions the objects. A pass
 * sets up an environment, inserts its instances and draws them: environment B has the fixed
 * cockpit light, A takes the rotor, wiper, rain glass and display surfaces. The instances are
 * created by initialise_falxon_virtual_cockpit and live until the matching deinitialise call.
 */
#include "source/cockpits/falxon_virtual_cockpit.h"

#include <algorithm>
#include <cmath>

#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_lights.h"
#include "engine/3d/3d_object_names.h"
#include "engine/3d/3d_scene.h"
#include "engine/graphics/convert_graphics_formats.h"
#include "engine/graphics/screens.h"
#include "engine/graphics/textures.h"
#include "engine/maths/maths.h"
#include "source/avionics/falxon/falxon_mfd.h"
#include "source/avionics/falxon/falxon_upfront.h"
#include "source/avionics/helmet_sight.h"
#include "source/cockpits/canopy_rain.h"
#include "source/cockpits/cockpits.h"
#include "source/cockpits/falxon_cockpit_panels.h"
#include "source/cockpits/falxon_instruments.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/entity.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"
#include "source/view3d/view3d_window.h"

namespace
{
// These values index both instance_objects and instances, so the two lists must stay in the same
// order.
enum
{
	BODY,
	MAIN_ROTOR,
	ADI,
	LARGE_ADI,
	COMPASS,
	NEEDLES,
	LARGE_NEEDLES,
	UPFRONT,
	LEFT_MFD,
	RIGHT_MFD,
	WIPER,
	GLASS,
	NUM_INSTANCES
};

const int instance_objects[NUM_INSTANCES] = {
	OBJECT_3D_FALXON_VIRTUAL_COCKPIT_LEVEL1,
	OBJECT_3D_FALXON_VIRTUAL_COCKPIT_MAIN_ROTOR,
	OBJECT_3D_FALXON_VIRTUAL_COCKPIT_INSTRUMENTS_ADI,
	OBJECT_3D_FALXON_VIRTUAL_COCKPIT_INSTRUMENTS_LARGE_ADI,
	OBJECT_3D_FALXON_VIRTUAL_COCKPIT_INSTRUMENTS_COMPASS,
	OBJECT_3D_FALXON_VIRTUAL_COCKPIT_INSTRUMENTS_NEEDLES,
	OBJECT_3D_FALXON_VIRTUAL_COCKPIT_INSTRUMENTS_LARGE_NEEDLES,
	OBJECT_3D_FALXON_VIRTUAL_COCKPIT_DISPLAYS_UPFRONT,
	OBJECT_3D_FALXON_VIRTUAL_COCKPIT_DISPLAYS_LHS_MFD,
	OBJECT_3D_FALXON_VIRTUAL_COCKPIT_DISPLAYS_RHS_MFD,
	OBJECT_3D_FALXON_VIRTUAL_COCKPIT_WIPER,
	OBJECT_3D_FALXON_GLASS,
};

// Owned here from initialise to deinitialise. Null entries are allowed: the helpers that place or
// animate an instance skip them.
object_3d_instance *instances[NUM_INSTANCES];
// Also owned here, and left null when there are no bank textures.
screen *wiper_masks[NUM_CANOPY_GLASS_AREAS];

// The eye and the gunship's attitude for this frame's passes.
viewpoint head;
matrix3x3 gunship_attitude;

// Must run before begin_pass and place_and_insert, which read head and gunship_attitude. The
// head's separate heading and pitch are not needed. Without a gunship the identity attitude keeps
// the objects level.
void fetch_head_and_attitude(void)
{
	float heading, pitch;
	get_helmet_sight_view_functions().get_pilot_head_viewpoint(&head, &heading, &pitch);
	if (entity *gunship = get_gunship_entity())
		get_local_entity_attitude_matrix(gunship, gunship_attitude);
	else
		get_identity_matrix3x3(gunship_attitude);
}

// The n-th sub-object of the id in the instance, or null.
object_3d_sub_object_instance *find_sub_object(object_3d_instance *instance, int id, int n)
{
	if (!instance)
		return nullptr;
	object_3d_sub_object_search_data search = {};
	search.search_source = instance;
	search.sub_object_id = id;
	search.sub_object_number = n;
	return find_object_3d_sub_object(&search) == SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND ? search.result_sub_object : nullptr;
}

void set_sub_object_roll(object_3d_instance *instance, int id, float roll)
{
	// An instance may hold several sub-objects with one id, so n counts up until the search finds
	// no more. An absent id or a null instance ends the loop at once. The visible flag is set as
	// well, so a hidden needle appears once it has an angle.
	for (int n = 0; object_3d_sub_object_instance *s = find_sub_object(instance, id, n); n++)
	{
		s->roll = roll;
		s->flags |= SUB_OBJECT_INSTANCE_VISIBLE;
	}
}

void set_sub_object_attitude(object_3d_instance *instance, int id, float heading, float pitch, float roll)
{
	// The same walk as for the roll, but the visible flag is left as it is.
	for (int n = 0; object_3d_sub_object_instance *s = find_sub_object(instance, id, n); n++)
	{
		s->heading = heading;
		s->pitch = pitch;
		s->roll = roll;
	}
}

void place_and_insert(object_3d_instance *instance)
{
	if (!instance)
		return;
	// Objects are placed at the eye itself but turned with the gunship, so turning the head looks
	// around inside them, while moving the head brings no shift between eye and cockpit.
	instance->position = head.position;
	for (int i = 0; i < 3; i++)
		for (int j = 0; j < 3; j++)
			instance->attitude[i][j] = gunship_attitude[i][j];
	insert_object_3d_instance_into_near_objects_list(SCENE_NODE_TYPE_OBJECT, instance);
}

environment_3d *begin_pass(int environment)
{
	// Null means that no frame was begun, so the caller must then skip both its inserts and
	// end_pass. After a non-null result end_pass has to follow, or the frame stays open.
	environment_3d *e = cockpit.environments[environment];
	if (!e)
		return nullptr;
	// The viewpoint is set before the update so that the environment is brought up to date for
	// this frame's eye.
	set_3d_environment_viewpoint(e, &head);
	set_3d_active_environment(e);
	update_3d_environment(e);
	return begin_3d_frame() ? e : nullptr;
}

void end_pass(void)
{
	draw_3d_scene();
	end_3d_frame();
}

// No ambient; one white light from 40 degrees above the nose.
void set_falxon_virtual_cockpit_lighting(void)
{
	environment_3d *e = cockpit.environments[COCKPIT_ENVIRONMENT_B];
	if (!e)
		return;
	matrix3x3 tilt, light;
	// -0.6981317 is 40 degrees. The tilt is combined with the gunship's attitude, so the light
	// turns with the aircraft and the panel's shading does not change in a bank. It needs
	// gunship_attitude to be fetched already.
	get_3d_transformation_matrix(tilt, 0.0f, -0.6981317f, 0.0f);
	multiply_matrix3x3_matrix3x3(light, tilt, gunship_attitude);
	const vec3d direction = {-light[2][0], -light[2][1], -light[2][2]};
	const light_colour none = {0.0f, 0.0f, 0.0f, 0.0f}, white = {1.0f, 1.0f, 1.0f, 0.0f};
	set_3d_light_mode(e, LIGHTMODE_FIXED_DIRECTIONAL);
	set_3d_ambient_light_colour(e, &none);
	set_3d_directional_light(e, &white, &direction, 0);
}

void animate_rotor(void)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	// The gunship's own rotor is animated first, by the routine that suits its damage state, and
	// the cockpit's rotor instance after it.
	if (get_local_entity_int_value(gunship, INT_TYPE_MAIN_ROTOR_DAMAGED))
		animate_damaged_helicopter_main_rotors(gunship, 0);
	else
		animate_helicopter_main_rotors(gunship, 0);
	animate_helicopter_virtual_cockpit_main_rotors(gunship, instances[MAIN_ROTOR]);
}

void draw_parked_wiper(int graphic)
{
	// Graphic 0 stands for no picture. The size test keeps the 640 x 480 blit inside the window,
	// and the lock comes last so that no early return leaves it held.
	const void *picture = graphic ? get_graphics_file_data(graphic) : nullptr;
	const window_3d &w = full_screen_3d_window;
	if (!picture || w.width < 640.0f || w.height < 480.0f || !active_screen || !lock_screen(active_screen))
		return;
	draw_rle_graphic(picture, w.ix_640_480, w.iy_640_480);
	unlock_screen(active_screen);
}
}

float get_falxon_wiper_fraction(float position)
{
	// The clamp keeps the animation between its first and last position when the scaled wiper
	// position runs over.
	return std::clamp(position * FALXON_WIPER_FRACTION_SCALE, 0.0f, 1.0f);
}

void animate_falxon_wiper(object_3d_instance *instance)
{
	if (instance)
		animate_sub_object_type(instance, FALXON_SUB_OBJECT_WIPER_ARM, get_falxon_wiper_fraction(canopy_rain.wiper_position));
}

void initialise_falxon_virtual_cockpit(void)
{
	for (int i = 0; i < NUM_INSTANCES; i++)
		instances[i] = create_object_3d_instance(instance_objects[i]);
	// Without bank textures the masks stay null, and the glass areas below are registered with
	// null masks.
	if (get_number_of_bank_textures() > 0)
	{
		wiper_masks[CANOPY_GLASS_AREA_A] = create_system_texture_screen(FALXON_WIPER_MASK_A_TEXTURE);
		wiper_masks[CANOPY_GLASS_AREA_B] = create_system_texture_screen(FALXON_WIPER_MASK_B_TEXTURE);
	}
	register_canopy_glass_area(CANOPY_GLASS_AREA_A, 1, wiper_masks[CANOPY_GLASS_AREA_A], WIPE_TYPE_LEFT_TO_RIGHT);
	register_canopy_glass_area(CANOPY_GLASS_AREA_B, 1, wiper_masks[CANOPY_GLASS_AREA_B], WIPE_TYPE_BOTTOM_TO_TOP);
	// A random value of 0 gives -pi, 16384 gives 0 and 24576 gives half of pi. The one angle goes
	// to both the gunship's own rotor and the cockpit's, so the two start in step.
	const float angle = (float)(get_random_value() - 16384) * (1.0f / 16384.0f) * 3.14159265f;
	if (entity *gunship = get_gunship_entity())
		set_helicopter_main_rotor_shaft_angle(get_aircraft_data(gunship)->inst3d, angle);
	set_helicopter_main_rotor_shaft_angle(instances[MAIN_ROTOR], angle);
	set_helicopter_virtual_cockpit_rotor_instances(instances[MAIN_ROTOR], nullptr);
}

void deinitialise_falxon_virtual_cockpit(void)
{
	// The rotor code was given a pointer to an instance, so it is cleared before that instance is
	// destroyed.
	set_helicopter_virtual_cockpit_rotor_instances(nullptr, nullptr);
	// The loop variable is a reference to the pointer, so the array entry itself becomes null and
	// a second call destroys nothing twice.
	for (object_3d_instance *&instance : instances)
		if (instance)
		{
			destroy_object_3d_instance(instance);
			instance = nullptr;
		}
	for (screen *&mask : wiper_masks)
		if (mask)
		{
			destroy_screen(mask);
			mask = nullptr;
		}
	// The areas were registered with the masks just destroyed, so they are dropped too.
	clear_canopy_glass_areas();
}

void draw_falxon_virtual_cockpit_scene(int flags, int parked_wiper_graphic)
{
	fetch_head_and_attitude();
	set_cockpit_viewports();
	const int parked = canopy_rain.wiper_mode == WIPER_MODE_PARKED;
	// Rotor and wiper share one frame, and the outer test avoids opening it when no flag asks for
	// either.
	if (flags & (FALXON_SCENE_MAIN_ROTOR | FALXON_SCENE_PARKED_WIPER_OBJECT | FALXON_SCENE_SWEEPING_WIPER))
		if (begin_pass(COCKPIT_ENVIRONMENT_A))
		{
			entity *gunship = get_gunship_entity();
			// A stopped rotor is shown regardless of the option; a spinning one only when
			// cockpit_rotors is on.
			if ((flags & FALXON_SCENE_MAIN_ROTOR) && gunship && (!get_helicopter_main_rotors_spinning(gunship) || global_options.cockpit_rotors))
			{
				animate_rotor();
				place_and_insert(instances[MAIN_ROTOR]);
			}
			// The 3D wiper follows the wiper mode. With the sweeping and parked picture flags that
			// most 2D panels pass, a moving wiper is drawn here, while a parked one is left to the
			// 2D picture further down.
			if ((!parked && (flags & FALXON_SCENE_SWEEPING_WIPER)) || (parked && (flags & FALXON_SCENE_PARKED_WIPER_OBJECT)))
			{
				animate_falxon_wiper(instances[WIPER]);
				place_and_insert(instances[WIPER]);
			}
			end_pass();
		}
	if (flags & (FALXON_SCENE_ADI | FALXON_SCENE_LARGE_ADI | FALXON_SCENE_COMPASS))
	{
		// The light is set before the pass begins, since begin_pass updates the environment.
		set_falxon_virtual_cockpit_lighting();
		if (begin_pass(COCKPIT_ENVIRONMENT_B))
		{
			if (flags & FALXON_SCENE_COMPASS)
			{
				// The card turns against the aircraft: at a heading of 90 degrees it is set to
				// -90, which keeps its marks fixed to the world.
				const float heading = current_flight_dynamics ? current_flight_dynamics->heading.value : 0.0f;
				set_sub_object_attitude(instances[COMPASS], FALXON_SUB_OBJECT_COMPASS_CARD, -heading, 0.0f, 0.0f);
				place_and_insert(instances[COMPASS]);
			}
			float h, p, r;
			// One attitude serves both balls. Heading and roll are negated for the ball and pitch
			// is not, so the two calls below must keep the same signs.
			get_falxon_adi_attitude(gunship_attitude, &h, &p, &r);
			if (flags & FALXON_SCENE_ADI)
			{
				set_sub_object_attitude(instances[ADI], FALXON_SUB_OBJECT_ADI_BALL, -h, p, -r);
				place_and_insert(instances[ADI]);
			}
			if (flags & FALXON_SCENE_LARGE_ADI)
			{
				set_sub_object_attitude(instances[LARGE_ADI], FALXON_SUB_OBJECT_ADI_BALL, -h, p, -r);
				place_and_insert(instances[LARGE_ADI]);
			}
			end_pass();
		}
	}
	// The picture is drawn between frames because it locks the screen itself, and it covers the
	// objects drawn so far.
	if ((flags & FALXON_SCENE_PARKED_WIPER) && parked)
		draw_parked_wiper(parked_wiper_graphic);
	// The frame runs in any rain state but dry, while the glass is inserted only when rain
	// textures are on.
	if ((flags & FALXON_SCENE_RAIN) && canopy_rain.rain_state != RAIN_STATE_DRY)
		if (begin_pass(COCKPIT_ENVIRONMENT_A))
		{
			if (global_options.option_flags & GLOBAL_OPTION_RAIN_TEXTURES)
				place_and_insert(instances[GLASS]);
			end_pass();
		}
	// Undoes set_cockpit_viewports. No path returns early, so the viewports are restored even when
	// a pass could not begin.
	restore_cockpit_viewports();
}

void draw_falxon_virtual_cockpit_instruments(int flags)
{
	// The display textures are drawn before the viewports change and before any 3D frame begins,
	// so the surfaces placed at the end show this frame's contents.
	if (flags & FALXON_INSTRUMENTS_UPFRONT)
		draw_falxon_upfront_display_texture();
	if (flags & FALXON_INSTRUMENTS_LEFT_MFD)
		draw_falxon_mfd_texture(FALXON_LEFT_MFD);
	if (flags & FALXON_INSTRUMENTS_RIGHT_MFD)
		draw_falxon_mfd_texture(FALXON_RIGHT_MFD);
	// Fetched again rather than taken from the scene draw, so this function can be called alone.
	fetch_head_and_attitude();
	set_cockpit_viewports();
	// The body has a frame of its own ahead of the needles and displays, which are therefore drawn
	// over it.
	if (flags & FALXON_INSTRUMENTS_BODY)
	{
		set_falxon_virtual_cockpit_lighting();
		if (begin_pass(COCKPIT_ENVIRONMENT_B))
		{
			place_and_insert(instances[BODY]);
			end_pass();
		}
	}
	if (flags & (FALXON_INSTRUMENTS_NEEDLES | FALXON_INSTRUMENTS_LARGE_NEEDLES))
	{
		// The light is set again because the body pass, which also sets it, may not have been
		// asked for.
		set_falxon_virtual_cockpit_lighting();
		if (begin_pass(COCKPIT_ENVIRONMENT_B))
		{
			// Both needle sets show these two readings, so they are computed once. The large set
			// has no altimeter or clock.
			const float sideways = get_falxon_sideways_airspeed_needle_angle(), airspeed = get_falxon_airspeed_needle_angle();
			if (flags & FALXON_INSTRUMENTS_NEEDLES)
			{
				object_3d_instance *n = instances[NEEDLES];
				float hours, minutes, seconds;
				get_falxon_clock_hand_angles(&hours, &minutes, &seconds);
				set_sub_object_roll(n, FALXON_SUB_OBJECT_SIDEWAYS_AIRSPEED_NEEDLE, sideways);
				set_sub_object_roll(n, FALXON_SUB_OBJECT_AIRSPEED_NEEDLE, airspeed);
				set_sub_object_roll(n, FALXON_SUB_OBJECT_ALTIMETER_NEEDLE, get_falxon_altimeter_needle_angle());
				set_sub_object_roll(n, FALXON_SUB_OBJECT_CLOCK_HOUR_HAND, hours);
				set_sub_object_roll(n, FALXON_SUB_OBJECT_CLOCK_MINUTE_HAND, minutes);
				set_sub_object_roll(n, FALXON_SUB_OBJECT_CLOCK_SECOND_HAND, seconds);
				place_and_insert(n);
			}
			if (flags & FALXON_INSTRUMENTS_LARGE_NEEDLES)
			{
				set_sub_object_roll(instances[LARGE_NEEDLES], FALXON_SUB_OBJECT_SIDEWAYS_AIRSPEED_NEEDLE, sideways);
				set_sub_object_roll(instances[LARGE_NEEDLES], FALXON_SUB_OBJECT_AIRSPEED_NEEDLE, airspeed);
				place_and_insert(instances[LARGE_NEEDLES]);
			}
			end_pass();
		}
	}
	// The display surfaces go through environment A, so the cockpit light set on B does not apply
	// to them. The flags match those that filled the textures above, so a surface is not shown
	// with a texture left from an earlier frame.
	if (flags & (FALXON_INSTRUMENTS_LEFT_MFD | FALXON_INSTRUMENTS_RIGHT_MFD | FALXON_INSTRUMENTS_UPFRONT))
		if (begin_pass(COCKPIT_ENVIRONMENT_A))
		{
			if (flags & FALXON_INSTRUMENTS_UPFRONT)
				place_and_insert(instances[UPFRONT]);
			if (flags & FALXON_INSTRUMENTS_LEFT_MFD)
				place_and_insert(instances[LEFT_MFD]);
			if (flags & FALXON_INSTRUMENTS_RIGHT_MFD)
				place_and_insert(instances[RIGHT_MFD]);
			end_pass();
		}
	restore_cockpit_viewports();
}
