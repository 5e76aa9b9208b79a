#!/usr/bin/env python3
"""Screen files sent by the whole door, beside `cat` of the same bytes over the same kind of
line in the same run. The shipped .ANS screens, repeated to a few megabytes, stand in for
TAMBLE1.DOC (they place their lines with cursor moves, so no page prompt stops them); the caller
asks for the instructions. The rate is the bytes that arrived over the time from the first of
them to the pause prompt after the file, so that neither the door's reaction to the key nor
`cat`'s start-up counts; the door's CPU time (all threads, /proc schedstat) is per KB. Beside
it, at the real clock, what the caller sees: the time from the key to the prompt. The file goes
through door_show_file as every screen does: each byte to the caller through the port layer,
with the key check before every byte.

The reference is `cat FILE` writing the same bytes to the same kind of line, read by the same
reader, timed the same way (its first byte to its last): its rate and CPU per KB, and the door's
as a ratio of them. Also counted: the door's wake-ups (context switches) and system calls (perf,
when the machine lets it) per KB.

usage: bench/door_send.py [--tamble BUILD/game/tamble] [--megabytes 4] [--internal]
                          [--line socket|pty|tcp] [--telnet]"""
import argparse
import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import tty

from door_run import (DEFAULT_TAMBLE, LINES, SOURCE, Door, PerfCount, PtyCaller, cpu_ns,
                      door_dir, median, wakeups)


def screen_bytes(megabytes):
    screens = b""
    for name in sorted(n for n in os.listdir(os.path.join(SOURCE, "data")) if n.endswith(".ANS")):
        with open(os.path.join(SOURCE, "data", name), "rb") as f:
            screens += f.read().split(b"\x1a")[0]
    return screens * max(1, int(megabytes * 1e6 / len(screens)))


# What the door's CPU per KB is made of: its system calls, the sends among them and its page
# faults, counted in the measured runs; the part of its cycles spent in its own code (the rest is
# the kernel's) in one more run of its own, because counting the processor's cycles costs a
# virtual machine a trap at every context switch, which slowed the door on a pty five times.
EVENTS = ("raw_syscalls:sys_enter", "syscalls:sys_enter_sendto", "syscalls:sys_enter_write",
          "page-faults")
CYCLE_EVENTS = ("cycles", "cycles:u", "instructions:u")


def first_byte_after(door, before, bound=30.0):
    """Reads until a byte beyond `before` has arrived; the moment it came."""
    while len(door.output) <= before:
        ready, _, _ = select.select([door.caller], [], [], bound)
        if not ready:
            return None
        chunk = door.caller.recv(65536)
        if not chunk:
            return None
        door.output += chunk
    return time.perf_counter()


def door_send(args, contents, events=EVENTS, clock_rate=1000):
    # By default the clock runs 1000 times faster, as the tests run it; the caller's own view is
    # measured at the real clock (clock_rate 1).
    directory = door_dir(args.internal, extra=["INACTIVITY 0"])
    try:
        with open(os.path.join(directory, "TAMBLE1.DOC"), "wb") as f:
            f.write(contents)
        door = Door(args.tamble, directory, telnet=args.telnet, clock_rate=clock_rate,
                    line=args.line)
        if not door.wait_for(b"(y/N): "):
            sys.exit("the door did not reach the instructions question")
        counts = PerfCount(door.pid, events) if events else None
        received_before = len(door.output)
        cpu_before, wakeups_before = cpu_ns(door.pid), wakeups(door.pid)
        started = time.perf_counter()
        door.type(b"y")
        first = first_byte_after(door, received_before)
        if first is None or not door.wait_for(b"] to Continue:", 300):
            door.hang_up()
            sys.exit(f"the file did not end (door exit code {door.finish()}, "
                     f"{len(door.output) - received_before} bytes came)")
        ended = time.perf_counter()
        cpu = cpu_ns(door.pid) - cpu_before
        woken = wakeups(door.pid) - wakeups_before
        counted = (counts.stop() if counts else None) or {}
        sent = len(door.output) - received_before
        door.hang_up()
        code = door.finish()
    finally:
        shutil.rmtree(directory, ignore_errors=True)
    return {"bytes": sent, "seconds": ended - first, "key_to_prompt": ended - started,
            "cpu_ns": cpu, "wakeups": woken,
            "syscalls": counted.get("raw_syscalls:sys_enter"), "counted": counted, "code": code}


def read_all(caller, count):
    """The bytes read and the moment the first of them came."""
    got, first = 0, None
    while got < count:
        select.select([caller], [], [])
        chunk = caller.recv(1 << 16)
        if not chunk:
            break
        if first is None:
            first = time.perf_counter()
        got += len(chunk)
    return got, first


