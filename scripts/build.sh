#!/usr/bin/env bash
# Configures and builds everything into build/ (or $FX_BUILD_DIR).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${FX_BUILD_DIR:-$top/build}
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=${FX_BUILD_TYPE:-RelWithDebInfo} "$@"
cmake --build "$build" -j "$jobs"
