#!/usr/bin/env bash
# Proves the Debian package on a fresh Debian 12 root: installs it with apt,
# plays the installed demo headless as a user who cannot write /usr/share
# (a save and a load through the system menu, then its quit: the events in
# packaging/check.events) and finds the slot in that user's own folder.
# Needs root, debootstrap and the network; says why and stops otherwise.
# Usage: scripts/package_check.sh [PACKAGE.deb]   (default: build it)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "$(id -u)" -ne 0 ]; then
  echo "package check skipped: it needs root to make a Debian root"
  exit 0
fi
deb="${1:-}"
if [ -z "$deb" ]; then
  "$root/scripts/package.sh" >/dev/null
  deb="$(ls "$root"/build/package/tolvarine_*.deb | head -n 1)"
fi
if ! command -v debootstrap >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends debootstrap >/dev/null ||
    { echo "package check skipped: debootstrap cannot be installed"; exit 0; }
fi
fresh="$(mktemp -d /tmp/tolvroot-XXXXXX)"
chmod 755 "$fresh"  # the root of the new system, which its users must be able to enter
cleanup() {
  umount "$fresh/proc" 2>/dev/null || true
  rm -rf "$fresh"
}
trap cleanup EXIT
# The Debian archive this machine's apt already uses: the first source that
# serves bookworm itself (not its security or update suites).
debian_mirror() {
  local f line uri suites types
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    # deb [options] URI SUITE COMPONENTS...
    sed -E 's/\[[^]]*\]//' "$f" | awk '$1 == "deb" && $3 == "bookworm" { print $2 }'
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    uri="" suites="" types=""
    while IFS= read -r line || [ -n "$line" ]; do
      case "$line" in
        URIs:*) uri="$(echo "${line#URIs:}" | awk '{print $1}')" ;;
        Suites:*) suites=" ${line#Suites:} " ;;
        Types:*) types=" ${line#Types:} " ;;
        "")
          case "$types$suites" in *" deb "*" bookworm "*) [ -n "$uri" ] && echo "$uri" ;; esac
          uri="" suites="" types=""
          ;;
      esac
    done <"$f"
    case "$types$suites" in *" deb "*" bookworm "*) [ -n "$uri" ] && echo "$uri" ;; esac
  done
}
mirror="$(debian_mirror | head -n 1)"
if [ -z "$mirror" ]; then
  echo "package check skipped: no Debian 12 archive in this machine's apt sources"
  exit 0
fi
if ! debootstrap --variant=minbase bookworm "$fresh" "$mirror" >/dev/null; then
  echo "package check skipped: no Debian 12 root could be made (network?)"
  exit 0
fi
mount -t proc proc "$fresh/proc"
cp /etc/resolv.conf "$fresh/etc/resolv.conf"
cp "$deb" "$fresh/tmp/"
cp "$root/packaging/check.events" "$fresh/tmp/check.events"
in_root() { chroot "$fresh" /usr/bin/env DEBIAN_FRONTEND=noninteractive "$@"; }
in_root apt-get update >/dev/null
in_root apt-get install -y "/tmp/$(basename "$deb")" >/dev/null
in_root useradd -m player
in_root su - player -c "tolvarine --headless /usr/share/games/tolvarine/demo \
  --events /tmp/check.events --state-out /tmp/state.json"
grep -q '"exit": "end"' "$fresh/tmp/state.json" || { echo "the demo did not end"; exit 1; }
slot="$(ls "$fresh"/home/player/.local/share/tolvarine/demo-*/save1.dat)"
echo "package check passed: the slot is $slot"
