#!/usr/bin/env python3
"""Start-up of the door: from the exec to the first byte its caller receives, in wall time, and the
CPU time it has used by then (every thread, from /proc schedstat), at the real clock rate as a
caller meets it, and again with the clock 1000 times faster (every pause before the first byte
cut); the shared libraries the door has loaded; the peak memory of a whole session.

What the CPU figure counts, for the door and its references alike: every program is started the
same way (subprocess with vfork, the line on a socket pair), and its CPU is read once every thread
of it sleeps after its first byte: for the door, the pause that follows its first screen; for
`cat FILE -`, the read of its standard input, a pipe nobody writes to. So it runs from the
process's creation (the exec, the dynamic loader, the C library) to the first byte, and counts
neither the program's end nor anything after the byte. Two references: `cat` of a one-byte file
to the same line (its byte, then the wait), and `cat -` alone, which waits at once (the cost of
starting any program on this machine). The door's own start-up is its figure less the latter.

usage: bench/door_startup.py [--tamble BUILD/game/tamble] [--beside OTHER/game/tamble]...
                             [--runs 20] [--internal]"""
import argparse
import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import time

from door_run import (CAT, DEFAULT_TAMBLE, EMULATOR, Door, cpu_ns, door_dir, median,
                      memory_kib)


def shared_libraries(pid):
    names = set()
    with open(f"/proc/{pid}/maps") as f:
        for line in f:
            path = line.split()[-1] if len(line.split()) >= 6 else ""
            if ".so" in path:
                names.add(os.path.basename(path))
    return sorted(names)


def sleeping(pid):
    """True when every thread of the process is asleep (or the process has ended)."""
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        return True
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except (FileNotFoundError, ProcessLookupError, IndexError):
            continue
        if state not in ("S", "Z", "X"):
            return False
    return True


def cpu_when_asleep(pid, bound=10.0):
    """CPU nanoseconds of the process once all its threads sleep and stay asleep for 2 ms."""
    deadline = time.monotonic() + bound
    last = None
    while time.monotonic() < deadline:
        if sleeping(pid):
            now = cpu_ns(pid)
            if now == last:
                return now
            last = now
        else:
            last = None
        time.sleep(0.002)
    sys.exit(f"process {pid} did not come to rest")


class Started:
    """A program started with a caller on a socket pair: the door with the line as COM1 (fd:N),
    a reference with the line as its standard output and a pipe nobody writes to as its input."""

    def __init__(self, command, cwd, env, line_as_stdout=False):
        caller, line = socket.socketpair()
        fd = line.detach()
        stdin_end, self.keep_waiting = os.pipe()
        env = dict(env, TAMBLE_COM1=f"fd:{fd}")
        self.started = time.perf_counter()
        self.process = subprocess.Popen(command, cwd=cwd, env=env, stdin=stdin_end,
                                        stdout=fd if line_as_stdout else subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL,
                                        pass_fds=() if line_as_stdout else (fd,))
        os.close(fd)
        os.close(stdin_end)
        self.caller = caller
        self.pid = self.process.pid

    def first_byte(self, bound=30.0):
        """Milliseconds from the start to the first byte the caller receives (None: none came)."""
        ready, _, _ = select.select([self.caller], [], [], bound)
        if not ready or not self.caller.recv(65536):
            return None
        return (time.perf_counter() - self.started) * 1000

    def end(self, bound=30.0):
        """Hangs up and closes the program's input; its exit code (None: killed after bound s)."""
        self.caller.close()
        os.close(self.keep_waiting)
        try:
            return self.process.wait(bound)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None


DOOR_ENV = {"PATH": "/usr/bin:/bin", "TERM": "dumb", "TAMBLE_CONSOLE": "off"}


class Figures:
    """Wall and CPU milliseconds to the first byte over the runs, and the shared libraries."""

    def __init__(self):
        self.walls, self.cpus, self.libraries = [], [], []


