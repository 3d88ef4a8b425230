// Until the editor's screen is built: the few of its functions the entity, route,
// save, file and list tools call, doing the least they can.

#include "source/ui_menu/aitool/aitool.h"

void show_editor_message(const char *)
{
}

ui_object *get_editor_message_area(void)
{
	return nullptr;
}

ui_object *get_editor_mode_button(void)
{
	return nullptr;
}

ui_object *get_editor_type_button(void)
{
	return nullptr;
}

ui_object *get_editor_sub_type_button(void)
{
	return nullptr;
}

ui_object *get_editor_entity_name_text(void)
{
	return nullptr;
}

void select_editor_type(int type)
{
	editor.type = type;
	editor.sub_type = -1;
}

void set_editor_click_tool(void)
{
}

void request_editor_redraw(int)
{
}

void request_editor_overlay_redraw(int)
{
}

void get_editor_world_motion(float dx, float dy, float *world_dx, float *world_dz)
{
	*world_dx = dx * editor.world_units_per_pixel_x;
	*world_dz = -dy * editor.world_units_per_pixel_z;
}
