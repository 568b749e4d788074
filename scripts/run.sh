#!/usr/bin/env bash
# Installs what is missing, builds and starts the program; arguments are passed on.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh >/dev/null
exec "${BUILD_DIR:-build}/src/app/brackenfold" "$@"
