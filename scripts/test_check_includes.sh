#!/usr/bin/env bash
# The include check against bad includes: each case puts one include into a copy of the
# tree (engine/, source/, tests/, tools/, bench/ and docs/ARCHITECTURE.md) and expects
# check_includes.sh to fail naming the file; the copy as it is must pass.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
check="$top/scripts/check_includes.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cd "$top"
mkdir -p "$scratch/docs"
cp docs/ARCHITECTURE.md "$scratch/docs/"
for d in engine source tests tools bench; do
  [ -d "$d" ] && cp -r "$d" "$scratch/"
done

failures=0
if ! out=$("$check" "$scratch" 2>&1); then
  echo "FAIL: the check refuses the unchanged tree:"
  echo "$out"
  failures=1
fi

# file | line put at its end | why it is bad
cases=(
  # today's two-way pairs, the lower side including the upper again
  'source/entity/system/en_funcs.h|#include "source/comms/comms.h"|the entity core includes the comms protocol'
  'source/misc/file_tag.cpp|#include "source/entity/system/entity.h"|misc includes the entity core'
  'source/misc/cd_music.cpp|#include "source/flight/flight.h"|misc includes the flight loop'
  'source/misc/graphics_files.cpp|#include "source/ui_menu/front_end.h"|misc includes the front end'
  'source/flight/flight.cpp|#include "source/ui_menu/front_end.h"|the flight loop includes the front end'
  'source/options.cpp|#include "source/comms/comms.h"|the options include the comms protocol'
  'source/global_options.cpp|#include "source/misc/graphics_files.h"|the options record includes misc'
  'source/ui_menu/gunship_screen.cpp|#include "source/planner/planner.h"|the screens include the planner'
  'source/ui_menu/loading_screen.cpp|#include "source/aitool/aitool.h"|the screens include the campaign editor'
  'source/planner/planner_map_draw.cpp|#include "source/aitool/aitool.h"|the planner includes the campaign editor'
  'source/ui_menu/front_end.cpp|#include "source/front_end_screens.h"|the screens include the screen set'
  # other upward includes
  'source/entity/system/en_main.cpp|#include "source/game.h"|the entity core includes the main function'
  'source/entity/system/en_funcs.cpp|#include "source/entity/special/session/session.h"|the entity core includes an entity type'
  'source/update/update.cpp|#include "source/misc/file_tag.h"|peers include each other'
  # the entity folders, each above the one before: system, special, fixed, mobile, entity
  'source/entity/special/sector/sector.h|#include "source/entity/mobile/mobile.h"|a special type includes the mobile base'
  'source/entity/special/bridge/bridge.cpp|#include "source/entity/fixed/segment.h"|a special type includes a fixed type'
  'source/entity/special/effect/explosn/meta_explosion.cpp|#include "source/entity/mobile/weapon/weapon.h"|the effects include the weapons'
  'source/entity/fixed/fixed_support.cpp|#include "source/entity/mobile/weapon/weapon.h"|a fixed type includes the weapons'
  'source/entity/mobile/mobile.h|#include "source/entity/entity_types.h"|the mobile base includes the types registration'
  'source/entity/system/en_values.h|#include "source/entity/special/bridge/bridge_segments.h"|the entity core includes a special type'
  'engine/ui/ui_manager.cpp|#include "source/game.h"|the engine includes the game'
  'engine/platform/display.cpp|#include "engine/system/fatal.h"|the platform includes the engine'
  'engine/input/events.cpp|#include "engine/sound/sound_channels.h"|engine peers include each other'
  'source/flight/flight.cpp|#include "tests/support/test_support.h"|the game includes a test header'
  # angle brackets and SDL
  'source/flight/flight.cpp|#include <engine/system/fatal.h>|the tree in angle brackets'
  'tests/game/flight_test.cpp|#include <source/flight/flight.h>|the tree in angle brackets in a test'
  'engine/system/shell.cpp|#include <SDL2/SDL.h>|SDL outside the platform'
  'tests/input/events_test.cpp|#include <SDL2/SDL.h>|SDL in a test'
  'source/comms/comms.cpp|#include <enet/enet.h>|ENet outside the platform'
  'tools/fxgen/gen_graphics.cpp|#include "SDL.h"|SDL in quotes in a tool'
)

for c in "${cases[@]}"; do
  IFS='|' read -r file line why <<<"$c"
  if [ ! -f "$scratch/$file" ]; then
    echo "FAIL: no $file in the tree for the case: $why"
    failures=1
    continue
  fi
  cp "$scratch/$file" "$scratch/$file.keep"
  printf '%s\n' "$line" >>"$scratch/$file"
  status=0
  out=$("$check" "$scratch" 2>&1) || status=$?
  mv "$scratch/$file.keep" "$scratch/$file"
  if [ "$status" = 0 ]; then
    echo "FAIL: $why: $file with $line passed"
    failures=1
  elif ! echo "$out" | grep -q "$file"; then
    echo "FAIL: $why: the check failed without naming $file:"
    echo "$out"
    failures=1
  fi
done

# a folder the order does not name
mkdir "$scratch/source/newfolder"
echo '#include "source/global/language.h"' >"$scratch/source/newfolder/new.cpp"
if out=$("$check" "$scratch" 2>&1) || ! echo "$out" | grep -q "source/newfolder has no place"; then
  echo "FAIL: a folder of source/ without a place in the order was not named:"
  echo "$out"
  failures=1
fi
rm -r "$scratch/source/newfolder"

# the deeper folders that the order names rank as the order says: with the mobiles put
# below the fixed types, the mobiles' includes of the fixed types are refused
sed -i -E 's#entity/special < entity/fixed < entity/mobile#entity/special < entity/mobile < entity/fixed#' "$scratch/docs/ARCHITECTURE.md"
if out=$("$check" "$scratch" 2>&1) || ! echo "$out" | grep -q "(source/entity/mobile) includes source/entity/fixed/"; then
  echo "FAIL: with entity/mobile below entity/fixed in the order, the mobiles' includes of the fixed types were not refused:"
  echo "$out"
  failures=1
fi

if [ "$failures" != 0 ]; then
  exit 1
fi
echo "test_check_includes: every bad include was refused"
