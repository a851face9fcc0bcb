#!/usr/bin/env python3
"""Measures the built door with a caller on a telnet connection, side by
side with a caller on standard I/O (a pseudo-terminal handed over as a Linux
board does), in the same run:

  1. the CPU time the door uses while the caller sits idle for 10 seconds
     at the main menu, and how often it wakes meanwhile (target: under
     10 ms, and no more wake-ups than its watchdogs ask for);
  2. the time from a caller's key to the first byte of its echo, over many
     keys (target: under 1 ms at the median);
  3. the time from the caller's hang-up at the main menu to the door's end
     (target: under a second).

The telnet caller connects to a stand-in board on 127.0.0.1, which sets the
connection up as a board does and starts the door with the accepted socket
named in DOOR32.SYS and inherited.

Usage: bench/measure_socket.py [BUILD_DIR]   (default: build)"""

import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

import measure_line
from measure_tty import cpu_seconds, voluntary_switches

# A board's set-up of a door's caller: the board echoes, suppresses
# go-ahead, and sends and takes binary.
BOARDS_SET_UP = bytes([255, 251, 1, 255, 251, 3, 255, 251, 0, 255, 253, 0])


def install_door32(work, handle):
    os.makedirs(os.path.join(work, "drop"), exist_ok=True)
    with open(os.path.join(work, "zembrit.cfg"), "w", newline="") as f:
        f.write("DOOR32\r\ndrop/\r\nBench Board\r\nSysop\r\n0\r\n")
    with open(os.path.join(work, "drop", "DOOR32.SYS"), "w", newline="") as f:
        f.write("2\n%d\n0\nBench Board\n1\nBench Caller\nBENCH\n30\n60\n1\n1\n" % handle)


class SocketCaller(measure_line.Caller):
    """The caller's end of a telnet connection whose other end the board
    accepted and handed to the door."""

    def __init__(self, binary, work):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        self.connection = socket.create_connection(listener.getsockname())  # not inherited by the door
        self.board_end, _ = listener.accept()
        listener.close()
        self.board_end.sendall(BOARDS_SET_UP)
        install_door32(work, self.board_end.fileno())
        self.master = self.connection.fileno()
        self.shown = b""
        self.process = subprocess.Popen([binary, "zembrit.cfg"], cwd=work, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        pass_fds=[self.board_end.fileno()])

    def hang_up(self):
        self.connection.close()

    def finish(self):
        self.process.terminate()
        self.read_for(0.5)
        self.hang_up()
        self.process.wait(30)
        self.board_end.close()


class PtyCaller(measure_line.Caller):
    """The caller on standard I/O: the master of the board's pseudo-terminal."""

    def __init__(self, binary, work):
        super().__init__(binary, work, stdio=True)

    def hang_up(self):
        os.close(self.master)  # the kernel hangs the door's terminal up


LINES = [("the telnet socket", SocketCaller), ("standard I/O", PtyCaller)]


def measure_idle(binary, work, seconds=10.0):
    for name, make in LINES:
        caller = make(binary, work)
        caller.to_main_menu()
        pid = caller.door_pid()
        cpu, woke = cpu_seconds(pid), voluntary_switches(pid)
        caller.read_for(seconds)
        cpu, woke = cpu_seconds(pid) - cpu, voluntary_switches(pid) - woke
        caller.finish()
        print("idle %.0f s at the main menu on %s: CPU %.2f ms (target under 10 ms), %d wake-ups"
              % (seconds, name, cpu * 1000, woke))


def measure_echo(binary, work, keys=60):
    for name, make in LINES:
        caller = make(binary, work)
        caller.to_main_menu()
        samples = measure_line.echo_times(caller, keys)
        caller.finish()
        print("key to first byte of its echo on %s over %d keys: median %.3f ms, 90th percentile %.3f ms, "
              "worst %.3f ms (target under 1 ms at the median)"
              % (name, keys, statistics.median(samples), samples[int(len(samples) * 0.9)], samples[-1]))


def measure_hang_up(binary, work, tries=5):
    for name, make in LINES:
        times = []
        for _ in range(tries):
            caller = make(binary, work)
            caller.to_main_menu()
            hung_up = time.perf_counter()
            caller.hang_up()
            caller.process.wait(30)
            times.append((time.perf_counter() - hung_up) * 1000)
            if isinstance(caller, SocketCaller):
                caller.board_end.close()
        print("hang-up at the main menu to the door's end on %s over %d visits: median %.1f ms, worst %.1f ms "
              "(target under 1000 ms)" % (name, tries, statistics.median(times), max(times)))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(measure_line.SOURCE, "build")
    binary = os.path.abspath(os.path.join(build, "zembrit"))
    if not os.access(binary, os.X_OK):
        sys.exit("measure_socket: no door at %s (build it first)" % binary)
    for step in [measure_idle, measure_echo, measure_hang_up]:
        work = tempfile.mkdtemp(prefix="zembrit-socket-")
        try:
            step(binary, work)
        finally:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
