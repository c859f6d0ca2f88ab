#!/usr/bin/env python3
"""The Windows packages: `cpack -G ZIP` and `cpack -G NSIS` in the build tree.

The zip holds exactly the two executables, the emulator module, the DLLs and plugins they load, Qt's Polish
translation, the MinGW runtime and the licence folder; every DLL that an executable or DLL of it
imports is in the zip or is Windows' own; tarvik-cli.exe runs from the unpacked folder under Wine
with nothing else on its path, and loads the emulator module there. The installer installs silently under Wine with its Start-menu
entry, its uninstaller and the association of saved configurations (*.tarvikcfg) with tarvik.exe,
and the uninstaller takes everything away again. Prints the sizes of both.

Usage: packages.py WINE_RUN BUILD_DIR OBJDUMP
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

from tarvik_test.checks import fail, wait_until

EXPECTED = {
    "tarvik.exe", "tarvik-cli.exe", "tarvik-emulator.dll",
    "Qt6Core.dll", "Qt6Gui.dll", "Qt6Widgets.dll", "Qt6Network.dll",
    "libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll",
    "platforms/qwindows.dll", "styles/qwindowsvistastyle.dll", "translations/qtbase_pl.qm",
    "licences/Qt-SOURCE.txt", "licences/LGPL-3", "licences/GPL-3", "licences/Qt-copyright.txt",
    "licences/MinGW-w64-winpthreads-copyright.txt", "licences/MinGW-w64-gcc-runtime-copyright.txt",
    "licences/Qt-translations-copyright.txt",
}


def cpack(build, generator):
    r = subprocess.run(["cpack", "-G", generator], cwd=build, capture_output=True, text=True,
                       timeout=600)
    if r.returncode != 0:
        fail(f"cpack -G {generator} failed:\n{r.stdout}\n{r.stderr}")
    ext = {"ZIP": "zip", "NSIS": "exe"}[generator]
    found = glob.glob(os.path.join(build, f"tarvik-*-win64.{ext}"))
    if len(found) != 1:
        fail(f"cpack -G {generator} made {found}")
    print(f"{os.path.basename(found[0])}: {os.path.getsize(found[0]) / 1e6:.1f} MB")
    return found[0]


def imports(objdump, path):
    r = subprocess.run([objdump, "-p", path], capture_output=True, text=True, timeout=60)
    return re.findall(r"DLL Name: (\S+)", r.stdout)


def check_zip(wine_run, zip_path, objdump, work):
    with zipfile.ZipFile(zip_path) as z:
        names = [n for n in z.namelist() if not n.endswith("/")]
        z.extractall(work)
    top = {n.split("/", 1)[0] for n in names}
    if len(top) != 1:
        fail(f"the zip does not unpack into one folder: {sorted(top)}")
    folder = os.path.join(work, top.pop())
    inside = {n.split("/", 1)[1] for n in names}
    if inside != EXPECTED:
        fail(f"the zip holds {sorted(inside - EXPECTED)} more and {sorted(EXPECTED - inside)} "
             "less than expected")
    shipped = {os.path.basename(n).lower() for n in inside if n.endswith(".dll")}
    system32 = os.path.join(os.environ["WINEPREFIX"], "drive_c", "windows", "system32")
    system = {n.lower() for n in os.listdir(system32)}
    for name in sorted(inside):
        if name.endswith((".exe", ".dll")):
            for dll in imports(objdump, os.path.join(folder, name)):
                # api-ms-win-*: API sets, which the Windows loader maps to its own DLLs.
                if (dll.lower() not in shipped and dll.lower() not in system
                        and not dll.lower().startswith("api-ms-win-")):
                    fail(f"{name} imports {dll}, which neither the zip nor Windows has")
    print(f"the zip holds {len(inside)} files; every import is in it or Windows' own")
    # Run from the unpacked folder alone: no Qt or MinGW folder on the path.
    env = dict(os.environ, WINEPATH="", QT_PLUGIN_PATH="")
    r = subprocess.run([wine_run, os.path.join(folder, "tarvik-cli.exe"), "--simulate",
                        "contrast", "get"], env=env, capture_output=True, timeout=180)
    if r.returncode != 0 or not r.stdout.strip().isdigit():
        fail(f"tarvik-cli.exe from the zip: exit {r.returncode}, output {r.stdout!r} "
             f"{r.stderr!r}")
    print(f"tarvik-cli.exe from the unpacked zip: contrast {r.stdout.decode().strip()}")
    # --emulator loads the module beside the executable (and Qt Network with it); no emulator
    # listens, which is the error after the module has loaded.
    r = subprocess.run([wine_run, os.path.join(folder, "tarvik-cli.exe"), "--emulator",
                        "tarvik-no-emulator", "list"], env=env, capture_output=True, timeout=180)
    if r.returncode == 0 or b"Cannot connect to the emulator" not in r.stderr:
        fail(f"tarvik-cli.exe --emulator from the zip: exit {r.returncode}, {r.stderr!r}")
    print("tarvik-cli.exe from the unpacked zip loads its emulator module")


def registry_value(wine_run, key):
    """The default value of a registry key, or None when the key is not there."""
    r = subprocess.run([wine_run, "reg", "query", key, "/ve"], capture_output=True, timeout=120)
    if r.returncode != 0:
        return None
    for line in r.stdout.decode("utf-8", "replace").splitlines():
        if "REG_SZ" in line:
            return line.split("REG_SZ", 1)[1].strip()
    return ""


def check_association(wine_run, installed):
    """Saved configurations open in the installed window: *.tarvikcfg names the type, whose open
    command hands the file to tarvik.exe; after the uninstall neither key is left."""
    keys = ("HKCR\\.tarvikcfg", "HKCR\\Tarvik.Configuration\\shell\\open\\command")
    if not installed:
        left = [k for k in keys if registry_value(wine_run, k) is not None]
        if left:
            fail(f"the uninstaller left the association {left}")
        print("uninstalled: the association of .tarvikcfg is gone")
        return
    kind = registry_value(wine_run, keys[0])
    command = registry_value(wine_run, keys[1])
    if kind != "Tarvik.Configuration" or command is None or \
            not command.endswith('\\Tarvik-MODBUS PC\\tarvik.exe" "%1"'):
        fail(f".tarvikcfg is not associated with tarvik.exe: {kind!r}, {command!r}")
    print(f".tarvikcfg opens with {command}")


def check_installer(wine_run, installer):
    drive_c = os.path.join(os.environ["WINEPREFIX"], "drive_c")
    target = os.path.join(drive_c, "Program Files", "Tarvik-MODBUS PC")
    menu = os.path.join(drive_c, "ProgramData", "Microsoft", "Windows", "Start Menu",
                        "Programs", "Tarvik-MODBUS PC")
    r = subprocess.run([wine_run, installer, "/S"], capture_output=True, timeout=300)
    if r.returncode != 0:
        fail(f"the installer ended with {r.returncode}: {r.stderr!r}")
    wait_until(lambda: os.path.exists(os.path.join(target, "Uninstall.exe")), 120,
               "the installer left no uninstaller", interval=0.5)
    for name in ("tarvik.exe", "tarvik-cli.exe", "tarvik-emulator.dll", "Qt6Widgets.dll", "platforms/qwindows.dll",
                 "translations/qtbase_pl.qm"):
        if not os.path.exists(os.path.join(target, name)):
            fail(f"the installer did not install {name}")
    entries = sorted(os.listdir(menu)) if os.path.isdir(menu) else []
    if "Tarvik-MODBUS PC.lnk" not in entries:
        fail(f"no Start-menu entry for the window; the menu folder holds {entries}")
    print(f"installed into Program Files; Start menu: {entries}")
    check_association(wine_run, True)
    r = subprocess.run([wine_run, os.path.join(target, "Uninstall.exe"), "/S"],
                       capture_output=True, timeout=300)
    # The uninstaller runs from a copy of itself and returns at once.
    wait_until(lambda: not os.path.exists(os.path.join(target, "tarvik.exe"))
               and not os.path.exists(menu), 120,
               "the uninstaller left the program or its menu entry", interval=0.5)
    left = [os.path.relpath(os.path.join(d, f), target)
            for d, _, files in os.walk(target) for f in files]
    if left:
        fail(f"the uninstaller left {left}")
    print("uninstalled: the program folder and the Start-menu entry are gone")
    check_association(wine_run, False)


def main():
    wine_run, build, objdump = sys.argv[1:4]
    os.environ["WINEPREFIX"] = subprocess.run([wine_run, "--prefix"], capture_output=True,
                                              text=True, check=True).stdout.strip()
    for old in glob.glob(os.path.join(build, "tarvik-*-win64.*")):
        os.remove(old)
    work = tempfile.mkdtemp()
    try:
        check_zip(wine_run, cpack(build, "ZIP"), objdump, work)
        check_installer(wine_run, cpack(build, "NSIS"))
        print("PASS: the zip and the installer")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
