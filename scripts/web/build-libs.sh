#!/bin/bash
# Builds the libraries the web player links (Lua 5.1 compiled as C++, LZO 2,
# libopenmpt, stb's image reader and writer, LuaSocket's mime core) with
# emscripten, from Debian's source packages, into PREFIX:
#
#   scripts/web/build-libs.sh PREFIX
#
# PREFIX gets include/ and lib/ and a file versions.txt saying what was built
# from which Debian revision. The sources come through apt from a private
# list of deb-src entries made from the Debian mirrors apt already uses, so
# neither root nor a change to the system's apt set-up is needed. Each
# library is pinned by its upstream version and the SHA-256 of its original
# tarball; the Debian revision (and with it the patches) is whatever the
# mirror serves. Everything is compiled with -fexceptions: the interpreter is
# C++ and reports script errors as C++ exceptions, and libopenmpt uses
# exceptions inside.
#
# The work happens in a folder beside PREFIX that is renamed to PREFIX only
# when all is built, so an interrupted or concurrent run leaves no half
# prefix behind; a prefix this same script has built is left as it is.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 PREFIX" >&2
  exit 2
fi
PREFIX=$1
# A prefix built by this very script is kept.
SCRIPT_HASH=$(sha256sum "$0" | cut -d' ' -f1)
if [ -f "$PREFIX/versions.txt" ] && [ "$(cat "$PREFIX/build-libs.sha256" 2>/dev/null)" = "$SCRIPT_HASH" ]; then
  touch "$PREFIX/versions.txt"
  echo "build-libs: up to date: $PREFIX"
  exit 0
fi
JOBS=${ZUB_WEB_JOBS:-$(nproc)}
CFLAGS_COMMON="-O2 -fexceptions"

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

die() {
  echo "build-libs: $*" >&2
  # The work folder goes; its log stays beside the prefix.
  [ -n "${LOG:-}" ] && [ -f "$LOG" ] && cp "$LOG" "$PREFIX.log" && echo "build-libs: log kept in $PREFIX.log" >&2
  exit 1
}

for tool in emcc em++ emar emconfigure emmake apt-get dpkg-source make; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/install-deps.sh --web installs it)"
done
# Debian's emcc finds its JavaScript modules only through NODE_PATH, and the
# Node.js here must not use its own fetch for the programs emcc runs.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export NODE_OPTIONS="${NODE_OPTIONS:-} --no-experimental-fetch"

