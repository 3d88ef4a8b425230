// Do-nothing stand-ins for the editor's second half (entities, routes, saving, files,
// drop-downs), which is built beside this one; this file goes when both are merged.

#include "source/ui_menu/aitool/aitool.h"

void clear_editor_selection(void) {}
void place_editor_entity(vec3d *) {}
void edit_editor_entity(vec3d *) {}
void destroy_editor_entity(vec3d *) {}
void insert_editor_route_node(vec3d *) {}
void insert_editor_route_link(vec3d *) {}
void splice_editor_route_link(vec3d *) {}
void break_editor_route_link(vec3d *) {}
void destroy_editor_route_node(vec3d *) {}
void edit_editor_route_node(vec3d *) {}
void edit_editor_link_point(vec3d *) {}
void select_editor_river_link(vec3d *) {}
void snap_editor_link_point(vec3d *) {}
void cycle_editor_river_type(void) {}
void reset_editor_route_picks(void) {}
void recalculate_editor_road_clearance(void) {}
void save_editor_campaign(void) {}
int write_bridge_file(void) { return 0; }
int write_road_error_file(void) { return 0; }
void create_editor_drop_downs(ui_object *) {}
void editor_mode_button_function(ui_object *, int) {}
void editor_type_button_function(ui_object *, int) {}
void editor_sub_type_button_function(ui_object *, int) {}
void update_editor_entity_panel(void) {}
