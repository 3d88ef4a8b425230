// UI drawing: clipping, boxes, graphics, sprite copies, the fonts, and what the object
// types put on the screen.

#include <vector>

#include "engine/graphics/colour.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace {

using ui_draw_test = ui_fixture;

const std::uint16_t WHITE = 0xffff;

std::uint16_t pixel_of(colour c)
{
	return convert_colour_to_pixel(c);
}

// An rgb graphic whose pixel (x, y) is y * width + x + 1.
std::vector<std::uint8_t> make_rgb_graphic(int width, int height)
{
	// Four header bytes, then two bytes per pixel. Only the low bytes of width and height are set,
	// so neither may exceed 255. Counting pixels from 1 keeps each pixel of these small graphics
	// different from the 0 of a cleared screen.
	std::vector<std::uint8_t> g(4 + (std::size_t)width * height * 2);
	g[0] = (std::uint8_t)width;
	g[2] = (std::uint8_t)height;
	for (int i = 0; i < width * height; i++)
	{
		g[4 + i * 2] = (std::uint8_t)(i + 1);
		g[5 + i * 2] = (std::uint8_t)((i + 1) >> 8);
	}
	return g;
}

// Rectangles go in and come out relative to the draw origin, while the limits are absolute. In the
// third row -150 + 100 is -50 on the screen, which is cut to 0 and handed back as -100. The return
// value tells whether any side moved.
TEST_F(ui_draw_test, clipping_limits_a_rectangle_to_the_viewport_and_the_screen)
{
	struct row
	{
		float origin_x, origin_y;
		float in[4];
		float out[4];
		int changed;
	};
	// Both corners are inclusive, hence 639 and 479 for a 640 x 480 viewport. A rectangle wholly
	// to the right ends with both x values at 639 instead of being turned inside out.
	const row rows[] = {
		{0, 0, {10, 10, 50, 50}, {10, 10, 50, 50}, 0},
		{0, 0, {-5, -5, 700, 500}, {0, 0, 639, 479}, 1},
		{100, 50, {-150, 0, 10, 10}, {-100, 0, 10, 10}, 1},   // the left edge of the screen, origin-relative
		{0, 0, {700, 10, 800, 20}, {639, 10, 639, 20}, 1},    // wholly outside: flat
	};
	for (const row &r : rows)
	{
		set_ui_draw_origin(r.origin_x, r.origin_y);
		float x1 = r.in[0], y1 = r.in[1], x2 = r.in[2], y2 = r.in[3];
		EXPECT_EQ(clip_ui_rectangle(&x1, &y1, &x2, &y2), r.changed);
		EXPECT_EQ((std::vector<float>{x1, y1, x2, y2}), (std::vector<float>(r.out, r.out + 4)));
	}
	set_ui_draw_origin(0, 0);
}

TEST_F(ui_draw_test, a_bevel_box_cut_at_the_viewport_loses_that_edge)
{
	ASSERT_EQ(lock_screen(main_screen), 1);
	draw_ui_bevel_box(10, 10, 30, 30, 0);
	EXPECT_EQ(pixel(20, 10), pixel_of(ui_bevel_first_edge));
	EXPECT_EQ(pixel(10, 20), pixel_of(ui_bevel_first_edge));
	EXPECT_EQ(pixel(20, 30), pixel_of(ui_bevel_second_edge));
	EXPECT_EQ(pixel(30, 20), pixel_of(ui_bevel_second_edge));
	// The centre tells the fill apart from the four edge probes around it, taken at the middle of
	// each side.
	EXPECT_EQ(pixel(20, 20), pixel_of(ui_bevel_fill));

	// The viewport now starts at y 50, inside the box that runs from 40 to 70. The cut row must
	// show the fill: an edge drawn at y 50 would look like a real border at the wrong place.
	set_viewport(0, 50, 639, 479);
	draw_ui_bevel_box(10, 40, 30, 70, 1);
	EXPECT_EQ(pixel(20, 50), pixel_of(ui_bevel_pressed_fill));   // no top edge
	EXPECT_EQ(pixel(10, 60), pixel_of(ui_bevel_pressed_first_edge));
	EXPECT_EQ(pixel(20, 70), pixel_of(ui_bevel_pressed_second_edge));
	// Above the viewport and below the first box, which ended at y 30, so anything here would come
	// from the second box.
	EXPECT_EQ(pixel(20, 45), 0);

	// thinner than two pixels after clipping: nothing
	clear_back_buffer();
	draw_ui_panel_box(10, 20, 11, 90);
	draw_ui_highlight_frame(10, 60, 40, 62);
	// Both probes lie on the outlines of the panel box and the frame, so either shape would show
	// here if it were drawn.
	EXPECT_EQ(pixel(10, 60), 0);
	EXPECT_EQ(pixel(11, 60), 0);
	set_viewport(0, 0, 639, 479);
	unlock_screen(main_screen);
}

