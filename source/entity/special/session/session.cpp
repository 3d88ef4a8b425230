// The session entity type.

#include "source/entity/special/session/session.h"

#include <algorithm>
#include <cmath>

#include "engine/3d/3d_clouds.h"
#include "engine/3d/3d_lightning.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_types.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/system/en_pack_rows.h"
#include "source/entity/system/en_type_parts.h"
#include "source/entity/system/entity.h"
#include "source/global/game_state.h"
#include "source/global/player_view.h"
#include "source/entity/special/pilot/pilot.h"
#include "source/global_options.h"
#include "source/options.h"
#include "source/entity/system/en_session.h"

namespace {

// Keeps the world's clock, date, weather and wind in one session entity, and sets the levels of
// the ambient sounds from them. Server and clients run the same simulation every update; about
// once a minute the server also sends the moving values, which replace the clients' own. Other
// code asks for weather or wind at a position through the global session_entity, so it gets dry,
// still air while that is null. A single table of fields drives saved games, joins, updates and
// browse replies. The overload functions at the end put the handlers in the entity system's tables
// and must run before a session is made.
constexpr char this_file[] = __FILE__;

// The lists the session heads, in the order of its data block.
const int session_list_types[] = {LIST_TYPE_AIR_REGISTRY, LIST_TYPE_FREE_REGISTRY, LIST_TYPE_GROUND_REGISTRY, LIST_TYPE_SEA_REGISTRY,
	LIST_TYPE_AIR_TASK, LIST_TYPE_GENERIC_TASK, LIST_TYPE_GROUND_TASK, LIST_TYPE_SEA_TASK, LIST_TYPE_ASSIGNED_AIR_TASK,
	LIST_TYPE_ASSIGNED_GENERIC_TASK, LIST_TYPE_ASSIGNED_GROUND_TASK, LIST_TYPE_ASSIGNED_SEA_TASK, LIST_TYPE_COMPLETED_AIR_TASK,
	LIST_TYPE_COMPLETED_GENERIC_TASK, LIST_TYPE_COMPLETED_GROUND_TASK, LIST_TYPE_COMPLETED_SEA_TASK, LIST_TYPE_FORCE,
	LIST_TYPE_SPECIAL_EFFECT};

// These bounds cut session_list_types by index, so reordering that array changes what is sent and
// saved. With its 18 lists, a join carries slots 4 to 17 and a saved game slots 0 to 16, which
// leaves the special effects out of saves.
enum
{
	NUM_SESSION_LISTS = sizeof session_list_types / sizeof session_list_types[0],
	FIRST_JOIN_LIST = 4,                      // LIST_TYPE_AIR_TASK: the registries stay home
	NUM_SAVED_LISTS = NUM_SESSION_LISTS - 1,  // up to LIST_TYPE_FORCE
};

// The block behind en->raw. Most fields are read and written through the attribute functions
// below, and the ones that travel are named in session_clock_rows; a new field that must be sent
// or saved needs a row there.
struct session_data
{
	int version_number;
	// Parallel to session_list_types: roots[i] heads the list of type session_list_types[i], and
	// get_list_slot turns a type into i.
	list_root roots[NUM_SESSION_LISTS];
	// The session's own place on the update entity's list, unlike the roots, which head lists of
	// its children.
	list_link update_link;
	float tour_of_duty_time;
	// Seconds into the current elapsed day; whole days are moved into elapsed_days, so it stays
	// below ONE_DAY after an update.
	float elapsed_time_of_day;
	// Seconds to the next strike. On a client 0 means the strike is done and the next interval has
	// yet to come from the server.
	float lightning_timer;
	// Seconds since midnight. A direct write must be followed by a new day_segment_type, which is
	// derived from it.
	float time_of_day;
	// Counts real seconds since the last update message. The server alone uses it, and it has no
	// attribute and no packed row.
	float session_update_timer;
	// Scales the two clocks only; weather, wind, lightning and the update timer run on plain
	// delta_time.
	float time_of_day_acceleration;
	// The size of the rain cell in the local weather model. A value of exactly 0 is read as dry
	// everywhere.
	float weather_radius;
	float weather_mode_transitional_period;
	// How far the weather has gone from weather_mode to target_weather_mode, from 0 to 1.
	float weather_mode_transitional_status;
	int weather_mode;
	int target_weather_mode;
	vec3d weather_position;
	vec3d weather_velocity;
	float wind_effect_radius;
	// The phase of the gust cycle, kept from 0 up to but not including 1, and looked up in
	// gust_profile.
	float wind_gusting_value;
	float wind_minimum_speed;
	float wind_maximum_speed;
	// A unit vector on the ground plane, or zero when the wind cell lies on the middle of the map.
	// It is worked out again on each update.
	vec3d wind_direction_vector;
	vec3d wind_effect_position;
	vec3d wind_effect_velocity;
	// Stored rather than worked out on reading, so each place that changes time_of_day sets it
	// too. It has a getter but no setter.
	int day_segment_type;
	// the date and options word and the flags, each field within its width
	int auto_assign_gunship;   // 1 bit
	int day;                   // 5
	int month;                 // 4
	int year;                  // 11
	int elapsed_days;          // 9
	int infinite_fuel;         // 1
	int infinite_weapons;      // 1
	int suppress_ai_fire;
	int invulnerable;
	int skip_night_time;
	// The direction breathe moves the radius in: 1 while it grows, 0 while it shrinks.
	int weather_increasing;
	int wind_increasing;
	// 1 for a rain cell that moves over the map, so that weather depends on position; 0 for one
	// weather over the whole map that changes with time.
	int local_weather_model;
};

// Speed changes at eight evenly spaced points of the gust cycle, as fractions of the wind speed.
// The first and last are both 0, so the wind does not jump when the phase wraps from 1 to 0.
const float gust_profile[8] = {0.0f, 0.25f, -0.05f, -0.25f, 0.05f, -0.01f, 0.15f, 0.0f};

constexpr float SESSION_UPDATE_PERIOD = 60.0f;
// Seconds after midnight: 21600 is 06:00, and NIGHT_START at 72000 is 20:00. With skip_night_time
// set, the clock jumps over the hours between night and dawn.
constexpr float DAWN_START = 21600.0f;
constexpr float NIGHT_START = 72000.0f;
constexpr float WEATHER_SPEED = 185.53315f;
constexpr float MAXIMUM_TIME_OF_DAY_ACCELERATION = 10000.0f;
constexpr float PI = 3.14159265f;
// 1 once an update from the server has been read whole since the last join. It belongs to the
// machine and not to the entity, so a new join has to clear it.
int countdown_seen = 0;
constexpr float AMBIENT_RAIN_HEIGHT = 180.0f;     // the camera hears no rain from this high
constexpr float AMBIENT_GROUND_HEIGHT = 280.0f;   // nor the sea or the jungle from this high

session_data *get_data(entity *en)
{
	return static_cast<session_data *>(en->raw);
}

// Gives -1 for a list the session does not head. Callers must test for it before indexing roots.
int get_list_slot(int list_type)
{
	for (int i = 0; i < NUM_SESSION_LISTS; i++)
		if (session_list_types[i] == list_type)
			return i;
	return -1;
}

// Keeps the low bits, so a value too large wraps instead of stopping at the limit: 512 in 9 bits
// becomes 0, and -1 in 5 bits becomes 31.
int mask(int value, int bits)
{
	return value & ((1 << bits) - 1);
}

// ---- attributes ----

int get_int(entity *en, int int_type)
{
	session_data *d = get_data(en);
	switch (int_type)
	{
		case INT_TYPE_AUTO_ASSIGN_GUNSHIP: return d->auto_assign_gunship;
		case INT_TYPE_DAY: return d->day;
		// Readable here but missing from set_int, since it follows from the time of day.
		case INT_TYPE_DAY_SEGMENT_TYPE: return d->day_segment_type;
		case INT_TYPE_ELAPSED_DAYS: return d->elapsed_days;
		case INT_TYPE_INFINITE_FUEL: return d->infinite_fuel;
		case INT_TYPE_INFINITE_WEAPONS: return d->infinite_weapons;
		case INT_TYPE_INVULNERABLE: return d->invulnerable;
		case INT_TYPE_LOCAL_WEATHER_MODEL: return d->local_weather_model;
		case INT_TYPE_MONTH: return d->month;
		case INT_TYPE_SKIP_NIGHT_TIME: return d->skip_night_time;
		case INT_TYPE_SUPPRESS_AI_FIRE: return d->suppress_ai_fire;
		case INT_TYPE_TARGET_WEATHER_MODE: return d->target_weather_mode;
		case INT_TYPE_VERSION_NUMBER: return d->version_number;
		case INT_TYPE_WEATHER_INCREASING: return d->weather_increasing;
		case INT_TYPE_WEATHER_MODE: return d->weather_mode;
		case INT_TYPE_WIND_INCREASING: return d->wind_increasing;
		case INT_TYPE_YEAR: return d->year;
		default: report_invalid_int_type(en, int_type, __FILE__, __LINE__); return 0;
	}
}

// Holds the calendar and the flags to their bit widths. The masks limit width and not meaning: a
// month of 15 passes through here.
void set_int(entity *en, int int_type, int value)
{
	session_data *d = get_data(en);
	switch (int_type)
	{
		case INT_TYPE_AUTO_ASSIGN_GUNSHIP: d->auto_assign_gunship = mask(value, 1); break;
		case INT_TYPE_DAY: d->day = mask(value, 5); break;
		case INT_TYPE_ELAPSED_DAYS: d->elapsed_days = mask(value, 9); break;
		case INT_TYPE_INFINITE_FUEL: d->infinite_fuel = mask(value, 1); break;
		case INT_TYPE_INFINITE_WEAPONS: d->infinite_weapons = mask(value, 1); break;
		case INT_TYPE_INVULNERABLE: d->invulnerable = mask(value, 1); break;
		case INT_TYPE_LOCAL_WEATHER_MODEL: d->local_weather_model = mask(value, 1); break;
		case INT_TYPE_MONTH: d->month = mask(value, 4); break;
		case INT_TYPE_SKIP_NIGHT_TIME: d->skip_night_time = mask(value, 1); break;
		case INT_TYPE_SUPPRESS_AI_FIRE: d->suppress_ai_fire = mask(value, 1); break;
		// The weather modes and the version number are stored whole, with no mask.
		case INT_TYPE_TARGET_WEATHER_MODE: d->target_weather_mode = value; break;
		case INT_TYPE_VERSION_NUMBER: d->version_number = value; break;
		case INT_TYPE_WEATHER_INCREASING: d->weather_increasing = mask(value, 1); break;
		case INT_TYPE_WEATHER_MODE: d->weather_mode = value; break;
		case INT_TYPE_WIND_INCREASING: d->wind_increasing = mask(value, 1); break;
		case INT_TYPE_YEAR: d->year = mask(value, 11); break;
		default: report_invalid_int_type(en, int_type, __FILE__, __LINE__); break;
	}
}

// The one map from float attributes to fields, shared by set_float and by the getter installed in
// overload_session_functions. Null means the session has no such attribute, and the caller reports
// it.
float *get_float_field(session_data *d, int float_type)
{
	switch (float_type)
	{
		case FLOAT_TYPE_TOUR_OF_DUTY_TIME: return &d->tour_of_duty_time;
		case FLOAT_TYPE_ELAPSED_TIME_OF_DAY: return &d->elapsed_time_of_day;
		case FLOAT_TYPE_LIGHTNING_TIMER: return &d->lightning_timer;
		case FLOAT_TYPE_TIME_OF_DAY: return &d->time_of_day;
		case FLOAT_TYPE_TIME_OF_DAY_ACCELERATION: return &d->time_of_day_acceleration;
		case FLOAT_TYPE_WEATHER_RADIUS: return &d->weather_radius;
		case FLOAT_TYPE_WEATHER_MODE_TRANSITIONAL_PERIOD: return &d->weather_mode_transitional_period;
		case FLOAT_TYPE_WEATHER_MODE_TRANSITIONAL_STATUS: return &d->weather_mode_transitional_status;
		case FLOAT_TYPE_WIND_EFFECT_RADIUS: return &d->wind_effect_radius;
		case FLOAT_TYPE_WIND_GUSTING_VALUE: return &d->wind_gusting_value;
		case FLOAT_TYPE_WIND_MINIMUM_SPEED: return &d->wind_minimum_speed;
		case FLOAT_TYPE_WIND_MAXIMUM_SPEED: return &d->wind_maximum_speed;
		default: return nullptr;
	}
}

void set_float(entity *en, int float_type, float value)
{
	session_data *d = get_data(en);
	float *field = get_float_field(d, float_type);
	if (!field)
	{
		report_invalid_float_type(en, float_type, __FILE__, __LINE__);
		return;
	}
	*field = value;
	// The stored day segment has to follow the clock at once, as nothing works it out when it is
	// read.
	if (float_type == FLOAT_TYPE_TIME_OF_DAY)
		d->day_segment_type = get_day_segment_type(value);
}

// Counterpart of get_float_field for vectors; null means an unknown type.
vec3d *get_vec3d_field(session_data *d, int vec3d_type)
{
	switch (vec3d_type)
	{
		case VEC3D_TYPE_WEATHER_POSITION: return &d->weather_position;
		case VEC3D_TYPE_WEATHER_VELOCITY: return &d->weather_velocity;
		case VEC3D_TYPE_WIND_DIRECTION_VECTOR: return &d->wind_direction_vector;
		case VEC3D_TYPE_WIND_EFFECT_POSITION: return &d->wind_effect_position;
		case VEC3D_TYPE_WIND_EFFECT_VELOCITY: return &d->wind_effect_velocity;
		default: return nullptr;
	}
}

// Gives the address inside the session's own data, so writes through it take effect directly. An
// unknown type is reported and gives null, which get_vec3d and set_vec3d both allow for.
vec3d *get_vec3d_ptr(entity *en, int vec3d_type)
{
	vec3d *field = get_vec3d_field(get_data(en), vec3d_type);
	if (!field)
		report_invalid_vec3d_type(en, vec3d_type, __FILE__, __LINE__);
	return field;
}

void get_vec3d(entity *en, int vec3d_type, vec3d *value)
{
	// An unknown type still fills the result, with zeros, so the caller never reads an unset
	// vector.
	vec3d *field = get_vec3d_ptr(en, vec3d_type);
	*value = field ? *field : vec3d{0.0f, 0.0f, 0.0f};
}

void set_vec3d(entity *en, int vec3d_type, const vec3d *value)
{
	if (vec3d *field = get_vec3d_ptr(en, vec3d_type))
		*field = *value;
}

// ---- lists ----

entity *get_first_child(entity *en, int list_type)
{
	int slot = get_list_slot(list_type);
	// Slot -1 would index in front of the roots array, so the call ends here with a report.
	if (slot < 0)
	{
		report_invalid_list_type(en, list_type, __FILE__, __LINE__);
		return nullptr;
	}
	return get_data(en)->roots[slot].first_child;
}

void set_first_child(entity *en, int list_type, entity *value)
{
	int slot = get_list_slot(list_type);
	if (slot < 0)
	{
		report_invalid_list_type(en, list_type, __FILE__, __LINE__);
		return;
	}
	get_data(en)->roots[slot].first_child = value;
}

// ---- weather and wind ----

void normalise_wind_direction(session_data *d)
{
	// The wind blows from the middle of the map towards the wind cell. As the cell wanders, the
	// direction turns with it over the whole map.
	vec3d v = {d->wind_effect_position.x - middle_map_x, 0.0f, d->wind_effect_position.z - middle_map_z};
	float length = std::sqrt(v.x * v.x + v.z * v.z);
	// A cell exactly on the middle has length 0, and dividing by it would put NaNs into the
	// direction.
	if (length > 0.0f)
		v = {v.x / length, 0.0f, v.z / length};
	else
		v = {0.0f, 0.0f, 0.0f};
	d->wind_direction_vector = v;
}

// Moves a cell and turns it back at the map's edges, 1 m inside the maximum.
void move_cell(vec3d *position, vec3d *velocity, float dt)
{
	position->x += velocity->x * dt;
	position->z += velocity->z * dt;
	if (position->x < minimum_map_x)
	{
		position->x = minimum_map_x;
		velocity->x = -velocity->x;
	}
	else if (position->x >= maximum_map_x)
	{
		// The maximum itself counts as outside. A cell left exactly on it would be turned round
		// again by a step with a dt of 0.
		position->x = maximum_map_x - 1.0f;
		velocity->x = -velocity->x;
	}
	if (position->z < minimum_map_z)
	{
		position->z = minimum_map_z;
		velocity->z = -velocity->z;
	}
	else if (position->z >= maximum_map_z)
	{
		position->z = maximum_map_z - 1.0f;
		velocity->z = -velocity->z;
	}
}

// Grows or shrinks a radius at a steady rate and turns round at the limits. The weather cell, at
// 100 a second between 5000 and 100000, takes 950 seconds each way; the wind cell, at 200 between
// 8000 and 128000, takes 600.
void breathe(float *radius, int *increasing, float rate, float minimum, float maximum, float dt)
{
	if (*increasing)
	{
		*radius += rate * dt;
		// Just the limit ahead is tested, so a radius that starts under the minimum while growing
		// climbs into range without a jump.
		if (*radius > maximum)
		{
			*radius = maximum;
			*increasing = 0;
		}
	}
	else
	{
		*radius -= rate * dt;
		if (*radius < minimum)
		{
			*radius = minimum;
			*increasing = 1;
		}
	}
}

// The player's gunship while the view is one of its cockpit's, else the camera.
entity *get_weather_listener(void)
{
	// The hook may not be installed. The result of this function can be null as well, and its
	// callers test for that.
	entity *gunship = entity_comms_game.get_gunship_entity ? entity_comms_game.get_gunship_entity() : nullptr;
	const int mode = get_player_view_functions().get_view_mode();
	if (gunship && mode >= 0 && mode < CAMERA_VIEW_MODE_EXTERNAL)
		return gunship;
	return get_camera_entity();
}

// Each machine draws the strikes for itself, so this runs on both sides. The sounds are
// client-server effects and are made by the server alone, which is why a client returns before
// them.
void strike_lightning(entity *en)
{
	session_data *d = get_data(en);
	start_3d_lightning_strike(1, 0.3f, d->weather_position.x, d->weather_position.z);
	start_3d_lightning_strike(2, 0.3f, d->weather_position.x, d->weather_position.z);
	if (get_comms_model() != COMMS_MODEL_SERVER)
		return;
	vec3d position = d->weather_position;
	// The sector lookup is fatal off the map, so a bounded copy of the position is used. The cell
	// itself is not moved.
	bound_position_to_map_area(&position);
	entity *sector = get_local_sector_entity(&position);
	// the strike, then its thunder
	for (int sample : {94, 93})
		create_client_server_sound_effect(ENTITY_SUB_TYPE_EFFECT_SOUND_MISC, sector, SOUND_LOCALITY_ALL, &position, 1.0f, 1, 0, 1, &sample);
}

// The server chooses the intervals; a client only counts down the one it was given. It is called
// while the local weather model runs with a radius other than 0, so at other times the timer
// stands still.
void update_lightning(entity *en)
{
	session_data *d = get_data(en);
	if (get_comms_model() == COMMS_MODEL_SERVER)
	{
		d->lightning_timer -= delta_time;
		if (d->lightning_timer <= 0.0f)
		{
			float r = (float)get_random_value();
			// Sets the next interval, from 20 seconds for a draw of 0 to 240 seconds for 32767. It
			// goes through the client-server call so that the clients get the new interval too.
			set_client_server_entity_float_value(en, FLOAT_TYPE_LIGHTNING_TIMER, r / 32767.0f * 220.0f + 20.0f);
			strike_lightning(en);
		}
		return;
	}
	// A client at 0 has already struck and waits for a new interval. Without this test it would
	// strike again on each update.
	if (d->lightning_timer > 0.0f)
	{
		d->lightning_timer -= delta_time;
		if (d->lightning_timer <= 0.0f)
		{
			d->lightning_timer = 0.0f;
			strike_lightning(en);
		}
	}
}

// Runs one of two weather models, then the wind, which moves in both. In the local model the
// stored weather modes are those at this machine's listener, so they can differ between machines;
// in the other they are the weather of the whole map.
void update_weather_and_wind(entity *en)
{
	session_data *d = get_data(en);
	const float dt = delta_time;
	if (d->local_weather_model)
	{
		if (d->weather_radius == 0.0f)
		{
			// The same answer get_session_weather_at_position gives for a radius of 0: dry to dry,
			// with the fraction at 1.
			d->weather_mode = WEATHERMODE_DRY;
			d->target_weather_mode = WEATHERMODE_DRY;
			d->weather_mode_transitional_status = 1.0f;
		}
		else
		{
			// With no listener the modes of the last update stay as they are.
			if (entity *listener = get_weather_listener())
			{
				vec3d position;
				get_local_entity_vec3d(listener, VEC3D_TYPE_POSITION, &position);
				// The results go straight into the session's own fields. That works because, in
				// the local model, the function reads the cell's position and radius and not these
				// fields.
				get_session_weather_at_position(&position, &d->weather_mode, &d->target_weather_mode, &d->weather_mode_transitional_status);
			}
			update_lightning(en);
		}
		move_cell(&d->weather_position, &d->weather_velocity, dt);
		breathe(&d->weather_radius, &d->weather_increasing, 100.0f, 5000.0f, 100000.0f, dt);
	}
	else if (d->target_weather_mode == d->weather_mode)
		d->weather_mode_transitional_status = 0.0f;
	else if (d->weather_mode_transitional_period > 0.0f)
	{
		// The change takes the transitional period in seconds: with a period of 60, a step of 0.5
		// seconds adds 1/120. The test above keeps a period of 0 out of the division.
		d->weather_mode_transitional_status += dt / d->weather_mode_transitional_period;
		if (d->weather_mode_transitional_status >= 1.0f)
		{
			// Once the target is reached the two modes become equal and the fraction goes back to
			// 0, the resting state of this model.
			d->weather_mode_transitional_status = 0.0f;
			d->weather_mode = d->target_weather_mode;
		}
	}
	else
	{
		// With no period to spread it over, the change happens at once.
		d->weather_mode_transitional_status = 0.0f;
		d->weather_mode = d->target_weather_mode;
	}

	move_cell(&d->wind_effect_position, &d->wind_effect_velocity, dt);
	// A full gust cycle takes 10 seconds.
	d->wind_gusting_value += 0.1f * dt;
	// A loop and not a single subtraction, because a long step can add more than one cycle: 25
	// seconds adds 2.5.
	while (d->wind_gusting_value >= 1.0f)
		d->wind_gusting_value -= 1.0f;
	breathe(&d->wind_effect_radius, &d->wind_increasing, 200.0f, 8000.0f, 128000.0f, dt);
	// Must come after move_cell, since the direction is taken from the cell's new position.
	normalise_wind_direction(d);
}

// ---- ambient sounds ----

// The rain, wind, sea and jungle sounds take their levels from the weather and the
// ground at the listener; the camera hears rain and the ground fade with its height.
void update_ambient_sound_levels(entity *en, const entity *listener)
{
	vec3d p;
	get_local_entity_vec3d(const_cast<entity *>(listener), VEC3D_TYPE_POSITION, &p);
	const float a = get_local_entity_float_value(const_cast<entity *>(listener), FLOAT_TYPE_RADAR_ALTITUDE);
	// Anything but a camera is treated as the gunship, the only other listener
	// get_weather_listener gives.
	const bool gunship = get_local_entity_type(listener) != ENTITY_TYPE_CAMERA;

	// Indexed by weather mode, with room for WEATHERMODE_LAST itself to match the clamps below. It
	// stays at zero, hence silent, when the listener is above the clouds or the camera is too
	// high.
	float rain[WEATHERMODE_LAST + 1] = {};
	if (get_3d_cloud_height() > p.y && (gunship || a < AMBIENT_RAIN_HEIGHT))
	{
		int mode, target;
		float fraction;
		get_session_weather_at_position(&p, &mode, &target, &fraction);
		// Both modes index the rain array, so they are brought into its range first.
		mode = std::clamp(mode, 0, (int)WEATHERMODE_LAST);
		target = std::clamp(target, 0, (int)WEATHERMODE_LAST);
		if (mode == target)
			rain[mode] = 1.0f;
		else
		{
			// The two modes share a level of 1. From light to heavy rain at a fraction of 0.25,
			// light rain plays at 0.75 and heavy at 0.25. A share that falls to dry weather
			// belongs to no sound.
			rain[target] = fraction;
			rain[mode] = 1.0f - fraction;
		}
		if (!gunship)
		{
			// The camera at 90 hears half the rain it hears at the ground. The gunship hears it in
			// full at any height below the clouds.
			rain[mode] *= 1.0f - a / AMBIENT_RAIN_HEIGHT;
			// When both modes are the same there is one entry, and it must not be scaled twice.
			if (target != mode)
				rain[target] *= 1.0f - a / AMBIENT_RAIN_HEIGHT;
		}
	}

	// This is the closeness to the wind cell, from 0 to 1, and not a speed; the velocity is not
	// asked for.
	const float w = get_session_wind_velocity(&p, nullptr);
	float light_wind = 0.0f, heavy_wind = 0.0f;
	if (w > 0.0f && w < 0.5f)
		light_wind = 2.0f * w;
	else if (w >= 0.5f)
	{
		// Light wind rises to full at 0.5, then gives way to heavy wind. At 0.25 the light level
		// is 0.5; at 0.75 both are 0.5; at 1 only heavy wind is left.
		heavy_wind = 2.0f * (w - 0.5f);
		light_wind = 1.0f - heavy_wind;
	}

	bool sea = false, jungle = false;
	if (terrain_3d_map.loaded)
	{
		vec3d ground = p;
		// The listener may be off the map, so the ground is looked up at a position brought back
		// inside.
		bound_position_to_map_area(&ground);
		// This fills the shared terrain_3d_sector_terrain_type_flags, so the flags are read right
		// after it, before another lookup can replace them.
		get_terrain_3d_sector_terrain_types(ground.x, ground.z);
		sea = terrain_3d_sector_terrain_type_flags[TERRAIN_TYPE_SEA] != 0;
		jungle = terrain_3d_sector_terrain_type_flags[TERRAIN_TYPE_FOREST_TOP] != 0;
	}

	// the sea and the jungle swell in and fade out over two seconds
	auto ground_level = [&](entity *sound, bool present) {
		// Silent at once from this height up, for the gunship as for the camera. It also keeps the
		// height factor below from turning negative.
		if (a >= AMBIENT_GROUND_HEIGHT)
			return 0.0f;
		// The last level is read back from the sound entity itself, since the session keeps none.
		// The sea and the jungle so need their amplification left to this function.
		float level = get_local_entity_float_value(sound, FLOAT_TYPE_AMPLIFICATION) + (present ? 0.5f : -0.5f) * delta_time;
		level = std::clamp(level, 0.0f, 1.0f) * (1.0f - a / AMBIENT_GROUND_HEIGHT);
		return gunship ? level * 0.75f : level;
	};

	for (entity *sound = get_local_entity_first_child(en, LIST_TYPE_SPECIAL_EFFECT); sound;
		sound = get_local_entity_child_succ(sound, LIST_TYPE_SPECIAL_EFFECT))
	{
		// The special effect list can hold other effects too. They are passed over here, and
		// sounds of other sub-types by the default case, so their amplification is not touched.
		if (get_local_entity_type(sound) != ENTITY_TYPE_SOUND_EFFECT)
			continue;
		float level;
		switch (get_local_entity_int_value(sound, INT_TYPE_ENTITY_SUB_TYPE))
		{
			case ENTITY_SUB_TYPE_EFFECT_SOUND_AMBIENT_HEAVY_RAIN: level = rain[WEATHERMODE_HEAVY_RAIN]; break;
			case ENTITY_SUB_TYPE_EFFECT_SOUND_AMBIENT_LIGHT_RAIN: level = rain[WEATHERMODE_LIGHT_RAIN]; break;
			case ENTITY_SUB_TYPE_EFFECT_SOUND_AMBIENT_HEAVY_WIND: level = heavy_wind; break;
			case ENTITY_SUB_TYPE_EFFECT_SOUND_AMBIENT_LIGHT_WIND: level = light_wind; break;
			case ENTITY_SUB_TYPE_EFFECT_SOUND_AMBIENT_SEA: level = ground_level(sound, sea); break;
			case ENTITY_SUB_TYPE_EFFECT_SOUND_AMBIENT_JUNGLE: level = ground_level(sound, jungle); break;
			default: continue;
		}
		set_local_entity_float_value(sound, FLOAT_TYPE_AMPLIFICATION, level);
	}
}

void update_ambient_sounds(entity *en)
{
	// With no listener the sounds keep their last levels.
	if (entity *listener = get_weather_listener())
		update_ambient_sound_levels(en, listener);
}

// ---- time of day and date ----

// Adds the step and takes off the whole days it made, giving their count. A value that
// is no time at all (a NaN, or a step of thousands of days) starts the day again.
int take_whole_days(float *time, float step)
{
	double t = (double)*time + (double)step;
	// Written as a negated range so that a NaN, which fails every comparison, lands here too, as
	// does a negative time. The upper bound also keeps the day count well within an int.
	if (!(t >= 0.0 && t < ONE_DAY * 65536.0))
	{
		*time = 0.0f;
		return 0;
	}
	int days = 0;
	if (t >= ONE_DAY)
	{
		// With a day of 86400, a time of 86000 and a step of 90000 make 176000: two days are taken
		// off and 3200 seconds stay.
		days = (int)std::floor(t / ONE_DAY);
		t -= (double)days * ONE_DAY;
	}
	*time = (float)t;
	// A value just under a day in double can round up to a whole day as a float. It is then
	// counted as one more day, so the result stays below ONE_DAY.
	if (*time >= ONE_DAY)
	{
		*time -= ONE_DAY;
		days++;
	}
	return days;
}

// Moves two clocks by the same step: the time of day with its date, and the time elapsed with its
// count of days. Both server and clients run it, so a client's clock goes on between updates.
void update_time_of_day(entity *en)
{
	session_data *d = get_data(en);
	const float step = delta_time * d->time_of_day_acceleration;
	int days_passed = take_whole_days(&d->time_of_day, step);
	if (d->skip_night_time)
	{
		// Hours before dawn belong to the date already reached, so this jump does not change the
		// date.
		if (d->time_of_day < DAWN_START)
		{
			// The skipped time counts as elapsed too, so that both clocks move by the same amount.
			d->elapsed_time_of_day += DAWN_START - d->time_of_day;
			d->time_of_day = DAWN_START;
		}
		else if (d->time_of_day > NIGHT_START)
		{
			// From 73000, with a day of 86400, this adds 21600 + 13400 = 35000 seconds. The jump
			// crosses midnight, so a day is added to the date below.
			d->elapsed_time_of_day += DAWN_START + (ONE_DAY - d->time_of_day);
			d->time_of_day = DAWN_START;
			days_passed++;
		}
	}
	if (days_passed > 0)
		advance_date(&d->day, &d->month, &d->year, days_passed);
	// Must come after the night is skipped, because the time added there can push the elapsed
	// clock past a whole day. The count wraps to 0 at 512, the limit of its 9 bits.
	d->elapsed_days = mask(d->elapsed_days + take_whole_days(&d->elapsed_time_of_day, step), 9);
	// The clock was written directly, not through set_float, so the segment is set here.
	d->day_segment_type = get_day_segment_type(d->time_of_day);
}

// The clock goes first, so an update sent in this step carries the new time. The period is
// measured in real seconds, whatever the time acceleration.
void update_server(entity *en)
{
	update_time_of_day(en);
	session_data *d = get_data(en);
	d->session_update_timer += delta_time;
	if (d->session_update_timer > SESSION_UPDATE_PERIOD)
	{
		transmit_entity_comms_message(ENTITY_COMMS_UPDATE, en);
		d->session_update_timer = 0.0f;
	}
	update_weather_and_wind(en);
	update_ambient_sounds(en);
}

// The server's steps without the sending. What drifts here is put right when the next update is
// unpacked over it.
void update_client(entity *en)
{
	update_time_of_day(en);
	update_weather_and_wind(en);
	update_ambient_sounds(en);
}

// ---- creation and destruction ----

void insert_into_update_list(entity *en)
{
	// Without an update entity the session is left off the list, and nothing is reported.
	entity *update = get_update_entity();
	if (!update)
		return;
	entity *camera = get_camera_entity();
	// The camera marks the session's place in the list, which makes sense only if it is on this
	// same list. Otherwise null is passed in its stead.
	if (camera && get_local_entity_parent(camera, LIST_TYPE_UPDATE) != update)
		camera = nullptr;
	insert_local_entity_into_parents_child_list(en, LIST_TYPE_UPDATE, update, camera);
}

// Values for a new session, set before the caller's attributes are applied. Sessions made from a
// stream do not pass through here.
void set_defaults(entity *en)
{
	session_data *d = get_data(en);
	d->version_number = global_options.version_number;
	d->day = 1;
	d->month = 1;
	d->year = 1998;
	d->time_of_day = get_random_time_of_day();
	d->time_of_day_acceleration = 1.0f;
	d->weather_mode = WEATHERMODE_DRY;
	d->target_weather_mode = WEATHERMODE_DRY;
	d->weather_radius = 40000.0f;
	d->wind_effect_radius = 40000.0f;
	d->weather_mode_transitional_period = 60.0f;
	d->weather_position = {middle_map_x, 0.0f, middle_map_z};
	d->weather_velocity = {154.61096f, 0.0f, -51.536987f};
	d->wind_effect_velocity = {123.68877f, 0.0f, 180.37946f};
	d->wind_minimum_speed = 2.5768495f;
	d->wind_maximum_speed = 12.884247f;
	// Uses the wind cell's position and the middle of the map, so it belongs after the positions.
	normalise_wind_direction(d);
	// The command line gives hours: 2 becomes 7200 seconds.
	d->tour_of_duty_time = command_line.command_line_player_initial_tour_of_duty * 3600.0f;
	d->lightning_timer = 60.0f;
	d->local_weather_model = 1;
	// The time was assigned directly above, so its segment has to be set as well.
	d->day_segment_type = get_day_segment_type(d->time_of_day);
}

// Returns null when no entity can be allocated, with nothing changed. Defaults come before the
// attributes so that the caller's values win, and the session becomes the global one only after
// both.
entity *create_local(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	set_defaults(en);
	set_local_entity_attributes(en, attributes);
	insert_into_update_list(en);
	set_session_entity(en);
	clear_pilot_kills_table();
	return en;
}

// The session leaves its parent's list and lets go of its effects before it is freed, so neither
// is left with a link to a freed entity.
void destroy_local(entity *en)
{
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_UPDATE);
	unlink_local_entity_children(en, LIST_TYPE_SPECIAL_EFFECT);
	// The global is cleared only if it still names this session; another may have taken its place.
	if (session_entity == en)
		set_session_entity(nullptr);
	free_local_entity(en);
}

