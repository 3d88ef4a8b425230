// Instances: their defaults and sub-object trees, the search by id (also below a found
// sub-object), world viewpoints through the tree, and camera paths.

#include "tests/objects/object_fixture.h"

#include <cmath>

namespace {

// Builds small scenes in memory and compares the instances made from them with positions, flags
// and pointers worked out by hand. A test fills the lists of objects, scenes and cameras, calls
// load(), and only then creates an instance, because the instance takes its tree and rest pose
// from the loaded scene. The search results point into that instance's tree, so a test can change
// a node's angles afterwards and ask for its world viewpoint again without a new search.
file_sub_object with_names(file_sub_object s, std::vector<std::pair<int, int>> names)
{
	s.names = std::move(names);
	return s;
}

// Compares element by element with a small tolerance, since the matrices come from sines, cosines
// and products. A mismatch doesn't stop the test, and the label and indices show which element
// differs.
void expect_attitude(const matrix3x3 a, const matrix3x3 b, const char *what)
{
	for (int r = 0; r < 3; r++)
		for (int c = 0; c < 3; c++)
			EXPECT_NEAR(a[r][c], b[r][c], 1e-5f) << what << " [" << r << "][" << c << "]";
}

// The number picks among sub-objects sharing an id, counting from 0 in search order. The instance
// is null for searches below a found sub-object, where the starting point is passed separately.
object_3d_sub_object_search_data search_for(object_3d_instance *instance, int id, int number)
{
	object_3d_sub_object_search_data s = {};
	s.search_source = instance;
	s.sub_object_id = id;
	s.sub_object_number = number;
	return s;
}

}  // namespace

struct instance_fixture : object_fixture
{
	// Owned by the fixture: TearDown destroys it, so a test must not destroy it itself.
	object_3d_instance *instance = nullptr;

	void TearDown() override
	{
		// The instance goes before the base fixture's own teardown, while what the test loaded is
		// still in place.
		destroy_object_3d_instance(instance);
		object_fixture::TearDown();
	}

	// Scene 1: a main box; top level: R (id 2) holding H (id 23) holding two blades (id 26,
	// one of them with a segment id 27), S (id 26, elsewhere), and an empty node N.
	void load_rotor_scene(void)
	{
		// Sub-objects refer to these by numbers starting at 1, so 2 is the long thin blade box and
		// 0 draws nothing.
		objects = {make_box_object(-1, 1, -1, 1, -1, 1), make_box_object(0, 0.1f, 0, 0.1f, 0, 4)};
		file_scene s = make_scene(1, 1);
		// A name is a pair of id and index into the children of the same node: id 27 is child 0.
		// The tree is built from the leaves up because adding a child copies it, so later changes
		// to blade_a would not reach the hub.
		file_sub_object blade_a = with_names(make_sub_object(2, 0, 0, 0), {{27, 0}});
		blade_a.children.push_back(make_sub_object(2, 0, 0, 4));
		file_sub_object blade_b = make_sub_object(2, 0, 0, 0);
		// The first key gives the rest pose: this blade starts half a turn round from the other.
		blade_b.keys[0].heading = (float)M_PI;
		file_sub_object hub = with_names(make_sub_object(0, 0, 0, 0), {{26, 0}, {26, 1}});
		hub.children = {blade_a, blade_b};
		file_sub_object rotor = with_names(make_sub_object(0, 0, 2, 0), {{23, 0}});
		rotor.children.push_back(hub);
		rotor.keys[0].pitch = 0.1f;
		rotor.heading_range[0] = -1.0f;
		rotor.heading_range[1] = 1.0f;
		file_sub_object elsewhere = make_sub_object(2, 3, 0, 0);
		file_sub_object empty = make_sub_object(0, 0, 0, 0);
		s.sub_objects = {rotor, elsewhere, empty};
		// Id 26 is used here and again inside the hub, so searches for it must tell three
		// sub-objects apart by number.
		s.names = {{2, 0}, {26, 1}, {9, 2}};
		s.texture_animations = {4, 5};
		scenes.push_back(s);
		load();
		instance = create_object_3d_instance(1);
	}
};

