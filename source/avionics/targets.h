#pragma once
// The gunship target list: what the player's gunship's sensors found (its
// LIST_TYPE_GUNSHIP_TARGET children) and its one target (its LIST_TYPE_TARGET parent),
// pruned by range, identified by the co-pilot/gunner, and exchanged with other players.

struct entity;

enum target_acquisition_systems
{
	TARGET_ACQUISITION_SYSTEM_OFF,
	TARGET_ACQUISITION_SYSTEM_GROUND_RADAR,
	TARGET_ACQUISITION_SYSTEM_AIR_RADAR,
	TARGET_ACQUISITION_SYSTEM_FLIR,
	TARGET_ACQUISITION_SYSTEM_DTV,
	TARGET_ACQUISITION_SYSTEM_DVO,
	TARGET_ACQUISITION_SYSTEM_LLLTV,
	TARGET_ACQUISITION_SYSTEM_IHADSS,
	TARGET_ACQUISITION_SYSTEM_HMS,
	NUM_TARGET_ACQUISITION_SYSTEMS
};

extern const char *target_acquisition_system_names[NUM_TARGET_ACQUISITION_SYSTEMS + 1];

constexpr float gunship_target_list_range = 35000.0f;
constexpr int max_exchanged_gunship_targets = 255;

extern int target_acquisition_system;
extern int gunship_target_locked;
extern float identify_countdown;

// Key presses the gunships' key handlers store and the system in use takes once per
// update: per key and modifier a press count, and for the slew keys a held flag.
enum pending_avionics_keys
{
	PENDING_AVIONICS_KEY_NUMPAD_4,
	PENDING_AVIONICS_KEY_NUMPAD_6,
	PENDING_AVIONICS_KEY_NUMPAD_8,
	PENDING_AVIONICS_KEY_NUMPAD_2,
	PENDING_AVIONICS_KEY_NUMPAD_PLUS,
	PENDING_AVIONICS_KEY_NUMPAD_MINUS,
	PENDING_AVIONICS_KEY_NUMPAD_9,
	PENDING_AVIONICS_KEY_NUMPAD_3,
	PENDING_AVIONICS_KEY_NUMPAD_0,
	NUM_PENDING_AVIONICS_KEYS
};

extern const char *pending_avionics_key_names[NUM_PENDING_AVIONICS_KEYS + 1];

enum pending_avionics_key_modifiers
{
	PENDING_AVIONICS_MODIFIER_NONE,
	PENDING_AVIONICS_MODIFIER_SHIFT,
	PENDING_AVIONICS_MODIFIER_ALT,
	NUM_PENDING_AVIONICS_MODIFIERS
};

extern const char *pending_avionics_key_modifier_names[NUM_PENDING_AVIONICS_MODIFIERS + 1];

struct pending_avionics_key_presses
{
	int count[NUM_PENDING_AVIONICS_KEYS][NUM_PENDING_AVIONICS_MODIFIERS];
	int held[NUM_PENDING_AVIONICS_KEYS][NUM_PENDING_AVIONICS_MODIFIERS];
};

extern pending_avionics_key_presses pending_key_presses;

// Entities named in target lists received from other players that were dropped: no
// such entity, dead, the gunship itself, or out of the sender's range.
extern int dropped_exchanged_gunship_targets;

void initialise_gunship_targets(void);
void deinitialise_gunship_targets(void);
void update_gunship_targets(void);
void set_gunship_target(entity *target);
void reset_pending_avionics_key_presses(void);
// The identification line for the target; null when none is shown.
const char *get_target_identification_text(entity *target, char *buffer, int size, int long_form);

// On a gunship target list (any gunship's).
int check_on_gunship_target_list(entity *en);
// The next entity after the target on its target list, going round forward or back,
// that passes the check; none when no other one does.
entity *find_next_gunship_target(entity *target, int forward, int (*check)(entity *en));
// The sensors' step: from the gunship's target when it is on the list, else from the
// list's head, the first entity that passes the check; none when none does.
entity *step_gunship_target(entity *gunship, int forward, int (*check)(entity *en));
// At the head of the player's gunship's list, when on none yet.
void add_to_gunship_target_list(entity *en);

// The exchange: what this gunship offers to a requester, and one entity of an answer
// from the sender.
int count_gunship_targets_near(entity *source);
int get_gunship_target_near(entity *source, int depth);
void add_gunship_target_by_index(entity *sender, int index);