const int family_list_types[] = {LIST_TYPE_AIR_REGISTRY, LIST_TYPE_FREE_REGISTRY, LIST_TYPE_GROUND_REGISTRY, LIST_TYPE_SEA_REGISTRY,
	LIST_TYPE_AIR_TASK, LIST_TYPE_GROUND_TASK, LIST_TYPE_SEA_TASK, LIST_TYPE_ASSIGNED_AIR_TASK, LIST_TYPE_ASSIGNED_GROUND_TASK,
	LIST_TYPE_ASSIGNED_SEA_TASK, LIST_TYPE_COMPLETED_AIR_TASK, LIST_TYPE_COMPLETED_GROUND_TASK, LIST_TYPE_COMPLETED_SEA_TASK, LIST_TYPE_FORCE};

// Children go before the session, as they are found through its list roots. The special effects
// come after the other lists, and the session last.
void destroy_local_family(entity *en)
{
	for (int list_type : family_list_types)
		destroy_entity_children(en, list_type, destroy_local_entity_family);
	destroy_entity_children(en, LIST_TYPE_SPECIAL_EFFECT, destroy_local_entity_family);
	destroy_local_entity(en);
}

// Walks the forces and the effects alone, with the client-server calls, where the local version
// goes through the registries and task lists as well.
void destroy_server_family(entity *en)
{
	destroy_entity_children(en, LIST_TYPE_FORCE, destroy_client_server_entity_family);
	destroy_entity_children(en, LIST_TYPE_SPECIAL_EFFECT, destroy_client_server_entity_family);
	destroy_client_server_entity(en);
}

