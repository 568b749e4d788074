#!/usr/bin/env bash
# Checks the Windows build under Wine, inside a virtual X server: every test of the build,
# then the program itself (--list shows the ROOT store, --check-update against a server on
# the loopback address) and a screenshot of its window, which must not be blank and must show
# the banner's green; the screenshot is kept as build-windows/window.png.
#   scripts/check-windows.sh        (after scripts/build-windows.sh)
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
source scripts/version-server.sh
# Everything runs in one X server: Wine ties a prefix's desktop to the display it first saw.
if [[ -z ${BRACKENFOLD_IN_XVFB:-} ]]; then
    BRACKENFOLD_EXTRA_PACKAGES="wine wine64 x11-apps x11-utils xvfb xauth python3" scripts/deps.sh
    BRACKENFOLD_IN_XVFB=1 exec xvfb-run -a -s '-screen 0 1600x1200x24' "$0" "$@"
fi
started=$SECONDS
lap() { echo "== $1: $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s so far"; }

build=$PWD/${WINDOWS_BUILD_DIR:-build-windows}
program=$build/src/app/brackenfold.exe
# A fresh prefix for every run. Wine's Recycle Bin is the desktop's Trash: the deletion
# tests fill one of their own, not the user's.
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export XDG_DATA_HOME=$build/wine-data
rm -rf "$WINEPREFIX" "$XDG_DATA_HOME"
work=$(mktemp -d)
server_pid=
cleanup() {
    [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "check-windows: $*" >&2
    exit 1
}

# One server for the whole run, so that each test starts in a fraction of a second; Wine's
# own services start with the prefix, their output detached: started by the first test
# instead, they would hold its output open and its listing would never end.
mkdir -p "$WINEPREFIX"
wineserver --persistent </dev/null >/dev/null 2>&1
wineboot --init </dev/null >/dev/null 2>&1
lap "Wine prefix"

# Once in a great many starts, Wine ends before the program runs at all: the test fails at
# once with not a byte printed, where a test program always prints its first line. When
# every failure is of that kind, those tests run once more; any other failure stands.
results=$work/tests.xml
if ! ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$(nproc)" \
    --output-junit "$results"; then
    python3 - "$results" <<'PY' || fail "tests failed under Wine"
import sys
import xml.etree.ElementTree as ElementTree

failed = [case for case in ElementTree.parse(sys.argv[1]).getroot().iter("testcase")
          if case.get("status") == "fail"]
if not failed or any((case.findtext("system-out") or "").strip() for case in failed):
    sys.exit(1)
PY
    echo "check-windows: every test that failed printed nothing: Wine did not start it; once more"
    ctest --test-dir "$build" --output-on-failure --timeout 300 --rerun-failed
fi
lap "tests under Wine"

listed=$(wine "$program" --list | tr -d '\r')
grep -q $'^Root Certificates\t' <<<"$listed" || fail "--list shows no ROOT certificate: $listed"

start_version_server "$work"
server_pid=$version_server_pid
[[ -n $version_server_port ]] || fail "the test server did not start"
notice=$(wine "$program" --check-update --version-host "127.0.0.1:$version_server_port" | tr -d '\r')
[[ $notice == "New Version 9.9 is Available, Download Now" ]] ||
    fail "--check-update printed '$notice'"

wine "$program" &
for _ in $(seq 120); do
    xwininfo -root -tree | grep -q '"Brackenfold - ' && break
    sleep 0.5
done
xwininfo -root -tree | grep -q '"Brackenfold - ' || fail "the window did not open"
sleep 3 # its first paint, and the update check's line
xwd -root -silent >"$work/window.xwd"
python3 scripts/window-shot.py "$work/window.xwd" "$build/window.png"
lap "the program under Wine"
