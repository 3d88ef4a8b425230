#pragma once
// Keysite sub types and usable states with their name tables (campaign files read the
// sub type names; debug output prints both).

enum entity_sub_type_keysites
{
	KEYSITE_AIRBASE,
	KEYSITE_AMMO_DUMP,
	KEYSITE_ANCHORAGE,
	KEYSITE_FACTORY,
	KEYSITE_FARP,
	KEYSITE_MILITARY_BASE,
	KEYSITE_PORT,
	KEYSITE_POWER_STATION,
	KEYSITE_OIL_RIG,
	KEYSITE_ROAD_NODE,
	KEYSITE_SAM_AAA,
	KEYSITE_SPECIAL,
	NUM_ENTITY_SUB_TYPE_KEYSITES
};

extern const char *entity_sub_type_keysite_names[NUM_ENTITY_SUB_TYPE_KEYSITES + 1];

enum keysite_usable_states
{
	KEYSITE_USABLE_DESTROYED,
	KEYSITE_USABLE_DESTROYING,
	KEYSITE_USABLE_BUILDING,
	KEYSITE_USABLE_COMPLETE,
	NUM_KEYSITE_USABLE_STATE_TYPES
};

extern const char *keysite_usable_state_names[NUM_KEYSITE_USABLE_STATE_TYPES + 1];