// ---- packing ----

// Received values that other modules index tables by, or loop over, are brought into
// their ranges.
void sanitise_received_calendar(session_data *d)
{
	// The month comes first because it indexes month_table for the day's limit. A day of 31 in a
	// month of 30 days becomes 30.
	if (d->month < 1 || d->month > NUM_MONTH_TYPES)
		d->month = 1;
	if (d->day < 1)
		d->day = 1;
	else if (d->day > month_table[d->month - 1].days)
		d->day = month_table[d->month - 1].days;
	// WEATHERMODE_LAST itself is refused, so a received mode ends up below it. A bad mode turns to
	// dry instead of the nearest valid one.
	if (d->weather_mode < WEATHERMODE_DRY || d->weather_mode >= WEATHERMODE_LAST)
		d->weather_mode = WEATHERMODE_DRY;
	if (d->target_weather_mode < WEATHERMODE_DRY || d->target_weather_mode >= WEATHERMODE_LAST)
		d->target_weather_mode = WEATHERMODE_DRY;
	// The negated range catches a NaN as well. The clock multiplies by this value on each update,
	// so a bad one would spoil the time of day.
	if (!(d->time_of_day_acceleration >= 0.0f && d->time_of_day_acceleration <= MAXIMUM_TIME_OF_DAY_ACCELERATION))
		d->time_of_day_acceleration = 1.0f;
}

