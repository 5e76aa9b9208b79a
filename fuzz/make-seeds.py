#!/usr/bin/env python3
"""Writes the fuzz targets' seed inputs into fuzz/corpus/<target>/ from the shipped data files
and the test fixtures, plus a few hand-made inputs for the decoders. Run it again after a fixture
changes: python3 fuzz/make-seeds.py"""
import hashlib
import hmac
import os
import subprocess

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(SOURCE, "fuzz", "corpus")


def crlf(*lines):
    return b"".join(line.encode("latin-1") + b"\r\n" for line in lines)


def seed(target, name, data):
    directory = os.path.join(CORPUS, target)
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, name), "wb") as out:
        out.write(data)


def data_file(name):
    with open(os.path.join(SOURCE, "data", name), "rb") as f:
        return f.read()


def fixture(path):
    """A fixture from the tree, or from main when this checkout does not hold it yet."""
    full = os.path.join(SOURCE, path)
    if os.path.exists(full):
        with open(full, "rb") as f:
            return f.read()
    try:
        return subprocess.run(["git", "-C", SOURCE, "show", "main:" + path], check=True,
                              capture_output=True).stdout
    except subprocess.CalledProcessError:
        return None


# The game files: the shipped settings, each file's default and a played one, and the number
# forms the reader accepts and refuses.
seed("game_files_fuzzer", "settings", data_file("TAMBLE.CFG"))
seed("game_files_fuzzer", "settings-odd-numbers",
     crlf("  +500 dollars", "", "$1F", "-3", "99999", "\t7", "1 2", "$7FFFFFFF"))
seed("game_files_fuzzer", "settings-malformed", crlf("500", "3x", "100"))
seed("game_files_fuzzer", "month", crlf("3"))
seed("game_files_fuzzer", "players-default", crlf(*([" ", "0", "0", "0"] * 300)))
seed("game_files_fuzzer", "players-played",
     crlf("Zed Quist", "1", "2", "1", "John Smith", "5", "6", "2", "alice Brown", "0", "1", "1",
          *([" ", "0", "0", "0"] * 297)))
seed("game_files_fuzzer", "top-ten", crlf("Ann Lee", "2000", "Bob Stone", "700",
                                          *(["No One", "0"] * 8)))
seed("game_files_fuzzer", "winners", crlf("Old Timer", "1000000000", "1-5-2026",
                                          *(["No One", "0", " N/A"] * 9)))
seed("game_files_fuzzer", "short-with-eof-mark", crlf("Ann Lee", "20") + b"\x1a" + crlf("9"))

# The league's files, each signed as a member or the hub signs it, with the target's key.
def league_signed(body):
    return body + b"MAC " + hmac.new(b"fuzz-seed-key-0123456789", body,
                                     hashlib.sha256).hexdigest().encode() + b"\n"


seed("league_file_fuzzer", "packet", league_signed(
     b"TAMBLE-LEAGUE-PACKET 1\nLEAGUE TambleNet\nBOARD 21:1/101\nNAME First Board\n"
     b"MONTH 2026-03\nSEQUENCE 5\nTOP 900 Ann\nTOP 800 Bob\nBUSTER 1000000200 3-1-2026 Rich\nEND\n"))
seed("league_file_fuzzer", "table", league_signed(
     b"TAMBLE-LEAGUE-TABLE 1\nLEAGUE TambleNet\nHUB 21:1/100\nMONTH 2026-03\nSEQUENCE 7\n"
     b"BOARD 21:1/101 5 900 2 1 First Board\nBOARD 21:1/102.3 0 0 0 0 Point Board\n"
     b"TOP 21:1/101 900 Ann\nTOP 21:1/101 800 Bob\nEND\n"))
# The control file: the shipped one and one line of every keyword.
seed("control_file_fuzzer", "shipped", data_file("TAMBLE.CTL"))
seed("control_file_fuzzer", "every-keyword",
     crlf("QUIET", "FORCECOM 2", "COLOR", "MONO", "SYSOPFIRST  Jorva ", "SYSOPLAST Melke",
          "BBSNAME The Test BBS", "BBSTYPE doorsys", "STATUS off", "MAXTIME 45", "INTERNAL",
          "STATFORE 15", "STATBACK 1", "COLOR1", "43LINE", "COMPORT 1", "SOUNDBLASTER",
          "SBINT 5", "SBADDR $220", ";MONO", "SOMETHING else here"))
seed("control_file_fuzzer", "bad-status", crlf("STATUS maybe"))

# The drop files: the first byte picks the reader, in the target's order.
DROP_FILES = ["DORINFO1.DEF", "pcb12/PCBOARD.SYS", "pcb14/PCBOARD.SYS", "CHAIN.TXT", "INFO.BBS",
              "CALLINFO.BBS", "DOOR.SYS", "SFDOORS.DAT", "JUMPER.DAT", "DOOR32.SYS"]
for index, name in enumerate(DROP_FILES):
    contents = fixture("tests/fixtures/dropfiles/" + name)
    if contents is not None:
        seed("drop_file_fuzzer", name.replace("/", "-"), bytes([index]) + contents)
        seed("drop_file_fuzzer", name.replace("/", "-") + "-color1", bytes([index | 0x80]) + contents)

