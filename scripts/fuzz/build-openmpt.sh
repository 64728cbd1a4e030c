#!/bin/bash
# Builds libopenmpt, the music decoder, from Debian's source package with
# libFuzzer's coverage and AddressSanitizer and UndefinedBehaviorSanitizer,
# as a static library, into PREFIX:
#
#   scripts/fuzz/build-openmpt.sh PREFIX
#
# The fuzz build links it in place of Debian's uninstrumented library
# (cmake -DZUB_FUZZ_OPENMPT=PREFIX), so the fuzzer sees the decoder's
# branches and the sanitizers its memory accesses. PREFIX gets include/,
# lib/ (with libopenmpt.pc) and versions.txt; the pin is in
# scripts/lib/debian-source.sh. As with the web libraries, the work happens
# beside PREFIX and is renamed to it when done, and a prefix built by this
# same script is kept.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 PREFIX" >&2
  exit 2
fi
PREFIX=$(realpath -m "$1")
LIB=$(dirname "$0")/../lib/debian-source.sh
# A prefix built by this very script (and pins) and compiler is kept.
SCRIPT_HASH=$( (cat "$0" "$LIB" && clang --version) | sha256sum | cut -d' ' -f1)
if [ -f "$PREFIX/versions.txt" ] && [ "$(cat "$PREFIX/build-openmpt.sha256" 2>/dev/null)" = "$SCRIPT_HASH" ]; then
  echo "build-openmpt: up to date: $PREFIX"
  exit 0
fi
JOBS=${ZUB_FUZZ_JOBS:-4}
# The flags of the project's own fuzz build (CMakeLists.txt, ZUB_FUZZ), at
# -O1 with frame pointers for readable reports.
FLAGS="-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined"

die() {
  echo "build-openmpt: $*" >&2
  [ -n "${LOG:-}" ] && [ -f "$LOG" ] && cp "$LOG" "$PREFIX.log" && echo "build-openmpt: log kept in $PREFIX.log" >&2
  exit 1
}
for tool in clang clang++ make; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/install-deps.sh --fuzz installs it)"
done

mkdir -p "$(dirname "$PREFIX")"
WORK=$(mktemp -d "$PREFIX.tmp.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
# Installed under a staging root, so the pkg-config file names PREFIX.
STAGE=$WORK/stage
OUT=$STAGE$PREFIX
mkdir -p "$OUT"
LOG=$WORK/build.log
VERSIONS=$OUT/versions.txt
# shellcheck source=../lib/debian-source.sh
. "$LIB"

echo "build-openmpt: fetching the source"
debian_sources_ready
fetch_source libopenmpt "$WORK/src"
echo "build-openmpt: building with $(clang --version | head -n1)"
(
  cd "$WORK/src"
  ./configure --disable-shared --enable-static \
    --disable-openmpt123 --disable-examples --disable-tests --disable-doxygen-doc \
    --without-zlib --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile \
    --without-pulseaudio --without-portaudio --without-portaudiocpp --without-sndfile --without-flac \
    --prefix="$PREFIX" CC=clang CXX=clang++ CFLAGS="$FLAGS" CXXFLAGS="$FLAGS"
  make -j"$JOBS"
  make install DESTDIR="$STAGE"
) >>"$LOG" 2>&1 || die "libopenmpt failed (see the log)"
rm -rf "$OUT/share" "$OUT"/lib/*.la

echo "$SCRIPT_HASH" >"$OUT/build-openmpt.sha256"
rm -rf "$PREFIX"
mv "$OUT" "$PREFIX"
echo "build-openmpt: done: $PREFIX"
