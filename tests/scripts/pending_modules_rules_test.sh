#!/usr/bin/env bash
# check_pending_modules.sh passes the tree's header and refuses each way of breaking the
# header's rules.
set -u
check=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0

"$check" || { echo "FAIL: the tree's source/pending_modules.h is refused"; failed=1; }

header()
{
  printf '#pragma once\nstruct entity;\n\nnamespace pending {\n\n// ---- ai/: the AI ----\ninline void initialise_ai_system(void) {}\n%s\n\n}  // namespace pending\n' "$1"
}

header 'inline int get_count(entity *en, int kind) { (void)en; return kind; }' > "$dir/good.h"
"$check" "$dir/good.h" > /dev/null || { echo "FAIL: a header that keeps the rules is refused"; failed=1; }

n=0
while IFS='|' read -r label entry; do
  n=$((n + 1))
  header "$entry" > "$dir/bad$n.h"
  if "$check" "$dir/bad$n.h" > /dev/null; then
    echo "FAIL: $label is let through"
    failed=1
  fi
done <<'CASES'
a struct|struct variant { int phrase; };
an enumeration|enum { ACTION_VIEW = 0 };
a constant|constexpr int ACTION_VIEW = 0;
an inline variable|inline int action_count = 0;
a macro|#define ACTION_VIEW 0
a type alias|using action = int;
a declaration without a body|void set_view_mode(int view_mode);
an unnamed int|inline void set_view_mode(int) {}
an unnamed pointer|inline void close_menu(entity *) {}
one unnamed among named|inline void play(entity *speaker, float, int phrase) { (void)speaker; (void)phrase; }
CASES

# and a header without its sections
printf '#pragma once\nnamespace pending {\ninline void f(void) {}\n}\n' > "$dir/nosection.h"
"$check" "$dir/nosection.h" > /dev/null && { echo "FAIL: a header without sections is let through"; failed=1; }
exit $failed
