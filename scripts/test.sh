#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; the window tests run in a
# virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
cd "${BUILD_DIR:-build}"
# Test discovery runs inside the X server too, so the window tests can be listed.
xvfb-run -a -s '-screen 0 1600x1200x24' \
    ctest --output-on-failure --timeout 300 -j "$(nproc)"
