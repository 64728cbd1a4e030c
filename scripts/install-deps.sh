#!/bin/sh
# Installs the Debian packages that building and testing zub needs.
# Runs apt-get as root, otherwise through sudo; does nothing when all are there.
#
#   scripts/install-deps.sh          the desktop build and its tests
#   scripts/install-deps.sh --package  also what checks the Debian package:
#                                    lintian, and debootstrap for
#                                    scripts/test-deb-install.sh
#   scripts/install-deps.sh --web    also the web player's: emscripten,
#                                    chromium, Node.js and npm where the
#                                    machine has none, and puppeteer-core
#                                    (from npm, into tests/web/node_modules)
set -e
WEB=0
PACKAGE=0
for arg in "$@"; do
  case $arg in
    --web) WEB=1 ;;
    --package) PACKAGE=1 ;;
    *) echo "usage: $0 [--web] [--package]" >&2; exit 2 ;;
  esac
done
cd "$(dirname "$0")/.."

PACKAGES="build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  dpkg-dev xz-utils lua-socket-dev liblzo2-dev libsdl2-dev libstb-dev
  libopenmpt-dev libsdl2-mixer-dev libgtest-dev libbenchmark-dev xvfb x11-apps
  lua5.1 lua-check pcf2bdf xfonts-base librsvg2-bin desktop-file-utils appstream
  shared-mime-info libglib2.0-bin bash-completion"
PACKAGE_PACKAGES="lintian debootstrap"
# Without their recommendations: those of chromium are a desktop's worth.
WEB_PACKAGES="emscripten chromium"
command -v node >/dev/null 2>&1 || WEB_PACKAGES="$WEB_PACKAGES nodejs"
command -v npm >/dev/null 2>&1 || WEB_PACKAGES="$WEB_PACKAGES npm"

missing_of() {
  missing=""
  for p in $1; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  echo "$missing"
}
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
updated=0
install() {
  [ -z "$2" ] && return 0
  echo "installing:$2"
  [ $updated = 1 ] || $SUDO apt-get update -q
  updated=1
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q $1 $2
}

install "" "$(missing_of "$PACKAGES")"
[ $PACKAGE = 1 ] && install "" "$(missing_of "$PACKAGE_PACKAGES")"
[ $WEB = 1 ] || exit 0
install --no-install-recommends "$(missing_of "$WEB_PACKAGES")"
# The page test's browser driver, pinned by tests/web/package-lock.json.
# (npm writes node_modules/.package-lock.json; older than the lock: install.)
lock=tests/web/node_modules/.package-lock.json
# Only the page tests need it: where npm cannot install it, the player and
# the pages still build, and those tests are skipped.
if [ ! -f "$lock" ] || [ tests/web/package-lock.json -nt "$lock" ]; then
  if ! (cd tests/web && npm ci --no-audit --no-fund); then
    echo "install-deps: npm ci in tests/web failed: it installs puppeteer-core, the browser driver of" >&2
    echo "install-deps: the page tests (ctest's web_page and web_phone) and nothing else. The web player" >&2
    echo "install-deps: and the pages build without it; those two tests are skipped until it is there." >&2
  fi
fi
