#!/usr/bin/env bash
# Configures and builds everything into build/ (or $FX_BUILD_DIR).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# FX_SANITIZE=address (AddressSanitizer with UndefinedBehaviorSanitizer) or thread
# (ThreadSanitizer) builds into build-asan or build-tsan, without the benchmarks.
sanitize=${FX_SANITIZE:-}
sanitize_args=(-DFX_SANITIZE="$sanitize")
case "$sanitize" in
  "") default_build=$top/build ;;
  address) default_build=$top/build-asan ;;
  thread) default_build=$top/build-tsan ;;
  *) echo "build: FX_SANITIZE is address or thread, not $sanitize" >&2; exit 2 ;;
esac
[ -n "$sanitize" ] && sanitize_args+=(-DFX_BUILD_BENCH=OFF)
build=${FX_BUILD_DIR:-$default_build}
jobs=$(nproc 2>/dev/null || echo 2)
launcher=()
# ccache, where the machine has it, makes rebuilds of other checkouts cheap.
if command -v ccache >/dev/null 2>&1 && [ -z "${FX_NO_CCACHE:-}" ]; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$top")} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=${FX_BUILD_TYPE:-RelWithDebInfo} "${launcher[@]}" "${sanitize_args[@]}" "$@"
cmake --build "$build" -j "$jobs"
