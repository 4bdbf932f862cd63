#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Figures of the terminal host, measured on a real pseudo-terminal of 80x25:
bytes written for one move in the contents menu, for one page turn of an article and for one twister frame (each
write of the program to the terminal traced with strace), and the CPU time the
contents menu takes while it waits for a key for 10 s (and the twister's,
under the tracing).

usage: measure_terminal.py MAGVIEW TWISTER ISSUE_DIR
"""
import fcntl, os, pty, re, struct, subprocess, sys, tempfile, termios, threading, time

MAGVIEW, TWISTER, ISSUE = sys.argv[1:4]
MODES = [("true colour", {"TERM": "xterm-256color", "COLORTERM": "truecolor"}),
         ("256 colours", {"TERM": "xterm-256color"}),
         ("16 colours", {"TERM": "xterm"})]


class Run:
    """A program under strace on its own pty; a thread keeps reading it."""

    def __init__(self, argv, env):
        self.log = tempfile.NamedTemporaryFile(suffix=".strace", delete=False).name
        full_env = {"PATH": os.environ["PATH"], "LC_ALL": "C.UTF-8", **env}
        argv = ["strace", "-f", "-ttt", "-s", "0", "-e", "trace=write", "-o", self.log] + argv
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.execvpe(argv[0], argv, full_env)
        self.output = bytearray()
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            with self.lock:
                self.output += data

    def wait_for(self, text, seconds=40):
        deadline = time.time() + seconds
        while time.time() < deadline:
            with self.lock:
                if text.encode() in self.output:
                    return
            time.sleep(0.05)
        raise SystemExit(f"no {text!r} on the screen")

    def type(self, data):
        os.write(self.master, data.encode())

    def program_pid(self):
        # The traced program: strace's child.
        out = subprocess.run(["pgrep", "-P", str(self.pid)], capture_output=True, text=True).stdout
        return int(out.split()[0])

    def writes(self, since, until):
        """Sizes of the writes to the terminal (fd 1) between two moments."""
        sizes = []
        for line in open(self.log):
            m = re.match(r"\d+\s+([\d.]+) write\(1, .*\) = (\d+)", line)
            if m and since <= float(m.group(1)) < until:
                sizes.append(int(m.group(2)))
        return sizes

    def end(self):
        try:
            os.waitpid(self.pid, 0)
        except ChildProcessError:
            pass
        os.unlink(self.log)


def cpu_seconds(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as f:
            total += int(f.read().split()[0])
    return total / 1e9


def switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/status") as f:
            for line in f:
                if "ctxt_switches" in line:
                    total += int(line.split()[1])
    return total


def measure_magview(name, env):
    run = Run([MAGVIEW, "-C", ISSUE, "--mute"], env)
    run.wait_for("SUMARIO")
    time.sleep(1.0)
    pid = run.program_pid()
    cpu0, sw0, t0 = cpu_seconds(pid), switches(pid), time.time()
    time.sleep(10.0)
    cpu1, sw1, t1 = cpu_seconds(pid), switches(pid), time.time()
    menu_writes = run.writes(t0, t1)
    moves = []
    for key in ("\x1b[B", "\x1b[B", "\x1b[A"):  # ends on the second title
        start = time.time()
        run.type(key)
        time.sleep(0.5)
        moves.append(sum(run.writes(start, time.time())))
    run.type("\r")
    run.wait_for("Quiroga")
    time.sleep(0.5)
    turns = []
    for key, page in (("\x1b[C", "2/4"), ("\x1b[C", "3/4"), ("\x1b[D", "2/4")):
        start = time.time()
        run.type(key)
        time.sleep(0.7)
        turns.append(sum(run.writes(start, time.time())))
    run.type("\x1b")
    time.sleep(0.5)
    run.type("\x1b")
    run.end()
    print(f"magview, {name}: menu idle 10 s: {cpu1 - cpu0:.4f} s CPU, "
          f"{sw1 - sw0} context switches, {len(menu_writes)} writes; "
          f"menu moves: {moves} bytes; page turns: {turns} bytes")


def measure_twister(name, env):
    run = Run([TWISTER, "--mute"], env)
    time.sleep(2.0)
    pid = run.program_pid()
    results = []
    for stage in (1, 2, 3):
        t0, cpu0 = time.time(), cpu_seconds(pid)
        time.sleep(3.0)
        t1, cpu1 = time.time(), cpu_seconds(pid)
        sizes = run.writes(t0, t1)
        results.append((stage, len(sizes) / (t1 - t0), sum(sizes) / max(len(sizes), 1),
                        max(sizes or [0]), (cpu1 - cpu0) / (t1 - t0)))
        run.type(" ")
        time.sleep(1.0)
    run.end()
    for stage, rate, mean, largest, cpu in results:
        print(f"twister, {name}, stage {stage}: {rate:.1f} frames/s, "
              f"{mean:.0f} bytes a frame on average, {largest} at most, "
              f"{100 * cpu:.0f}% of a CPU (traced)")


for name, env in MODES:
    measure_magview(name, env)
for name, env in MODES:
    measure_twister(name, env)
