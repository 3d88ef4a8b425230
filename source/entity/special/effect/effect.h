#pragma once
// Effects: the short-lived entities of the world that are seen (explosions, particle
// bursts, smoke lists, sprites) or heard (sound effects). Every effect's data block
// begins with the shared part below; each effect type adds its own fields after it.
// Meta explosions and meta smoke lists are recipes that make groups of effects at once,
// under entity indices the server chooses and sends, so every machine makes the same.

#include "engine/maths/maths.h"
#include "source/entity/system/en_list.h"

struct entity;
struct object_3d_sub_object_search_data;
struct entity_argument_reader;

enum entity_sub_type_effects
{
	ENTITY_SUB_TYPE_EFFECT_PARTICLE,
	ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_EXPLOSION_PARTICLE,
	ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_EXPLOSION_TRAIL,
	ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_FIRE,
	ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_LIGHT_DAMAGE,
	ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_MEDIUM_DAMAGE,
	ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_MISSILE_TRAIL,
	ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_HEAVY_DAMAGE,
	ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_VEHICLE_WAKE,
	ENTITY_SUB_TYPE_EFFECT_SOUND_AMBIENT_HEAVY_RAIN,
	ENTITY_SUB_TYPE_EFFECT_SOUND_AMBIENT_HEAVY_WIND,   // 10
	ENTITY_SUB_TYPE_EFFECT_SOUND_AMBIENT_LIGHT_RAIN,
	ENTITY_SUB_TYPE_EFFECT_SOUND_AMBIENT_LIGHT_WIND,
	ENTITY_SUB_TYPE_EFFECT_SOUND_AMBIENT_JUNGLE,
	ENTITY_SUB_TYPE_EFFECT_SOUND_AMBIENT_SEA,
	ENTITY_SUB_TYPE_EFFECT_SOUND_CHAIN_GUN,
	ENTITY_SUB_TYPE_EFFECT_SOUND_ENGINE,
	ENTITY_SUB_TYPE_EFFECT_SOUND_ENGINE_LOOPING1,
	ENTITY_SUB_TYPE_EFFECT_SOUND_ENGINE_LOOPING2,
	ENTITY_SUB_TYPE_EFFECT_SOUND_HEAVY_MACHINE_GUN,
	ENTITY_SUB_TYPE_EFFECT_SOUND_INCOMING_MISSILE_WARNING,   // 20
	ENTITY_SUB_TYPE_EFFECT_SOUND_LIGHT_MACHINE_GUN,
	ENTITY_SUB_TYPE_EFFECT_SOUND_LOCK_ON_TONE,
	ENTITY_SUB_TYPE_EFFECT_SOUND_MCA,
	ENTITY_SUB_TYPE_EFFECT_SOUND_MISC,
	ENTITY_SUB_TYPE_EFFECT_SOUND_MISC_SPEECH,
	ENTITY_SUB_TYPE_EFFECT_SOUND_PERSONAL_MESSAGE,
	ENTITY_SUB_TYPE_EFFECT_SOUND_RADAR_LOCKED,
	ENTITY_SUB_TYPE_EFFECT_SOUND_RADAR_TRACKED,
	ENTITY_SUB_TYPE_EFFECT_SOUND_RADIO_BLUE_FORCE_MESSAGE,
	ENTITY_SUB_TYPE_EFFECT_SOUND_RADIO_RED_FORCE_MESSAGE,   // 30
	ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_LOOPING,
	ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_WIND_DOWN,
	ENTITY_SUB_TYPE_EFFECT_SOUND_ROTOR_WIND_UP,
	ENTITY_SUB_TYPE_EFFECT_SPRITE,
	NUM_ENTITY_SUB_TYPE_EFFECTS
};

extern const char *entity_sub_type_effect_names[NUM_ENTITY_SUB_TYPE_EFFECTS + 1];

// 1 for the sub types every machine makes for itself and never packs on their own
// (damage smoke, wakes, the local engine and warning sounds); any value.
int get_local_effect_sub_type(int sub_type);
// The same set: a mobile rebuilds these itself, or packs them with itself.
int get_effect_sub_type_rebuilt(int sub_type);

// ---- the shared part of every effect ----

