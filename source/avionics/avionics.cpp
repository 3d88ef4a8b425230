/*
 * Starts, updates and stops the avionics of the player's gunship, doing the shared work itself and
 * handing the rest to a table of functions chosen by gunship type. install_avionics publishes the
 * entry points so that lower modules can reach them. initialise_avionics records the type and sets
 * the running flag; update and tear-down go by those two and do nothing while the flag is clear.
 * In each of the three, shared target work comes before the type's own function.
 */
#include "source/avionics/avionics.h"

#include "engine/input/events.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/drask/drask_damage.h"
#include "source/avionics/drask/drask_ekran.h"
#include "source/avionics/drask/drask_eo.h"
#include "source/avionics/drask/drask_hms.h"
#include "source/avionics/drask/drask_hud.h"
#include "source/avionics/drask/drask_keys.h"
#include "source/avionics/drask/drask_lamps.h"
#include "source/avionics/drask/drask_mfd.h"
#include "source/avionics/drask/drask_target_acquisition.h"
#include "source/avionics/drask/drask_weapons.h"
#include "source/avionics/falxon/falxon_hud.h"
#include "source/avionics/falxon/falxon_keys.h"
#include "source/avionics/falxon/falxon_mfd.h"
#include "source/avionics/falxon/falxon_target_acquisition.h"
#include "source/avionics/falxon/falxon_damage.h"
#include "source/avionics/falxon/falxon_eo.h"
#include "source/avionics/falxon/falxon_lamps.h"
#include "source/avionics/falxon/falxon_upfront.h"
#include "source/avionics/falxon/falxon_weapons.h"
#include "source/avionics/helmet_sight.h"
#include "source/avionics/hud_state.h"
#include "source/avionics/targets.h"
#include "source/avionics/weapons.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/entity.h"
#include "source/global/avionics_access.h"
#include "source/global_options.h"

// Indexed by gunship type, with the name of the count itself last. A new type needs its name
// inserted in enumerator order, ahead of that last entry.
const char *avionics_gunship_type_names[NUM_AVIONICS_GUNSHIP_TYPES + 1] = {"GUNSHIP_TYPE_FALXON", "GUNSHIP_TYPE_DRASK", "NUM_AVIONICS_GUNSHIP_TYPES"};

int avionics_gunship_type;
int avionics_initialised;

namespace
{
// ---- the Falxon's own avionics ----

void initialise_falxon(void)
{
	// Reached through the layer table from initialise_avionics, once the shared damage, HUD state,
	// weapons and targets are set up.
	initialise_falxon_hud();
	initialise_falxon_mfds();
	initialise_falxon_weapon_firing();
	initialise_falxon_upfront_display();
	initialise_falxon_target_acquisition();
	initialise_falxon_master_caution();
	initialise_falxon_threat_warning();
}

void deinitialise_falxon(void)
{
	// By the time this runs the key sets have been removed and the shared damage and targets torn
	// down, so nothing called here may depend on them.
	deinitialise_falxon_hud();
	deinitialise_falxon_mfds();
	deinitialise_falxon_upfront_display();
	deinitialise_falxon_target_acquisition();
	deinitialise_falxon_master_caution();
	deinitialise_falxon_threat_warning();
}

void update_falxon(void)
{
	update_falxon_target_acquisition();
	update_falxon_weapon_firing();
	update_falxon_lamps();
	update_falxon_threat_warning();
	update_falxon_upfront_clock_and_fuel();
}

void draw_falxon_hud_overlay(void)
{
	draw_falxon_hud();
}

// ---- the Drask's own avionics ----

void initialise_drask(void)
{
	initialise_drask_hud();
	initialise_drask_mfd();
	initialise_drask_ekran();
	initialise_drask_target_acquisition();
	initialise_drask_lamps();
	initialise_drask_weapon_tones();
}

void deinitialise_drask(void)
{
	deinitialise_drask_hud();
	deinitialise_drask_mfd();
	deinitialise_drask_ekran();
	deinitialise_drask_target_acquisition();
	deinitialise_drask_lamps();
	deinitialise_drask_weapon_tones();
}

void update_drask(void)
{
	update_drask_target_acquisition();
	update_drask_weapon_firing();
	update_drask_lamps();
	update_drask_threat_tones();
	update_drask_ekran();
}

void draw_drask_hud_overlay(void)
{
	// The layer has one slot for the overlay, so the HUD and the helmet sight are drawn from a
	// single call, the HUD first.
	draw_drask_hud(1);
	draw_drask_hms();
}

// Rows follow avionics_gunship_types and entries follow the field order of gunship_avionics_layer.
// Many of the fields have the same function type, so two swapped entries would still compile and
// call the wrong function.
const gunship_avionics_layer own_layers[NUM_AVIONICS_GUNSHIP_TYPES] = {
	{initialise_falxon, deinitialise_falxon, update_falxon, set_falxon_avionics_events, damage_falxon_avionics, repair_falxon_avionics,
		partially_repair_falxon_avionics, show_falxon_dynamics_damage, reset_falxon_weapon_stations_after_reload, update_falxon_weapon_station_damage,
		get_falxon_eo_viewpoint, draw_falxon_hud_overlay},
	{initialise_drask, deinitialise_drask, update_drask, set_drask_avionics_events, damage_drask_avionics, repair_drask_avionics,
		partially_repair_drask_avionics, show_drask_dynamics_damage, reset_drask_weapon_stations_after_reload, update_drask_weapon_station_damage,
		get_drask_eo_viewpoint, draw_drask_hud_overlay},
};

// The table that is dispatched from. set_gunship_avionics_layer overwrites its entries, while
// own_layers stays constant so that the originals can be put back.
gunship_avionics_layer layers[NUM_AVIONICS_GUNSHIP_TYPES] = {own_layers[0], own_layers[1]};   // not a hook: dispatch

int get_fire_held(void)
{
	return fire_held;
}

// By the gunship whose avionics were started.
void animate_gunship_eo_turret(object_3d_instance *instance)
{
	// Goes by the recorded type and not through the layer table, so a replaced layer does not
	// change which turret animation runs.
	if (!avionics_initialised || !instance)
		return;
	switch (avionics_gunship_type)
	{
		case GUNSHIP_TYPE_FALXON:
		{
			// Both angles are fetched together, but the Falxon's turret takes just the heading.
			float heading, pitch;
			get_pilot_head_angles(&heading, &pitch);
			animate_falxon_eo_turret(instance, heading);
			break;
		}
		case GUNSHIP_TYPE_DRASK: animate_drask_eo_turret(instance); break;
		default: break;
	}
}
}

