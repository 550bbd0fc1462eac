#!/usr/bin/env bash
# Builds the Debian package: scripts/build-deb.sh [OUTPUT_FOLDER] (default build/deb).
# Release build of the programs only, installed under /usr; dependencies by dpkg-shlibdeps.
# Then lints it: lintian must report no error.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/deb}")
build="$out/build"
mkdir -p "$out"
# Debian's hardening flags (fortify, relro, bind now); CMake reads CXXFLAGS and LDFLAGS only.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
rm -rf "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DTARNEVIK_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"
rm -f "$out"/tarnevik_*.deb
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
deb=$(ls "$out"/tarnevik_*.deb)
echo "$deb"
if command -v lintian >/dev/null; then
  lintian --fail-on error --tag-display-limit 0 "$deb" >&2
fi
