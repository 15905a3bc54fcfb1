#!/usr/bin/env bash
# Installs the Debian packages pixelgem needs to build, test and run. Safe to run again.
set -euo pipefail

PACKAGES=(
  build-essential clang lld cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libglm-dev libpng-dev libjpeg62-turbo-dev
  nlohmann-json3-dev libcurl4-openssl-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  librsvg2-dev fonts-dejavu-core
  sox libsox-fmt-base libdbus-1-dev
  libv4l-dev
  libclang-rt-14-dev
  nginx desktop-file-utils appstream file dpkg-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
