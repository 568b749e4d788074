#!/usr/bin/env bash
# Cross-builds the program for 64-bit Windows into build-windows/ ($WINDOWS_BUILD_DIR
# overrides), with the executable at build-windows/src/app/brackenfold.exe. Installs what
# is missing (as root), and builds wxWidgets for Windows (wxMSW) as static libraries from
# Debian's own source package when no build of it is cached: in $BRACKENFOLD_CACHE
# (default /var/cache/brackenfold), keyed by the source's version, the build options and
# the compiler's version, so a second run on the same machine reuses it. OpenSSL's libcrypto
# likewise.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
started=$SECONDS
lap() { echo "== $1: $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s so far"; }

# Wine runs the build-time icon writer, and the tests.
BRACKENFOLD_EXTRA_PACKAGES="g++-mingw-w64-x86-64-posix dpkg-dev wine wine64" scripts/deps.sh
cache=${BRACKENFOLD_CACHE:-/var/cache/brackenfold}
toolchain=$PWD/cmake/mingw-w64-x86_64-posix.cmake
mkdir -p "$cache"

# Debian's wxWidgets source has no bundled PNG, JPEG, TIFF, zlib or expat; nothing here
# needs them (the program draws its pictures itself), nor the libraries and classes below.
wx_options=(
    -DwxBUILD_SHARED=OFF -DwxBUILD_USE_STATIC_RUNTIME=ON -DwxBUILD_INSTALL=ON
    -DwxBUILD_SAMPLES=OFF -DwxBUILD_TESTS=OFF -DwxBUILD_DEMOS=OFF -DwxBUILD_BENCHMARKS=OFF
    -DwxUSE_LIBPNG=OFF -DwxUSE_LIBJPEG=OFF -DwxUSE_LIBTIFF=OFF -DwxUSE_ZLIB=OFF
    -DwxUSE_EXPAT=OFF -DwxUSE_NANOSVG=OFF -DwxUSE_REGEX=OFF -DwxUSE_LIBLZMA=OFF
    -DwxUSE_XML=OFF -DwxUSE_XRC=OFF -DwxUSE_HTML=OFF -DwxUSE_HELP=OFF -DwxUSE_WXHTML_HELP=OFF
    -DwxUSE_MS_HTML_HELP=OFF -DwxUSE_SVG=OFF
    -DwxUSE_ARTPROVIDER_TANGO=OFF -DwxUSE_AUI=OFF -DwxUSE_PROPGRID=OFF -DwxUSE_RIBBON=OFF
    -DwxUSE_RICHTEXT=OFF -DwxUSE_STC=OFF -DwxUSE_WEBVIEW=OFF -DwxUSE_MEDIACTRL=OFF
    -DwxUSE_OPENGL=OFF -DwxUSE_DEBUGREPORT=OFF -DwxUSE_SOCKETS=OFF -DwxUSE_URL=OFF
    -DwxUSE_PROTOCOL=OFF -DwxUSE_FS_INET=OFF -DwxUSE_WEBREQUEST=OFF
)

# OpenSSL's libcrypto, which decodes certificates and computes their fingerprints on
# Windows as on Linux; only the libraries (no programs), no engines or loadable modules.
openssl_options=(
    mingw64 no-shared no-tests no-engine no-module no-dso
    CC=x86_64-w64-mingw32-gcc-posix AR=x86_64-w64-mingw32-ar
    RANLIB=x86_64-w64-mingw32-ranlib RC=x86_64-w64-mingw32-windres
)

# apt-get source needs deb-src entries: added for the Debian suites already configured.
enable_debian_sources() {
    local list=/etc/apt/sources.list.d/brackenfold-deb-src.sources
    apt-cache showsrc wxwidgets3.2 >/dev/null 2>&1 && return 0
    [[ $(id -u) -eq 0 ]] || {
        echo "build-windows: needs deb-src entries for apt-get source (run as root)" >&2
        exit 1
    }
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /URIs:[^\n]*debian/ && !/deb-src/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
        /etc/apt/sources.list.d/*.sources >"$list"
    apt-get update -qq
}

# The source versions Debian offers for package $1, newest first.
source_versions() { apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -Vr; }

# Unpacks version $2 of Debian's source package $1 into a new folder under the cache and
# prints the folder; fails when the source cannot be fetched.
fetch_source() {
    local work source
    work=$(mktemp -d -p "$cache")
    (cd "$work" && apt-get source -qq "$1=$2" >/dev/null 2>&1) || true
    source=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "$1-*")
    if [[ -z $source ]]; then
        rm -rf "$work"
        return 1
    fi
    echo "$source"
}

build_wxmsw() {
    local source=$1 prefix=$2
    cmake -S "$source" -B "$source/../build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
        "${wx_options[@]}" >/dev/null
    cmake --build "$source/../build" --parallel "$(nproc)"
    cmake --install "$source/../build" >/dev/null
}

build_openssl() {
    local source=$1 prefix=$2
    cd "$source"
    ./Configure "${openssl_options[@]}" --prefix="$prefix" --libdir=lib >/dev/null
    make -j "$(nproc)" build_libs >/dev/null
    make install_dev >/dev/null
}

# The compilers' version is part of a cached build's key; the toolchain file is not, as
# its search paths and test settings do not change what the libraries hold.
compiler=$(x86_64-w64-mingw32-g++-posix --version | head -n 1)

# Prints where package $1, built by $2 with the options $3..., is installed: a cached build
# of any version Debian offers, else a new build of the newest version whose source can be
# fetched (a mirror may not have the newest yet).
ensure_built() {
    local package=$1 builder=$2 key version prefix source
    shift 2
    key=$(printf '%s\n' "$@" "$compiler" | sha256sum | cut -c1-12)
    enable_debian_sources
    for version in $(source_versions "$package"); do
        prefix=$cache/$package-mingw64-$version-$key
        if [[ -d $prefix ]]; then
            echo "$prefix"
            return 0
        fi
    done
    for version in $(source_versions "$package"); do
        source=$(fetch_source "$package" "$version") || continue
        prefix=$cache/$package-mingw64-$version-$key
        echo "== building $package $version into $prefix (once per version and options)" >&2
        rm -rf "$prefix.partial"
        ("$builder" "$source" "$prefix.partial") >&2
        mv "$prefix.partial" "$prefix"
        rm -rf "$(dirname "$source")"
        echo "$prefix"
        return 0
    done
    echo "build-windows: no source of $package could be fetched" >&2
    return 1
}

wxmsw=$(ensure_built wxwidgets3.2 build_wxmsw "${wx_options[@]}")
lap "wxMSW"
openssl=$(ensure_built openssl build_openssl "${openssl_options[@]}")
lap "OpenSSL"

build_dir=${WINDOWS_BUILD_DIR:-build-windows}
export WINEPREFIX=${WINEPREFIX:-$PWD/$build_dir/wine} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DBRACKENFOLD_WINDOWS_PREFIXES="$wxmsw;$openssl" \
    -DOPENSSL_ROOT_DIR="$openssl" -DOPENSSL_USE_STATIC_LIBS=ON \
    -DwxWidgets_DIR="$wxmsw/lib/cmake/wxWidgets" -DBRACKENFOLD_BUILD_BENCH=OFF "$@" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
lap "Brackenfold for Windows"
