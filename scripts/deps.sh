#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; as root it runs apt-get,
# otherwise it names what is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    libwxgtk3.2-dev libglib2.0-dev libfontconfig-dev libssl-dev libcurl4-openssl-dev adwaita-icon-theme
    libsqlite3-dev libnss3-dev libnss3-tools libp11-kit-dev p11-kit-modules sqlite3
    libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
    xvfb xauth xdg-utils python3 libxml2-utils libxml2-dev chromium
    clang-14 libclang-rt-14-dev
    dpkg-dev desktop-file-utils appstream lintian x11-utils openssl
    libgtk-3-dev at-spi2-core python3-pyatspi dbus
)
if [[ "${BRACKENFOLD_EXTRA_PACKAGES:-}" != "" ]]; then
    read -r -a extra <<<"$BRACKENFOLD_EXTRA_PACKAGES"
    packages+=("${extra[@]}")
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq || true
    apt-get install -y -qq "${missing[@]}"
else
    echo "Missing packages; install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
