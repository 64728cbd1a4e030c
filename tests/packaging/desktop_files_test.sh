#!/bin/bash
# The desktop's files as the desktop reads them: the menu entry and the
# AppStream metainfo pass their validators without a warning, the three
# name the same file type, and the type's database finds a game archive by
# its name and by its first bytes.
#
#   desktop_files_test.sh SOURCE_DIR BINARY_DIR
set -o pipefail
SRC=$1
BIN=$2
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

desktop=$SRC/packaging/zub.desktop
metainfo=$(ls "$BIN"/desktop/*.metainfo.xml)
mime=$SRC/packaging/zub-mime.xml

out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate says: $out"
out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
grep -q "^[EW]:" <<<"$out" && fail "appstreamcli has warnings: $out"

type=$(sed -nE 's/.*<mime-type type="([^"]+)".*/\1/p' "$mime")
grep -qx "MimeType=$type;" "$desktop" || fail "the menu entry does not open $type"
grep -q "<mediatype>$type</mediatype>" "$metainfo" || fail "the metainfo does not name $type"
grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $(basename "$desktop")"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/data/mime/packages" "$scratch/files/game"
cp "$mime" "$scratch/data/mime/packages/zub.xml"
XDG_DATA_HOME="$scratch/data" update-mime-database "$scratch/data/mime" || fail "update-mime-database refuses $mime"
printf '.lza\027\000\000\000' >"$scratch/files/game/zub.dat"      # an archive, by name and content
printf '.lza\001\000\000\000' >"$scratch/files/renamed.bin"       # an archive by its content alone
printf 'notes about zub.dat\n' >"$scratch/files/notes.dat"        # neither
printf 'truncated\n' >"$scratch/files/zub.dat"                    # by its name alone
# file  expected type
while read -r file want; do
  got=$(XDG_DATA_HOME="$scratch/data" XDG_DATA_DIRS=/usr/share \
        gio info -a standard::content-type "$scratch/files/$file" | sed -nE 's/ *standard::content-type: //p')
  [ "$got" = "$want" ] || fail "$file has the type '$got', expected '$want'"
done <<EOF2
game/zub.dat $type
renamed.bin $type
zub.dat $type
notes.dat text/plain
EOF2

[ $failures = 0 ] && echo "desktop files: all checks pass"
exit $failures