TEST_F(instance_fixture, ANewInstanceStandsAtRest)
{
	load_rotor_scene();
	EXPECT_EQ(instance->object_3d_index, 1);
	EXPECT_EQ(instance->link.parent, nullptr);
	EXPECT_EQ(instance->position.x, 0.0f);
	matrix3x3 identity;
	get_identity_matrix3x3(identity);
	expect_attitude(instance->attitude, identity, "attitude");
	EXPECT_EQ(instance->scale.y, 1.0f);
	// The whole word is compared, so a further default flag would fail here. 255 << 4 is full
	// alpha, held in the bits from 4 up.
	EXPECT_EQ(instance->flags, (std::uint32_t)(INSTANCE_FLAG_SHADOW | (255 << 4)));
	ASSERT_NE(instance->texture_animation_frames, nullptr);
	EXPECT_EQ(instance->texture_animation_frames[1], 0);

	object_3d_sub_object_instance *rotor = &instance->sub_objects[0];
	EXPECT_EQ(rotor->link.parent, &instance->link);
	EXPECT_EQ(rotor->position.y, 2.0f);
	// The rest pitch comes from the rotor's first key.
	EXPECT_EQ(rotor->pitch, 0.1f);
	EXPECT_EQ(rotor->flags, SUB_OBJECT_INSTANCE_VISIBLE | (255 << 4));
	EXPECT_EQ(rotor->scale.z, 1.0f);
	ASSERT_NE(rotor->children, nullptr);
	object_3d_sub_object_instance *hub = &rotor->children[0];
	EXPECT_EQ(hub->link.parent, &rotor->link);
	EXPECT_EQ(hub->children[1].heading, (float)M_PI);
	EXPECT_EQ(hub->children[1].object, 2);
	// a node whose subtree draws nothing starts invisible
	EXPECT_EQ(instance->sub_objects[2].flags & SUB_OBJECT_INSTANCE_VISIBLE, 0);
	EXPECT_EQ(instance->sub_objects[2].children, nullptr);
	// The segment lies four parent links down: segment, blade, hub, rotor, instance.
	EXPECT_EQ(get_object_3d_sub_object_instance_owner(&hub->children[0].children[0]), instance);
}

TEST_F(instance_fixture, SearchesByIdAndNumber)
{
	load_rotor_scene();
	object_3d_sub_object_search_data s = search_for(instance, 2, 0);
	ASSERT_EQ(find_object_3d_sub_object(&s), SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND);
	EXPECT_EQ(s.result_sub_object, &instance->sub_objects[0]);
	EXPECT_EQ(s.result_sub_object_definition, &objects_3d_scene_database[1].sub_objects[0]);
	// A successful search also hands back the pitch and the heading limits given in the scene.
	EXPECT_EQ(s.pitch, 0.1f);
	EXPECT_EQ(s.heading_range[0], -1.0f);
	EXPECT_EQ(s.heading_range[1], 1.0f);

	// Only one sub-object has id 2, so number 1 asks for one too many.
	object_3d_sub_object_search_data second = search_for(instance, 2, 1);
	EXPECT_EQ(find_object_3d_sub_object(&second), SUB_OBJECT_SEARCH_RESULT_OBJECT_NOT_FOUND);
	EXPECT_EQ(second.result_sub_object_definition, nullptr);
	object_3d_sub_object_search_data missing = search_for(instance, 100, 0);
	EXPECT_EQ(find_object_3d_sub_object(&missing), SUB_OBJECT_SEARCH_RESULT_OBJECT_NOT_FOUND);

	// id 26: the scene-level one first, then the two blades in tree order
	object_3d_sub_object_search_data blades[3] = {search_for(instance, 26, 0), search_for(instance, 26, 1), search_for(instance, 26, 2)};
	// By reference, because the search writes its result into the structure and the checks below
	// read it.
	for (auto &b : blades)
		ASSERT_EQ(find_object_3d_sub_object(&b), SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND);
	// This comes before the blades although the rotor stands earlier in the array: names of one
	// level are matched before the search goes deeper.
	EXPECT_EQ(blades[0].result_sub_object, &instance->sub_objects[1]);
	EXPECT_EQ(blades[1].result_sub_object, &instance->sub_objects[0].children[0].children[0]);
	EXPECT_EQ(blades[2].result_sub_object, &instance->sub_objects[0].children[0].children[1]);
}

TEST_F(instance_fixture, SearchesBelowAFoundSubObject)
{
	load_rotor_scene();
	object_3d_sub_object_search_data rotor = search_for(instance, 2, 0);
	ASSERT_EQ(find_object_3d_sub_object(&rotor), SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND);
	// two blades below the rotor; the one elsewhere is not below it
	for (int n = 0; n < 3; n++)
	{
		// No source instance is needed, as the search starts from the rotor's result.
		object_3d_sub_object_search_data blade = search_for(nullptr, 26, n);
		const int result = find_object_3d_sub_object_from_sub_object(&rotor, &blade);
		if (n < 2)
		{
			ASSERT_EQ(result, SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND) << n;
			EXPECT_EQ(blade.result_sub_object, &instance->sub_objects[0].children[0].children[n]) << n;
		}
		else
		{
			EXPECT_EQ(result, SUB_OBJECT_SEARCH_RESULT_OBJECT_NOT_FOUND);
			EXPECT_EQ(blade.result_sub_object_definition, nullptr);
		}
	}
	// a sub-object is not below itself
	object_3d_sub_object_search_data self = search_for(nullptr, 2, 0);
	EXPECT_EQ(find_object_3d_sub_object_from_sub_object(&rotor, &self), SUB_OBJECT_SEARCH_RESULT_OBJECT_NOT_FOUND);
	// from a blade, its segment
	object_3d_sub_object_search_data blade = search_for(instance, 26, 1);
	// Number 1 is the first blade, which has the segment; number 0 would be the sub-object
	// elsewhere, which has no children.
	ASSERT_EQ(find_object_3d_sub_object(&blade), SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND);
	object_3d_sub_object_search_data segment = search_for(nullptr, 27, 0);
	ASSERT_EQ(find_object_3d_sub_object_from_sub_object(&blade, &segment), SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND);
	EXPECT_EQ(segment.result_sub_object->position.z, 4.0f);
}

