#!/usr/bin/env bash
# Fails when a file of engine/ or source/ includes a header of a module that is not
# below its own in the module order of docs/ARCHITECTURE.md (the indented line that
# begins with "platform <"). Modules on one step, joined by commas, are peers: they do
# not include each other. source/ is the module "game".
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
order=$(grep -m1 -E '^[[:space:]]+platform[[:space:]]*<' docs/ARCHITECTURE.md || true)
if [ -z "$order" ]; then
  echo "check_includes: no module order in docs/ARCHITECTURE.md" >&2
  exit 1
fi
# every module folder must have its place in the order
for d in engine/*/; do
  m=$(basename "$d")
  if ! echo "$order" | tr '<,' '\n\n' | tr -d ' \t' | grep -qx "$m"; then
    echo "check_includes: engine/$m has no place in the module order" >&2
    exit 1
  fi
done
grep -rn --include='*.cpp' --include='*.h' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' engine source |
awk -v order="$order" '
BEGIN {
  n = split(order, steps, "<")
  for (i = 1; i <= n; i++) {
    k = split(steps[i], names, ",")
    for (j = 1; j <= k; j++) { gsub(/[ \t]/, "", names[j]); rank[names[j]] = i }
  }
  bad = 0
}
function module_of(path,    parts) {
  if (path ~ /^source\//) return "game"
  if (path ~ /^engine\//) { split(path, parts, "/"); return parts[2] }
  return ""
}
{
  file = $0; sub(/:.*/, "", file)
  header = $0; sub(/^[^"]*"/, "", header); sub(/".*/, "", header)
  own = module_of(file)
  if (header !~ /\//) next                   # a header beside the file
  used = module_of(header)
  if (used == "") { print "check_includes: " file " includes " header ", which is outside engine/ and source/"; bad = 1; next }
  if (used == own) next
  if (!(used in rank)) { print "check_includes: " file " includes " header " of a module with no place in the order"; bad = 1; next }
  if (rank[used] >= rank[own]) { print "check_includes: " file " (" own ") includes " header " (" used "), which is not below it"; bad = 1 }
}
END { exit bad }'
echo "check_includes: every include follows the module order"
