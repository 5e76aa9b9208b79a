#!/bin/sh
# The whole-door benchmarks, as docs/PERFORMANCE.md reports them:
#   bench/door_benches.sh BUILD_DIR [SECONDS]
# BUILD_DIR holds a release build (game/tamble, and bench/serial_bench when it was built).
set -e
build=$1
seconds=${2:-61}  # a minute and more: every idle door's minute tick falls in the window
here=$(cd "$(dirname "$0")" && pwd)
tamble="$build/game/tamble"
[ -x "$tamble" ] || { echo "no door program at $tamble"; exit 1; }

echo "== start-up (real clock, and every pause cut) and the memory of one door"
python3 "$here/door_startup.py" --tamble "$tamble"
python3 "$here/door_startup.py" --tamble "$tamble" --internal
echo "== one door alone idle at the main menu, CPU to the nanosecond"
python3 "$here/door_many.py" --tamble "$tamble" --seconds "$seconds" --doors 1
python3 "$here/door_many.py" --tamble "$tamble" --seconds "$seconds" --doors 1 --internal
echo "== 500 idle doors"
python3 "$here/door_many.py" --tamble "$tamble" --seconds "$seconds" --doors 500
python3 "$here/door_many.py" --tamble "$tamble" --seconds "$seconds" --doors 500 --internal
echo "== key-to-echo latency at the bet prompt"
for driver in "" --internal; do
    python3 "$here/door_echo.py" --tamble "$tamble" $driver
    python3 "$here/door_echo.py" --tamble "$tamble" $driver --clock-rate 1000
done
echo "== screen files through the whole door, beside cat over the same line"
for driver in "" --internal; do
    for line in socket pty tcp; do
        python3 "$here/door_send.py" --tamble "$tamble" --line $line $driver
    done
done
if [ -x "$build/bench/serial_bench" ]; then
    echo "== the serial link alone, each screen file"
    for screen in "$here"/../data/*.ANS; do
        "$build/bench/serial_bench" "$screen"
    done
fi
if [ -x "$build/bench/ansi_bench" ]; then
    echo "== the local screen copy alone, beside memchr over the same bytes"
    "$build/bench/ansi_bench" "$here/../data"
fi