// The streams the session's clock, weather and wind travel in: all of it in saved games
// and joins, the moving part in the server's updates, a glance in browse replies.
enum
{
	// Separate bits, so that one row can name several streams.
	SESSION_STREAM_FULL = 1,
	SESSION_STREAM_UPDATE = 2,
	SESSION_STREAM_BROWSE = 4,
};

// Each set includes the full stream, so whatever an update or a browse reply carries is in joins
// and saved games too.
constexpr unsigned FULL = SESSION_STREAM_FULL, UPDATE = SESSION_STREAM_FULL | SESSION_STREAM_UPDATE,
	BROWSE = SESSION_STREAM_FULL | SESSION_STREAM_BROWSE, EVERY = SESSION_STREAM_FULL | SESSION_STREAM_UPDATE | SESSION_STREAM_BROWSE;

// Packing and unpacking both walk this table, which keeps the two in step. The last column names
// the streams a row belongs to. Changing the rows or their order changes the layout of saved games
// and messages, so both ends must have the same table.
const packed_field<session_data> session_clock_rows[] = {
	packed_float(FLOAT_TYPE_TOUR_OF_DUTY_TIME, &session_data::tour_of_duty_time, FULL),
	packed_float(FLOAT_TYPE_ELAPSED_TIME_OF_DAY, &session_data::elapsed_time_of_day, EVERY),
	packed_float(FLOAT_TYPE_LIGHTNING_TIMER, &session_data::lightning_timer, UPDATE),
	packed_float(FLOAT_TYPE_TIME_OF_DAY, &session_data::time_of_day, EVERY),
	packed_float(FLOAT_TYPE_TIME_OF_DAY_ACCELERATION, &session_data::time_of_day_acceleration, FULL),
	packed_float(FLOAT_TYPE_WEATHER_RADIUS, &session_data::weather_radius, UPDATE),
	packed_float(FLOAT_TYPE_WEATHER_MODE_TRANSITIONAL_PERIOD, &session_data::weather_mode_transitional_period, FULL),
	packed_float(FLOAT_TYPE_WEATHER_MODE_TRANSITIONAL_STATUS, &session_data::weather_mode_transitional_status, FULL),
	packed_int(INT_TYPE_WEATHER_MODE, &session_data::weather_mode, BROWSE),
	packed_int(INT_TYPE_TARGET_WEATHER_MODE, &session_data::target_weather_mode, FULL),
	packed_vec3d(VEC3D_TYPE_WEATHER_POSITION, &session_data::weather_position, UPDATE),
	packed_vec3d(VEC3D_TYPE_WEATHER_VELOCITY, &session_data::weather_velocity, UPDATE),
	packed_float(FLOAT_TYPE_WIND_EFFECT_RADIUS, &session_data::wind_effect_radius, UPDATE),
	packed_float(FLOAT_TYPE_WIND_GUSTING_VALUE, &session_data::wind_gusting_value, UPDATE),
	packed_float(FLOAT_TYPE_WIND_MINIMUM_SPEED, &session_data::wind_minimum_speed, FULL),
	packed_float(FLOAT_TYPE_WIND_MAXIMUM_SPEED, &session_data::wind_maximum_speed, FULL),
	packed_vec3d(VEC3D_TYPE_WIND_DIRECTION_VECTOR, &session_data::wind_direction_vector, UPDATE),
	packed_vec3d(VEC3D_TYPE_WIND_EFFECT_POSITION, &session_data::wind_effect_position, UPDATE),
	packed_vec3d(VEC3D_TYPE_WIND_EFFECT_VELOCITY, &session_data::wind_effect_velocity, UPDATE),
	packed_int(INT_TYPE_DAY_SEGMENT_TYPE, &session_data::day_segment_type, BROWSE),
	packed_int(INT_TYPE_AUTO_ASSIGN_GUNSHIP, &session_data::auto_assign_gunship, FULL),
	packed_int(INT_TYPE_DAY, &session_data::day, EVERY),
	packed_int(INT_TYPE_MONTH, &session_data::month, EVERY),
	packed_int(INT_TYPE_YEAR, &session_data::year, EVERY),
	packed_int(INT_TYPE_ELAPSED_DAYS, &session_data::elapsed_days, EVERY),
	packed_int(INT_TYPE_INFINITE_FUEL, &session_data::infinite_fuel, FULL),
	packed_int(INT_TYPE_INFINITE_WEAPONS, &session_data::infinite_weapons, FULL),
	packed_int(INT_TYPE_SUPPRESS_AI_FIRE, &session_data::suppress_ai_fire, FULL),
	packed_int(INT_TYPE_INVULNERABLE, &session_data::invulnerable, FULL),
	packed_int(INT_TYPE_SKIP_NIGHT_TIME, &session_data::skip_night_time, FULL),
	packed_int(INT_TYPE_WEATHER_INCREASING, &session_data::weather_increasing, UPDATE),
	packed_int(INT_TYPE_WIND_INCREASING, &session_data::wind_increasing, UPDATE),
	packed_int(INT_TYPE_LOCAL_WEATHER_MODEL, &session_data::local_weather_model, FULL),
};

