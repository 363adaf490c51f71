#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the demo need,
# but only those that are missing, so a second run costs nothing.
# librsvg2-bin draws the PNG icons from the SVG at build time; the last line
# checks what `cmake --install` and `cpack -G DEB` produce.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  libsqlite3-dev sqlite3
  libgtest-dev libgmock-dev libbenchmark-dev
  lrzsz socat busybox xvfb xauth xdotool libxcb1-dev
  fonts-dejavu-core clang-format
  librsvg2-bin
  desktop-file-utils appstream man-db dpkg-dev file
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
