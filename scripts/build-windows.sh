#!/usr/bin/env bash
# Cross-builds the program for 64-bit Windows into build-windows/ ($WINDOWS_BUILD_DIR
# overrides), with the executable at build-windows/src/app/brackenfold.exe. Installs what
# is missing (as root), and builds wxWidgets for Windows (wxMSW) as static libraries from
# Debian's own source package when no build of it is cached: in $BRACKENFOLD_CACHE
# (default /var/cache/brackenfold), keyed by the source's version and the build options,
# so a second run on the same machine reuses it.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
lap() { echo "== $1: $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s so far"; }

BRACKENFOLD_EXTRA_PACKAGES="g++-mingw-w64-x86-64-posix dpkg-dev" scripts/deps.sh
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
# Windows as on Linux; no programs, engines or loadable modules.
openssl_options=(
    mingw64 no-shared no-tests no-apps no-engine no-module no-dso no-docs
    CC=x86_64-w64-mingw32-gcc-posix AR=x86_64-w64-mingw32-ar
    RANLIB=x86_64-w64-mingw32-ranlib RC=x86_64-w64-mingw32-windres
)

# Where a library built from Debian's source package $1 with options $2... is cached: its
# name, the source's version and a digest of the options and the toolchain.
cached_prefix() {
    local package=$1 version key
    shift
    version=$(apt-cache showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p' | sort -V |
        tail -n 1)
    [[ -n $version ]] || version=unknown
    key=$(printf '%s\n' "$@" "$(cat "$toolchain")" | sha256sum | cut -c1-12)
    echo "$cache/$package-mingw64-$version-$key"
}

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

# Unpacks Debian's source package $1 into a new folder under the cache; prints the folder.
fetch_source() {
    local work
    work=$(mktemp -d -p "$cache")
    (cd "$work" && apt-get source -qq "$1" >/dev/null 2>&1)
    find "$work" -mindepth 1 -maxdepth 1 -type d -name "$1-*"
}

build_wxmsw() {
    local prefix=$1 source
    source=$(fetch_source wxwidgets3.2)
    cmake -S "$source" -B "$source/../build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix.partial" \
        "${wx_options[@]}" >/dev/null
    cmake --build "$source/../build" --parallel "$(nproc)"
    cmake --install "$source/../build" >/dev/null
    mv "$prefix.partial" "$prefix"
    rm -rf "$(dirname "$source")"
}

build_openssl() {
    local prefix=$1 source
    source=$(fetch_source openssl)
    (
        cd "$source"
        ./Configure "${openssl_options[@]}" --prefix="$prefix.partial" --libdir=lib >/dev/null
        make -j "$(nproc)" build_libs >/dev/null
        make install_dev >/dev/null
    )
    mv "$prefix.partial" "$prefix"
    rm -rf "$(dirname "$source")"
}

# Builds what is not cached yet: $1 the name, $2 the builder, $3 the prefix.
ensure_built() {
    if [[ ! -d $3 ]]; then
        echo "== building $1 into $3 (once per source version and options)"
        enable_debian_sources
        rm -rf "$3.partial"
        "$2" "$3"
    fi
    lap "$1"
}

wxmsw=$(cached_prefix wxwidgets3.2 "${wx_options[@]}")
ensure_built wxMSW build_wxmsw "$wxmsw"
openssl=$(cached_prefix openssl "${openssl_options[@]}")
ensure_built OpenSSL build_openssl "$openssl"
