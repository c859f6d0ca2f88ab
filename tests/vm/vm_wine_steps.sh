#!/bin/bash
# The Windows build under Wine against displays the kernel makes, inside the test virtual
# machine (started by vm_wine_init.sh, in the build machine's root shared read-only). Wine's HID
# bus driver hands Linux hidraw nodes to Windows programs, so tarvik-cli.exe and tarvik.exe meet a
# uhid display and one on the machine's own USB bus (a configfs gadget on dummy_hcd) through the
# same Windows calls as on Windows: SetupAPI, HidD_*, overlapped ReadFile/WriteFile and
# device-change notices.
# Usage: vm_wine_steps.sh ENV_FILE (written by run_vm_wine_test.sh: the programs' paths and the
# prefix made on the build machine). Prints "VM-STEP NAME: PASS|FAIL" per step and ends with the
# number of steps that failed. Every wait is bounded.
set -u
# shellcheck source=/dev/null
. "$1"
export HOME=/root LANG=C.UTF-8 PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin
# The prefix made on the build machine, copied into this machine's memory (tmpfs): Wine writes it.
export TARVIK_WINEPREFIX=/tmp/prefix
steps_passed=0
steps_failed=0
display_pid=

# --- Set-up: udev (Wine's bus driver learns of hidraw nodes from it), the prefix, the X server.

start_udev() {
  /lib/systemd/systemd-udevd --daemon || return 1
  udevadm trigger --action=add && udevadm settle --timeout=60
}

setup() {
  start_udev || { echo "  udev did not start"; return 1; }
  cp -r "$WINE_PREFIX" "$TARVIK_WINEPREFIX" || return 1
  # The prefix's X server, where the window tests look for it.
  "$WINE_RUN" --start-x11 || return 1
  # One wine server for every step: Wine's services (the HID bus among them) stay up between
  # the programs instead of starting again for each.
  WINEPREFIX=$TARVIK_WINEPREFIX "$WINE_SERVER" -p || return 1
}

# --- The uhid display (tarvik-uhid-display of the Linux build).

start_display() {
  "$UHID_DISPLAY" "$@" >/tmp/display.log 2>&1 &
  display_pid=$!
  for _ in $(seq 300); do
    if grep -q '^ready ' /tmp/display.log; then
      sed 's/^/  display: /' /tmp/display.log
      # udev has told Wine of the new node once its queue is empty.
      udevadm settle --timeout=30
      return 0
    fi
    kill -0 "$display_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "  the display did not become ready:"
  sed 's/^/  display: /' /tmp/display.log
  stop_display
  return 1
}

stop_display() {
  [ -n "$display_pid" ] || return 0
  kill -TERM "$display_pid" 2>/dev/null
  wait "$display_pid" 2>/dev/null
  display_pid=
}

# --- tarvik-cli.exe

# with_display, cli_settings_roundtrip and cli_diag, shared with the Linux machine's steps.
settings_arg='Z:\tmp\settings.json'
# shellcheck source=vm_cli_checks.sh
. "$(dirname "$0")/vm_cli_checks.sh"

# Runs tarvik-cli.exe with a generous answer time-out; standard output (line ends made Linux's)
# goes to /tmp/cli.out for the step to look at, and into the log indented.
cli() {
  QT_LOGGING_RULES='tarvik.*=true' QT_FORCE_STDERR_LOGGING=1 timeout 120 \
    "$WINE_RUN" "$CLI_EXE" --timeout 10000 "$@" >/tmp/cli.raw 2>/tmp/cli.err
  rc=$?
  tr -d '\r' </tmp/cli.raw >/tmp/cli.out
  echo "  \$ tarvik-cli.exe $* -> exit $rc"
  sed 's/^/    /' /tmp/cli.out
  grep -vE '^(in|out|check-out|open) ' /tmp/cli.err | sed 's/^/    err: /'
  return $rc
}

# The display listed with read/write access; a second device whose name only begins with the
# display's name is listed, but not as the display.
cli_list() {
  other_log=/tmp/other.log
  "$UHID_DISPLAY" --product "Orvalin 2" --product-id 5679 >$other_log 2>&1 &
  other=$!
  for _ in $(seq 300); do grep -q '^ready ' $other_log && break; sleep 0.1; done
  udevadm settle --timeout=30
  cli list
  rc=$?
  kill -TERM $other 2>/dev/null
  wait $other 2>/dev/null
  [ $rc -eq 0 ] || return 1
  grep -qE $'^[^\t]+\tdisplay\tread/write\tOrvalin\t[^\t]*$' /tmp/cli.out &&
    grep -qE $'^[^\t]+\tother\t[^\t]+\tOrvalin 2\t[^\t]*$' /tmp/cli.out &&
    [ "$(grep -c $'\tdisplay\t' /tmp/cli.out)" -eq 1 ]
}

step_cli_list() { with_display cli_list; }
step_cli_settings() { with_display cli_settings_roundtrip; }

