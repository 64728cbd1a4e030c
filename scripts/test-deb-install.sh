#!/bin/bash
# Installs the Debian package into a fresh Debian 12 root made with
# debootstrap and checks that it works there as a user's system would run it:
#
#   scripts/test-deb-install.sh [--keep] DEB [ROOT]
#
# ROOT (default: a new folder under $TMPDIR) is made from scratch, with
# man-db, xdg-utils, desktop-file-utils, shared-mime-info, appstream and
# bash-completion; `apt install ./DEB` then brings the package's
# dependencies. It needs root (debootstrap, chroot), the Debian mirror that
# apt uses here, and a few minutes, so CI runs it only when asked
# (ZUB_DEB_INSTALL_TEST=1). --keep leaves ROOT for a look afterwards.
# Each check prints "ok" or "FAILED" with what it saw; the exit status is
# the number of failed checks (0: all passed).
set -euo pipefail

KEEP=0
if [ "${1:-}" = --keep ]; then
  KEEP=1
  shift
fi
if [ $# -lt 1 ] || [ $# -gt 2 ] || [ ! -f "$1" ]; then
  echo "usage: $0 [--keep] DEB [ROOT]" >&2
  exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "$0: needs root (debootstrap and chroot)" >&2
  exit 2
fi
command -v debootstrap >/dev/null || { echo "$0: debootstrap is missing (apt-get install debootstrap)" >&2; exit 2; }

DEB=$(realpath "$1")
ROOT=${2:-$(mktemp -d "${TMPDIR:-/tmp}/zub-deb-root.XXXXXX")}
mkdir -p "$ROOT"
chmod 755 "$ROOT"  # the root's / is the user's too
MIRROR=${ZUB_DEBIAN_MIRROR:-http://deb.debian.org/debian}
EXTRA=man-db,xdg-utils,desktop-file-utils,shared-mime-info,appstream,bash-completion

cleanup() {
  mountpoint -q "$ROOT/proc" && umount "$ROOT/proc"
  if [ $KEEP = 0 ]; then rm -rf "$ROOT"; else echo "the root stays in $ROOT"; fi
}
trap cleanup EXIT

if [ ! -x "$ROOT/usr/bin/apt-get" ]; then
  echo "== debootstrap bookworm into $ROOT"
  start=$(date +%s)
  debootstrap --variant=minbase --include=$EXTRA bookworm "$ROOT" "$MIRROR" >"$ROOT.debootstrap.log" 2>&1 ||
    { tail -20 "$ROOT.debootstrap.log"; exit 1; }
  rm -f "$ROOT.debootstrap.log"
  echo "debootstrap took $(($(date +%s) - start)) s"
fi
mount -t proc proc "$ROOT/proc"
in_root() { chroot "$ROOT" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

echo "== apt install ./$(basename "$DEB")"
cp "$DEB" "$ROOT/tmp/"
start=$(date +%s)
in_root apt-get update -q >/dev/null
# A ROOT given again (after --keep) gets the package anew.
in_root dpkg --purge zub >/dev/null 2>&1 || true
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/tmp/$(basename "$DEB")" >"$ROOT/tmp/install.log" 2>&1 ||
  { tail -20 "$ROOT/tmp/install.log"; exit 1; }
grep -E "^(Setting up|Processing triggers)" "$ROOT/tmp/install.log" | sed 's/^/  /' | tail -n 12
echo "apt install took $(($(date +%s) - start)) s"
in_root id player >/dev/null 2>&1 || in_root useradd --create-home player
as_player() {
  chroot "$ROOT" /usr/sbin/runuser -u player -- /usr/bin/env -i PATH=/usr/bin:/bin HOME=/home/player \
    LANG=C.UTF-8 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$@"
}

failed=0
# check NAME EXPECTED-PATTERN COMMAND...: the command must succeed, and its
# output (stdout and stderr) match the extended regular expression; an empty
# pattern wants no output at all.
check() {
  local name=$1 pattern=$2 output status=0 matched
  shift 2
  output=$("$@" 2>&1) || status=$?
  if [ -z "$pattern" ]; then [ -z "$output" ] && matched=1 || matched=0
  else grep -Eq -- "$pattern" <<<"$output" && matched=1 || matched=0
  fi
  if [ $status -eq 0 ] && [ $matched = 1 ]; then
    echo "ok      $name: $(grep -Em 1 -- "${pattern:-^}" <<<"$output")"
  else
    echo "FAILED  $name (status $status):"
    sed 's/^/        /' <<<"$output" | head -n 15
    failed=$((failed + 1))
  fi
}

echo "== checks"
check "zub --version" "^ZUB [0-9.]+" as_player zub --version
check "zub-headless --version" "ZUB [0-9.]+" as_player zub-headless --version
check "zubpack --version" "ZUB [0-9.]+" as_player zubpack --version
check "man zub" "zub" in_root env MANPAGER=cat MANWIDTH=80 man zub
check "man zub-headless" "zub-headless" in_root env MANPAGER=cat MANWIDTH=80 man 6 zub-headless
check "man zubpack" "zubpack" in_root env MANPAGER=cat MANWIDTH=80 man 1 zubpack
check "desktop-file-validate" "" in_root desktop-file-validate /usr/share/applications/zub.desktop
check "appstreamcli validate --no-net" "successful" in_root sh -c 'appstreamcli validate --no-net /usr/share/metainfo/*.metainfo.xml'
check "xdg-mime query default" "^zub.desktop$" as_player xdg-mime query default application/x-zub-game
check "the file type of zub.dat by name" "zub.dat" in_root grep -h "application/x-zub-game" /usr/share/mime/globs2
check "the file type of zub.dat by magic" "x-zub-game" in_root sh -c 'tr -c "[:print:]" "\n" </usr/share/mime/magic | grep -A1 x-zub-game'
check "the menu knows zub" "application/x-zub-game=zub.desktop" in_root cat /usr/share/applications/mimeinfo.cache
check "the icon theme" "zub.png" in_root sh -c 'ls /usr/share/icons/hicolor/*/apps/zub.* | sed "s,.*/hicolor/,,"'
check "bash completion" "_zub_player zub-headless.*_zubpack zubpack" in_root bash -c \
  '. /usr/share/bash-completion/bash_completion; for p in zub zub-headless zubpack; do _completion_loader $p; done
   complete -p zub-headless zubpack | tr "\n" " "'
# The demo, played by a user: the installed game directory cannot be
# written, so its saves go to the user's saves folder and nothing is added
# beside the game.
before=$(in_root ls -A /usr/share/games/zub/demo)
check "the demo plays headless" "cannot be written; new saves go to /home/player/" as_player zub-headless --frames 120 --strict --quiet /usr/share/games/zub/demo
after=$(in_root ls -A /usr/share/games/zub/demo)
check "the demo's directory is left alone" "" test "$before" = "$after"
check "the demo's saves go to the user's folder" "zub.ini" in_root sh -c 'ls /home/player/.local/share/zub/*/'
# From the menu (Exec=zub %f, no file): no game beside /usr/bin/zub, so the
# library, which lists the installed demo; a stop signal ends it quietly.
check "zub without a game starts quietly (the library) and a stop signal ends it" "" as_player sh -c 'timeout --preserve-status -s TERM 3 zub'
check "the library knows the demo after playing it" "demo" as_player sh -c \
  'timeout --preserve-status -s TERM 3 zub /usr/share/games/zub/demo >/dev/null 2>&1; cat ~/.local/share/zub/library.ini'
echo "== $failed checks failed"
exit $failed
