// The device draws into the display's render surface and z-buffer.

#include "engine/d3d/d3d.h"
#include "engine/graphics/display.h"

namespace
{
bool display_render_target(raster_target *target)
{
	const display_surface *colour = ddraw.render_surface;
	if (!ddraw.created || !colour || !colour->pixels)
		return false;
	const display_surface *z = ddraw.zbuffer_surface;
	bool z_fits = z && z->pixels && z->width >= colour->width && z->height >= colour->height;
	*target = raster_target{colour->pixels, colour->pitch, z_fits ? z->pixels : nullptr, z_fits ? z->pitch : 0, colour->width, colour->height};
	return true;
}

void release_for_display_change(void)
{
	deinitialise_d3d_device();
}
}

void bind_d3d_device_to_display(void)
{
	set_d3d_render_target_function(display_render_target);
	// A full-screen resolution change releases the device and builds it again.
	set_display_device_change_functions(release_for_display_change, rebuild_d3d_device);
}
