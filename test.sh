#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
# The "ci" preset: optimised without debug information, the quickest full build to test.
cmake --preset ci >/dev/null
cmake --build --preset ci
status=0
ctest --preset ci || status=$?
# libFuzzer targets: built with clang apart from the main build, each run briefly over its corpus.
if [[ -d fuzz ]] && compgen -G "fuzz/*/CMakeLists.txt" >/dev/null; then
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz --target qoz_fuzz_targets
    ctest --preset fuzz -L fuzz-smoke || status=$?
fi
exit $status
