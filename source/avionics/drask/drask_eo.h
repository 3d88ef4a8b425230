#pragma once
// The Drask's turreted sensor head (FLIR and LLLTV): limits and defaults, each channel's
// fields of view, the key step that zooms, slews and steps targets, where the sensor
// sits on the model and how it turns; and the Drask's helmet sight settings and keys.

#include "engine/maths/maths.h"
#include "source/avionics/eo_sensor.h"

struct object_3d_instance;

// Index 0 NARROW, 1 MEDIUM, 2 WIDE; the LLLTV has no wide field.
enum drask_eo_fields_of_view
{
	DRASK_EO_FIELD_OF_VIEW_NARROW,
	DRASK_EO_FIELD_OF_VIEW_MEDIUM,
	DRASK_EO_FIELD_OF_VIEW_WIDE,
	NUM_DRASK_EO_FIELDS_OF_VIEW
};

extern const char *drask_eo_field_of_view_names[NUM_DRASK_EO_FIELDS_OF_VIEW + 1];

extern eo_field_of_view drask_flir_field_of_view;
extern eo_field_of_view drask_llltv_field_of_view;

constexpr float drask_eo_max_heading_offset = 1.91986f;
constexpr float drask_eo_min_pitch_offset = -0.698132f;
constexpr float drask_eo_max_pitch_offset = 0.226893f;
constexpr float drask_eo_max_range = 5000.0f;
constexpr float drask_helmet_sight_cone_half_angle = 0.7853982f;
constexpr float drask_helmet_sight_range = 2500.0f;

void initialise_drask_eo(void);
void deinitialise_drask_eo(void);
void initialise_drask_hms(void);
void deinitialise_drask_hms(void);
// The record of the channel (named by its acquisition system); null for one the Drask has not.
eo_field_of_view *get_drask_eo_field_of_view(int eo_sensor);
void update_drask_eo_keys(eo_field_of_view *record);
void update_drask_hms_keys(void);
void get_drask_eo_viewpoint(viewpoint *vp);
void animate_drask_eo_turret(object_3d_instance *instance);
