#!/usr/bin/env bash
# Runs a program of the Windows build under Wine: the emulator through which ctest runs the
# tests and lists them. Once in a great many starts, with tests starting side by side, Wine
# ends without running the program at all: a failure at once, and not a byte printed. Such
# a start is tried once more, and said; a program that printed anything is never run again.
#   scripts/wine-run.sh PROGRAM.exe [ARGUMENT...]
set -uo pipefail
printed=$(mktemp)
trap 'rm -f "$printed"' EXIT
run() {
    # Both streams pass through as they come, and a copy of each shows whether anything came.
    { wine "$@" 2>&1 1>&3 3>&- | tee -a "$printed" >&2; } 3>&1 | tee -a "$printed"
}
run "$@"
status=$?
if ((status != 0)) && [[ ! -s $printed ]]; then
    echo "wine-run: Wine ended with status $status before the program printed anything; starting it again" >&2
    run "$@"
    status=$?
fi
exit "$status"
