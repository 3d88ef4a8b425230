#!/usr/bin/env bash
# check_hook_tables.sh passes the tree and refuses each kind of hook table that does not
# register, in a copy of engine/ and source/.
set -u
check=$1
top=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
"$check" "$top" >/dev/null || { echo "FAIL: the tree's hook tables are refused"; failed=1; }

# what is put into a copy of a game file | why the check must refuse it
cases=(
  'static void (*new_query)(int value);|a function pointer at file scope'
  'entity_comms_game_functions other_comms_game;|a record of function pointers'
  'const front_end_record_functions *other_records;|a pointer to a record of function pointers'
  'ui_update_function other_update;|a variable of a function pointer alias'
)
for entry in "${cases[@]}"; do
  line=${entry%%|*}
  why=${entry#*|}
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree"
  cp -r "$top/engine" "$top/source" "$scratch/tree/"
  printf '\nnamespace {\n%s\n}\n' "$line" >> "$scratch/tree/source/flight/flight.cpp"
  if out=$("$check" "$scratch/tree" 2>&1); then
    echo "FAIL: not refused: $why"
    failed=1
  elif ! grep -q "source/flight/flight.cpp" <<< "$out"; then
    echo "FAIL: refused without naming the file: $why"
    failed=1
  fi
done

# a line that says it is no hook, and a filled record, pass
rm -rf "$scratch/tree"; mkdir -p "$scratch/tree"
cp -r "$top/engine" "$top/source" "$scratch/tree/"
printf '\nnamespace {\n%s\n%s\n}\n' 'ui_update_function kept_state;   // not a hook: state' \
  'const ui_object_functions filled = {};' >> "$scratch/tree/source/flight/flight.cpp"
"$check" "$scratch/tree" >/dev/null || { echo "FAIL: an exempt line or a filled record is refused"; failed=1; }
[ $failed = 0 ] && echo "hook_tables_check_test: passed"
exit $failed
