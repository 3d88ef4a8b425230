#pragma once
// The pages a multi-function display can show; the Falxon uses them all, the Drask's one
// display the first five and the LLLTV page.

enum mfd_modes
{
	MFD_MODE_OFF,
	MFD_MODE_DAMAGED,
	MFD_MODE_GROUND_RADAR,
	MFD_MODE_AIR_RADAR,
	MFD_MODE_FLIR,
	MFD_MODE_DTV,
	MFD_MODE_DVO,
	MFD_MODE_LLLTV,
	MFD_MODE_TSD,
	MFD_MODE_ASE,
	MFD_MODE_WEAPON,
	MFD_MODE_SYSTEM,
	MFD_MODE_ENGINE,
	NUM_MFD_MODES
};

extern const char *mfd_mode_names[NUM_MFD_MODES + 1];