struct effect
{
	int sub_type;
	vec3d position;
	list_link special_effect_link;
	list_link update_link;
	list_link sector_link;
};

inline effect *get_effect_data(entity *en)
{
	return static_cast<effect *>(en->raw);
}

// The base's attributes and links into a type's rows (first, under the type's own).
void overload_effect_functions(int type);
void overload_effect_message_responses(int type);
// Saved games and joins only; the update link is never packed. The pack writes the
// entity's type and index ahead of the shared part; the unpack reads the index, makes
// the entity and reads the shared part back (none on another mode or a bad stream).
void pack_effect_base(entity *en, int pack_mode);
entity *unpack_effect_base(int type, int pack_mode);
// The sector entity under the position (none without a sector grid), and the effect's
// link to it.
entity *get_effect_sector_entity(const vec3d *position);
void link_effect_to_sector(entity *en);
// A parent stored by the creation list is linked for real, at the head of its list.
void link_effect_to_parent(entity *en);
// Behind pred on the update entity's list, or at its head.
void link_effect_to_update_list(entity *en, entity *pred);
// Red, green, blue, alpha.
extern const int effect_colour_int_types[4];
// The slot of a colour int type in an effect's colour, -1 for another type.
int get_effect_colour_slot(int int_type);
void pack_effect_colour(entity *en, const unsigned char colour[4]);
void unpack_effect_colour(entity *en, unsigned char colour[4]);
// A new effect's links: its parent's list, the update list, its sector.
void link_new_effect(entity *en);
// Off every list an effect is on, then freed.
void free_effect(entity *en);
// A read-back effect's links: the update list, its sector (the parent link came from the stream).
void link_unpacked_effect(entity *en);
// Default position of a new effect.
void get_effect_default_position(vec3d *position);
// An effect's place in the world: its parent's position plus the offset in the
// parent's axes, or its own position without a parent.
void get_effect_attached_position(entity *en, const vec3d *relative_position, vec3d *position);

// ---- explosions (animated 3D objects) ----

void overload_explosion_functions(void);
void overload_explosion_message_responses(void);

// ---- meta explosions ----

enum { NUM_META_EXPLOSION_TYPES = 21 };

int get_meta_explosion_entity_count(int meta_explosion_type);
float get_meta_explosion_blast_radius(int meta_explosion_type);
// Index -1 takes any free record; each index used is written back.
int create_local_meta_explosion(int meta_explosion_type, const vec3d *position, entity *en, int *indices);
void create_client_server_meta_explosion(int meta_explosion_type, const vec3d *position, entity *en);
int get_weapon_meta_explosion(entity *weapon, int kill_code);
// The server's detonation of a weapon by its kill code: damage, crater, explosion. The
// meta explosion made, 0 for none.
int explode_weapon(entity *weapon);
void damage_entities_in_blast(entity *weapon, entity *skip, int meta_explosion_type);
void create_crash_explosion(entity *en, int terrain_type);
void create_entity_destruction_effects(entity *en);
// 1 when a weapon striking the terrain type leaves a crater.
int check_terrain_type_allows_craters(int terrain_type);
// The crater a weapon leaves on the ground it strikes (none for some weapons): the
// crater type's master installs it; without it a detonation leaves no crater.
using weapon_crater_function = entity *(*)(entity *weapon, const vec3d *position);
void set_weapon_crater_function(weapon_crater_function function);

// ---- particles ----

enum { MAX_PARTICLE_COUNT = 63 };   // what the packed count holds

void overload_particle_functions(void);
void overload_particle_message_responses(void);
entity *create_client_server_particle(int count, const vec3d *position, float initial_speed, int shape);
// The velocity of fragment i of a burst of count fragments made under the index; the
// same on every machine.
void get_particle_fragment_velocity(int index, int count, int fragment, float initial_speed, vec3d *velocity);

// ---- smoke lists ----

enum smoke_type_flags
{
	SMOKE_TYPE_ADDITIVE = 1 << 0,
	SMOKE_TYPE_TRAIL = 1 << 1,
	SMOKE_TYPE_FLAT_TRAIL = 1 << 2,
	SMOKE_TYPE_RISING_JITTER = 1 << 3,
	SMOKE_TYPE_ATTACHED = 1 << 4,
	SMOKE_TYPE_WIND = 1 << 5,
};