mkdir -p "$(dirname "$PREFIX")"
WORK=$(mktemp -d "$PREFIX.tmp.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
OUT=$WORK/prefix
mkdir -p "$OUT/include" "$OUT/lib" "$WORK/src" "$WORK/apt/lists/partial" "$WORK/apt/cache" "$WORK/apt/sources.list.d"
LOG=$WORK/build.log

# --- the private apt set-up -------------------------------------------------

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
# and .dsc), checks the pin and unpacks the source into DIR.
fetch_source() {
  local package=$1 version=$2 sha=$3 patches=$4 dir=$5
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
  local downloads=$WORK/downloads
  mkdir -p "$downloads"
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
    echo "$package $(basename "$dsc" .dsc | sed "s/^${package}_//")" >>"$OUT/versions.txt"
  else
    mkdir -p "$dir"
    tar -xf "$downloads/$orig" -C "$dir" --strip-components=1
    echo "$package $version (original tarball only)" >>"$OUT/versions.txt"
  fi
}

# --- the builds ---------------------------------------------------------------

# Compiles each source given after "--" with COMPILER and FLAGS into one
# archive; runs $JOBS compilers at a time.
compile_archive() {
  local archive=$1 compiler=$2
  shift 2
  local flags=()
  while [ "$1" != -- ]; do
    flags+=("$1")
    shift
  done
  shift
  local objects=$WORK/obj/$(basename "$archive" .a)
  mkdir -p "$objects"
  local pids=() src
  for src; do
    while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n || true; done
    "$compiler" "${flags[@]}" -c "$src" -o "$objects/$(basename "$src").o" >>"$LOG" 2>&1 &
    pids+=($!)
  done
  local pid
  for pid in "${pids[@]}"; do
    wait "$pid" || die "compiling $(basename "$archive") failed (see the log)"
  done
  emar rcs "$archive" "$objects"/*.o
}

build_lua() {
  local src=$1/src
  # luaconf.h (Debian's) takes the multiarch triplet for its C module path
  # from this header; the browser has no such directories.
  echo '#define DEB_HOST_MULTIARCH "wasm32-emscripten"' >"$src/lua5.1-deb-multiarch.h"
  local files=()
  for f in "$src"/*.c; do
    case $(basename "$f") in lua.c | luac.c | print.c) ;; *) files+=("$f") ;; esac
  done
  # As C++: errors are thrown as exceptions, as by Debian's liblua5.1-c++.
  compile_archive "$OUT/lib/liblua5.1-c++.a" em++ -x c++ $CFLAGS_COMMON -DLUA_USE_POSIX -- "${files[@]}"
  mkdir -p "$OUT/include/lua5.1"
  cp "$src"/{lua.h,luaconf.h,lualib.h,lauxlib.h,lua5.1-deb-multiarch.h} "$1/etc/lua.hpp" "$OUT/include/lua5.1/"
}

build_lzo() {
  local dir=$1
  # Its configure script does not know the wasm host; the sources build as
  # they are.
  compile_archive "$OUT/lib/liblzo2.a" emcc $CFLAGS_COMMON -I"$dir/include" -I"$dir/src" -- "$dir"/src/*.c
  cp -r "$dir/include/lzo" "$OUT/include/"
}

build_openmpt() {
  local dir=$1
  (
    cd "$dir"
    emconfigure ./configure --disable-shared --enable-static \
      --disable-openmpt123 --disable-examples --disable-tests --disable-doxygen-doc \
      --without-zlib --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile \
      --without-pulseaudio --without-portaudio --without-portaudiocpp --without-sndfile --without-flac \
      --prefix="$OUT" CFLAGS="$CFLAGS_COMMON" CXXFLAGS="$CFLAGS_COMMON"
    emmake make -j"$JOBS"
    emmake make install
  ) >>"$LOG" 2>&1 || die "libopenmpt failed (see the log)"
  rm -rf "$OUT/lib/pkgconfig" "$OUT/share" "$OUT"/lib/*.la
}

build_stb() {
  local dir=$1
  # Debian's -lstb is a native library; these are its two implementation
  # units the player uses.
  local units=$WORK/stb-units
  mkdir -p "$units"
  printf '#define STB_IMAGE_IMPLEMENTATION\n#include "stb_image.h"\n' >"$units/stb_image.c"
  printf '#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include "stb_image_write.h"\n' >"$units/stb_image_write.c"
  compile_archive "$OUT/lib/libstb.a" emcc $CFLAGS_COMMON -I"$dir" -- "$units"/*.c
  mkdir -p "$OUT/include/stb"
  cp "$dir"/stb_image.h "$dir"/stb_image_write.h "$OUT/include/stb/"
}

build_mime() {
  local dir=$1
  # Only the mime core (with the helper it registers its functions by): a page
  # has no sockets, and the player brings a stand-in socket table.
  compile_archive "$OUT/lib/liblua5.1-mime.a" emcc $CFLAGS_COMMON -I"$OUT/include/lua5.1" -- \
    "$dir/src/mime.c" "$dir/src/compat.c"
  grep -h 'define LUASOCKET_VERSION' "$dir/src/luasocket.h" >"$OUT/include/luasocket_version.h"
}

echo "build-libs: fetching sources"
make_source_list
apt-get "${APT_OPTS[@]}" update >>"$LOG" 2>&1 || die "apt-get update of the source lists failed (see the log)"
: >"$OUT/versions.txt"
while read -r package version sha patches; do
  [ -n "$package" ] || continue
  fetch_source "$package" "$version" "$sha" "$patches" "$WORK/src/$package"
done <<<"$PINS"

echo "build-libs: building with $(emcc --version | head -n1)"
build_lua "$WORK/src/lua5.1"
build_lzo "$WORK/src/lzo2"
build_stb "$WORK/src/libstb"
build_mime "$WORK/src/luasocket"
build_openmpt "$WORK/src/libopenmpt"

echo "$SCRIPT_HASH" >"$OUT/build-libs.sha256"
rm -rf "$PREFIX"
mv "$OUT" "$PREFIX"
echo "build-libs: done: $PREFIX"
