// Decoy release against incoming weapons and the speech reactions to hits, kills,
// targeting and border crossings.

#include "engine/system/timing.h"
#include "source/entity/special/effect/soundeff/speech.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/global/game_state.h"
#include "source/global_options.h"

namespace {

// Every side uses the first count[side] records of its table; side 0 has none.
struct speech_variant_table
{
	// The sides share one array and differ just in how much of it they use, so a record meant for
	// side 1 alone has to stand behind the ones side 2 uses.
	const speech_message_variant *records;
	int count[3];
	// Variant last used by each side. choose_variant reads it, and the play calls get its address,
	// so it has to outlive a single reaction.
	int last[3];
};

const speech_message_variant player_kill_records[] = {{14, 7, 100, 1}, {16, 7, 100, 1}, {18, 7, 100, 1}, {22, 7, 20, 0}, {111, 7, 40, 0}, {122, 7, 20, 0},
	{125, 7, 10, 0}};
const speech_message_variant ai_kill_records[] = {{7, 5, 60, 0}, {8, 5, 100, 0}, {9, 5, 100, 1}, {10, 5, 100, 1}, {14, 5, 40, 0}, {76, 7, 10, 0}, {14, 7, 80, 1},
	{16, 7, 80, 1}, {18, 7, 80, 1}, {22, 7, 10, 0}, {111, 7, 40, 0}, {122, 7, 10, 0}, {125, 7, 10, 0}};
const speech_message_variant player_hit_records[] = {{109, 7, 10, 0}, {116, 7, 20, 0}, {119, 7, 20, 0}, {1, 7, 100, 0}, {4, 7, 10, 0}, {134, 7, 20, 0}};
const speech_message_variant ai_hit_records[] = {{16, 5, 20, 1}, {17, 5, 10, 0}, {23, 5, 40, 2}, {109, 7, 10, 0}, {116, 7, 20, 1}, {119, 7, 10, 0}, {1, 7, 100, 2},
	{4, 7, 10, 1}, {134, 7, 60, 0}};
const speech_message_variant player_attack_records[] = {{17, 7, 100, 0}, {20, 7, 100, 0}, {22, 7, 8, 0}, {23, 7, 10, 0}, {25, 7, 5, 0}, {114, 7, 15, 0},
	{120, 7, 5, 0}, {121, 7, 15, 0}, {122, 7, 10, 0}};
const speech_message_variant ai_attack_records[] = {{17, 7, 100, 1}, {20, 7, 100, 1}, {22, 7, 8, 1}, {23, 7, 10, 1}, {25, 7, 5, 0}, {114, 7, 10, 0}, {120, 7, 5, 0},
	{121, 7, 15, 0}, {122, 7, 10, 0}};
const speech_message_variant targeting_warning_records[] = {{128, 7, 20, 0}, {130, 7, 30, 0}, {131, 7, 20, 0}, {132, 7, 10, 0}, {133, 7, 10, 0}};
const speech_message_variant border_records[] = {{128, 7, 30, 0}, {130, 7, 30, 0}, {126, 7, 15, 0}};

// The counts are kept by hand and must not exceed the length of the array, because choose_variant
// checks an index against the count and not against the array.
speech_variant_table player_kill = {player_kill_records, {0, 7, 7}, {}};
// Side 2 stops after ten records, so the last three, which begin with 111, 122 and 125, are for
// side 1 alone.
speech_variant_table ai_kill = {ai_kill_records, {0, 13, 10}, {}};
speech_variant_table player_hit = {player_hit_records, {0, 6, 6}, {}};
speech_variant_table ai_hit = {ai_hit_records, {0, 9, 8}, {}};
speech_variant_table player_attack = {player_attack_records, {0, 9, 9}, {}};
// Side 2 uses the first five records, up to the one that begins with 25. The four behind it are
// for side 1.
speech_variant_table ai_attack = {ai_attack_records, {0, 9, 5}, {}};
speech_variant_table targeting_warning = {targeting_warning_records, {0, 5, 5}, {}};
speech_variant_table border = {border_records, {0, 3, 3}, {}};

enum
{
	ORIGINATOR_PLAYER = 1,
	ORIGINATOR_AI = 2,
};

// The record for the side, or none for a side without records.
const speech_message_variant *choose_variant(speech_variant_table *table, int side, int *variant)
{
	// The range test comes first because side indexes arrays of three. On this path variant stays
	// unset, so callers must test the returned pointer before they use it.
	if (side < 0 || side > 2 || table->count[side] == 0)
		return nullptr;
	*variant = get_speech_message_variant(table->records, table->count[side], table->last[side]);
	// An index outside the side's share falls back to the first record, which exists because the
	// count is not zero here.
	if (*variant < 0 || *variant >= table->count[side])
		*variant = 0;
	return &table->records[*variant];
}

// Common path of the radio reactions: picks a record for the side, then plays it. The side is a
// parameter of its own, so a caller can name it without asking the speaker.
void play_side_variant(entity *speaker, speech_variant_table *table, int side, int originator, int category, float category_silence,
	int use_callsign)
{
	int variant;
	const speech_message_variant *v = choose_variant(table, side, &variant);
	if (!v)
		return;
	// The record's callsign mode is consulted just when the caller wants a callsign; otherwise the
	// flag is 0.
	const int callsign = use_callsign ? get_speech_callsign_flag(v->callsign_mode) : 0;
	// The address passed last is the slot that choose_variant reads for this side the next time.
	play_member_radio_speech(speaker, side, originator, -1.0f, category, category_silence, callsign, v->phrase_group, v->phrase, variant,
		&table->last[side]);
}

void play_radio_variant(entity *speaker, speech_variant_table *table, int originator, int category, float category_silence, int use_callsign)
{
	play_side_variant(speaker, table, get_local_entity_int_value(speaker, INT_TYPE_SIDE), originator, category, category_silence, use_callsign);
}

// Counterpart of play_side_variant for messages to the player. It sends a fixed 7 where the radio
// path sends the record's phrase group, and it uses no callsign.
void play_player_variant(entity *speaker, speech_variant_table *table, int category, float category_silence)
{
	const int side = get_local_entity_int_value(speaker, INT_TYPE_SIDE);
	int variant;
	const speech_message_variant *v = choose_variant(table, side, &variant);
	if (v)
		play_player_speech_message(speaker, ORIGINATOR_PLAYER, -1.0f, category, category_silence, 7, v->phrase, variant, &table->last[side]);
}

// Accepts a null entity and answers 0 for it, so callers need no test of their own.
int get_player(entity *en)
{
	return en ? get_local_entity_int_value(en, INT_TYPE_PLAYER) : 0;
}

int get_even_odds_phrase(int a, int b)
{
	return (get_random_value() & 1) ? b : a;
}

void play_friendly_fire_message(entity *attacker)
{
	// The two phrases come from no variant table, so the variant is -1 and there is no slot to
	// remember it in.
	play_player_speech_message(attacker, ORIGINATOR_PLAYER, -1.0f, 19, 8.0f, 7, get_even_odds_phrase(73, 74), -1, nullptr);
}

// Friendly fire is told as such except in the game types where every aircraft is fair game.
int get_friendly_fire(entity *victim, entity *attacker)
{
	return get_local_entity_int_value(victim, INT_TYPE_SIDE) == get_local_entity_int_value(attacker, INT_TYPE_SIDE) &&
		   gametype != GAME_TYPE_NO_MENU_ENTRY && gametype != GAME_TYPE_SPECIAL;
}

// A reaction ends before it begins without both parties, or at a hit on its own side,
// which only a player who fired on a friend is told of.
int get_reaction_ended_by_friendly_fire(entity *victim, entity *attacker)
{
	// A result of 1 tells the caller to stop. With a party missing it does so without a message.
	if (!victim || !attacker)
		return 1;
	if (!get_friendly_fire(victim, attacker))
		return 0;
	// A player whose own weapon hit himself gets no message, and neither does a computer-flown
	// attacker.
	if (get_player(attacker) && attacker != victim)
		play_friendly_fire_message(attacker);
	return 1;
}

}  // namespace

