#!/usr/bin/env bash
# Runs every fuzz target for as long as asked: scripts/fuzz.sh [SECONDS [JOBS [TARGET ...]]]
# (600 seconds each, 2 at a time, all targets by default) on the build in build/ (or
# $FX_BUILD_DIR), from the seeds the test command uses, and prints each target's
# executions per second and coverage at the end. Corpora and logs stay in
# BUILD/tests/fuzz/long_runs/.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${FX_BUILD_DIR:-$top/build}" && pwd)
seconds=${1:-600}
jobs=${2:-2}
shift $(( $# > 2 ? 2 : $# ))
project=$build/tests/fuzz/project
seeds=$build/demo_installation
out=$build/tests/fuzz/long_runs
if [ ! -d "$project" ]; then
  echo "fuzz: no fuzz targets in $build (clang is needed); build first" >&2
  exit 1
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in "$project"/fuzz_*; do
    [ -x "$t" ] && [ -f "$t" ] && targets+=("$(basename "$t")")
  done
fi
# the seeds come from the demo installation the test command uses (made when missing)
"$top/scripts/demo_installation.sh" "$build/tools/fxgen" "$seeds" > /dev/null
mkdir -p "$out"

seed_files() {
  case $1 in
    fuzz_psd) ls "$seeds"/fxdrask/GRAPHICS/UI/COMMON/*.PSD | head -12 ;;
    fuzz_texture_bank) echo "$seeds/common/3ddata/textures.bin" ;;
    fuzz_sound_files) ls "$seeds"/common/music/*.wav ;;
  esac
}

run_one() {
  local target=$1 corpus=$out/corpus_$1
  rm -rf "$corpus" && mkdir -p "$corpus"
  (cd "$project" && "./$target" --write-seeds "$corpus" $(seed_files "$target") > /dev/null 2>&1)
  (cd "$project" && "./$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus" > "$out/$target.log" 2>&1) || true
}

running=0
for target in "${targets[@]}"; do
  run_one "$target" &
  running=$((running + 1))
  if [ $running -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

status=0
printf '%-26s %10s %8s %8s %s\n' target exec/s cov ft result
for target in "${targets[@]}"; do
  log=$out/$target.log
  if [ ! -s "$log" ]; then
    printf '%-26s %10s %8s %8s %s\n' "$target" "?" "?" "?" "FAULT (no log: the run did not start)"
    status=1
    continue
  fi
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  execs=$(grep -E 'stat::number_of_executed_units' "$log" | awk '{print $2}')
  rate=$( [ -n "$execs" ] && echo $((execs / seconds)) || echo "?")
  cov=$(echo "$last" | grep -oE 'cov: [0-9]+' | awk '{print $2}')
  ft=$(echo "$last" | grep -oE 'ft: [0-9]+' | awk '{print $2}')
  result=ok
  if grep -qE 'ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer|LeakSanitizer|libFuzzer)|runtime error|SUMMARY:' "$log"; then
    result="FAULT (see $log)"
    status=1
  fi
  printf '%-26s %10s %8s %8s %s\n' "$target" "$rate" "${cov:-?}" "${ft:-?}" "$result"
done
exit $status
