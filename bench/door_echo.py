#!/usr/bin/env python3
"""Key-to-echo latency at the bet prompt over a socket line: the caller types a digit and waits
for the door's echo of it, then a backspace and waits for its erasing echo, many times over; the
time from the send to the echo's arrival is the latency. The key read waits (up to 20 ms of the
door's clock) only after an escape, for the rest of its sequence, so a digit's echo is the door's
own work at any clock rate; --clock-rate 1000 runs the door's clock fast as the tests do. Beside
it, the same for a reference
echo, `cat` on the same kind of line (the least any program reading the line and writing back
can take).

usage: bench/door_echo.py [--tamble BUILD/game/tamble] [--keys 500] [--internal] [--telnet]"""
import argparse
import os
import select
import shutil
import socket
import subprocess
import sys
import time

from door_run import DEFAULT_TAMBLE, Door, door_dir, median, percentile


def echo_time(sock, key, expected, pending):
    """Sends `key`, returns the seconds until `expected` has arrived."""
    started = time.perf_counter()
    sock.sendall(key)
    while expected not in pending[0]:
        ready, _, _ = select.select([sock], [], [], 5)
        if not ready:
            raise TimeoutError("no echo")
        chunk = sock.recv(65536)
        if not chunk:
            raise EOFError("the line closed")
        pending[0] += chunk
    at = time.perf_counter()
    pending[0] = pending[0][pending[0].index(expected) + len(expected):]
    return at - started


def door_latencies(args):
    directory = door_dir(args.internal, extra=["INACTIVITY 0"])  # the clock runs fast
    try:
        door = Door(args.tamble, directory, telnet=args.telnet, clock_rate=args.clock_rate)
        for prompt, keys in [(b"(y/N): ", b"n"), (b"]uit: ", b"p")]:
            if not door.wait_for(prompt):
                sys.exit("the door did not reach " + prompt.decode())
            door.type(keys)
        if not door.wait_for(b"]hange Card: "):
            sys.exit("the door did not reach the bet prompt")
        time.sleep(0.5)
        pending = [b""]
        times = []
        for _ in range(args.keys):
            times.append(echo_time(door.caller, b"1", b"1", pending))
            echo_time(door.caller, b"\x08", b"\x08 \x08", pending)
        door.hang_up()
        code = door.finish()
    finally:
        shutil.rmtree(directory, ignore_errors=True)
    return times, code


def reference_latencies(keys):
    caller, line = socket.socketpair()
    cat = subprocess.Popen(["cat"], stdin=line.fileno(), stdout=line.fileno())
    line.close()
    pending = [b""]
    times = [echo_time(caller, b"1", b"1", pending) for _ in range(keys)]
    caller.close()
    cat.wait()
    return times


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tamble", default=DEFAULT_TAMBLE)
    parser.add_argument("--keys", type=int, default=500)
    parser.add_argument("--internal", action="store_true", help="internal UART driver")
    parser.add_argument("--telnet", action="store_true", help="the line speaks telnet")
    parser.add_argument("--clock-rate", type=int, default=1,
                        help="the door's clock rate (1000 as fast as the tests run it)")
    args = parser.parse_args()
    times, code = door_latencies(args)
    reference = reference_latencies(args.keys)
    line = ("fd,telnet" if args.telnet else "fd") + " (socketpair), " + (
        "internal UART" if args.internal else "FOSSIL")
    print(f"key-to-echo at the bet prompt, {line}, {args.keys} keys, clock rate {args.clock_rate}:")
    print(f"  door       median {median(times) * 1e6:8.1f} us   99th percentile "
          f"{percentile(times, 0.99) * 1e6:8.1f} us   worst {max(times) * 1e6:8.1f} us")
    print(f"  reference  median {median(reference) * 1e6:8.1f} us   99th percentile "
          f"{percentile(reference, 0.99) * 1e6:8.1f} us   (cat on a socketpair)")
    print(f"  door exit code at the end: {code}")
    return 0 if code == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
