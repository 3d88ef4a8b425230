#!/usr/bin/env bash
# Holds source/pending_modules.h (or the header given) to the rules at its top: in
# namespace pending only inline functions with bodies, each under a section, no types,
# enumerations, constants, variables or macros, and every parameter named.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
file=${1:-$top/source/pending_modules.h}
[ -r "$file" ] || { echo "check_pending_modules: cannot read $file" >&2; exit 2; }

# Comments out, one line; then what stands inside the namespace.
text=$(sed -e 's://.*$::' "$file" | tr '\n\t' '  ' | sed -e 's:/\*[^*]*\*/::g')
body=$(printf '%s' "$text" | sed -n 's/.*namespace pending *{\(.*\)} *$/\1/p')
if [ -z "$body" ]; then
  echo "check_pending_modules: $file has no namespace pending" >&2
  exit 1
fi
bad=0
for word in struct class union enum typedef using constexpr static extern template '#define' '#include'; do
  if printf '%s' "$body" | grep -Eq "(^|[^A-Za-z0-9_])$word([^A-Za-z0-9_]|$)"; then
    echo "check_pending_modules: $file: '$word' in namespace pending (functions only)"
    bad=1
  fi
done

# Each entry's head: what comes before its body. Variables and entries without a body
# leave a ';' at the top level, which the heads do not account for.
heads=$(printf '%s' "$body" | awk '{
  depth = 0; head = ""
  for (i = 1; i <= length($0); i++) {
    c = substr($0, i, 1)
    if (c == "{") { if (depth == 0) print head; depth++; head = ""; continue }
    if (c == "}") { depth--; head = ""; continue }
    if (depth == 0) {
      if (c == ";") { print "DECLARATION " head; head = ""; continue }
      head = head c
    }
  }
}')
while IFS= read -r head; do
  head=$(printf '%s' "$head" | sed -e 's/^ *//' -e 's/ *$//')
  [ -z "$head" ] && continue
  case "$head" in
    DECLARATION) continue ;;
    DECLARATION*) echo "check_pending_modules: $file: '${head#DECLARATION }' is not an inline function with a body"; bad=1; continue ;;
    inline\ *\(*\)) ;;
    *) echo "check_pending_modules: $file: '$head' is not an inline function"; bad=1; continue ;;
  esac
  params=$(printf '%s' "$head" | sed -e 's/^[^(]*(//' -e 's/)$//')
  name=$(printf '%s' "$head" | sed -e 's/ *(.*$//' -e 's/.*[ *&]//')
  params=$(printf '%s' "$params" | sed -e 's/^ *//' -e 's/ *$//')
  [ "$params" = "void" ] || [ -z "$params" ] && continue
  IFS=',' read -ra list <<< "$params"
  for p in "${list[@]}"; do
    p=$(printf '%s' "$p" | sed -e 's/^ *//' -e 's/ *$//' -e 's/ *=.*$//')
    last=$(printf '%s' "$p" | sed -e 's/.*[ *&]//')
    # a named parameter ends in a name after its type
    if [ -z "$last" ] || [ "$last" = "$p" ] || printf '%s' "$last" | grep -Eqx '(void|bool|char|short|int|long|unsigned|signed|float|double|const|auto|[A-Za-z_][A-Za-z0-9_]*_t)'; then
      echo "check_pending_modules: $file: $name has a parameter without a name ('$p')"
      bad=1
    fi
  done
done <<< "$heads"

if ! grep -Eq '^// ---- .* ----$' "$file"; then
  echo "check_pending_modules: $file has no section headings"
  bad=1
fi
[ "$bad" = 0 ] && echo "check_pending_modules: $file keeps its rules"
exit $bad
