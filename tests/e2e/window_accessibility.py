#!/usr/bin/env python3
"""End to end: the real tarvik window as a screen reader sees it.

Xvfb, a private D-Bus session with the accessibility bus (at-spi2-core), and the program started
with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 against an emulated display; everything is read from
outside with pyatspi, as a screen reader reads it. In English and in Polish, and in each work
mode, the test checks: every showing control that takes focus has a name that is not empty and
not just its value; the labelled fields carry the labelled-by relation; Tab and Shift+Tab go
through the controls in the designed order (DESIGNED below) starting at the checked work mode;
the status bar is a status bar and announces a plug, an answer and an unplug as a notification
that appears; Return and the keypad's Enter press a focused button; a refused save puts the
keyboard on the refused field and describes it, and a click on the field takes that away.

`--measure` prints the figures (focusable controls, meaningful names, Tab stops, status changes
that reach a screen reader) for any build of the program, the same way each time. With
`--orca LOG` as well, the Orca screen reader (not installed by the setup script) runs beside
the program and writes its debug log, whose "SPEECH OUTPUT" lines show what it said.
"""
import os
import subprocess
import sys
import time

from tarvik_test import emulator as display
from tarvik_test import processes
from tarvik_test.checks import TIMEOUT, fail, need_tools, poll, wait_until
from tarvik_test.emulator import Emulator
from tarvik_test.portable import portable_copy
from tarvik_test.processes import scratch_folder
from tarvik_test.x11 import session_bus, session_env, wait_for_window, xdotool, xvfb

ENGLISH, POLISH = "en", "pl"
CONFIG = {ENGLISH: "[Options]\nLanguage=1\n", POLISH: "[Options]\nLanguage=0\n"}

MODES = {
    ENGLISH: ["Slave mode", "Master mode", "Master - slave mode"],
    POLISH: ["Tryb Slave", "Tryb Master", "Tryb Master - Slave"],
}
SLAVE, MASTER, MASTER_SLAVE = 0, 1, 2


def _row(n, shown_column):
    names = [f"Register {n} active", f"Register {n} address", f"Register {n} type",
             f"Register {n} decimal point", f"Register {n} blinking"]
    return names + ([f"Register {n} shown on screen"] if shown_column else [])


# The designed Tab order, by the English names, for a window as it starts: register row 1
# active, rows 2 to 4 with only their check box enabled. One table; src/app/tab_order.cpp holds
# the same order by object name, and this test ties the two.
DESIGNED_PANELS = {
    SLAVE: ["Timeout [ms]", "Device address"],
    MASTER: _row(1, True) + ["Register 2 active", "Register 3 active", "Register 4 active",
                             "Interval [ms]", "Timeout [ms]", "Change screen [ms]",
                             "Device address"],
    MASTER_SLAVE: _row(1, False) + ["Register 2 active", "Register 3 active",
                                    "Register 4 active", "Timeout [ms]", "Change screen [ms]",
                                    "Device address"],
}
DESIGNED_AFTER_PANEL = ["Save settings", "Read settings", "Baudrate:", "Save baud rate",
                        "Read baud rate", "Contrast", "Save contrast", "Read contrast",
                        "Language"]


def designed(mode):
    return [MODES[ENGLISH][mode]] + DESIGNED_PANELS[mode] + DESIGNED_AFTER_PANEL


# Fields named by the label beside them (QLabel buddies), per mode: the right-hand column of the
# panel, the baud-rate list and the contrast slider.
LABELLED = {SLAVE: 2 + 2, MASTER: 4 + 2, MASTER_SLAVE: 3 + 2}

TEXTS = {
    ENGLISH: {"connected": "Connected", "disconnected": "Disconnected",
              "saved": "Parameters saved", "refused": "The text is not a number",
              "interval": "Interval [ms]", "save": "Save settings", "read": "Read settings"},
    POLISH: {"connected": "Połączony", "disconnected": "Rozłączony",
             "saved": "Parametry zostały zapisane", "refused": "Tekst nie jest liczbą",
             "interval": "Interwał [ms]", "save": "Zapisz ustawienia",
             "read": "Odczytaj ustawienia "},
}

