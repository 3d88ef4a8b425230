#!/usr/bin/env bash
# Configures and builds everything into build/ (or $FX_BUILD_DIR). With FX_SANITIZE=address
# (ASan and UBSan) or FX_SANITIZE=thread (TSan) the build goes to build-asan or build-tsan.
# A new build folder is made for Ninja where the machine has it (or for $CMAKE_GENERATOR),
# else for Makefiles; a folder made before keeps the generator it was made with.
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
generator=()
if [ -f "$build/CMakeCache.txt" ]; then
  made_with=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$build/CMakeCache.txt")
  if [ "$made_with" != Ninja ] && [ -z "${CMAKE_GENERATOR:-}" ] && command -v ninja >/dev/null 2>&1; then
    echo "build.sh: $build was made for $made_with and stays so; remove it to build with Ninja" >&2
  fi
elif [ -z "${CMAKE_GENERATOR:-}" ] && command -v ninja >/dev/null 2>&1; then
  # Ninja compiles every target's objects while a library's slow objects still compile
  generator=(-G Ninja)
fi
cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=${FX_BUILD_TYPE:-RelWithDebInfo} -DFX_SANITIZE="$sanitize" "${launcher[@]}" "$@"
cmake --build "$build" -j "$jobs"