TEST_F(instance_fixture, WorldViewpointsComposeTheTree)
{
	objects = {make_box_object(0, 1, 0, 1, 0, 1)};
	file_scene s = make_scene(1, 1);
	s.sub_objects = {make_sub_object(1, 1, 0, 0)};
	s.names = {{5, 0}};
	scenes.push_back(s);
	load();
	instance = create_object_3d_instance(1);
	instance->position = {100, 0, 0};
	instance->scale = {2, 2, 2};
	object_3d_sub_object_search_data found = search_for(instance, 5, 0);
	ASSERT_EQ(find_object_3d_sub_object(&found), SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND);
	viewpoint vp;
	get_3d_sub_object_world_viewpoint(found.result_sub_object, &vp);
	// The offset of 1 is scaled by 2 and added to the instance's 100, giving 102.
	EXPECT_FLOAT_EQ(vp.position.x, 102.0f);
	EXPECT_FLOAT_EQ(vp.position.y, 0.0f);
	matrix3x3 identity;
	get_identity_matrix3x3(identity);
	// The scale moves the sub-object but must not enter its attitude, which stays a pure rotation.
	expect_attitude(vp.attitude, identity, "at rest");
}

TEST_F(instance_fixture, TurningTheRotorTurnsTheBladesInTheWorld)
{
	load_rotor_scene();
	instance->position = {10, 20, 30};
	get_3d_transformation_matrix(instance->attitude, (float)(M_PI / 2), 0.0f, 0.0f);
	object_3d_sub_object_search_data blade = search_for(instance, 27, 0);
	ASSERT_EQ(find_object_3d_sub_object(&blade), SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND);
	// Clears the rest pitch of 0.1 so that the expected positions come out as round numbers.
	instance->sub_objects[0].pitch = 0.0f;

	viewpoint vp;
	get_3d_sub_object_world_viewpoint(blade.result_sub_object, &vp);
	// the segment lies 4 along the blade (z), the instance faces +x: at (14, 22, 30)
	EXPECT_NEAR(vp.position.x, 14.0f, 1e-4f);
	EXPECT_NEAR(vp.position.y, 22.0f, 1e-4f);
	EXPECT_NEAR(vp.position.z, 30.0f, 1e-4f);

	// a quarter turn of the hub swings it round the mast
	instance->sub_objects[0].children[0].heading = (float)(M_PI / 2);
	// The same pointer serves again, as the viewpoint is worked out from the current angles. The
	// hub takes (0, 0, 4) to (4, 0, 0) and the instance takes that to (0, 0, -4), so z is 30 - 4 =
	// 26.
	get_3d_sub_object_world_viewpoint(blade.result_sub_object, &vp);
	EXPECT_NEAR(vp.position.x, 10.0f, 1e-4f);
	EXPECT_NEAR(vp.position.z, 26.0f, 1e-4f);
	// pitch and roll are negated into the matrix, as for the instance's own sub-objects
	matrix3x3 expected, hub, turn;
	get_3d_transformation_matrix(hub, (float)(M_PI / 2), 0.0f, 0.0f);
	// The child's matrix stands on the left and its parent's on the right. Here both turn about
	// the vertical, so the order begins to matter only with the tilt below.
	multiply_matrix3x3_matrix3x3(expected, hub, instance->attitude);
	expect_attitude(vp.attitude, expected, "turned");
	instance->sub_objects[0].pitch = 0.25f;
	get_3d_sub_object_world_viewpoint(blade.result_sub_object, &vp);
	get_3d_transformation_matrix(turn, 0.0f, -0.25f, 0.0f);
	// Innermost first: hub, then rotor, then instance. The blade and its segment are at rest and
	// add no turn.
	multiply_matrix3x3_matrix3x3(expected, hub, turn);
	multiply_matrix3x3_matrix3x3(expected, expected, instance->attitude);
	expect_attitude(vp.attitude, expected, "tilted");
}

