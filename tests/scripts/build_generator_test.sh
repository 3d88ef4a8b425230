#!/usr/bin/env bash
# build.sh's choice of generator: Ninja for a new build folder where the machine has it,
# else CMake's default; $CMAKE_GENERATOR wins; a folder made before keeps its own.
# cmake is a stand-in that prints its arguments; ninja is there or not.
set -u
script=$1
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
mkdir -p "$fake/bin"
for t in bash dirname sed nproc; do ln -s "$(command -v "$t")" "$fake/bin/$t"; done
cat > "$fake/bin/cmake" <<'STUB'
#!/bin/sh
echo "cmake $*"
STUB
chmod +x "$fake/bin/cmake"

fail=0
# ninja there | CMAKE_GENERATOR | generator of an existing folder | wanted -G
while IFS='|' read -r ninja env made want; do
  rm -rf "$fake/build" "$fake/bin/ninja"
  [ "$ninja" = yes ] && ln -s "$fake/bin/cmake" "$fake/bin/ninja"
  if [ -n "$made" ]; then
    mkdir -p "$fake/build"
    echo "CMAKE_GENERATOR:INTERNAL=$made" > "$fake/build/CMakeCache.txt"
  fi
  out=$(env -i PATH="$fake/bin" FX_NO_CCACHE=1 FX_BUILD_DIR="$fake/build" ${env:+CMAKE_GENERATOR="$env"} \
    "$fake/bin/bash" "$script" 2>&1)
  got=$(printf '%s\n' "$out" | sed -n 's/^cmake -S .* -G \([^ ]*\) .*/\1/p')
  if [ "$got" != "$want" ]; then
    echo "ninja=$ninja CMAKE_GENERATOR='$env' made='$made': -G '$got', wanted '$want'"
    printf '%s\n' "$out"
    fail=1
  fi
  printf '%s\n' "$out" | grep -q '^cmake --build ' || { echo "no build after the configure: $out"; fail=1; }
done <<'CASES'
yes|||Ninja
no|||
yes|Unix Makefiles||
yes||Unix Makefiles|
yes||Ninja|
CASES
[ $fail -eq 0 ] && echo "build.sh chose the generator in every case"
exit $fail
