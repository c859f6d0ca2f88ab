#!/usr/bin/env python3
"""Start-up and peak memory of window programs beside the bare window of the same widgets,
measured side by side: one Xvfb, the programs started in turn (a round starts each once, the
order rotating from round to round), each start timed by bench_first_map from the spawn to the
first window mapped, its peak resident memory and its libraries read HOLD_MS after the spawn.

Usage: startup_vs_bare.py FIRST_MAP STARTS HOLD_MS NAME=COMMAND... (the first is the yardstick)
Prints, per program, the medians (min-max) and the ratio of the medians to the yardstick's.
"""
import os
import re
import select
import shlex
import statistics
import subprocess
import sys

LINE = re.compile(r"first_map_ms=([\d.]+) peak_rss_kb=(\d+) libraries=(\d+) network=(\d)")


def start_xvfb():
    read_end, write_end = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-noreset", "-screen", "0",
                             "1024x768x24", "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, pass_fds=(write_end,))
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], 10)
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            proc.kill()
            sys.exit("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return proc, ":" + number.strip().decode()


def one_start(first_map, hold_ms, command, env):
    run = subprocess.run([first_map, str(hold_ms), *command], env=env, capture_output=True,
                         text=True, timeout=60)
    m = LINE.search(run.stdout)
    if run.returncode != 0 or not m:
        sys.exit(f"{command[0]}: {run.stdout} {run.stderr}")
    return float(m.group(1)), int(m.group(2)) / 1024.0, int(m.group(3)), int(m.group(4))


def spread(values, unit):
    return f"{statistics.median(values):.1f} {unit} ({min(values):.1f}-{max(values):.1f})"


def main():
    first_map, starts, hold_ms = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    programs = [arg.split("=", 1) for arg in sys.argv[4:]]
    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display,
               DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/tarvik-bench/no-session-bus")
    env.pop("QT_QPA_PLATFORM", None)
    results = {name: [] for name, _ in programs}
    try:
        for _, command in programs:  # one start each that is not counted: caches warm
            one_start(first_map, hold_ms, shlex.split(command), env)
        for r in range(starts):
            order = programs[r % len(programs):] + programs[:r % len(programs)]
            for name, command in order:
                results[name].append(one_start(first_map, hold_ms, shlex.split(command), env))
    finally:
        xvfb.terminate()
        xvfb.wait()
    base = programs[0][0]
    base_ms = statistics.median(x[0] for x in results[base])
    base_mib = statistics.median(x[1] for x in results[base])
    print(f"{starts} starts each, medians (min-max), peak memory {hold_ms} ms after the spawn")
    print("| program | first window mapped | peak memory | × bare (time) | × bare (memory) "
          "| libraries | Qt Network |")
    print("|---|---|---|---|---|---|---|")
    for name, _ in programs:
        ms = [x[0] for x in results[name]]
        mib = [x[1] for x in results[name]]
        libs = int(statistics.median(x[2] for x in results[name]))
        network = "yes" if any(x[3] for x in results[name]) else "no"
        print(f"| {name} | {spread(ms, 'ms')} | {spread(mib, 'MiB')} | "
              f"{statistics.median(ms) / base_ms:.3f} | {statistics.median(mib) / base_mib:.3f} "
              f"| {libs} | {network} |")


if __name__ == "__main__":
    main()
