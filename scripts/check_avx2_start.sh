#!/usr/bin/env bash
# The AVX2 spans and set-up are chosen at run time, so their objects must run nothing
# when the program starts: a static initialiser there would use AVX2 on machines without it.
# usage: check_avx2_start.sh LIBRARY (the static library holding raster_span_avx2*.cpp.o)
set -eu
lib=$1
members=$(objdump -h "$lib" | sed -n 's/^\(raster_span_avx2[^:]*\.cpp\.o\):.*/\1/p')
if ! echo "$members" | grep -qx "raster_span_avx2.cpp.o" || ! echo "$members" | grep -q "_k[0-9]"; then
  echo "check_avx2_start: no raster_span_avx2.cpp.o and raster_span_avx2_k*.cpp.o in $lib" >&2
  exit 1
fi
found=$(objdump -h "$lib" | awk '
  /file format/ { inside = index($0, "raster_span_avx2") == 1; member = $1 }
  inside && ($2 == ".init_array" || $2 == ".ctors") { print member, $2 }')
if [ -n "$found" ]; then
  echo "check_avx2_start: code run at start-up in $found" >&2
  exit 1
fi
echo "check_avx2_start:" $(echo "$members" | wc -l) "AVX2 objects, none with start-up code"
