#!/usr/bin/env python3
"""Drives the door over a pseudo-terminal as a sysop would for a local logon:
waits for the name prompt, types a name, waits until the screen is drawn and
the door sits in its key wait, then either measures the CPU time it uses in
a quiet wait (--cpu), counts how often it wakes in that wait (--wakeups, per
minute) or counts the write() calls its terminal received for the screen
(--writes, under strace). Prints one figure."""

import argparse
import fcntl
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

PROMPT = "Please enter your name".encode()
ALTERNATE_SCREEN = b"\x1b[?1049h"


def make_controlling_terminal():
    """In the child: standard input becomes its controlling terminal, as a
    board's node has it."""
    os.setsid()
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


class Door:
    def __init__(self, command, cwd):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
        self.process = subprocess.Popen(
            command, cwd=cwd, env=env, stdin=slave, stdout=slave, stderr=slave,
            preexec_fn=make_controlling_terminal, close_fds=True)
        os.close(slave)
        self.shown = b""
        self.reads = []  # (time, byte count) of every read on the master

    def read_for(self, seconds):
        """Takes what the terminal is sent for this long (or until the door ends)."""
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
            self.reads.append((time.time(), len(data)))
            self.shown += data

    def wait_for(self, text, seconds):
        end = time.monotonic() + seconds
        while text not in self.shown:
            if time.monotonic() > end or self.process.poll() is not None:
                sys.exit("measure: the door never showed %r; it showed: %r" % (text, self.shown[-300:]))
            self.read_for(0.05)

    def wait_until_quiet(self, quiet_seconds, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            before = len(self.shown)
            self.read_for(quiet_seconds)
            if len(self.shown) == before:
                return
        sys.exit("measure: the door never went quiet")

    def type(self, text):
        os.write(self.master, text)

    def finish(self):
        self.type(b" ")
        end = time.monotonic() + 10
        while self.process.poll() is None and time.monotonic() < end:
            self.read_for(0.1)
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()
        os.close(self.master)


def cpu_seconds(pid):
    """CPU time of a running process: scheduler nanoseconds where the kernel
    keeps them, else clock ticks."""
    try:
        with open("/proc/%d/schedstat" % pid) as f:
            return int(f.read().split()[0]) / 1e9
    except (OSError, ValueError, IndexError):
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def voluntary_switches(pid):
    """How often the process has gone to sleep (and so woken again): each
    wait in poll() that blocks is one."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    sys.exit("measure: no voluntary_ctxt_switches in /proc/%d/status" % pid)


def log_on(door):
    door.wait_for(PROMPT, 10)
    door.wait_until_quiet(0.3, 10)
    entered = time.time()
    door.type(b"Sysop\r")
    door.wait_for(ALTERNATE_SCREEN, 10)
    door.wait_until_quiet(1.0, 30)  # drawn, and sitting in the key wait
    return entered, time.time()


def idle_growth(door, counter, seconds):
    """How much a figure of the door's process (CPU time, sleeps) grows
    while it sits idle for this long."""
    before = counter(door.process.pid)
    door.read_for(seconds)
    return counter(door.process.pid) - before


def idle_in_the_key_wait(args, counter):
    door = Door([args.binary, args.config, "/L"], args.cwd)
    log_on(door)
    grown = idle_growth(door, counter, args.seconds)
    door.finish()
    return grown


def measure_cpu(args):
    print("%.2f" % (idle_in_the_key_wait(args, cpu_seconds) * 1000))


def measure_wakeups(args):
    print("%.1f" % (idle_in_the_key_wait(args, voluntary_switches) * 60.0 / args.seconds))


WRITE = re.compile(r"^(?:\d+\s+)?(\d+\.\d+) write\((\d+),")


def measure_writes(args):
    log = os.path.join(tempfile.mkdtemp(prefix="zembrit-strace-"), "trace")
    command = ["strace", "-f", "-qq", "-ttt", "-e", "trace=write", "-e", "signal=none",
               "-o", log, args.binary, args.config, "/L"]
    door = Door(command, args.cwd)
    entered, drawn = log_on(door)
    door.finish()
    count = 0
    with open(log) as f:
        for line in f:
            m = WRITE.match(line)
            # The terminal is standard input, output and error of the door.
            if m and entered <= float(m.group(1)) <= drawn and int(m.group(2)) in (0, 1, 2):
                count += 1
    shutil.rmtree(os.path.dirname(log), ignore_errors=True)
    print(count)


def measure_reads(args):
    """Without strace: how many separate bursts reached the terminal."""
    door = Door([args.binary, args.config, "/L"], args.cwd)
    entered, drawn = log_on(door)
    door.finish()
    print(sum(1 for when, _ in door.reads if entered <= when <= drawn))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--config", required=True)
    parser.add_argument("--cwd", required=True)
    parser.add_argument("--seconds", type=float, default=10.0)
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument("--cpu", action="store_true")
    group.add_argument("--wakeups", action="store_true")
    group.add_argument("--writes", action="store_true")
    group.add_argument("--reads", action="store_true")
    args = parser.parse_args()
    if args.cpu:
        measure_cpu(args)
    elif args.wakeups:
        measure_wakeups(args)
    elif args.writes:
        measure_writes(args)
    else:
        measure_reads(args)


if __name__ == "__main__":
    main()
