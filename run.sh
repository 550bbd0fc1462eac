#!/usr/bin/env bash
# Builds Tarnevik (Release) and starts the calendar.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
build=${BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target tarnevik
exec "$build/bin/tarnevik" "$@"
