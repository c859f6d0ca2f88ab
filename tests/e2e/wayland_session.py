#!/usr/bin/env python3
"""End to end: the real tarvik window in a Wayland session.

A headless sway (from Debian) is the compositor. sway refuses to run as root, so the test runs
it, and the tool, as the unprivileged user "nobody" with a private runtime folder. The tool runs
with the wayland platform from a copy of the executable named tarvik-1.0, so that the app_id
cannot come from the executable's name. What the compositor holds of the window (its caption,
its app_id and the shell it speaks) is read from sway's tree, and the window is closed the way a
compositor closes windows: sway's "kill" sends xdg_toplevel.close. config.ini must then keep the
stored position (a Wayland client neither learns nor chooses its place) and get the language.
The window runs without Qt's EGL integration, so that no graphics driver of the machine is in
its process (checked in its memory map): what the test sees does not depend on the CPU or GPU.
"""
import glob
import json
import os
import subprocess
import sys

from tarvik_test.checks import TIMEOUT, fail, need_tools, wait_until
from tarvik_test.portable import portable_copy
from tarvik_test.processes import Program, as_user, scratch_folder
from tarvik_test.x11 import CAPTION, NO_SESSION_BUS

NOBODY = 65534
# Language 7 names no entry: the window opens in English and a close stores 1.
STORED = "[Options]\nScreenTop=100\nScreenLeft=200\nLanguage=7\n"
EXPECTED = "[Options]\nScreenTop=100\nScreenLeft=200\nLanguage=1\n"


# The window's widgets draw into shared memory; the EGL client buffer integration that Qt's
# Wayland platform loads besides them brings in the machine's graphics stack (Mesa and its
# software driver on a machine without a GPU), whose allocations differ with the CPU and the
# driver (Mesa keeps one for the process's life on some AMD processors, which the leak check
# of the sanitizer build then reports). No such integration is named "none", so Qt loads none
# (it says so once on standard error) and the test holds on any machine.
NO_EGL = {"QT_WAYLAND_CLIENT_BUFFER_INTEGRATION": "none"}
GRAPHICS_DRIVERS = ("libEGL_mesa", "libGLX_mesa", "/dri/", "libgallium", "libLLVM", "libgbm")


def graphics_drivers(pid):
    """The graphics drivers' libraries that process pid maps."""
    with open(f"/proc/{pid}/maps") as f:
        paths = {line.split()[-1] for line in f if "/" in line}
    return sorted(p for p in paths if any(d in p for d in GRAPHICS_DRIVERS))


def as_nobody(command):
    return as_user(NOBODY, command)


def own_folder(path):
    os.mkdir(path)
    os.chown(path, NOBODY, NOBODY)
    os.chmod(path, 0o700)
    return path


def start_sway(work):
    runtime = own_folder(os.path.join(work, "runtime"))
    config = os.path.join(work, "sway.config")
    with open(config, "w") as f:
        f.write("xwayland disable\noutput HEADLESS-1 resolution 1024x768\n")
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": runtime,
           "XDG_RUNTIME_DIR": runtime, "WLR_BACKENDS": "headless",
           "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"}
    sway = Program(as_nobody(["sway", "-c", config]), env)

    def listening():
        sockets = glob.glob(os.path.join(runtime, "wayland-*[0-9]"))
        ipc = glob.glob(os.path.join(runtime, "sway-ipc.*.sock"))
        if sockets and ipc:
            return dict(env, WAYLAND_DISPLAY=os.path.basename(sockets[0]), SWAYSOCK=ipc[0])
        if sway.ended():
            fail("sway did not start: " + sway.end_report())
        return None

    return sway, wait_until(listening, TIMEOUT, lambda: "sway did not start: "
                            + sway.end_report(), interval=0.1)


def swaymsg(env, *args):
    r = subprocess.run(as_nobody(["swaymsg", *args]), env=env, capture_output=True, text=True,
                       timeout=10)
    if r.returncode != 0:
        fail(f"swaymsg {' '.join(args)}: {r.stdout.strip()} {r.stderr.strip()}")
    return r.stdout


def views(node):
    """Every window in sway's tree."""
    if node.get("pid"):
        yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from views(child)


def wait_for_view(env, program):
    def shown():
        tree = json.loads(swaymsg(env, "-t", "get_tree"))
        for view in views(tree):
            if view["pid"] == program.pid and view.get("name") == CAPTION:
                return view
        if program.ended():
            fail("the window ended before showing: " + program.end_report())
        return None

    return wait_until(shown, TIMEOUT,
                      "sway shows no window of the tool with the caption " + repr(CAPTION))


def main():
    tarvik = os.path.abspath(sys.argv[1])
    need_tools("sway", "swaymsg", "setpriv")
    with scratch_folder(mode=0o755) as work:
        sway, env = start_sway(work)
        try:
            closed_by_compositor(tarvik, work, env)
        finally:
            sway.stop()


def closed_by_compositor(tarvik, work, env):
    # The executable's name is not the app_id, so that the app_id cannot come from it.
    copy = portable_copy(tarvik, work, "tool", STORED, exe_name="tarvik-1.0", owner=NOBODY)
    # The sanitizer builds' options (and their list of system libraries' leaks) go along.
    sanitizers = {k: v for k, v in os.environ.items() if k.endswith("SAN_OPTIONS")}
    tool_env = dict(env, QT_QPA_PLATFORM="wayland", DBUS_SESSION_BUS_ADDRESS=NO_SESSION_BUS,
                    XDG_CONFIG_HOME=os.path.join(copy.folder, "config"), **NO_EGL, **sanitizers)
    tool = Program(as_nobody([copy.exe, "--simulate"]), tool_env)
    try:
        view = wait_for_view(env, tool)
        if view.get("shell") != "xdg_shell" or view.get("app_id") != "tarvik":
            fail(f"sway holds the window as shell {view.get('shell')!r} with app_id "
                 f"{view.get('app_id')!r}, not as xdg_shell with app_id 'tarvik'")
        print(f"sway shows {CAPTION!r}, app_id 'tarvik', over xdg_shell")
        drivers = graphics_drivers(tool.pid)
        if drivers:
            fail("the window's process maps the system's graphics drivers, which this test keeps "
                 "out: " + ", ".join(drivers))
        swaymsg(env, f'[pid={tool.pid}] kill')
        try:
            status = tool.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            fail("the window did not end within 10 s of xdg_toplevel.close")
        if status != 0:
            fail("the window did not end as closed; " + tool.end_report())
        written = copy.ini_text()
        if written != EXPECTED:
            fail(f"after the close config.ini holds {written!r}, not {EXPECTED!r}")
        print("closed by the compositor: the stored position kept, the language written")
        print("PASS: the window in a Wayland session")
    finally:
        tool.stop()


if __name__ == "__main__":
    main()
