#!/usr/bin/env bash
# The sanitizer runs: the whole test suite under AddressSanitizer with LeakSanitizer and
# UndefinedBehaviorSanitizer (build-asan), the tests that run threads under
# ThreadSanitizer (build-tsan), then the short fuzz runs (scripts/fuzz.sh). The window
# tests run in a virtual X server, as in scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
xvfb=(xvfb-run -a -s '-screen 0 1600x1200x24')

started=$SECONDS
lap() { echo "== $1: $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s so far"; }

cmake --preset asan >/dev/null
cmake --build --preset asan --parallel "$jobs"
"${xvfb[@]}" ctest --preset asan --timeout 300 -j "$jobs"
lap "asan"

# The programs whose tests start threads: every window test (the window starts the update
# check, and the scan, deletion and close tests add workers of their own), the dispatch,
# the scan and the update check. Only these are built in build-tsan, and its test preset
# runs only what was built.
cmake --preset tsan >/dev/null
thread_tests=$(ninja -C build-tsan -t targets all | cut -d: -f1 |
    grep -E '^tests/(app|dispatch|update)/test_[a-z0-9_]+$|^tests/certstore/test_(certscan|decode_ahead)$')
# shellcheck disable=SC2086 # one target per word
cmake --build --preset tsan --parallel "$jobs" --target $thread_tests
# One test at a time: several tests bound how long a close may take, and ThreadSanitizer
# already slows every thread several times over.
"${xvfb[@]}" ctest --preset tsan --timeout 300
lap "tsan"

scripts/fuzz.sh "${BRACKENFOLD_FUZZ_SECONDS:-60}"
lap "fuzz"