# Two uhid displays with serial numbers of their own: list shows each serial in the fifth field,
# and --device SERIAL reaches that display and no other (each keeps its own contrast).
cli_two_serials() {
  second_log=/tmp/display2.log
  "$UHID_DISPLAY" --serial TARVIK-SN-B >$second_log 2>&1 &
  second=$!
  for _ in $(seq 300); do grep -q '^ready ' $second_log && break; sleep 0.1; done
  udevadm settle --timeout=30
  cli list &&
    grep -qE $'^[^\t]+\tdisplay\tread/write\tOrvalin\tTARVIK-SN-A$' /tmp/cli.out &&
    grep -qE $'^[^\t]+\tdisplay\tread/write\tOrvalin\tTARVIK-SN-B$' /tmp/cli.out &&
    cli --device TARVIK-SN-A contrast set 33 && cli --device TARVIK-SN-B contrast set 66 &&
    cli --device TARVIK-SN-A contrast get && [ "$(cat /tmp/cli.out)" = 33 ] &&
    cli --device TARVIK-SN-B contrast get && [ "$(cat /tmp/cli.out)" = 66 ]
  rc=$?
  kill -TERM $second 2>/dev/null
  wait $second 2>/dev/null
  return $rc
}

step_cli_two_serials() {
  start_display --serial TARVIK-SN-A || return 1
  cli_two_serials
  rc=$?
  stop_display
  return $rc
}
step_cli_diag() { with_display cli_diag; }

# --- The display over real USB: the gadget of vm_gadget.sh, answered by vm_gadget_display.
# shellcheck source=vm_gadget.sh
. "$(dirname "$0")/vm_gadget.sh"

# Settings read over USB; then a write the display does not take (the gadget stalled: the
# kernel's write waits for the USB time-out) and the display unplugged meanwhile: settings set
# ends with "no answer" (4) or "write failed" (6) soon after, instead of waiting on.
cli_stuck_write() {
  cli settings get || return 1
  cp /tmp/cli.out /tmp/settings.json
  kill -USR1 "$gadget_pid"
  cli settings set 'Z:\tmp\settings.json' &
  cli_pid=$!
  # Unplugged once the write has been handed to the system (and a little after).
  for _ in $(seq 600); do
    grep -q '^tarvik.link: out ' /tmp/cli.err 2>/dev/null && break
    sleep 0.1
  done
  sleep 1
  kill -HUP "$gadget_pid"
  unplugged=$(date +%s)
  wait $cli_pid
  rc=$?
  took=$(($(date +%s) - unplugged))
  echo "  settings set ended $took s after the unplug, exit $rc"
  [ "$rc" -eq 4 ] || [ "$rc" -eq 6 ] || return 1
  [ "$took" -le 30 ]
}

step_gadget_cli_stuck_write() { with_gadget cli_stuck_write; }

# --- tarvik.exe on the X server: vm_wine_window.py drives it and the display.

# On a failure, what still ran of Wine's.
wine_processes() {
  echo "  Wine's processes:"
  ps -eo pid,stat,etime,time,args | grep -iE '[w]ine|[.]exe' | cut -c1-160 | sed 's/^/    /'
}

# udev's events for the hidraw nodes while the window runs, shown after the step beside the
# link's lines: a removal the window was not told of was either never sent by udev (no "remove"
# here) or lost on the way from Wine's bus driver to the window.
step_window_replug() {
  # The root is shared with the host: without this udevadm takes it for a chroot and refuses.
  SYSTEMD_IGNORE_CHROOT=1 stdbuf -oL udevadm monitor --kernel --udev \
    --subsystem-match=hidraw >/tmp/window-udev.log 2>&1 &
  monitor=$!
  timeout 600 python3 "$WINDOW_SCRIPT" replug "$WINE_RUN" "$TARVIK_EXE" "$UHID_DISPLAY"
  rc=$?
  kill "$monitor" 2>/dev/null
  wait "$monitor" 2>/dev/null
  echo "  udev's hidraw events during the step:"
  head -n 40 /tmp/window-udev.log | sed 's/^/    /'
  [ "$rc" -eq 0 ] || { wine_processes; return 1; }
}

gadget_window_stuck() {
  timeout 600 python3 "$WINDOW_SCRIPT" gadget-stuck "$WINE_RUN" "$TARVIK_EXE" "$gadget_pid" ||
    { wine_processes; return 1; }
}
step_gadget_window_stuck_write() { with_gadget gadget_window_stuck; }

# --- Steps

# Two displays of one vendor and product id at once leave Wine's HID bus numbering the next
# one's interface anew ("...&0&2"), and a window step after that was seen unanswered: the step
# with two displays comes last.
STEPS="cli_list cli_settings cli_diag window_replug
  gadget_cli_stuck_write gadget_window_stuck_write cli_two_serials"

run_step() {
  echo "VM-STEP $1: start $(date +%T)"
  if "step_$1"; then
    echo "VM-STEP $1: PASS"
    steps_passed=$((steps_passed + 1))
  else
    echo "VM-STEP $1: FAIL"
    steps_failed=$((steps_failed + 1))
  fi
}

echo "VM-STEP setup: start $(date +%T)"
if ! setup; then
  echo "VM-STEP setup: FAIL"
  exit 1
fi
echo "VM-STEP setup: PASS"
for s in ${TARVIK_VM_WINE_STEPS:-$STEPS}; do
  run_step "$s"
done
WINEPREFIX=$TARVIK_WINEPREFIX "$WINE_SERVER" -k 2>/dev/null
echo "VM-STEPS: $steps_passed passed, $steps_failed failed"
[ "$steps_passed" -gt 0 ] || exit 1
exit "$steps_failed"
