#!/usr/bin/env python3
"""End to end: what the Orca screen reader says about the real tarvik window.

Each language runs on an Xvfb and a private D-Bus session (with its accessibility bus) of its
own, with the program and one simulated display (--simulate) and Orca, all started and ended by
this test. What Orca speaks goes to a private speech-dispatcher whose only output module writes
every text it is given to a file (no synthesiser, no sound); that file is what the test judges,
key by key: at start ("Connected"), on window focus (title, checked mode), at every Tab stop of
each work mode (name, role, state, the value whole and once), on changing a list and a check
box, on "Read settings" and a refused save, at the baud rate, the contrast and the language
picker; no column caption is read as loose text and the work-mode group is named once. In
English and in Polish (Orca in Polish too, with a Polish locale compiled into the test's folder).

`--show` prints everything Orca said, key by key; `--orca-log FILE` keeps Orca's debug log
(FILE.en, FILE.pl); languages may follow the program ("en", "pl"). Orca starts only once per
user: with another Orca of this user running, the test fails at once.
"""
import os
import re
import subprocess
import sys
import time

from tarvik_test.checks import fail, need_tools, poll
from tarvik_test.portable import portable_copy
from tarvik_test.processes import Program, scratch_folder, stop_process
from tarvik_test.x11 import session_bus, session_env, wait_for_window, xdotool, xvfb

ENGLISH, POLISH = "en", "pl"
QUIET = 0.6      # s of silence after which Orca is taken to have finished with a key
KEY_WAIT = 10.0  # s at most for the first word after a key
SETTLE = 20.0    # s at most for one key's whole speech
START_WAIT = 60.0

CONFIG = {ENGLISH: "[Options]\nLanguage=1\n", POLISH: "[Options]\nLanguage=0\n"}

# Orca's own words in each language (its role and state names).
ORCA = {
    ENGLISH: {"radio": "radio button", "checked": "checked", "not checked": "not checked",
              "check box": "check box", "text": "text", "combo": "combo box",
              "button": "button", "slider": "slider", "selected": "selected"},
    POLISH: {"radio": "przycisk radiowy", "checked": "zaznaczony", "not checked":
             "niezaznaczony", "check box": "przycisk opcji", "text": "napis",
             "combo": "wejście z opcjami", "button": "przycisk", "slider": "suwak",
             "selected": "zaznaczono"},
}

TEXTS = {
    ENGLISH: {"title": "Tarvik-MODBUS PC - 1.00", "connected": "Connected",
              "read done": "Parameters read", "refused": "The text is not a number",
              "modes": ["Slave mode", "Master mode", "Master - slave mode"],
              "group": "Work mode configuration",
              # "MOBDUS" is the window's own spelling of the caption, kept exactly.
              "captions": ["MODBUS address register", "MOBDUS register type", "Show on screen"],
              "register": "Register {n} {what}", "no": "No", "yes": "Yes",
              "active": "active", "address": "address", "type": "type",
              "point": "decimal point", "blink": "blinking", "disp": "shown on screen",
              "interval": "Interval [ms]", "timeout": "Timeout [ms]",
              "change": "Change screen [ms]", "device": "Device address",
              "save": "Save settings", "read": "Read settings", "baud": "Baudrate:",
              "save baud": "Save baud rate", "read baud": "Read baud rate",
              "contrast": "Contrast", "save contrast": "Save contrast",
              "read contrast": "Read contrast", "language": "Language",
              "language entry": "English"},
    POLISH: {"title": "Tarvik-MODBUS PC - 1.00", "connected": "Połączony",
             "read done": "Parametry zostały odczytane", "refused": "Tekst nie jest liczbą",
             "modes": ["Tryb Slave", "Tryb Master", "Tryb Master - Slave"],
             "group": "Konfiguracja trybu pracy",
             "captions": ["Adres rejestru MODBUS", "Typ zmiennej w rejestrze",
                          "Pokaż na ekranie"],
             "register": "Rejestr {n} {what}", "no": "Nie", "yes": "Tak",
             "active": "aktywny", "address": "adres", "type": "typ",
             "point": "kropka dziesiętna", "blink": "mruganie",
             "disp": "pokazany na ekranie",
             "interval": "Interwał [ms]", "timeout": "Timeout [ms]",
             "change": "Zmiana ekranu [ms]", "device": "Adres urządzenia",
             "save": "Zapisz ustawienia", "read": "Odczytaj ustawienia", "baud": "Prędkość MODBUS:",
             "save baud": "Zapisz prędkość MODBUS", "read baud": "Odczytaj prędkość MODBUS",
             "contrast": "Kontrast", "save contrast": "Zapisz kontrast",
             "read contrast": "Odczytaj kontrast", "language": "Język",
             "language entry": "Polski"},
}


