// The towns: every city and industrial building the game names, made from its name.
// The name tells the kind (house, block of flats, office, church, temple, shed, tank,
// pipe, crane, chimney ...), often the height ("_28M") and the footprint ("_3X5" in
// ten-metre cells, "_30X50" in metres), and the region gives the style: stone and red
// roofs in the east, pale walls and bright steep roofs in the south-east, concrete in
// the towns. Each has its ruin as the "_DESTROYED" form.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/fxgen/gen_objects_buildings.h"

namespace {

// A quarter turn. As the fourth argument of make_frame it turns a shape about the vertical; as the
// fifth it stands a cylinder or loft on end, so that its length runs upwards.
const float half_pi = 1.5707963f;

// Zero in a number means the name is silent, and the maker then falls back on a size of its own,
// fixed or drawn.
struct name_facts
{
	std::string name;
	std::vector<std::string> tokens;
	float height;            // 0: not given
	float width, depth;      // 0: not given
	int floors;              // 0: not given
	bool thai, georgian, port, oil;
};

// This is a plain search for part of the name, not a match of whole tokens: "DRUM" is also found
// in "DRUMS", and a word is found inside a longer one. The order in which callers test words
// therefore matters.
bool has(const name_facts &f, const char *text)
{
	return f.name.find(text) != std::string::npos;
}

// Splits the name at its underscores, then reads numbers out of the pieces and the region out of
// the first piece. The name must hold at least one character that is not an underscore, because
// tokens[0] is read without a test.
name_facts read_name(const char *name)
{
	name_facts f = {};
	f.name = name;
	std::string token;
	for (const char *p = name;; p++)
	{
		// The closing zero counts as a separator too, so the last token is stored before the loop
		// ends.
		if (*p == '_' || *p == 0)
		{
			// Two underscores in a row, or one at either end, would give an empty token; these are
			// dropped so that tokens[0] is a real word.
			if (!token.empty())
				f.tokens.push_back(token);
			token.clear();
			if (*p == 0)
				break;
		}
		else
			token += *p;
	}
	// The token must be taken by reference: the storey test compares its address with that of the
	// last token, and a copy would never match. "28M" gives a height of 28, and a last token "4"
	// gives four floors. If two tokens give the same fact, the later one wins.
	for (const std::string &t : f.tokens)
	{
		// a height: digits then M
		if (t.size() >= 2 && t.back() == 'M' && std::isdigit((unsigned char)t[0]) && std::all_of(t.begin(), t.end() - 1, [](char c) { return std::isdigit((unsigned char)c); }))
			f.height = (float)std::atoi(t.c_str());
		// a footprint: digits X digits, possibly after letters
		const std::size_t x = t.find('X');
		// Only the first X of a token is tried, and it needs a digit on both sides, so a word that
		// merely contains an X gives no footprint.
		if (x != std::string::npos && x > 0 && x + 1 < t.size() && std::isdigit((unsigned char)t[x - 1]) && std::isdigit((unsigned char)t[x + 1]))
		{
			// Steps back over the digits before the X to skip leading letters: in "HOUSE30X50" the
			// X is at 7 and a stops at 5, giving 30 and 50.
			std::size_t a = x;
			while (a > 0 && std::isdigit((unsigned char)t[a - 1]))
				a--;
			const float w = (float)std::atoi(t.substr(a, x - a).c_str()), d = (float)std::atoi(t.c_str() + x + 1);
			// The larger number decides the unit for both. 3X5 is in cells and becomes 30 by 50
			// metres; 10X20 goes over 12 and stays 10 by 20 metres.
			const bool cells = std::max(w, d) <= 12.0f;
			f.width = cells ? w * 10.0f : w;
			f.depth = cells ? d * 10.0f : d;
		}
		// a bare small number: storeys
		if (t.size() == 1 && std::isdigit((unsigned char)t[0]) && &t == &f.tokens.back())
			f.floors = t[0] - '0';
	}
	// The first token is certain to exist here, since generate_city_buildings lets through only
	// names that begin with a region word.
	f.thai = f.tokens[0] == "THAI";
	f.georgian = f.tokens[0] == "GRG";
	f.port = f.tokens[0] == "PORTNW" || f.tokens[0] == "PORTSE";
	f.oil = f.tokens[0] == "OIL";
	return f;
}

// ---- colours by region ----

model_style wall_style(const name_facts &f, building_random &r)
{
	// Words for a colour or material come before the region, and the first one found wins, so a
	// Thai name with BLUE gets blue walls and draws no random number here.
	if (has(f, "BLUE"))
		return paint(120, 150, 180);
	if (has(f, "GREEN"))
		return paint(140, 170, 140);
	if (has(f, "RED"))
		return paint(170, 90, 70);
	if (has(f, "GREY") || has(f, "CONC"))
		return paint(150, 150, 146);
	if (has(f, "STONE"))
		return paint(190, 178, 150);
	// The argument of below must equal the number of rows in the table; change both together when
	// adding a colour.
	if (f.thai)
	{
		static const int colours[5][3] = {{236, 228, 206}, {226, 214, 186}, {240, 236, 226}, {216, 200, 170}, {200, 210, 196}};
		const int *c = colours[r.below(5)];
		return paint(c[0], c[1], c[2]);
	}
	if (f.georgian)
	{
		static const int colours[4][3] = {{196, 182, 150}, {176, 166, 146}, {206, 196, 170}, {160, 150, 136}};
		const int *c = colours[r.below(4)];
		return paint(c[0], c[1], c[2]);
	}
	// Outside the two named regions about a third of the walls are brick, of either texture with
	// equal chance, and the rest take a plain colour.
	if (r.next() < 0.35f)
		return make_textured_style(r.next() < 0.5f ? TEXTURE_BRICK : TEXTURE_BRICK_2, 5.0f);
	static const int colours[4][3] = {{180, 172, 160}, {160, 156, 150}, {196, 186, 166}, {150, 140, 128}};
	const int *c = colours[r.below(4)];
	return paint(c[0], c[1], c[2]);
}

// The far box and the ruin want a plain colour, so a textured wall is replaced by a brick red and
// a painted one is passed on as it is.
model_style wall_colour_of(const model_style &s)
{
	return (s.flags & SURFACE_FLAG_TEXTURED) ? paint(160, 90, 70) : s;
}

model_style roof_style(const name_facts &f, building_random &r)
{
	if (f.thai)
	{
		static const int colours[4][3] = {{190, 80, 40}, {60, 120, 70}, {170, 50, 40}, {60, 90, 150}};
		const int *c = colours[r.below(4)];
		return paint(c[0], c[1], c[2]);
	}
	// A Georgian name ends the test before the draw, so its roof is tiled every time; of the other
	// roofs half are tiled and half grey. Thai names have already returned with a painted roof.
	if (f.georgian || r.next() < 0.5f)
		return make_textured_style(r.next() < 0.5f ? TEXTURE_ROOF : TEXTURE_ROOF_2, 4.0f);
	return paint(96, 96, 96);
}

model_style glass(void)
{
	return paint(46, 58, 70, 100);
}

// ---- kinds ----

void make_house(building_parts &b, const name_facts &f, building_random &r)
{
	// A footprint from the name is cut to 20 metres a side to keep the building a house: 3X5 asks
	// for 30 by 50 and gets 20 by 20.
	const float w = f.width > 0.0f ? std::min(f.width, 20.0f) : r.between(7.0f, 12.0f);
	const float d = f.depth > 0.0f ? std::min(f.depth, 20.0f) : r.between(6.0f, 10.0f);
	// A given height is likewise held to 12 metres, so "28M" still makes a 12 metre house.
	const float h = f.height > 0.0f ? std::min(f.height, 12.0f) : (has(f, "VILLA") || has(f, "COLONIAL") || has(f, "BIG") ? 7.0f : r.between(3.2f, 6.5f));
	// All choices for a building come from one stream of numbers, walls before roof. Adding,
	// removing or moving a draw changes every later choice for the same name.
	const model_style wall = wall_style(f, r), roof = roof_style(f, r);
	b.wall_colour = wall_colour_of(wall);
	b.roof_colour = (roof.flags & SURFACE_FLAG_TEXTURED) ? paint(160, 80, 60) : roof;
	add_block(b.mesh, -w * 0.5f, w * 0.5f, -d * 0.5f, d * 0.5f, 0.0f, h, wall, roof, glass(), 3.0f);
	// Thai houses get the hip roof every time, and a steeper one: over 10 by 8 metres it rises 3.6
	// metres against 2.4 elsewhere. Four in ten of the others get a gable instead.
	if (r.next() < 0.6f || f.thai)
		add_hip_roof(b.mesh, -w * 0.5f - 0.5f, w * 0.5f + 0.5f, -d * 0.5f - 0.5f, d * 0.5f + 0.5f, h, std::min(w, d) * (f.thai ? 0.45f : 0.3f), roof);
	else
		add_gable_roof(b.mesh, make_frame(), -w * 0.5f - 0.4f, w * 0.5f + 0.4f, -d * 0.5f - 0.4f, d * 0.5f + 0.4f, h, h + d * 0.35f, roof, wall);
	// The front is the +z side. The door stands 5 centimetres out from the wall, as two faces in
	// the same plane would flicker.
	add_box(b.mesh, make_frame(), {-0.6f, 0.0f, d * 0.5f}, {0.6f, 2.2f, d * 0.5f + 0.05f}, paint(90, 60, 40));
	if (has(f, "VERANDA") || has(f, "PORCH") || has(f, "COLONIAL"))
	{
		// The veranda roof reaches 2.5 metres out at a height of 2.6, and its two posts stand 0.2
		// metres inside the outer edge.
		add_box(b.mesh, make_frame(), {-w * 0.5f, 2.6f, d * 0.5f}, {w * 0.5f, 2.8f, d * 0.5f + 2.5f}, roof);
		for (float x : {-w * 0.5f + 0.3f, w * 0.5f - 0.3f})
			add_tube(b.mesh, make_frame(), {x, 0.0f, d * 0.5f + 2.3f}, {x, 2.6f, d * 0.5f + 2.3f}, 0.12f, 4, wall);
	}
	if (has(f, "SHOPS"))
		add_box(b.mesh, make_frame(), {-w * 0.5f, 2.8f, d * 0.5f}, {w * 0.5f, 3.2f, d * 0.5f + 1.5f}, paint(160, 60, 50));
	// HOUSING alone is not enough: the name must also give a width above 15 metres. The test uses
	// the width as read, before the cut to 20.
	if (has(f, "GROUP") || (has(f, "HOUSING") && f.width > 15.0f))
	{
		// a group of houses round a yard
		for (int i = 0; i < 3; i++)
		{
			// Spreads three centres evenly, 3 metres in from each end: w = 20 gives -7, 0 and 7,
			// which leaves 2 metres between houses 5 metres wide. The row stands behind the main
			// house, from 4 to 9 metres beyond its back wall.
			const float x = -w * 0.5f + 3.0f + (float)i * (w - 6.0f) * 0.5f;
			add_block(b.mesh, x - 2.5f, x + 2.5f, -d * 0.5f - 9.0f, -d * 0.5f - 4.0f, 0.0f, 3.0f, wall, roof, glass(), 0.0f);
			add_hip_roof(b.mesh, x - 2.8f, x + 2.8f, -d * 0.5f - 9.3f, -d * 0.5f - 3.7f, 3.0f, 1.6f, roof);
		}
	}
}

// Makes the poorest dwellings. Their size is drawn and any footprint in the name is ignored; words
// in the name choose the materials, the stilts and the shape of the roof.
void make_hut(building_parts &b, const name_facts &f, building_random &r)
{
	const float w = r.between(4.0f, 7.0f), d = r.between(3.5f, 6.0f);
	// Walls, door and roof are all measured up from this level, so a hut on stilts is the same hut
	// raised by 1.8 metres.
	const float floor = has(f, "STILT") ? 1.8f : 0.0f;
	const model_style wall = has(f, "BOHIOS") || has(f, "THATCHED") || has(f, "RICE") || has(f, "STILT") ? make_textured_style(TEXTURE_WOOD, 2.0f) : wall_style(f, r);
	// Thatch is tested before tin, so a name with both words is thatched. roof_style draws from
	// the stream only when neither kind of word is found.
	const model_style roof = has(f, "THATCHED") || has(f, "BOHIOS") ? paint(170, 150, 90) : has(f, "TIN") || has(f, "SLUM") || has(f, "LEAN") ? paint(130, 120, 110) : roof_style(f, r);
	b.wall_colour = paint(140, 110, 80);
	b.roof_colour = (roof.flags & SURFACE_FLAG_TEXTURED) ? paint(160, 80, 60) : roof;
	// Bit 0 of i picks the side in x and bit 1 the side in z, so 0 to 3 visit the four corners. At
	// 0.45 of the size the posts stand just inside the walls.
	if (floor > 0.0f)
		for (int i = 0; i < 4; i++)
			add_tube(b.mesh, make_frame(), {(i & 1 ? 1 : -1) * w * 0.45f, 0.0f, (i & 2 ? 1 : -1) * d * 0.45f}, {(i & 1 ? 1 : -1) * w * 0.45f, floor, (i & 2 ? 1 : -1) * d * 0.45f}, 0.15f, 4, paint(90, 70, 50));
	// Tents replace the hut altogether. The colours for the far box and the ruin must be set
	// before this return.
	if (has(f, "TENTS"))
	{
		for (int i = 0; i < 3; i++)
			add_gable_roof(b.mesh, make_frame(-6.0f + 6.0f * (float)i, 0.0f, 0.0f), -2.0f, 2.0f, -3.0f, 3.0f, 0.0f, 2.5f, paint(140, 130, 100), paint(140, 130, 100));
		return;
	}
	add_block(b.mesh, -w * 0.5f, w * 0.5f, -d * 0.5f, d * 0.5f, floor, floor + 2.6f, wall, roof, glass(), 0.0f);
	// The lean-to roof is a triangle 0.8 metres high on one side and nothing on the other. The
	// turned frame makes the prism run along x, the width of the hut, instead of z.
	if (has(f, "LEAN"))
		add_prism(b.mesh, make_frame(0.0f, 0.0f, 0.0f, -half_pi), {{-d * 0.5f - 0.4f, floor + 2.6f}, {d * 0.5f + 0.4f, floor + 2.6f}, {d * 0.5f + 0.4f, floor + 3.4f}}, -w * 0.5f - 0.4f, w * 0.5f + 0.4f, roof);
	else
		add_gable_roof(b.mesh, make_frame(), -w * 0.5f - 0.5f, w * 0.5f + 0.5f, -d * 0.5f - 0.5f, d * 0.5f + 0.5f, floor + 2.6f, floor + 2.6f + d * 0.45f, roof, wall);
	add_box(b.mesh, make_frame(), {-0.5f, floor, d * 0.5f}, {0.5f, floor + 1.9f, d * 0.5f + 0.05f}, paint(50, 40, 30));
}

void make_block_of_flats(building_parts &b, const name_facts &f, building_random &r)
{
	float w = f.width > 0.0f ? f.width : r.between(18.0f, 30.0f);
	float d = f.depth > 0.0f ? f.depth : r.between(12.0f, 18.0f);
	// A tower with no footprint in its name is made square, replacing the two sizes already drawn.
	if (has(f, "TOWER") && f.width <= 0.0f)
		w = d = r.between(16.0f, 22.0f);
	// Cells can ask for up to 120 metres a side; 12X12 is cut to 60 by 60 here.
	w = std::min(w, 60.0f);
	d = std::min(d, 60.0f);
	// Metres in the name win over storeys, and storeys over a drawn height. Five storeys at 3.2
	// metres give 16 metres.
	float h = f.height > 0.0f ? f.height : f.floors > 0 ? 3.2f * (float)f.floors : has(f, "TOWER") ? r.between(35.0f, 60.0f) : r.between(12.0f, 24.0f);
	const model_style wall = wall_style(f, r), roof = paint(110, 110, 108);
	b.wall_colour = wall_colour_of(wall);
	b.roof_colour = roof;
	// A footprint more than 2.5 times as wide as it is deep counts as a bar even without the word:
	// 60 by 20 does, since 60 is above 50. A bar stays one plain block, with no wings and no upper
	// storey.
	if (has(f, "BAR") || (w > 2.5f * d))
		add_block(b.mesh, -w * 0.5f, w * 0.5f, -d * 0.5f, d * 0.5f, 0.0f, h, wall, roof, glass(), 3.1f);
	else if (has(f, "CORNER") || has(f, "EX_") || has(f, "IN_"))
	{
		// an L of two wings
		add_block(b.mesh, -w * 0.5f, w * 0.5f, -d * 0.5f, -d * 0.5f + d * 0.45f, 0.0f, h, wall, roof, glass(), 3.1f);
		// The second wing starts where the first one ends, so the two share no volume. For 20 by
		// 20 the first covers z from -10 to -1, the second x from -10 to -2 and z from -1 to 10.
		add_block(b.mesh, -w * 0.5f, -w * 0.5f + w * 0.4f, -d * 0.5f + d * 0.45f, d * 0.5f, 0.0f, h, wall, roof, glass(), 3.1f);
	}
	else
	{
		add_block(b.mesh, -w * 0.5f, w * 0.5f, -d * 0.5f, d * 0.5f, 0.0f, h, wall, roof, glass(), 3.1f);
		if (has(f, "BEVEL") || has(f, "HOTEL") || has(f, "OFFICE"))
			add_block(b.mesh, -w * 0.35f, w * 0.35f, -d * 0.35f, d * 0.35f, h, h + 4.0f, wall, roof, glass(), 0.0f);
	}
	// plant on the roof and an entrance canopy
	add_box(b.mesh, make_frame(), {-2.0f, h, -2.0f}, {2.0f, h + 2.5f, 2.0f}, paint(120, 120, 118));
	add_box(b.mesh, make_frame(), {-3.0f, 3.0f, d * 0.5f}, {3.0f, 3.3f, d * 0.5f + 2.0f}, paint(90, 90, 90));
	// Thai flats get a hip roof over the flat one, a quarter of the shorter side high: 20 by 16
	// gives 4 metres, enough to cover the plant box at the middle.
	if (f.thai && !has(f, "OFFICE") && !has(f, "HOTEL"))
		add_hip_roof(b.mesh, -w * 0.5f - 0.5f, w * 0.5f + 0.5f, -d * 0.5f - 0.5f, d * 0.5f + 0.5f, h, std::min(w, d) * 0.25f, roof_style(f, r));
}

void make_compound(building_parts &b, const name_facts &f, building_random &r)
{
	const float w = f.width > 0.0f ? f.width : 20.0f, d = f.depth > 0.0f ? f.depth : 20.0f;
	// Storeys count 3 metres each here; without them the main range is 6 metres high and the side
	// wings 4.2.
	const float h = f.floors > 0 ? 3.0f * (float)f.floors : 6.0f;
	const model_style wall = wall_style(f, r), roof = roof_style(f, r);
	b.wall_colour = wall_colour_of(wall);
	b.roof_colour = (roof.flags & SURFACE_FLAG_TEXTURED) ? paint(160, 80, 60) : roof;
	// buildings round a courtyard inside a wall
	add_block(b.mesh, -w * 0.5f, w * 0.5f, -d * 0.5f, -d * 0.5f + d * 0.3f, 0.0f, h, wall, roof, glass(), 3.0f);
	// The back range fills the first 0.3 of the depth, so the side wings begin at -0.2 d, exactly
	// at its inner face.
	add_block(b.mesh, -w * 0.5f, -w * 0.5f + w * 0.3f, -d * 0.2f, d * 0.5f, 0.0f, h * 0.7f, wall, roof, glass(), 3.0f);
	add_block(b.mesh, w * 0.5f - w * 0.3f, w * 0.5f, -d * 0.2f, d * 0.5f, 0.0f, h * 0.7f, wall, roof, glass(), 3.0f);
	// The front wall closes the gap between the wings: for w = 20 they cover -10 to -4 and 4 to
	// 10, and the wall -4 to 4.
	add_box(b.mesh, make_frame(), {-w * 0.2f, 0.0f, d * 0.5f - 0.4f}, {w * 0.2f, 2.2f, d * 0.5f}, wall);
	if (has(f, "TOWER"))
		add_block(b.mesh, -4.0f, 4.0f, -d * 0.5f, -d * 0.5f + 8.0f, 0.0f, h + 12.0f, wall, roof, glass(), 3.0f);
}

// A height in the name sets the tower only; the nave has one size for a church and another for a
// cathedral. Nothing is drawn, so names with the same words and height give the same church.
void make_church(building_parts &b, const name_facts &f, building_random &r)
{
	const float tower = f.height > 0.0f ? f.height : has(f, "CATHEDRAL") ? 75.0f : 35.0f;
	const float nave_l = has(f, "CATHEDRAL") ? 60.0f : 28.0f, nave_w = has(f, "CATHEDRAL") ? 22.0f : 12.0f, nave_h = has(f, "CATHEDRAL") ? 22.0f : 11.0f;
	const model_style wall = f.georgian ? paint(200, 188, 160) : paint(180, 170, 150), roof = f.georgian ? paint(70, 110, 80) : paint(90, 80, 76);
	b.wall_colour = wall;
	b.roof_colour = roof;
	// TOWER alone means a free-standing tower without a nave. With TWIN or SINGLE the word only
	// says how many towers the church has.
	const bool tower_only = has(f, "TOWER") && !has(f, "TWIN") && !has(f, "SINGLE");
	if (!tower_only)
	{
		add_block(b.mesh, -nave_w * 0.5f, nave_w * 0.5f, -nave_l * 0.5f, nave_l * 0.5f, 0.0f, nave_h, wall, roof, glass(), 0.0f);
		// The nave runs along z, but the gable roof lays its ridge along x. The quarter turn
		// brings them together, which is why the length is passed as the first range and the width
		// as the second.
		add_gable_roof(b.mesh, make_frame(0, 0, 0, half_pi), -nave_l * 0.5f, nave_l * 0.5f, -nave_w * 0.5f - 0.5f, nave_w * 0.5f + 0.5f, nave_h, nave_h + nave_w * 0.6f, roof, wall);
		// Four windows a side, each box reaching 5 centimetres out from the wall to show. On the
		// 28 metre nave they start at z = -9.8 and step 6.16, so the last ends at 10.28, inside
		// the end wall at 14.
		for (float side : {-1.0f, 1.0f})
			for (int i = 0; i < 4; i++)
				add_box(b.mesh, make_frame(), {side * nave_w * 0.5f - 0.05f, nave_h * 0.3f, -nave_l * 0.35f + (float)i * nave_l * 0.22f}, {side * nave_w * 0.5f + 0.05f, nave_h * 0.8f,
					-nave_l * 0.35f + (float)i * nave_l * 0.22f + 1.6f}, paint(70, 80, 120));
	}
	const int towers = has(f, "TWIN") || has(f, "CATHEDRAL") ? 2 : 1;
	for (int t = 0; t < towers; t++)
	{
		// Towers stand at the +z end and bite into the nave so that no gap shows: a nave ending at
		// 14 has its tower centred on 17 with the back face at 13.5. A tower without a nave stands
		// at the origin.
		const float x = towers == 2 ? (t == 0 ? -nave_w * 0.35f : nave_w * 0.35f) : 0.0f, z = tower_only ? 0.0f : nave_l * 0.5f + 3.0f;
		const float tw = has(f, "CATHEDRAL") ? 5.0f : 3.5f;
		// The shaft takes 0.72 of the height and the spire the other 0.28, so the two end at the
		// full height: 35 metres is 25.2 plus 9.8. A change to one share needs the opposite change
		// in the other.
		add_block(b.mesh, x - tw, x + tw, z - tw, z + tw, 0.0f, tower * 0.72f, wall, roof, glass(), 0.0f);
		if (f.georgian)
			add_cylinder(b.mesh, make_frame(x, tower * 0.72f, z, 0.0f, half_pi), 0.0f, tw, tower * 0.28f, 0.0f, 8, roof);
		else
			add_hip_roof(b.mesh, x - tw, x + tw, z - tw, z + tw, tower * 0.72f, tower * 0.28f, roof);
	}
	if (f.georgian && !tower_only)
	{
		// The drum of the dome starts at the ridge of the nave roof, 11 + 7.2 = 18.2 metres for a
		// church, and the dome sits on top of it 4 metres higher.
		add_cylinder(b.mesh, make_frame(0.0f, nave_h + nave_w * 0.6f, 0.0f, 0.0f, half_pi), 0.0f, 3.5f, 4.0f, 3.5f, 10, wall);
		add_dome(b.mesh, make_frame(0.0f, nave_h + nave_w * 0.6f + 4.0f, 0.0f), {3.6f, 4.0f, 3.6f}, 10, 3, paint(200, 170, 70, 80));
	}
	(void)r;
}

// Builds one of three fixed designs and draws nothing. TOWER is tested first, then OFFICE; a name
// with neither gets the whole walled square.
void make_kremlin(building_parts &b, const name_facts &f, building_random &r)
{
	const model_style brick = make_textured_style(TEXTURE_BRICK, 4.0f), roof = paint(70, 110, 80), gold = paint(210, 176, 70, 120);
	b.wall_colour = paint(170, 80, 60);
	b.roof_colour = roof;
	if (has(f, "TOWER"))
	{
		// The stages must meet: the shaft ends at 30, the upper stage at 38 and the spire at 38 +
		// 16 = 54, with the gilt ball centred at 55.
		add_block(b.mesh, -5.0f, 5.0f, -5.0f, 5.0f, 0.0f, 30.0f, brick, roof, glass(), 0.0f);
		add_block(b.mesh, -3.5f, 3.5f, -3.5f, 3.5f, 30.0f, 38.0f, brick, roof, glass(), 0.0f);
		add_cylinder(b.mesh, make_frame(0.0f, 38.0f, 0.0f, 0.0f, half_pi), 0.0f, 3.6f, 16.0f, 0.0f, 8, roof);
		add_ellipsoid(b.mesh, make_frame(0.0f, 55.0f, 0.0f), {0.9f, 0.9f, 0.9f}, 8, 4, gold);
		return;
	}
	if (has(f, "OFFICE"))
	{
		add_block(b.mesh, -30.0f, 30.0f, -10.0f, 10.0f, 0.0f, 16.0f, paint(220, 200, 150), roof, glass(), 4.0f);
		add_gable_roof(b.mesh, make_frame(), -30.5f, 30.5f, -10.5f, 10.5f, 16.0f, 21.0f, roof, paint(220, 200, 150));
		add_dome(b.mesh, make_frame(0.0f, 21.0f, 0.0f), {6.0f, 6.0f, 6.0f}, 10, 3, roof);
		return;
	}
	// walls with towers round a square of domed buildings
	const float s = 60.0f;
	for (int side = 0; side < 4; side++)
	{
		// The same wall is built four times, each in a frame turned a further quarter.
		model_frame g = make_frame(0.0f, 0.0f, 0.0f, half_pi * (float)side);
		add_box(b.mesh, g, {-s, 0.0f, s - 3.0f}, {s, 12.0f, s}, brick);
		// Each side adds the tower at its own right-hand end only, so four sides give four corners
		// and none twice. The point is turned into scene coordinates because the tower itself is
		// built unturned.
		const vec3d corner = frame_point(g, {s, 0.0f, s});
		add_box(b.mesh, make_frame(), {corner.x - 4.0f, 0.0f, corner.z - 4.0f}, {corner.x + 4.0f, 20.0f, corner.z + 4.0f}, brick);
		add_cylinder(b.mesh, make_frame(corner.x, 20.0f, corner.z, 0.0f, half_pi), 0.0f, 4.2f, 10.0f, 0.0f, 8, roof);
	}
	for (int d = 0; d < 3; d++)
	{
		const float x = -20.0f + 20.0f * (float)d;
		add_block(b.mesh, x - 7.0f, x + 7.0f, -7.0f, 7.0f, 0.0f, 14.0f, paint(230, 225, 210), roof, glass(), 0.0f);
		add_cylinder(b.mesh, make_frame(x, 14.0f, 0.0f, 0.0f, half_pi), 0.0f, 3.0f, 5.0f, 3.0f, 10, paint(230, 225, 210));
		// The gilt dome is centred at 20 and reaches down to 16, inside the drum that ends at 19,
		// so the joint between them is hidden.
		add_ellipsoid(b.mesh, make_frame(x, 20.0f, 0.0f), {3.3f, 4.0f, 3.3f}, 10, 6, gold);
	}
	(void)r;
}

// Tries the stupa first, then the statue, and makes a temple hall of the rest. The sizes are fixed
// for each and no random number is used.
void make_temple(building_parts &b, const name_facts &f, building_random &r)
{
	const model_style white = paint(240, 236, 226), gold = paint(220, 180, 60, 160), roof = paint(190, 70, 40), roof2 = paint(60, 120, 70);
	b.wall_colour = white;
	b.roof_colour = roof;
	if (has(f, "CHEDI") || has(f, "STUPA"))
	{
		// a bell-shaped stupa on stepped bases with a spire
		add_block(b.mesh, -12.0f, 12.0f, -12.0f, 12.0f, 0.0f, 2.0f, white, white, glass(), 0.0f);
		add_block(b.mesh, -9.0f, 9.0f, -9.0f, 9.0f, 2.0f, 4.0f, white, white, glass(), 0.0f);
		// The first number of each section is its height and the third and fourth are its radii.
		// The loft begins at 4, the top of the second base, and closes to a point at 31.
		add_loft(b.mesh, make_frame(0, 0, 0, 0, half_pi), {{4.0f, 0.0f, 7.0f, 7.0f, 0.0f}, {9.0f, 0.0f, 7.5f, 7.5f, 0.0f}, {14.0f, 0.0f, 5.5f, 5.5f, 0.0f}, {17.0f, 0.0f, 2.0f, 2.0f, 0.0f},
			{30.0f, 0.0f, 0.3f, 0.3f, 0.0f}, {31.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, 14, has(f, "GOLDEN") ? gold : white);
		if (has(f, "COMPOUND"))
			for (int c = 0; c < 4; c++)
			{
				// The added eighth of a turn puts the small stupas on the diagonals: 20 metres out
				// is 14.1 along x and z, beyond the corners of the base at 12.
				const float a = half_pi * (float)c + 0.7854f;
				add_loft(b.mesh, make_frame(20.0f * std::sin(a), 0.0f, 20.0f * std::cos(a), 0.0f, half_pi), {{0.0f, 0.0f, 2.5f, 2.5f, 0.0f}, {4.0f, 0.0f, 2.5f, 2.5f, 0.0f}, {8.0f, 0.0f, 0.2f, 0.2f, 0.0f},
					{9.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, 10, white);
			}
		return;
	}
	if (has(f, "BUDDHA"))
	{
		add_block(b.mesh, -6.0f, 6.0f, -4.0f, 4.0f, 0.0f, 2.0f, white, white, glass(), 0.0f);
		// Legs, body and head are overlapping ellipsoids so that no gap shows: they span heights
		// of 1.5 to 6.5, 4 to 12 and 11.1 to 14.9. Moving one means moving those above it.
		add_ellipsoid(b.mesh, make_frame(0.0f, 4.0f, 0.0f), {5.0f, 2.5f, 3.5f}, 10, 6, gold);
		add_ellipsoid(b.mesh, make_frame(0.0f, 8.0f, 0.0f), {3.0f, 4.0f, 2.2f}, 10, 6, gold);
		add_ellipsoid(b.mesh, make_frame(0.0f, 13.0f, 0.3f), {1.6f, 1.9f, 1.6f}, 10, 6, gold);
		add_cylinder(b.mesh, make_frame(0.0f, 14.6f, 0.3f, 0.0f, half_pi), 0.0f, 0.6f, 1.5f, 0.0f, 8, gold);
		return;
	}
	// a hall with stacked steep roofs, eaves swept up, in two colours
	const float w = has(f, "OUTBUILDING") ? 10.0f : 16.0f, l = has(f, "OUTBUILDING") ? 16.0f : 34.0f, h = has(f, "OUTBUILDING") ? 5.0f : 8.0f;
	add_block(b.mesh, -w * 0.5f, w * 0.5f, -l * 0.5f, l * 0.5f, 0.0f, 1.2f, white, white, glass(), 0.0f);
	add_block(b.mesh, -w * 0.5f + 1.0f, w * 0.5f - 1.0f, -l * 0.5f + 1.0f, l * 0.5f - 1.0f, 1.2f, h, white, roof, glass(), 0.0f);
	for (int tier = 0; tier < 3; tier++)
	{
		// Each tier is drawn in by 0.12 of the width and raised 2.5 metres: for w = 16 the insets
		// are 0, 1.92 and 3.84 and the eaves 8, 10.5 and 13. The roof keeps its full rise, so the
		// narrower tiers stand out above the wider ones.
		const float inset = (float)tier * w * 0.12f, y = h + (float)tier * 2.5f;
		add_gable_roof(b.mesh, make_frame(0, 0, 0, half_pi), -l * 0.5f + inset, l * 0.5f - inset, -w * 0.5f - 1.0f + inset, w * 0.5f + 1.0f - inset, y, y + w * 0.45f, tier % 2 ? roof2 : roof, gold);
	}
	add_tube(b.mesh, make_frame(), {0.0f, h + 7.5f + w * 0.45f, l * 0.5f - 1.0f}, {0.0f, h + 10.0f + w * 0.45f, l * 0.5f + 0.5f}, 0.2f, 4, gold);
	// A second roof without the quarter turn has its ridge along x, across the main one, and makes
	// the hall look cross-shaped.
	if (has(f, "CROSS"))
		add_gable_roof(b.mesh, make_frame(), -l * 0.4f, l * 0.4f, -w * 0.4f, w * 0.4f, h, h + w * 0.4f, roof, gold);
	(void)r;
}

void make_wall_piece(building_parts &b, const name_facts &f, building_random &r)
{
	const model_style wall = paint(236, 230, 214), roof = paint(180, 70, 40);
	b.wall_colour = wall;
	b.roof_colour = roof;
	// The digit after SOLID counts lengths of 5 metres: 8 gives 40. A piece without one is 8
	// metres long.
	const float l = has(f, "SOLID8") ? 40.0f : has(f, "SOLID4") ? 20.0f : has(f, "SOLID2") ? 10.0f : 8.0f;
	// A corner is two plain arms that overlap where they meet. It returns early, without coping,
	// gate or cloister.
	if (has(f, "CORNER"))
	{
		add_box(b.mesh, make_frame(), {-4.0f, 0.0f, -0.4f}, {4.0f, 3.0f, 0.4f}, wall);
		add_box(b.mesh, make_frame(), {-4.0f, 0.0f, -4.0f}, {-3.2f, 3.0f, 0.4f}, wall);
		return;
	}
	add_box(b.mesh, make_frame(), {-l * 0.5f, 0.0f, -0.4f}, {l * 0.5f, 3.0f, 0.4f}, wall);
	add_gable_roof(b.mesh, make_frame(), -l * 0.5f, l * 0.5f, -0.6f, 0.6f, 3.0f, 3.6f, roof, wall);
	if (has(f, "DOOR"))
	{
		// The gatehouse is twice as thick as the wall and 2 metres taller, so it stands out on
		// both sides; the door is set on its +z face.
		add_block(b.mesh, -2.0f, 2.0f, -0.8f, 0.8f, 0.0f, 5.0f, wall, roof, glass(), 0.0f);
		add_hip_roof(b.mesh, -2.4f, 2.4f, -1.2f, 1.2f, 5.0f, has(f, "FANCY") ? 4.0f : 1.5f, roof);
		add_box(b.mesh, make_frame(), {-1.0f, 0.0f, 0.8f}, {1.0f, 3.0f, 0.85f}, paint(90, 50, 30));
	}
	if (has(f, "CLOISTER"))
		add_box(b.mesh, make_frame(), {-l * 0.5f, 2.8f, 0.4f}, {l * 0.5f, 3.1f, 3.0f}, roof);
	(void)r;
}

void make_shed(building_parts &b, const name_facts &f, building_random &r)
{
	const float w = f.width > 0.0f ? std::min(f.width, 120.0f) : r.between(20.0f, 40.0f);
	const float d = f.depth > 0.0f ? std::min(f.depth, 120.0f) : r.between(15.0f, 30.0f);
	const float h = f.height > 0.0f ? f.height : r.between(6.0f, 11.0f);
	// Sheds in the ports take one of two metal greys instead of the general wall colours.
	const model_style wall = f.port ? (r.next() < 0.5f ? paint(120, 140, 160) : paint(170, 170, 165)) : wall_style(f, r);
	const model_style roof = paint(120, 122, 124);
	b.wall_colour = wall_colour_of(wall);
	b.roof_colour = roof;
	add_block(b.mesh, -w * 0.5f, w * 0.5f, -d * 0.5f, d * 0.5f, 0.0f, h, wall, roof, glass(), 0.0f);
	add_gable_roof(b.mesh, make_frame(), -w * 0.5f - 0.3f, w * 0.5f + 0.3f, -d * 0.5f - 0.3f, d * 0.5f + 0.3f, h, h + d * 0.15f, roof, wall);
	// One door for every full 18 metres of front, and at least one. A width of 40 gives two, each
	// in the middle of its half, at -10 and 10.
	const int doors = std::max(1, (int)(w / 18.0f));
	for (int i = 0; i < doors; i++)
	{
		const float x = -w * 0.5f + (w / (float)doors) * ((float)i + 0.5f);
		// The door is kept a metre below the eaves of a low shed: h = 4 gives a 3 metre door.
		add_box(b.mesh, make_frame(), {x - 3.0f, 0.0f, d * 0.5f}, {x + 3.0f, std::min(5.0f, h - 1.0f), d * 0.5f + 0.1f}, paint(80, 84, 88));
	}
	// The glass strip stands out 0.05 metres and the doors 0.1, so where they overlap the door is
	// in front: at h = 6 the strip covers 4.2 to 5.1 and the door reaches 5.
	add_box(b.mesh, make_frame(), {-w * 0.5f + 1.0f, h * 0.7f, d * 0.5f}, {w * 0.5f - 1.0f, h * 0.85f, d * 0.5f + 0.05f}, glass());
	if (has(f, "PUMP"))
		for (int p = 0; p < 2; p++)
			add_tube(b.mesh, make_frame(), {w * 0.5f, 1.0f + (float)p, 0.0f}, {w * 0.5f + 15.0f, 1.0f + (float)p, 0.0f}, 0.4f, 6, paint(110, 110, 104));
}

void make_tanks(building_parts &b, const name_facts &f, building_random &r)
{
	const model_style tank = smooth_paint(208, 208, 200, 30);
	b.wall_colour = paint(200, 200, 194);
	b.roof_colour = b.wall_colour;
	const float w = f.width > 0.0f ? f.width : 20.0f, d = f.depth > 0.0f ? f.depth : 20.0f;
	int columns = 1, rows = 1;
	if (has(f, "GROUP") || has(f, "TANKS") || has(f, "STORAGE"))
	{
		// About one tank to each 22 metres: 30 by 50 rounds to one column and two rows.
		columns = std::max(1, (int)std::round(w / 22.0f));
		rows = std::max(1, (int)std::round(d / 22.0f));
		// The name promises several tanks, so a footprint with room for one, such as the default
		// 20 by 20, is split into four instead.
		if (columns * rows == 1)
			columns = rows = 2;
	}
	const float cell_w = w / (float)columns, cell_d = d / (float)rows;
	// Four tenths of the smaller side of a cell leaves a fifth of it free between neighbours:
	// cells of 30 by 25 give a radius of 10.
	const float radius = std::max(2.0f, std::min(cell_w, cell_d) * 0.4f);
	// Drawn once, outside the loops, so that all upright tanks of a group have the same height.
	const float height = f.height > 0.0f ? f.height : radius * r.between(0.9f, 1.5f);
	for (int c = 0; c < columns; c++)
		for (int q = 0; q < rows; q++)
		{
			const float x = -w * 0.5f + cell_w * ((float)c + 0.5f), z = -d * 0.5f + cell_d * ((float)q + 0.5f);
			// In CYLINDER groups every second column lies on its side along z. Its centre is one
			// radius up, so it rests on the ground.
			if (has(f, "CYLINDER") && c % 2 == 1)
				add_cylinder(b.mesh, make_frame(x, radius * 0.6f, z), -cell_d * 0.4f, radius * 0.6f, cell_d * 0.4f, radius * 0.6f, 12, tank);
			else
			{
				add_cylinder(b.mesh, make_frame(x, 0.0f, z, 0.0f, half_pi), 0.0f, radius, height, radius, 14, tank);
				add_cylinder(b.mesh, make_frame(x, height, z, 0.0f, half_pi), 0.0f, radius, radius * 0.15f, radius * 0.2f, 14, paint(180, 180, 174));
			}
		}
	// The pad is raised 5 centimetres to keep it from flickering against ground at the same
	// height.
	add_flat_polygon(b.mesh, make_frame(0.0f, 0.05f, 0.0f), {{-w * 0.5f, -d * 0.5f}, {-w * 0.5f, d * 0.5f}, {w * 0.5f, d * 0.5f}, {w * 0.5f, -d * 0.5f}}, paint(110, 108, 100));
}

void make_pipes(building_parts &b, const name_facts &f, building_random &r)
{
	const model_style pipe = smooth_paint(150, 150, 144, 40), support = paint(100, 100, 96);
	b.wall_colour = paint(140, 140, 134);
	b.roof_colour = b.wall_colour;
	const bool overhead = has(f, "OVERHEAD") || has(f, "OVERROAD");
	const float y = overhead ? 6.0f : 1.0f, half = 10.0f;
	// Lays two pipes between the given points, the second 0.8 metres above the first, so each
	// branch below comes out as a matching pair.
	auto run = [&](vec3d a, vec3d c) {
		for (int p = 0; p < 2; p++)
			add_tube(b.mesh, make_frame(), {a.x, a.y + 0.8f * (float)p, a.z}, {c.x, c.y + 0.8f * (float)p, c.z}, 0.35f, 8, pipe);
	};
	const bool angled = has(f, "ANGLED");
	// The main run goes along z from -10 to 10. END stops it at the middle unless TOP is there
	// too, and ANGLED lifts the far end by 6 metres.
	run({0.0f, y, -half}, {0.0f, angled ? y + 6.0f : y, has(f, "END") && !has(f, "TOP") ? 0.0f : half});
	if (has(f, "CORNER") || has(f, "_T") || has(f, "CROSS"))
		run({0.0f, y, 0.0f}, {half, y, 0.0f});
	if (has(f, "CROSS"))
		run({0.0f, y, 0.0f}, {-half, y, 0.0f});
	// Steps of 5 are exact in a float, so z reaches 10 and five supports are made. Their tops at y
	// - 0.3 just meet the lower pipe, whose underside is at y - 0.35.
	for (float z = -half; z <= half; z += 5.0f)
		add_box(b.mesh, make_frame(), {-0.8f, 0.0f, z - 0.3f}, {0.8f, y - 0.3f, z + 0.3f}, support);
	(void)r;
}

void make_barrels(building_parts &b, const name_facts &f, building_random &r)
{
	b.wall_colour = paint(60, 90, 120);
	b.roof_colour = b.wall_colour;
	// DRUM is also part of DRUMS, hence the second test: the singular gives one barrel, PALETTE
	// four, and anything else 24.
	const int n = has(f, "PALETTE") ? 4 : has(f, "DRUM") && !has(f, "DRUMS") ? 1 : 24;
	const int columns = n == 1 ? 1 : n == 4 ? 2 : 6;
	for (int i = 0; i < n; i++)
	{
		// Remainder and whole division turn i into column and row: with six columns, i = 8 is
		// column 2 of row 1. The spacing of 0.65 leaves 7 centimetres between barrels 0.58 across.
		const float x = (float)(i % columns) * 0.65f - (float)columns * 0.3f, z = (float)(i / columns) * 0.65f;
		// The colours vary by position, not by draw, and the remainders keep red within 60 to 139
		// and blue within 61 to 120.
		const model_style colour = paint(60 + (i * 37) % 80, 90, 120 - (i * 23) % 60);
		// On a pallet the barrels start at 0.15, the thickness of the boards added below.
		add_cylinder(b.mesh, make_frame(x, n == 4 ? 0.15f : 0.0f, z, 0.0f, half_pi), 0.0f, 0.29f, 0.88f, 0.29f, 8, colour);
	}
	if (n == 4)
		add_box(b.mesh, make_frame(), {-0.7f, 0.0f, -0.3f}, {0.7f, 0.15f, 1.0f}, make_textured_style(TEXTURE_WOOD, 1.0f));
	(void)r;
}

void make_crane(building_parts &b, const name_facts &f, building_random &r)
{
	// Every level of the crane is a share of this height, so the parts stay joined at any size:
	// for 40 metres the legs end at 24, where the body begins, and the jib starts at 28.
	const float h = f.height > 0.0f ? f.height : 40.0f;
	const model_style steel = paint(210, 170, 40);
	b.wall_colour = steel;
	b.roof_colour = steel;
	for (int leg = 0; leg < 4; leg++)
		add_tube(b.mesh, make_frame(), {(leg & 1 ? 1.0f : -1.0f) * 5.0f, 0.0f, (leg & 2 ? 1.0f : -1.0f) * 6.0f}, {(leg & 1 ? 1.0f : -1.0f) * 4.0f, h * 0.6f, (leg & 2 ? 1.0f : -1.0f) * 4.0f}, 0.4f, 6, steel);
	add_box(b.mesh, make_frame(), {-5.0f, h * 0.6f, -5.0f}, {5.0f, h * 0.7f, 5.0f}, steel);
	add_box(b.mesh, make_frame(), {-1.0f, h * 0.7f, -12.0f}, {1.0f, h * 0.78f, 35.0f}, steel);
	add_box(b.mesh, make_frame(), {-2.0f, h * 0.7f, -3.0f}, {2.0f, h * 0.85f, 3.0f}, paint(220, 220, 210));
	// The rope hangs near the end of the jib, from 28 down to 12 metres on a 40 metre crane.
	add_tube(b.mesh, make_frame(), {0.0f, h * 0.7f, 30.0f}, {0.0f, h * 0.3f, 30.0f}, 0.05f, 3, paint(40, 40, 40));
	(void)r;
}

void make_chimney(building_parts &b, const name_facts &f, building_random &r)
{
	const float h = f.height > 0.0f ? f.height : 40.0f;
	const model_style brick = has(f, "002") ? paint(190, 186, 178) : make_textured_style(TEXTURE_BRICK, 3.0f);
	// Must follow the same test as the stack above, so that the far form and the ruin match its
	// colour.
	b.wall_colour = has(f, "002") ? paint(190, 186, 178) : paint(160, 90, 70);
	b.roof_colour = paint(40, 40, 40);
	add_cylinder(b.mesh, make_frame(0.0f, 0.0f, 0.0f, 0.0f, half_pi), 0.0f, h * 0.06f, h, h * 0.035f, 12, brick);
	// The red band covers the top tenth. Its radius for 40 metres is 1.8, while the tapering stack
	// is down to 1.5 there, so the band lies outside the stack.
	add_cylinder(b.mesh, make_frame(0.0f, h * 0.9f, 0.0f, 0.0f, half_pi), 0.0f, h * 0.045f, h * 0.1f, h * 0.045f, 12, paint(190, 60, 50));
	add_block(b.mesh, -6.0f, 6.0f, -5.0f, 5.0f, 0.0f, 5.0f, brick, paint(100, 100, 100), glass(), 0.0f);
	(void)r;
}

void make_crates(building_parts &b, const name_facts &f, building_random &r)
{
	b.wall_colour = paint(110, 100, 70);
	b.roof_colour = paint(92, 100, 70);
	// Gives 3 to 6 stacks, each one to three crates of 1.2 metres high and turned a little at
	// random.
	const int stacks = 3 + r.below(4);
	for (int s = 0; s < stacks; s++)
	{
		// Four stacks to a row: s = 5 stands at x = -2 in the second row, z = 2.
		const float x = -6.0f + 4.0f * (float)(s % 4), z = -2.0f + 4.0f * (float)(s / 4), h = 1.2f * (float)(1 + r.below(3));
		add_box(b.mesh, make_frame(x, 0.0f, z, r.between(-0.2f, 0.2f)), {-1.5f, 0.0f, -1.5f}, {1.5f, h, 1.5f}, make_textured_style(TEXTURE_WOOD, 1.2f));
	}
	// the camouflage net over them on poles
	add_gable_roof(b.mesh, make_frame(), -9.0f, 9.0f, -5.0f, 7.0f, 3.0f, 4.5f, camouflage_style(TEXTURE_CAMOUFLAGE_WOODLAND, 4.0f), camouflage_style(TEXTURE_CAMOUFLAGE_WOODLAND, 4.0f));
	// The poles end at 3 metres, the eaves of the net, and stand half a metre inside its edges.
	for (int p = 0; p < 4; p++)
		add_tube(b.mesh, make_frame(), {(p & 1 ? 8.5f : -8.5f), 0.0f, (p & 2 ? 6.5f : -4.5f)}, {(p & 1 ? 8.5f : -8.5f), 3.0f, (p & 2 ? 6.5f : -4.5f)}, 0.08f, 4, paint(90, 70, 50));
	(void)f;
}

void make_blast_shield(building_parts &b, const name_facts &f, building_random &r)
{
	const model_style concrete = paint(170, 168, 160);
	b.wall_colour = concrete;
	b.roof_colour = concrete;
	// The last character of the name is taken as a number, so the name must end in a digit from 1
	// up: 1 gives 12 metres, 2 gives 16 and 3 gives 20.
	const float w = 12.0f + 4.0f * (float)(f.name.back() - '1');
	// The section is a triangle with its top off the middle, so one face is steeper than the
	// other. As with the lean-to roof, the turned frame makes it run along x.
	add_prism(b.mesh, make_frame(0.0f, 0.0f, 0.0f, -half_pi), {{-2.0f, 0.0f}, {2.0f, 0.0f}, {0.6f, 4.5f}}, -w * 0.5f, w * 0.5f, concrete);
	(void)r;
}

void make_watchtower(building_parts &b, const name_facts &f, building_random &r)
{
	const model_style wood = make_textured_style(TEXTURE_WOOD, 2.0f), roof = paint(90, 96, 86);
	b.wall_colour = paint(120, 100, 70);
	b.roof_colour = roof;
	// The legs lean inwards from 1.5 to 1.1 metres and end at 8, inside the edge of the cabin
	// floor.
	for (int leg = 0; leg < 4; leg++)
		add_tube(b.mesh, make_frame(), {(leg & 1 ? 1.5f : -1.5f), 0.0f, (leg & 2 ? 1.5f : -1.5f)}, {(leg & 1 ? 1.1f : -1.1f), 8.0f, (leg & 2 ? 1.1f : -1.1f)}, 0.15f, 4, wood);
	add_box(b.mesh, make_frame(), {-1.4f, 8.0f, -1.4f}, {1.4f, 9.2f, 1.4f}, wood);
	add_hip_roof(b.mesh, -1.8f, 1.8f, -1.8f, 1.8f, 10.5f, 1.2f, roof);
	// The cabin walls stop at 9.2 and the roof starts at 10.5; these posts bridge the open gap, so
	// the three heights must change together.
	for (int leg = 0; leg < 4; leg++)
		add_tube(b.mesh, make_frame(), {(leg & 1 ? 1.3f : -1.3f), 9.2f, (leg & 2 ? 1.3f : -1.3f)}, {(leg & 1 ? 1.3f : -1.3f), 10.5f, (leg & 2 ? 1.3f : -1.3f)}, 0.08f, 4, wood);
	(void)f;
	(void)r;
}

void make_supplies(building_parts &b, const name_facts &f, building_random &r)
{
	b.wall_colour = paint(100, 104, 80);
	b.roof_colour = b.wall_colour;
	for (int i = 0; i < 6; i++)
	{
		// Six boxes at steps of 3 metres, each 2.4 wide, leave gaps of 0.6. Only the height is
		// drawn; wood and painted boxes alternate by index.
		const float x = -7.5f + 3.0f * (float)i, h = r.between(1.0f, 2.5f);
		add_box(b.mesh, make_frame(x, 0.0f, 0.0f), {-1.2f, 0.0f, -3.0f}, {1.2f, h, 3.0f}, i % 2 ? make_textured_style(TEXTURE_WOOD, 1.0f) : paint(92, 100, 70));
	}
	for (int i = 0; i < 8; i++)
		add_cylinder(b.mesh, make_frame(-6.0f + 1.5f * (float)i, 0.0f, 5.0f, 0.0f, half_pi), 0.0f, 0.3f, 0.9f, 0.3f, 8, paint(60, 70, 50));
	(void)f;
}

void make_water_tower(building_parts &b)
{
	const model_style steel = paint(170, 172, 168);
	b.wall_colour = steel;
	b.roof_colour = steel;
	for (int leg = 0; leg < 4; leg++)
	{
		// An eighth of a turn plus quarters sets the legs at the corners of a square. They lean
		// from 4 metres out to 2.5 at a height of 20, and the tank reaches down to 19.5 between
		// them.
		const float a = 0.7854f + half_pi * (float)leg;
		add_tube(b.mesh, make_frame(), {4.0f * std::sin(a), 0.0f, 4.0f * std::cos(a)}, {2.5f * std::sin(a), 20.0f, 2.5f * std::cos(a)}, 0.25f, 5, steel);
	}
	add_ellipsoid(b.mesh, make_frame(0.0f, 24.0f, 0.0f), {5.0f, 4.5f, 5.0f}, 12, 8, smooth_paint(200, 200, 196));
}

// Chooses a maker by the first word found, so the order of the tests is part of the meaning: a
// name with both CRANE and HOUSE becomes a crane. A new kind must come before any shorter or more
// general word that its names also contain. A name that matches nothing becomes a block of flats.
void make_city_building(object_set &set, int index, const char *name, int destroyed, const char *destroyed_name)
{
	const name_facts f = read_name(name);
	// The seed depends on the name alone, so a building does not change when others are added or
	// the table is reordered.
	building_random r = {hash_name(name)};
	building_parts b;
	if (has(f, "WATER_TOWER"))
		make_water_tower(b);
	else if (has(f, "CRANE"))
		make_crane(b, f, r);
	else if (has(f, "CHIMNEY"))
		make_chimney(b, f, r);
	else if (has(f, "KREM") || has(f, "CULTURAL_FR_TOWER"))
		make_kremlin(b, f, r);
	else if (has(f, "CHEDI") || has(f, "STUPA") || has(f, "BUDDHA") || has(f, "TEMPLE") || has(f, "VIHARN"))
		make_temple(b, f, r);
	else if (has(f, "CATHEDRAL") || has(f, "CHURCH"))
	{
		(has(f, "WALL") ? make_wall_piece : make_church)(b, f, r);
		// a church holds a squad at its door and one at its back: the population puts
		// infantry at its parts
		if (!has(f, "WALL"))
		{
			// This object is built only to learn the bounds, so it must come after the church mesh
			// is complete.
			const file_object probe = make_file_object(b.mesh, false);
			const float *box = probe.bounding_box;
			const float back = 3.14159265f;
			std::uint32_t heading_back;
			// The heading travels as the bits of a float in an integer field. A plain conversion
			// would store 3 instead of half a turn.
			std::memcpy(&heading_back, &back, 4);
			// One squad stands 2 metres clear of the +z end, counting the tower, and the other 2
			// metres behind the back wall, turned to face away.
			b.parts.push_back({OBJECT_3D_US_INFANTRY_SAM_STANDING, 0.0f, 0.0f, box[5] + 2.0f, {0, 0, 0}});
			b.parts.push_back({OBJECT_3D_US_INFANTRY_SAM_STANDING, 0.0f, 0.0f, box[4] - 2.0f, {heading_back, 0, 0}});
		}
	}
	else if (has(f, "WALL"))
		make_wall_piece(b, f, r);
	else if (has(f, "PIPE"))
		make_pipes(b, f, r);
	else if (has(f, "BARRELS") || has(f, "DRUM"))
		make_barrels(b, f, r);
	else if (has(f, "CRATES"))
		make_crates(b, f, r);
	else if (has(f, "BLAST_SHIELD"))
		make_blast_shield(b, f, r);
	else if (has(f, "MILITARYSUPPLY"))
		make_supplies(b, f, r);
	else if (has(f, "TOWER001_1X1"))
		make_watchtower(b, f, r);
	else if (has(f, "CYLINDER") || has(f, "TANK"))
		make_tanks(b, f, r);
	else if (has(f, "SHED") || has(f, "PLANT") || has(f, "PUMP") || has(f, "STORAGE_FACILITY") || has(f, "CARGO") || has(f, "INDUSTRY"))
		make_shed(b, f, r);
	else if (has(f, "SLUM") || has(f, "HUT") || has(f, "LEAN") || has(f, "SHACK") || has(f, "STILT") || has(f, "RICE") || has(f, "BOHIOS") || has(f, "TENTS") || has(f, "REST1"))
		make_hut(b, f, r);
	else if (has(f, "COMP") && !has(f, "TOWER"))
		make_compound(b, f, r);
	else if (has(f, "HOUSE") || has(f, "VILLA") || has(f, "SMALLHOLD") || has(f, "VERANDA") || has(f, "SHOPS") || has(f, "SIMPLE") || has(f, "HOUSING1") || has(f, "HOUSING2")
		|| has(f, "HOUSING3") || has(f, "HOUSING4") || has(f, "HOUSING5") || has(f, "HOUSING6") || has(f, "HOUSING7") || has(f, "OUTSKIRTS"))
		make_house(b, f, r);
	else
		make_block_of_flats(b, f, r);
	finish_building(set, index, name, b, destroyed, destroyed_name);
}

// A block of trees drawn with the terrain.
void make_tree_block(object_set &set)
{
	model_mesh m;
	// Seeded from its own name, so the same 24 trees come out in every run.
	building_random r = {hash_name("AIRFIELD_FR_CUBA_TREEBLOCK")};
	for (int t = 0; t < 24; t++)
	{
		const float x = r.between(-30.0f, 30.0f), z = r.between(-30.0f, 30.0f), h = r.between(8.0f, 16.0f);
		// The trunk ends inside the crown: for a 10 metre tree it reaches 4 metres, and the crown
		// spans 2.7 to 9.7.
		add_cylinder(m, make_frame(x, 0.0f, z, 0.0f, half_pi), 0.0f, 0.3f, h * 0.4f, 0.25f, 5, paint(90, 70, 50));
		add_ellipsoid(m, make_frame(x, h * 0.62f, z), {h * 0.3f, h * 0.35f, h * 0.3f}, 7, 4, smooth_paint(50 + r.below(30), 90 + r.below(30), 40));
	}
	set.add_scene(make_scene(OBJECT_3D_AIRFIELD_FR_CUBA_TREEBLOCK, set.add_object(m, "AIRFIELD_FR_CUBA_TREEBLOCK")));
}

}  // namespace

// Walks the table of names from entry 1, since index 0 stands for no ruin below, and builds each
// name that starts with a listed region. Ruins are passed over because they are made together with
// their whole building.
void generate_city_buildings(object_set &set)
{
	// every named city scene that is not a ruin, with the ruin that follows it
	for (int index = 1; index < OBJECT_3D_LAST; index++)
	{
		const char *name = object_3d_name_table[index].name;
		const std::size_t length = std::strlen(name);
		if (length == 0 || std::strstr(name, "_DESTROYED"))
			continue;
		// The closing underscore makes the whole first token match, and it assures read_name of a
		// first token. A region added here without rules of its own gets the general colours.
		static const char *const regions[] = {"THAI_", "GRG_", "HOUSING_", "OFFICE_", "INDUSTRY_", "OIL_", "PORTNW_", "PORTSE_", "OUTSKIRTS_", "CHURCH_", "CULTURAL_", "FARM_", "MILITARY_",
			"CRATES_", "BLAST_"};
		bool city = false;
		for (const char *region : regions)
			if (std::strncmp(name, region, std::strlen(region)) == 0)
				city = true;
		if (!city)
			continue;
		const std::string ruin = std::string(name) + "_DESTROYED";
		int ruin_index = 0;
		// The ruin counts only if it is the very next entry under the exact name; otherwise the
		// index stays 0. The bound is tested first so that the last entry does not read past the
		// table.
		if (index + 1 < OBJECT_3D_LAST && ruin == object_3d_name_table[index + 1].name)
			ruin_index = index + 1;
		make_city_building(set, index, name, ruin_index, ruin.c_str());
	}
	// Made once, outside the loop. Its name starts with AIRFIELD_, which is not in the list, so
	// the loop does not build it as well.
	make_tree_block(set);
}
