#!/bin/bash
# Fetches pinned Debian source packages and unpacks each into DEST/PACKAGE:
#
#   scripts/fetch-source.sh DEST PACKAGE...
#
# The sources come through apt from a private list of deb-src entries made
# from the Debian mirrors apt already uses, so neither root nor a change to
# the system's apt set-up is needed. Each package is pinned by its upstream
# version and the SHA-256 of its original tarball (below); the Debian
# revision, and with it the patches, is whatever the mirror serves. Each
# DEST/PACKAGE gets a file source-version saying what it holds ("PACKAGE
# REVISION"). A DEST/PACKAGE that already has it is left as it is, so DEST
# serves as a cache; a package is unpacked beside it and renamed into place
# when complete, so an interrupted or concurrent run leaves no half folder.
set -euo pipefail

# package  upstream-version  sha256-of-original-tarball  patches(debian|none)
# LuaSocket's Debian packaging tarball has been seen missing from the mirror;
# only mime.c is taken from it, which its original tarball holds.
PINS="
lua5.1     5.1.5                       2640fc56a795f29d28ef15e13c34a47e223960b0240e8cb0a82d9b0738695333 debian
lzo2       2.10                        c0f892943208266f9b6543b3ae308fab6284c5c90e627931446fb49b4221a072 debian
libopenmpt 0.6.9                       479e975abb7dc0fa9cad41bdd31f255d78d43e0726546208058d3c3fcf7b6e5a debian
libstb     0.0~git20220908.8b5f1f3+ds  6949c8ff9f86d982cff1b384f1301a731cbaf3b3fa4d1728c7b48a02386d31d8 debian
luasocket  3.1.0                       35a6819789b51d94a52e6cee12f07cb17cf02927438d76c31231db06bbf31f0b none
"

if [ $# -lt 2 ]; then
  echo "usage: $0 DEST PACKAGE..." >&2
  exit 2
fi
DEST=$1
shift
mkdir -p "$DEST"

WANTED=()
for package; do
  [ -f "$DEST/$package/source-version" ] || WANTED+=("$package")
done
[ ${#WANTED[@]} -gt 0 ] || exit 0

for tool in apt-get dpkg-source; do
  command -v "$tool" >/dev/null || {
    echo "fetch-source: $tool is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
  }
done

WORK=$(mktemp -d "$DEST/.fetch.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
LOG=$WORK/fetch.log
mkdir -p "$WORK/apt/lists/partial" "$WORK/apt/cache" "$WORK/apt/sources.list.d"

die() {
  echo "fetch-source: $*" >&2
  # The work folder goes; its log stays beside it.
  [ -f "$LOG" ] && cp "$LOG" "$DEST/fetch.log" && echo "fetch-source: log kept in $DEST/fetch.log" >&2
  exit 1
}

# deb-src twins of the enabled Debian entries (both the one-line and the
# deb822 form); other vendors' repositories are left out, as they may have
# no sources.
make_source_list() {
  local list=$WORK/apt/sources.list.d/zub-src.sources
  : >"$list"
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk '$1 == "deb" && $0 ~ /\/debian(-security)?\/? / { $1 = "deb-src"; print }' "$file" \
      >>"$WORK/apt/sources.list.d/zub-src.list"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    # deb822 stanzas are separated by blank lines.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && /(^|\n)URIs:[^\n]*\/debian(-security)?\/?([ \n]|$)/ &&
         !/(^|\n)Enabled: *no/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$file" >>"$list"
  done
  [ -s "$list" ] || [ -s "$WORK/apt/sources.list.d/zub-src.list" ] ||
    die "found no Debian mirror in apt's sources"
}

APT_OPTS=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$WORK/apt/sources.list.d"
  -o "Dir::State::Lists=$WORK/apt/lists" -o "Dir::Cache=$WORK/apt/cache" -o Debug::NoLocking=1)
[ "$(id -u)" -eq 0 ] && APT_OPTS+=(-o APT::Sandbox::User=root)

# Downloads the original tarball of PACKAGE (and with "debian" its packaging
# and .dsc), checks the pin and unpacks the source into DEST/PACKAGE.
fetch_source() {
  local package=$1 version=$2 sha=$3 patches=$4
  local dir=$WORK/src/$package
  local uris
  uris=$(apt-get "${APT_OPTS[@]}" source --print-uris "$package" 2>>"$LOG" | grep "^'") ||
    die "the mirror has no source package $package"
  local orig
  orig=$(echo "$uris" | awk -v p="${package}_${version}.orig.tar." 'index($2, p) == 1 { print $2 }')
  if [ -z "$orig" ]; then
    local found
    found=$(echo "$uris" | awk '$2 ~ /\.orig\.tar\./ { print $2 }')
    die "$package: the mirror serves ${found:-no original tarball}, pinned is version $version"
  fi
  local downloads=$WORK/downloads/$package
  mkdir -p "$downloads" "$WORK/src"
  local uri file size hash
  while read -r uri file size hash; do
    uri=${uri//\'/}
    if [ "$file" = "$orig" ]; then
      hash=SHA256:$sha  # the pin, not the index, decides
    elif [ "$patches" != debian ]; then
      continue
    fi
    /usr/lib/apt/apt-helper download-file "$uri" "$downloads/$file" "$hash" >>"$LOG" 2>&1 ||
      die "$package: cannot download $file, or its checksum is not the expected one (see the log)"
  done <<<"$uris"
  if [ "$patches" = debian ]; then
    local dsc
    dsc=$(echo "$uris" | awk '$2 ~ /\.dsc$/ { print $2 }')
    (cd "$downloads" && dpkg-source -x "$dsc" "$dir") >>"$LOG" 2>&1 || die "$package: dpkg-source failed (see the log)"
    echo "$package $(basename "$dsc" .dsc | sed "s/^${package}_//")" >"$dir/source-version"
  else
    mkdir -p "$dir"
    tar -xf "$downloads/$orig" -C "$dir" --strip-components=1
    echo "$package $version (original tarball only)" >"$dir/source-version"
  fi
  # A folder left without its stamp is no cache; a complete one that a
  # concurrent run put there first is kept.
  [ -f "$DEST/$package/source-version" ] || rm -rf "${DEST:?}/$package"
  mv -T "$dir" "$DEST/$package" 2>/dev/null || [ -f "$DEST/$package/source-version" ] ||
    die "$package: cannot move it into $DEST"
}

make_source_list
apt-get "${APT_OPTS[@]}" update >>"$LOG" 2>&1 || die "apt-get update of the source lists failed (see the log)"
for package in "${WANTED[@]}"; do
  pin=$(echo "$PINS" | awk -v p="$package" '$1 == p')
  [ -n "$pin" ] || die "$package is not pinned here"
  # shellcheck disable=SC2086
  fetch_source $pin
done
