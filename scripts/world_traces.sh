#!/usr/bin/env bash
# scripts/world_traces.sh [BUILD [WIDTH HEIGHT [FOLDER]]]
# Frame traces of the game's world from the world viewer's fixed viewpoints over the demo
# map (tools/worldview/world_view.cpp, world_eyes), for the rasterizer's benchmark and
# tests: FOLDER/NAME.trace and the picture FOLDER/NAME.png of each. The demo installation
# is the one the tests share (BUILD/demo_installation, made when missing or stale); the
# viewer draws from a copy, since the 3D start-up writes its converted horizon files.
# Defaults: BUILD build, 1920 x 1080, FOLDER BUILD/traces.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
width=${2:-1920}
height=${3:-1080}
folder=${4:-$build/traces}
for tool in tools/fxgen tools/worldview/worldview; do
  if [ ! -x "$build/$tool" ]; then
    echo "world_traces.sh: no $build/$tool; build the targets fxgen and worldview first" >&2
    exit 1
  fi
done
"$top/scripts/demo_installation.sh" --fresh "$build/tools/fxgen" "$build/demo_installation"
mkdir -p "$folder"
copy=$(mktemp -d "$build/world_traces.XXXXXX")
trap 'rm -rf "$copy"' EXIT
cp -r "$build/demo_installation/common" "$build/demo_installation/fxdrask" "$build/demo_installation/install.log" "$copy/"
"$build/tools/worldview/worldview" "$copy" "$folder" fixed "$width" "$height" --trace
echo "world traces: $width x $height in $folder"
