#!/usr/bin/env python3
"""A whole scripted session of the real door program over each kind of line and both drivers:
one game and the quit, with the caller thinking for five seconds at the menu. Reports the
session's wall time, the door's CPU for the whole run (its program and device threads), the
bytes the caller received, and the door's CPU per second while the caller thinks.

    bench/serial_session.py BUILD_DIR [SOURCE_DIR ["LINE KINDS"]]
"""
import os, pty, select, shutil, socket, subprocess, sys, tempfile, time, tty

BUILD, SOURCE = sys.argv[1], (sys.argv[2] if len(sys.argv) > 2 else ".")
TAMBLE = os.path.join(BUILD, "game", "tamble")
THINK = 5.0  # seconds the caller thinks at the menu
PROMPTS = [b"Instructions? (y/N)", b"lay Game", b"Place your bet", b"igher, [ ]ower",
           b"to Continue:", b"<More>"]
DOOR_SYS = ("COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\nJOHN DOE\r\nTOWN\r\n"
            "555\r\n555\r\nPW\r\n100\r\n1\r\n01/01/99\r\n3600\r\n60\r\nGR\r\n")


def door_dir(internal):
    d = tempfile.mkdtemp(prefix="tamble-bench-")
    for name in os.listdir(os.path.join(SOURCE, "data")):
        if name.endswith((".ANS", ".DOC")) or name == "TAMBLE.CFG":
            shutil.copy(os.path.join(SOURCE, "data", name), d)
    with open(os.path.join(d, "DOOR.SYS"), "w", newline="") as f:
        f.write(DOOR_SYS)
    with open(os.path.join(d, "TAMBLE.CTL"), "w", newline="") as f:
        f.write("BBSTYPE DOORSYS\r\nSTATUS ON\r\n" + ("INTERNAL\r\n" if internal else ""))
    return d


def cpu_of(pid):
    """Seconds of CPU the door's threads have run, to the nanosecond."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as f:
            total += int(f.read().split()[0])
    return total / 1e9


def start(kind, d):
    env = {"PATH": "/usr/bin:/bin", "TERM": "dumb", "TAMBLE_CONSOLE": "off"}
    null = open(os.devnull, "r+b")
    if kind == "fd":
        door, caller = socket.socketpair()
        env["TAMBLE_COM1"] = f"fd:{door.fileno()}"
        p = subprocess.Popen([TAMBLE, "/N1"], cwd=d, env=env, pass_fds=[door.fileno()],
                             stdin=null, stdout=null, stderr=null)
        door.close()
        return p, caller.fileno(), caller.fileno(), caller
    if kind == "fd,telnet":
        door, caller = socket.socketpair()
        env["TAMBLE_COM1"] = f"fd:{door.fileno()},telnet"
        p = subprocess.Popen([TAMBLE, "/N1"], cwd=d, env=env, pass_fds=[door.fileno()],
                             stdin=null, stdout=null, stderr=null)
        door.close()
        return p, caller.fileno(), caller.fileno(), caller
    if kind == "stdio":
        master, slave = pty.openpty()
        p = subprocess.Popen([TAMBLE, "/N1"], cwd=d, env=env, stdin=slave, stdout=slave,
                             stderr=null, start_new_session=True)
        os.close(slave)
        return p, master, master, None
    if kind == "tty":
        master, slave = pty.openpty()
        tty.setraw(master)
        env["TAMBLE_COM1"] = "tty:" + os.ttyname(slave)
        p = subprocess.Popen([TAMBLE, "/N1"], cwd=d, env=env, stdin=null, stdout=null,
                             stderr=null)
        return p, master, master, slave
    if kind == "listen":
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
        s.close()
        env["TAMBLE_COM1"] = f"listen:127.0.0.1:{port}"
        p = subprocess.Popen([TAMBLE, "/N1"], cwd=d, env=env, stdin=null, stdout=null,
                             stderr=null)
        while True:
            try:
                c = socket.create_connection(("127.0.0.1", port))
                break
            except OSError:
                time.sleep(0.01)
        return p, c.fileno(), c.fileno(), c


def session(kind, internal):
    d = door_dir(internal)
    t0 = time.monotonic()
    p, rfd, wfd, keep = start(kind, d)
    stream, since, games, idle_cpu, received = b"", 0, 0, None, 0
    usage = None
    while True:
        r, _, _ = select.select([rfd], [], [], 0.15)
        if r:
            try:
                data = os.read(rfd, 65536)
            except OSError:
                data = b""
            if not data:
                break
            stream += data
            received += len(data)
            continue
        pid, _, usage = os.wait4(p.pid, os.WNOHANG)
        if pid:
            break  # the door has ended (a tty's slave held open here never reports it)
        usage = None
        if len(stream) == since:
            continue
        fresh = stream[since:]
        seen = max(((fresh.rfind(x), i) for i, x in enumerate(PROMPTS)), default=(-1, -1))
        if seen[0] < 0:
            continue
        since = len(stream)
        keys = [b"n", None, b"10\r", b"h", b"\r", b"\r"][seen[1]]
        if seen[1] == 1:
            if games == 1 and idle_cpu is None:
                c0 = cpu_of(p.pid)
                time.sleep(THINK)  # the caller thinks
                idle_cpu = (cpu_of(p.pid) - c0) / THINK
            keys = b"p" if games == 0 else b"q"
            games += 1
        os.write(wfd, keys)
    if usage is None:
        _, _, usage = os.wait4(p.pid, 0)
    wall = time.monotonic() - t0 - THINK
    shutil.rmtree(d)
    return wall, usage.ru_utime + usage.ru_stime - THINK * (idle_cpu or 0), received, idle_cpu or 0


print("| Line | Driver | Session s (caller's pauses excluded) | Door CPU ms | KB to the caller | "
      "Idle CPU ms/s |")
print("|---|---|---|---|---|---|")
for kind in sys.argv[3].split() if len(sys.argv) > 3 else ["fd", "fd,telnet", "stdio", "tty", "listen"]:
    for internal in (False, True):
        wall, cpu, received, idle = session(kind, internal)
        print(f"| {kind} | {'INTERNAL' if internal else 'FOSSIL'} | {wall:.2f} | {cpu * 1000:.0f} | "
              f"{received / 1024:.1f} | {idle * 1000:.3f} |", flush=True)
