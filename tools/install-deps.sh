#!/bin/sh
# Installs the Debian packages the build and the tests need, when any is missing.
# As root it runs apt-get; otherwise it prints the one line to run and fails.
set -e
PACKAGES="build-essential cmake parallel pkg-config clang libclang-rt-14-dev libsdl2-dev libadplug-dev \
libpng-dev libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libfmt-dev nlohmann-json3-dev xvfb xauth xdotool sox \
libopenmpt-dev openmpt123 adplay python3 chromium lintian"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends $missing
else
  echo "Missing build packages. Run:"
  echo "  sudo apt-get install -y$missing"
  exit 1
fi
