// Scene lists: sorted insertion, the node pool, the cloud split, object instances and
// the order the lists are drawn in.

#include <bit>
#include <string>
#include <vector>

#include "tests/3d/clip_fixture.h"
#include "engine/3d/3d_scene.h"
#include "engine/d3d/d3d.h"
#include "tests/support/test_support.h"

namespace
{
// Instances of the tests' own, seen by the scene only through the functions below.
struct test_instance
{
	std::string name;
	vec3d position;
	int shadow;
	// Visible is 2 in these tests and 3 stands for out of sight; shadow_visibility is answered
	// separately, so an object and its shadow can be hidden independently.
	int visibility;
	int shadow_visibility;
	// Counts calls, so a test can tell "made resident once" from "once for the object and again
	// for its shadow".
	int textures_made_resident;
};

// Shared log of the drawing callbacks and draw_named, in call order. It outlives a test, so SetUp
// empties it, and a test that draws several frames has to clear it between them.
std::vector<std::string> drawn;

// The casts work because an instance pointer made by as_instance is read back as a test_instance
// by the callbacks below; a real object_3d_instance must not reach them.
test_instance *as_test(object_3d_instance *i) { return reinterpret_cast<test_instance *>(i); }
const test_instance *as_test(const object_3d_instance *i) { return reinterpret_cast<const test_instance *>(i); }
object_3d_instance *as_instance(test_instance *t) { return reinterpret_cast<object_3d_instance *>(t); }

// The entries are positional, so their order has to follow the members of
// object_3d_scene_functions.
const object_3d_scene_functions test_functions =
{
	[](object_3d_instance *i) {
		// Depth is taken along world z from the current viewpoint, ignoring the eye's attitude:
		// with the eye at z 0, an object at z 100 has depth 100.
		const viewpoint *vp = current_3d_viewpoint;
		return as_test(i)->position.z - vp->position.z;
	},
	[](const object_3d_instance *i) { return as_test(i)->position.y; },
	[](const object_3d_instance *i) { return as_test(i)->shadow; },
	[](object_3d_instance *i) { return as_test(i)->visibility; },
	[](object_3d_instance *i) { return as_test(i)->shadow_visibility; },
	[](object_3d_instance *i) { as_test(i)->textures_made_resident++; },
	[](object_3d_instance *i, int flat, int textured) {
		// The two flags become suffixes, so the expected strings also check how an object was
		// drawn: "lit textured" means flat was zero and textured was not, plain "low" means both
		// were zero.
		drawn.push_back(as_test(i)->name + (flat ? " flat" : "") + (textured ? " textured" : ""));
	},
	[](object_3d_instance *i) { drawn.push_back(as_test(i)->name + " shadow"); },
	[](object_3d_instance *i) { drawn.push_back(as_test(i)->name + " near"); },
};

void draw_named(scene_node *node)
{
	// The depth is cut to a whole number, so nodes whose depths differ by less than one can give
	// the same entry.
	drawn.push_back(std::string(scene_node_type_names[node->type]) + " " + std::to_string((int)node->depth));
}

struct scene_fixture : clip_fixture
{
	void SetUp() override
	{
		clip_fixture::SetUp();
		set_object_3d_scene_functions(&test_functions);
		// Types left out here have no drawer from this fixture. unknown_types_are_fatal relies on
		// that for SCENE_NODE_TYPE_TERRAIN_SECTOR_UNCLIPPED, so adding it to this list would break
		// that test.
		for (int type : {SCENE_NODE_TYPE_TERRAIN_SECTOR, SCENE_NODE_TYPE_TREE, SCENE_NODE_TYPE_CLOUD, SCENE_NODE_TYPE_SPRITE,
				 SCENE_NODE_TYPE_ANIMATED_OBJECT})
			set_3d_scene_node_drawer(type, draw_named, nullptr);
		// The heights in the tests are chosen around this value: 6000 counts as below the clouds,
		// 6000.5 and 6001 as above.
		set_3d_scene_cloud_height(6000.0f);
		// The exclusive instance and the shadow flag are global and are changed by some tests, so
		// they are put back before each one.
		set_3d_exclusive_object_3d_instance(nullptr);
		object_3d_shadow_flag = 1;
		reset_3d_scene_lists();
		drawn.clear();
	}

	void TearDown() override
	{
		// The scene is reset before the base fixture is torn down, the reverse of the order in
		// SetUp.
		reset_3d_scene();
		clip_fixture::TearDown();
	}

	// Takes a node from the scene's pool and sets just its type and depth. The pool must have
	// room, and the links are not set until an inserter or the test does so.
	static scene_node *node(int type, float depth)
	{
		scene_node *n = allocate_3d_scene_node();
		n->type = type;
		n->depth = depth;
		return n;
	}

