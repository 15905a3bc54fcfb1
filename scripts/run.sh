#!/usr/bin/env bash
# Installs what the project needs, builds pixelgem and starts it. Extra arguments go to the program
# (see README.md: --data-dir DIR, --offline, --locale L, --screenshot-after SECONDS FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# A fresh checkout gets the plain preset; a build folder that is there keeps its settings.
if [ -f build/CMakeCache.txt ]; then cmake -S . -B build >/dev/null; else cmake --preset plain >/dev/null; fi
cmake --build build -j "$(nproc)" --target pixelgem pixelgem-tool
exec ./build/pixelgem "$@"
