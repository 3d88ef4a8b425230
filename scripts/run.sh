#!/usr/bin/env bash
# Installs what is missing, builds, writes the demo installation and starts the game.
# Arguments are passed to the game (for example: windowed).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${FX_BUILD_DIR:-$top/build}
"$top/scripts/install_deps.sh"
"$top/scripts/build.sh"
install_root=${FX_INSTALL_DIR:-$top/install}
"$build/tools/fxgen" "$install_root"
cp "$build/source/fxdrask" "$install_root/fxdrask/fxdrask"
cd "$install_root/fxdrask"
exec ./fxdrask "$@"
