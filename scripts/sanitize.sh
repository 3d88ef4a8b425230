#!/usr/bin/env bash
# Builds with a sanitizer and runs the whole suite there: scripts/sanitize.sh address|thread
# (address: AddressSanitizer with UndefinedBehaviorSanitizer and LeakSanitizer, into
# build-asan; thread: ThreadSanitizer, into build-tsan). Any report fails its test.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-}
case "$kind" in
  address|thread) ;;
  *) echo "usage: scripts/sanitize.sh address|thread" >&2; exit 2 ;;
esac
"$top/scripts/install_deps.sh"
FX_SANITIZE=$kind "$top/scripts/build.sh"
build=${FX_BUILD_DIR:-$top/build-$([ "$kind" = address ] && echo asan || echo tsan)}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# a report ends the process with an error, so the test fails and its output shows it
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
jobs=$(nproc 2>/dev/null || echo 2)
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 1800
