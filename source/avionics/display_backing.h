#pragma once
// A dark translucent rectangle over the 3D scene under a small display's page, so that
// the page reads over whatever is behind it.

// Screen pixels: the top left corner and the size.
void draw_display_backing(float left, float top, float width, float height);
