#!/bin/sh
# Installs the package `make deb` built with dpkg (as root), and checks it as a sysop meets it:
# the programs on their usual paths, their manual pages, a door directory laid out by
# tamble-setup-dir, tambleset and the door started there in a terminal (a private tmux server).
# The package is removed again at the end, whatever happened.
set -eu
build=${1:-build/deb}
deb=$(ls "$build"/tamble_*.deb)
[ "$(id -u)" = 0 ] || { echo "check-deb.sh: installing a package needs root" >&2; exit 1; }

work=$(mktemp -d)
# Each terminal gets a server of its own: a new session on a server that kill-server is still
# taking down fails with "server exited unexpectedly".
servers=0
tmux_cmd="tmux -u -f /dev/null -L tamble-check-deb-$$-$servers"
cleanup() {
    $tmux_cmd kill-server >/dev/null 2>&1 || true
    dpkg -r tamble >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "check-deb.sh: $*" >&2; exit 1; }

dpkg -i "$deb" >/dev/null
for f in /usr/games/tamble /usr/games/tambleset /usr/games/tamble-setup-dir; do
    [ -x "$f" ] || fail "$f is not installed"
done
for page in tamble tambleset tamble-setup-dir; do
    [ -f /usr/share/man/man6/$page.6.gz ] || fail "no manual page for $page"
done

# --help where the door has it; without it the door still starts, finds no TAMBLE.CTL in an
# empty directory and ends with its report on the control file.
mkdir "$work/empty"
status=0
out=$(cd "$work/empty" && TAMBLE_CONSOLE=off /usr/games/tamble --help </dev/null 2>&1) || status=$?
if [ "$status" != 0 ]; then
    echo "$out" | grep -q "TAMBLE.CTL" || fail "tamble --help: $out"
fi
echo "tamble --help (status $status):"
echo "$out" | head -5
# The guide it names is the one the package installed.
guide=$(echo "$out" | grep -o '/usr/share/doc/tamble/SYSOP.md[.gz]*' || true)
[ -n "$guide" ] && [ -f "$guide" ] || fail "tamble --help names no installed guide: $out"

# /usr/games is not on root's PATH: the hint gives the program's full path.
said=$(/usr/games/tamble-setup-dir "$work/door")
echo "$said" | grep -qF "Next: cd $work/door && /usr/games/tambleset" ||
    fail "tamble-setup-dir: $said"
for f in TBLOGO.ANS TBBOARD.ANS TBBONUS.ANS TAMBHIGH.ANS TAMBLE1.DOC TAMBLE2.DOC; do
    [ -f "$work/door/$f" ] || fail "tamble-setup-dir left out $f"
done

# Waits for a text on the pane, for at most 30 seconds.
wait_for() {
    i=0
    until $tmux_cmd capture-pane -p -t main 2>/dev/null | grep -qF "$1"; do
        i=$((i + 1))
        [ $i -le 300 ] || { $tmux_cmd capture-pane -p -t main >&2 || true; fail "never saw: $1"; }
        sleep 0.1
    done
}
start() {
    servers=$((servers + 1))
    tmux_cmd="tmux -u -f /dev/null -L tamble-check-deb-$$-$servers"
    $tmux_cmd new-session -d -x 80 -y 25 -s main -e LANG=C.UTF-8 -e TERM=xterm-256color "cd '$work/door' && $1; exec sleep 600"; }

start /usr/games/tambleset
wait_for "Tamble Configuration/Utility Program"
$tmux_cmd send-keys -t main q
wait_for "Tamble Configuration Completed."
$tmux_cmd kill-server

cp /usr/share/doc/tamble/examples/TAMBLE.CTL /usr/share/doc/tamble/examples/TAMBLE.CFG "$work/door/"
start "TAMBLE_CLOCK_RATE=50 /usr/games/tamble /L"
wait_for "(or leave blank for"
$tmux_cmd send-keys -t main Enter
wait_for "Would you like Instructions?"
$tmux_cmd send-keys -t main n
wait_for "Bankroll"
echo "check-deb.sh: $deb installs and runs"
