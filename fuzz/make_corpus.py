#!/usr/bin/env python3
"""Writes the seed inputs of every fuzz target into fuzz/corpus/<target>/.

Usage: fuzz/make_corpus.py [BUILD_DIR]

The seeds come from the example installation (its configuration and drop
files), the escape-sequence transcripts of the door's tests, the keys of
the terminals the sysop uses, and the door itself: BUILD_DIR/zembrit
(default: build) is run on standard I/O in scratch installations for a few
scripted visits, and the data files, bulletins and caller streams those
visits leave become seeds too. Each seed is small; the whole run takes a
minute or so, most of it the door's own pauses.
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import zlib
from pathlib import Path

TOP = Path(__file__).resolve().parent.parent
CORPUS = TOP / "fuzz" / "corpus"

PLAYER_SIZE = 162
TOP_TEN_SIZE = 470
STATS_SIZE = 391
HALL_SIZE = 548


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def c_literal(text):
    """The bytes of the body of a C++ string literal."""
    out = bytearray()
    simple = {"n": 10, "r": 13, "t": 9, "b": 8, "f": 12, "a": 7, "v": 11, "0": 0, "\\": 92, '"': 34, "'": 39}
    i = 0
    while i < len(text):
        c = text[i]
        if c != "\\":
            out += c.encode("latin-1")
            i += 1
            continue
        e = text[i + 1]
        if e == "x":
            j = i + 2
            while j < len(text) and text[j] in "0123456789abcdefABCDEF":
                j += 1
            out.append(int(text[i + 2:j], 16) & 0xFF)
            i = j
        else:
            out.append(simple[e])
            i += 2
    return bytes(out)


def transcripts(test_file):
    """The input column of a test's table rows: {"name", "input" "more", ...}."""
    source = (TOP / test_file).read_text(encoding="latin-1")
    row = re.compile(r'\{"(?:[^"\\]|\\.)*",\s*((?:"(?:[^"\\]|\\.)*"\s*)+),')
    found = []
    for match in row.finditer(source):
        parts = re.findall(r'"((?:[^"\\]|\\.)*)"', match.group(1))
        data = b"".join(c_literal(p) for p in parts)
        if data:
            found.append(data)
    return found


def crlf(*lines):
    return b"".join(line.encode("latin-1") + b"\r\n" for line in lines)


def door_sys(name, security=30, minutes=45, ansi=True):
    return crlf("COM1:", "2400", "8", "1", "Y", "Y", "Y", "Y", "Y", name, "Lakeview", "555-0142", "", "",
                str(security), "", "", "", str(minutes), "GR" if ansi else "NG")


# ---- The door's own output and data files ----------------------------------

