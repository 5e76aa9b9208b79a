#!/bin/sh
# Builds the Debian package into BUILD_DIR with the compiler and linker flags Debian builds its
# packages with (dpkg-buildflags), then lets lintian check it when lintian is installed. A third
# argument, arm64 or armhf, builds that architecture's package with the cross compilers.
set -eu
build=${1:-build/deb}
jobs=${2:-2}
arch=${3:-$(dpkg --print-architecture)}
cross=""
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
    case "$arch" in
        arm64) triplet=aarch64-linux-gnu ;;
        armhf) triplet=arm-linux-gnueabihf ;;
        *) echo "build-deb.sh: no cross build for $arch" >&2; exit 2 ;;
    esac
    cross="-DCMAKE_TOOLCHAIN_FILE=$(pwd)/cmake/toolchains/$triplet.cmake"
    # The flags Debian uses for that architecture, and dpkg-shlibdeps reading its libraries.
    export DEB_HOST_ARCH="$arch"
fi
flags() { dpkg-buildflags --get "$1"; }
# shellcheck disable=SC2086
cmake -S . -B "$build" $cross -DCMAKE_BUILD_TYPE=Release -DTAMBLE_TESTS=OFF -DTAMBLE_PACKAGE=ON \
    -DTAMBLE_DEB_ARCHITECTURE="$arch" \
    -DCMAKE_C_FLAGS="$(flags CFLAGS) $(flags CPPFLAGS)" \
    -DCMAKE_CXX_FLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
cmake --build "$build" -j "$jobs"
rm -f "$build"/tamble_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/tamble_*.deb)
echo "Built $deb"
if command -v lintian >/dev/null 2>&1; then
    lintian --fail-on error,warning --info "$deb"
fi
