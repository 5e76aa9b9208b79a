#!/usr/bin/env python3
"""Screen files sent by the whole door: the shipped .ANS screens, repeated to about a megabyte,
stand in for TAMBLE1.DOC (they place their lines with cursor moves, so no page prompt stops
them); the caller asks for the instructions, and the time from that key until the pause prompt
after the file, the bytes that arrived, and the door's CPU time (all threads, /proc schedstat)
give the rate. The file goes
through door_show_file as every screen does: each byte to the caller through the port layer and
to the local screen through the local ANSI interpreter.

Beside it, the reference: the raw write speed of the same kind of line, the same bytes written
into a socket pair in one call and read out at the other end (the machine's own limit).

usage: bench/door_send.py [--tamble BUILD/game/tamble] [--megabytes 1] [--internal] [--telnet]"""
import argparse
import os
import shutil
import socket
import sys
import threading
import time

from door_run import DEFAULT_TAMBLE, SOURCE, Door, cpu_ns, door_dir


def screen_names():
    return sorted(n for n in os.listdir(os.path.join(SOURCE, "data")) if n.endswith(".ANS"))


def screen_bytes(megabytes, names):
    screens = b""
    for name in names:
        if name.endswith(".ANS"):
            with open(os.path.join(SOURCE, "data", name), "rb") as f:
                screens += f.read().split(b"\x1a")[0]
    return screens * max(1, int(megabytes * 1e6 / len(screens)))


def door_send(args, contents):
    directory = door_dir(args.internal)
    try:
        with open(os.path.join(directory, "TAMBLE1.DOC"), "wb") as f:
            f.write(contents)
        door = Door(args.tamble, directory, telnet=args.telnet, clock_rate=1000)
        if not door.wait_for(b"(y/N): "):
            sys.exit("the door did not reach the instructions question")
        received_before = len(door.output)
        cpu_before = cpu_ns(door.pid)
        started = time.perf_counter()
        door.type(b"y")
        if not door.wait_for(b"] to Continue:", 300):
            sys.exit("the file did not end")
        seconds = time.perf_counter() - started
        cpu = cpu_ns(door.pid) - cpu_before
        sent = len(door.output) - received_before
        door.hang_up()
        code = door.finish()
    finally:
        shutil.rmtree(directory, ignore_errors=True)
    return sent, seconds, cpu, code


def raw_write(contents):
    sender, receiver = socket.socketpair()
    total = [0]

    def drain():
        while True:
            chunk = receiver.recv(1 << 16)
            if not chunk:
                return
            total[0] += len(chunk)

    reader = threading.Thread(target=drain)
    reader.start()
    started = time.perf_counter()
    sender.sendall(contents)
    sender.shutdown(socket.SHUT_WR)
    reader.join()
    return total[0], time.perf_counter() - started


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tamble", default=DEFAULT_TAMBLE)
    parser.add_argument("--megabytes", type=float, default=1.0)
    parser.add_argument("--internal", action="store_true", help="internal UART driver")
    parser.add_argument("--telnet", action="store_true", help="the line speaks telnet")
    parser.add_argument("--each", action="store_true",
                        help="each screen file on its own as well (repeated to the size)")
    args = parser.parse_args()
    line = ("fd,telnet" if args.telnet else "fd") + " (socketpair), " + (
        "internal UART" if args.internal else "FOSSIL")
    print(f"screen files through door_show_file, {line}:")
    codes = []
    for names in [screen_names()] + ([[n] for n in screen_names()] if args.each else []):
        contents = screen_bytes(args.megabytes, names)
        sent, seconds, cpu, code = door_send(args, contents)
        codes.append(code)
        label = "all screens" if len(names) > 1 else names[0]
        print(f"  {label:13} {sent / seconds / 1e6:7.2f} MB/s  {seconds * 1000:7.1f} ms for "
              f"{len(contents) / 1e6:.2f} MB   CPU {cpu / 1e6:7.1f} ms "
              f"({cpu / 1e6 / (sent / 1024):.4f} ms/KB)")
    contents = screen_bytes(args.megabytes, screen_names())
    raw, raw_seconds = raw_write(contents * 20)
    code = max(codes)
    print(f"  raw write     {raw / raw_seconds / 1e6:7.2f} MB/s   (the same bytes into the socket "
          f"pair in one call, {raw / 1e6:.0f} MB)")
    print(f"  a 115200 bps modem carries 0.0115 MB/s; door exit code {code}")
    return 0 if code == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