class Installation:
    """A scratch installation where the built door plays visits on STDIO."""

    def __init__(self, binary):
        self.binary = binary
        self.dir = Path(tempfile.mkdtemp(prefix="zembrit-seeds-"))
        (self.dir / "drop").mkdir()
        (self.dir / "zembrit.cfg").write_bytes(crlf("GAP", "drop/", "Lakeview Nights", "Sam Sysop", "0", "STDIO"))

    def visit(self, name, keys, security=30):
        (self.dir / "drop" / "DOOR.SYS").write_bytes(door_sys(name, security))
        # The line stays up while the door plays: the end of its input is a
        # hang-up. A visit the keys do not end is hung up on after a while.
        door = subprocess.Popen([str(self.binary), "zembrit.cfg"], cwd=self.dir, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        received = []
        reader = threading.Thread(target=lambda: received.append(door.stdout.read()))
        reader.start()
        door.stdin.write(keys)
        door.stdin.flush()
        try:
            door.wait(timeout=60)
        except subprocess.TimeoutExpired:
            pass
        door.stdin.close()
        door.wait(timeout=30)
        reader.join()
        return received[0]

    def file(self, name):
        path = self.dir / name
        return path.read_bytes() if path.exists() else None

    def data(self):
        return [self.file("data/" + n) for n in ("Zembrit.Dat", "HighScor.Dat", "Stats.Dat", "HallFame.Dat")]

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def data_input(files, flags=0):
    """The data files' target's input: flags, then each file length-prefixed."""
    out = bytearray([flags])
    for data in files:
        if data is None:
            out += struct.pack("<H", 0xFFFF)
        else:
            out += struct.pack("<H", len(data)) + data
    return bytes(out)


def counted(text, capacity):
    raw = text.encode("latin-1")
    return bytes([len(raw)]) + raw + bytes(capacity - len(raw))


def patched(data, offset, value):
    return data[:offset] + value + data[offset + len(value):]


def visits_and_data(binary):
    """Caller streams, bulletins and data files from a few visits."""
    streams, bulletins, data_sets = [], [], {}
    board = Installation(binary)
    try:
        streams.append(board.visit("Robin Tally", b" PSNH  Q"))
        bulletins.append(board.file("ZMB_TOP.ANS"))
        data_sets["one-player"] = board.data()
        streams.append(board.visit("Avery Stone", b" Y  PSYSYSNQ"))
        streams.append(board.visit("Jun Okafor", b" I      H  PSNY Q", security=255))
        board.visit("Mara Quill", b" PPSNQ")
        bulletins.append(board.file("ZMB_TOP.ANS"))
        data_sets["four-players"] = board.data()
    finally:
        board.remove()
    return streams, [b for b in bulletins if b], data_sets


def on_the_simulated_clock(files, last_day="09/30/94", month="Sep"):
    """The data files of a visit moved to the day the fuzz targets' simulated
    board starts on (30 September 1994): the stats' last day and month, the
    hall of fame's month and each player's last day of play."""
    players, top_ten, stats, hall = files
    players = b"".join(patched(players[at:at + PLAYER_SIZE], 53, counted(last_day, 8))
                       for at in range(0, len(players), PLAYER_SIZE))
    stats = patched(patched(stats, 267, counted(month, 10)), 278, counted(last_day, 10))
    hall = patched(hall, 0, counted(month, 3))
    return [players, top_ten, stats, hall]


def data_seeds(data_sets):
    players, top_ten, stats, hall = on_the_simulated_clock(data_sets["four-players"])
    one = on_the_simulated_clock(data_sets["one-player"])
    seeds = {
        "new-board": data_input([None, None, None, None]),
        "empty-files": data_input([b"", b"", b"", b""]),
        "one-player": data_input(one),
        "four-players": data_input([players, top_ten, stats, hall]),
        "dos-names": data_input([players, top_ten, stats, hall], flags=1),
        "sysop-caller": data_input(one, flags=2),
        "both-spellings": data_input([players, top_ten, stats, hall], flags=4),
        "dos-names-both-spellings": data_input([players, top_ten, stats, hall], flags=5),
        "dos-lock-left": data_input([players, top_ten, stats, hall], flags=8),
        "torn-player-file": data_input([players + players[:57], top_ten, stats, hall]),
        "short-tables": data_input([players, top_ten[:100], stats[:200], hall[:300]]),
        "players-only": data_input([players, None, None, None]),
        "long-tables": data_input([players, top_ten + top_ten[:20], stats + b"\x00" * 9, hall + hall]),
        "as-the-door-left-them": data_input(data_sets["four-players"]),
        "a-new-day": data_input(on_the_simulated_clock(data_sets["four-players"], last_day="09/29/94")),
        "a-new-month": data_input(on_the_simulated_clock(data_sets["four-players"], last_day="08/31/94",
                                                         month="Aug")),
    }
    robin = players[:PLAYER_SIZE]
    rest = players[PLAYER_SIZE:]
    # The caller out of rounds, out of minutes, on a first visit of the day.
    seeds["out-of-rounds"] = data_input([patched(robin, 47, struct.pack("<hh", 10, 10)) + rest, top_ten, stats, hall])
    seeds["out-of-time"] = data_input([patched(robin, 51, struct.pack("<h", 0)) + rest, top_ten, stats, hall])
    seeds["first-visit-today"] = data_input([patched(robin, 53, counted("09/29/94", 8)) + rest, top_ten, stats,
                                             hall])
    # Damage the check reports: a name's length byte over its capacity,
    # a negative score, an index out of place, two players of one name.
    seeds["long-name-byte"] = data_input([patched(players, 4, b"\xff"), top_ten, stats, hall])
    seeds["negative-score"] = data_input([patched(players, 35 + 5, b"\xc8"), top_ten, stats, hall])
    seeds["index-out-of-place"] = data_input([patched(players, 0, struct.pack("<i", 7)), top_ten, stats, hall])
    seeds["same-name-twice"] = data_input([players + robin, top_ten, stats, hall])
    seeds["escape-in-names"] = data_input([patched(players, 4, counted("Robin\x1b[2J\x07Tally", 30)),
                                           patched(top_ten, 0, counted("\x1b[31mRed\x1b[0m", 30)),
                                           patched(stats, 11, counted("\x1b]0;title\x07", 255)), hall])
    return seeds


# ---- Keys ------------------------------------------------------------------

TERMINAL_KEYS = {
    "xterm-function-keys": b"\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
    "vt220-function-keys": b"\x1b[11~\x1b[12~\x1b[13~\x1b[14~",
    "linux-console-function-keys": b"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
    "cursor-keys": b"\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1bOB\x1bOC\x1bOD",
    "editing-keys": b"\x1b[H\x1bOH\x1b[1~\x1b[7~\x1b[F\x1bOF\x1b[4~\x1b[8~\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
    "modified-keys": b"\x1b[1;5A\x1b[1;2P\x1b[15;3~\x1b[1;5H",
    "alt-keys": b"\x1bd\x1bD\x1b1\x1b=\x1bq\x1bm\x1bO\x1b[",
    "escape-alone-and-twice": b"\x1b\x1b\x1b[A\x1b",
    "ctrl-keys": b"\x00\x01\x03\x08\x09\x0d\x1a\x7f",
    "utf8-text": "Zoë € ░▒▓ ☺ ÿ 日本".encode("utf-8"),
    "broken-utf8": b"\xc3\x28\xe2\x82\xff\xf0\x9f\x98\x80\xc0\xaf\xed\xa0\x80",
    "alt-with-utf8": b"\x1b\xc3\xa9x",
    "long-sequence": b"\x1b[" + b"1;" * 20 + b"H",
    "cut-sequences": b"\x1b[1\x01\x1b[[\x02\x1bO\x03\x1b[15",
}

VISIT_KEYS = {
    "play-a-round": b" PSNH  Q",
    "three-rounds": b" PSYPSYPPSNQ",
    "instructions": b" I       Q",
    "your-info": b" Y  ?  Q",
    "high-scores": b" H    HQ",
    "settings-bells": b" SBQQ",
    "settings-turns": b" ST5\rQPSYSYSYSYSN Q",
    "settings-level": b" SS12\x08\x08999\rST\rQQ",
    "settings-odd-entries": b" ST-9\rSS\x1b[Dab\rQQ",
    "terminal-keys": b" \x1b[A\x1bOP\x1b[21~P\x1b[DS\xc3\xa9N\x7fQ",
    "controls": b" \x00\x07\x0c\x1b\x1bP\x13\x11S\x18N\x1aQ",
    "redraw-and-quit": b"  ?PSN?H  Q",
    "a-day-of-rounds": b" P" + b"SY" * 9 + b"S  Q",
    "pressing-on": b" P" + b"P" * 12 + b"SN Q",
    "the-whole-tour": b" H  I" + b" " * 8 + b"Y ?SB" + b"T7\rS200\rQ" + b"PSYPPSYPSN" + b"H  Y Q",
}

# A UTF-8 terminal's keys: its letters of two and three bytes, a character
# cut short, bytes that are no UTF-8, and the visits above as well.
UTF8_VISIT_KEYS = dict(VISIT_KEYS, **{
    "utf8-letters": " S\u00e9\u00fcT5\rQ P\u2592S\u20acN Q".encode("utf-8"),
    "utf8-cut-short": b" \xc3S\xe2\x96Y\xf0\x9f\x8eP\xc3\xa9SN Q",
    "utf8-not-utf8": b" \x80\xbf\xc0\xaf\xed\xa0\x80\xf5\xffPSN Q",
    "utf8-glyphs-of-controls": " \u263a\u2665\u2190\u2302PSN Q".encode("utf-8"),
})


# The chat's first byte: bit 0 set for a caller without ANSI in the drop file,
# bit 1 for the sysop's ESC a second after F10.
CHAT_BYTES = {
    "split-screen": b"\x00Hello sysop, how are you today?\rFine, thanks.\r\x08\x08ok",
    "split-screen-long-line": b"\x00" + b"word " * 40 + b"\r" * 12,
    "split-screen-controls": b"\x00ab\x00\x07\x0c\x1b[2J\x7fcd\r\x08\x08\x08",
    "line-chat": b"\x01Hello there\rAre you there?\r",
    "line-chat-wrap": b"\x01" + b"abcdefghij " * 9 + b"\r",
    "probe-answered": b"\x01\x1b[24;80RHello on the split screen\r",
    "probe-with-an-early-escape": b"\x03",
    "split-screen-line-feeds": b"\x00" + b"\n" * 12,
    "split-screen-tabs": b"\x00" + b"\r" * 9 + b"\t" * 40,
}


def line_editor_seeds():
    # First byte: the longest line (byte % 255 + 1) and, with 0x80, the case kept.
    return {
        "name": bytes([30 | 0x80]) + b"Robin Tally\r",
        "upper-case": bytes([10]) + b"robin\r",
        "backspaces": bytes([8 | 0x80]) + b"abc\x08\x08de\x7f\x7ffg\r",
        "too-long": bytes([3]) + b"123456789\r",
        "keys-and-controls": bytes([20 | 0x80]) + b"a\x1b[Db\x1bOPc\x00\x01\x09d\r",
        "utf8": bytes([20 | 0x80]) + "Zoë Müller\r".encode("utf-8"),
        "no-enter": bytes([5]) + b"abcdefgh",
    }


# ---- Configuration and drop files --------------------------------------------

# In the order of door::DropFormats(): a seed's first byte is the index of
# its format there.
DROP_FORMATS = ["door.sys", "pcboard.sys", "sfdoors.dat", "dorinfo1.def", "callinfo.bbs", "tribbs.sys", "chain.txt",
                "door32.sys"]


def drop_file_seeds():
    seeds = {}
    examples = TOP / "examples" / "dropfiles"
    for index, name in enumerate(DROP_FORMATS):
        data = (examples / name).read_bytes()
        if name == "pcboard.sys":
            users = (examples / "users").read_bytes()
            seeds[name] = bytes([index, len(data)]) + data + users
        else:
            seeds[name] = bytes([index]) + data
            seeds[name + "-lf"] = bytes([index]) + data.replace(b"\r\n", b"\n")
    seeds["door.sys-short"] = bytes([0]) + crlf("COM2:", "19200", "8", "2", "N")
    seeds["door.sys-huge-numbers"] = bytes([0]) + crlf("COM9:", "99999999999", "8", "-5", "Y", "Y", "Y", "Y", "Y",
                                                      "A" * 300, "X", "", "", "", "70000", "", "", "", "-3", "GR")
    door32 = DROP_FORMATS.index("door32.sys")
    seeds["door32.sys-telnet"] = bytes([door32]) + crlf("2", "8", "38400", "Harbor BBS", "1", "Mason Green", "Zz",
                                                        "100", "90", "1", "0")
    seeds["door32.sys-seconds"] = bytes([door32]) + b"0\n0\n14400\nBoard\n7\nRalph\nOWL\n55\n2640\n1\n42\n"
    seeds["door32.sys-no-end"] = bytes([door32]) + b"0\n0\n38400\nBoard 1.07\n1\nJames\ng0\n255\n58\n1\n1"
    return seeds


def config_seeds():
    example = (TOP / "examples" / "zembrit.cfg").read_bytes()
    seeds = {"example": example, "example-lf": example.replace(b"\r\n", b"\n")}
    for board in ["GAP", "PCB", "SF", "RBBS", "WC", "TRIBBS", "WWIV", "DOOR32", "gap", "NONE"]:
        seeds["board-" + board] = crlf(board, "dropfiles/", "Lakeview Nights", "Sam Sysop", "0")
    seeds["stdio"] = crlf("GAP", "/bbs/nodes/3", "Lakeview Nights", "Sam Sysop", "0", "STDIO")
    seeds["device"] = crlf("WWIV", "drop", "Lakeview Nights", "Sam Sysop", "38400", "/dev/ttyUSB0")
    seeds["socket"] = crlf("DOOR32", "drop", "Lakeview Nights", "Sam Sysop", "0", "SOCKET")
    seeds["every-node"] = crlf("door32", "/bbs/nodes/{node}/", "Lakeview Nights", "Sam Sysop", "0")
    seeds["command-line"] = b"zembrit.cfg -N 3 /L -D /bbs/nodes/3"
    seeds["short"] = crlf("GAP", "drop/")
    seeds["odd-rate"] = crlf("RBBS", "drop\\", "B", "S", "-14400x", "")
    return seeds


def ansi_seeds(streams, bulletins):
    seeds = {}
    for test in ["tests/door/ansi_parser_test.cpp", "tests/door/local_ansi_test.cpp"]:
        stem = Path(test).stem.replace("_test", "")
        for number, data in enumerate(transcripts(test)):
            seeds["%s-%02d" % (stem, number)] = data
    # The door's own screens, cut at a sequence's start into pieces of at
    # most 4 KB, the longest input the fuzzer makes by itself.
    for number, stream in enumerate(streams + bulletins):
        start, piece = 0, 0
        while start < len(stream):
            end = min(len(stream), start + 4096)
            if end < len(stream):
                cut = stream.rfind(b"\x1b", start + 1, end)
                end = cut if cut > start else end
            seeds["door-output-%d-%02d" % (number, piece)] = stream[start:end]
            start, piece = end, piece + 1
    return seeds


def seat_frame(kind, payload):
    return bytes([kind]) + struct.pack("<H", len(payload)) + payload


def seat_seeds():
    """Messages of the sysop's seat, each after its two-byte length: what a
    watcher sends and what a door sends, whole and broken."""
    status = bytes([1]) + struct.pack("<HiHhBBB", 3, 38400, 5, 40, 14, 3, 9) + bytes([13]) + b"Ralph Example"
    picture = bytes([1, 1, 1, 0]) + b"".join(bytes([row, 1, 80]) + b"\xdb\x1e" * 80 for row in range(1, 26))
    change = bytes([10, 5, 1, 2, 24, 66, 4]) + b"T\x70i\x70m\x70e\x70"
    messages = {
        "watcher": [seat_frame(16, b"\x01"), seat_frame(17, b"a\x00\x41"), seat_frame(17, b"\x00\x44hi\x1b")],
        "door": [seat_frame(1, status), seat_frame(2, picture), seat_frame(2, change), seat_frame(3, b"Taken.")],
        "broken": [b"\x11", seat_frame(17, b"a\x00"), seat_frame(2, change[:9]), seat_frame(1, status[:-4]),
                   seat_frame(2, bytes([81, 1, 1, 0]))],
    }
    return {name: b"".join(struct.pack("<H", len(m)) + m for m in run) for name, run in messages.items()}


IAC = b"\xff"
SB, SE = IAC + b"\xfa", IAC + b"\xf0"
# What telnet clients send: a client's opening, the answers to a door's
# offers, window sizes, terminal types, line ends, a subnegotiation too
# long for the library to hold, a compression nobody agreed to (with
# requests inside it, and with a subnegotiation too long to hold and keys
# after it inside it).
TELNET_BYTES = {
    "client-opening": IAC + b"\xfb\x1f" + IAC + b"\xfb\x18" + IAC + b"\xfd\x03" + IAC + b"\xfb\x20",
    "agreement": IAC + b"\xfd\x01" + IAC + b"\xfd\x03" + IAC + b"\xfd\x00" + IAC + b"\xfb\x00" + b"p",
    "window-sizes": SB + b"\x1f\x00\x50\x00\x19" + SE + SB + b"\x1f\x00\xff\xff\x00\x30" + SE + b"q",
    "terminal-type": SB + b"\x18\x00ANSI" + SE + SB + b"\x18\x00xterm-256color" + SE,
    "environment": SB + b"\x27\x00\x00USER\x01ralph\x03TERM\x01ansi" + SE,
    "line-ends": b"name\r\x00more\r\nlast\r\r\n\x00\n",
    "keys-and-ff": b"p" + IAC + IAC + b"s" + IAC + b"\xf1q" + IAC + b"\xf6",
    "long-subnegotiation": SB + b"\x18\x00" + b"Q" * 17000 + SE + b"y",
    "compression": SB + b"\x56" + SE + bytes.fromhex("789c0b0804000000f300a2") + b"ok",
    "compressed-requests": SB + b"\x56" + SE + zlib.compress(b"".join(IAC + b"\xfb" + bytes([n]) for n in range(32))),
    "compressed-long-subnegotiation": SB + b"\x56" + SE
    + zlib.compress(SB + b"\x18\x00" + b"Q" * 20000 + SE + b"xyz") + IAC + b"\xfb\x18k",
}


def main():
    build = Path(sys.argv[1]) if len(sys.argv) > 1 else TOP / "build"
    binary = build.resolve() / "zembrit"
    if not os.access(binary, os.X_OK):
        sys.exit("no door at %s: build it first (scripts/setup.sh)" % binary)
    streams, bulletins, data_sets = visits_and_data(binary)

    shutil.rmtree(CORPUS, ignore_errors=True)
    # One visit's screens and the last bulletin: the other visits repeat them.
    for name, data in ansi_seeds(streams[:1], bulletins[-1:]).items():
        write("fuzz_ansi", name, data)
    for name, data in config_seeds().items():
        write("fuzz_config", name, data)
    for name, data in drop_file_seeds().items():
        write("fuzz_drop_files", name, data)
    for name, data in line_editor_seeds().items():
        write("fuzz_line_editor", name, data)
    for name, data in TERMINAL_KEYS.items():
        write("fuzz_key_decoder", name, data)
    for name, data in VISIT_KEYS.items():
        write("fuzz_visit", name, data)
    for name, data in UTF8_VISIT_KEYS.items():
        write("fuzz_utf8_visit", name, data)
    for name, data in CHAT_BYTES.items():
        write("fuzz_chat", name, data)
    for name, data in TELNET_BYTES.items():
        write("fuzz_telnet", name, data)
    for name, data in data_seeds(data_sets).items():
        write("fuzz_data_files", name, data)
    for name, data in seat_seeds().items():
        write("fuzz_seat", name, data)


if __name__ == "__main__":
    main()
