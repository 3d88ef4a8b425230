#!/usr/bin/env bash
# The AVX2 spans are chosen at run time, so their object must run nothing when the
# program starts: a static initialiser there would use AVX2 on machines without it.
# usage: check_avx2_start.sh LIBRARY (the static library holding raster_span_avx2.cpp.o)
set -eu
lib=$1
member=raster_span_avx2.cpp.o
if ! objdump -h "$lib" | grep -q "^$member:"; then
  echo "check_avx2_start: no $member in $lib" >&2
  exit 1
fi
found=$(objdump -h "$lib" | awk -v m="$member" '
  /file format/ { inside = index($0, m ":") == 1 }
  inside && ($2 == ".init_array" || $2 == ".ctors") { print $2 }')
if [ -n "$found" ]; then
  echo "check_avx2_start: $member runs code at start-up ($found)" >&2
  exit 1
fi
echo "check_avx2_start: $member has no start-up code"
