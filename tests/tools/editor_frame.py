#!/usr/bin/env python3
"""The editor's first frame from a real run, and what a terminal makes of it.

  editor_frame.py capture BINARY BOARD_DIR OUT_FILE [KEYS]
      Runs `BINARY /E` in BOARD_DIR on a pseudo-terminal of 80 x 25 with the
      environment as given, types KEYS (hexadecimal bytes; default 1b, Esc)
      once the editor has started drawing, and writes the bytes it sent up to
      where it gave the terminal back: with Esc alone, the first frame,
      exactly as a terminal receives it.

  editor_frame.py render CHARSET FRAME_FILE
      Feeds the frame to pyte, a VT emulator, as a UTF-8 terminal or as a
      PC-ANSI one (CHARSET cp437: every byte is a CP437 character) and prints
      the 25 x 80 cells, one row a line, each cell as
      "codepoint-in-hex,foreground,background,bold".
"""
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time

# What the editor sends when it gives the terminal back.
LEAVE = b"\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l"
DEADLINE_SECONDS = 20  # generous for sanitizer builds; the run ends well before


def capture(binary, board, out_file, keys="1b"):
    pid, master = pty.fork()
    if pid == 0:
        try:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.chdir(board)
            os.execv(binary, [binary, "/E"])
        finally:
            os._exit(127)
    output = b""
    typed = False
    deadline = time.monotonic() + DEADLINE_SECONDS
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.1)
        if not ready:
            continue
        try:
            chunk = os.read(master, 65536)
        except OSError:  # the child has gone and closed its side
            break
        if not chunk:
            break
        output += chunk
        if not typed:
            # The first frame is written whole before a key is read.
            os.write(master, bytes.fromhex(keys))
            typed = True
    else:
        os.kill(pid, 9)
    _, status = os.waitpid(pid, 0)
    os.close(master)
    end = output.find(LEAVE)
    if end < 0 or os.waitstatus_to_exitcode(status) != 0:
        sys.exit("no complete editor session: status %d, %d bytes" % (status, len(output)))
    with open(out_file, "wb") as out:
        out.write(output[:end])


def render(charset, frame_file):
    import pyte

    with open(frame_file, "rb") as frame:
        data = frame.read()
    screen = pyte.Screen(80, 25)
    pyte.Stream(screen).feed(data.decode("cp437" if charset == "cp437" else "utf-8"))
    for y in range(25):
        row = screen.buffer[y]
        print(" ".join("%x,%s,%s,%d" % (ord(row[x].data), row[x].fg, row[x].bg, row[x].bold)
                       for x in range(80)))


if __name__ == "__main__":
    if len(sys.argv) in (5, 6) and sys.argv[1] == "capture":
        capture(*sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == "render":
        render(*sys.argv[2:])
    else:
        sys.exit(__doc__)
