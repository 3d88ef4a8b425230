#!/usr/bin/env bash
# Runs the session soak: a server and its clients on 127.0.0.1, one joining late, change
# their world for minutes of game time over a link that loses packets at random both
# ways; at the end every client's world must be the server's. Builds test_net first.
#
#   scripts/soak_join.sh [--seconds N | --minutes N] [--loss SHARE] [--peers N]
#                        [--seed N | --seeds "N M ..."]
#
# Defaults: 10 minutes, 20% loss, 3 peers (the server among them), seed 1.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${FX_BUILD_DIR:-$top/build}
seconds=600 loss=0.2 peers=3 seeds=1
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --minutes) seconds=$(( $2 * 60 )); shift 2 ;;
    --loss) loss=$2; shift 2 ;;
    --peers) peers=$2; shift 2 ;;
    --seed|--seeds) seeds=$2; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
if [ ! -d "$build" ]; then
  "$top/scripts/build.sh"
fi
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target test_net
cd "$build/tests/net"
status=0
for seed in $seeds; do
  FX_JOIN_SOAK=1 FX_JOIN_SECONDS=$seconds FX_JOIN_LOSS=$loss FX_JOIN_PEERS=$peers FX_JOIN_SEED=$seed \
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./test_net --gtest_filter='JoinTest.Soak*' || status=1
done
exit $status