	static std::vector<float> depths(const scene_list_3d &list)
	{
		std::vector<float> out;
		// The limit is above the 4096 nodes of the pool, so a full list is still read whole, while
		// links that form a loop end in a failed comparison instead of a hang.
		for (scene_node *n = list.far_end; n && out.size() < 5000; n = n->nearer)
			out.push_back(n->depth);
		return out;
	}
};
}

TEST_F(scene_fixture, sorted_insertion_keeps_the_far_end_first)
{
	// Out of order on purpose, with a repeated 30, the close pair 45 and 45.5, and 0, so that
	// insertion has to walk both ways from the previous node.
	const float inserted[] = {50.0f, 10.0f, 70.0f, 30.0f, 30.0f, 5.0f, 90.0f, 60.0f, 0.0f, 45.0f, 45.5f, 80.0f, 1.0f, 75.0f};
	std::vector<scene_node *> nodes;
	for (float d : inserted)
	{
		nodes.push_back(node(SCENE_NODE_TYPE_TERRAIN_SECTOR, d));
		insert_3d_scene_node_below_clouds(nodes.back());
	}
	std::vector<float> order = depths(scene_lists.opaque_below_clouds);
	ASSERT_EQ(order.size(), std::size(inserted));
	// Greater or equal, since the two nodes at 30 end up next to each other.
	for (size_t i = 1; i < order.size(); i++)
		EXPECT_GE(order[i - 1], order[i]) << i;
	// The links agree both ways.
	for (scene_node *n = scene_lists.opaque_below_clouds.far_end; n; n = n->nearer)
		if (n->nearer)
		{
			EXPECT_EQ(n->nearer->farther, n);
		}
	EXPECT_EQ(scene_lists.opaque_below_clouds.far_end->farther, nullptr);
	// The cursor stays on the node inserted last, here the one at 75. The next insertion searches
	// from it, which is what decides the order of equal depths in the next test.
	EXPECT_EQ(scene_lists.opaque_below_clouds.cursor, nodes.back());
}

TEST_F(scene_fixture, equal_depths_go_by_the_side_they_arrive_from)
{
	scene_node *a = node(SCENE_NODE_TYPE_TREE, 10.0f);
	scene_node *b = node(SCENE_NODE_TYPE_TREE, 10.0f);
	insert_translucent_3d_scene_node_below_clouds(a);
	insert_translucent_3d_scene_node_below_clouds(b);
	// Right after the first: nearer, drawn after it.
	EXPECT_EQ(scene_lists.translucent_below_clouds.far_end, a);
	EXPECT_EQ(a->nearer, b);
	// Moves the cursor to the far end. The search for c then starts at 20 and stops at the first
	// node of depth 10, before a, giving far, c, a, b.
	scene_node *far = node(SCENE_NODE_TYPE_TREE, 20.0f);
	insert_translucent_3d_scene_node_below_clouds(far);
	// From the far side: farther than the equal nodes, drawn before them.
	scene_node *c = node(SCENE_NODE_TYPE_TREE, 10.0f);
	insert_translucent_3d_scene_node_below_clouds(c);
	std::vector<scene_node *> order;
	for (scene_node *n = scene_lists.translucent_below_clouds.far_end; n; n = n->nearer)
		order.push_back(n);
	EXPECT_EQ(order, (std::vector<scene_node *>{far, c, a, b}));
}

TEST_F(scene_fixture, depths_compare_as_the_integers_of_their_bits)
{
	// Read as signed integers, -5 is 0xC0A00000 and -1 is 0xBF800000. Both are below zero, and the
	// first is the greater, so -5 sorts as farther than -1.
	for (float d : {-5.0f, 3.0f, -1.0f, 0.0f, 7.0f})
		insert_3d_scene_node_above_clouds(node(SCENE_NODE_TYPE_TERRAIN_SECTOR, d));
	// Negative depths are nearer than every other; among them the larger magnitude farther.
	EXPECT_EQ(depths(scene_lists.opaque_above_clouds), (std::vector<float>{7.0f, 3.0f, 0.0f, -5.0f, -1.0f}));
}

