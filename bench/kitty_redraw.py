#!/usr/bin/env python3
"""What kitty itself costs to redraw its window, whatever a program sends: run inside kitty, it
shows a picture of 1440 x 800 pixels (vexo's at scale 2) through the kitty graphics protocol,
then changes the screen RATE times a second in one way (bench/picture_terminals.sh measures
kitty's CPU meanwhile). Nothing here needs decoding beyond a few bytes, so what kitty spends is
its redraw alone: the floor under any picture a viewer could send.
  kitty_redraw.py MODE RATE
MODE: cell     one cell's colour, no picture on the screen (a program in cells)
      still    one cell's colour beside a still picture
      edit     a 64 x 32 pixel edit of the picture (the pulse's letter sent alone)
      move     the picture's shown part moved down a line (a taller picture scrolled)
      new      a new picture of one colour"""
import base64
import os
import struct
import sys
import time
import zlib

WIDTH, HEIGHT = 1440, 800


def png(width, height, rgb):
    rows = b"".join(b"\x00" + rgb * width for _ in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def command(keys, data=b""):
    text = base64.b64encode(data)
    out = b""
    at = 0
    while True:
        last = at + 4096 >= len(text)
        out += (b"\x1b_G" + (keys.encode() + b"," if at == 0 else b"") +
                (b"m=0;" if last else b"m=1;") + text[at:at + 4096] + b"\x1b\\")
        at += 4096
        if last:
            return out


def main():
    mode, rate = sys.argv[1], float(sys.argv[2])
    out = sys.stdout.buffer
    out.write(b"\x1b[?25l\x1b[2J\x1b[H")
    picture = "a=T,i=1,p=1,f=100,q=2,C=1"
    if mode != "cell":
        # Twice the height shown, for the move.
        out.write(command(picture, png(WIDTH, 2 * HEIGHT if mode == "move" else HEIGHT,
                                       bytes((20, 20, 160)))))
        if mode == "move":
            out.write(command("a=p,i=1,p=1,q=2,C=1,y=0,h=%d" % HEIGHT))
    out.flush()
    levels = [100 + n * 15 for n in range(8)]
    edits = [png(64, 32, bytes((v, v, 0))) for v in levels]
    pictures = [png(WIDTH, HEIGHT, bytes((v, 20, 160))) for v in levels] if mode == "new" else []
    step = 0
    start = time.monotonic()
    while True:
        step += 1
        level = levels[step % 8]
        if mode in ("cell", "still"):
            out.write(b"\x1b[40;1H\x1b[38;2;%d;%d;0mX" % (level, level))
        elif mode == "edit":
            out.write(command("a=f,r=1,i=1,x=0,y=768,f=100,q=2",
                              edits[step % 8]))
        elif mode == "move":
            out.write(b"\x1b[H" + command("a=p,i=1,p=1,q=2,C=1,y=%d,h=%d" %
                                          (step % HEIGHT, HEIGHT)))
        elif mode == "new":
            out.write(b"\x1b[H" + command(picture, pictures[step % 8]))
        out.flush()
        time.sleep(max(0.0, start + step / rate - time.monotonic()))


if __name__ == "__main__":
    main()
