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
# The displays, tarvik-cli.exe, the checks both machines make and the run of the steps.
# shellcheck source=vm_lib.sh
. "$(dirname "$0")/vm_lib.sh"
vm_lib_init wine "$WINE_RUN" "$CLI_EXE" "$UHID_DISPLAY" "$GADGET_DISPLAY" || exit 1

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

# --- tarvik-cli.exe against a uhid display (tarvik-uhid-display of the Linux build)

# The display listed with read/write access; a second device whose name only begins with the
# display's name is listed, but not as the display.
cli_list_beside_other() {
  start_display --product "Orvalin 2" --product-id 5679 || return 1
  cli_list || return 1
  grep -qE $'^[^\t]+\tother\t[^\t]+\tOrvalin 2\t[^\t]*$' /tmp/cli.out &&
    [ "$(grep -c $'\tdisplay\t' /tmp/cli.out)" -eq 1 ]
}

step_cli_list() { with_display cli_list_beside_other; }
step_cli_settings() { with_display cli_settings_roundtrip; }

# Two uhid displays with serial numbers of their own: list shows each serial in the fifth field,
# and --device SERIAL reaches that display and no other (each keeps its own contrast).
step_cli_two_serials() {
  local rc
  start_display --serial TARVIK-SN-A || return 1
  start_display --serial TARVIK-SN-B || return 1
  cli list && listed_with_serial TARVIK-SN-A && listed_with_serial TARVIK-SN-B &&
    cli_contrasts_apart
  rc=$?
  stop_display
  return $rc
}
step_cli_diag() { with_display cli_diag; }

# --- The display over real USB: the gadget of vm_lib.sh, answered by vm_gadget_display.

# Whether the link's log in /tmp/cli.err has a report handed to the system.
report_handed_out() { grep -q '^tarvik.link: out ' /tmp/cli.err 2>/dev/null; }

# Settings read over USB; then a write the display does not take (the gadget stalled: the
# kernel's write waits for the USB time-out) and the display unplugged meanwhile: settings set
# ends with "no answer" (4) or "write failed" (6) soon after, instead of waiting on.
cli_stuck_write() {
  local cli_pid unplugged rc took
  cli settings get || return 1
  cp /tmp/cli.out /tmp/settings.json
  kill -USR1 "$gadget_pid"
  cli settings set 'Z:\tmp\settings.json' &
  cli_pid=$!
  # Unplugged once the write has been handed to the system (and a little after).
  wait_until 600 report_handed_out || echo "  no report was handed to the system within 60 s"
  sleep 1
  kill -HUP "$gadget_pid"
  unplugged=$(date +%s)
  wait "$cli_pid"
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
  local monitor rc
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
steps cli_list cli_settings cli_diag window_replug gadget_cli_stuck_write \
  gadget_window_stuck_write cli_two_serials
# A run of some steps only (run_vm_wine_test.sh passes TARVIK_VM_WINE_STEPS on).
if [ -n "${TARVIK_VM_WINE_STEPS:-}" ]; then
  # shellcheck disable=SC2086 # one step a word
  steps $TARVIK_VM_WINE_STEPS
fi

echo "VM-STEP setup: start $(date +%T)"
if ! setup; then
  echo "VM-STEP setup: FAIL"
  exit 1
fi
echo "VM-STEP setup: PASS"
run_steps
WINEPREFIX=$TARVIK_WINEPREFIX "$WINE_SERVER" -k 2>/dev/null
[ "$steps_passed" -gt 0 ] || exit 1
exit "$steps_failed"