def cat_send(kind, contents):
    """`cat FILE` writing to the same kind of line, read as the door's caller reads."""
    with tempfile.NamedTemporaryFile(prefix="tamble-cat-") as f:
        f.write(contents)
        f.flush()
        if kind == "pty":
            master, slave = os.openpty()
            tty.setraw(slave)  # as the door puts its caller's terminal
            caller, out = PtyCaller(master), slave
        elif kind == "tcp":
            listener = socket.create_server(("127.0.0.1", 0))
            caller = socket.create_connection(listener.getsockname())
            accepted, _ = listener.accept()
            listener.close()
            out = accepted.detach()
        else:
            caller, line = socket.socketpair()
            out = line.detach()
        process = subprocess.Popen(["cat", f.name], stdout=out)
        os.close(out)
        got, first = read_all(caller, len(contents))
        seconds = time.perf_counter() - first
        _, _, usage = os.wait4(process.pid, 0)
        process.returncode = 0
        caller.close()
    return {"bytes": got, "seconds": seconds,
            "cpu_ns": (usage.ru_utime + usage.ru_stime) * 1e9,
            "wakeups": usage.ru_nvcsw + usage.ru_nivcsw}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tamble", default=DEFAULT_TAMBLE)
    parser.add_argument("--megabytes", type=float, default=4.0)
    parser.add_argument("--internal", action="store_true", help="internal UART driver")
    parser.add_argument("--line", choices=sorted(LINES), default="socket")
    parser.add_argument("--telnet", action="store_true", help="telnet on the socket pair")
    parser.add_argument("--runs", type=int, default=3, help="median of this many of each")
    args = parser.parse_args()
    telnet = args.telnet or args.line == "tcp"
    line = LINES[args.line] + (", telnet" if telnet else "")
    driver = "internal UART" if args.internal else "FOSSIL"
    contents = screen_bytes(args.megabytes)
    doors, cats = [], []
    for _ in range(args.runs):
        doors.append(door_send(args, contents))
        cats.append(cat_send(args.line, contents))
    cycle_run = door_send(args, contents, CYCLE_EVENTS)
    real_clock = [door_send(args, contents, (), clock_rate=1) for _ in range(args.runs)]

    def figures(runs):
        rate = median([r["bytes"] / r["seconds"] / 1e6 for r in runs])
        per_kb = median([r["cpu_ns"] / 1e6 / (r["bytes"] / 1024) for r in runs])
        woken = median([r["wakeups"] / (r["bytes"] / 1024) for r in runs])
        return rate, per_kb, woken

    rate, per_kb, woken = figures(doors)
    cat_rate, cat_per_kb, cat_woken = figures(cats)
    calls = [r["syscalls"] / (r["bytes"] / 1024) for r in doors if r["syscalls"] is not None]
    code = max((r["code"] or 0) for r in doors)
    print(f"screen files through door_show_file, {line}, {driver}, {len(contents) / 1e6:.2f} MB,"
          f" median of {args.runs}:")
    print(f"  door {rate:8.2f} MB/s   CPU {per_kb * 1000:7.2f} us/KB   "
          f"{woken:6.3f} wake-ups/KB" + (f"   {median(calls):6.3f} system calls/KB" if calls
                                          else ""))
    print(f"  cat  {cat_rate:8.2f} MB/s   CPU {cat_per_kb * 1000:7.2f} us/KB   "
          f"{cat_woken:6.3f} wake-ups/KB")
    def per_kb_of(event):
        values = [r["counted"][event] / (r["bytes"] / 1024) for r in doors + [cycle_run]
                  if event in r["counted"]]
        return median(values) if values else None


    sends = [per_kb_of(e) for e in ("syscalls:sys_enter_sendto", "syscalls:sys_enter_write")]
    faults, cycles, user = (per_kb_of(e) for e in ("page-faults", "cycles", "cycles:u"))
    instructions = per_kb_of("instructions:u")
    if faults is not None:
        print(f"  door {faults:6.3f} page faults/KB"
              + (f"   {sum(s for s in sends if s):6.4f} sends or writes/KB" if any(sends) else "")
              + (f"   {instructions / 1024:6.1f} user instructions/byte" if instructions else "")
              + (f"   cycles/byte {cycles / 1024:6.1f}, {user / 1024:.1f} in user code"
                 if cycles and user else "")
              + ("   (cycles and instructions: one more run)" if cycles or instructions else ""))
    print(f"  door/cat: throughput {rate / cat_rate:.3f}, CPU per KB {per_kb / cat_per_kb:.1f}x;"
          f" door exit code {code}")
    seen = median([r["key_to_prompt"] for r in real_clock])
    real_rate = median([r["bytes"] / r["seconds"] / 1e6 for r in real_clock])
    print(f"  at the real clock: key to prompt {seen * 1000:8.1f} ms "
          f"({len(contents) / seen / 1e6:.2f} MB/s as the caller sees it), "
          f"first byte to prompt {real_rate:.2f} MB/s")
    code = max([code] + [(r["code"] or 0) for r in real_clock])
    return 0 if code == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
