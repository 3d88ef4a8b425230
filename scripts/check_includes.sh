#!/usr/bin/env bash
# Usage: check_includes.sh [ROOT]   (ROOT: the tree to check, this script's own by default)
#
# Fails when a file of engine/ or source/ includes a header of a module that is not below
# its own in the module order of docs/ARCHITECTURE.md: the indented line that begins with
# "engine:" (lowest first, from "platform") and the one that begins with "game:", whose
# modules all lie above the engine's. Modules on one step, joined by commas, are peers:
# they do not include each other.
#
# A module is a folder: engine/NAME, source/NAME, or a deeper folder of source/ that the
# game's order names itself (say "entity/mobile"; the longest named folder wins). A file
# directly in source/ belongs to the module its name without extension names, when the
# order has one (source/options.cpp and source/options.h: "options"), else to "game".
#
# Anywhere in engine/, source/, tests/, tools/ and bench/ it also refuses an include of the
# tree in angle brackets (#include <engine/...>) and an SDL or ENet header outside
# engine/platform/.
set -eu
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$top"

order_line() {
  grep -m1 -E "^[[:space:]]+$1:" docs/ARCHITECTURE.md | sed -E "s/^[[:space:]]+$1:[[:space:]]*//" || true
}
engine_order=$(order_line engine)
game_order=$(order_line game)
if [ -z "$engine_order" ] || [ -z "$game_order" ]; then
  echo "check_includes: no engine: and game: module order in docs/ARCHITECTURE.md" >&2
  exit 1
fi
case "$engine_order" in
  platform*) ;;
  *) echo "check_includes: the engine's order does not begin with platform" >&2; exit 1 ;;
esac

names() { echo "$1" | tr '<,' '\n\n' | tr -d ' \t' | grep -v '^$'; }

bad=0
# every folder of engine/ and source/ must have its place in the order
for d in engine/*/; do
  m=$(basename "$d")
  if ! names "$engine_order" | grep -qx "$m"; then
    echo "check_includes: engine/$m has no place in the module order"
    bad=1
  fi
done
for d in source/*/; do
  m=$(basename "$d")
  if ! names "$game_order" | grep -qx "$m"; then
    echo "check_includes: source/$m has no place in the module order"
    bad=1
  fi
done
# and every name of the order must be a module of the tree
for m in $(names "$engine_order"); do
  [ -d "engine/$m" ] || { echo "check_includes: the order names engine/$m, which is no folder"; bad=1; }
done
for m in $(names "$game_order"); do
  [ "$m" = game ] || [ -d "source/$m" ] || ls "source/$m".* >/dev/null 2>&1 ||
    { echo "check_includes: the order names $m, which is no folder or file of source/"; bad=1; }
done
if ! names "$game_order" | grep -qx game; then
  echo "check_includes: the game's order has no module game (the files directly in source/)"
  bad=1
fi

# angle-bracket includes of the tree, and SDL or ENet outside the platform
inc='^[[:space:]]*#[[:space:]]*include[[:space:]]*'
kinds=(--include='*.cpp' --include='*.h' --include='*.c' --include='*.hpp')
dirs=$(ls -d engine source tests tools bench 2>/dev/null)
found=$(grep -rn "${kinds[@]}" -E "$inc<(engine|source|tests|tools|bench)/" $dirs |
  sed 's/$/  (the tree is included in quotes)/' || true)
if [ -n "$found" ]; then echo "$found" | sed 's/^/check_includes: /'; bad=1; fi
found=$(grep -rn "${kinds[@]}" -E "$inc[<\"](SDL[^>\"]*|enet/[^>\"]*)[>\"]" $dirs | grep -v '^engine/platform/' |
  sed 's/$/  (SDL and ENet only in engine\/platform\/)/' || true)
if [ -n "$found" ]; then echo "$found" | sed 's/^/check_includes: /'; bad=1; fi

if ! grep -rn --include='*.cpp' --include='*.h' -E "$inc\"" engine source |
awk -v engine_order="$engine_order" -v game_order="$game_order" '
BEGIN {
  n = split(engine_order, steps, "<")
  for (i = 1; i <= n; i++) {
    k = split(steps[i], parts, ",")
    for (j = 1; j <= k; j++) { gsub(/[ \t]/, "", parts[j]); rank["engine/" parts[j]] = i }
  }
  m = split(game_order, steps, "<")
  for (i = 1; i <= m; i++) {
    k = split(steps[i], parts, ",")
    for (j = 1; j <= k; j++) { gsub(/[ \t]/, "", parts[j]); rank["source/" parts[j]] = n + i }
  }
  bad = 0
}
function module_of(path,    parts, count, i, folder, found, stem) {
  count = split(path, parts, "/")
  if (parts[1] == "engine" && count >= 3) return "engine/" parts[2]
  if (parts[1] != "source") return ""
  if (count == 2) {
    stem = parts[2]; sub(/\.[^.]*$/, "", stem)
    return ("source/" stem) in rank ? "source/" stem : "source/game"
  }
  folder = "source"; found = "source/" parts[2]
  for (i = 2; i < count; i++) {
    folder = folder "/" parts[i]
    if (folder in rank) found = folder
  }
  return found
}
{
  file = $0; sub(/:.*/, "", file)
  header = $0; sub(/^[^"]*"/, "", header); sub(/".*/, "", header)
  if (header !~ /\//) next                   # a header beside the file
  own = module_of(file)
  used = module_of(header)
  if (used == "") { print "check_includes: " file " includes " header ", which is outside engine/ and source/"; bad = 1; next }
  if (used == own) next
  if (!(own in rank)) { print "check_includes: " file " is in " own ", which has no place in the order"; bad = 1; next }
  if (!(used in rank)) { print "check_includes: " file " includes " header " of " used ", which has no place in the order"; bad = 1; next }
  if (rank[used] >= rank[own]) { print "check_includes: " file " (" own ") includes " header " (" used "), which is not below it"; bad = 1 }
}
END { exit bad }'; then
  bad=1
fi

if [ "$bad" != 0 ]; then
  exit 1
fi
echo "check_includes: every include follows the module order"