class Speech:
    """The private speech-dispatcher and the file its output module writes."""

    def __init__(self, folder):
        self.folder = folder
        conf = os.path.join(folder, "speechd")
        os.makedirs(os.path.join(conf, "modules"))
        os.makedirs(os.path.join(folder, "speechd-log"))
        os.makedirs(os.path.join(folder, "speechd-home"))
        self.spoken = os.path.join(folder, "spoken.txt")
        self.socket = os.path.join(folder, "speechd.sock")
        with open(os.path.join(conf, "speechd.conf"), "w") as f:
            f.write('LogLevel 3\nLogDir "%s"\nAudioOutputMethod "libao"\n'
                    'AddModule "capture" "sd_generic" "capture.conf"\n'
                    'DefaultModule capture\n' % os.path.join(folder, "speechd-log"))
        with open(os.path.join(conf, "modules", "capture.conf"), "w") as f:
            # One text a line; sd_generic hands the text over with its quotes escaped.
            f.write('GenericExecuteSynth "printf \'%%s\\\\n\' \\\'$DATA\\\' >> \\\'%s\\\'"\n'
                    'GenericLanguage "en" "en" "utf-8"\nGenericLanguage "pl" "pl" "utf-8"\n'
                    'AddVoice "en" "MALE1" "en"\nAddVoice "pl" "MALE1" "pl"\n' % self.spoken)
        with open(os.path.join(folder, "speechd-home", ".libao"), "w") as f:
            f.write("default_driver=null\n")
        open(self.spoken, "w").close()
        env = dict(os.environ, HOME=os.path.join(folder, "speechd-home"))
        self.proc = subprocess.Popen(
            ["speech-dispatcher", "-s", "-C", conf, "-c", "unix_socket", "-S", self.socket,
             "-t", "0", "-L", os.path.join(folder, "speechd-log"),
             "-P", os.path.join(folder, "speechd.pid")],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        listening = poll(lambda: os.path.exists(self.socket) or self.proc.poll() is not None,
                         20, interval=0.1) and os.path.exists(self.socket)
        if not listening:
            self.stop()
            fail("the private speech-dispatcher did not start")

    def lines(self):
        with open(self.spoken, encoding="utf-8", errors="replace") as f:
            return [line.strip() for line in f if line.strip()]

    def stop(self):
        stop_process(self.proc)


def other_orcas():
    r = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True,
                       text=True)
    return r.stdout.split()


def polish_locale(work):
    """pl_PL.UTF-8 compiled into a folder of the test's (Debian ships it uncompiled)."""
    folder = os.path.join(work, "locale")
    os.makedirs(folder, exist_ok=True)
    r = subprocess.run(["localedef", "-i", "pl_PL", "-f", "UTF-8",
                        os.path.join(folder, "pl_PL.UTF-8")], capture_output=True, text=True,
                       timeout=120)
    if r.returncode not in (0, 1) or not os.path.isdir(os.path.join(folder, "pl_PL.UTF-8")):
        fail(f"localedef could not compile pl_PL.UTF-8: {r.stderr.strip()}")
    return folder


