#!/bin/sh
# Installs the Debian packages the build and the tests need, when run as root; otherwise names
# the missing ones.
set -e
# inetutils-telnet is the client of the whole-program test over a listen line; dpkg-dev, file and
# lintian build and check the Debian package; clang-format and python3 check the sources' format
# and layer order; binkd carries the league's packets between the boards in the whole-program test;
# libsodium-dev gives the league files' message authentication.
PACKAGES="cmake g++ make pkg-config libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev tmux clang clang-format python3 inetutils-telnet dpkg-dev file lintian binkd libsodium-dev"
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
else
    echo "Please install these Debian packages first (as root):$missing" >&2
    exit 1
fi
