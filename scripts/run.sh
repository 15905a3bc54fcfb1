#!/usr/bin/env bash
# Installs what the project needs, builds pixelgem and starts it. Until the game window exists,
# "starting" shows the picture model of a shipped picture; extra arguments go to that command
# (for example --json).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target pixelgem pixelgem-tool
exec ./build/pixelgem-tool inspect assets/pictures/house.png "$@"
