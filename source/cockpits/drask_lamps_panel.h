#pragma once
// The Drask's cockpit lamps: each group's lit pieces of the "SPRITES" sheet copied onto
// the panel being drawn for every set bit of the lamp state, and the threat warning
// display on its own at any place of the screen. The group draws expect the active
// screen locked by the panel draw.

struct drask_sprite_layout;

void clear_drask_lamp_state(void);

void draw_drask_weapon_lamps(int panel);
void draw_drask_damage_lamps(int panel);
void draw_drask_threat_warning_lamps(int panel);
void draw_drask_master_warning_lamp(int panel);
void draw_drask_status_lamps(int panel);
void draw_drask_unassigned_lamp(int panel);
void draw_drask_fixed_lamps(int panel);

void draw_drask_threat_warning_display(int x, int y);

// One piece of the sprite sheet at its panel place moved by (dx, dy), cut to the 640 x
// 480 panel area; nothing while the sheet is not loaded.
void draw_drask_sprite(const drask_sprite_layout &sprite, int dx, int dy);
// The same at a place of the screen, cut to the given rectangle (inclusive).
void draw_drask_sprite_at(const drask_sprite_layout &sprite, int x, int y, int x_min, int y_min, int x_max, int y_max);
