#!/usr/bin/env bash
# Installs what is missing, builds, runs every test (the window tests in a virtual X
# server), runs each benchmark once on a small corpus to show that it still works, builds
# the Debian package and checks it unpacked (scripts/package.sh, scripts/check-package.sh),
# then the sanitizer builds and the short fuzz runs (scripts/sanitize.sh), and last the
# Windows build and its tests under Wine (scripts/build-windows.sh, scripts/check-windows.sh).
# This is what CI runs.
#   --quick   stops after the package check: no sanitizer builds, no fuzzing, no Windows
set -euo pipefail
cd "$(dirname "$0")/.."
full=1
for argument in "$@"; do
    case $argument in
    --quick) full=0 ;;
    *)
        echo "usage: scripts/test.sh [--quick]" >&2
        exit 2
        ;;
    esac
done
started=$SECONDS

scripts/deps.sh
scripts/build.sh -DBRACKENFOLD_BUILD_BENCH=ON
(
    cd "${BUILD_DIR:-build}"
    # Test discovery runs inside the X server too, so the window tests can be listed.
    xvfb-run -a -s '-screen 0 1600x1200x24' \
        ctest --output-on-failure --timeout 300 -j "$(nproc)"
)
scripts/bench.sh --smoke
echo "== build, tests and benchmarks: $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"
packaging=$SECONDS
scripts/check-package.sh "$(scripts/package.sh)"
echo "== package: $(((SECONDS - packaging) / 60)) min $(((SECONDS - packaging) % 60)) s"
if [[ $full == 1 ]]; then
    scripts/sanitize.sh
    windows=$SECONDS
    scripts/build-windows.sh
    scripts/check-windows.sh
    echo "== Windows: $(((SECONDS - windows) / 60)) min $(((SECONDS - windows) % 60)) s"
fi
echo "== everything: $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"