class Orca:
    def __init__(self, folder, env, speech, language, locales, log):
        prefs = os.path.join(folder, "prefs")
        os.makedirs(prefs)
        orca_env = dict(env, SPEECHD_ADDRESS="unix_socket:" + speech.socket,
                        SPEECHD_CMD="/bin/false", XDG_DATA_HOME=os.path.join(folder, "data"),
                        XDG_CONFIG_HOME=os.path.join(folder, "config"),
                        XDG_CACHE_HOME=os.path.join(folder, "cache"))
        if language == POLISH:
            orca_env.update(LOCPATH=locales, LANG="pl_PL.UTF-8", LC_ALL="pl_PL.UTF-8",
                            LANGUAGE="pl")
        else:
            orca_env.update(LANG="C.UTF-8", LC_ALL="C.UTF-8", LANGUAGE="en")
        command = ["orca", "-u", prefs]
        if log:
            command += ["--debug-file", log]
        self.errors = os.path.join(folder, "orca.err")
        with open(self.errors, "ab") as errors:
            self.proc = subprocess.Popen(command, env=orca_env, stdin=subprocess.DEVNULL,
                                         stdout=subprocess.DEVNULL, stderr=errors)

    def error_tail(self):
        with open(self.errors, errors="replace") as f:
            return "\n    ".join(f.read().splitlines()[-15:]) or "(nothing)"

    def stop(self):
        stop_process(self.proc)


class Listener:
    """Presses keys in the window and collects what Orca says in answer to each."""

    def __init__(self, env, speech, language):
        self.env, self.speech, self.lang = env, speech, language
        self.window = None
        self.seen = len(speech.lines())
        self.heard = []  # (key, what was said)

    def wait(self, what, until=None, first=KEY_WAIT):
        """What Orca says from now on: until until(text) holds (when given; at most SETTLE
        seconds) and then, or without until, until it has been quiet for QUIET seconds (at
        most `first` seconds for the first word)."""
        start = time.monotonic()
        heard = {"count": self.seen, "change": start, "text": ""}

        def finished():
            now = time.monotonic()
            lines = self.speech.lines()
            if len(lines) != heard["count"]:
                heard["count"], heard["change"] = len(lines), now
            heard["text"] = text = " ".join(lines[self.seen:heard["count"]])
            if until is not None and not until(text):
                return False
            if heard["count"] > self.seen:
                return now - heard["change"] >= QUIET
            return now - start >= first

        poll(finished, max(SETTLE, first), interval=0.1)
        self.seen, text = heard["count"], heard["text"]
        self.heard.append((what, text))
        if showing:
            print(f"  [{self.lang}] {what:<14} -> {text!r}")
        return text

    def key(self, *keys, until=None):
        xdotool(self.env, "key", "--window", self.window, *keys)
        return self.wait("+".join(keys), until)

    def type(self, text):
        xdotool(self.env, "type", "--window", self.window, text)
        return self.wait(f"type {text}")


def saying(*words):
    """A wait's condition: the text says each of the words whole."""
    return lambda text: all(has_word(text, w) for w in words)


def has_word(text, word):
    """Whether the text says the word (or words) whole, not as part of a longer one."""
    return count_words(text, word) > 0


def count_words(text, word):
    pattern = r"(?<![\w])" + re.escape(word.lower()) + r"(?![\w])"
    return len(re.findall(pattern, text.lower()))


def presentation(text, name):
    """What was said from the last mention of the name on: the presentation of the control
    that took the focus (earlier words may belong to events before it)."""
    at = text.lower().rfind(name.lower())
    return None if at < 0 else text[at:]


showing = False


def start_language(tarvik, work, language):
    copy = portable_copy(tarvik, work, language, CONFIG[language])
    return copy.folder, copy.exe


def start_orca(folder, env, speech, language, locales):
    """Orca, once it has spoken ("Screen reader on"). Orca has been seen to end at its start
    now and then (SIGTRAP, before the window exists); it is then started once more."""
    for attempt in (1, 2):
        orca = Orca(os.path.join(folder, f"orca-{attempt}"), env, speech, language, locales,
                    orca_log and f"{orca_log}.{language}")
        if not poll(lambda: speech.lines() or orca.proc.poll() is not None, START_WAIT):
            orca.stop()
            fail(f"{language}: Orca said nothing within {START_WAIT:.0f} s of its start")
        if orca.proc.poll() is None:
            time.sleep(2.0)
            return orca
        print(f"{language}: Orca ended at its start (status {orca.proc.returncode}); its "
              f"standard error:\n    {orca.error_tail()}")
    fail(f"{language}: Orca ended at its start twice")


