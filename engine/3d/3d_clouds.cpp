// The cloud layer: sectors into the scene and each sector drawn as one quad.

#include "engine/3d/3d_clouds.h"

#include <cmath>

#include "engine/3d/3d_clip.h"
#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_instance_drawing.h"
#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_objects.h"
#include "engine/3d/3d_scene.h"
#include "engine/3d/3d_vertex_lists.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/textures.h"
#include "engine/system/fatal.h"

// Starts zeroed. A scan radius of 0 makes the insert loops cover no sectors, and the fade values
// stay 0 until set_3d_cloud_scan_radius fills them.
cloud_3d_state clouds_3d = {};

namespace
{
constexpr float HALF_SIDE = CLOUD_3D_SECTOR_SIDE * 0.5f;
// Half the sector's diagonal, with root 2 taken as 1.4142.
constexpr float DEPTH_KEY_OFFSET = 32768.0f;
// The factor 0.01 in insert_3d_clouds_into_scene is this band's reciprocal, so the two must change
// together.
constexpr float NEAR_LAYER_BAND = 100.0f;

// The corners run round the square's edge. Colours, opacities and the order tables in
// build_sector_quad all index by this order.
const float corner_offsets[4][2] = {{-HALF_SIDE, -HALF_SIDE}, {HALF_SIDE, -HALF_SIDE}, {HALF_SIDE, HALF_SIDE}, {-HALF_SIDE, HALF_SIDE}};

void register_drawer(void)
{
	set_3d_scene_node_drawer(SCENE_NODE_TYPE_CLOUD, draw_3d_cloud_sector, nullptr);
}

// The range test comes first because it guards the array index. The format must hold one %d, for
// the mode.
int texture_of(int weather_mode, const char *format)
{
	if (weather_mode < WEATHERMODE_DRY || weather_mode > WEATHERMODE_SNOW || !clouds_3d.textures[weather_mode].set)
		report_fatal_error(format, weather_mode);
	return clouds_3d.textures[weather_mode].texture_index;
}

float clamp01(double v)
{
	return v < 0.0 ? 0.0f : v > 1.0 ? 1.0f : (float)v;
}

// Builds the quad's corners facing the eye, projects and clips them; null when nothing
// of it is visible. The corner order turns with the eye's side of the layer.
clip_vertex *build_sector_quad(clip_vertex points[4], const vec3d &centre_offset, const std::uint32_t colours[4],
	const float opacities[4], float weight, bool eye_above)
{
	// Reversing the corners keeps the winding facing the eye from either side. The coordinates are
	// reversed with them, so each corner keeps its own: corner 3 gets (0, 1) as the last point
	// from below and as the first from above, and the texture does not jump when the eye crosses
	// the layer.
	static const int order_below[4] = {0, 1, 2, 3}, order_above[4] = {3, 2, 1, 0};
	static const float uv_below[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, uv_above[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
	const int *order = eye_above ? order_above : order_below;
	const float(*uv)[2] = eye_above ? uv_above : uv_below;
	for (int i = 0; i < 4; i++)
	{
		int k = order[i];
		vec3d offset = {centre_offset.x + corner_offsets[k][0], centre_offset.y, centre_offset.z + corner_offsets[k][1]};
		clip_vertex &c = points[i];
		project_3d_clip_vertex(&c, get_3d_view_direction(offset));
		c.u = uv[i][0];
		c.v = uv[i][1];
		// Clipping interpolates highlight and fog too, so both need a value even though clouds use
		// neither.
		c.specular = 0;
		c.fog = 0;
		// Unsigned, because an alpha of 128 or more shifted left by 24 would not fit a signed int.
		// The colours arrive with their alpha byte clear, so the OR below is enough.
		std::uint32_t alpha = (std::uint32_t)make_d3d_colour_byte(opacities[k] * weight * 255.0f);
		c.colour = alpha << 24 | colours[k];
		c.next = i < 3 ? &points[i + 1] : nullptr;
	}
	return clip_3d_textured_face(points);
}

// Texture and corner colour are multiplied, alpha as well, and blended over what is already drawn.
// Gouraud shading spreads the four corner opacities across the quad, which makes the distance fade
// smooth.
void set_cloud_states(int texture)
{
	set_d3d_texture(0, get_d3d_hardware_texture(get_system_texture(texture)));
	set_d3d_render_state(D3DRENDERSTATE_SPECULARENABLE, 0);
	set_d3d_render_state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
	set_d3d_render_state(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
	set_d3d_render_state(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
	set_d3d_texture_stage_state(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
	set_d3d_texture_stage_state(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
	set_d3d_texture_stage_state(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
	set_d3d_texture_stage_state(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
	set_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
	set_d3d_texture_stage_state(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
	set_d3d_texture_stage_state(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
	set_d3d_texture_stage_state(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
	set_d3d_texture_stage_state(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
	set_d3d_texture_stage_state(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}
}

// Clears only the set flags; the height, scan radius and fade values stay as they were.
void reset_3d_clouds(void)
{
	for (auto &t : clouds_3d.textures)
		t.set = 0;
	register_drawer();
}

void set_3d_cloud_texture(int texture_index, int weather_mode)
{
	if (weather_mode < WEATHERMODE_DRY || weather_mode > WEATHERMODE_SNOW)
		report_fatal_error("Invalid weather mode %d for a cloud texture", weather_mode);
	// A separate flag is needed because the index alone cannot say "none": zeroed settings hold
	// index 0.
	clouds_3d.textures[weather_mode].set = 1;
	clouds_3d.textures[weather_mode].texture_index = texture_index;
}

void set_3d_cloud_height(float height)
{
	clouds_3d.height = height;
	// The scene splits its contents by its own copy of the height, so a direct write to
	// clouds_3d.height would leave the two disagreeing.
	set_3d_scene_cloud_height(height);
}

float get_3d_cloud_height(void)
{
	return clouds_3d.height;
}

int get_altitude_relative_to_3d_clouds(float altitude)
{
	if (altitude > clouds_3d.height)
		return 2;
	if (altitude == clouds_3d.height)
		return 1;
	return 0;
}

void set_3d_cloud_scan_radius(int radius)
{
	if (radius < MIN_CLOUD_3D_SCAN_RADIUS || radius > MAX_CLOUD_3D_SCAN_RADIUS)
		report_fatal_error("Trying to set cloud scan radius to %d", radius);
	clouds_3d.scan_radius = radius;
	// The fade ends at the square root of 2^31, about 46341 units or 2.83 sectors, whatever the
	// scan radius. A radius of 4 reaches past it on every side; a smaller one can end the layer
	// before it has faded out.
	clouds_3d.fade_radius_squared = 2147483648.0;
	// Opacity is (2^31 - d squared) times this, so the 1.125 caps it at 1 / 1.125 = 0.89 overhead;
	// at half the fade radius it is 0.75 / 1.125 = 0.67.
	clouds_3d.fade_scale = 1.0 / (1.125 * 2147483648.0);
	clouds_3d.current_fade_scale = clouds_3d.fade_scale;
}

int get_3d_cloud_scan_radius(void)
{
	return clouds_3d.scan_radius;
}

// Works out the frame's light direction, fade and texture weights in clouds_3d, then queues the
// sectors. draw_3d_cloud_sector reads those values later, so this must run first in each frame.
void insert_3d_clouds_into_scene(void)
{
	environment_3d *env = active_3d_environment;
	const viewpoint *vp = current_3d_viewpoint;
	register_drawer();

	matrix3x3 m;
	get_3d_transformation_matrix(m, env->cloud_light.heading, env->cloud_light.pitch, 0.0f);
	vec3d direction = {m[2][0], 0.0f, m[2][2]};
	// Light from straight above or below has no horizontal part; +z then stands in to keep this a
	// unit vector.
	if (normalise_3d_vector(&direction) == 0.0f)
		direction = {0.0f, 0.0f, 1.0f};
	clouds_3d.light_direction = direction;

	float eye_height = vp->position.y;
	if (eye_height > clouds_3d.height - NEAR_LAYER_BAND && eye_height < clouds_3d.height + NEAR_LAYER_BAND)
	{
		// Falls to 0 at the layer itself: 25 units away gives 0.25, so the greatest opacity drops
		// from 0.89 to 0.22.
		double factor = std::fabs(eye_height - clouds_3d.height) * 0.01;
		if (factor > 1.0)
			factor = 1.0;
		clouds_3d.current_fade_scale = clouds_3d.fade_scale * factor;
	}
	else
		clouds_3d.current_fade_scale = clouds_3d.fade_scale;

	int m1 = env->weather_mode, m2 = env->target_weather_mode;
	// Both modes are looked up even when only one will be drawn, so a missing target texture is
	// fatal before the change begins.
	int t1 = texture_of(m1, "Unable to draw clouds - no texture set for current weathermode: %d");
	int t2 = texture_of(m2, "Unable to draw clouds - no texture set for target weathermode: %d");
	float s = env->weather_transition;
	clouds_3d.second_texture = -1;
	clouds_3d.second_weight = 0.0f;
	if (m1 == m2 || s == 0.0f)
	{
		clouds_3d.first_texture = t1;
		clouds_3d.first_weight = 1.0f;
	}
	else if (s == 1.0f)
	{
		clouds_3d.first_texture = t2;
		clouds_3d.first_weight = 1.0f;
	}
	else
	{
		// A transition of 0.25 gives the current texture 0.75 and the target 0.25, each drawn in
		// its own pass.
		clouds_3d.first_texture = t1;
		clouds_3d.first_weight = 1.0f - s;
		clouds_3d.second_texture = t2;
		clouds_3d.second_weight = s;
	}
	clouds_3d.first_weight *= env->cloud_light.colour_a.alpha;
	clouds_3d.second_weight *= env->cloud_light.colour_a.alpha;

	// The cast truncates toward zero. With a radius of 4 and x at 40000, the column is 2 and the
	// loop covers columns -2 to 5.
	int column = (int)(vp->position.x / CLOUD_3D_SECTOR_SIDE);
	int row = (int)(vp->position.z / CLOUD_3D_SECTOR_SIDE);
	int r = clouds_3d.scan_radius;
	const float *forward = vp->attitude[2];
	for (int w = row - r; w < row + r; w++)
		for (int c = column - r; c < column + r; c++)
		{
			float dx = (float)c * CLOUD_3D_SECTOR_SIDE + HALF_SIDE - vp->position.x;
			float dy = clouds_3d.height - vp->position.y;
			float dz = (float)w * CLOUD_3D_SECTOR_SIDE + HALF_SIDE - vp->position.z;
			float d = dx * forward[0] + dy * forward[1] + dz * forward[2];
			// The layer fades out with horizontal distance, not at the far clip: a sector
			// dropped while part of it still shows would end the layer in a hard edge
			// across the sky. Only sectors wholly beyond the fade are left out.
			const double nx = std::fmax(std::fabs((double)dx) - HALF_SIDE, 0.0), nz = std::fmax(std::fabs((double)dz) - HALF_SIDE, 0.0);
			// nx and nz measure to the sector's nearest edge and are 0 within its span. A centre
			// at dx 50000, dz 0 lies beyond the fade, but its edge at 41808 does not, so it is
			// kept.
			if (nx * nx + nz * nz >= clouds_3d.fade_radius_squared)
				continue;
			// When no node can be had, the sector is just left out of this frame.
			scene_node *node = allocate_3d_scene_node();
			if (!node)
				continue;
			node->type = SCENE_NODE_TYPE_CLOUD;
			// Only the grid position is stored; the drawer rebuilds the centre with the same
			// formula, so the two must stay in step.
			node->payload.values[0] = (float)c;
			node->payload.values[1] = (float)w;
			// The depth is negative for a centre behind the eye. The offset is the same for all
			// sectors, so their order does not change.
			node->depth = d + DEPTH_KEY_OFFSET;
			insert_3d_scene_node_into_cloud_list(node);
		}
}

// Blends from colour_a toward colour_b as the corner's direction nears the light's. The fourth
// power keeps the glow narrow: a cosine of 0.5 gives only 0.0625.
void get_3d_cloud_corner_shade(float dx, float dz, unsigned *colour, float *opacity)
{
	const cloud_light_3d &light = active_3d_environment->cloud_light;
	double d = std::sqrt((double)dx * dx + (double)dz * dz);
	float shade = 0.0f;
	// Avoids dividing by a distance near 0, where the direction means nothing.
	if (d > 1.0)
	{
		double facing = (dx * clouds_3d.light_direction.x + dz * clouds_3d.light_direction.z) / d;
		facing = clamp01(facing);
		// Brings the glow in over the first 2048 units, so the colour does not flip as a corner
		// passes overhead.
		double nearness = clamp01(d / 2048.0);
		shade = (float)(nearness * facing * facing * facing * facing);
	}
	int red = make_d3d_colour_byte((light.colour_a.red + (light.colour_b.red - light.colour_a.red) * shade) * 255.0f);
	int green = make_d3d_colour_byte((light.colour_a.green + (light.colour_b.green - light.colour_a.green) * shade) * 255.0f);
	int blue = make_d3d_colour_byte((light.colour_a.blue + (light.colour_b.blue - light.colour_a.blue) * shade) * 255.0f);
	*colour = (unsigned)red << 16 | (unsigned)green << 8 | (unsigned)blue;
	*opacity = clamp01((clouds_3d.fade_radius_squared - d * d) * clouds_3d.current_fade_scale);
}

void draw_3d_cloud_sector(scene_node *node)
{
	const viewpoint *vp = current_3d_viewpoint;
	int c = (int)node->payload.values[0], w = (int)node->payload.values[1];
	vec3d centre = {(float)c * CLOUD_3D_SECTOR_SIDE + HALF_SIDE - vp->position.x, clouds_3d.height - vp->position.y,
		(float)w * CLOUD_3D_SECTOR_SIDE + HALF_SIDE - vp->position.z};
	// Put back to 255 at the end, so no return may be added in between without restoring it.
	set_d3d_constant_fog_value(0);

	std::uint32_t colours[4];
	float opacities[4];
	for (int k = 0; k < 4; k++)
	{
		unsigned colour;
		get_3d_cloud_corner_shade(centre.x + corner_offsets[k][0], centre.z + corner_offsets[k][1], &colour, &opacities[k]);
		colours[k] = colour;
	}
	// Without blended corner alpha the whole sector takes the opacity at its centre; the corner
	// colours still differ.
	if (d3d_state.no_gouraud_alpha_blending)
	{
		unsigned colour;
		float centre_opacity;
		get_3d_cloud_corner_shade(centre.x, centre.z, &colour, &centre_opacity);
		for (float &o : opacities)
			o = centre_opacity;
	}

	bool eye_above = vp->position.y > clouds_3d.height;
	clip_vertex points[4];
	if (clip_vertex *list = build_sector_quad(points, centre, colours, opacities, clouds_3d.first_weight, eye_above))
	{
		set_cloud_states(clouds_3d.first_texture);
		draw_d3d_textured_lit_polygon(list);
	}
	// The quad is built again because clipping changed the first list in place. An index of -1
	// means no second pass.
	if (clouds_3d.second_texture >= 0)
		if (clip_vertex *list = build_sector_quad(points, centre, colours, opacities, clouds_3d.second_weight, eye_above))
		{
			set_cloud_states(clouds_3d.second_texture);
			draw_d3d_textured_lit_polygon(list);
		}
	set_d3d_constant_fog_value(255);
}

// ---- the cloud-layer object ----

namespace {

// Owned here: created by set_3d_cloud_layer_object, destroyed by free_3d_cloud_layer_object, null
// in between.
object_3d_instance *cloud_layer_object;
constexpr float CLOUD_LAYER_OBJECT_FADE_HEIGHT = 300.0f;
constexpr float CLOUD_LAYER_OBJECT_STEEPEST_VIEW = 0.9f;

}  // namespace

void set_3d_cloud_layer_object(int object_3d_index)
{
	if (object_3d_index <= 0 || object_3d_index >= OBJECT_3D_LAST)
		report_fatal_error("Trying to set the cloud layer object to %d", object_3d_index);
	// The index is checked first, and the old instance is released before its pointer is
	// overwritten.
	free_3d_cloud_layer_object();
	cloud_layer_object = create_object_3d_instance(object_3d_index);
	cloud_layer_object->flags &= ~(std::uint32_t)INSTANCE_FLAG_SHADOW;
}

void free_3d_cloud_layer_object(void)
{
	if (cloud_layer_object)
		destroy_object_3d_instance(cloud_layer_object);
	// Cleared so that a second call does nothing and the drawer returns early.
	cloud_layer_object = nullptr;
}

object_3d_instance *get_3d_cloud_layer_object(void)
{
	return cloud_layer_object;
}

void draw_3d_cloud_layer_object(void)
{
	const viewpoint *vp = current_3d_viewpoint;
	if (!cloud_layer_object || !vp || !active_3d_environment)
		return;
	const float *forward = vp->attitude[2];
	// 0.9 is about 64 degrees up; looking down has no such limit.
	if (forward[1] > CLOUD_LAYER_OBJECT_STEEPEST_VIEW)
		return;
	float fade = 1.0f - std::fabs(vp->position.y - clouds_3d.height) / CLOUD_LAYER_OBJECT_FADE_HEIGHT;
	fade = fade < 0.0f ? 0.0f : (fade > 1.0f ? 1.0f : fade);
	// At 150 units from the layer the fade is 0.5 and alpha truncates from 127.5 to 127.
	const std::uint32_t alpha = (std::uint32_t)(fade * 255.0f);
	if (alpha == 0)
		return;
	object_3d_instance &o = *cloud_layer_object;
	o.position = {vp->position.x, clouds_3d.height, vp->position.z};
	// Only the heading is taken from the view, so the object stays level when the viewer pitches
	// or rolls.
	get_3d_transformation_matrix(o.attitude, std::atan2(forward[0], forward[2]), 0.0f, 0.0f);
	// The flags last between frames, so the old alpha must be cleared before the new one is merged
	// in.
	o.flags = (o.flags & ~(std::uint32_t)INSTANCE_FLAG_ALPHA_MASK) | alpha << INSTANCE_FLAG_ALPHA_SHIFT;
	get_object_3d_instance_view_position(cloud_layer_object);
	suspend_d3d_fog();
	draw_object_3d_instance(cloud_layer_object, 0, 0);
	resume_d3d_fog();
}