struct smoke_colour
{
	unsigned char red, green, blue, alpha;
};

struct smoke_type_data
{
	smoke_colour colour_0;
	float radius_0;
	float time_1;
	smoke_colour colour_1;
	float radius_1;
	float time_2;
	smoke_colour colour_2;
	float radius_2;
	smoke_colour colour_3;
	float radius_3;
	float target_vertical_velocity;
	float vertical_acceleration;
	float velocity_jitter;
	int texture_animation;
	float texture_length;
	float frame_period;
	unsigned flags;
};

enum { NUM_SMOKE_TYPES = 19, MAX_SMOKE_TRAIL_POINTS = 200 };

extern const smoke_type_data smoke_type_table[NUM_SMOKE_TYPES];

void overload_smoke_list_functions(void);
void overload_smoke_list_message_responses(void);
// The ring size of a smoke list: trunc(lifetime / frequency), at least 1; a frequency
// that is not above 0 gives 1.
int get_smoke_list_slot_count(float smoke_lifetime, float frequency);
// The key interpolation of a smoke type at the fraction of a point's life.
void get_smoke_type_key(int smoke_type, float fraction, smoke_colour *colour, float *radius);
int set_entity_smoke_list_generator_state(entity *en, int sub_type, float state);
int clear_entity_smoke_list_generator_state(entity *en, int sub_type);
void stop_entity_vehicle_wake(entity *en);
// The wind that blows the smoke: the session's, or (tools) a function of their own.
using effect_wind_function = void (*)(const vec3d *position, vec3d *velocity);
void set_effect_wind_function(effect_wind_function function);
// Live points of a smoke list.
int get_smoke_list_point_count(entity *en);

// ---- meta smoke lists ----

enum meta_smoke_list_types
{
	META_SMOKE_LIST_TYPE_NONE,
	META_SMOKE_LIST_TYPE_MISSILE_TRAIL,
	META_SMOKE_LIST_TYPE_FLARE_TRAIL,
	META_SMOKE_LIST_TYPE_ATTACHED_FIRE,
	META_SMOKE_LIST_TYPE_GROUND_FIRE,
	META_SMOKE_LIST_TYPE_WRECK_FIRE,
	META_SMOKE_LIST_TYPE_VEHICLE_WAKE,
	META_SMOKE_LIST_TYPE_SHIP_WAKE_1,
	META_SMOKE_LIST_TYPE_SHIP_WAKE_2,
	META_SMOKE_LIST_TYPE_LIGHT_DAMAGE,
	META_SMOKE_LIST_TYPE_MEDIUM_DAMAGE,
	META_SMOKE_LIST_TYPE_HEAVY_DAMAGE,
	NUM_META_SMOKE_LIST_TYPES
};

extern const char *meta_smoke_list_type_names[NUM_META_SMOKE_LIST_TYPES + 1];

int get_meta_smoke_list_entity_count(int meta_smoke_list_type);
int create_local_meta_smoke_list(int meta_smoke_list_type, entity *en, const vec3d *offset, int *indices);
// The same, its smoke lists starting as wide as an exhaust measured to be width across
// (0: as wide as the smoke type makes them).
int create_local_meta_smoke_list_of_width(int meta_smoke_list_type, entity *en, const vec3d *offset, float width, int *indices);
// An exhaust's width: how far the first width marker below it lies from it; 0 without one.
enum { SUB_OBJECT_EXHAUST_WIDTH = 168 };
float get_sub_object_exhaust_width(const object_3d_sub_object_search_data *exhaust);
// The offset travels to the clients, the width does not: theirs start as the type makes them.
int create_client_server_meta_smoke_list(int meta_smoke_list_type, entity *en, const vec3d *offset, float width = 0.0f);

// ---- sprites ----

void overload_sprite_functions(void);
void overload_sprite_message_responses(void);

// ---- the module ----

// Every effect type's functions and message responses, installed with the entity
// system's own types whenever its tables are filled.
void overload_effect_type_functions(void);
void overload_effect_type_message_responses(void);
