#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each once over the seed corpus, our fixtures
# and the saved crash inputs; a crash or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
cmake --preset fuzz >/dev/null
targets=$(sed -n 's/^add_executable(\(fuzz_[a-z_]*\).*/\1/p' fuzz/CMakeLists.txt)
cmake --build --preset fuzz --target $targets
inputs=(fuzz/regressions tests/data/rtf tests/data/lossless)
corpus=$(sed -n 's/^VANTOREL_RTF_CORPUS:PATH=//p' build-fuzz/CMakeCache.txt)
[ -d "$corpus/files" ] && inputs+=("$corpus/files")
log=build-fuzz/fuzz-replay.log
for t in $targets; do
    if ! "build-fuzz/bin/$t" -runs=0 -artifact_prefix=build-fuzz/ "${inputs[@]}" >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "Fuzz replay: $t failed (whole output in $log)" >&2
        exit 1
    fi
    echo "Fuzz replay: $t: $(grep -Eo 'Done [0-9]+ runs' "$log")"
done
