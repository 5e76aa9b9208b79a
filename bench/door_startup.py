#!/usr/bin/env python3
"""Start-up of the door: from the exec to the first byte its caller receives, in wall time and in
the CPU time the door has used by then (every thread, from /proc schedstat), at the real clock
rate as a caller meets it, and again with the clock 1000 times faster (every pause before the
first byte cut); the shared libraries the door has loaded; the peak memory of a whole session.

Beside it, the reference: `cat` of a one-byte file started the same way on the same kind of line
(exec to its byte, and its CPU), and /bin/sleep's start to end.

usage: bench/door_startup.py [--tamble BUILD/game/tamble] [--runs 20] [--internal]"""
import argparse
import os
import shutil
import subprocess
import sys
import time

import tempfile

from door_run import DEFAULT_TAMBLE, Door, cpu_ns, door_dir, median, memory_kib


def shared_libraries(pid):
    names = set()
    with open(f"/proc/{pid}/maps") as f:
        for line in f:
            path = line.split()[-1] if len(line.split()) >= 6 else ""
            if ".so" in path:
                names.add(os.path.basename(path))
    return sorted(names)


def start_up(tamble, internal, runs, clock_rate):
    walls, cpus = [], []
    libraries = []
    directory = door_dir(internal)
    try:
        for _ in range(runs):
            door = Door(tamble, directory, clock_rate=clock_rate)
            wall = door.first_byte()
            cpu = cpu_ns(door.pid)
            libraries = shared_libraries(door.pid)
            door.hang_up()
            code = door.finish()
            if wall is None or code != 0:
                sys.exit(f"the door did not start as it should (exit code {code})")
            walls.append(wall * 1000)
            cpus.append(cpu / 1e6)
    finally:
        shutil.rmtree(directory, ignore_errors=True)
    return median(walls), median(cpus), min(cpus), libraries


def cat_first_byte(runs):
    """`cat` of a one-byte file on a socket pair line, started as the door is: exec to the byte
    its reader receives, and its CPU time."""
    walls, cpus = [], []
    with tempfile.NamedTemporaryFile(prefix="tamble-byte-") as f:
        f.write(b"x")
        f.flush()
        for _ in range(runs):
            door = Door(None, "/", command=["/bin/cat", f.name])
            wall = door.first_byte()
            code = door.finish()
            if wall is None or code != 0:
                sys.exit("cat did not send its byte")
            walls.append(wall * 1000)
            cpus.append((door.rusage.ru_utime + door.rusage.ru_stime) * 1000)
    return median(walls), median(cpus)


def session_peak(tamble, internal):
    """Peak resident memory of a door through the instructions, one game, the score screens and
    the farewell."""
    directory = door_dir(internal, extra=["INACTIVITY 0"])  # the clock runs 1000 times faster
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
    real = start_up(args.tamble, args.internal, args.runs, 1)
    cut = start_up(args.tamble, args.internal, args.runs, 1000)
    peak, code = session_peak(args.tamble, args.internal)
    cat_wall, cat_cpu = cat_first_byte(args.runs)
    ref_wall, ref_cpu, ref_peak = reference(args.runs)
    driver = "internal UART" if args.internal else "FOSSIL"
    print(f"door start-up ({driver}), no console, median of {args.runs} runs:")
    for label, (wall, cpu, cpu_min, _) in (("real clock", real), ("clock x1000", cut)):
        print(f"  exec to the first byte, {label:11} {wall:8.2f} ms wall   {cpu:6.2f} ms CPU"
              f" (least {cpu_min:.2f})")
    print(f"  shared libraries loaded: {', '.join(real[3])}")
    print(f"  peak resident memory, a session   {peak / 1024:8.2f} MiB  (exit code {code})")
    print(f"reference, cat of one byte, exec to the byte   {cat_wall:8.2f} ms wall   "
          f"{cat_cpu:6.2f} ms CPU")
    print(f"reference, /bin/sleep start to end   {ref_wall:8.2f} ms wall   {ref_cpu:6.2f} ms CPU,"
          f" {ref_peak / 1024:.2f} MiB")
    return 0 if code == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
