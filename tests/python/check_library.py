#!/usr/bin/env python3
"""The script tests' library against what it stands for: its designed places against the
window's layout test (tests/app/test_layout.cpp, which checks them against the window), its
emulator messages against docs/emulator.md, and its waits and portable copies against what
every script test relies on (a wait that times out fails the test; a copy holds config.ini's
exact bytes)."""
import contextlib
import io
import json
import os
import re
import tempfile
import unittest

from tarvik_test import emulator, places
from tarvik_test.checks import poll, wait_until
from tarvik_test.portable import portable_copy

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
LAYOUT_TEST = os.path.join(ROOT, "tests", "app", "test_layout.cpp")
EMULATOR_DOC = os.path.join(ROOT, "docs", "emulator.md")
# The holders of the register rows' column tables (test_layout.cpp adds the rows to them).
COLUMN_HOLDERS = {"kMasterColumns": "mode2_panel", "kMasterSlaveColumns": "mode3_panel"}


def layout_table():
    """test_layout.cpp's designed places: name -> (holder, left, top, width, height), with 0
    where the design gives no size."""
    with open(LAYOUT_TEST) as f:
        source = f.read()
    constants = {m[1]: int(m[2]) for m in re.finditer(r"\b(k[A-Z]\w*) = (\d+)", source)}
    tops = [int(v) for v in re.search(r"kRowTops\[\] = \{([^}]*)\}", source)[1].split(",")]

    def number(text):
        text = text.strip()
        return int(text) if text.isdigit() else constants[text]

    table = {}
    fixed = re.search(r"kFixed\[\] = \{(.*?)\n\};", source, re.S)[1]
    for m in re.finditer(r'\{"(\w+)", "(\w+)", ([^,]+), ([^,]+), ([^,]+), ([^,]+), \w+\}', fixed):
        table[m[1]] = (m[2], *map(number, m.group(3, 4, 5, 6)))
    for name, holder in COLUMN_HOLDERS.items():
        columns = re.search(name + r"\[\] = \{(.*?)\n\};", source, re.S)[1]
        for m in re.finditer(r'\{"(\w+%1\w*)", ([^,]+), ([^,]+), ([^}]+)\}', columns):
            for row, top in enumerate(tops, 1):
                table[m[1].replace("%1", str(row))] = (
                    holder, number(m[2]), top, number(m[3]), number(m[4]))
    return table


def documented_messages():
    """The JSON examples of docs/emulator.md, by their "type"."""
    with open(EMULATOR_DOC) as f:
        blocks = re.findall(r"```json\n(.*?)\n```", f.read(), re.S)
    messages = [json.loads(block) for block in blocks]
    return {m["type"]: m for m in messages}


class DesignedPlaces(unittest.TestCase):
    def test_every_place_is_the_layout_tests(self):
        table = layout_table()
        for name, (holder, *designed) in places.DESIGNED.items():
            with self.subTest(control=name):
                self.assertIn(name, table, "test_layout.cpp does not place it")
                cpp_holder, *cpp = table[name]
                self.assertEqual(holder, cpp_holder)
                # The layout test leaves a size out (0) where the design gives none.
                self.assertEqual([d if c else 0 for d, c in zip(designed, cpp)], cpp)

    def test_client_area_ends_with_the_status_bar(self):
        _, left, top, width, height = layout_table()["StatusBar"]
        self.assertEqual(places.CLIENT_SIZE, (left + width, top + height))

    def test_places_add_up_through_the_holders(self):
        # "Read settings" in GroupBox4 at (8, 0): 494 + 8, 351; its middle half its size on.
        self.assertEqual(places.place(places.READ_SETTINGS), (502, 351, 141, 39))
        self.assertEqual(places.middle(places.READ_SETTINGS), (572, 370))
        self.assertEqual(places.inside("m_freq"), (542, 146, 640, 161))


class EmulatorMessages(unittest.TestCase):
    def test_plug_and_unplug_are_the_documented_ones(self):
        documented = documented_messages()
        self.assertEqual(emulator.plug(), documented["plug"])
        self.assertEqual(emulator.unplug(), documented["unplug"])

    def test_reports_are_whole_reports(self):
        for message in (emulator.command(emulator.READ_SETTINGS),
                        emulator.answer(emulator.READ_CONTRAST, 0x37)):
            with self.subTest(message=message):
                report = bytes.fromhex(message["report"])
                self.assertEqual(len(report), emulator.REPORT_LENGTH)
        self.assertEqual(emulator.answer(emulator.READ_CONTRAST, 0x37)["report"][:6], "010637")


class Waits(unittest.TestCase):
    def test_wait_until_gives_the_first_true_answer(self):
        answers = iter([None, 0, "window 7", "later"])
        self.assertEqual(wait_until(lambda: next(answers), 5, "never", interval=0.01),
                         "window 7")

    def test_wait_until_fails_after_its_time_saying_what(self):
        asked = []
        out = io.StringIO()
        with contextlib.redirect_stdout(out), self.assertRaises(SystemExit) as ended:
            wait_until(lambda: asked.append(1), 0.2, lambda: f"asked {len(asked)} times",
                       interval=0.05)
        self.assertEqual(ended.exception.code, 1)
        self.assertRegex(out.getvalue(), r"^FAIL: asked \d+ times \(waited 0.2 s\)")
        self.assertGreaterEqual(len(asked), 3)

    def test_poll_asks_at_least_once_and_until_an_answer(self):
        paused = []
        answers = iter([False, False, "late"])
        self.assertEqual(poll(lambda: next(answers), 0, pause=paused.append), False)
        self.assertEqual(paused, [])
        self.assertEqual(poll(lambda: next(answers), 0.5, interval=0.01), "late")


class PortableCopies(unittest.TestCase):
    def test_copy_holds_program_module_and_exact_config(self):
        with tempfile.TemporaryDirectory() as work:
            build = os.path.join(work, "build")
            os.mkdir(build)
            for name in ("tarvik.exe", "tarvik-emulator.dll"):
                with open(os.path.join(build, name), "wb") as f:
                    f.write(name.encode())
            config = b"[Options]\r\nLanguage=0x1\r\n"
            copy = portable_copy(os.path.join(build, "tarvik.exe"), work, "portable", config)
            self.assertEqual(sorted(os.listdir(copy.folder)),
                             ["config.ini", "tarvik-emulator.dll", "tarvik.exe"])
            self.assertEqual(copy.exe, os.path.join(work, "portable", "tarvik.exe"))
            self.assertEqual(copy.ini_bytes(), config)
            bare = portable_copy(os.path.join(build, "tarvik.exe"), work, "bare",
                                 exe_name="tarvik-1.0")
            self.assertFalse(os.path.exists(bare.ini))
            self.assertTrue(os.path.exists(os.path.join(bare.folder, "tarvik-1.0")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