def run_language(tarvik, work, env, language, locales):
    folder, exe = start_language(tarvik, work, language)
    speech = Speech(folder)
    orca = program = None
    try:
        orca = start_orca(folder, env, speech, language, locales)
        listen = Listener(env, speech, language)
        program = Program([exe, "--simulate"], env)
        listen.window = wait_for_window(env, program)
        judge(listen, language)
    finally:
        if program is not None:
            program.stop()
        if orca is not None:
            orca.stop()
        speech.stop()


def main():
    global showing, orca_log
    args = sys.argv[1:]
    showing = "--show" in args
    args = [a for a in args if a != "--show"]
    if "--orca-log" in args:
        at = args.index("--orca-log")
        orca_log = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    tarvik = args[0]
    languages = args[1:] or [ENGLISH, POLISH]
    need_tools("Xvfb", "xdotool", "dbus-daemon", "orca", "speech-dispatcher", "localedef")
    if other_orcas():
        fail(f"another Orca of this user runs (pids {other_orcas()}); Orca starts once per user")
    with scratch_folder() as work:
        locales = polish_locale(work) if POLISH in languages else None
        for language in languages:
            in_own_session(tarvik, work, language, locales)
        print("PASS: Orca reads the window whole, in " + " and ".join(languages))


def in_own_session(tarvik, work, language, locales):
    """One language on an X server and a D-Bus session of its own (with the accessibility bus
    they bring), so that nothing of one Orca's run reaches the next."""
    with xvfb() as display, session_bus(work) as address:
        env = session_env(display, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                          XDG_CONFIG_HOME=os.path.join(work, language + "-config"),
                          DBUS_SESSION_BUS_ADDRESS=address)
        run_language(tarvik, work, env, language, locales)


def register(t, n, what):
    return t["register"].format(n=n, what=t[what])


def master_stops(t, shown_column=True):
    """The Tab stops of a register panel after its mode button, as the window starts: (name,
    role, state or value, keys to press there with what each must make Orca say)."""
    row = [(register(t, 1, "active"), "check box", "checked", []),
           (register(t, 1, "address"), "text", "", []),
           (register(t, 1, "type"), "combo", "WORD", [("Down", "DWORD"), ("Up", "WORD")]),
           (register(t, 1, "point"), "combo", "0", [("Down", "1"), ("Up", "0")]),
           (register(t, 1, "blink"), "combo", t["no"], [("Down", t["yes"]), ("Up", t["no"])])]
    if shown_column:
        row.append((register(t, 1, "disp"), "combo", t["yes"], []))
    row.append((register(t, 2, "active"), "check box", "not checked",
                [("space", "checked"), ("space", "not checked")]))
    row += [(register(t, n, "active"), "check box", "not checked", []) for n in (3, 4)]
    return row


def right_column(t, interval=True):
    column = [(t["interval"], "text", "1000", [])] if interval else []
    return column + [(t["timeout"], "text", "5000", []), (t["change"], "text", "1000", []),
                     (t["device"], "text", "1", [])]


def settings_buttons(t):
    return [(t["save"], "button", None, []), (t["read"], "button", None, [])]


def device_settings(t):
    return [(t["baud"], "combo", "9600", []), (t["save baud"], "button", None, []),
            (t["read baud"], "button", None, []),
            ("Display contrast:" if t is TEXTS[ENGLISH] else "Kontrast wyświetlacza:",
             "slider", "10", [("Right", "11"), ("Left", "10")]),
            (t["save contrast"], "button", None, []), (t["read contrast"], "button", None, []),
            (t["language"], "combo", t["language entry"], [])]


