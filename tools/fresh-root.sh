#!/usr/bin/env bash
# Proves the README's two commands on a fresh Debian 12: makes a minbase root
# with mmdebstrap (ca-certificates, git and sudo added, nothing else), clones
# this checkout's commit into it and, as an ordinary user with sudo, runs
#   tools/run.sh   under xvfb-run until the 940x395 window is mapped, then
#                  closes the window and expects the tester to exit with 0;
#   tools/test.sh  the whole suite, GUI tests included;
# and checks that neither fluid nor OpenGL's headers were installed, which
# the build does not need.
# Only the harness's own X tools (xvfb-run, xauth, xdotool, xwininfo) are
# installed into the root beforehand. Needs root (chroot and mounts); installs
# mmdebstrap when it is missing. The mounts and the root are removed again
# whatever happens. FRESH_ROOT_PARENT picks where the root is made (default
# /var/tmp); DEBIAN_MIRROR the Debian mirror (default http://deb.debian.org).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
[[ $(id -u) -eq 0 ]] || { echo "fresh-root.sh: run as root (it mounts and chroots)" >&2; exit 1; }
# A new machine may have no package lists yet: update them before installing.
command -v mmdebstrap >/dev/null || {
  apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends mmdebstrap
}

commit=$(git -C "$repo" rev-parse HEAD)
mirror=${DEBIAN_MIRROR:-http://deb.debian.org}
root=$(mktemp -d "${FRESH_ROOT_PARENT:-/var/tmp}/tastomat-fresh-root.XXXXXX")

# Ends what is still running inside the root, unmounts and removes it.
cleanup() {
  local proc
  for proc in /proc/[0-9]*; do
    [[ "$(readlink "$proc/root" 2>/dev/null)" == "$root" ]] && kill -KILL "${proc#/proc/}" 2>/dev/null
  done
  for mount_point in dev/pts dev sys proc; do
    mountpoint -q "$root/$mount_point" && { umount "$root/$mount_point" || umount -l "$root/$mount_point"; }
  done
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT

timed() {
  local what=$1 start=$SECONDS
  shift
  "$@"
  echo "fresh-root.sh: $what took $((SECONDS - start)) s"
}

make_root() {
  mmdebstrap --quiet --variant=minbase --include=ca-certificates,git,sudo bookworm "$root" \
    "deb $mirror/debian bookworm main" \
    "deb $mirror/debian bookworm-updates main" \
    "deb $mirror/debian-security bookworm-security main" </dev/null
  # A newcomer's account with sudo, and no daemons started by packages.
  chroot "$root" useradd --create-home --shell /bin/bash newcomer
  echo "newcomer ALL=(ALL) NOPASSWD:ALL" >"$root/etc/sudoers.d/newcomer"
  echo "127.0.1.1 $(cat "$root/etc/hostname" 2>/dev/null || hostname)" >>"$root/etc/hosts"
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod +x "$root/usr/sbin/policy-rc.d"
  git clone --quiet --no-hardlinks "$repo" "$root/home/newcomer/tastomat"
  git -C "$root/home/newcomer/tastomat" checkout --quiet --detach "$commit"
  chroot "$root" chown -R newcomer:newcomer /home/newcomer/tastomat
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
}

as_newcomer() {
  chroot "$root" runuser --login newcomer --command "cd tastomat && $1"
}

# The harness's X tools, and a script for inside xvfb-run that starts
# tools/run.sh, waits (with a deadline, the first build included) for the
# tester's window, checks it is mapped at 940x395, closes it and expects exit
# code 0.
install_run_harness() {
  chroot "$root" apt-get -qq update
  chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get -qq install -y --no-install-recommends \
    xvfb xauth xdotool x11-utils >/dev/null
  cat >"$root/usr/local/bin/run-until-window" <<'SCRIPT'
#!/bin/bash
tools/run.sh >run.log 2>&1 &
pid=$!
fail() { echo "fresh-root.sh: $1" >&2; tail -n 30 run.log >&2; kill "$pid" 2>/dev/null; exit 1; }
deadline=$((SECONDS + 1200))
until window=$(xdotool search --onlyvisible --classname tstmwin 2>/dev/null | head -n 1) && [[ -n $window ]]; do
  kill -0 "$pid" 2>/dev/null || fail "tools/run.sh ended before the window was mapped"
  ((SECONDS < deadline)) || fail "no tester window within 20 minutes"
  sleep 0.2
done
info=$(xwininfo -id "$window")
size=$(awk '/ Width:/ {w = $2} / Height:/ {h = $2} END {print w "x" h}' <<<"$info")
[[ $size == 940x395 ]] || fail "the window is $size, not 940x395"
grep -q "Map State: IsViewable" <<<"$info" || fail "the window is not mapped"
xdotool windowclose "$window"
status=0
wait "$pid" || status=$?
[[ $status == 0 ]] || fail "the tester exited with $status after its window was closed"
echo "fresh-root.sh: tools/run.sh mapped the 940x395 window; closed, the tester exited with 0"
SCRIPT
  chmod +x "$root/usr/local/bin/run-until-window"
}

# X servers inside the root share this machine's abstract socket names but
# not its lock files, so xvfb-run's own choice (-a) may take a display number
# that a server outside is using: the number is chosen out here.
free_display() {
  local n
  for n in $(seq 99 299); do
    [[ -e /tmp/.X$n-lock || -e $root/tmp/.X$n-lock ]] && continue
    grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix && continue
    echo "$n"
    return
  done
  echo "fresh-root.sh: no free X display number" >&2
  return 1
}

run_command() {
  install_run_harness
  local display
  display=$(free_display)
  as_newcomer "xvfb-run -n $display -e xvfb.log -s '-screen 0 1280x1024x24' run-until-window" ||
    { cat "$root/home/newcomer/tastomat/xvfb.log" >&2; return 1; }
}

echo "fresh-root.sh: Debian 12 minbase root in $root, commit $commit"
timed "making the root" make_root
timed "tools/run.sh" run_command
timed "tools/test.sh" as_newcomer tools/test.sh
for package in fluid libgl-dev; do
  if chroot "$root" dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    echo "fresh-root.sh: $package was installed, but the build needs neither fluid nor OpenGL" >&2
    exit 1
  fi
done
