#!/bin/bash
# Builds the libraries the web player links (Lua 5.1 compiled as C++, LZO 2,
# libopenmpt, stb's image reader and writer, LuaSocket's mime core) with
# emscripten, from Debian's source packages, into PREFIX:
#
#   scripts/web/build-libs.sh PREFIX SOURCES
#
# PREFIX gets include/ and lib/ and a file versions.txt saying what was built
# from which Debian revision. The sources are fetched, pinned, by
# scripts/fetch-source.sh into the cache folder SOURCES (the one the desktop
# build takes its interpreter from) and copied from there, as the builds
# write into their trees. Everything is compiled with -fexceptions: the
# interpreter is C++ and reports script errors as C++ exceptions, and
# libopenmpt uses exceptions inside.
#
# The work happens in a folder beside PREFIX that is renamed to PREFIX only
# when all is built, so an interrupted or concurrent run leaves no half
# prefix behind; a prefix this same script has built is left as it is.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 PREFIX SOURCES" >&2
  exit 2
fi
PREFIX=$1
SOURCES=$2
FETCH=$(dirname "$0")/../fetch-source.sh
# A prefix built by this very script from the same pins is kept.
SCRIPT_HASH=$(cat "$0" "$FETCH" | sha256sum | cut -d' ' -f1)
if [ -f "$PREFIX/versions.txt" ] && [ "$(cat "$PREFIX/build-libs.sha256" 2>/dev/null)" = "$SCRIPT_HASH" ]; then
  touch "$PREFIX/versions.txt"
  echo "build-libs: up to date: $PREFIX"
  exit 0
fi
JOBS=${ZUB_WEB_JOBS:-$(nproc)}
CFLAGS_COMMON="-O2 -fexceptions"

PACKAGES="lua5.1 lzo2 libopenmpt libstb luasocket"

die() {
  echo "build-libs: $*" >&2
  # The work folder goes; its log stays beside the prefix.
  [ -n "${LOG:-}" ] && [ -f "$LOG" ] && cp "$LOG" "$PREFIX.log" && echo "build-libs: log kept in $PREFIX.log" >&2
  exit 1
}

for tool in emcc em++ emar emconfigure emmake make; do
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
mkdir -p "$OUT/include" "$OUT/lib" "$WORK/src"
LOG=$WORK/build.log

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
# shellcheck disable=SC2086
"$FETCH" "$SOURCES" $PACKAGES || die "fetching the sources failed"
: >"$OUT/versions.txt"
for package in $PACKAGES; do
  # -a keeps the files' times, which autotools' makefiles compare.
  cp -a "$SOURCES/$package" "$WORK/src/$package"
  cat "$SOURCES/$package/source-version" >>"$OUT/versions.txt"
done

echo "build-libs: building with $(emcc --version | head -n1)"
# Each build says when it starts, so that the long ones (libopenmpt takes
# minutes) do not look hung.
STEPS="lua:lua5.1 lzo:lzo2 stb:libstb mime:luasocket openmpt:libopenmpt"
total=$(echo $STEPS | wc -w)
n=0
for step in $STEPS; do
  n=$((n + 1))
  echo "build-libs: building ${step#*:} ($n of $total)"
  "build_${step%%:*}" "$WORK/src/${step#*:}"
done

echo "$SCRIPT_HASH" >"$OUT/build-libs.sha256"
rm -rf "$PREFIX"
mv "$OUT" "$PREFIX"
echo "build-libs: done: $PREFIX"