class Judge:
    def __init__(self, listen, language):
        self.listen, self.lang = listen, language
        self.t, self.o = TEXTS[language], ORCA[language]
        self.faults = []

    def fault(self, what, text):
        self.faults.append(f"{self.lang}, {what}: Orca said {text!r}")

    def nothing_stray(self, what, text):
        """No column caption read as loose text, the group's name at most once."""
        for caption in self.t["captions"]:
            if caption.lower() in text.lower():
                self.fault(f"{what}: the caption {caption!r} read as text of the panel", text)
        group = self.t["group"].strip().lower()
        if text.lower().count(group) > 1:
            self.fault(f"{what}: {self.t['group']!r} said more than once", text)

    def said(self, what, text, *expected):
        for word in expected:
            if not has_word(text, word):
                self.fault(f"{what}: {word!r} missing", text)

    def state_said(self, what, text, state):
        o = self.o
        if state == "checked" and (not has_word(text, o["checked"])
                                   or has_word(text, o["not checked"])):
            self.fault(f"{what}: not said to be checked", text)
        if state == "not checked" and not has_word(text, o["not checked"]):
            self.fault(f"{what}: not said to be not checked", text)

    def stop(self, key, name, role, value, changes):
        what = f"{key} to {name!r}"
        text = self.listen.key(key, until=saying(name))
        self.nothing_stray(what, text)
        shown = presentation(text, name)
        if shown is None:
            self.fault(f"{what}: the name is missing", text)
            return
        self.said(what, shown, self.o[role])
        if role == "check box":
            self.state_said(what, shown, value)
        elif value:
            self.said(what + " (the value whole)", shown, value)
            after = shown[len(name):]
            if count_words(after, value) > 1:
                self.fault(f"{what}: the value {value!r} said more than once", text)
        for change, result in changes:
            heard = self.listen.key(change, until=saying(self.o[result] if role ==
                                                           "check box" else result))
            if role == "check box":
                self.state_said(f"{change} on {name!r}", heard, result)
            else:
                self.said(f"{change} on {name!r}", heard, result)

    def stops(self, stops):
        for name, role, value, changes in stops:
            self.stop("Tab", name, role, value, changes)

    def mode(self, key, mode):
        name = self.t["modes"][mode]
        text = self.listen.key(key, until=saying(name))
        self.nothing_stray(f"{key} to {name!r}", text)
        shown = presentation(text, name)
        if shown is None:
            self.fault(f"{key}: the mode {name!r} is missing", text)


def judge(listen, language):
    j = Judge(listen, language)
    t = j.t
    started = listen.wait("start", until=saying(t["connected"]), first=START_WAIT)
    j.said("at start", started, t["connected"])
    xdotool(listen.env, "windowfocus", "--sync", listen.window)
    focus = listen.wait("window focus", until=saying(t["modes"][1]))
    j.nothing_stray("on window focus", focus)
    j.said("on window focus", focus, t["title"], t["modes"][1], j.o["radio"])
    j.stops(master_stops(t) + right_column(t) + settings_buttons(t) + device_settings(t))
    j.mode("Tab", 1)
    j.mode("Up", 0)
    j.stops(right_column(t, interval=False)[0:1] + right_column(t, interval=False)[2:])
    listen.key("shift+Tab")
    listen.key("shift+Tab")
    j.mode("Down", 1)
    j.mode("Down", 2)
    j.stops(master_stops(t, shown_column=False) + right_column(t, interval=False)
            + settings_buttons(t))
    read = listen.key("Return", until=saying(t["read done"]))
    j.said("on Read settings", read, t["read done"])
    refused_save(j)
    if j.faults:
        fail("\n  ".join([f"{len(j.faults)} of what Orca said is not right:"] + j.faults))
    print(f"{language}: {len(listen.heard)} steps, Orca said what each must")


def refused_save(j):
    """A text that is not a number, a save: the keyboard lands on the refused field, which Orca
    names with its text and why it was refused."""
    listen, t = j.listen, j.t
    listen.key("shift+Tab")
    listen.key("shift+Tab")
    listen.key("ctrl+a")
    listen.type("abc")
    listen.key("Tab")
    refused = listen.key("Return", until=saying(t["refused"]))
    shown = presentation(refused, t["device"])
    if shown is None:
        j.fault("after the refused save: the refused field is not named", refused)
    else:
        j.said("after the refused save", shown, "abc", t["refused"])
    listen.key("ctrl+a")
    listen.type("1")


orca_log = None

if __name__ == "__main__":
    main()
