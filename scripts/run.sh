#!/usr/bin/env bash
# Installs what is missing, builds, writes the demo installation (again only when the
# generator or its inputs changed) and starts the game.
# Arguments are passed to the game (for example: full_screen:0).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${FX_BUILD_DIR:-$top/build}
"$top/scripts/install_deps.sh"
"$top/scripts/build.sh"
install_root=${FX_INSTALL_DIR:-$top/install}
"$top/scripts/demo_installation.sh" "$build/tools/fxgen" "$install_root"
cp "$build/source/fxdrask" "$install_root/fxdrask/fxdrask"
cd "$install_root/fxdrask"
exec ./fxdrask "$@"
