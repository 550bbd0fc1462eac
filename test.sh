#!/usr/bin/env bash
# Builds Tarnevik with its tests and runs every test (GUI tests on the offscreen platform).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
build=${BUILD_DIR:-build/test}
# TARNEVIK_WERROR=ON in the environment turns compiler warnings into errors (CI does).
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNEVIK_WERROR="${TARNEVIK_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