// Estimates the time to impact as range divided by the weapon's own speed, ignoring how the
// aircraft moves. At speed 300 a weapon 1500 away gives 5 seconds and is due; at 4500 it gives 15
// and is not.
int get_decoy_release_due(entity *en, entity *weapon)
{
	// The speed is held at 1 or more, so a weapon that stands still cannot cause a division by
	// zero.
	float velocity = get_local_entity_float_value(weapon, FLOAT_TYPE_VELOCITY);
	if (velocity < 1.0f)
		velocity = 1.0f;
	return get_approx_3d_range(get_local_entity_vec3d_ptr(en, VEC3D_TYPE_POSITION), get_local_entity_vec3d_ptr(weapon, VEC3D_TYPE_POSITION)) / velocity < 10.0f;
}

// Works in rounds set by the release timer. A round looks through whatever has this aircraft as
// its target and answers guided weapons that are close enough with the matching decoy, at most one
// chaff and one flare.
void update_aircraft_decoy_release(entity *en)
{
	aircraft *raw = get_aircraft_data(en);
	raw->decoy_release_timer -= delta_time;
	if (raw->decoy_release_timer >= 0.0f)
		return;
	// The timer is set again before the tests below, so an aircraft that fails one of them also
	// waits out the next interval. With random values from 0 to 32767 that is 2 to 3 seconds.
	raw->decoy_release_timer = (float)get_random_value() / 32767.0f + 2.0f;

	entity *gunship = entity_comms_game.get_gunship_entity ? entity_comms_game.get_gunship_entity() : nullptr;
	// The gunship releases here just in automatic mode, whatever its player value. Another
	// aircraft is left alone when a player flies it.
	if (en == gunship ? !global_options.automatic_mode : get_player(en) != 0)
		return;
	// target_root heads the list of entities that target this aircraft. When it is empty there is
	// nothing to answer.
	if (!get_local_entity_int_value(en, INT_TYPE_AIRBORNE_AIRCRAFT) || !raw->mob.target_root.first_child)
		return;
	const int chaff = check_weapon_available(en, AIRCRAFT_WEAPON_CHAFF);
	const int flare = check_weapon_available(en, AIRCRAFT_WEAPON_FLARE);
	if (!chaff && !flare)
		return;
	// These flags limit a round to one release of each type, and the loop ends early once both are
	// set. When one type is not available, the list is walked to its end.
	int chaff_launched = 0, flare_launched = 0;
	for (entity *weapon = raw->mob.target_root.first_child; weapon && !(chaff_launched && flare_launched);
		 weapon = get_local_entity_child_succ(weapon, LIST_TYPE_TARGET))
	{
		// The list can hold other things than weapons, and a weapon without guidance gets no
		// decoy.
		if (get_local_entity_type(weapon) != ENTITY_TYPE_WEAPON || !get_local_entity_int_value(weapon, INT_TYPE_WEAPON_GUIDANCE_TYPE))
			continue;
		const int decoy = get_decoy_type_for_weapon(weapon);
		int *launched;
		if (decoy == AIRCRAFT_WEAPON_CHAFF && chaff)
			launched = &chaff_launched;
		else if (decoy == AIRCRAFT_WEAPON_FLARE && flare)
			launched = &flare_launched;
		else
			continue;
		// A weapon still too far off does not use up the round's release; a later one in the list
		// that is due can still trigger it.
		if (*launched || !get_decoy_release_due(en, weapon))
			continue;
		launch_weapon(en, decoy);
		*launched = 1;
	}
}

