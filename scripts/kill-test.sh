#!/usr/bin/env bash
# The kill test in a long series: the real program, updating a card of a few hundred files from the
# reference server in batch mode under a virtual display, is killed (SIGKILL) at random moments, COUNT
# times (100 unless given); after each kill the card is checked, and the next run must complete.
# The test command runs the same test with 10 kills.
#
#   scripts/kill-test.sh [COUNT] [SEED]
#
# SEED repeats the random moments of an earlier series (each series prints its seed). The reference
# server listens on the program's built-in address, so the demo and the process tests must not run
# meanwhile. Builds into ./build (or $KORU_BUILD_DIR) first.
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-100}
seed=${2:-}
build=${KORU_BUILD_DIR:-build}
scripts/install-deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target koru-7 test_faults_kill
export LC_ALL=C.UTF-8 GSETTINGS_BACKEND=memory KORU_KILL_COUNT="$count"
if [ -n "$seed" ]; then export KORU_KILL_SEED="$seed"; fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tests/faults/kill/test_faults_kill"