class Reader:
    """What a screen reader gets: the accessible tree of the program and its events."""

    EVENTS = ("object:state-changed:focused", "object:state-changed:showing",
              "object:property-change:accessible-description",
              "object:property-change:accessible-name")

    def __init__(self):
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, GLib
        import pyatspi
        self.Atspi, self.GLib, self.pyatspi = Atspi, GLib, pyatspi
        self.events = []
        self.listener = Atspi.EventListener.new(self._on_event)
        for kind in self.EVENTS:
            self.listener.register(kind)

    def wait_for_registry(self):
        """Starts the accessibility bus and its registry and waits until the registry answers
        (on a busy machine its first answer can take long)."""
        def answers():
            try:
                self.Atspi.get_desktop(0).get_child_count()
                return True
            except Exception:
                return False

        wait_until(answers, 3 * TIMEOUT, "the accessibility registry did not answer",
                   interval=0.5, pause=self.pump)

    def _on_event(self, event):
        try:
            role = event.source.get_role_name()
            name = event.source.get_name()
        except Exception:  # the source may be gone already
            role, name = "", ""
        self.events.append((event.type, event.detail1, role, name, event.source))

    def pump(self, seconds):
        context = self.GLib.MainContext.default()
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if not context.iteration(False):
                time.sleep(0.01)

    def wait_event(self, match, timeout=3.0):
        """The first event since the last take() that match() accepts, or None."""
        def matched():
            return next((e for e in self.events if match(e)), None)

        return poll(matched, timeout, interval=0.05, pause=self.pump)

    def take(self):
        self.pump(0.1)
        self.events = []

    def application(self, program):
        """The program's application object on the accessibility bus."""
        seen = set()

        def registered():
            desktop = self.Atspi.get_desktop(0)
            for i in range(desktop.get_child_count()):
                app = desktop.get_child_at_index(i)
                try:
                    if app is not None and app.get_process_id() == program.pid:
                        app.set_cache_mask(self.Atspi.Cache.NONE)
                        return app
                    seen.add(app.get_process_id())
                except Exception:
                    pass
            if program.started.ended():
                fail("the program ended before it appeared on the accessibility bus; "
                     + program.started.end_report())
            return None

        return wait_until(registered, 3 * TIMEOUT, lambda: f"the program (pid {program.pid}) "
                          "did not appear on the accessibility bus; the applications seen "
                          f"there: pids {sorted(seen) or 'none'}", pause=self.pump)

    def walk(self, node, into_lists=True):
        """The node and what it holds; without into_lists, not the entries of drop-down lists."""
        yield node
        if not into_lists and node.get_role_name() == "combo box":
            return
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                yield from self.walk(child, into_lists)

    def has(self, node, state):
        return node.get_state_set().contains(state)

    def focusable(self, app):
        S = self.Atspi.StateType
        return [n for n in self.walk(app, into_lists=False)
                if self.has(n, S.SHOWING) and self.has(n, S.FOCUSABLE)
                and n.get_role_name() not in ("frame", "window", "application", "list item")]

    def values(self, node):
        """What a control shows as its value: an edit's text, a list's entries, a slider's
        position."""
        role = node.get_role_name()
        if role == "text":
            return {node.get_text(0, -1)}
        if role == "combo box":
            entries = set()
            for list_node in (node.get_child_at_index(i) for i in range(node.get_child_count())):
                if list_node is None:
                    continue
                for i in range(list_node.get_child_count()):
                    item = list_node.get_child_at_index(i)
                    if item is not None:
                        entries.add(item.get_name())
            return entries
        if role == "slider":
            v = node.get_current_value()
            return {str(int(v)), f"{int(v)} %"}
        return set()

    def label_of(self, node):
        """The label that names the field (a labelled-by relation to a label; the group box
        around a control is a labelled-by target too, but not its label)."""
        for r in node.get_relation_set():
            if r.get_relation_type() != self.Atspi.RelationType.LABELLED_BY:
                continue
            for i in range(r.get_n_targets()):
                target = r.get_target(i)
                if target.get_role_name() == "label":
                    return target
        return None

    def focused(self, app):
        for n in self.walk(app):
            if self.has(n, self.Atspi.StateType.FOCUSED) and n.get_role_name() != "frame":
                return n
        return None

    def find(self, app, name, role=None):
        for n in self.walk(app):
            if n.get_name() == name and (role is None or n.get_role_name() == role):
                return n
        return None

    def extents(self, node):
        r = node.get_extents(self.Atspi.CoordType.SCREEN)
        return (r.x, r.y, r.width, r.height)


