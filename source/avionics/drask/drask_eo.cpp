/*
 * Sets up the Drask's electro-optical sensors and helmet sight, and ties the sensor head of the 3D
 * model to them. The limits go into the shared eo and helmet_sight records, while FLIR and LLLTV
 * each keep a field of view record of their own, so a change to one leaves the other alone. The
 * head's heading is set from eo, and its place on the model gives the sensor's viewpoint.
 */
#include "source/avionics/drask/drask_eo.h"

#include <cstring>

#include "engine/3d/3d_instances.h"
#include "source/avionics/acquisition_keys.h"
#include "source/avionics/helmet_sight.h"
#include "source/avionics/targets.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/entity.h"

const char *drask_eo_field_of_view_names[NUM_DRASK_EO_FIELDS_OF_VIEW + 1] = {"DRASK_EO_FIELD_OF_VIEW_NARROW", "DRASK_EO_FIELD_OF_VIEW_MEDIUM",
	"DRASK_EO_FIELD_OF_VIEW_WIDE", "NUM_DRASK_EO_FIELDS_OF_VIEW"};

eo_field_of_view drask_flir_field_of_view;
eo_field_of_view drask_llltv_field_of_view;

namespace
{
// The model's sensor head.
constexpr int sensor_head_sub_object = 63;
}

// Starts with the FLIR looking straight ahead. The heading limits are equal to both sides, while
// the pitch has separate lower and upper limits.
void initialise_drask_eo(void)
{
	eo.eo_sensor = TARGET_ACQUISITION_SYSTEM_FLIR;
	eo.heading_offset = 0.0f;
	eo.min_heading_offset = -drask_eo_max_heading_offset;
	eo.max_heading_offset = drask_eo_max_heading_offset;
	eo.pitch_offset = 0.0f;
	eo.min_pitch_offset = drask_eo_min_pitch_offset;
	eo.max_pitch_offset = drask_eo_max_pitch_offset;
	eo.max_range = drask_eo_max_range;
	drask_flir_field_of_view = {DRASK_EO_FIELD_OF_VIEW_WIDE, DRASK_EO_FIELD_OF_VIEW_NARROW, DRASK_EO_FIELD_OF_VIEW_WIDE};
	// The LLLTV's record goes no wider than medium, unlike the FLIR's.
	drask_llltv_field_of_view = {DRASK_EO_FIELD_OF_VIEW_MEDIUM, DRASK_EO_FIELD_OF_VIEW_NARROW, DRASK_EO_FIELD_OF_VIEW_MEDIUM};
}

void deinitialise_drask_eo(void) {}

void initialise_drask_hms(void)
{
	helmet_sight.cone_half_angle = drask_helmet_sight_cone_half_angle;
	helmet_sight.range = drask_helmet_sight_range;
}

void deinitialise_drask_hms(void) {}

// Gives null for a system other than these two, which update_drask_eo_keys accepts and ignores.
eo_field_of_view *get_drask_eo_field_of_view(int eo_sensor)
{
	switch (eo_sensor)
	{
		case TARGET_ACQUISITION_SYSTEM_FLIR: return &drask_flir_field_of_view;
		case TARGET_ACQUISITION_SYSTEM_LLLTV: return &drask_llltv_field_of_view;
		default: return nullptr;
	}
}

void update_drask_eo_keys(eo_field_of_view *record)
{
	if (record)
		update_eo_field_of_view_keys(record);
}

void update_drask_hms_keys(void)
{
	update_helmet_sight_target_keys();
}

// Gives the sensor head's position with the gunship's attitude. Without an instance or a head on
// the model the gunship's own position stands, and without a gunship the viewpoint is left
// untouched.
void get_drask_eo_viewpoint(viewpoint *vp)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &vp->position);
	std::memcpy(vp->attitude, get_local_entity_attitude_matrix_ptr(gunship), sizeof(matrix3x3));
	object_3d_instance *instance = static_cast<object_3d_instance *>(get_local_entity_ptr_value(gunship, PTR_TYPE_INSTANCE_3D_OBJECT));
	if (!instance)
		return;
	// The head's world position is worked out from the instance, so the instance first has to be
	// moved to where the gunship is now.
	instance->position = vp->position;
	std::memcpy(instance->attitude, vp->attitude, sizeof(matrix3x3));
	object_3d_sub_object_search_data search;
	if (!find_sub_object_type(instance, sensor_head_sub_object, 0, &search))
		return;
	viewpoint head;
	get_3d_sub_object_world_viewpoint(search.result_sub_object, &head);
	// Only the position is taken over; the attitude remains the one copied from the gunship.
	vp->position = head.position;
}

void animate_drask_eo_turret(object_3d_instance *instance)
{
	if (!instance)
		return;
	object_3d_sub_object_search_data head;
	// A model without the sensor head is left as it is.
	if (find_sub_object_type(instance, sensor_head_sub_object, 0, &head))
		head.result_sub_object->heading = eo.heading_offset;
}
