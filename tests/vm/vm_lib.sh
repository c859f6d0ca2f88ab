# shellcheck shell=dash
# The shell library of the test virtual machines' steps, sourced by both step scripts:
# vm_steps.sh (the Linux build, busybox sh) and vm_wine_steps.sh (the Windows build under Wine,
# bash). It starts and stops the displays (uhid displays and the USB gadget), runs tarvik-cli
# with its output kept for the checks, holds the checks both machines make, and runs the steps
# and counts them.
#
# Written for busybox's sh and bash alike and clean under `set -u`. Every function returns its
# status, which the caller tests at once (`if ! cli ...; then`, `cli ...; rc=$?`). The library's
# own variables (vm_*) are set by its functions only; those a step may read:
#   display_pid    the display that start_display started last (empty when none runs)
#   display_log    that display's log
#   gadget_pid     vm_gadget_display while with_gadget runs (empty otherwise)
#   steps_passed, steps_failed    counted by run_steps
# Files: /tmp/cli.out (tarvik-cli's standard output, Linux line ends), /tmp/cli.err,
# /tmp/settings.json (the settings a check writes back), /tmp/display-N.log, /tmp/gadget.log.
#
# vm_lib_init says once, before any step, how this machine runs the programs:
#   vm_lib_init linux
#       tarvik-uhid-display, vm_gadget_display and tarvik-cli from the PATH; the tool side
#       through vm_no_dac, so that hidraw nodes are opened subject to their file modes
#   vm_lib_init wine WINE_RUN CLI_EXE UHID_DISPLAY GADGET_DISPLAY
#       the Linux build's display programs; tarvik-cli.exe through wine_run.sh with the link's
#       log on (a check watches it hand over its reports); files named through drive Z:
# Its functions, each described where it is defined: wait_until, wait_ready; start_display,
# stop_display, with_display; gadget_create, gadget_plug, gadget_unplug, gadget_hidraw,
# gadget_start, gadget_stop, with_gadget; as_tool (Linux), cli, listed_as_display, and the
# checks cli_list, cli_settings_roundtrip, cli_diag; steps, run_step, run_steps. Every wait is
# bounded.

vm_tab=$(printf '\t')
vm_kind=
vm_uhid_display=
vm_gadget_display=
vm_wine_run=
vm_cli_exe=
vm_cli_name=
vm_settings_arg=
vm_node_pattern=

vm_lib_init() {
  vm_kind=$1
  case $1 in
    linux)
      vm_uhid_display=tarvik-uhid-display vm_gadget_display=vm_gadget_display
      vm_cli_name=tarvik-cli vm_settings_arg=/tmp/settings.json
      vm_node_pattern='/dev/hidraw[0-9]+'
      ;;
    wine)
      [ $# -eq 5 ] || { echo "vm_lib_init wine WINE_RUN CLI_EXE UHID_DISPLAY GADGET_DISPLAY"; return 1; }
      vm_wine_run=$2 vm_cli_exe=$3 vm_uhid_display=$4 vm_gadget_display=$5
      vm_cli_name=tarvik-cli.exe vm_settings_arg='Z:\tmp\settings.json'
      vm_node_pattern="[^$vm_tab]+"
      ;;
    *)
      echo "vm_lib_init: no machine '$1' (linux, wine)"
      vm_kind=
      return 1
      ;;
  esac
}

# --- Waiting

# wait_until TENTHS COMMAND...: runs COMMAND every tenth of a second until it succeeds, at most
# TENTHS times. Returns 0 once COMMAND succeeded, 1 when it never did.
wait_until() {
  local tenths=$1 tries=0
  shift
  until "$@"; do
    tries=$((tries + 1))
    [ "$tries" -lt "$tenths" ] || return 1
    sleep 0.1
  done
}

# wait_ready PID LOG: waits until the program PID has written its "ready" line to LOG, at most
# 30 s. Returns 1 when it did not, at once when the program has ended.
wait_ready() {
  local tries=0
  until grep -q '^ready ' "$2" 2>/dev/null; do
    kill -0 "$1" 2>/dev/null || return 1
    tries=$((tries + 1))
    [ "$tries" -lt 300 ] || return 1
    sleep 0.1
  done
}

# Where udev runs (the Wine machine: Wine's bus driver learns of hidraw nodes from it), waits
# until udev has handled every event so far. Without udev the programs hear the kernel's
# uevents themselves and there is nothing to wait for.
vm_settle() {
  [ -e /run/udev/control ] || return 0
  udevadm settle --timeout=30 || echo "  udev's queue did not empty within 30 s"
  return 0
}

# --- The uhid displays

vm_displays=0
vm_display_pids=
display_pid=
display_log=

