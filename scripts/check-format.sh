#!/usr/bin/env bash
# Fails, naming each file and the fix, when a tracked C++ file differs from what .clang-format says.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=()
while IFS= read -r f; do
    clang-format-14 --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done < <(git ls-files '*.cpp' '*.h')
if [ ${#bad[@]} -gt 0 ]; then
    echo "Not formatted by .clang-format:" >&2
    printf '  %s\n' "${bad[@]}" >&2
    echo "Fix with: clang-format-14 -i ${bad[*]}" >&2
    exit 1
fi
echo "Formatting: every C++ file follows .clang-format"
