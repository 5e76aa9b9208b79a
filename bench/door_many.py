#!/usr/bin/env python3
"""CPU and memory of many idle doors at once: N doors (200 by default) in one directory, as N
BBS nodes, each with its own caller on a socket pair, all waiting at the main menu. Over the
idle window the CPU time of every door (all threads, /proc schedstat) is summed; the memory
figure is the sum of their proportional set sizes (PSS: each shared page counted once over all
the doors), beside the plain sum of resident sets. Then every caller hangs up, and every door
must end with exit code 0.

An idle door sleeps until the next whole minute of its call (the time limit and the time-left
notices), so the window is at least a minute long by default and each door's minute tick falls
in it; a shorter window (--seconds) may see none and says so. The doors' wake-ups over the
window (context switches of every thread) are counted too. Beside
them, the references: a process blocked in read() on a line nobody writes to and /bin/sleep (no
CPU, no wake-ups), and one loop polling its line without sleeping (a whole core).

usage: bench/door_many.py [--tamble BUILD/game/tamble] [--doors 200] [--seconds 61] [--internal]"""
import argparse
import os
import shutil
import sys
import time

from door_run import (DEFAULT_TAMBLE, Door, blocked_read, cpu_ns, door_dir, memory_kib,
                      polling_loop, wakeups, write_door_sys)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tamble", default=DEFAULT_TAMBLE)
    parser.add_argument("--doors", type=int, default=200)
    parser.add_argument("--seconds", type=float, default=61.0,
                        help="the idle window; a minute or more sees every door's minute tick")
    parser.add_argument("--internal", action="store_true", help="internal UART driver")
    args = parser.parse_args()

    directory = door_dir(args.internal)
    doors = []
    try:
        # One door first, so that the month's files exist before the nodes start together.
        first = Door(args.tamble, directory)
        if not first.wait_for(b"(y/N): ", 60):
            sys.exit("the first door did not reach the instructions question")
        first.hang_up()
        first.finish()
        started = time.perf_counter()
        for node in range(1, args.doors + 1):
            write_door_sys(os.path.join(directory, f"NODE{node}"), f"CALLER N{node}")
            doors.append(Door(args.tamble, directory, args=(f"/N{node}", f"/PNODE{node}")))
        for door in doors:
            if not door.wait_for(b"(y/N): ", 120):
                sys.exit("a door did not reach the instructions question")
            door.type(b"n")
        for door in doors:
            if not door.wait_for(b"]uit: ", 120):
                sys.exit("a door did not reach the main menu")
        ready = time.perf_counter() - started
        time.sleep(1.0)  # let the last screens settle
        before = {door.pid: (cpu_ns(door.pid), wakeups(door.pid)) for door in doors}
        time.sleep(args.seconds)
        used = sum(cpu_ns(door.pid) - before[door.pid][0] for door in doors)
        woken = sum(wakeups(door.pid) - before[door.pid][1] for door in doors)
        memory = [memory_kib(door.pid) for door in doors]
        pss = sum(m.get("Pss", 0) for m in memory)
        rss = sum(m.get("VmRSS", 0) for m in memory)
        for door in doors:
            door.hang_up()
        codes = [door.finish(60) for door in doors]
    finally:
        for door in doors:
            if door.process.poll() is None:
                door.process.kill()
        shutil.rmtree(directory, ignore_errors=True)
    loop = polling_loop(args.seconds)
    (read_cpu, read_woken), (sleep_cpu, sleep_woken) = blocked_read(args.seconds)

    share = used / (args.seconds * 1e9) * 100
    print(f"{args.doors} idle doors at the main menu "
          f"({'internal UART' if args.internal else 'FOSSIL'}), {args.seconds:.0f} s window:")
    print(f"  CPU, all doors together          {used / 1e6:10.1f} ms  = {share:.3f} % of a core")
    print(f"  CPU per door                     {used / 1e6 / args.doors:10.3f} ms  "
          f"= {share / args.doors:.5f} % of a core")
    print(f"  wake-ups per door per second     {woken / args.doors / args.seconds:10.3f}"
          + ("" if args.seconds >= 60 else "   (window under a minute: the minute tick may "
                                           "fall outside it)"))
    print(f"  memory, PSS summed               {pss / 1024:10.1f} MiB")
    print(f"  memory, RSS summed               {rss / 1024:10.1f} MiB")
    print(f"  all {args.doors} started and at the menu in {ready:.1f} s; "
          f"exit codes {sorted(set(codes))}")
    print(f"reference, blocked in read(): {read_cpu / 1e6:.3f} ms CPU, "
          f"{read_woken / args.seconds:.3f} wake-ups/s; /bin/sleep: {sleep_cpu / 1e6:.3f} ms CPU, "
          f"{sleep_woken / args.seconds:.3f} wake-ups/s")
    print(f"reference, a loop polling without sleeping: "
          f"{loop / (args.seconds * 1e9) * 100:.1f} % of a core")
    return 0 if set(codes) == {0} else 1


if __name__ == "__main__":
    sys.exit(main())
