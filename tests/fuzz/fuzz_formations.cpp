// Feeds arbitrary bytes to the reader of "campaign\forms.dat" (or, built with
// FX_FUZZ_FORMCOMP, of "campaign\formcomp.dat"): it either refuses them with a fatal
// error or keeps records whose counts match what it holds.
//
// "--write-seeds DIR" writes the generator's files.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "source/entity/special/group/formation.h"
#include "source/entity/special/group/group.h"
#include "tests/fuzz/fuzz_files.h"
#include "tools/fxgen/gen_formations.h"

namespace {

void write_seeds(const std::string &folder)
{
#ifdef FX_FUZZ_FORMCOMP
	const std::string text = build_formation_components_text();
#else
	const std::string text = build_formations_text();
#endif
	write_seed(folder, "generated.dat", std::vector<std::uint8_t>(text.begin(), text.end()));
	// and a cut copy: the reader must stop at the end inside a record
	write_seed(folder, "cut.dat", std::vector<std::uint8_t>(text.begin(), text.begin() + (std::ptrdiff_t)(text.size() / 3)));
}

void check_what_was_kept(void)
{
#ifdef FX_FUZZ_FORMCOMP
	for (int type = 0; type < NUM_FORMATION_COMPONENT_TYPES; type++)
		for (const formation_component *c = get_formation_component(type); c; c = c->next)
		{
			if (c->count < 0 || c->group_type < 0 || c->group_type >= NUM_ENTITY_SUB_TYPE_GROUPS || (c->count > 0 && !c->member_types))
				std::abort();
			for (int i = 0; i < 2 * c->count; i++)
				if (c->member_types[i] < 0)
					std::abort();
		}
#else
	build_formation_index();
	for (int type = 0; type <= get_formation_type_count(); type++)
	{
		const formation *f = get_formation(type);
		if (!f)
			continue;
		if (f->count < 0 || (f->count > 0 && !f->positions) || !f->name)
			std::abort();
		vec3d p;
		for (int i = 0; i < f->count; i++)
			get_formation_position(type, i, &p);
		get_formation_radius(type, f->count + 1);
	}
#endif
}

}  // namespace

FUZZ_TARGET_SEEDS(write_seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	std::vector<std::uint8_t> copy(data, data + size);
	copy.push_back(0);
	std::FILE *file = fmemopen(copy.data(), size ? size : 1, "r");
	if (!file)
		return 0;
	read_fuzz_input([&] {
#ifdef FX_FUZZ_FORMCOMP
		read_formation_components(file);
#else
		read_formations(file);
#endif
		check_what_was_kept();
	});
	std::fclose(file);
	unload_formations();
	unload_formation_components();
	return 0;
}
