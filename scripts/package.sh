#!/usr/bin/env bash
# Builds the Debian package brackenfold_<version>_<arch>.deb in build-package/
# ($PACKAGE_BUILD_DIR overrides) and prints its path: a build with Debian's compiler and
# linker flags (dpkg-buildflags) for the prefix /usr, installed into a staging root and
# stripped, with the copyright file, the changelog and Depends from dpkg-shlibdeps, packed by
# dpkg-deb. scripts/check-package.sh checks the result.
set -euo pipefail
cd "$(dirname "$0")/.."
umask 022
scripts/deps.sh

build_dir=${PACKAGE_BUILD_DIR:-build-package}

# Debian's hardening (all of it, immediate binding included) and reproducibility flags,
# given as settings: CMake reads the environment's flags only when a build folder is new.
flag() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cxxflags="$(flag CXXFLAGS) $(flag CPPFLAGS)"
ldflags=$(flag LDFLAGS)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
    -DBRACKENFOLD_BUILD_TESTS=OFF -DBRACKENFOLD_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" >/dev/null

# The version and addresses are the ones this build was configured with.
setting() { sed -n "s/^$1:[A-Z]*=//p" "$build_dir/CMakeCache.txt"; }
version=$(setting CMAKE_PROJECT_VERSION)
arch=$(dpkg --print-architecture)
deb=$build_dir/brackenfold_${version}_${arch}.deb

stage=$(realpath -m "$build_dir/stage")
rm -rf "$stage"
DESTDIR=$stage cmake --install "$build_dir" >/dev/null
# Stripped as Debian's own packaging tools strip: the symbols, and the compiler's notes.
strip --remove-section=.comment --remove-section=.note "$stage/usr/bin/brackenfold"
find "$stage/usr/lib" -name '*.so' -exec \
    strip --remove-section=.comment --remove-section=.note --strip-unneeded {} +

doc=$stage/usr/share/doc/brackenfold
install -d "$doc"
gzip -9n -c packaging/deb/changelog >"$doc/changelog.gz"
{
    echo "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
    echo "Upstream-Name: Brackenfold"
    echo "Source: $(setting BRACKENFOLD_PRODUCT_URL)"
    echo
    echo "Files: *"
    echo "Copyright: 2026 The Brackenfold developers"
    echo "License: Expat"
    # The licence's text, from its first paragraph on, as a field's continuation lines.
    sed -n '/^Permission/,$p' LICENSE | sed 's/^$/./; s/^/ /'
} >"$doc/copyright"

install -D -m 644 packaging/deb/lintian-overrides "$stage/usr/share/lintian/overrides/brackenfold"

# dpkg-shlibdeps reads the package's name from a debian/control of the folder it runs in.
shlibs=$(mktemp -d)
trap 'rm -rf "$shlibs"' EXIT
mkdir "$shlibs/debian"
printf 'Source: brackenfold\n\nPackage: brackenfold\nArchitecture: any\n' >"$shlibs/debian/control"
mapfile -t elf_files < <(find "$stage/usr/bin" "$stage/usr/lib" -type f)
depends=$(cd "$shlibs" && dpkg-shlibdeps -O "${elf_files[@]}" 2>/dev/null |
    sed -n 's/^shlibs:Depends=//p')

install -d "$stage/DEBIAN"
sed -e "s|@VERSION@|$version|" -e "s|@ARCH@|$arch|" -e "s|@DEPENDS@|$depends|" \
    -e "s|@MAINTAINER@|The Brackenfold developers <$(setting BRACKENFOLD_MAKER_EMAIL)>|" \
    -e "s|@HOMEPAGE@|$(setting BRACKENFOLD_PRODUCT_URL)|" \
    -e "s|@INSTALLED_SIZE@|$(du -sk "$stage/usr" | cut -f1)|" \
    packaging/deb/control.in >"$stage/DEBIAN/control"
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"

dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
