/*
 * Holds the shared eo limits and one field-of-view record for each of three sensor channels, and
 * hands zooming, keys and slew rates to the common EO code. initialise_falxon_eo has to run first,
 * since it selects FLIR and fills the records that the zoom functions later change. The offsets in
 * eo turn the turret on the model, and the turret's place on the model in turn gives the sensor
 * its viewpoint.
 */
#include "source/avionics/falxon/falxon_eo.h"

#include <cstring>

#include "engine/3d/3d_instances.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/avionics/acquisition_keys.h"
#include "source/avionics/eo_sensor.h"
#include "source/avionics/targets.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/entity.h"

eo_field_of_view falxon_flir_field_of_view;
eo_field_of_view falxon_dtv_field_of_view;
eo_field_of_view falxon_dvo_field_of_view;

namespace
{
// The model's sensor turret, the sensor within it, and the head-following sight.
constexpr int sensor_turret_sub_object = 11;
constexpr int sensor_pitch_sub_object = 37;
constexpr int head_sight_sub_object = 10;

}

void initialise_falxon_eo(void)
{
	eo.eo_sensor = TARGET_ACQUISITION_SYSTEM_FLIR;
	eo.heading_offset = 0.0f;
	eo.min_heading_offset = -falxon_eo_max_heading_offset;
	eo.max_heading_offset = falxon_eo_max_heading_offset;
	eo.pitch_offset = 0.0f;
	eo.min_pitch_offset = falxon_eo_min_pitch_offset;
	eo.max_pitch_offset = falxon_eo_max_pitch_offset;
	eo.max_range = falxon_eo_max_range;
	falxon_flir_field_of_view = {2, 0, 2};
	// This record is 0 throughout, so auto zoom leaves the DTV at 0 on or off target.
	falxon_dtv_field_of_view = {0, 0, 0};
	falxon_dvo_field_of_view = {1, 0, 1};
}

void deinitialise_falxon_eo(void) {}

eo_field_of_view *get_falxon_eo_field_of_view(int eo_sensor)
{
	switch (eo_sensor)
	{
		case TARGET_ACQUISITION_SYSTEM_FLIR: return &falxon_flir_field_of_view;
		case TARGET_ACQUISITION_SYSTEM_DTV: return &falxon_dtv_field_of_view;
		case TARGET_ACQUISITION_SYSTEM_DVO: return &falxon_dvo_field_of_view;
		default: return nullptr;
	}
}

void zoom_in_falxon_eo(eo_field_of_view *record)
{
	zoom_in_eo_field_of_view(record);
}

void zoom_in_falxon_eo_fully(eo_field_of_view *record)
{
	zoom_in_eo_field_of_view_fully(record);
}

void zoom_out_falxon_eo(eo_field_of_view *record)
{
	zoom_out_eo_field_of_view(record);
}

void zoom_out_falxon_eo_fully(eo_field_of_view *record)
{
	zoom_out_eo_field_of_view_fully(record);
}

float get_falxon_eo_slew_rate(int field_of_view, int speed)
{
	return get_eo_slew_rate(field_of_view, speed);
}

void update_falxon_eo_keys(int eo_sensor)
{
	// A sensor without a record here, such as a radar, gives null and its keys are skipped.
	if (eo_field_of_view *record = get_falxon_eo_field_of_view(eo_sensor))
		update_eo_field_of_view_keys(record);
}

void centre_falxon_eo(void)
{
	eo.heading_offset = 0.0f;
	eo.pitch_offset = 0.0f;
}

void update_falxon_eo_auto_zoom(void)
{
	eo_field_of_view *record = get_falxon_eo_field_of_view(eo.eo_sensor);
	if (!record)
		return;
	// Overwrites current on each call, so a manual zoom lasts only until the next one.
	record->current = eo.on_target ? record->smallest : record->largest;
}

void get_falxon_eo_viewpoint(viewpoint *vp)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	object_3d_instance *instance = static_cast<object_3d_instance *>(get_local_entity_ptr_value(gunship, PTR_TYPE_INSTANCE_3D_OBJECT));
	if (!instance)
		return;
	// The instance must take the gunship's present position and attitude first, because the
	// turret's world position follows from them; otherwise the sensor would look from where the
	// model was last placed.
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &instance->position);
	std::memcpy(instance->attitude, get_local_entity_attitude_matrix_ptr(gunship), sizeof(matrix3x3));
	object_3d_sub_object_search_data search;
	if (!find_sub_object_type(instance, sensor_turret_sub_object, 0, &search))
		return;
	viewpoint turret;
	get_3d_sub_object_world_viewpoint(search.result_sub_object, &turret);
	vp->position = turret.position;
	// The turret supplies just the position. The attitude is the airframe's, without eo's offsets.
	// The early returns above leave vp untouched.
	std::memcpy(vp->attitude, get_local_entity_attitude_matrix_ptr(gunship), sizeof(matrix3x3));
}

void animate_falxon_eo_turret(object_3d_instance *instance, float pilot_head_heading)
{
	if (!instance)
		return;
	object_3d_sub_object_search_data turret;
	if (find_sub_object_type(instance, sensor_turret_sub_object, 0, &turret))
	{
		turret.result_sub_object->heading = eo.heading_offset;
		object_3d_sub_object_search_data sensor;
		// Searched for below the turret, so the part found belongs to it. The sign flips: an eo
		// pitch of 0.2 sets -0.2.
		if (find_sub_object_type_below(&turret, sensor_pitch_sub_object, 0, &sensor))
			sensor.result_sub_object->pitch = -eo.pitch_offset;
	}
	object_3d_sub_object_search_data sight;
	if (find_sub_object_type(instance, head_sight_sub_object, 0, &sight))
		sight.result_sub_object->heading = -pilot_head_heading;
}
