#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Figures of twister's pictures in xterm (-ti vt340, cells of 6x13,
on a virtual X server): for each --graphics protocol, the bytes per frame and
the frames a second that reach the terminal, from what twister writes (a
relay on a pseudo-terminal of its own logs it) over 6 s. xterm shows sixel;
kitty's and iTerm2's pictures it reads and drops, so their rate is how fast
it gets through the bytes. In half blocks a frame is one write: bursts of
output 3 ms apart or more are counted as frames.

usage: measure_xterm_pictures.py TWISTER [COLSxROWS]   (default 120x40)
"""
import os, struct, subprocess, sys, tempfile, time

TWISTER = os.path.realpath(sys.argv[1])
GEOMETRY = sys.argv[2] if len(sys.argv) > 2 else "120x40"
RELAY = os.path.join(os.path.dirname(os.path.realpath(__file__)), "pty_relay.py")
MARKERS = {"sixel": b"\x1bP0;1;0q", "kitty": b"\x1b_Ga=T", "iterm": b"\x1b]1337;File="}
SECONDS = 6.0


def records(path):
    data = open(path, "rb").read()
    i = 0
    while i + 12 <= len(data):
        t, n = struct.unpack("<dI", data[i:i + 12])
        yield t, data[i + 12:i + 12 + n]
        i += 12 + n


def main():
    work = tempfile.mkdtemp()
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "2560x1600x24",
                             "-nolisten", "tcp"], pass_fds=[write_fd],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    env = dict(os.environ, DISPLAY=":" + os.read(read_fd, 16).decode().strip(),
               TERM="xterm-256color", LC_ALL="C.UTF-8")
    print(f"xterm {GEOMETRY} cells of 6x13")
    print(f"{'protocol':8} {'bytes/frame':>12} {'frames/s':>9} {'MB/s':>6}")
    try:
        for protocol in ["sixel", "kitty", "iterm", "blocks"]:
            log = os.path.join(work, protocol + ".log")
            xterm = subprocess.Popen(
                ["xterm", "-b", "0", "-fn", "fixed", "-geometry", GEOMETRY, "-ti", "vt340",
                 "-xrm", "XTerm*decTerminalID: vt340", "-xrm", "XTerm*numColorRegisters: 256",
                 "-e", sys.executable, RELAY, log, TWISTER, "--display=terminal", "--mute",
                 "--graphics=" + protocol], env=env)
            time.sleep(SECONDS + 1.5)
            xterm.terminate()
            xterm.wait()
            recs = list(records(log))
            # From the first picture on, for SECONDS.
            output = b"".join(d for _, d in recs)
            start = recs[0][0] + 1.0
            window = [(t, d) for t, d in recs if start <= t < start + SECONDS]
            total = sum(len(d) for _, d in window)
            if protocol in MARKERS:
                frames = sum(d.count(MARKERS[protocol]) for _, d in window)
            else:
                frames, last = 0, 0.0
                for t, _ in window:
                    if t - last >= 0.003:
                        frames += 1
                    last = t
            assert output, f"{protocol}: nothing written"
            print(f"{protocol:8} {total / max(frames, 1):12.0f} {frames / SECONDS:9.1f} "
                  f"{total / SECONDS / 1e6:6.2f}")
    finally:
        xvfb.terminate()
        subprocess.run(["rm", "-rf", work])


main()
