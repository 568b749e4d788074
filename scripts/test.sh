#!/usr/bin/env bash
# Installs what is missing, builds, runs every test (the window tests in a virtual X
# server), and runs each benchmark once on a small corpus to show that it still works.
#   --sanitize   then also the sanitizer builds and the short fuzz runs (scripts/sanitize.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=0
for argument in "$@"; do
    case $argument in
    --sanitize) sanitize=1 ;;
    *)
        echo "usage: scripts/test.sh [--sanitize]" >&2
        exit 2
        ;;
    esac
done

scripts/deps.sh
scripts/build.sh -DBRACKENFOLD_BUILD_BENCH=ON
(
    cd "${BUILD_DIR:-build}"
    # Test discovery runs inside the X server too, so the window tests can be listed.
    xvfb-run -a -s '-screen 0 1600x1200x24' \
        ctest --output-on-failure --timeout 300 -j "$(nproc)"
)
scripts/bench.sh --smoke
if [[ $sanitize == 1 ]]; then
    scripts/sanitize.sh
fi