TEST_F(scene_fixture, the_4097th_node_is_dropped_and_counted)
{
	for (int i = 0; i < MAX_3D_SCENE_NODES; i++)
		ASSERT_NE(allocate_3d_scene_node(), nullptr) << i;
	// An empty pool gives null and adds one to the count, so callers have to check the pointer
	// before they fill the node.
	EXPECT_EQ(allocate_3d_scene_node(), nullptr);
	EXPECT_EQ(scene_nodes_dropped, 1);
	// Inserters drop theirs quietly.
	sprite_3d sprite{{0.0f, 0.0f, 50.0f}, 0xFFFFFFFF, 1.0f, 0.0f, 0, nullptr};
	insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_SPRITE, &sprite, 0.0f);
	// The tank casts a visible shadow and so asks for two nodes. The count goes 1 for the direct
	// call, 2 with the sprite, 4 with the tank.
	test_instance tank{"tank", {0.0f, 0.0f, 100.0f}, 1, 2, 2, 0};
	insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, as_instance(&tank), 0.0f);
	EXPECT_EQ(scene_nodes_dropped, 4);
	EXPECT_EQ(scene_lists.nodes_used, MAX_3D_SCENE_NODES);
	// Resetting the lists gives the nodes back and clears the count, so a frame that overflowed
	// does not affect the next.
	reset_3d_scene_lists();
	EXPECT_EQ(scene_nodes_dropped, 0);
	EXPECT_NE(allocate_3d_scene_node(), nullptr);
}

TEST_F(scene_fixture, objects_are_filed_by_the_cloud_height_and_shadows_below)
{
	// Exactly at the cloud height, which still counts as below; the object half a unit higher goes
	// to the other list.
	test_instance low{"low", {0.0f, 6000.0f, 100.0f}, 1, 2, 2, 0};
	test_instance high{"high", {0.0f, 6000.5f, 200.0f}, 1, 2, 2, 0};
	insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, as_instance(&low), 0.0f);
	// The last argument is added to the depth: 200 + 10 = 210. The shadow carries it too, 210 +
	// 2048 = 2258.
	insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, as_instance(&high), 10.0f);
	EXPECT_EQ(depths(scene_lists.opaque_below_clouds), (std::vector<float>{100.0f}));
	EXPECT_EQ(depths(scene_lists.opaque_above_clouds), (std::vector<float>{210.0f}));
	// Both shadows below the clouds, 2048 behind their objects.
	EXPECT_EQ(depths(scene_lists.translucent_below_clouds), (std::vector<float>{2258.0f, 2148.0f}));
	EXPECT_EQ(low.textures_made_resident, 1);

	// No shadow while shadows are off or it cannot be seen; nothing of an invisible object
	// but its shadow.
	reset_3d_scene_lists();
	object_3d_shadow_flag = 0;
	insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, as_instance(&low), 0.0f);
	object_3d_shadow_flag = 1;
	// Out of sight with a shadow in view: it leaves one translucent node at 50 + 2048 = 2098, and
	// its textures are not made resident.
	test_instance unseen{"unseen", {0.0f, 0.0f, 50.0f}, 1, 3, 2, 0};
	insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, as_instance(&unseen), 0.0f);
	test_instance shadowless{"shadowless", {0.0f, 0.0f, 60.0f}, 1, 2, 3, 0};
	insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, as_instance(&shadowless), 0.0f);
	EXPECT_EQ(depths(scene_lists.opaque_below_clouds), (std::vector<float>{100.0f, 60.0f}));
	EXPECT_EQ(depths(scene_lists.translucent_below_clouds), (std::vector<float>{2098.0f}));
	EXPECT_EQ(unseen.textures_made_resident, 0);
}

TEST_F(scene_fixture, sprites_and_animated_objects_need_to_be_in_front_of_the_near_plane)
{
	eye.position = {0.0f, 0.0f, -10.0f};
	// With the eye at z -10, the view depth is z + 10: -9 gives 1 and is kept, -9.01 gives 0.99
	// and is left out, -20 lies behind the eye.
	struct { float z; bool inserted; } cases[] = {{-9.0f, true}, {-9.01f, false}, {-20.0f, false}, {100.0f, true}};
	for (const auto &c : cases)
	{
		reset_3d_scene_lists();
		sprite_3d sprite{{1.0f, 2.0f, c.z}, 0x80FF0000, 4.0f, 0.5f, 1, nullptr};
		insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_SPRITE, &sprite, 0.0f);
		// The ball is above the clouds and the sprite below, so each lands alone in its own
		// translucent list and can be read from far_end.
		animated_3d_scene_object ball{{0.0f, 7000.0f, c.z}, {}, 2.0f, 0.5f, 17};
		insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_ANIMATED_OBJECT, &ball, 5.0f);
		EXPECT_EQ(scene_lists.translucent_below_clouds.far_end != nullptr, c.inserted) << c.z;
		EXPECT_EQ(scene_lists.translucent_above_clouds.far_end != nullptr, c.inserted) << c.z;
		// Both lists are empty in this case, and the checks below would follow a null far_end.
		if (!c.inserted)
			continue;
		const scene_node *s = scene_lists.translucent_below_clouds.far_end;
		EXPECT_EQ(s->type, SCENE_NODE_TYPE_SPRITE);
		EXPECT_FLOAT_EQ(s->depth, c.z + 10.0f);
		EXPECT_FLOAT_EQ(s->payload.sprite.view_position.y, 2.0f);
		EXPECT_EQ(s->payload.sprite.colour, 0x80FF0000u);
		EXPECT_EQ(s->payload.sprite.additive, 1);
		const scene_node *a = scene_lists.translucent_above_clouds.far_end;
		// The extra 5 changes the sorting depth, z + 10 + 5, but not the view position, which
		// stays at z + 10.
		EXPECT_FLOAT_EQ(a->depth, c.z + 15.0f);
		EXPECT_EQ(a->payload.animated_object.object_3d_index, 17);
		EXPECT_FLOAT_EQ(a->payload.animated_object.view_position.z, c.z + 10.0f);
	}
}