TEST_F(ui_draw_test, rgb_graphics_are_copied_cut_at_the_clip_and_their_own_size)
{
	std::vector<std::uint8_t> g = make_rgb_graphic(4, 3);
	ASSERT_EQ(lock_screen(main_screen), 1);
	set_ui_draw_origin(100, 100);
	// The rectangle asks for 10 x 10 pixels but the graphic has 4 x 3. Its last pixel (3, 2) holds
	// 2 * 4 + 3 + 1 = 12 and lands at (103, 102); the column and row after it must stay clear.
	draw_ui_rgb_graphic(0, 0, 9, 9, g.data());   // larger than the graphic
	EXPECT_EQ(pixel(100, 100), 1);
	EXPECT_EQ(pixel(103, 102), 12);
	EXPECT_EQ(pixel(104, 100), 0);
	EXPECT_EQ(pixel(100, 103), 0);

	set_ui_draw_origin(0, 0);
	clear_back_buffer();
	// The copy starts at pixel (1, 1) of the graphic, value 1 * 4 + 1 + 1 = 6, and ends at (2, 2),
	// value 2 * 4 + 2 + 1 = 11. The target corners are inclusive.
	draw_rgb_graphic_area(10, 10, 11, 11, 1, 1, g.data());
	EXPECT_EQ(pixel(10, 10), 6);
	EXPECT_EQ(pixel(11, 11), 11);

	// an rgb_alpha graphic sticking out of the screen is cut, not written past it
	std::vector<std::uint8_t> a = make_rgb_graphic(4, 3);
	// The alpha plane follows the 4 header bytes and 24 colour bytes, one byte per pixel. Zero is
	// opaque here, so the added bytes leave the whole graphic visible.
	a.resize(a.size() + 12, 0);
	a[4 + 24 + 1] = 255;   // pixel (1, 0) fully clear
	clear_back_buffer();
	// Only three columns and two rows fit at this corner. The last visible pixel is (2, 1) of the
	// graphic, 1 * 4 + 2 + 1 = 7, and the clear pixel (1, 0) leaves the background at (638, 478).
	draw_rgb_alpha_graphic(637, 478, 0, 0, a.data());
	EXPECT_EQ(pixel(637, 478), 1);
	EXPECT_EQ(pixel(638, 478), 0);
	EXPECT_EQ(pixel(639, 479), 7);
	unlock_screen(main_screen);
}

TEST_F(ui_draw_test, sprites_stretch_by_nearest_pixel_and_skip_zero_when_transparent)
{
	const std::uint16_t source[4] = {1, 0, 3, 4};   // 2 x 2
	std::uint16_t destination[16];
	// The 9 occurs nowhere in the source, so a destination pixel that still holds it was skipped.
	std::fill(std::begin(destination), std::end(destination), 9);
	// Corners are inclusive and pitches are in bytes: 4 for two source pixels, 8 for four
	// destination pixels. Doubling both sizes makes each source pixel a 2 x 2 block, and this
	// opaque copy writes the zero too.
	copy_sprite_scaled(0, 0, 1, 1, 4, 0, 0, 3, 3, 8, source, destination);
	EXPECT_EQ((std::vector<std::uint16_t>(destination, destination + 16)),
		(std::vector<std::uint16_t>{1, 1, 0, 0, 1, 1, 0, 0, 3, 3, 4, 4, 3, 3, 4, 4}));
	std::fill(std::begin(destination), std::end(destination), 9);
	copy_sprite_scaled_transparent(0, 0, 1, 1, 4, 0, 0, 3, 3, 8, source, destination);
	// Column 2 of the first row samples the source's second pixel, which is 0, so the old 9 stays.
	EXPECT_EQ(destination[2], 9);
	EXPECT_EQ(destination[0], 1);
	std::fill(std::begin(destination), std::end(destination), 9);
	// The destination pitch comes before the source pitch in this call: the second row, 3 and 4,
	// lands at index 4, which is 8 bytes on.
	copy_sprite_transparent(0, 0, 1, 1, 8, 4, source, destination);
	EXPECT_EQ((std::vector<std::uint16_t>(destination, destination + 6)), (std::vector<std::uint16_t>{1, 9, 9, 9, 3, 4}));
}

