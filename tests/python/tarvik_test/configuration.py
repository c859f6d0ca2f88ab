"""A display's configuration as the window's files hold it (JSON: the work-mode settings, the
baud rate and the contrast), and the frames the display receives when it is saved, written out
here byte by byte from the configuration, never from the program's own code."""
import copy
import json

from tarvik_test import emulator as display

TYPES = ["WORD", "DWORD", "INT", "DINT", "REAL"]
RATES = [9600, 19200, 38400, 56000, 57600, 115200]

# A Master-mode configuration far from the window's defaults in every field: two active rows,
# one inactive row shown, one active row hidden, a baud rate and a contrast of its own.
BENCH = {
    "mode": "master", "address": 33, "timeout": 1500, "interval": 250, "change_time": 4000,
    "registers": [
        {"active": True, "address": 258, "type": "DWORD", "decimal_point": 1, "blink": True,
         "shown": True},
        {"active": False, "address": 0, "type": "WORD", "decimal_point": 0, "blink": False,
         "shown": True},
        {"active": True, "address": 40001, "type": "REAL", "decimal_point": 3, "blink": False,
         "shown": False},
        {"active": False, "address": 0, "type": "WORD", "decimal_point": 0, "blink": False,
         "shown": True},
    ],
    "baud_rate": 38400, "contrast": 64,
}


def bench(**changes):
    """A copy of BENCH with the given top-level fields changed."""
    config = copy.deepcopy(BENCH)
    config.update(changes)
    return config


def write(path, config):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(config, f)


def settings_block(c):
    """The 60-byte SaveSettings block of a Master-mode configuration: code, mode, address,
    timeout, interval, the rows' flags, addresses, types, points, blinking, shown, change time."""
    rows = c["registers"]
    b = [display.SAVE_SETTINGS, 1, c["address"]] + list(c["timeout"].to_bytes(2, "big"))
    b += list(c["interval"].to_bytes(2, "big"))
    b += [1 if r["active"] else 0 for r in rows]
    for r in rows:
        b += list((r["address"] if r["active"] else 0).to_bytes(2, "big"))
    b += [TYPES.index(r["type"]) for r in rows]
    b += [r["decimal_point"] for r in rows]
    b += [1 if r["blink"] else 0 for r in rows]
    b += [1 if r["shown"] else 0 for r in rows]
    b += list(c["change_time"].to_bytes(2, "big"))
    b += [0] * (60 - len(b))
    return bytes(b)


def save_frames(c, device=display.DISPLAY_ID):
    """What the emulator receives for "Save settings", the baud rate's "Save" and the
    contrast's "Save" with configuration c in the window: (settings, baud rate, contrast)."""
    return (display.output(settings_block(c), device),
            display.output(bytes([display.SAVE_BAUD_RATE, RATES.index(c["baud_rate"])]), device),
            display.output(bytes([display.SAVE_CONTRAST, c["contrast"]]), device))


def settings_answer(c, device=display.DISPLAY_ID):
    """The display's answer to "Read settings" when it holds configuration c: the settings
    block with the answer's code in its first byte."""
    return display.answer(display.READ_SETTINGS, *settings_block(c)[1:], device=device)
