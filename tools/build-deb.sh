#!/bin/sh
# Builds the Debian package into BUILD_DIR with the compiler and linker flags Debian builds its
# packages with (dpkg-buildflags), then lets lintian check it when lintian is installed.
set -eu
build=${1:-build/deb}
jobs=${2:-2}
flags() { dpkg-buildflags --get "$1"; }
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAMBLE_TESTS=OFF -DTAMBLE_PACKAGE=ON \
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
