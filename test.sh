#!/usr/bin/env bash
# The same set-up as run.sh, then every test, headless, and the benchmarks.
set -euo pipefail
source "$(dirname "$0")/tools/setup.sh"
velmora_setup
export QT_QPA_PLATFORM=offscreen
cd "$VELMORA_BUILD"

# No test uses the benchmarks. They are built while the tests run, at the idle
# priority: they take a processor only while the tests leave it waiting on a
# socket or a timer, which they do for about half of their time.
idle=(nice -n 19)
chrt --idle 0 true 2>/dev/null && idle=(chrt --idle 0)
"${idle[@]}" cmake --build . --target benchmarks --parallel "$(nproc)" > benchmarks-build.log 2>&1 &
benchmarks=$!
trap 'kill "$benchmarks" 2>/dev/null || true' EXIT

status=0
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 || status=$?
if wait "$benchmarks"; then
  echo "Benchmarks built into $VELMORA_BUILD/bench"
else
  cat benchmarks-build.log
  echo "The benchmarks do not build: $VELMORA_BUILD/benchmarks-build.log" >&2
  status=1
fi
exit "$status"