void pack_clock_and_weather(entity *en, session_data *d, unsigned stream)
{
	pack_fields(en, d, session_clock_rows, stream);
}

// The checks follow each unpacking, whichever the stream. Fields the stream does not carry keep
// their values and are checked along with the rest.
void unpack_clock_and_weather(entity *en, session_data *d, unsigned stream)
{
	unpack_fields(en, d, session_clock_rows, stream);
	sanitise_received_calendar(d);
}

void pack_local_data(entity *en, int pack_mode)
{
	session_data *d = get_data(en);
	switch (pack_mode)
	{
		// The order here is the layout that unpack_local_data reads; a change to one needs the
		// same change in the other.
		case PACK_MODE_JOIN_TRANSFER:
			pack_entity_type(get_local_entity_type(en));
			pack_entity_safe_ptr(en);
			pack_int_value(en, INT_TYPE_VERSION_NUMBER, d->version_number);
			// Starts at the first task list, so the four registries are not sent.
			for (int i = FIRST_JOIN_LIST; i < NUM_SESSION_LISTS; i++)
				pack_list_root(en, session_list_types[i], &d->roots[i]);
			pack_clock_and_weather(en, d, SESSION_STREAM_FULL);
			break;
		case PACK_MODE_BROWSE_TRANSFER:
			pack_entity_type(get_local_entity_type(en));
			pack_entity_safe_ptr(en);
			pack_int_value(en, INT_TYPE_VERSION_NUMBER, d->version_number);
			// A browse reply names the forces alone of all the lists.
			pack_list_root(en, LIST_TYPE_FORCE, &d->roots[get_list_slot(LIST_TYPE_FORCE)]);
			pack_clock_and_weather(en, d, SESSION_STREAM_BROWSE);
			break;
		case PACK_MODE_UPDATE_ENTITY:
			// No type, index or version is written: an update is applied to a session the receiver
			// already has.
			pack_clock_and_weather(en, d, SESSION_STREAM_UPDATE);
			break;
		default:
			// saved games carry the session in the session block
			break;
	}
}