// ---- fonts ----

TEST_F(ui_draw_test, a_font_is_cut_into_cells_with_measured_glyph_widths)
{
	// Font 0 comes from the fixture's sheet of 10 x 20 cells. A glyph's width is its last inked
	// column plus two, so glyph 5, with ink up to column 6, is 8 wide.
	ui_font *font = get_ui_font_record(0);
	ASSERT_NE(font, nullptr);
	EXPECT_EQ(font->height, 20);
	EXPECT_EQ(font->cell_width, 10);
	EXPECT_EQ(get_ui_font_height(), 20.0f);
	EXPECT_EQ(font->glyphs[0].width, 3);   // ink in columns 0 and 1
	EXPECT_EQ(font->glyphs[5].width, 8);
	// the space is the blank at 87 and gets a third of the cell; the glyph at 84 keeps its own
	EXPECT_EQ(ui_font_character_map[(unsigned char)' '], UI_FONT_BLANK_CHARACTER);
	EXPECT_EQ(font->glyphs[UI_FONT_BLANK_CHARACTER].width, 3);
	// 84 % 7 is 0, which makes this glyph 3 wide by its ink.
	EXPECT_EQ(font->glyphs[84].width, 84 % 7 + 3);
	EXPECT_EQ(get_ui_font_string_width(" "), 3.0f);
	EXPECT_EQ(ui_font_character_set[84], 0xFC);
}

TEST_F(ui_draw_test, unknown_bytes_have_no_width)
{
	float ab = get_ui_font_string_width("AB");
	EXPECT_EQ(ab, (float)(test_glyph_width('A') + test_glyph_width('B')));
	// The literal is split because a hex escape takes every hex digit that follows, and B is one.
	EXPECT_EQ(get_ui_font_string_width("A\x01" "B"), ab);
	EXPECT_EQ(get_ui_font_string_width("A\xC4" "B"), ab);   // its glyph marks the unknown ones
	// A null string is measured as empty.
	EXPECT_EQ(get_ui_font_string_width(nullptr), 0.0f);
}

TEST_F(ui_draw_test, a_newline_starts_the_next_line_one_font_height_lower)
{
	ASSERT_EQ(lock_screen(main_screen), 1);
	// The returned advance belongs to the last line alone: the newline sends x back to 100 and
	// drops the width of "AB".
	float advance = draw_ui_font_string("AB\nC", 100, 100);
	EXPECT_EQ(advance, (float)test_glyph_width('C'));
	EXPECT_EQ(pixel(100, 100), WHITE);   // A
	EXPECT_EQ(pixel(100, 120), WHITE);   // C below it
	EXPECT_EQ(pixel(103, 120), WHITE);   // C's ink reaches column 3
	// Column 4 still counts in the width of C, as the gap after its ink, but nothing is drawn
	// there.
	EXPECT_EQ(pixel(104, 120), 0);
	// glyphs outside the viewport still advance
	set_viewport(0, 0, 639, 99);
	clear_back_buffer();
	EXPECT_EQ(draw_ui_font_string("AB", 100, 100), get_ui_font_string_width("AB"));
	EXPECT_EQ(pixel(100, 100), 0);
	set_viewport(0, 0, 639, 479);
	unlock_screen(main_screen);
}

// The third argument weighs the second colour against the first. At 128 each channel is halved and
// rounded down: 31 gives 15 and 63 gives 31. Near the ends there is no blending: 8 yields the
// first colour unchanged and 248 the second.
TEST_F(ui_draw_test, anti_aliased_pixels_blend_with_the_screen)
{
	std::uint16_t half = blend_ui_pixel(WHITE, 0, 128);
	EXPECT_EQ(half >> 11, 15);
	EXPECT_EQ((half >> 5) & 0x3f, 31);
	EXPECT_EQ(half & 0x1f, 15);
	EXPECT_EQ(blend_ui_pixel(WHITE, 0, 8), WHITE);
	EXPECT_EQ(blend_ui_pixel(WHITE, 0x1234, 248), 0x1234);
}

