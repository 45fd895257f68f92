#!/usr/bin/env bash
# Sets up, builds and runs every test (CTest). Pass --sanitize to also run the suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
(cd build && ctest --output-on-failure -j"$(nproc)")
if [ "${1:-}" = "--sanitize" ]; then
  BUILD_DIR=build-asan bash scripts/build.sh -DTOPOLUMINA_SANITIZE=ON -DTOPOLUMINA_BENCH=OFF
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j"$(nproc)")
fi