# start_display [OPTION...]: starts one more uhid display with tarvik-uhid-display's options
# (several may run at once: a product, a product id, a serial number of their own), waits until
# it says it is ready (30 s at most) and udev has handled it, and prints its log. When it does
# not become ready, every display is stopped and the status is 1.
# shellcheck disable=SC2120 # the options come from the steps
start_display() {
  vm_displays=$((vm_displays + 1))
  display_log=/tmp/display-$vm_displays.log
  "$vm_uhid_display" "$@" >"$display_log" 2>&1 &
  display_pid=$!
  vm_display_pids="$display_pid $vm_display_pids"
  if ! wait_ready "$display_pid" "$display_log"; then
    echo "  the display did not become ready:"
    sed 's/^/  display: /' "$display_log"
    stop_display
    return 1
  fi
  sed 's/^/  display: /' "$display_log"
  vm_settle
}

# stop_display [PID]: stops the display PID, or every display that start_display started, and
# waits until each has ended (which unplugs it). display_pid becomes the last started of those
# still running.
# shellcheck disable=SC2120 # the steps name a PID
stop_display() {
  local pid kept=
  for pid in $vm_display_pids; do
    if [ $# -eq 0 ] || [ "$pid" = "$1" ]; then
      kill -TERM "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
    else
      kept="$kept $pid"
    fi
  done
  vm_display_pids=${kept# }
  display_pid=${vm_display_pids%% *}
  return 0
}

# with_display COMMAND...: runs the step body COMMAND with a display started with no options,
# stops every display after it and returns the body's status.
with_display() {
  local rc
  start_display || return 1
  "$@"
  rc=$?
  stop_display
  return $rc
}

# --- The display on the machine's own USB bus
# A configfs gadget on dummy_hcd, bound by usbhid, with the display's report descriptor.

vm_gadget=/sys/kernel/config/usb_gadget/tarvik
gadget_pid=

gadget_create() {
  grep -q configfs /proc/mounts || mount -t configfs configfs /sys/kernel/config || return 1
  mkdir -p $vm_gadget/strings/0x409 $vm_gadget/configs/c.1 $vm_gadget/functions/hid.usb0 || return 1
  echo 0x1234 >$vm_gadget/idVendor && echo 0x5678 >$vm_gadget/idProduct &&
    echo 0 >$vm_gadget/functions/hid.usb0/protocol &&
    echo 0 >$vm_gadget/functions/hid.usb0/subclass &&
    echo 65 >$vm_gadget/functions/hid.usb0/report_length &&
    "$vm_uhid_display" --descriptor >$vm_gadget/functions/hid.usb0/report_desc &&
    { [ -e $vm_gadget/configs/c.1/hid.usb0 ] || ln -s $vm_gadget/functions/hid.usb0 $vm_gadget/configs/c.1/; }
}

# The sysfs path of the gadget's hidraw node on the host side, when there is one.
gadget_hidraw() {
  local h
  for h in /sys/class/hidraw/*; do
    case "$(readlink -f "$h")" in */dummy_hcd.*) echo "$h" ;; esac
  done
}

vm_gadget_plugged() { [ -n "$(gadget_hidraw)" ]; }
vm_gadget_gone() { [ -z "$(gadget_hidraw)" ]; }

# Plugs the gadget in with product string $1 and waits (10 s at most) for its hidraw node.
gadget_plug() {
  printf '%s' "$1" >$vm_gadget/strings/0x409/product || return 1
  ls /sys/class/udc >$vm_gadget/UDC || return 1
  wait_until 100 vm_gadget_plugged || { echo "  no hidraw node for the gadget \"$1\""; return 1; }
}

# Unplugs the gadget and waits (10 s at most) until its hidraw node has gone.
gadget_unplug() {
  echo >$vm_gadget/UDC
  wait_until 100 vm_gadget_gone || { echo "  the gadget's hidraw node stayed"; return 1; }
}

# Makes the gadget when an earlier step has not, and plugs it in as "Orvalin" through
# vm_gadget_display (30 s at most for each).
gadget_start() {
  mkdir -p /run/udev
  [ -e $vm_gadget/configs/c.1/hid.usb0 ] || gadget_create ||
    { echo "  the USB gadget could not be made"; return 1; }
  printf '%s' Orvalin >$vm_gadget/strings/0x409/product || return 1
  "$vm_gadget_display" $vm_gadget >/tmp/gadget.log 2>&1 &
  gadget_pid=$!
  if ! wait_ready "$gadget_pid" /tmp/gadget.log || ! wait_until 300 vm_gadget_plugged; then
    echo "  the gadget did not become ready"
    gadget_stop
    return 1
  fi
  echo "  gadget on $(gadget_hidraw)"
}

gadget_stop() {
  [ -n "$gadget_pid" ] || return 0
  kill -TERM "$gadget_pid" 2>/dev/null
  wait "$gadget_pid" 2>/dev/null
  gadget_pid=
  sed 's/^/  gadget: /' /tmp/gadget.log
}

# with_gadget COMMAND...: the step body with the gadget display plugged in, unplugged after it;
# the body's status.
with_gadget() {
  local rc
  gadget_start || return 1
  "$@"
  rc=$?
  gadget_stop
  return $rc
}

# --- tarvik-cli

# Runs a program of the tool side on the Linux machine, bounded in time and without the
# file-mode override.
as_tool() {
  timeout 120 vm_no_dac "$@"
}

vm_run_cli() {
  case $vm_kind in
    linux) as_tool tarvik-cli "$@" ;;
    wine)
      QT_LOGGING_RULES='tarvik.*=true' QT_FORCE_STDERR_LOGGING=1 timeout 120 \
        "$vm_wine_run" "$vm_cli_exe" "$@"
      ;;
    *) echo "vm_lib_init was not called" >&2; return 1 ;;
  esac
}

