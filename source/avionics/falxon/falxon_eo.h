#pragma once
// The Falxon's nose turret sensors (FLIR, DTV and DVO): limits and defaults, each
// channel's fields of view, the key step that zooms, slews and steps targets, the zoom
// while slaved to a target, where the sensor sits on the model and how the turret turns.

#include "engine/maths/maths.h"
#include "source/avionics/eo_sensor.h"

struct object_3d_instance;

extern eo_field_of_view falxon_flir_field_of_view;
extern eo_field_of_view falxon_dtv_field_of_view;
extern eo_field_of_view falxon_dvo_field_of_view;

constexpr float falxon_eo_max_heading_offset = 2.0943952f;
constexpr float falxon_eo_min_pitch_offset = -1.0471976f;
constexpr float falxon_eo_max_pitch_offset = 0.5235988f;
constexpr float falxon_eo_max_range = 5000.0f;

void initialise_falxon_eo(void);
void deinitialise_falxon_eo(void);
// The record of the EO sensor in use; null for a sensor that is not the Falxon's.
eo_field_of_view *get_falxon_eo_field_of_view(int eo_sensor);
void zoom_in_falxon_eo(eo_field_of_view *record);
void zoom_in_falxon_eo_fully(eo_field_of_view *record);
void zoom_out_falxon_eo(eo_field_of_view *record);
void zoom_out_falxon_eo_fully(eo_field_of_view *record);
// Slew speed (rad/s) of a field-of-view index with the plain key (0), left alt (1) or
// left shift (2).
float get_falxon_eo_slew_rate(int field_of_view, int speed);
// The zoom, slew and target keys of the EO channel in use (named by its acquisition system).
void update_falxon_eo_keys(int eo_sensor);
void centre_falxon_eo(void);
void update_falxon_eo_auto_zoom(void);
void get_falxon_eo_viewpoint(viewpoint *vp);
// The views keep the pilot's head; the head-following sight turns against it.
void animate_falxon_eo_turret(object_3d_instance *instance, float pilot_head_heading);
