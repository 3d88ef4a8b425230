#!/usr/bin/env bash
# Configures and builds everything into build/ (or $FX_BUILD_DIR).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${FX_BUILD_DIR:-$top/build}
jobs=$(nproc 2>/dev/null || echo 2)
launcher=()
# ccache, where the machine has it, makes rebuilds of other checkouts cheap.
if command -v ccache >/dev/null 2>&1 && [ -z "${FX_NO_CCACHE:-}" ]; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$top")} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=${FX_BUILD_TYPE:-RelWithDebInfo} "${launcher[@]}" "$@"
cmake --build "$build" -j "$jobs"
