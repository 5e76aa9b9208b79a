"""Shared parts of the whole-door benchmarks: a door directory with a remote caller's DOOR.SYS,
the door started on one end of a socket pair (COM1 is fd:N), and its CPU time and memory read
from /proc with nanosecond resolution (schedstat) rather than clock ticks."""
import os
import select
import shutil
import socket
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
DEFAULT_TAMBLE = os.path.join(SOURCE, "build", "release", "game", "tamble")


def crlf(*lines):
    return b"".join(line.encode("latin-1") + b"\r\n" for line in lines)


def door_dir(internal=False, directory=None, name="BENCH CALLER", minutes=60):
    """A directory with the shipped screen files and settings, and a DOOR.SYS for a remote caller
    on COM1 at 19200 bps."""
    if directory is None:
        directory = tempfile.mkdtemp(prefix="tamble-bench-")
    for entry in os.listdir(os.path.join(SOURCE, "data")):
        if entry.endswith((".ANS", ".DOC", ".CFG")):
            shutil.copy(os.path.join(SOURCE, "data", entry), directory)
    control = ["BBSTYPE DOORSYS", "BBSNAME The Bench BBS", "COMPORT 1", "STATUS ON"]
    if internal:
        control.append("INTERNAL")
    with open(os.path.join(directory, "TAMBLE.CTL"), "wb") as f:
        f.write(crlf(*control))
    write_door_sys(directory, name, minutes)
    return directory


def write_door_sys(directory, name="BENCH CALLER", minutes=60):
    """DOOR.SYS for a remote caller on COM1 at 19200 bps with ANSI colour."""
    os.makedirs(directory, exist_ok=True)
    drop = ["COM1:", "19200", "8", "1", "19200", "Y", "Y", "Y", "Y", name, "Here", "555", "555",
            "x", "100", "1", "01/01/26", "3600", str(minutes), "GR"]
    with open(os.path.join(directory, "DOOR.SYS"), "wb") as f:
        f.write(crlf(*drop))


class Door:
    """The door program with a caller on a socket pair."""

    def __init__(self, tamble, directory, clock_rate=1, telnet=False, extra_env=None,
                 args=("/N1",)):
        self.caller, line = socket.socketpair()
        spec = f"fd:{line.fileno()}" + (",telnet" if telnet else "")
        env = {"PATH": "/usr/bin:/bin", "TERM": "dumb", "TAMBLE_COM1": spec,
               "TAMBLE_CONSOLE": "off", "TAMBLE_CLOCK_RATE": str(clock_rate)}
        env.update(extra_env or {})
        self.started = time.perf_counter()
        self.process = subprocess.Popen([os.path.abspath(tamble), *args], cwd=directory, env=env,
                                        pass_fds=[line.fileno()], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        line.close()
        self.pid = self.process.pid
        self.output = b""
        self.seen = 0
        self.rusage = None
        self.code = None

    def wait_for(self, text, bound=30.0):
        """Reads until `text` has arrived after the last text found; False after `bound` s."""
        deadline = time.monotonic() + bound
        while True:
            found = self.output.find(text, self.seen)
            if found >= 0:
                self.seen = found + len(text)
                return True
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return False
            ready, _, _ = select.select([self.caller], [], [], remaining)
            if ready:
                chunk = self.caller.recv(65536)
                if not chunk:
                    return False
                self.output += chunk

    def first_byte(self, bound=30.0):
        """Seconds from the start to the first byte the caller receives."""
        ready, _, _ = select.select([self.caller], [], [], bound)
        if not ready:
            return None
        at = time.perf_counter()
        self.output += self.caller.recv(65536)
        return at - self.started

    def quiet(self, seconds=0.5, bound=30.0):
        """Reads until the door has sent nothing for `seconds`."""
        deadline = time.monotonic() + bound
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.caller], [], [], seconds)
            if not ready:
                return True
            chunk = self.caller.recv(65536)
            if not chunk:
                return False
            self.output += chunk
        return False

    def type(self, keys):
        self.caller.sendall(keys)

    def hang_up(self):
        self.caller.close()

    def finish(self, bound=30.0):
        """Waits for the end (killing the door after `bound` s); keeps its exit code and usage."""
        deadline = time.monotonic() + bound
        while time.monotonic() < deadline:
            pid, status, usage = os.wait4(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.code = os.waitstatus_to_exitcode(status)
                self.rusage = usage
                self.process.returncode = self.code
                return self.code
            time.sleep(0.01)
        self.process.kill()
        _, status, self.rusage = os.wait4(self.pid, 0)
        self.code = None
        return None


def cpu_ns(pid):
    """CPU time of every thread of the process so far, in nanoseconds."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def memory_kib(pid):
    """Resident, proportional (shared pages divided among their users) and peak resident set."""
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(rest.split()[0])
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    values["Pss"] = int(line.split()[1])
    except FileNotFoundError:
        values["Pss"] = values.get("VmRSS", 0)
    return values


def polling_loop(seconds):
    """CPU nanoseconds of the reference: a loop that polls a socket line without sleeping."""
    caller, line = socket.socketpair()
    pid = os.fork()
    if pid == 0:
        deadline = time.monotonic() + seconds + 1
        while time.monotonic() < deadline:
            select.select([line], [], [], 0)
        os._exit(0)
    time.sleep(0.2)
    before = cpu_ns(pid)
    time.sleep(seconds)
    used = cpu_ns(pid) - before
    os.waitpid(pid, 0)
    return used


def median(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 2] if ordered else float("nan")


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * fraction))] if ordered else float("nan")
