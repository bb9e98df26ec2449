#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds and runs the whole suite headless:
# everything under ASan+UBSan, the tests that cannot run under the sanitizers in the release
# build (with the benchmarks, so that they keep building), and every fuzz target over its seeds
# and regressions in the clang fuzz build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
export QT_QPA_PLATFORM=offscreen

scripts/check-format.sh

cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan

cmake --preset bench >/dev/null
cmake --build --preset bench
ctest --preset bench -L release-only

scripts/fuzz-replay.sh