// A session made from the stream, at the index it names; null when that cannot be.
entity *allocate_unpacked_session(int type)
{
	// The index follows the type in the stream, and the type was read by the caller. A failed
	// allocation is marked as a buffer overflow, which tells the reader that the rest cannot be
	// used.
	entity *en = allocate_local_entity(type, unpack_entity_index());
	if (!en)
		set_unpack_buffer_overflow();
	return en;
}

// For a join or a browse the entity passed in is ignored and a new one is made; an update writes
// into the one passed in. Reads follow the order of pack_local_data.
void unpack_local_data(entity *en, int type, int pack_mode)
{
	switch (pack_mode)
	{
		case PACK_MODE_JOIN_TRANSFER:
		{
			if (!(en = allocate_unpacked_session(type)))
				return;
			session_data *d = get_data(en);
			d->version_number = unpack_int_value(en, INT_TYPE_VERSION_NUMBER);
			for (int i = FIRST_JOIN_LIST; i < NUM_SESSION_LISTS; i++)
				unpack_list_root(en, session_list_types[i], &d->roots[i]);
			unpack_clock_and_weather(en, d, SESSION_STREAM_FULL);
			// In this game type the time received is replaced with a random one, so the segment
			// that came with it no longer fits and is worked out again below.
			if (gametype == GAME_TYPE_DYNAMIC_MISSIONS)
				d->time_of_day = get_random_time_of_day();
			d->day_segment_type = get_day_segment_type(d->time_of_day);
			// the time left in the game is the server's to tell: its first update tells it
			countdown_seen = 0;
			// as every type does on a join: the update list is this machine's own, never sent
			insert_into_update_list(en);
			// Set before the hook below is called, so code run from it finds the new session.
			set_session_entity(en);
			if (session_unpack_game.reload_campaign_population_and_routes)
				session_unpack_game.reload_campaign_population_and_routes();
			break;
		}
		case PACK_MODE_BROWSE_TRANSFER:
		{
			if (!(en = allocate_unpacked_session(type)))
				return;
			session_data *d = get_data(en);
			d->version_number = unpack_int_value(en, INT_TYPE_VERSION_NUMBER);
			unpack_list_root(en, LIST_TYPE_FORCE, &d->roots[get_list_slot(LIST_TYPE_FORCE)]);
			unpack_clock_and_weather(en, d, SESSION_STREAM_BROWSE);
			// a glance carries no target weather nor acceleration: the session holds still
			d->target_weather_mode = d->weather_mode;
			d->time_of_day_acceleration = 1.0f;
			// Unlike a joined session, this one is not put on the update list.
			set_session_entity(en);
			break;
		}
		case PACK_MODE_UPDATE_ENTITY:
			unpack_clock_and_weather(en, get_data(en), SESSION_STREAM_UPDATE);
			// An update cut short does not count as seen.
			if (!get_unpack_buffer_overflow())
				countdown_seen = 1;
			break;
		default:
			break;
	}
}

}  // namespace

