#!/usr/bin/env bash
# scripts/demo_installation.sh [--fresh] FXGEN ROOT
# Writes the demo installation into ROOT with the generator FXGEN, unless ROOT already
# holds one made by the same generator from the same inputs: ROOT/fxgen.stamp keeps a
# checksum of the generator, the system files it reads and the speech synthesiser.
# Without --fresh the generator writes over what is there (the game's own files, such
# as "game.cfg" and converted graphics, stay); with --fresh ROOT is made anew whole.
# Runs at the same time on one ROOT take turns (ROOT.lock), so one generates and the
# others find it made.
set -eu
fresh=0
if [ "${1:-}" = "--fresh" ]; then
  fresh=1
  shift
fi
if [ $# -ne 2 ]; then
  echo "usage: scripts/demo_installation.sh [--fresh] FXGEN ROOT" >&2
  exit 2
fi
fxgen=$1
root=${2%/}

stamp() {
  sha256sum "$fxgen" | cut -d' ' -f1
  for f in /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf; do
    if [ -f "$f" ]; then sha256sum "$f"; fi
  done
  espeak-ng --version 2>/dev/null || echo "no espeak-ng"
}
wanted=$(stamp | sha256sum | cut -d' ' -f1)

mkdir -p "$(dirname "$root")"
exec 9>"$root.lock"
flock 9

if [ -f "$root/fxgen.stamp" ] && [ "$(cat "$root/fxgen.stamp")" = "$wanted" ]; then
  echo "demo installation: $root is up to date"
  exit 0
fi

if [ "$fresh" = 1 ]; then
  # made beside and moved in whole, so a broken run never leaves half an installation
  rm -rf "$root.new"
  "$fxgen" "$root.new" > /dev/null
  echo "$wanted" > "$root.new/fxgen.stamp"
  rm -rf "$root"
  mv "$root.new" "$root"
else
  rm -f "$root/fxgen.stamp"
  "$fxgen" "$root" > /dev/null
  echo "$wanted" > "$root/fxgen.stamp"
fi
echo "demo installation: written to $root"
