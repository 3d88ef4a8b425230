#pragma once
// The Falxon's choice of target acquisition system (ground and air radar, FLIR, DTV, DVO,
// helmet sight or none), its radar limits and the radar key presses applied once per
// update in a fixed order. Application thread.

void initialise_falxon_radar(void);
void initialise_falxon_target_acquisition(void);
void deinitialise_falxon_target_acquisition(void);
void select_falxon_target_acquisition_system(int system);
void deselect_falxon_target_acquisition_system(int system);
void update_falxon_target_acquisition(void);
void update_falxon_ground_radar_keys(void);
void update_falxon_air_radar_keys(void);
void set_falxon_target_acquisition_lock(int flag);
void toggle_falxon_target_acquisition_lock(void);
void toggle_falxon_radar_auto_target(void);
void toggle_falxon_radar_single_sweep(void);
void restart_falxon_radar_single_sweep(void);
void toggle_falxon_air_radar_allied_targets(void);
void centre_falxon_scan(void);