const gunship_avionics_layer *get_gunship_avionics_layer(int gunship_type)
{
	if (gunship_type < 0 || gunship_type >= NUM_AVIONICS_GUNSHIP_TYPES)
		return nullptr;
	// Points into the live table, so a pointer kept by a caller shows any layer set later.
	return &layers[gunship_type];
}

void set_gunship_avionics_layer(int gunship_type, const gunship_avionics_layer *layer)
{
	if (gunship_type < 0 || gunship_type >= NUM_AVIONICS_GUNSHIP_TYPES)
		return;
	// The layer is copied, so the caller's struct need not outlive the call. Tear-down looks the
	// layer up again: if it is replaced while the avionics run, the new layer's set_events and
	// deinitialise are used, not those that were started.
	layers[gunship_type] = layer ? *layer : own_layers[gunship_type];
}

void initialise_avionics(void)
{
	if (!get_gunship_entity())
		return;
	avionics_gunship_type = global_options.gunship_type;
	// Set before the layer is looked up, so a type without a layer still counts as started. Update
	// and tear-down make the same null check and skip their work for it.
	avionics_initialised = 1;
	const gunship_avionics_layer *layer = get_gunship_avionics_layer(avionics_gunship_type);
	if (!layer)
		return;
	initialise_avionics_damage();
	initialise_hud_state();
	initialise_gunship_weapons();
	initialise_gunship_targets();
	clear_night_vision();
	layer->initialise();
	// The common set goes on first so that the gunship's own set lies above it.
	push_event_overlay(set_common_avionics_events, "common avionics events");
	// both gunships' sets carry the one name; each is found again by its set-up function
	push_event_overlay(layer->set_events, "falxon avionics events");
}

void deinitialise_avionics(void)
{
	if (!avionics_initialised)
		return;
	// Cleared at the start, so a second call returns without tearing anything down twice.
	avionics_initialised = 0;
	const gunship_avionics_layer *layer = get_gunship_avionics_layer(avionics_gunship_type);
	if (!layer)
		return;
	// wherever they sit: the helmet sight or the planner may have pushed sets above them
	remove_event_set(layer->set_events);
	remove_event_set(set_common_avionics_events);
	deinitialise_avionics_damage();
	deinitialise_gunship_targets();
	layer->deinitialise();
}

void update_avionics(void)
{
	if (!avionics_initialised)
		return;
	const gunship_avionics_layer *layer = get_gunship_avionics_layer(avionics_gunship_type);
	if (!layer)
		return;
	// Brings the targets up to date first, so the gunship's acquisition and weapon code work from
	// this update's targets.
	update_gunship_targets();
	layer->update();
}

void install_avionics(void)
{
	// Static because its address is handed on and must stay valid after this function returns. The
	// entries are positional and must match the field order of avionics_access_functions.
	static const avionics_access_functions access = {initialise_avionics, deinitialise_avionics, update_avionics, damage_gunship_avionics,
		reset_player_weapon_avionics, show_gunship_dynamics_damage, repair_gunship_avionics, partially_repair_gunship_avionics,
		clear_fire_extinguisher_used, notify_gunship_weapons_reloaded, get_fire_held, check_gunship_comms_working, notify_gunship_new_threat,
		animate_gunship_eo_turret};
	set_avionics_access_functions(&access);
	// The entity communication code reaches the avionics through these four pointers, which spares
	// it a direct dependency on this module.
	entity_comms_game.damage_gunship_avionics = damage_local_gunship_avionics;
	entity_comms_game.count_gunship_targets_near = count_gunship_targets_near;
	entity_comms_game.get_gunship_target_near = get_gunship_target_near;
	entity_comms_game.add_gunship_target_by_index = add_gunship_target_by_index;
}