TEST_F(instance_fixture, InstancesOfOneSceneAreIndependent)
{
	load_rotor_scene();
	object_3d_instance *other = create_object_3d_instance(1);
	// One change deep in the tree and one at its top, to show that neither level is shared between
	// instances.
	other->sub_objects[0].children[0].heading = 1.0f;
	other->sub_objects[1].flags = 0;
	EXPECT_EQ(instance->sub_objects[0].children[0].heading, 0.0f);
	EXPECT_NE(instance->sub_objects[1].flags, 0);
	// The fixture knows only its own instance, so this one must be destroyed here.
	destroy_object_3d_instance(other);
}

TEST_F(instance_fixture, CameraPaths)
{
	objects = {make_box_object(0, 1, 0, 1, 0, 1)};
	file_scene s = make_scene(1, 1);
	s.sub_objects = {make_sub_object(1, 0, 5, 0)};
	s.names = {{13, 0}};
	// Pairs of camera type and index into the camera list: type 2 has cameras 0 and 2, type 1 has
	// camera 1.
	s.cameras = {{2, 0}, {1, 1}, {2, 2}};
	scenes.push_back(s);
	// 0: keyed attitude, levelled; 1: aimed at sub-object 13; 2: aimed at an id the scene lacks
	keyframe_3d k0 = make_rest_key(0, 0, 0, -10);
	k0.heading = 0.5f;
	keyframe_3d k1 = make_rest_key(90, 0, 0, -20);
	// Both keys have heading 0.5, so the expected attitude doesn't depend on the point along the
	// path.
	k1.heading = 0.5f;
	cameras.push_back({-1, 1, 1, 1, {k0, k1}});
	cameras.push_back({13, 0, 0, 0, {make_rest_key(0, 0, 5, -10)}});
	cameras.push_back({14, 0, 0, 0, {make_rest_key(0, 0, 0, 0)}});
	load();
	instance = create_object_3d_instance(1);

	EXPECT_EQ(get_object_3d_scene_camera_count(1, 2), 2);
	EXPECT_EQ(get_object_3d_camera_count(instance, 1), 1);
	EXPECT_EQ(get_object_3d_camera_count(instance, 3), 0);
	EXPECT_EQ(get_object_3d_camera(instance, 2, 1), &objects_3d_camera_database[2]);
	// Type 2 has numbers 0 and 1 only; a number past the end gives null.
	EXPECT_EQ(get_object_3d_camera(instance, 2, 2), nullptr);
	// The last key is at frame 90, so 30 frames make one unit of duration.
	EXPECT_FLOAT_EQ(get_object_3d_camera_duration(instance, 2, 0), 3.0f);
	EXPECT_EQ(get_object_3d_camera_duration(instance, 7, 0), 0.0f);

	// the levelled camera ignores the instance's attitude but not its position
	instance->position = {100, 50, 0};
	get_3d_transformation_matrix(instance->attitude, 1.0f, 0.3f, 0.2f);
	viewpoint vp;
	// The 0.5 is a fraction of the path, not a time: halfway between z = -10 and z = -20 is -15.
	ASSERT_EQ(get_object_3d_camera_viewpoint(instance, 2, 0, 0.5f, &vp), 1);
	EXPECT_NEAR(vp.position.x, 100.0f, 1e-4f);
	EXPECT_NEAR(vp.position.y, 50.0f, 1e-4f);
	EXPECT_NEAR(vp.position.z, -15.0f, 1e-4f);
	matrix3x3 expected;
	get_3d_transformation_matrix(expected, 0.5f, 0.0f, 0.0f);
	expect_attitude(vp.attitude, expected, "levelled");

	// the aimed camera looks from its key position at the target sub-object
	get_identity_matrix3x3(instance->attitude);
	ASSERT_EQ(get_object_3d_camera_viewpoint(instance, 1, 0, 0.0f, &vp), 1);
	EXPECT_NEAR(vp.position.z, -10.0f, 1e-4f);
	EXPECT_NEAR(vp.attitude[2][2], 1.0f, 1e-5f);   // straight along +z at (0, 5, 0)
	// Camera and target are both 5 above the instance, so the view has no vertical part.
	EXPECT_NEAR(vp.attitude[2][1], 0.0f, 1e-5f);

	// This camera exists, but without its target there is no viewpoint and the call returns 0, as
	// it does for the absent type 5 below.
	EXPECT_EQ(get_object_3d_camera_viewpoint(instance, 2, 1, 0.0f, &vp), 0);
	EXPECT_EQ(get_object_3d_camera_viewpoint(instance, 5, 0, 0.0f, &vp), 0);
}