class Program:
    """One start of a portable copy of the executable with its config.ini; its standard error
    and exit status are kept (processes.Program)."""

    def __init__(self, tarvik, work, language, env, emulator):
        copy = portable_copy(tarvik, work, language, CONFIG[language])
        self.started = processes.Program([copy.exe, "--emulator", emulator.path], env)

    @property
    def pid(self):
        return self.started.pid

    def stop(self):
        """Ends the program; what it wrote to standard error."""
        errors = self.started.stderr_text()
        self.started.stop()
        return errors


class Check:
    def __init__(self, reader, env, window, app, language):
        self.r, self.env, self.window, self.app, self.lang = reader, env, window, app, language
        self.texts = TEXTS[language]

    def key(self, *keys):
        self.r.take()
        xdotool(self.env, "key", "--window", self.window, *keys)

    def next_focus(self, timeout=2.0):
        e = self.r.wait_event(lambda e: e[0] == "object:state-changed:focused" and e[1] == 1,
                              timeout)
        return None if e is None else e[4]

    def names(self, mode, when):
        """Every showing focusable control: a name, not its value; returns the figures."""
        controls = self.r.focusable(self.app)
        names = [c.get_name() for c in controls]
        meaningful = 0
        for c, name in zip(controls, names):
            values = self.r.values(c)
            if name.strip() and name not in values and names.count(name) == 1:
                meaningful += 1
            elif not measuring:
                fail(f"{when}: a {c.get_role_name()} has the name {name!r} "
                     f"(its value: {sorted(values)}; names seen: {names})")
        labelled = [c.get_name() for c in controls if self.r.label_of(c) is not None]
        if not measuring and len(labelled) != LABELLED[mode]:
            fail(f"{when}: {labelled} carry a labelled-by relation to a label, "
                 f"expected {LABELLED[mode]} fields")
        return len(controls), meaningful, len(labelled)

    def tab_cycle(self, backwards=False, limit=60):
        """The Tab stops from the focused control round to it again: (name, extents) each."""
        start = self.r.focused(self.app)
        stops = [] if start is None else [(start.get_name(), self.r.extents(start))]
        for _ in range(limit):
            self.key("shift+Tab" if backwards else "Tab")
            node = self.next_focus()
            if node is None:
                stops.append(("<no focus event>", None))
                continue
            stop = (node.get_name(), self.r.extents(node))
            if stops and stop == stops[0]:
                return stops
            if len(stops) > 2 and stop == stops[1]:
                # The start was reported differently when Tab came back to it (a list and the
                # item it shows): the round is complete without it.
                return stops[1:]
            stops.append(stop)
        return stops

    def tab_order(self, mode, english_stops, when):
        forward = self.tab_cycle()
        backward = self.tab_cycle(backwards=True)
        names = [name for name, _ in forward]
        if self.lang == ENGLISH and names != designed(mode):
            fail(f"{when}: Tab goes {names}, designed {designed(mode)}")
        if self.lang != ENGLISH:
            # The same controls in the same order: the same top left corners (a caption's
            # length may change a control's width).
            places = [place[:2] for _, place in forward]
            if places != [place[:2] for _, place in english_stops[mode]]:
                fail(f"{when}: Tab goes {names} at {places}, not as in English")
        back = [forward[0]] + list(reversed(forward[1:]))
        if backward != back:
            fail(f"{when}: Shift+Tab goes {[n for n, _ in backward]}, not the reverse of Tab")
        return forward

    def switch_mode(self, mode):
        """With the focus on the checked mode button, the arrow keys move and check."""
        current = self.r.focused(self.app)
        order = MODES[self.lang]
        at = order.index(current.get_name())
        while at != mode:
            self.key("Down" if mode > at else "Up")
            at += 1 if mode > at else -1
            if self.next_focus() is None:
                fail(f"the arrow key did not move to {order[at]!r}")
        self.r.pump(0.3)
        checked = self.r.find(self.app, order[mode], "radio button")
        if not self.r.has(checked, self.r.Atspi.StateType.CHECKED):
            fail(f"{order[mode]!r} is not checked after the arrow keys")

    def announcement(self, text, action, when):
        self.r.take()
        action()
        e = self.r.wait_event(lambda e: e[0] == "object:state-changed:showing" and e[1] == 1
                              and e[3] == text, timeout=5.0)
        if e is None and not measuring:
            fail(f"{when}: no announcement {text!r}; events: "
                 f"{[(t, d, r, n) for t, d, r, n, _ in self.r.events]}")
        if e is not None and e[2] != "notification" and not measuring:
            fail(f"{when}: {text!r} was announced by a {e[2]}, not a notification")
        if orca_log:
            self.r.pump(15.0)  # Orca takes its time with each event on a busy machine
        return e is not None


