#!/usr/bin/env bash
# Configures and builds everything into build/ (or $FX_BUILD_DIR). With FX_SANITIZE=address
# (ASan and UBSan) or FX_SANITIZE=thread (TSan) the build goes to build-asan or build-tsan.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
sanitize=${FX_SANITIZE:-}
case "$sanitize" in
  "") default_build=$top/build ;;
  address) default_build=$top/build-asan ;;
  thread) default_build=$top/build-tsan ;;
  *) echo "build.sh: FX_SANITIZE must be address or thread, not '$sanitize'" >&2; exit 2 ;;
esac
build=${FX_BUILD_DIR:-$default_build}
jobs=$(nproc 2>/dev/null || echo 2)
launcher=()
# ccache, where the machine has it, makes rebuilds of other checkouts cheap.
if command -v ccache >/dev/null 2>&1 && [ -z "${FX_NO_CCACHE:-}" ]; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$top")} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=${FX_BUILD_TYPE:-RelWithDebInfo} -DFX_SANITIZE="$sanitize" "${launcher[@]}" "$@"
cmake --build "$build" -j "$jobs"
