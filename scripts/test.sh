#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite headless.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${FX_BUILD_DIR:-$top/build}
"$top/scripts/install_deps.sh"
"$top/scripts/build.sh"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
jobs=$(nproc 2>/dev/null || echo 2)
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 600
