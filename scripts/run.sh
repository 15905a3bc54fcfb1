#!/usr/bin/env bash
# Installs what the project needs, builds pixelgem and starts it. Extra arguments go to the program
# (see README.md: --data-dir DIR, --offline, --locale L, --screenshot-after SECONDS FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target pixelgem pixelgem-tool
exec ./build/pixelgem "$@"
