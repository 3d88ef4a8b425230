#!/usr/bin/env bash
# Runs the comms soak for as long as asked: peers on 127.0.0.1 exchange streams of
# messages over a link that loses packets at random, and every message must arrive
# once, whole and in order. Builds test_net first.
#
#   scripts/soak_comms.sh [--seconds N | --minutes N] [--loss SHARE] [--peers N]
#                         [--seed N] [--step MS]
#
# --step is the comms clock's milliseconds per round (default 20); 0 follows the wall
# clock, so that the protocol's timers run at their real pace.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${FX_BUILD_DIR:-$top/build}
seconds=60 loss=0.1 peers=3 seed=1 step=20
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --minutes) seconds=$(( $2 * 60 )); shift 2 ;;
    --loss) loss=$2; shift 2 ;;
    --peers) peers=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --step) step=$2; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
if [ ! -d "$build" ]; then
  "$top/scripts/build.sh"
fi
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target test_net
cd "$build/tests/net"
FX_COMMS_SOAK_SECONDS=$seconds FX_COMMS_SOAK_LOSS=$loss FX_COMMS_SOAK_PEERS=$peers \
FX_COMMS_SOAK_SEED=$seed FX_COMMS_SOAK_STEP=$step SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  exec ./test_net --gtest_filter='CommsSoak.*'