TEST_F(ui_draw_test, the_font_table_grows_to_twice_the_index)
{
	EXPECT_EQ(get_ui_font_table_size(), UI_FONT_INITIAL_TABLE_SIZE);
	// Index 38 does not fit the initial table, so the table grows to 2 * 38 = 76 entries. Creating
	// a font also selects it, and the fonts already in the table must survive the growth.
	create_ui_font(font_sheet.data(), 38);
	EXPECT_EQ(get_ui_font_table_size(), 76);
	EXPECT_EQ(get_ui_font(), 38);
	EXPECT_NE(get_ui_font_record(0), nullptr);
	// An index outside the table is accepted but leaves no current font; drawing then does nothing
	// and returns an advance of 0.
	set_ui_font(1000);
	EXPECT_EQ(get_current_ui_font(), nullptr);
	EXPECT_EQ(draw_ui_font_string("A", 0, 0), 0.0f);
	// 25 x 4 pixels cannot be cut into 26 x 5 cells: both cell sizes would be 0 in whole pixels.
	const std::uint8_t tiny[4 + 3 * 25 * 4] = {25, 0, 4, 0};
	EXPECT_FATAL(create_ui_font(tiny, 2), "too small");
	// The size must cover what the header announces, 4 bytes plus 3 per pixel. One byte less is
	// refused, as is data shorter than the header, and the exact size is accepted.
	EXPECT_FATAL(create_ui_font_from_file_data(font_sheet.data(), (std::int64_t)font_sheet.size() - 1, 3), "its header needs");
	EXPECT_FATAL(create_ui_font_from_file_data(font_sheet.data(), 3, 3), "no header");
	EXPECT_NE(create_ui_font_from_file_data(font_sheet.data(), (std::int64_t)font_sheet.size(), 3), nullptr);
}

TEST_F(ui_draw_test, a_sheet_wider_than_the_fonts_row_pitch_can_hold_is_refused)
{
	// 32767 pixels is the widest 16-bit pitch; one more would go negative
	for (int width : {32768, 65535})
	{
		// Five rows give cells one pixel high, the least a sheet can have, so that the width alone
		// is what gets it refused.
		std::vector<std::uint8_t> sheet((std::size_t)4 + (std::size_t)width * 5 * 3, 255);
		sheet[0] = (std::uint8_t)width;
		sheet[1] = (std::uint8_t)(width >> 8);
		sheet[2] = 5;
		sheet[3] = 0;
		EXPECT_FATAL(create_ui_font_from_file_data(sheet.data(), (std::int64_t)sheet.size(), 4), "wider than 32767 pixels");
	}
	std::vector<std::uint8_t> widest((std::size_t)4 + (std::size_t)32767 * 5 * 3, 255);
	// 0x7fff with the low byte first is 32767, the widest sheet accepted.
	widest[0] = 0xff;
	widest[1] = 0x7f;
	widest[2] = 5;
	widest[3] = 0;
	ui_font *font = create_ui_font_from_file_data(widest.data(), (std::int64_t)widest.size(), 4);
	ASSERT_NE(font, nullptr);
	EXPECT_EQ(font->sheet_width, 32767);
	// Glyph 129 is the last cell, in row 4 and column 25. Cells are one pixel high and 32767 / 26
	// = 1260 wide, so its offset is 131068 + 31500 = 162568 pixels. The 7 columns left over belong
	// to no cell.
	EXPECT_EQ(font->glyphs[129].pixels - font->glyphs[0].pixels, 4 * 32767 + 25 * (32767 / 26));
}

// ---- objects on the screen ----

int draws;
// Counts draw calls instead of drawing, so a test can tell how many passes reached the object.
void count_draw(ui_object *) { draws++; }