// The victim speaks first, then the attacker. A hit that leaves the victim in a damage band other
// than 0 is treated as a kill and takes the other path instead.
void react_to_aircraft_hit(entity *victim, entity *attacker)
{
	if (get_reaction_ended_by_friendly_fire(victim, attacker))
		return;
	const int side = get_local_entity_int_value(victim, INT_TYPE_SIDE);
	// The band is not 0 once less than 25 percent of the initial damage level remains, so 24 of
	// 100 already counts as a kill here.
	if (get_aircraft_damage_band(victim) != 0)
	{
		if (!get_player(victim))
			play_member_radio_speech(victim, side, ORIGINATOR_AI, -1.0f, 16, -1.0f, 0, 5, get_even_odds_phrase(15, 21), 0, nullptr);
		// This repeats the friendly-fire test, but a friendly hit has already returned above, so
		// the message to the attacker cannot be played twice.
		react_to_aircraft_destroyed(victim, attacker);
		return;
	}
	if (get_player(victim))
		play_radio_variant(victim, &player_hit, ORIGINATOR_PLAYER, 27, 16.0f, 0);
	else
		play_radio_variant(victim, &ai_hit, ORIGINATOR_AI, 16, 16.0f, 1);
	// The attacker comments on the hit just when it is an aircraft; a ground unit stays silent.
	if (get_local_entity_int_value(attacker, INT_TYPE_IDENTIFY_AIRCRAFT))
	{
		if (get_player(attacker))
			play_radio_variant(attacker, &player_attack, ORIGINATOR_PLAYER, 19, 15.0f, 0);
		else
			play_radio_variant(attacker, &ai_attack, ORIGINATOR_AI, 7, 16.0f, 1);
	}
}

