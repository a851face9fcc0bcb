#!/usr/bin/env python3
"""Measures the built door with a remote caller on a pseudo-terminal line
(the sixth configuration line names the door's end of a pty pair, the
script plays the caller on the other end; the local screen is headless):

  1. write() calls on the line for one full board and for one whole round
     (under strace; target: a handful per screen), and the writes of the
     dice's frames: their bytes against the 24 bytes a frame's 100 ms
     carries at 2400 bps;
  2. the CPU time the door uses while the caller sits idle for 10 seconds at
     the main menu (target: under 10 ms);
  3. the time from a caller's key to the first byte of its echo, over many
     keys (target: under 1 ms at the median);
  4. how often the door wakes while the caller sits idle a minute at the
     main menu, on the pty line and on standard I/O (a pty handed over as a
     Linux board does): the door sleeps until its next watchdog is due
     (target: at most 2 a minute; a modem's DCD, which nothing can wait on,
     is looked at once a second and cannot be measured on a pty);
  5. the same on standard I/O while zembrit-sysop watches the node from a
     terminal of its own: the seat is served in the waits the door makes
     anyway (target: at most 2 a minute, as with nobody watching).

Usage: bench/measure_line.py [BUILD_DIR]   (default: build)"""

import fcntl
import os
import re
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

from measure_tty import cpu_seconds, idle_growth, make_controlling_terminal, voluntary_switches

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
CSI = re.compile(rb"\x1b\[[0-9;]*[A-Za-z]")

DROP = ["COM1:", "38400", "8", "1", "Y", "Y", "Y", "Y", "Y", "Bench Caller", "Nowhere", "555-0100", "", "",
        "30", "", "", "", "60", "GR"]


def install(work, line):
    os.makedirs(os.path.join(work, "drop"), exist_ok=True)
    with open(os.path.join(work, "zembrit.cfg"), "w", newline="") as f:
        f.write("GAP\r\ndrop/\r\nBench Board\r\nSysop\r\n0\r\n%s\r\n" % line)
    with open(os.path.join(work, "drop", "door.sys"), "w", newline="") as f:
        f.write("".join(l + "\r\n" for l in DROP))


class Caller:
    """The caller's end of the line: the master of a pty pair. The door's end
    is named by the configuration, or with stdio is the door's standard
    input and output and its controlling terminal, as a Linux board has it."""

    def __init__(self, binary, work, wrap=(), stdio=False):
        self.master, slave = os.openpty()
        self.path = os.ttyname(slave)
        os.set_inheritable(self.master, False)
        install(work, "STDIO" if stdio else self.path)
        self.shown = b""
        door_io = dict(stdin=slave, stdout=slave, preexec_fn=make_controlling_terminal) if stdio else \
            dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        self.process = subprocess.Popen(list(wrap) + [binary, "zembrit.cfg"], cwd=work, stderr=subprocess.DEVNULL,
                                        close_fds=True, **door_io)
        os.close(slave)

    def read_for(self, seconds):
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                return
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            self.shown += data

    def text(self):
        return CSI.sub(b"", self.shown)

    def wait_for(self, texts, seconds=30):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            for i, t in enumerate(texts):
                if t in self.text():
                    return i
            self.read_for(0.05)
        sys.exit("measure_line: the door never showed %r; it showed: %r" % (texts, self.text()[-300:]))

    def quiet(self, seconds):
        while True:
            before = len(self.shown)
            self.read_for(seconds)
            if len(self.shown) == before:
                return

    def type(self, keys):
        os.write(self.master, keys)

    def finish(self):
        # The board ends the visit (a hang-up while the door waits for a key
        # would only end it at the three-minute watchdog).
        os.kill(self.door_pid(), signal.SIGTERM)
        self.read_for(0.5)
        os.close(self.master)
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

    def door_pid(self):
        """The door itself, also when strace runs it."""
        try:
            with open("/proc/%d/task/%d/children" % (self.process.pid, self.process.pid)) as f:
                children = f.read().split()
        except OSError:
            children = []
        return int(children[0]) if children else self.process.pid

    def to_main_menu(self):
        self.wait_for([b"v1.1"])
        self.quiet(0.3)
        self.type(b" ")
        self.wait_for([b"Play Zembrit"])
        self.quiet(0.5)


WRITE = re.compile(r"^(?:\d+\s+)?(\d+\.\d+) write\((\d+), (.*)\) = (\d+)")
FRAME_BYTES_AT_2400 = 24  # 240 bytes a second at 10 bits a byte, for 100 ms


def frame_writes(writes):
    """The writes of the dice's frames: after the stop dice's message, up to
    the totals' message, leaving out the play dice's message (a frame that
    changes nothing writes nothing)."""
    frames = []
    rolling = False
    for text, size in writes:
        if "Rolling Stop Dice" in text:
            rolling = True
        elif "Calculating Totals" in text:
            break
        elif rolling and "Rolling Your Dice" not in text:
            frames.append(size)
    return frames


