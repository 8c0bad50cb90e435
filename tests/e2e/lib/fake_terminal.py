#!/usr/bin/env python3
"""A terminal played by the test: runs a program on a pty of a chosen size (cells and pixels),
answers its questions as told, sends bytes as input once it is up, then q (again every half
second until it ends; with --no-q it waits for the end), and reports what it saw. For sizes and answers that no real terminal gives.

  fake_terminal.py [options] -- PROGRAM ARGS...

The program is up when its terminal log (VEXO_TERMINAL_LOG, --log) says how it shows the
screen. Output on stdout, one "key value" a line:
  up 0|1         the log told how the screen is shown
  exited 0|1     the program ended within --wait seconds of the first q
  status N       its exit status (or -signal)
  most_row N     the largest row a cursor position sequence named
"""
import argparse
import fcntl
import os
import pty
import re
import select
import signal
import struct
import sys
import termios
import time

DA_QUERY = b"\x1b[c"
CUP = re.compile(rb"\x1b\[(\d+);(\d+)H")


def parse():
    p = argparse.ArgumentParser()
    p.add_argument("--cells", default="80x25", help="COLSxROWS of the pty")
    p.add_argument("--pixels", default="0x0", help="WIDTHxHEIGHT of the pty")
    p.add_argument("--answer14", default="", help="the answer to CSI 14 t, as bytes after CSI")
    p.add_argument("--answer16", default="", help="the answer to CSI 16 t, as bytes after CSI")
    p.add_argument("--sixelsizes", default="", help="the answers to the largest sixel picture "
                   "and where they go now (XTSMGRAPHICS), as bytes (Python escapes)")
    p.add_argument("--attributes", default="?62;4c", help="the device attributes, after CSI")
    p.add_argument("--late", default="", help="bytes sent as input once the program is up "
                   "(Python escapes)")
    p.add_argument("--with-answer", default="", help="bytes sent in the same write as the "
                   "first answer, as keys typed before the terminal answered (Python escapes)")
    p.add_argument("--no-q", action="store_true", help="no q: the program ends by itself")
    p.add_argument("--log", required=True)
    p.add_argument("--wait", type=float, default=15.0)
    p.add_argument("program", nargs="+")
    return p.parse_args()


def unescape(text):
    return text.encode().decode("unicode_escape").encode("latin-1")


def size(text):
    a, b = text.split("x")
    return int(a), int(b)


class Screen:
    """What the program wrote, looked at as it comes: the questions to answer and the rows."""

    def __init__(self, fd, args):
        self.fd = fd
        self.args = args
        self.tail = b""
        self.asked = 0
        self.most_row = 0

    def answer(self):
        # Each answer in the order a terminal gives them; the first device attributes query
        # is preceded by the size questions.
        out = b""
        if self.asked == 0:
            if self.args.sixelsizes:
                out += self.args.sixelsizes.encode().decode("unicode_escape").encode("latin-1")
            if self.args.answer14:
                out += b"\x1b[" + self.args.answer14.encode()
            if self.args.answer16:
                out += b"\x1b[" + self.args.answer16.encode()
        out += b"\x1b[" + self.args.attributes.encode()
        if self.asked == 0 and self.args.with_answer:
            out += unescape(self.args.with_answer)
        self.asked += 1
        os.write(self.fd, out)

    def take(self, data):
        text = self.tail + data
        start = 0
        while True:
            i = text.find(DA_QUERY, start)
            if i < 0:
                break
            self.answer()
            start = i + len(DA_QUERY)
        for m in CUP.finditer(text):
            self.most_row = max(self.most_row, int(m.group(1)))
        # Enough of the end to find a sequence cut by the read.
        self.tail = text[max(start, len(text) - 24):]


def pump(screen, fd, seconds, until=None):
    """Reads and answers until `until` holds or the time is up; after the pty's end (the program
    gone or going), only looks at `until`."""
    end = time.monotonic() + seconds
    open_ = True
    while time.monotonic() < end:
        if until and until():
            return True
        if not open_:
            time.sleep(0.05)
            continue
        r, _, _ = select.select([fd], [], [], 0.05)
        if not r:
            continue
        try:
            data = os.read(fd, 1 << 16)
        except OSError:
            data = b""
        if not data:
            open_ = False
            continue
        screen.take(data)
    return bool(until and until())


def main():
    args = parse()
    cols, rows = size(args.cells)
    width, height = size(args.pixels)
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, width, height))
        os.execvp(args.program[0], args.program)
    screen = Screen(fd, args)

    def shown():
        try:
            with open(args.log, "rb") as f:
                return b" shows " in f.read()
        except OSError:
            return False

    up = pump(screen, fd, args.wait, shown)
    print("up", int(up))
    if args.late:
        os.write(fd, unescape(args.late))
        pump(screen, fd, 1.0)
    status = None
    # q until the program ends: one typed while it still fades in is thrown away as a held key
    # would be.
    last_q = 0.0

    def ended():
        nonlocal status, last_q
        done, st = os.waitpid(pid, os.WNOHANG)
        if done:
            status = os.waitstatus_to_exitcode(st)
            return True
        if not args.no_q and time.monotonic() - last_q >= 0.5:
            last_q = time.monotonic()
            try:
                os.write(fd, b"q")
            except OSError:
                pass
        return False

    exited = pump(screen, fd, args.wait, ended)
    if not exited:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    print("exited", int(exited))
    print("status", status if status is not None else "none")
    print("most_row", screen.most_row)
    return 0


if __name__ == "__main__":
    sys.exit(main())
