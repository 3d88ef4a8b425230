// The smoke types: colour and radius keys over a point's life, drift, jitter, texture
// and drawing style.

#include "source/entity/special/effect/effect.h"

// Turns a smoke type and a point's age fraction into the colour and radius it has at that age.
// Each table row holds four colour and radius keys, at age 0, time_1, time_2 and 1;
// get_smoke_type_key picks the span that holds the fraction and blends its two ends in a straight
// line. The table is constant and the functions keep no state, so calls may come in any order.
#define C(r, g, b, a) {r, g, b, a}

// A row's place in the table is its smoke type number, so rows can't be reordered. More rows than
// NUM_SMOKE_TYPES don't compile, while too few leave zeroed rows at the end.
const smoke_type_data smoke_type_table[NUM_SMOKE_TYPES] = {
	{C(200, 200, 200, 255), 0.5f, 1.0f, C(80, 80, 80, 0), 5.0f, 1.0f, C(100, 100, 100, 0), 5.0f, C(100, 100, 100, 0), 5.0f, -1.0f, 1.0f, 0.5f, 24, 16.0f, 1.0f, 0x32},
	{C(255, 255, 255, 255), 0.4f, 1.0f, C(255, 255, 255, 0), 5.0f, 1.0f, C(100, 100, 100, 0), 5.0f, C(100, 100, 100, 0), 5.0f, -1.0f, 1.0f, 0.5f, 24, 16.0f, 1.0f, 0x32},
	{C(100, 50, 0, 0), 0.5f, 0.1f, C(100, 50, 0, 0), 2.0f, 0.3f, C(100, 50, 0, 0), 1.0f, C(0, 0, 0, 0), 0.0f, -1.0f, 1.0f, 0.5f, 12, 16.0f, 1.0f, 0x33},
	{C(200, 100, 30, 0), 0.4f, 0.12f, C(200, 100, 30, 0), 1.5f, 0.2f, C(200, 100, 30, 0), 3.5f, C(200, 100, 60, 0), 5.0f, 2.5f, 0.8f, 2.0f, 12, 16.0f, 1.0f, 0x33},
	{C(30, 30, 30, 180), 3.5f, 0.1f, C(30, 30, 30, 100), 8.5f, 0.2f, C(30, 30, 30, 100), 21.5f, C(60, 60, 60, 0), 60.0f, 2.5f, 0.8f, 3.0f, 23, 1.0f, 0.0f, 0x38},
	{C(30, 30, 30, 180), 0.33f, 0.1f, C(30, 30, 30, 100), 0.5f, 0.2f, C(30, 30, 30, 100), 1.5f, C(60, 60, 60, 0), 3.0f, 0.5f, 0.25f, 0.15f, 23, 1.0f, 0.0f, 0x18},
	{C(255, 160, 200, 255), 5.0f, 0.2f, C(255, 50, 255, 200), 13.0f, 0.5f, C(255, 10, 255, 40), 24.0f, C(200, 0, 200, 0), 24.0f, -1.0f, 0.2f, 2.0f, 23, 1.0f, 0.0f, 0x28},
	{C(100, 100, 100, 200), 15.0f, 0.2f, C(160, 160, 160, 200), 20.0f, 1.0f, C(120, 120, 120, 20), 35.0f, C(0, 0, 0, 0), 1.0f, -1.0f, 0.2f, 5.0f, 23, 1.0f, 0.0f, 0x28},
	{C(120, 120, 0, 180), 1.75f, 0.1f, C(120, 0, 0, 100), 4.0f, 0.2f, C(0, 0, 0, 100), 5.5f, C(40, 40, 40, 0), 15.0f, -1.0f, 0.5f, 1.3f, 23, 1.0f, 1.0f, 0x30},
	{C(80, 60, 20, 180), 2.4f, 1.0f, C(80, 60, 20, 0), 15.0f, 1.0f, C(0, 0, 0, 0), 15.0f, C(0, 0, 0, 0), 15.0f, -1.0f, 0.5f, 1.5f, 23, 1.0f, 1.0f, 0x30},
	{C(255, 255, 255, 100), 2.4f, 0.1f, C(255, 255, 255, 60), 4.5f, 1.0f, C(230, 230, 230, 0), 15.0f, C(0, 0, 0, 0), 15.0f, -1.0f, 0.5f, 1.5f, 23, 1.0f, 1.0f, 0x30},
	{C(120, 110, 90, 64), 1.0f, 0.7f, C(150, 140, 120, 32), 5.0f, 1.0f, C(150, 140, 120, 0), 10.0f, C(0, 0, 0, 0), 10.0f, 2.0f, 1.0f, 1.0f, 23, 1.0f, 0.0f, 0x38},
	{C(80, 80, 80, 255), 5.0f, 1.0f, C(180, 180, 180, 0), 50.0f, 1.0f, C(0, 0, 0, 0), 50.0f, C(0, 0, 0, 0), 50.0f, 1.0f, 0.5f, 2.0f, 23, 1.0f, 0.0f, 0x38},
	{C(255, 255, 255, 255), 0.02f, 1.0f, C(180, 210, 255, 0), 50.0f, 1.0f, C(180, 210, 255, 0), 1.0f, C(0, 0, 0, 0), 1.0f, 0.0f, 0.0f, 0.0f, 22, 64.0f, 0.25f, 0x1e},
	{C(255, 255, 255, 255), 5.0f, 1.0f, C(180, 210, 255, 0), 120.0f, 1.0f, C(0, 0, 0, 0), 0.0f, C(0, 0, 0, 0), 0.0f, 0.0f, 0.0f, 0.0f, 22, 128.0f, 0.25f, 0x1e},
	{C(130, 130, 130, 100), 0.4f, 0.12f, C(130, 130, 130, 100), 1.5f, 0.2f, C(120, 120, 120, 80), 3.5f, C(80, 80, 80, 0), 5.0f, 2.5f, 0.8f, 1.0f, 24, 16.0f, 1.0f, 0x32},
	{C(40, 40, 40, 160), 0.2f, 0.5f, C(40, 40, 40, 90), 6.5f, 1.0f, C(80, 80, 80, 0), 20.0f, C(0, 0, 0, 0), 1.0f, 2.5f, 0.8f, 1.0f, 24, 16.0f, 1.0f, 0x32},
	{C(30, 30, 30, 180), 0.2f, 0.5f, C(30, 30, 30, 110), 6.5f, 1.0f, C(50, 50, 50, 0), 20.0f, C(0, 0, 0, 0), 1.0f, 2.5f, 0.8f, 1.0f, 24, 16.0f, 1.0f, 0x32},
	{C(90, 60, 20, 0), 0.2f, 0.5f, C(140, 90, 40, 0), 3.0f, 1.0f, C(0, 0, 0, 0), 1.0f, C(0, 0, 0, 0), 1.0f, 2.5f, 0.8f, 1.0f, 12, 16.0f, 1.0f, 0x33},
};

