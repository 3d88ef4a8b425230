#!/usr/bin/env bash
# Installs the Debian packages the project needs that are missing. Safe to run again.
set -u

packages=(
  cmake g++ make pkg-config
  ninja-build ccache lld
  libsdl2-dev libenet-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev fonts-dejavu-core
  espeak-ng
  xvfb
  clang
  libosmesa6-dev libegl-dev libgl-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install_deps: every package is installed"
  exit 0
fi

echo "install_deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo="sudo"
  else
    echo "install_deps: not root and no sudo: install these packages by hand: ${missing[*]}" >&2
    exit 1
  fi
fi

export DEBIAN_FRONTEND=noninteractive

# Another install on the machine holds apt's locks: wait for it (up to
# FX_APT_LOCK_WAIT seconds, 300 by default, looking again every FX_APT_LOCK_POLL) instead of failing at once.
lock_wait=${FX_APT_LOCK_WAIT:-300}
lock_poll=${FX_APT_LOCK_POLL:-10}
apt_waiting() {
  local waited=0 out status
  while :; do
    out=$($sudo apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@" 2>&1)
    status=$?
    printf '%s\n' "$out" | grep -v '^$' || true
    if [ $status -eq 0 ] || ! printf '%s' "$out" | grep -qiE 'could not get lock|unable to (acquire|lock)'; then
      return $status
    fi
    if [ $waited -ge "$lock_wait" ]; then
      echo "install_deps: apt is still locked by another install after ${waited}s" >&2
      return $status
    fi
    echo "install_deps: apt is locked by another install; waiting" >&2
    sleep "$lock_poll"
    waited=$((waited + lock_poll))
  done
}

if ! apt_waiting update -qq; then
  echo "install_deps: apt-get update failed; trying to install from the package lists already here" >&2
fi
if ! apt_waiting install -y -qq --no-install-recommends "${missing[@]}"; then
  echo "install_deps: installing all at once failed; trying one by one" >&2
  failed=()
  for p in "${missing[@]}"; do
    apt_waiting install -y -qq --no-install-recommends "$p" || failed+=("$p")
  done
  if [ ${#failed[@]} -gt 0 ]; then
    echo "install_deps: could not install: ${failed[*]}" >&2
    # these are optional: the build goes on without them
    optional=" espeak-ng xvfb clang libosmesa6-dev libegl-dev libgl-dev fonts-dejavu-core ninja-build ccache lld "
    for p in "${failed[@]}"; do
      case "$optional" in
        *" $p "*) echo "install_deps: $p is optional; going on without it" >&2 ;;
        *) echo "install_deps: $p is required; stopping" >&2; exit 1 ;;
      esac
    done
  fi
fi
echo "install_deps: done"