def door_first_byte(tamble, directory, env, figures, with_cpu):
    door = Started([*EMULATOR, os.path.abspath(tamble), "/N1"], directory, env)
    wall = door.first_byte()
    if wall is not None and with_cpu:
        figures.cpus.append(cpu_when_asleep(door.pid) / 1e6)
    if wall is not None:
        figures.libraries = shared_libraries(door.pid)
    code = door.end()
    if wall is None or code != 0:
        sys.exit(f"{tamble} did not start as it should (exit code {code})")
    figures.walls.append(wall)


def reference_first_byte(command, figures, expect_byte):
    program = Started(command, "/", DOOR_ENV, line_as_stdout=True)
    if expect_byte:
        wall = program.first_byte()
        if wall is None:
            sys.exit(f"{command[0]} did not send its byte")
        figures.walls.append(wall)
    figures.cpus.append(cpu_when_asleep(program.pid) / 1e6)
    program.end()


def start_up(tambles, internal, runs):
    """Run by run, each door at the real clock (the CPU is read while it sleeps after its first
    byte), then `cat` of one byte and `cat -`, so that all of them meet the same load; then each
    door again with the clock 1000 times faster (wall only: the door's pause after its first byte
    is a millisecond there, too short to read the CPU in)."""
    doors = {tamble: (Figures(), Figures()) for tamble in tambles}
    cat, waiting = Figures(), Figures()
    directory = door_dir(internal)
    fast = dict(DOOR_ENV, TAMBLE_CLOCK_RATE="1000")
    try:
        with tempfile.NamedTemporaryFile(prefix="tamble-byte-") as byte:
            byte.write(b"x")
            byte.flush()
            for _ in range(runs):
                for tamble in tambles:
                    door_first_byte(tamble, directory, DOOR_ENV, doors[tamble][0], True)
                reference_first_byte([*CAT, byte.name, "-"], cat, True)
                reference_first_byte([*CAT, "-"], waiting, False)
            for _ in range(runs):
                for tamble in tambles:
                    door_first_byte(tamble, directory, fast, doors[tamble][1], False)
    finally:
        shutil.rmtree(directory, ignore_errors=True)
    return doors, cat, waiting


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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tamble", default=DEFAULT_TAMBLE)
    parser.add_argument("--beside", action="append", default=[], metavar="TAMBLE",
                        help="another build of the door, measured run by run beside it")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--internal", action="store_true", help="internal UART driver")
    args = parser.parse_args()
    tambles = [args.tamble, *args.beside]
    doors, cat, waiting = start_up(tambles, args.internal, args.runs)
    floor = median(waiting.cpus)
    driver = "internal UART" if args.internal else "FOSSIL"
    print(f"door start-up ({driver}), no console, median of {args.runs} runs (least in brackets):")
    for tamble in tambles:
        real, fast = doors[tamble]
        cpu = median(real.cpus)
        print(f"{tamble}")
        print(f"  exec to the first byte, real clock   {median(real.walls):7.2f} ms wall"
              f"   {cpu:5.2f} ms CPU ({min(real.cpus):.2f}); less starting a program:"
              f" {cpu - floor:5.2f} ms")
        print(f"  exec to the first byte, clock x1000  {median(fast.walls):7.2f} ms wall")
        print(f"  shared libraries loaded: {', '.join(real.libraries)}")
    cat_cpu = median(cat.cpus)
    print(f"reference, cat of one byte to the line  {median(cat.walls):7.2f} ms wall"
          f"   {cat_cpu:5.2f} ms CPU ({min(cat.cpus):.2f}); less starting a program:"
          f" {cat_cpu - floor:5.2f} ms")
    print(f"reference, starting a program (cat - waiting at once)        "
          f"   {floor:5.2f} ms CPU ({min(waiting.cpus):.2f})")
    code = 0
    for tamble in tambles:
        peak, code = session_peak(tamble, args.internal)
        print(f"peak resident memory of a session, {tamble}: {peak / 1024:.2f} MiB"
              f" (exit code {code})")
        if code != 0:
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
