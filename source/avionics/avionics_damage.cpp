/*
 * Keeps a damage word for each gunship type and passes damage, repair and reload events to the
 * layer of the type whose avionics are running. At the start of a flight
 * initialise_avionics_damage copies the word from the gunship entity into the type's global, which
 * is then the working copy. Repairs and the end of the flight write it back. Events for a
 * helicopter that is not this machine's gunship are sent out as a message or ignored.
 */
#include "source/avionics/avionics_damage.h"

#include "source/avionics/avionics.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/entity.h"
#include "source/global_options.h"

std::uint32_t falxon_avionics_damage;
std::uint32_t drask_avionics_damage;
int fire_extinguisher_used;

namespace
{
// The kept word into the gunship, so that the next flight of it starts with it.
void store_damage_word(entity *gunship)
{
	// A type without a word, or a missing gunship, leaves the entity as it was.
	if (const std::uint32_t *word = get_avionics_damage_word(avionics_gunship_type); word && gunship)
		set_local_entity_int_value(gunship, INT_TYPE_HELICOPTER_DAMAGE_FLAGS, (int)*word);
}

// By the gunship whose avionics were started, not the options' type, which a client
// can change for a gunship whose avionics never started.
const gunship_avionics_layer *get_flying_layer(void)
{
	return avionics_initialised ? get_gunship_avionics_layer(avionics_gunship_type) : nullptr;
}
}

std::uint32_t *get_avionics_damage_word(int gunship_type)
{
	switch (gunship_type)
	{
		case GUNSHIP_TYPE_FALXON: return &falxon_avionics_damage;
		case GUNSHIP_TYPE_DRASK: return &drask_avionics_damage;
		default: return nullptr;
	}
}

// A helicopter without a player is ignored. The words here describe this machine's own gunship
// alone, so the level for another player's helicopter goes out as a message instead of being
// applied here.
void damage_gunship_avionics(entity *helicopter, int damage_level)
{
	if (!helicopter || !get_local_entity_int_value(helicopter, INT_TYPE_PLAYER) || !get_gunship_avionics_layer(global_options.gunship_type))
		return;
	if (helicopter == get_gunship_entity())
		damage_local_gunship_avionics(damage_level);
	else
		transmit_entity_comms_message(ENTITY_COMMS_DAMAGE_PLAYER_AVIONICS, helicopter, damage_level);
}

void damage_local_gunship_avionics(int damage_level)
{
	if (const gunship_avionics_layer *layer = get_flying_layer())
		layer->damage(damage_level);
}

void initialise_avionics_damage(void)
{
	// Reset ahead of the early return, so the extinguisher is ready even when there is no gunship
	// or word to load.
	fire_extinguisher_used = 0;
	entity *gunship = get_gunship_entity();
	std::uint32_t *word = get_avionics_damage_word(avionics_gunship_type);
	if (!gunship || !word)
		return;
	*word = (std::uint32_t)get_local_entity_int_value(gunship, INT_TYPE_HELICOPTER_DAMAGE_FLAGS);
	// Has to follow the copy above, so that the stations are set from this flight's word and not
	// from what the global held before.
	get_gunship_avionics_layer(avionics_gunship_type)->update_weapon_station_damage();
}

void deinitialise_avionics_damage(void)
{
	store_damage_word(get_gunship_entity());
}

void repair_gunship_avionics(entity *en)
{
	const gunship_avionics_layer *layer = get_flying_layer();
	if (!layer || !en || en != get_gunship_entity())
		return;
	layer->repair();
	// Without this the entity would keep the failures the repair has just removed, and the next
	// start would load them again.
	store_damage_word(en);
}

void partially_repair_gunship_avionics(entity *en)
{
	const gunship_avionics_layer *layer = get_flying_layer();
	if (!layer || !en || en != get_gunship_entity())
		return;
	layer->partially_repair();
	store_damage_word(en);
}

void notify_gunship_weapons_reloaded(entity *en)
{
	const gunship_avionics_layer *layer = get_flying_layer();
	if (!layer || !en || en != get_gunship_entity())
		return;
	// The bits go before the layer is told, since its handler may set the stations from the word.
	// A Falxon word of 0x81000 becomes 0x1000: the station bit is cleared and the comms failure
	// stays.
	if (avionics_gunship_type == GUNSHIP_TYPE_FALXON)
		falxon_avionics_damage &= ~FALXON_AVIONICS_DAMAGE_WEAPON_STATIONS;
	else
		drask_avionics_damage &= ~DRASK_AVIONICS_DAMAGE_WEAPON_STATIONS;
	layer->weapons_reloaded();
}

void show_gunship_dynamics_damage(int damage)
{
	if (const gunship_avionics_layer *layer = get_flying_layer())
		layer->show_dynamics_damage(damage);
}

// Gives 1 while the comms bit is clear, so a Drask word of 0x800 gives 0. A gunship type without a
// word counts as having no comms.
int check_gunship_comms_working(void)
{
	switch (global_options.gunship_type)
	{
		case GUNSHIP_TYPE_FALXON: return !(falxon_avionics_damage & FALXON_AVIONICS_DAMAGE_COMMS);
		case GUNSHIP_TYPE_DRASK: return !(drask_avionics_damage & DRASK_AVIONICS_DAMAGE_COMMS);
		default: return 0;
	}
}

void clear_fire_extinguisher_used(void)
{
	fire_extinguisher_used = 0;
}
