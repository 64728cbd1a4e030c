#!/bin/bash
# Builds libopenmpt, the music decoder, from Debian's source package with
# libFuzzer's coverage and AddressSanitizer and UndefinedBehaviorSanitizer,
# as a static library, into PREFIX:
#
#   scripts/fuzz/build-openmpt.sh PREFIX SOURCES
#
# The fuzz build (cmake/fuzz_openmpt.cmake) runs it and links the result in
# place of Debian's uninstrumented library, so the fuzzer sees the decoder's
# branches and the sanitizers its memory accesses. The source is fetched,
# pinned, by scripts/fetch-source.sh into the cache folder SOURCES and
# copied from there. PREFIX gets include/, lib/ (with libopenmpt.pc) and
# versions.txt; the work happens beside it and is renamed to it when done,
# and a prefix built by this same script, pins and compiler is kept.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 PREFIX SOURCES" >&2
  exit 2
fi
PREFIX=$(realpath -m "$1")
SOURCES=$2
FETCH=$(dirname "$0")/../fetch-source.sh
SCRIPT_HASH=$( (cat "$0" "$FETCH" && clang --version) | sha256sum | cut -d' ' -f1)
if [ -f "$PREFIX/versions.txt" ] && [ "$(cat "$PREFIX/build-openmpt.sha256" 2>/dev/null)" = "$SCRIPT_HASH" ]; then
  echo "build-openmpt: up to date: $PREFIX"
  exit 0
fi
JOBS=${ZUB_FUZZ_JOBS:-$(nproc)}
# The flags of the project's own fuzz build (CMakeLists.txt, ZUB_FUZZ), at
# -O1 with frame pointers for readable reports.
FLAGS="-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined"

die() {
  echo "build-openmpt: $*" >&2
  [ -n "${LOG:-}" ] && [ -f "$LOG" ] && cp "$LOG" "$PREFIX.log" && echo "build-openmpt: log kept in $PREFIX.log" >&2
  exit 1
}
for tool in clang clang++ make; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/install-deps.sh installs it)"
done

mkdir -p "$(dirname "$PREFIX")"
WORK=$(mktemp -d "$PREFIX.tmp.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
LOG=$WORK/build.log
# Installed under a staging root, so that the pkg-config file names PREFIX.
STAGE=$WORK/stage
OUT=$STAGE$PREFIX

"$FETCH" "$SOURCES" libopenmpt || die "fetching the source failed"
# A copy that keeps the files' times, which autotools' makefiles compare.
cp -a "$SOURCES/libopenmpt" "$WORK/src"
echo "build-openmpt: building $(cat "$SOURCES/libopenmpt/source-version") with $(clang --version | head -n1)"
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
cp "$SOURCES/libopenmpt/source-version" "$OUT/versions.txt"

echo "$SCRIPT_HASH" >"$OUT/build-openmpt.sha256"
rm -rf "$PREFIX"
mv "$OUT" "$PREFIX"
echo "build-openmpt: done: $PREFIX"
