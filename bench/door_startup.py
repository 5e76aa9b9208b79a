#!/usr/bin/env python3
"""Start-up of the door: from the program's start to the first byte its caller receives, in wall
time and in the CPU time the door has used by then (every thread, from /proc schedstat), and the
peak memory of a whole session. The clock runs 1000 times faster so that the pauses the game
makes are left out of the wall time (they cost no CPU either way).

Beside it, the same measures for a reference: /bin/sleep started and ended the same way (the cost
of any program start on this machine, its 50 ms sleep taken off the wall time).

usage: bench/door_startup.py [--tamble BUILD/game/tamble] [--runs 20] [--internal]"""
import argparse
import os
import shutil
import subprocess
import sys
import time

from door_run import DEFAULT_TAMBLE, Door, cpu_ns, door_dir, median, memory_kib


def start_up(tamble, internal, runs):
    walls, cpus = [], []
    directory = door_dir(internal)
    try:
        for _ in range(runs):
            door = Door(tamble, directory, clock_rate=1000)
            wall = door.first_byte()
            cpu = cpu_ns(door.pid)
            door.hang_up()
            code = door.finish()
            if wall is None or code != 0:
                sys.exit(f"the door did not start as it should (exit code {code})")
            walls.append(wall * 1000)
            cpus.append(cpu / 1e6)
    finally:
        shutil.rmtree(directory, ignore_errors=True)
    return median(walls), median(cpus), min(cpus)


def session_peak(tamble, internal):
    """Peak resident memory of a door through the instructions, one game, the score screens and
    the farewell."""
    directory = door_dir(internal)
    try:
        door = Door(tamble, directory, clock_rate=1000)
        peak = 0

        def sample():
            nonlocal peak
            peak = max(peak, memory_kib(door.pid).get("VmHWM", 0))

        replies = [(b"(y/N): ", b"y"), (b"] to Continue:", b" "), (b"] to Continue:", b" "),
                   (b"]uit: ", b"p")]
        for prompt, keys in replies:
            if not door.wait_for(prompt):
                sys.exit("the door did not reach " + prompt.decode())
            sample()
            door.type(keys)
        for _ in range(8):
            if not door.wait_for(b"]hange Card: "):
                break
            door.type(b"1\r")
            if not door.wait_for(b"]uit: "):
                break
            sample()
            door.type(b"h")
        # The bonus round or not, then back at the menu: quit and pass the score screens.
        while door.wait_for(b"]", 5):
            tail = door.output[-40:]
            sample()
            if tail.endswith(b"]hange Card: ") and b"]ower, or [" in door.output[-400:]:
                door.type(b"h")
            elif tail.endswith(b"]uit: "):
                door.type(b"q")
            elif tail.endswith(b"] to Continue:"):
                door.type(b" ")
        code = door.finish()
        # The kernel's own peak (ru_maxrss) would count the forked benchmark before the exec.
        return peak, code
    finally:
        shutil.rmtree(directory, ignore_errors=True)


def reference(runs):
    walls, cpus = [], []
    for _ in range(runs):
        started = time.perf_counter()
        process = subprocess.Popen(["/bin/sleep", "0.05"])
        time.sleep(0.02)
        peak = memory_kib(process.pid).get("VmHWM", 0)
        _, _, usage = os.wait4(process.pid, 0)
        walls.append((time.perf_counter() - started) * 1000)
        cpus.append((usage.ru_utime + usage.ru_stime) * 1000)
        process.returncode = 0
    return median(walls) - 50, median(cpus), peak


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tamble", default=DEFAULT_TAMBLE)
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--internal", action="store_true", help="internal UART driver")
    args = parser.parse_args()
    wall, cpu, cpu_min = start_up(args.tamble, args.internal, args.runs)
    peak, code = session_peak(args.tamble, args.internal)
    ref_wall, ref_cpu, ref_peak = reference(args.runs)
    driver = "internal UART" if args.internal else "FOSSIL"
    print(f"door start-up ({driver}), median of {args.runs} runs:")
    print(f"  to the first byte at the caller   {wall:8.2f} ms wall   {cpu:6.2f} ms CPU"
          f" (least {cpu_min:.2f})")
    print(f"  peak resident memory, a session   {peak / 1024:8.2f} MiB  (exit code {code})")
    print(f"reference, /bin/sleep start to end   {ref_wall:8.2f} ms wall   {ref_cpu:6.2f} ms CPU,"
          f" {ref_peak / 1024:.2f} MiB")
    return 0 if code == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
