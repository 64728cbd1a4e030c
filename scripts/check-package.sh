#!/bin/bash
# Makes the Debian package in a build folder (configured with -DZUB_WEB=ON,
# so that it holds the web player) and checks it: lintian shows no error,
# and the package holds what a user's system needs of it.
#
#   scripts/check-package.sh BUILD_DIR
#
# Prints lintian's warnings and notes; the exit status is 1 on a lintian
# error or a missing file.
set -euo pipefail
if [ $# -ne 1 ] || [ ! -f "$1/CPackConfig.cmake" ]; then
  echo "usage: $0 BUILD_DIR (a configured build folder)" >&2
  exit 2
fi
cd "$1"
rm -f zub_*.deb
cpack -G DEB >cpack.log 2>&1 || { tail -20 cpack.log; exit 1; }
deb=$(ls zub_*.deb)
echo "== $deb ($(du -k "$deb" | cut -f1) KiB)"
dpkg-deb -f "$deb" Package Version Architecture Depends

status=0
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's,^\./,/,')
for wanted in /usr/bin/zub /usr/bin/zub-headless /usr/bin/zubpack /usr/include/zub_plugin.h \
    /usr/share/games/zub/demo/zub.dat /usr/share/games/zub/demo/zub.ini \
    /usr/share/zub/web/index.html /usr/share/zub/web/zub.js /usr/share/zub/web/zub.wasm \
    /usr/share/zub/annotations/zub.lua \
    /usr/share/man/man6/zub.6.gz /usr/share/man/man6/zub-headless.6.gz /usr/share/man/man1/zubpack.1.gz \
    /usr/share/applications/zub.desktop /usr/share/mime/packages/zub.xml \
    /usr/share/icons/hicolor/scalable/apps/zub.svg /usr/share/icons/hicolor/256x256/apps/zub.png \
    /usr/share/icons/hicolor/16x16/apps/zub.png \
    /usr/share/bash-completion/completions/zub /usr/share/bash-completion/completions/zubpack \
    /usr/share/doc/zub/copyright /usr/share/doc/zub/changelog.gz; do
  if ! grep -qx -- "$wanted" <<<"$contents"; then
    echo "missing from the package: $wanted"
    status=1
  fi
done
if ! grep -q '^/usr/share/metainfo/.*\.metainfo\.xml$' <<<"$contents"; then
  echo "missing from the package: the AppStream metainfo"
  status=1
fi

echo "== lintian"
lintian_status=0
lintian --display-level ">=pedantic" --fail-on error "$deb" >lintian.log 2>&1 || lintian_status=$?
# (As root, lintian first says that it had better not run as root.)
grep -v "running with root privileges" lintian.log || echo "(nothing to say)"
[ $lintian_status = 0 ] || status=1
exit $status
