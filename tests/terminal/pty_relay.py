#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs a command on a pseudo-terminal of its own between it and this
terminal (same size, pixels included), passing bytes both ways, and writes
what the command wrote to LOG as records of (time, length) and the bytes.
Exits with the command's status (128 + signal when a signal ended it).

usage: pty_relay.py LOG COMMAND...
"""
import fcntl, os, pty, select, signal, struct, sys, termios, time, tty

log_path, argv = sys.argv[1], sys.argv[2:]
size = fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8)
pid, master = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, size)
    os.execvp(argv[0], argv)
saved = termios.tcgetattr(0)
tty.setraw(0)
log = open(log_path, "wb", buffering=0)
try:
    while True:
        ready, _, _ = select.select([0, master], [], [])
        if master in ready:
            try:
                data = os.read(master, 1 << 16)
            except OSError:
                break
            if not data:
                break
            log.write(struct.pack("<dI", time.time(), len(data)) + data)
            os.write(1, data)
        if 0 in ready:
            os.write(master, os.read(0, 4096))
finally:
    termios.tcsetattr(0, termios.TCSADRAIN, saved)
    log.close()
_, status = os.waitpid(pid, 0)
sys.exit(os.waitstatus_to_exitcode(status) if os.waitstatus_to_exitcode(status) >= 0
         else 128 - os.waitstatus_to_exitcode(status))
