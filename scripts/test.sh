#!/usr/bin/env bash
# Installs what is missing, builds, runs every test (the window tests in a virtual X
# server), and runs each benchmark once on a small corpus to show it still works.
#   --sanitize   then also the sanitizer builds and the short fuzz runs (scripts/sanitize.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
(
    cd "${BUILD_DIR:-build}"
    # Test discovery runs inside the X server too, so the window tests can be listed.
    xvfb-run -a -s '-screen 0 1600x1200x24' \
        ctest --output-on-failure --timeout 300 -j "$(nproc)"
)
scripts/bench.sh --smoke
if [[ "${1:-}" == "--sanitize" ]]; then
    scripts/sanitize.sh
fi