# The drop files a real host wrote, with their mixed line ends, for the readers that take them.
WWIV_FILES = {"dorinfo1.def": 0, "pcboard.sys": 2, "chain.txt": 3, "callinfo.bbs": 5,
              "door.sys": 6, "door32.sys": 9}
for name, index in WWIV_FILES.items():
    contents = fixture("tests/fixtures/hosts/wwiv-5.9/" + name)
    if contents is not None:
        seed("drop_file_fuzzer", "wwiv-5.9-" + name, bytes([index]) + contents)

# Screen files through the local interpreter, in pieces of 1 to 16 bytes.
for name in sorted(os.listdir(os.path.join(SOURCE, "data"))):
    if name.endswith(".ANS") or name.endswith(".DOC"):
        seed("ansi_write_fuzzer", name, bytes([len(name) % 16]) + data_file(name))
seed("ansi_write_fuzzer", "sequences",
     b"\x00\x1b[2J\x1b[1;31;44mred\x1b[0m\x1b[10;5H\x1b[s\x1b[u\x1b[K\x1b[5A\x1b[3C\x1b[MFT120L8CDE\x0e"
     b"\x1b[=7h\x1b[?25l\x0c")

# Music strings.
seed("ansi_play_fuzzer", "scale", b"T120 L8 O3 C D E F G A B > C")
seed("ansi_play_fuzzer", "every-command", b"MB MF MS MN ML T255 L64 O6 C#D+E-F16 P4 N37 < > . ..")

# The caller's keys: the first byte picks key and line reads.
seed("key_input_fuzzer", "a-session", b"\x00n\rp100\rH\rL\r50\rHq")
seed("key_input_fuzzer", "lines", b"\xffJohn\r100;200;300\r\x08\x08\x08abc\r" + b"x" * 300 + b"\r")
seed("key_input_fuzzer", "arrows", b"\x0f\x1b[A\x1b[B\x1b[C\x1b[D\x1b[1~\x1b[Z\x1bx\x1b\x1b[")
seed("key_input_fuzzer", "controls", b"\x55\x00\x01\x0e\x03\x08\x7f\r\n\t\x1a")

# Telnet from a caller: the first byte also picks where the input is split.
IAC, SB, SE, WILL, WONT, DO, DONT = 255, 250, 240, 251, 252, 253, 254
seed("telnet_decoder_fuzzer", "negotiation",
     bytes([7, IAC, WILL, 1, IAC, DO, 3, IAC, DONT, 34, IAC, WONT, 24]) + b"hello\r\n")
seed("telnet_decoder_fuzzer", "subnegotiation",
     bytes([3, IAC, SB, 31, 0, 80, 0, 24, IAC, SE]) + b"P\r\x00" + bytes([IAC, IAC]) + b"x")

seed("telnet_decoder_fuzzer", "terminal-type",
     bytes([5, IAC, WILL, 24, IAC, SB, 24, 0]) + b"xterm-256color" + bytes([IAC, SE]) + b"y")

# Keys of today's terminals, and the probe's answers among them.
seed("caller_input_fuzzer", "keys",
     b"\x09" + b"25\x7f0\r\n\x1b[A\x1bOB\x1b[1;5C\x1b[15~\x1b[[A\x1bx\r\x00\x1b[12;40R\x1b")
seed("caller_input_fuzzer", "probe-answers", b"\x04\x1b[5;1Ry\x1b[5;2R\x1b[A")

# The door's bytes through the profiles: a screen file and the door's own sequences.
seed("profile_encoder_fuzzer", "title", data_file("TBLOGO.ANS"))
seed("profile_encoder_fuzzer", "sequences",
     b"\x0c\x1b[1;33m\xc9\xcd\xbb\x1b[10;5f\x1b[MFT120L8CDE\x0e\x03\x1b[K\xff")

# The UART: each step is an action (bits 3-5) and a register (bits 0-2), some with a value.
def out(register, value):
    return bytes([0 << 3 | register, value])


def inp(register):
    return bytes([1 << 3 | register])


SERVICE, ACK, WRITE_OUT = bytes([2 << 3]), bytes([4 << 3]), bytes([5 << 3])


def caller_sends(text):
    return b"".join(bytes([3 << 3, c]) for c in text)


DRIVER_OPEN = (out(3, 0x80) + out(0, 0x06) + out(1, 0x00) + out(3, 0x03) + out(4, 0x0B)
               + bytes([6 << 3, 0xE7]) + out(1, 0x03) + inp(2) + inp(5) + inp(6))
seed("uart_registers_fuzzer", "driver-open", DRIVER_OPEN)
seed("uart_registers_fuzzer", "send-and-receive",
     DRIVER_OPEN + b"".join(out(0, c) + SERVICE + ACK + inp(2) + WRITE_OUT for c in b"Hello")
     + caller_sends(b"H\r") + SERVICE + ACK + inp(2) + inp(5) + inp(0) + SERVICE + inp(0))
seed("uart_registers_fuzzer", "loopback-and-hang-up",
     DRIVER_OPEN + out(4, 0x1F) + out(0, 0x41) + SERVICE + inp(5) + inp(0) + inp(6)
     + bytes([7 << 3, 0xFF]) + SERVICE + inp(6) + inp(2))
