#!/usr/bin/env bash
# Checks a package that scripts/package.sh built, without installing it: unpacks it into a
# temporary root with dpkg -x and runs the program from there (--version, --list over a
# store made here, --check-update against a server on the loopback address, which only
# works when the program finds its installed HTTP module), checks that the window's WM
# class is the menu entry's, that the menu entry's icon exists at every size, and runs
# desktop-file-validate, appstreamcli and lintian.
#   scripts/check-package.sh PATH.deb
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/version-server.sh
deb=$(realpath "$1")
work=$(mktemp -d)
server_pid=
window_pid=
cleanup() {
    [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null
    [[ -n $window_pid ]] && kill "$window_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "check-package: $*" >&2
    exit 1
}

root=$work/root
dpkg -x "$deb" "$root"
program=$root/usr/bin/brackenfold
app_id=org.brackenfold.Brackenfold
desktop=$root/usr/share/applications/$app_id.desktop
entry() { sed -n "s/^$1=//p" "$desktop"; }

# Nothing in the package may point back to the machine that built it.
if grep -rqF "$PWD" "$root/usr/bin" "$root/usr/lib"; then
    fail "the program names a folder of the build machine ($PWD)"
fi

# A user of our own, so that nothing of this machine's stores counts.
home=$work/home
export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config
export XDG_CACHE_HOME=$home/.cache
mkdir -p "$XDG_DATA_HOME/brackenfold/stores/MY" "$home/anchors"
certificate() {
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout /dev/null \
        -subj "/CN=$1" -days 30 -out "$2" 2>/dev/null
}
certificate "Package Check Personal" "$XDG_DATA_HOME/brackenfold/stores/MY/personal.pem"
certificate "Package Check Anchor" "$home/anchors/anchor.pem"
export SSL_CERT_FILE=$home/anchors/anchor.pem

version=$("$program" --version)
[[ $version == "Brackenfold 4.0" ]] || fail "--version printed '$version'"

listed=$("$program" --list)
expected=$'Private Certificates\tPackage Check Personal\tPackage Check Personal\t'
grep -qF "$expected" <<<"$listed" || fail "--list lacks the store's certificate: $listed"
expected=$'Root Certificates\tPackage Check Anchor\tPackage Check Anchor\t'
grep -qF "$expected" <<<"$listed" || fail "--list lacks the anchor: $listed"
[[ $(wc -l <<<"$listed") == 2 ]] || fail "--list printed more than two lines: $listed"

# The version data, served on a port the system picks.
start_version_server "$work"
server_pid=$version_server_pid
[[ -n $version_server_port ]] || fail "the test server did not start"
notice=$(no_proxy=127.0.0.1 NO_PROXY=127.0.0.1 \
    "$program" --check-update --version-host "127.0.0.1:$version_server_port")
[[ $notice == "New Version 9.9 is Available, Download Now" ]] ||
    fail "--check-update printed '$notice'"

# The menu entry: valid, its program and its icon in the package.
desktop-file-validate "$desktop"
[[ -x $root/usr/bin/$(entry Exec) ]] || fail "the menu entry starts '$(entry Exec)'"
for size in 16 24 32 48 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${size}x$size/apps/$(entry Icon).png
    [[ -f $icon ]] || fail "no ${size}-pixel icon $icon"
done
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml"

# The window's WM class: the instance is the menu entry's name, the class its
# StartupWMClass, so that the launcher groups the window under the entry.
export program
wm_class=$(timeout 60 xvfb-run -a -s '-screen 0 1280x1024x24' bash -c '
    "$program" &
    for _ in $(seq 200); do
        for window in $(xwininfo -root -children | grep -o "^ *0x[0-9a-f]*"); do
            if xprop -id "$window" WM_NAME 2>/dev/null | grep -q "\"Brackenfold - "; then
                xprop -id "$window" WM_CLASS
                kill %1
                exit 0
            fi
        done
        sleep 0.1
    done
    kill %1
    exit 1') || fail "the window did not open"
expected="WM_CLASS(STRING) = \"$app_id\", \"$(entry StartupWMClass)\""
[[ $wm_class == "$expected" ]] || fail "the window's $wm_class, not $expected"

lintian --tag-display-limit 0 --display-info --fail-on error,warning "$deb" 2>&1 |
    { grep -v "^running with root privileges" || true; }
echo "check-package: $(basename "$deb") unpacks, runs and validates"