// Lets the attacker claim the kill; the victim says nothing here. It can be entered directly or
// from react_to_aircraft_hit, so it makes the party and friendly-fire tests itself.
void react_to_aircraft_destroyed(entity *victim, entity *attacker)
{
	if (get_reaction_ended_by_friendly_fire(victim, attacker))
		return;
	if (!get_local_entity_int_value(attacker, INT_TYPE_IDENTIFY_AIRCRAFT))
		return;
	if (get_player(attacker))
		play_radio_variant(attacker, &player_kill, ORIGINATOR_PLAYER, 22, -1.0f, 0);
	else
		play_radio_variant(attacker, &ai_kill, ORIGINATOR_AI, 9, -1.0f, 1);
}

// The target is the one who hears the warning, and en is the aircraft that aims at it. It needs a
// player as target, on another side than en.
void warn_player_of_targeting_aircraft(entity *target, entity *en)
{
	if (!target || get_local_entity_int_value(target, INT_TYPE_SIDE) == get_local_entity_int_value(en, INT_TYPE_SIDE) || !get_player(target))
		return;
	// At a radar altitude of 18 or lower the player gets no warning.
	if (get_local_entity_float_value(target, FLOAT_TYPE_RADAR_ALTITUDE) > 18.0f)
		play_player_variant(target, &targeting_warning, 26, 30.0f);
}

// Compares the new sector with the aircraft's own side and ignores the sector it left. Going from
// one foreign sector to the next therefore asks for the message again.
void announce_aircraft_sector_side_change(entity *en, entity *, entity *new_sector)
{
	if (new_sector && get_local_entity_int_value(en, INT_TYPE_SIDE) != get_local_entity_int_value(new_sector, INT_TYPE_SIDE) && get_player(en))
		play_player_variant(en, &border, 20, -1.0f);
}

// The tables are globals, so remembered variants stay until this runs. A new table must be added
// to the list here, or its memory is not cleared.
void reset_aircraft_speech_variants(void)
{
	for (speech_variant_table *table : {&player_kill, &ai_kill, &player_hit, &ai_hit, &player_attack, &ai_attack, &targeting_warning, &border})
		for (int &last : table->last)
			last = 0;
}

// Opens three of the private tables to other code by number: 1 is ai_hit, 2 player_kill and 3
// ai_kill. An unknown number or side plays nothing.
void play_member_radio_speech_variant(entity *speaker, int side, int originator, int category, float category_silence, int use_callsign,
	int variant_table)
{
	// The empty slot 0 makes the numbers start at 1. The range test below keeps it from being
	// used.
	speech_variant_table *tables[] = {nullptr, &ai_hit, &player_kill, &ai_kill};
	if (variant_table < 1 || variant_table > 3 || side < 0 || side > 2)
		return;
	play_side_variant(speaker, tables[variant_table], side, originator, category, category_silence, use_callsign);
}