// Stays 0 after a join until the first whole update has arrived, so callers can tell a local time
// from the server's.
int get_session_countdown_seen(void)
{
	return countdown_seen;
}

namespace {

// ---- the session block of saved games ----

void pack_session_block(int pack_mode)
{
	// Other modes carry the session as an entity of its own, through pack_local_data. No type or
	// index is written here, since unpacking fills a session that already exists.
	if (pack_mode != PACK_MODE_SAVED_GAME || !session_entity)
		return;
	entity *en = session_entity;
	session_data *d = get_data(en);
	pack_int_value(en, INT_TYPE_VERSION_NUMBER, d->version_number);
	// Stops before the special effects, the last list. The reading loop has to cover the same
	// slots.
	for (int i = 0; i < NUM_SAVED_LISTS; i++)
		pack_list_root(en, session_list_types[i], &d->roots[i]);
	pack_clock_and_weather(en, d, SESSION_STREAM_FULL);
}

// Into the session the loader made; a world without one (no campaign) packed nothing.
void unpack_session_block(int pack_mode)
{
	// The same test as in packing, so a world without a session reads nothing either.
	if (pack_mode != PACK_MODE_SAVED_GAME || !session_entity)
		return;
	entity *en = session_entity;
	session_data *d = get_data(en);
	d->version_number = unpack_int_value(en, INT_TYPE_VERSION_NUMBER);
	for (int i = 0; i < NUM_SAVED_LISTS; i++)
		unpack_list_root(en, session_list_types[i], &d->roots[i]);
	unpack_clock_and_weather(en, d, SESSION_STREAM_FULL);
}

// Accepts children being linked and unlinked, and does nothing more.
int response_to_link_child(int, entity *, entity *, entity_argument_reader *)
{
	return 1;
}

}  // namespace

// Changes the pointer alone: the old session is not destroyed, and null is allowed. The weather
// and wind queries use the new one from the next call.
void set_session_entity(entity *session)
{
	session_entity = session;
}

void get_session_weather_at_position(const vec3d *position, int *mode, int *target_mode, float *fraction)
{
	// These stand when there is no session: dry, with no change under way.
	int m = WEATHERMODE_DRY, t = WEATHERMODE_DRY;
	float f = 0.0f;
	if (session_entity)
	{
		session_data *d = get_data(session_entity);
		// In the whole-map model the position plays no part.
		if (!d->local_weather_model)
		{
			m = d->weather_mode;
			t = d->target_weather_mode;
			f = d->weather_mode_transitional_status;
		}
		else if (d->weather_radius == 0.0f)
			f = 1.0f;
		else
		{
			// The cell is three rings, each about a third of the radius wide: dry to light rain
			// outermost, then light to heavy, then heavy. For r = 30000, a distance of 25000 gives
			// dry to light at 5000 / 9990, about 0.5, and 15000 gives light to heavy at 4980 /
			// 9990, also about 0.5. Within 9990 it is heavy.
			const float r = d->weather_radius, dist = get_approx_2d_range(position, &d->weather_position);
			if (dist >= r)
				f = 0.0f;
			else if (dist >= 0.666f * r)
			{
				t = WEATHERMODE_LIGHT_RAIN;
				f = (r - dist) / (0.333f * r);
			}
			else if (dist >= 0.333f * r)
			{
				m = WEATHERMODE_LIGHT_RAIN;
				t = WEATHERMODE_HEAVY_RAIN;
				f = (0.666f * r - dist) / (0.333f * r);
			}
			else
			{
				m = WEATHERMODE_HEAVY_RAIN;
				t = WEATHERMODE_HEAVY_RAIN;
			}
			// The thirds are rounded, so a fraction can pass 1 slightly: at 0.666 r the outer ring
			// gives 0.334 / 0.333. The clamp keeps users of the fraction within 0 to 1.
			f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
		}
	}
	// A caller may pass null for any result it does not want.
	if (mode)
		*mode = m;
	if (target_mode)
		*target_mode = t;
	if (fraction)
		*fraction = f;
}

int get_weather_mode_at_position(const vec3d *position)
{
	int mode, target;
	float fraction;
	get_session_weather_at_position(position, &mode, &target, &fraction);
	// Picks the nearer of the two modes, and an even split goes to the target.
	return fraction >= 0.5f ? target : mode;
}

void set_session_weather_mode(entity *session, int mode)
{
	session_data *d = get_data(session);
	d->weather_mode_transitional_status = 0.0f;
	d->weather_mode = mode;
	d->target_weather_mode = mode;
	// Fixes one weather over the whole map. With the local model left on, the next update would
	// replace these modes with those at the listener.
	d->local_weather_model = 0;
}

void randomise_session_weather(entity *session)
{
	session_data *d = get_data(session);
	d->local_weather_model = 1;
	float r1 = (float)get_random_value();
	int r2 = get_random_value();
	float r3 = (float)get_random_value(), r4 = (float)get_random_value(), r5 = (float)get_random_value();
	// Gives 5000 to 100000, the same limits breathe keeps the radius within.
	d->weather_radius = r1 / 32767.0f * 95000.0f + 5000.0f;
	d->weather_increasing = r2 & 1;
	d->weather_position = {minimum_map_x + r3 / 32767.0f * (maximum_map_x - minimum_map_x), 0.0f,
		minimum_map_z + r4 / 32767.0f * (maximum_map_z - minimum_map_z)};
	// A draw of 0 gives -PI and 32767 just under PI, so all headings can occur. Sine and cosine of
	// it then give the same speed whichever way the cell goes.
	float angle = (r5 - 16384.0f) / 16384.0f * PI;
	d->weather_velocity = {WEATHER_SPEED * std::sin(angle), 0.0f, WEATHER_SPEED * std::cos(angle)};
}

float get_wind_gust_factor(float gusting_value)
{
	// Eight samples make seven intervals. A phase of 0.5 gives 3.5, halfway between samples 3 and
	// 4, hence -0.25 + 0.3 * 0.5 = -0.1.
	float v = gusting_value * 7.0f;
	// The negated test turns a NaN into 0 as well. With the upper limit below, both indices stay
	// within the table's 0 to 7.
	if (!(v >= 0.0f))
		v = 0.0f;
	if (v > 7.0f)
		v = 7.0f;
	int i = (int)std::floor(v), j = (int)std::ceil(v);
	return gust_profile[i] + (gust_profile[j] - gust_profile[i]) * (v - (float)i);
}