def focus_window(env, window):
    xdotool(env, "windowfocus", "--sync", window)


def start_orca(env, log):
    orca = subprocess.Popen(["orca", "--debug-file", log], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    return orca


def run_language(tarvik, work, env, reader, emulator, language, english_stops, figures):
    program = Program(tarvik, work, language, env, emulator)
    orca = None
    try:
        emulator.accept()
        window = wait_for_window(env, program.started)
        app = reader.application(program)
        focus_window(env, window)
        if orca_log:
            orca = start_orca(env, orca_log)
            reader.pump(8.0)
            focus_window(env, window)
        reader.pump(1.0)
        c = Check(reader, env, window, app, language)
        when = f"{language}"

        bar = [n for n in reader.walk(app) if n.get_role_name() == "status bar"]
        if not measuring and len(bar) != 1:
            fail(f"{when}: {len(bar)} status bars in the window")

        first = reader.focused(app)
        start = None if first is None else first.get_name()
        if not measuring and start != MODES[language][MASTER]:
            fail(f"{when}: the focus starts on {start!r}, not on the checked mode button")

        heard = c.announcement(c.texts["connected"], lambda: emulator.send(display.plug()),
                               f"{when}: plug")
        figures["status"] += heard
        figures["status changes"] += 1

        for mode in (MASTER, SLAVE, MASTER_SLAVE):
            mode_when = f"{when}, {MODES[ENGLISH][mode]}"
            if not measuring:
                c.switch_mode(mode)
            counts = c.names(mode, mode_when)
            if measuring:
                stops = c.tab_cycle()
                print(f"{mode_when}: focusable {counts[0]}, meaningful names {counts[1]}, "
                      f"labelled-by {counts[2]}, Tab stops {len(stops)}: "
                      f"{[n for n, _ in stops]}")
                ok = [n for n, _ in stops] == designed(mode)
                print(f"{mode_when}: Tab order as designed: {ok}")
                if orca_log:
                    reader.pump(20.0)
                break
            stops = c.tab_order(mode, english_stops, mode_when)
            if language == ENGLISH:
                english_stops[mode] = stops
            print(f"{mode_when}: {counts[0]} controls named, {counts[2]} labelled, "
                  f"{len(stops)} Tab stops in the designed order")

        if not measuring:
            check_return_and_marks(c, reader, app, env, emulator, when)

        heard = c.announcement(c.texts["saved"],
                               lambda: emulator.send(display.answer(display.SAVE_SETTINGS)),
                               f"{when}: answer")
        figures["status"] += heard
        figures["status changes"] += 1
        heard = c.announcement(c.texts["disconnected"],
                               lambda: emulator.send(display.unplug()),
                               f"{when}: unplug")
        figures["status"] += heard
        figures["status changes"] += 1
        emulator.close()
    finally:
        if orca is not None:
            reader.pump(15.0)
            orca.terminate()
            try:
                orca.wait(timeout=30)
            except subprocess.TimeoutExpired:
                orca.kill()
                orca.wait()
        err = program.stop()
    if not measuring and "Traceback" in err:
        fail(f"{language}: the program wrote {err}")


def check_return_and_marks(c, reader, app, env, emulator, when):
    """Return and keypad Enter press a focused button; a refused save puts the keyboard on the
    refused field, which describes why, and a click takes the mark away."""
    c.switch_mode(MASTER)
    read = reader.find(app, c.texts["read"], "push button")
    read.grab_focus()
    if c.next_focus() is None:
        fail(f"{when}: no focus on {c.texts['read']!r}")
    for key in ("Return", "KP_Enter"):
        c.key(key)
        line = emulator.next_line()
        if line != display.command(display.READ_SETTINGS):
            fail(f"{when}: {key} on the focused {c.texts['read']!r} sent {line}")
    print(f"{when}: Return and keypad Enter press the focused button")

    interval = reader.find(app, c.texts["interval"], "text")
    x, y, w, h = reader.extents(interval)
    xdotool(env, "mousemove", str(x + w // 2), str(y + h // 2), "click", "1")
    c.key("ctrl+a", "a", "b", "c")
    reader.pump(0.3)
    save = reader.find(app, c.texts["save"], "push button")
    save.grab_focus()
    c.next_focus()
    c.key("Return")
    focused = c.next_focus()
    if focused is None or focused.get_name() != c.texts["interval"]:
        fail(f"{when}: after the refused save the focus is on "
             f"{None if focused is None else focused.get_name()!r}, not the refused field")
    reader.pump(0.3)
    if interval.get_description() != c.texts["refused"]:
        fail(f"{when}: the refused field says {interval.get_description()!r}")
    xdotool(env, "mousemove", str(x + w // 2), str(y + h // 2), "click", "1")
    reader.pump(0.5)
    if interval.get_description() != "":
        fail(f"{when}: after a click the field still says {interval.get_description()!r}")
    print(f"{when}: the refused field takes the focus and is described until clicked")
    c.key("ctrl+a", "1", "0", "0", "0")
    # Back to the checked mode button for the next steps.
    reader.find(app, MODES[c.lang][MASTER], "radio button").grab_focus()
    c.next_focus()


measuring = False
orca_log = None


def main():
    global measuring, orca_log
    args = sys.argv[1:]
    measuring = "--measure" in args
    args = [a for a in args if a != "--measure"]
    if "--orca" in args:
        at = args.index("--orca")
        orca_log = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    tarvik = args[0]
    need_tools("Xvfb", "xdotool", "dbus-daemon")
    with scratch_folder() as work, xvfb() as x_display, session_bus(work) as address:
        os.environ.update(DISPLAY=x_display, DBUS_SESSION_BUS_ADDRESS=address)
        # This test's own bus, with the accessibility bus.
        env = session_env(x_display, XDG_CONFIG_HOME=os.path.join(work, "config"),
                          QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", DBUS_SESSION_BUS_ADDRESS=address)
        emulator = Emulator(work)
        figures = {"status": 0, "status changes": 0}
        try:
            reader = Reader()
        except (ImportError, ValueError) as e:
            fail(f"pyatspi is not usable ({e}); scripts/setup.sh test installs it")
        reader.wait_for_registry()
        english_stops = {}
        languages = (ENGLISH,) if measuring else (ENGLISH, POLISH)
        for language in languages:
            run_language(tarvik, work, env, reader, emulator, language, english_stops, figures)
        print(f"status changes that reached the reader as a notification: "
              f"{figures['status']} of {figures['status changes']}")
        if not measuring:
            print("PASS: the window as a screen reader sees it")


if __name__ == "__main__":
    main()