TEST_F(scene_fixture, an_exclusive_instance_keeps_everything_else_out)
{
	test_instance cockpit{"cockpit", {0.0f, 0.0f, 5.0f}, 0, 2, 2, 0};
	test_instance tank{"tank", {0.0f, 0.0f, 100.0f}, 1, 2, 2, 0};
	set_3d_exclusive_object_3d_instance(as_instance(&cockpit));
	insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, as_instance(&tank), 0.0f);
	sprite_3d sprite{{0.0f, 0.0f, 50.0f}, 0xFFFFFFFF, 1.0f, 0.0f, 0, nullptr};
	insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_SPRITE, &sprite, 0.0f);
	animated_3d_scene_object ball{{0.0f, 0.0f, 50.0f}, {}, 1.0f, 0.0f, 1};
	insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_ANIMATED_OBJECT, &ball, 0.0f);
	// Zero nodes used shows that the others are turned away before they take anything from the
	// pool, not merely left out of the lists.
	EXPECT_EQ(scene_lists.nodes_used, 0);
	insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, as_instance(&cockpit), 0.0f);
	// One node and not two, because the cockpit has no shadow.
	EXPECT_EQ(scene_lists.nodes_used, 1);
}

TEST_F(scene_fixture, lists_are_drawn_far_side_first_then_clouds_then_near_side)
{
	test_instance low{"low", {0.0f, 100.0f, 300.0f}, 0, 2, 2, 0};
	test_instance high{"high", {0.0f, 7000.0f, 400.0f}, 0, 2, 2, 0};
	test_instance lit{"lit", {0.0f, 100.0f, 500.0f}, 1, 2, 2, 0};
	test_instance cockpit{"cockpit", {0.0f, 0.0f, 1.0f}, 0, 2, 2, 0};
	// An eye at exactly 6000 counts as below the clouds, so the upper side is drawn first; at 6001
	// the two sides swap around the cloud list. Within the upper side the sprite at 600 follows
	// the object at 400: translucent nodes come after opaque ones whatever their depth. The near
	// object is last in both cases.
	struct { float eye_height; std::vector<std::string> expected; } cases[] =
	{
		{6000.0f, {"high", "SCENE_NODE_TYPE_SPRITE 600", "SCENE_NODE_TYPE_CLOUD 900", "lit shadow", "lit textured",
			"SCENE_NODE_TYPE_TERRAIN_SECTOR 350", "low", "SCENE_NODE_TYPE_TREE 200", "cockpit near"}},
		{6001.0f, {"lit shadow", "lit textured", "SCENE_NODE_TYPE_TERRAIN_SECTOR 350", "low", "SCENE_NODE_TYPE_TREE 200",
			"SCENE_NODE_TYPE_CLOUD 900", "high", "SCENE_NODE_TYPE_SPRITE 600", "cockpit near"}},
	};
	for (const auto &c : cases)
	{
		reset_3d_scene_lists();
		drawn.clear();
		eye.position = {0.0f, c.eye_height, 0.0f};
		// The insertions are not in drawing order, so the expected order has to come from the
		// lists.
		insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, as_instance(&low), 0.0f);
		insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, as_instance(&high), 0.0f);
		insert_lit_object_3d_instance_into_scene(SCENE_NODE_TYPE_LIT_OBJECT, as_instance(&lit), 0x808080, 0.0f);
		insert_3d_scene_node_below_clouds(node(SCENE_NODE_TYPE_TERRAIN_SECTOR, 350.0f));
		insert_translucent_3d_scene_node_below_clouds(node(SCENE_NODE_TYPE_TREE, 200.0f));
		insert_3d_scene_node_into_cloud_list(node(SCENE_NODE_TYPE_CLOUD, 900.0f));
		sprite_3d sprite{{0.0f, 6500.0f, 600.0f}, 0xFFFFFFFF, 1.0f, 0.0f, 0, nullptr};
		insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_SPRITE, &sprite, 0.0f);
		insert_object_3d_instance_into_near_objects_list(SCENE_NODE_TYPE_OBJECT, as_instance(&cockpit));
		draw_3d_scene();
		EXPECT_EQ(drawn, c.expected) << c.eye_height;
	}
}

