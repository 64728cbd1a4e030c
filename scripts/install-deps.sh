#!/bin/sh
# Installs the Debian packages that building and testing zub needs.
# Runs apt-get as root, otherwise through sudo; does nothing when all are there.
set -e
PACKAGES="build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  liblua5.1-0-dev lua-socket-dev liblzo2-dev libsdl2-dev libstb-dev
  libopenmpt-dev libsdl2-mixer-dev libgtest-dev libbenchmark-dev xvfb x11-apps"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
echo "installing:$missing"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q $missing
