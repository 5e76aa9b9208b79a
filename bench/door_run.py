"""Shared parts of the whole-door benchmarks: a door directory with a remote caller's DOOR.SYS,
the door started on one end of a socket pair (COM1 is fd:N), and its CPU time and memory read
from /proc with nanosecond resolution (schedstat) rather than clock ticks."""
import os
import select
import shlex
import shutil
import socket
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
DEFAULT_TAMBLE = os.path.join(SOURCE, "build", "release", "game", "tamble")
# A cross build measured under qemu-user: TAMBLE_BENCH_EMULATOR starts the door (qemu-arm, say),
# and TAMBLE_BENCH_CAT names a cat of the same architecture, so that the baseline runs under the
# same emulator.
EMULATOR = shlex.split(os.environ.get("TAMBLE_BENCH_EMULATOR", ""))
CAT = [*EMULATOR, os.environ.get("TAMBLE_BENCH_CAT", "/bin/cat")] if EMULATOR else ["/bin/cat"]


def crlf(*lines):
    return b"".join(line.encode("latin-1") + b"\r\n" for line in lines)


def door_dir(internal=False, directory=None, name="BENCH CALLER", minutes=60, extra=()):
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
    control.extend(extra)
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


class PtyCaller:
    """The caller's end of a pty (its master), with the calls of a socket the scripts use."""

    def __init__(self, master):
        self.master = master

    def fileno(self):
        return self.master

    def recv(self, size):
        try:
            return os.read(self.master, size)
        except OSError:  # EIO: the door's side has closed
            return b""

    def sendall(self, data):
        while data:
            data = data[os.write(self.master, data):]

    def close(self):
        os.close(self.master)


def free_tcp_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def connect_tcp(port, bound=10.0):
    deadline = time.monotonic() + bound
    while True:
        try:
            return socket.create_connection(("127.0.0.1", port))
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.001)


LINES = {"socket": "fd (socketpair)", "pty": "stdio (pty)", "tcp": "listen (TCP loopback)"}


def open_line(kind, telnet=False):
    """The door's side of a line of `kind` (socket, pty or tcp): (TAMBLE_COM1 setting, the
    descriptor for its stdin/stdout or None, descriptors to pass, a function giving the caller's
    end once the door runs)."""
    if kind == "pty":
        master, slave = os.openpty()
        return "stdio", slave, [], lambda: PtyCaller(master)
    if kind == "tcp":
        port = free_tcp_port()
        return f"listen:127.0.0.1:{port}", None, [], lambda: connect_tcp(port)
    caller, line = socket.socketpair()
    fd = line.detach()
    spec = f"fd:{fd}" + (",telnet" if telnet else "")
    return spec, None, [fd], lambda: caller


class Door:
    """The door program with a caller on a socket pair (or a pty, or a TCP connection)."""

    def __init__(self, tamble, directory, clock_rate=1, telnet=False, extra_env=None,
                 args=("/N1",), line="socket", command=None):
        spec, stdio, pass_fds, caller = open_line(line, telnet)
        env = {"PATH": "/usr/bin:/bin", "TERM": "dumb", "TAMBLE_COM1": spec,
               "TAMBLE_CONSOLE": "off"}
        if clock_rate != 1:
            env["TAMBLE_CLOCK_RATE"] = str(clock_rate)
        env.update(extra_env or {})
        stream = stdio if stdio is not None else subprocess.DEVNULL
        self.started = time.perf_counter()
        self.process = subprocess.Popen(command or [*EMULATOR, os.path.abspath(tamble), *args],
                                        cwd=directory, env=env, pass_fds=pass_fds, stdin=stream,
                                        stdout=stream, stderr=subprocess.DEVNULL)
        for fd in pass_fds + ([stdio] if stdio is not None else []):
            os.close(fd)
        self.caller = caller()
        self.pid = self.process.pid
        self.output = bytearray()
        self.seen = 0
        self.rusage = None
        self.code = None

    def wait_for(self, text, bound=30.0):
        """Reads until `text` has arrived after the last text found; False after `bound` s."""
        deadline = time.monotonic() + bound
        searched = self.seen  # only the new bytes are searched: megabytes arrive in pieces
        while True:
            found = self.output.find(text, searched)
            if found >= 0:
                self.seen = found + len(text)
                return True
            searched = max(self.seen, len(self.output) - len(text) + 1)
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


def wakeups(pid):
    """Context switches of every thread of the process so far: each is a wake-up after a sleep
    (or a preemption)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


class PerfCount:
    """Events of a running process from now until stop(), counted by perf when the machine lets
    it: a dict of event name to count (events perf could not count are left out), or None."""

    def __init__(self, pid, events=("raw_syscalls:sys_enter",)):
        self.output = tempfile.mktemp(prefix="tamble-perf-")
        try:
            self.perf = subprocess.Popen(["perf", "stat", "-x,", "-e", ",".join(events),
                                          "-p", str(pid), "-o", self.output],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.3)  # perf attaches
        except OSError:
            self.perf = None

    def stop(self):
        if self.perf is None:
            return None
        self.perf.send_signal(2)
        self.perf.wait()
        counts = {}
        try:
            with open(self.output) as f:
                for line in f:
                    fields = line.split(",")
                    if len(fields) > 2 and fields[0].replace(".", "", 1).isdigit():
                        counts[fields[2]] = float(fields[0])
        except FileNotFoundError:
            pass
        finally:
            if os.path.exists(self.output):
                os.unlink(self.output)
        return counts or None


class SyscallCount(PerfCount):
    """System calls a running process makes from now until stop() (None when perf cannot)."""

    def stop(self):
        counts = super().stop()
        calls = (counts or {}).get("raw_syscalls:sys_enter")
        return None if calls is None else int(calls)


def blocked_read(seconds):
    """The idle reference: a process blocked in read() on a line nobody writes to, and /bin/sleep;
    their CPU nanoseconds and wake-ups over `seconds`."""
    caller, line = socket.socketpair()
    readers = [subprocess.Popen(["/bin/cat"], stdin=line, stdout=subprocess.DEVNULL),
               subprocess.Popen(["/bin/sleep", str(seconds + 5)])]
    time.sleep(0.2)
    before = [(cpu_ns(p.pid), wakeups(p.pid)) for p in readers]
    time.sleep(seconds)
    after = [(cpu_ns(p.pid), wakeups(p.pid)) for p in readers]
    for p in readers:
        p.kill()
        p.wait()
    caller.close()
    line.close()
    return [(a[0] - b[0], a[1] - b[1]) for a, b in zip(after, before)]


def median(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 2] if ordered else float("nan")


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * fraction))] if ordered else float("nan")