# cli ARG...: runs tarvik-cli with a generous answer time-out. Its standard output goes to
# /tmp/cli.out (line ends made Linux's), its errors to /tmp/cli.err, and both into the log
# indented, without the link's line for each report. The status is tarvik-cli's exit code.
cli() {
  local rc
  vm_run_cli --timeout 10000 "$@" >/tmp/cli.raw 2>/tmp/cli.err
  rc=$?
  tr -d '\r' </tmp/cli.raw >/tmp/cli.out
  echo "  \$ $vm_cli_name $* -> exit $rc"
  sed 's/^/    /' /tmp/cli.out
  grep -vE '^(tarvik[.a-z]*: )?(in|out|check-out|open) ' /tmp/cli.err | sed 's/^/    err: /'
  return $rc
}

# listed_as_display ACCESS: whether the list in /tmp/cli.out has the display "Orvalin" at a node
# of this machine with ACCESS ("read/write", "no access"), whatever its identity (the fifth
# field, empty for a device that has none).
listed_as_display() {
  grep -qE "^$vm_node_pattern${vm_tab}display${vm_tab}$1${vm_tab}Orvalin${vm_tab}[^${vm_tab}]*\$" \
    /tmp/cli.out
}

# listed_with_serial SERIAL: whether the list in /tmp/cli.out has a display with read/write
# access whose identity is SERIAL.
listed_with_serial() {
  grep -qE "^$vm_node_pattern${vm_tab}display${vm_tab}read/write${vm_tab}Orvalin${vm_tab}$1\$" \
    /tmp/cli.out
}

# With the displays TARVIK-SN-A and TARVIK-SN-B plugged in: --device SERIAL reaches that display
# and no other (each uhid display keeps a contrast of its own).
cli_contrasts_apart() {
  cli --device TARVIK-SN-A contrast set 33 && cli --device TARVIK-SN-B contrast set 66 &&
    cli --device TARVIK-SN-A contrast get && [ "$(cat /tmp/cli.out)" = 33 ] &&
    cli --device TARVIK-SN-B contrast get && [ "$(cat /tmp/cli.out)" = 66 ]
}

# The display listed with read/write access.
cli_list() {
  cli list || return 1
  listed_as_display read/write
}

# Settings read, changed in two fields, saved, and read back unchanged.
cli_settings_roundtrip() {
  cli settings get || return 1
  sed -e 's/"address": 1,/"address": 17,/' -e 's/"timeout": 5000,/"timeout": 1234,/' \
    /tmp/cli.out >/tmp/settings.json
  grep -q '"address": 17,' /tmp/settings.json && grep -q '"timeout": 1234,' /tmp/settings.json ||
    { echo "  the settings read do not have the expected start values"; return 1; }
  cli settings set "$vm_settings_arg" || return 1
  cli settings get || return 1
  diff /tmp/settings.json /tmp/cli.out
}

cli_diag() {
  cli diag || return 1
  [ "$(wc -l </tmp/cli.out)" -eq 15 ] && grep -q '^BC: ' /tmp/cli.out && grep -q '^T: ' /tmp/cli.out
}

# --- The steps

vm_steps=
steps_passed=0
steps_failed=0

# steps NAME...: the steps run_steps runs, in this order; NAME is run by the function step_NAME.
# A later call replaces the list (a benchmark run brings its own).
steps() {
  vm_steps=$*
}

# run_step NAME: runs step_NAME between "VM-STEP NAME: start TIME" and "VM-STEP NAME: PASS" (it
# returned 0) or "... FAIL" (anything else, a step that does not exist among them), and counts it.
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

# Runs the steps of `steps` and prints the count. Returns 0 when at least one ran and every one
# passed, 1 otherwise.
run_steps() {
  local s
  for s in $vm_steps; do
    run_step "$s"
  done
  echo "VM-STEPS: $steps_passed passed, $steps_failed failed"
  [ "$steps_failed" -eq 0 ] && [ "$steps_passed" -gt 0 ]
}
