#pragma once
// The Drask's choice of target acquisition system (ground and air radar, FLIR, LLLTV,
// helmet-mounted sight or none), its radar settings and ranges, and the radar key
// presses applied once per update in a fixed order. Application thread.

void initialise_drask_radar(void);
void initialise_drask_target_acquisition(void);
void deinitialise_drask_target_acquisition(void);
void select_drask_target_acquisition_system(int system);
void deselect_drask_target_acquisition_system(int system);
void update_drask_target_acquisition(void);
void update_drask_ground_radar_keys(void);
void update_drask_air_radar_keys(void);
void set_drask_target_acquisition_lock(int flag);