TEST_F(scene_fixture, deferred_translucent_polygons_join_the_side_being_drawn)
{
	// A drawer of the opaque lists defers a node of the same depth, as instance drawing does.
	static float deferred_depth;
	// The lambda must capture nothing to convert to a plain function pointer, which is why
	// deferred_depth is static. SetUp registers draw_named again for the next test.
	set_3d_scene_node_drawer(SCENE_NODE_TYPE_TERRAIN_SECTOR, [](scene_node *n) {
		draw_named(n);
		deferred_depth = n->depth + 1.0f;
		scene_node *d = allocate_3d_scene_node();
		d->type = SCENE_NODE_TYPE_TREE;
		d->depth = deferred_depth;
		// Called while the lists are being drawn. The node must be drawn before the other side
		// begins, so 101 follows 100 and comes before 50.
		insert_deferred_translucent_3d_scene_node(d);
	}, nullptr);
	insert_3d_scene_node_above_clouds(node(SCENE_NODE_TYPE_TERRAIN_SECTOR, 100.0f));
	insert_3d_scene_node_below_clouds(node(SCENE_NODE_TYPE_TERRAIN_SECTOR, 50.0f));
	draw_3d_scene();
	EXPECT_EQ(drawn, (std::vector<std::string>{"SCENE_NODE_TYPE_TERRAIN_SECTOR 100", "SCENE_NODE_TYPE_TREE 101",
		"SCENE_NODE_TYPE_TERRAIN_SECTOR 50", "SCENE_NODE_TYPE_TREE 51"}));
}

TEST_F(scene_fixture, an_empty_frame_draws_nothing_and_sets_no_state)
{
	// Clears the change counts left by the fixture's set-up, so that what is counted afterwards
	// comes from draw_3d_scene alone.
	reset_d3d_frame_statistics();
	draw_3d_scene();
	EXPECT_TRUE(drawn.empty());
	for (const auto &s : d3d_state.render_state_shadow)
		EXPECT_EQ(s.changes, 0u);
}

TEST_F(scene_fixture, unknown_types_are_fatal)
{
	// Supplies a non-null address; the call has to fail on the type, before the data is read as an
	// instance.
	int ignored = 0;
	EXPECT_FATAL(insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_CLOUD, &ignored, 0.0f),
		"Unknown object type in insert_object_3d_instance_into_scene");
	EXPECT_FATAL(insert_lit_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, nullptr, 0, 0.0f),
		"Unknown object type in insert_object_3d_instance_into_scene");
	EXPECT_FATAL(insert_object_3d_instance_into_near_objects_list(SCENE_NODE_TYPE_SPRITE, nullptr),
		"Unknown object type in insert_object_3d_instance_into_scene");
	scene_node *sprite_in_opaque = node(SCENE_NODE_TYPE_SPRITE, 1.0f);
	// Ends the list after this node, as the draw functions follow nearer and the node was not put
	// in through an inserter.
	sprite_in_opaque->nearer = nullptr;
	EXPECT_FATAL(draw_3d_objects(sprite_in_opaque), "Unknown object type in draw_3d_objects");
	scene_node *cloud_in_translucent = node(SCENE_NODE_TYPE_CLOUD, 1.0f);
	cloud_in_translucent->nearer = nullptr;
	EXPECT_FATAL(draw_3d_translucent_objects(cloud_in_translucent), "Unknown object type in draw_3d_objects");
	EXPECT_FATAL(draw_3d_near_objects(cloud_in_translucent), "Invalid object type in near objects list");
	// A type the opaque lists accept but that has no drawer, so it fails with its own message,
	// which names the type, instead of the unknown type one.
	scene_node *unregistered = node(SCENE_NODE_TYPE_TERRAIN_SECTOR_UNCLIPPED, 1.0f);
	unregistered->nearer = nullptr;
	EXPECT_FATAL(draw_3d_objects(unregistered), "No drawer for scene node type SCENE_NODE_TYPE_TERRAIN_SECTOR_UNCLIPPED");
}
