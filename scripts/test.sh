#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds and runs the whole suite headless:
# everything under ASan+UBSan, the tests that cannot run under the sanitizers in the release
# build, and every fuzz target over its seeds and regressions in the clang fuzz build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
export QT_QPA_PLATFORM=offscreen

scripts/check-format.sh

cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan

cmake --preset release >/dev/null
cmake --build --preset release
ctest --preset release -L release-only

scripts/fuzz-replay.sh
