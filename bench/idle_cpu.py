#!/usr/bin/env python3
"""CPU used by a door that waits for its caller, beside a loop that polls the same line.

The door runs as a remote call on a socket pair (DORINFO1.DEF, COM1 on fd:N, headless console);
once its output has gone quiet at a prompt, the CPU time it uses over the idle window is read
from /proc. Then the same is measured for a loop that polls the same socket without sleeping.
Finally the caller hangs up, and the door must end with exit code 0.

With --local the door runs a local logon on an absent terminal instead (standard input at end of
file, so the console is headless and no line is open) and is given a few seconds to reach its
first prompt. With --tmux it runs a local logon with the console in a private tmux pane and idles
at the main menu, the status line ticking.

usage: bench/idle_cpu.py [--tamble BUILD/game/tamble] [--seconds 10] [--keys TEXT] [--internal]
                         [--local | --tmux]
"""
import argparse
import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import time

from door_run import polling_loop

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """CPU time of a process and its threads: nanoseconds from schedstat where the kernel has
    it, else clock ticks from stat."""
    try:
        total = 0
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
                total += int(stat.read().split()[0])
        return total / 1e9
    except (OSError, ValueError, IndexError):
        pass
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15; fields[0] here is field 3.
    return (int(fields[11]) + int(fields[12])) / TICKS


def drain(sock, quiet_seconds, limit_seconds):
    """Reads the door's output until it has been quiet for a while; returns all of it."""
    output = b""
    deadline = time.monotonic() + limit_seconds
    while time.monotonic() < deadline:
        ready, _, _ = select.select([sock], [], [], quiet_seconds)
        if not ready:
            return output
        chunk = sock.recv(65536)
        if not chunk:
            return output
        output += chunk
    return output


def door_dir(internal):
    directory = tempfile.mkdtemp(prefix="tamble-idle-")
    for name in os.listdir(os.path.join(SOURCE, "data")):
        shutil.copy(os.path.join(SOURCE, "data", name), directory)
    with open(os.path.join(directory, "TAMBLE.CTL"), "ab") as ctl:
        ctl.write(b"\r\nBBSTYPE RBBS\r\n" + (b"INTERNAL\r\n" if internal else b""))
    lines = ["The Bench BBS", "JORVA", "MELKE", "COM1", "19200 BAUD,N,8,1", " 0", "IDLE",
             "CALLER", "NOWHERE", "2", "100", "60"]
    with open(os.path.join(directory, "DORINFO1.DEF"), "wb") as drop:
        drop.write("\r\n".join(lines).encode() + b"\r\n")
    return directory


def measure_local_door(args):
    directory = door_dir(args.internal)
    env = dict(os.environ, TAMBLE_CONSOLE="auto")
    door = subprocess.Popen([os.path.abspath(args.tamble), "/L"], cwd=directory, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        time.sleep(3)
        if door.poll() is not None:
            sys.exit(f"the door ended before going idle (exit code {door.returncode})")
        before = cpu_seconds(door.pid)
        time.sleep(args.seconds)
        used = cpu_seconds(door.pid) - before
        door.terminate()
        code = door.wait(timeout=30)
    finally:
        if door.poll() is None:
            door.kill()
            door.wait()
        shutil.rmtree(directory, ignore_errors=True)
    return used, code


def tmux(server, *arguments):
    return subprocess.run(["tmux", "-L", server, "-f", "/dev/null", *arguments],
                          capture_output=True, text=True).stdout


def measure_tmux_door(args):
    directory = door_dir(args.internal)
    server = f"tamble-idle-{os.getpid()}"
    pid_file = os.path.join(directory, "door.pid")
    command = (f"cd '{directory}' && sh -c 'echo $$ > door.pid; "
               f"exec env TAMBLE_CONSOLE=auto {os.path.abspath(args.tamble)} /L'")
    tmux(server, "new-session", "-d", "-x", "80", "-y", "25", command)
    try:
        time.sleep(2)
        tmux(server, "send-keys", "Enter")
        time.sleep(2)
        tmux(server, "send-keys", "n")
        time.sleep(2)
        if "uit:" not in tmux(server, "capture-pane", "-p"):
            sys.exit("the door did not reach its main menu:\n" + tmux(server, "capture-pane", "-p"))
        with open(pid_file) as f:
            pid = int(f.read())
        before = cpu_seconds(pid)
        time.sleep(args.seconds)
        used = cpu_seconds(pid) - before
        # Closing the terminal hangs up on the door, which must then end.
        tmux(server, "kill-server")
        deadline = time.monotonic() + 10
        while os.path.exists(f"/proc/{pid}") and time.monotonic() < deadline:
            time.sleep(0.05)
        code = 0 if not os.path.exists(f"/proc/{pid}") else 1
    finally:
        tmux(server, "kill-server")
        shutil.rmtree(directory, ignore_errors=True)
    return used, code


def measure_door(args):
    if args.local:
        return measure_local_door(args)
    if args.tmux:
        return measure_tmux_door(args)
    directory = door_dir(args.internal)
    caller, line = socket.socketpair()
    env = dict(os.environ, TAMBLE_COM1=f"fd:{line.fileno()}", TAMBLE_CONSOLE="off")
    door = subprocess.Popen([os.path.abspath(args.tamble), "/N1"], cwd=directory, env=env,
                            pass_fds=[line.fileno()], stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    line.close()
    try:
        drain(caller, 2.0, 30.0)
        if args.keys:
            caller.sendall(args.keys.encode("latin-1").decode("unicode_escape").encode("latin-1"))
            drain(caller, 2.0, 30.0)
        if door.poll() is not None:
            sys.exit(f"the door ended before going idle (exit code {door.returncode})")
        before = cpu_seconds(door.pid)
        time.sleep(args.seconds)
        used = cpu_seconds(door.pid) - before
        caller.close()  # the caller hangs up
        code = door.wait(timeout=30)
    finally:
        if door.poll() is None:
            door.kill()
            door.wait()
        shutil.rmtree(directory, ignore_errors=True)
    return used, code


def measure_polling_loop(seconds):
    return polling_loop(seconds) / 1e9


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tamble", default=os.path.join(SOURCE, "build/release/game/tamble"))
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--keys", default="n",
                        help="caller keys before idling (\\r for Enter); n answers the "
                             "instructions question, so the door idles at the main menu")
    parser.add_argument("--internal", action="store_true", help="internal UART driver")
    parser.add_argument("--local", action="store_true", help="local logon, no line")
    parser.add_argument("--tmux", action="store_true", help="local logon, console in tmux")
    args = parser.parse_args()
    door_cpu, code = measure_door(args)
    loop_cpu = measure_polling_loop(args.seconds)
    driver = ("local, headless" if args.local else "local, in tmux" if args.tmux else
              "internal UART" if args.internal else "FOSSIL")
    rows = [("idle window", f"{args.seconds:.0f} s"),
            (f"door waiting ({driver})", f"{door_cpu:.4f} CPU s"),
            ("polling loop, no sleep", f"{loop_cpu:.4f} CPU s"),
            ("door ended (0) at the end" if args.tmux else "door exit code at the end", str(code))]
    for label, value in rows:
        print(f"{label:32} {value}")
    return 0 if code == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
