#!/bin/sh
# Installs the Debian packages the build and the tests need, when run as root; otherwise names
# the missing ones. `install-deps.sh --cross arm64|armhf` installs instead what a cross build
# for that architecture and its tests under qemu-user need (make cross-deps).
set -e
# inetutils-telnet is the client of the whole-program test over a listen line; dpkg-dev, file and
# lintian build and check the Debian package; clang-format and python3 check the sources' format
# and layer order; binkd carries the league's packets between the boards in the whole-program test;
# libsodium-dev gives the league files' message authentication.
PACKAGES="cmake g++ make pkg-config libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev tmux clang clang-format python3 inetutils-telnet dpkg-dev file lintian binkd libsodium-dev"
if [ "${1:-}" = --cross ]; then
    arch=${2:-}
    case "$arch" in
        arm64) triplet=aarch64-linux-gnu ;;
        armhf) triplet=arm-linux-gnueabihf ;;
        *) echo "install-deps.sh --cross: ARCH must be arm64 or armhf, not '$arch'" >&2; exit 2 ;;
    esac
    # The target's own libraries come from Debian's multiarch packages, so that the loader and
    # the C library qemu-user runs are the ones the programs were linked against.
    if [ "$(id -u)" = 0 ] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
        dpkg --add-architecture "$arch"
        apt-get update -qq
    fi
    PACKAGES="cmake make pkg-config python3 tmux qemu-user g++-$triplet libc6:$arch libstdc++6:$arch libncurses-dev:$arch libgtest-dev:$arch libgmock-dev:$arch libvterm-dev:$arch libsodium-dev:$arch dpkg-dev file lintian"
fi
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
    echo "Installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq $missing
    # The tests run binkd daemons of their own on loopback; the system's own service, which the
    # package enables with a sample configuration listening on every address, is not wanted.
    case " $missing " in
        *" binkd "*)
            if command -v systemctl >/dev/null 2>&1; then
                systemctl disable --now binkd >/dev/null 2>&1 || true
            fi
            [ -x /etc/init.d/binkd ] && /etc/init.d/binkd stop >/dev/null 2>&1 || true
            ;;
    esac
else
    echo "Please install these Debian packages first (as root):$missing" >&2
    exit 1
fi