def measure_writes(binary, work):
    log = os.path.join(work, "trace")
    caller = Caller(binary, work, ["strace", "-f", "-qq", "-ttt", "-s", "65536", "-e", "trace=openat,write",
                                   "-e", "signal=none", "-o", log])
    caller.to_main_menu()
    started = time.time()
    caller.type(b"p")
    seen = caller.wait_for([b"Zembrit or [S]top it :", b"Play another round"], 60)
    caller.quiet(0.5)
    ended = time.time()
    caller.finish()
    line_fd = None
    writes = []
    with open(log) as f:
        for entry in f:
            if line_fd is None and caller.path in entry and "openat" in entry:
                line_fd = entry.rsplit("=", 1)[1].strip()
                continue
            m = WRITE.match(entry)
            if m and m.group(2) == line_fd and started <= float(m.group(1)) <= ended:
                writes.append((m.group(3), int(m.group(4))))
    sizes = [size for _, size in writes]
    print("write() calls on the line for one round (from the menu key to the round's question%s): %d, %d bytes"
          % ("" if seen == 0 else ", busted", len(sizes), sum(sizes)))
    print("the largest of them, the full board with the round's first message: %d bytes in 1 write"
          % (max(sizes) if sizes else 0))
    frames = frame_writes(writes)
    if frames:
        print("the dice's frames: %d writes, %d bytes, mean %.1f, largest %d, %d over the %d bytes a frame's 100 ms "
              "carries at 2400 bps" % (len(frames), sum(frames), statistics.mean(frames), max(frames),
                                       sum(1 for f in frames if f > FRAME_BYTES_AT_2400), FRAME_BYTES_AT_2400))


def idle_at_the_main_menu(binary, work, counter, seconds, stdio=False):
    caller = Caller(binary, work, stdio=stdio)
    caller.to_main_menu()
    grown = idle_growth(caller, counter, seconds)
    caller.finish()
    return grown


def measure_idle_cpu(binary, work, seconds=10.0):
    used = idle_at_the_main_menu(binary, work, cpu_seconds, seconds)
    print("CPU time while the caller sits idle %.0f s at the main menu: %.2f ms (target under 10 ms)"
          % (seconds, used * 1000))


def measure_idle_wakeups(binary, work, stdio, seconds=60.0):
    woke = idle_at_the_main_menu(binary, work, voluntary_switches, seconds, stdio)
    print("wake-ups per minute while the caller sits idle at the main menu on %s: %.1f (target at most 2)"
          % ("standard I/O" if stdio else "the pty line", woke * 60.0 / seconds))


def measure_wakeups_on_the_pty_line(binary, work):
    measure_idle_wakeups(binary, work, stdio=False)


def measure_wakeups_on_standard_io(binary, work):
    measure_idle_wakeups(binary, work, stdio=True)


def measure_wakeups_with_a_watcher(binary, work, seconds=60.0):
    caller = Caller(binary, work, stdio=True)
    caller.to_main_menu()
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    sysop = os.path.join(os.path.dirname(binary), "zembrit-sysop")
    watcher = subprocess.Popen([sysop, "watch", work], stdin=slave, stdout=slave, stderr=slave, close_fds=True,
                               preexec_fn=make_controlling_terminal)
    os.close(slave)
    drawn = b""
    end = time.monotonic() + 10
    while b"Time Left" not in drawn and time.monotonic() < end:
        ready, _, _ = select.select([master], [], [], 0.1)
        if ready:
            drawn += os.read(master, 65536)
    if b"Time Left" not in drawn:
        sys.exit("measure_line: zembrit-sysop never showed the node; it showed: %r" % drawn[-300:])
    woke = idle_growth(caller, voluntary_switches, seconds)
    watcher.terminate()
    watcher.wait(10)
    os.close(master)
    caller.finish()
    print("wake-ups per minute while the caller sits idle at the main menu on standard I/O with the seat watched: "
          "%.1f (target at most 2)" % (woke * 60.0 / seconds))


def echo_times(caller, keys):
    """The time from a key to the first byte of its echo, over many keys,
    sorted."""
    samples = []
    for _ in range(keys):
        caller.quiet(0.3)  # the redraw of the last key is done
        sent = time.perf_counter()
        caller.type(b"?")  # Redraw: echoed, then the menu again
        ready, _, _ = select.select([caller.master], [], [], 5)
        if not ready:
            sys.exit("no echo from the door")
        samples.append((time.perf_counter() - sent) * 1000)
        caller.shown += os.read(caller.master, 65536)
    return sorted(samples)


def measure_echo(binary, work, keys=60):
    caller = Caller(binary, work)
    caller.to_main_menu()
    samples = echo_times(caller, keys)
    caller.finish()
    print("key to first byte of its echo over %d keys: median %.3f ms, 90th percentile %.3f ms, worst %.3f ms "
          "(target under 1 ms at the median)" % (len(samples), statistics.median(samples),
                                                 samples[int(len(samples) * 0.9)], samples[-1]))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, "build")
    binary = os.path.abspath(os.path.join(build, "zembrit"))
    if not os.access(binary, os.X_OK):
        sys.exit("measure_line: no door at %s (build it first)" % binary)
    steps = [measure_idle_cpu, measure_echo, measure_wakeups_on_the_pty_line, measure_wakeups_on_standard_io,
             measure_wakeups_with_a_watcher]
    for step in ([measure_writes] if shutil.which("strace") else []) + steps:
        work = tempfile.mkdtemp(prefix="zembrit-line-")
        try:
            step(binary, work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
    if not shutil.which("strace"):
        print("(no strace: the write() count was not taken)")


if __name__ == "__main__":
    main()
