#!/usr/bin/env bash
# Installs the Debian packages pixelgem needs. Safe to run again.
#   install-deps.sh        what building and every test need (scripts/test.sh, CI)
#   install-deps.sh --run  only what building and running the game need (scripts/run.sh): no test
#                          servers, sanitizer runtimes or package checkers
set -euo pipefail

RUN_PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libglm-dev libpng-dev libjpeg62-turbo-dev
  nlohmann-json3-dev libcurl4-openssl-dev libsqlite3-dev
  libcpp-httplib-dev libdbus-1-dev libv4l-dev libcairo2-dev
  fonts-dejavu-core
)
# Testing: the test frameworks and benchmarks, the second compiler and its sanitizer runtime, the
# content server the tests start (nginx, run as a plain foreground process on a loopback port),
# vector art for the content builder, sound generation, the package checks, libfaketime for one
# run with the machine clock moved, a PDF renderer for the charts, and a private session bus for
# the desktop-notification test.
TEST_PACKAGES=(
  git clang lld libclang-rt-14-dev ninja-build
  libgtest-dev libgmock-dev libbenchmark-dev
  librsvg2-dev sox libsox-fmt-base
  nginx desktop-file-utils appstream file dpkg-dev lintian faketime poppler-utils dbus-daemon
)

PACKAGES=("${RUN_PACKAGES[@]}")
case "${1:-}" in
  --run) ;;
  "") PACKAGES+=("${TEST_PACKAGES[@]}") ;;
  *) echo "usage: $0 [--run]" >&2; exit 2 ;;
esac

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
