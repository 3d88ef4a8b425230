#pragma once
// The sound tests' world: the weapons' world with the mobile world's stand-in session,
// sound channels on the mixer alone, a few samples of the tests' own, both sound
// options on, the player on the blue side and a listener facing north.

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/platform/audio.h"
#include "engine/sound/sound_channels.h"
#include "engine/sound/sound_samples.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/entity.h"
#include "source/global_options.h"
#include "tests/mobile/mobile_world.h"
#include "tests/weapon/weapon_world.h"

inline constexpr float FRAME = 1.0f / 30.0f;

// The samples of the tests: rate 11025, 8-bit, a constant level.
enum
{
	RANGED_SAMPLE = 1,   // 1 s, volume 200, heard to 2000 m
	LONG_SAMPLE = 2,     // 2 s, volume 255, heard at any range
	SHORT_SAMPLE = 3,    // 1 s, volume 255, heard at any range
	SILENT_SAMPLE = 4,   // no recording
	SAMPLE_RATE = 11025,
};

// The player's gunship as the entity system is told it, and what was transmitted.
inline entity *test_gunship;

inline entity *get_test_gunship(void)
{
	return test_gunship;
}

struct transmission
{
	int message;
	entity *en;
	std::vector<int> samples;   // of a sound effect's creation
};

inline std::vector<transmission> transmitted;

inline void log_transmission(int message, entity *en, entity_argument_reader *fields)
{
	transmission t = {message, en, {}};
	if (message == ENTITY_COMMS_CREATE_SOUND_EFFECT)
	{
		read_entity_argument_int(fields);   // index
		read_entity_argument_int(fields);   // sub type
		read_entity_argument_entity(fields);
		read_entity_argument_int(fields);   // locality
		read_entity_argument_pointer(fields);
		read_entity_argument_float(fields);
		read_entity_argument_int(fields);
		read_entity_argument_int(fields);
		const int count = read_entity_argument_int(fields);
		const int *samples = static_cast<const int *>(read_entity_argument_pointer(fields));
		t.samples.assign(samples, samples + count);
	}
	transmitted.push_back(t);
}

struct SoundEffectTest : weapon_world_fixture
{
	std::uint32_t saved_option_flags = 0;
	int saved_player_side = 0;

	void SetUp() override
	{
		weapon_world_fixture::SetUp();
		platform_set_audio_without_device(true);
		ASSERT_EQ(initialise_sound_channels(), 1);
		allocate_sound_samples(8);
		std::memset(sound_sample_info, 0, sizeof(sound_sample_info));
		make_sample(RANGED_SAMPLE, SAMPLE_RATE, 200, 2000.0f);
		make_sample(LONG_SAMPLE, 2 * SAMPLE_RATE, 255, 0.0f);
		make_sample(SHORT_SAMPLE, SAMPLE_RATE, 255, 0.0f);
		saved_option_flags = global_options.option_flags;
		saved_player_side = global_options.player_side;
		global_options.option_flags |= GLOBAL_OPTION_SOUND_EFFECTS | GLOBAL_OPTION_SPEECH;
		global_options.player_side = SIDE_BLUE_FORCE;
		test_gunship = nullptr;
		entity_comms_game.get_gunship_entity = get_test_gunship;
		transmitted.clear();
		listen_from({0.0f, 0.0f, 0.0f});
		// the mobile world's stand-in session
		session_entity = create_local_entity(BAG_SESSION, -1, ENTITY_ATTR_END);
		ASSERT_NE(session_entity, nullptr);
	}

	void TearDown() override
	{
		entity_comms_game.get_gunship_entity = nullptr;
		set_entity_comms_packer(nullptr);
		global_options.option_flags = saved_option_flags;
		global_options.player_side = saved_player_side;
		weapon_world_fixture::TearDown();
		session_entity = nullptr;
		destroy_all_sound_channels();
		free_sound_samples();
		std::memset(sound_sample_info, 0, sizeof(sound_sample_info));
		deinitialise_sound_system();
		platform_set_audio_without_device(false);
	}

	static void make_sample(int index, int size, int volume, float range)
	{
		create_sound_sample(index, SOUND_SAMPLE_TYPE_8BIT_MONO, SAMPLE_RATE, size);
		std::memset(lock_sound_sample(index), 0xc0, (std::size_t)size);
		unlock_sound_sample(index);
		sound_sample_info[index] = {"test.pcm", SAMPLE_RATE, size, volume, range};
	}

	// A listener facing north (+z), its right along +x.
	viewpoint listener = {};
	void listen_from(const vec3d &position)
	{
		listener = {};
		listener.position = position;
		listener.attitude[0][0] = listener.attitude[1][1] = listener.attitude[2][2] = 1.0f;
		set_sound_effect_listener(&listener);
	}

	// What the sound pass does for one sound: its parent's distance from the listener.
	void hear(entity *sound)
	{
		entity *parent = get_local_entity_parent(sound, LIST_TYPE_SPECIAL_EFFECT);
		float distance = 0.0f;
		if (parent && parent != session_entity)
		{
			vec3d position;
			get_local_entity_vec3d(parent, VEC3D_TYPE_POSITION, &position);
			distance = get_approx_3d_range(&listener.position, &position);
		}
		update_local_entity_sound_effect(sound, &listener.position, distance);
	}

	static sound_channel *channel_of(entity *sound)
	{
		return static_cast<sound_channel *>(get_local_entity_ptr_value(sound, PTR_TYPE_SOUND_EFFECT_DATA));
	}

	static entity *make_sound(entity *parent, int sub_type, int sample, int looping, float amplification = 1.0f, int valid = 1)
	{
		return create_local_sound_effect(-1, sub_type, parent, SOUND_LOCALITY_ALL, nullptr, amplification, valid, looping, 1, &sample);
	}

	void run(float seconds)
	{
		run_frames((int)std::lround(seconds / FRAME));
	}

	void run_frames(int n)
	{
		for (int i = 0; i < n; i++)
			update_weapon_world(FRAME);
	}

	static int count_sounds(void)
	{
		int n = 0;
		for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
			n += get_local_entity_type(en) == ENTITY_TYPE_SOUND_EFFECT;
		return n;
	}
};