TEST_F(ui_draw_test, a_pressed_button_draws_in_the_pressed_colours_and_highlighted_font)
{
	ui_object *screen_object = make_screen();
	ui_object *button = create_ui_object(UI_TYPE_BUTTON, UI_ATTR_PARENT, screen_object, UI_ATTR_POSITION, 100, 100,
		UI_ATTR_SIZE, 60, 30, UI_ATTR_TEXT, "A", UI_ATTR_TEXT_JUSTIFY, UI_JUSTIFY_LEFT, UI_ATTR_HIGHLIGHTED_FONT, 1, UI_ATTR_END);
	push_ui_screen(screen_object);
	draw_ui_screen_tree();
	// This point is inside the bevel but above the text, so it shows the fill alone.
	EXPECT_EQ(pixel(130, 102), pixel_of(ui_bevel_fill));
	EXPECT_EQ(pixel(106, 106), WHITE);   // the text from x 105, y 105
	set_ui_object_state(button, 1);
	draw_ui_screen_tree();
	EXPECT_EQ(pixel(130, 102), pixel_of(ui_bevel_pressed_fill));
	// 0xf800 is the ink of font 1, the highlighted sheet of the fixture; font 0 draws in white.
	EXPECT_EQ(pixel(106, 106), 0xf800);
}

TEST_F(ui_draw_test, a_clear_area_shows_its_parents_graphic_and_draws_only_when_marked)
{
	std::vector<std::uint8_t> parent_graphic = make_rgb_graphic(100, 100);
	// Filling every byte with 0x77 makes each pixel 0x7777, a value the parent's graphic shows at
	// no probed point; the header is then written over the first four bytes.
	std::vector<std::uint8_t> own_graphic(4 + 100 * 100 * 2, 0x77);
	own_graphic[0] = 100;
	own_graphic[1] = 0;
	own_graphic[2] = 100;
	own_graphic[3] = 0;
	ui_object *screen_object = make_screen();
	ui_object *panel = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, screen_object, UI_ATTR_POSITION, 0, 0, UI_ATTR_SIZE, 100, 100,
		UI_ATTR_GRAPHIC, parent_graphic.data(), UI_ATTR_END);
	ui_object *clear = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, panel, UI_ATTR_POSITION, 10, 20, UI_ATTR_SIZE, 30, 30,
		UI_ATTR_GRAPHIC, own_graphic.data(), UI_ATTR_CLEAR, 1, UI_ATTR_DRAW_FUNCTION, count_draw, UI_ATTR_END);
	push_ui_screen(screen_object);
	draws = 0;
	draw_ui_screen_tree();
	// Wiping the screen between the passes shows that the second one draws again and does not
	// merely leave the first one's pixels.
	clear_back_buffer();
	draw_ui_screen_tree();   // the second of its two draws
	// the parent's pixel (16, 26) under the clear area, not the area's own 0x7777
	EXPECT_EQ(pixel(16, 26), 26 * 100 + 16 + 1);
	EXPECT_EQ(draws, 2);
	// After two draws the marks are used up, so the third pass must leave the wiped screen and the
	// counter alone.
	clear_back_buffer();
	draw_ui_screen_tree();
	EXPECT_EQ(pixel(16, 26), 0);
	EXPECT_EQ(draws, 2);
	EXPECT_EQ(get_ui_object_redraw(clear), 0);
}

}  // namespace

namespace {

TEST_F(ui_draw_test, a_scrolled_list_draws_its_items_moved_and_cut_at_its_box)
{
	ui_object *screen_object = make_screen();
	ui_object *list = create_ui_object(UI_TYPE_LIST_BOX, UI_ATTR_PARENT, screen_object, UI_ATTR_POSITION, 50, 50,
		UI_ATTR_SIZE, 200, 60, UI_ATTR_END);
	for (int i = 0; i < 4; i++)
		add_ui_list_box_item("AAAA", list, i, 0);   // at y 0, 19, 38, 57 (20 high)
	// The scroll offset is added to each item's place: the items now start at y 31, 50, 69 and 88,
	// and the first would cover y 40 if the list did not cut it.
	set_ui_object_virtual_y(list, -19);
	push_ui_screen(screen_object);
	draw_ui_screen_tree();
	EXPECT_NE(pixel(55, 40), WHITE);   // the first item, scrolled above the box
	EXPECT_EQ(pixel(55, 50), WHITE);   // the second, now at the top
	EXPECT_EQ(pixel(55, 88), WHITE);   // the fourth, at 50 + 57 - 19
	EXPECT_NE(pixel(55, 111), WHITE);  // cut at the box's bottom

	// the mouse finds the item where it is drawn
	EXPECT_EQ(get_ui_object_under_mouse(list, 60, 52), get_ui_object_next(get_ui_object_child(list)));
}

}  // namespace