#undef C

namespace {

float clamp_unit(float t)
{
	return t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
}

// The result is cut, not rounded: 200 to 80 at 0.25 gives 170. t must lie in 0 to 1, since a float
// outside the byte range has no defined conversion to unsigned char.
unsigned char mix(unsigned char a, unsigned char b, float t)
{
	return (unsigned char)((float)a + ((float)b - (float)a) * t);
}

}  // namespace

void get_smoke_type_key(int smoke_type, float fraction, smoke_colour *colour, float *radius)
{
	// An unknown type falls back to row 0 rather than reading outside the table.
	const smoke_type_data &row = smoke_type_table[smoke_type >= 0 && smoke_type < NUM_SMOKE_TYPES ? smoke_type : 0];
	const smoke_colour *a, *b;
	float ra, rb, t;
	if (fraction < row.time_1)
	{
		a = &row.colour_0, b = &row.colour_1, ra = row.radius_0, rb = row.radius_1;
		t = fraction / row.time_1;
	}
	else if (fraction < row.time_2)
	{
		a = &row.colour_1, b = &row.colour_2, ra = row.radius_1, rb = row.radius_2;
		// Here time_1 <= fraction < time_2, so the divisor is above zero.
		t = (fraction - row.time_1) / (row.time_2 - row.time_1);
	}
	else
	{
		a = &row.colour_2, b = &row.colour_3, ra = row.radius_2, rb = row.radius_3;
		// A row whose time_2 is 1 has no last span and would divide by zero here, so it goes
		// straight to colour_3 and radius_3. Otherwise, with time_2 0.2, radius_2 21.5 and
		// radius_3 60, a fraction of 0.6 gives t 0.5 and radius 40.75.
		t = row.time_2 < 1.0f ? (fraction - row.time_2) / (1.0f - row.time_2) : 1.0f;
	}
	// A fraction below 0 or above 1 holds the first or last key.
	t = clamp_unit(t);
	colour->red = mix(a->red, b->red, t);
	colour->green = mix(a->green, b->green, t);
	colour->blue = mix(a->blue, b->blue, t);
	colour->alpha = mix(a->alpha, b->alpha, t);
	*radius = ra + (rb - ra) * t;
}