// Returns the closeness to the wind cell, 0 at its edge and beyond and 1 at its middle. The speed,
// gusts included, goes only into velocity, which may be null.
float get_session_wind_velocity(const vec3d *position, vec3d *velocity)
{
	if (!session_entity)
	{
		if (velocity)
			*velocity = {0.0f, 0.0f, 0.0f};
		return 0.0f;
	}
	session_data *d = get_data(session_entity);
	const float r = d->wind_effect_radius;
	// Away from the cell the wind keeps its minimum speed and does not drop to 0.
	float factor = 0.0f, speed = d->wind_minimum_speed;
	if (r != 0.0f)
	{
		float dist = get_approx_2d_range(position, &d->wind_effect_position);
		if (dist < r)
		{
			// With a radius of 40000 and a distance of 10000 the factor is 0.75. Under the default
			// speeds that makes about 2.58 + 10.31 * 0.75 = 10.31.
			factor = (r - dist) / r;
			speed = d->wind_minimum_speed + (d->wind_maximum_speed - d->wind_minimum_speed) * factor;
		}
	}
	// Gusts change the speed and not the returned factor; a gust of -0.25 leaves three quarters of
	// the speed.
	speed *= 1.0f + get_wind_gust_factor(d->wind_gusting_value);
	if (velocity)
		*velocity = {speed * d->wind_direction_vector.x, 0.0f, speed * d->wind_direction_vector.z};
	return factor;
}

void create_session_ambient_sound_effects(entity *session)
{
	// silent until the weather at the listener sets their levels
	const struct
	{
		int sub_type, sample;
	} sounds[] = {{ENTITY_SUB_TYPE_EFFECT_SOUND_AMBIENT_LIGHT_RAIN, 90}, {ENTITY_SUB_TYPE_EFFECT_SOUND_AMBIENT_HEAVY_RAIN, 92},
		{ENTITY_SUB_TYPE_EFFECT_SOUND_AMBIENT_LIGHT_WIND, 89}, {ENTITY_SUB_TYPE_EFFECT_SOUND_AMBIENT_HEAVY_WIND, 91},
		{ENTITY_SUB_TYPE_EFFECT_SOUND_AMBIENT_SEA, 96}, {ENTITY_SUB_TYPE_EFFECT_SOUND_AMBIENT_JUNGLE, 95}};
	// The sounds are made as children of the session, and update_ambient_sound_levels looks for
	// them on its special effect list by sub-type. A new one needs a case in that switch, or its
	// level is never raised.
	for (const auto &s : sounds)
		create_local_sound_effect(-1, s.sub_type, session, SOUND_LOCALITY_ALL, nullptr, 0.0f, 1, 1, 1, &s.sample);
}

void overload_session_functions(void)
{
	const int t = ENTITY_TYPE_SESSION;
	// en->raw is read as a session_data throughout, so the size has to be known before a session
	// is allocated.
	set_entity_type_data_size(t, sizeof(session_data));
	fn_create_local_entity[t] = create_local;
	install_client_server_create_functions(t);
	fn_destroy_local_entity[t] = destroy_local;
	install_client_server_destroy_functions(t);
	install_family_functions(t, destroy_local_family, destroy_server_family);

	install_int_value_functions(t, {INT_TYPE_AUTO_ASSIGN_GUNSHIP, INT_TYPE_DAY, INT_TYPE_ELAPSED_DAYS, INT_TYPE_INFINITE_FUEL,
		INT_TYPE_INFINITE_WEAPONS, INT_TYPE_INVULNERABLE, INT_TYPE_LOCAL_WEATHER_MODEL, INT_TYPE_MONTH, INT_TYPE_SKIP_NIGHT_TIME,
		INT_TYPE_SUPPRESS_AI_FIRE, INT_TYPE_TARGET_WEATHER_MODE, INT_TYPE_VERSION_NUMBER, INT_TYPE_WEATHER_INCREASING,
		INT_TYPE_WEATHER_MODE, INT_TYPE_WIND_INCREASING, INT_TYPE_YEAR}, get_int, set_int);
	// A getter alone is installed, as set_int has no case for the segment.
	fn_get_local_entity_int_value[t][INT_TYPE_DAY_SEGMENT_TYPE] = get_int;

	// The getter is a template on the field lookup and this_file. A string literal cannot be a
	// template argument, so the file name needs an array of its own.
	install_float_value_functions(t, {FLOAT_TYPE_TOUR_OF_DUTY_TIME, FLOAT_TYPE_ELAPSED_TIME_OF_DAY, FLOAT_TYPE_LIGHTNING_TIMER,
		FLOAT_TYPE_TIME_OF_DAY, FLOAT_TYPE_TIME_OF_DAY_ACCELERATION, FLOAT_TYPE_WEATHER_RADIUS, FLOAT_TYPE_WEATHER_MODE_TRANSITIONAL_PERIOD,
		FLOAT_TYPE_WEATHER_MODE_TRANSITIONAL_STATUS, FLOAT_TYPE_WIND_EFFECT_RADIUS, FLOAT_TYPE_WIND_GUSTING_VALUE,
		FLOAT_TYPE_WIND_MINIMUM_SPEED, FLOAT_TYPE_WIND_MAXIMUM_SPEED}, get_float_field_value<session_data, get_float_field, this_file>, set_float);

	const int vec3d_types[] = {VEC3D_TYPE_WEATHER_POSITION, VEC3D_TYPE_WEATHER_VELOCITY, VEC3D_TYPE_WIND_DIRECTION_VECTOR,
		VEC3D_TYPE_WIND_EFFECT_POSITION, VEC3D_TYPE_WIND_EFFECT_VELOCITY};
	for (int i : vec3d_types)
	{
		fn_get_local_entity_vec3d[t][i] = get_vec3d;
		fn_get_local_entity_vec3d_ptr[t][i] = get_vec3d_ptr;
		fn_set_local_entity_vec3d[t][i] = set_vec3d;
		install_client_server_vec3d(t, i);
	}

	// One pair of accessors serves all the lists, since they find the slot from the list type.
	for (int list_type : session_list_types)
	{
		fn_get_local_entity_first_child[t][list_type] = get_first_child;
		fn_set_local_entity_first_child[t][list_type] = set_first_child;
	}
	install_list_link<session_data, &session_data::update_link>(t, LIST_TYPE_UPDATE);

	fn_pack_local_entity_data[t] = pack_local_data;
	fn_unpack_local_entity_data[t] = unpack_local_data;
	// The communications model picks between the two updates, so a machine runs either the one
	// that sends or the one that does not.
	fn_update_client_server_entity[t][COMMS_MODEL_SERVER] = update_server;
	fn_update_client_server_entity[t][COMMS_MODEL_CLIENT] = update_client;
	set_session_block_functions(SESSION_BLOCK_SESSION, pack_session_block, unpack_session_block);
	// The same bound that sanitise_received_calendar applies, here for modes received as single
	// attribute values rather than in a stream.
	set_received_int_value_limit(INT_TYPE_WEATHER_MODE, WEATHERMODE_LAST);
	set_received_int_value_limit(INT_TYPE_TARGET_WEATHER_MODE, WEATHERMODE_LAST);
}

void overload_session_message_responses(void)
{
	// Linking and unlinking share one response, as the session keeps nothing that depends on its
	// children.
	fn_notify_local_entity[ENTITY_TYPE_SESSION][LINK_CHILD] = response_to_link_child;
	fn_notify_local_entity[ENTITY_TYPE_SESSION][UNLINK_CHILD] = response_to_link_child;
}
