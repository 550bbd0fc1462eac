#!/usr/bin/env bash
# Runs every fuzz target of a sanitizer build for a fixed time each, from the seed corpus in
# tests/fuzz/corpus/<target>; new inputs collect in BUILD/fuzz-corpus/<target>, reproducers of
# a crash, leak or hang (an input taking over 2 s) in BUILD/fuzz-artifacts/. Fails on the
# first finding.
#   scripts/fuzz.sh [SECONDS [BUILD_DIR [TARGET...]]]    (default 25 s, build/asan, all)
# By hand for longer: scripts/fuzz.sh 3600
# A reproducer runs again with: BUILD/fuzz/<target> BUILD/fuzz-artifacts/<file>
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-25}
build=${2:-build/asan}
shift $(( $# > 2 ? 2 : $# )) || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_inifile fuzz_rulefile fuzz_numtext fuzz_cliargs fuzz_localityfile fuzz_icalimport fuzz_davresponse)
fi
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export QT_QPA_PLATFORM=offscreen TZ=UTC LC_ALL=C.UTF-8
mkdir -p "$build/fuzz-artifacts"
for t in "${targets[@]}"; do
  bin="$build/fuzz/$t"
  seeds="tests/fuzz/corpus/${t#fuzz_}"
  [ -x "$bin" ] || { echo "$bin fehlt (mit clang und -DTARNEVIK_SANITIZE=ON bauen)"; exit 1; }
  mkdir -p "$build/fuzz-corpus/$t"
  echo "== $t: $seconds s"
  "$bin" -max_total_time="$seconds" -timeout=2 -rss_limit_mb=2048 -max_len=8192 \
    -artifact_prefix="$build/fuzz-artifacts/$t-" -print_final_stats=1 \
    "$build/fuzz-corpus/$t" "$seeds" 2>"$build/fuzz-artifacts/$t.log" \
    || { tail -n 60 "$build/fuzz-artifacts/$t.log"; echo "$t: Fund, siehe $build/fuzz-artifacts/"; exit 1; }
  grep -E 'stat::(number_of_executed_units|peak_rss_mb)' "$build/fuzz-artifacts/$t.log" | tr -s ' \n' ' ' || true; echo
done
