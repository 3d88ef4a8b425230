#!/usr/bin/env bash
# install_deps.sh while another install holds apt's lock for a while: it waits and
# then installs, rather than failing at once. dpkg-query, apt-get and id are stand-ins.
set -u
script=$1
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT

cat > "$fake/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat > "$fake/id" <<'STUB'
#!/bin/sh
echo 0
STUB
# locked for the first three calls, then free
cat > "$fake/apt-get" <<STUB
#!/bin/sh
n=\$(cat "$fake/calls" 2>/dev/null || echo 0)
echo \$((n + 1)) > "$fake/calls"
echo "\$*" >> "$fake/log"
if [ "\$n" -lt 3 ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
exit 0
STUB
chmod +x "$fake"/*

out=$(PATH="$fake:$PATH" FX_APT_LOCK_WAIT=30 FX_APT_LOCK_POLL=1 bash "$script" 2>&1)
status=$?
fail=0
[ $status -eq 0 ] || { echo "install_deps failed ($status): $out"; fail=1; }
printf '%s' "$out" | grep -q "locked by another install; waiting" || { echo "no word of the wait: $out"; fail=1; }
grep -q "install -y" "$fake/log" || { echo "nothing installed: $(cat "$fake/log")"; fail=1; }
grep -q "DPkg::Lock::Timeout=30" "$fake/log" || { echo "apt-get not asked to wait for its lock: $(cat "$fake/log")"; fail=1; }
[ $fail -eq 0 ] && echo "install_deps waited for the lock and installed"
exit $fail
