#!/usr/bin/env bash
# Builds with a sanitizer and runs the whole suite in that build:
#   scripts/sanitize.sh address   ASan and UBSan, in build-asan/
#   scripts/sanitize.sh thread    TSan, in build-tsan/
# Further arguments go to ctest (for example -R window_thread).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-}
case "$kind" in
  address|thread) shift ;;
  *) echo "usage: scripts/sanitize.sh address|thread [ctest arguments]" >&2; exit 2 ;;
esac
export FX_SANITIZE=$kind
"$top/scripts/install_deps.sh"
# the benchmarks measure speed, which a sanitizer build does not tell
"$top/scripts/build.sh" -DFX_BUILD_BENCH=OFF
build=${FX_BUILD_DIR:-$top/build-$([ "$kind" = address ] && echo asan || echo tsan)}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$top/scripts/tsan.supp}
jobs=$(nproc 2>/dev/null || echo 2)
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 1800 "$@"
