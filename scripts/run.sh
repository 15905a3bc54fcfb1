#!/usr/bin/env bash
# Installs what building and running the game need (no test tools), builds pixelgem and starts it.
# Extra arguments go to the program (see README.md: --data-dir DIR, --offline, --locale L,
# --screenshot-after SECONDS FILE). It builds in build-run/, without the tests, so it never
# changes the test build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --run
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIXELGEM_TESTS=OFF -DPIXELGEM_BENCH=OFF >/dev/null
cmake --build build-run -j "$(nproc)" --target pixelgem pixelgem-tool
exec ./build-run/pixelgem "$@"
