# The check steps run inside the test virtual machine, one function per step; sourced by the
# init script. Each step prints what it saw and returns 0 when its check passed, anything else
# when it failed (a program missing from the image is a failure, never a skip). To
# add a step, write step_NAME and put NAME into STEPS at the end of this file. The display is
# tarvik-uhid-display (as root: it needs /dev/uhid); the tool side runs through vm_no_dac, so
# that hidraw nodes are opened subject to their file modes as for any user (see vm_no_dac.cpp).
# Every wait is bounded: steps run under `timeout`.

steps_passed=0
steps_failed=0
display_pid=
# The USB gadget's functions (gadget_create, gadget_plug, gadget_start, with_gadget, ...).
. /etc/vm_gadget.sh
# with_display, cli_settings_roundtrip and cli_diag.
settings_arg=/tmp/settings.json
. /etc/vm_cli_checks.sh

# Starts the display with the given options and waits until it says it is ready.
start_display() {
  tarvik-uhid-display "$@" >/tmp/display.log 2>&1 &
  display_pid=$!
  tries=0
  until grep -q '^ready ' /tmp/display.log; do
    if ! kill -0 "$display_pid" 2>/dev/null || [ "$tries" -ge 300 ]; then
      echo "display did not become ready:"
      sed 's/^/  display: /' /tmp/display.log
      stop_display
      return 1
    fi
    tries=$((tries + 1))
    usleep 100000
  done
  sed 's/^/  display: /' /tmp/display.log
}

stop_display() {
  [ -n "$display_pid" ] || return 0
  kill -TERM "$display_pid" 2>/dev/null
  wait "$display_pid" 2>/dev/null
  display_pid=
}

# Runs a program of the tool side, bounded in time and without the file-mode override.
as_tool() {
  timeout 120 vm_no_dac "$@"
}

# --- Steps of the link layer ---

step_link_connect_replug() {
  start_display --unplug-after 3000 --replug-after 1500 || return 1
  as_tool vm_link_check connect-replug
  rc=$?
  sed 's/^/  display: /' /tmp/display.log | grep -E 'unplugged|ready' | tail -n +2
  stop_display
  return $rc
}

step_link_stop() {
  start_display || return 1
  as_tool vm_link_check stop
  rc=$?
  stop_display
  return $rc
}

step_link_burst() {
  start_display || return 1
  as_tool vm_link_check burst
  rc=$?
  stop_display
  return $rc
}

step_link_no_access() {
  start_display --no-access || return 1
  ls -l /dev/hidraw* | sed 's/^/  /'
  as_tool vm_link_check no-access
  rc=$?
  stop_display
  return $rc
}

# --- Steps of tarvik-cli ---

# Runs tarvik-cli with a generous answer time-out; its output is indented into the log and kept
# in /tmp/cli.out (standard output) for the step to look at.
cli() {
  as_tool tarvik-cli --timeout 10000 "$@" >/tmp/cli.out 2>/tmp/cli.err
  rc=$?
  echo "  \$ tarvik-cli $* -> exit $rc"
  sed 's/^/    /' /tmp/cli.out /tmp/cli.err
  return $rc
}

cli_list() {
  cli list || return 1
  grep -qE "^/dev/hidraw[0-9]+	display	read/write	Orvalin	[^	]+$" /tmp/cli.out
}

cli_baud() {
  cli baud set 19200 || return 1
  cli baud get || return 1
  [ "$(cat /tmp/cli.out)" = 19200 ]
}

cli_contrast() {
  cli contrast set 55 || return 1
  cli contrast get || return 1
  [ "$(cat /tmp/cli.out)" = 55 ] || return 1
  cli contrast set 101
  [ "$rc" -eq 5 ] # refused as a bad value, not clamped
}

step_cli_list() { with_display cli_list; }
step_cli_settings_roundtrip() { with_display cli_settings_roundtrip; }
step_cli_baud() { with_display cli_baud; }
step_cli_contrast() { with_display cli_contrast; }
step_cli_diag() { with_display cli_diag; }

# A display without access: listed as such, and a command ends with exit 3.
step_cli_no_access() {
  start_display --no-access || return 1
  cli list
  grep -qE "^/dev/hidraw[0-9]+	display	no access	Orvalin	[^	]+$" /tmp/cli.out
  listed=$?
  cli settings get
  got=$rc
  stop_display
  [ "$listed" -eq 0 ] && [ "$got" -eq 3 ]
}

# --- The window, headless (QT_QPA_PLATFORM=offscreen) ---

# Runs vm_window_check with its arguments against a display started with the given options:
# window_with "DISPLAY OPTIONS" CHECK ARGS... (the word PID among the arguments becomes the
# display's process id, for checks that ask it to re-plug with SIGUSR1).
window_with() {
  # shellcheck disable=SC2086 # the options are words
  start_display $1 || return 1
  shift
  args=
  for a in "$@"; do
    [ "$a" = PID ] && a=$display_pid
    args="$args $a"
  done
  # shellcheck disable=SC2086
  as_tool vm_window_check $args
  rc=$?
  sed 's/^/  display: /' /tmp/display.log | grep -E 'unplugged|ready' | tail -n +2
  stop_display
  return $rc
}

# The display goes once it has been open 6 s without a command: room for a window that starts
# slowly on an emulated, loaded machine to connect and read before that.
step_window_connect_replug() {
  window_with "--unplug-after 6000 --replug-after 1500" replug
}

# Destroyed and created again at once (--replug-after 0) while the window holds the node open:
# the kernel gives the new device another node.
step_window_quick_replug_held() {
  window_with "--replug-after 0" quick-replug held PID
}

# The same while the window lists the display without access (node mode 000): nothing holds
# the node, so the new device gets the same /dev/hidrawN, this time with a mode it may open.
step_window_quick_replug_no_access() {
  window_with "--no-access --replug-node-mode 600 --replug-after 0" quick-replug no-access PID
}

step_window_change_event() {
  window_with "--no-access" change-event
}

step_window_idle() {
  window_with "" idle
}


# --- The udev rule, with udevadm on the real kernel ---
# A uhid device has no USB parent, so nothing carries a USB product string for the rule's
# ATTRS{product} to look at. The rule is run against a USB HID device made on the machine's
# own USB bus instead: a configfs gadget on dummy_hcd, bound by usbhid, with the display's report
# descriptor and the product string each case needs (vm_gadget.sh).

# Runs `udevadm test` on the gadget's node with product string $1. Returns 0 when this event
# tagged it for uaccess (CURRENT_TAGS) and the seat rules then applied uaccess to it, 1 when
# not, 2 when the case could not be run.
udev_grants_access() {
  gadget_plug "$1" || return 2
  node=$(gadget_hidraw)
  # A fresh device each time: no tags remembered in udev's database from an earlier case.
  rm -rf /run/udev/data /run/udev/tags
  timeout 60 udevadm test --action=add "$node" >/tmp/udev.out 2>&1
  rc=$?
  echo "  \"$1\": udevadm test $node -> exit $rc, USB product \"$(cat "$node/device/../../product")\""
  grep -E 'tarvik|uaccess' /tmp/udev.out | sed 's/^/    /'
  gadget_unplug
  # A run that failed or never read our rule proves nothing either way.
  [ "$rc" -eq 0 ] && grep -q 'Reading rules file: /usr/lib/udev/rules.d/70-tarvik.rules' /tmp/udev.out ||
    { echo "  udevadm test did not run our rule"; return 2; }
  grep -q '^CURRENT_TAGS=.*:uaccess:' /tmp/udev.out && grep -q "^run: 'uaccess'" /tmp/udev.out
}

# The file number of our rule is below that of the rule file that applies uaccess to what
# carries the tag (73-seat-late.rules of systemd): udev runs the files in that order.
step_udev_rule_order() {
  ours=$(ls /usr/lib/udev/rules.d/*tarvik*.rules)
  appliers=$(grep -l 'RUN{builtin}+="uaccess"' /lib/udev/rules.d/*.rules /usr/lib/udev/rules.d/*.rules 2>/dev/null)
  # shellcheck disable=SC2086 # one file a word
  echo "  ours: $ours; applies uaccess:" $appliers
  [ -n "$ours" ] && [ -n "$appliers" ] || return 1
  n=$(basename "$ours" | sed 's/-.*//')
  for f in $appliers; do
    m=$(basename "$f" | sed 's/-.*//')
    [ "$n" -lt "$m" ] || { echo "  $ours does not come before $f"; return 1; }
  done
}

step_udev_rule() {
  mkdir -p /run/udev
  gadget_create || { echo "  the USB gadget could not be made"; return 1; }
  ok=0
  udev_grants_access "Orvalin" || { echo "  FAIL: the display is not given access"; ok=1; }
  for other in "orvalin" "Orvalin " "USB Keyboard"; do
    udev_grants_access "$other"
    case $? in
      0) echo "  FAIL: \"$other\" is given access"; ok=1 ;;
      2) ok=1 ;;
    esac
  done
  return $ok
}

# --- The display over real USB ---
# The same gadget, named "Orvalin" and answered by vm_gadget_display (the simulated display on
# the gadget's /dev/hidg0): the tool's output reports travel through usbhid and dummy_hcd, so a
# display that takes no data makes the kernel's write wait for the USB time-out (5 s) while it
# holds the lock of every HID node, which uhid never does.

gadget_window() { as_tool vm_window_check "$1" "$gadget_pid"; }

step_gadget_cli_settings() { with_gadget cli_settings_roundtrip; }
step_gadget_window_settings() { with_gadget as_tool vm_window_check gadget-settings; }
step_gadget_window_stall() { with_gadget gadget_window gadget-stall; }
step_gadget_window_unplug() { with_gadget gadget_window gadget-unplug; }

# --- Two displays told apart by their serial numbers ---

# Starts a second uhid display (besides start_display's) with the given options; its process
# id in second_pid, its log in /tmp/display2.log.
start_second_display() {
  tarvik-uhid-display "$@" >/tmp/display2.log 2>&1 &
  second_pid=$!
  tries=0
  until grep -q '^ready ' /tmp/display2.log; do
    if ! kill -0 "$second_pid" 2>/dev/null || [ "$tries" -ge 300 ]; then
      echo "second display did not become ready:"
      sed 's/^/  display 2: /' /tmp/display2.log
      return 1
    fi
    tries=$((tries + 1))
    usleep 100000
  done
  sed 's/^/  display 2: /' /tmp/display2.log
}

stop_second_display() {
  [ -n "$second_pid" ] || return 0
  kill -TERM "$second_pid" 2>/dev/null
  wait "$second_pid" 2>/dev/null
  second_pid=
}

# list shows each serial in the fifth field; --device SERIAL reaches that display and no other
# (each uhid display keeps its own contrast); without --device two displays are a usage error.
cli_two_serials() {
  cli list || return 1
  grep -qE "^/dev/hidraw[0-9]+	display	read/write	Orvalin	TARVIK-SN-A$" /tmp/cli.out || return 1
  grep -qE "^/dev/hidraw[0-9]+	display	read/write	Orvalin	TARVIK-SN-B$" /tmp/cli.out || return 1
  cli contrast get
  [ "$rc" -eq 1 ] || return 1
  cli --device TARVIK-SN-A contrast set 33 || return 1
  cli --device TARVIK-SN-B contrast set 66 || return 1
  cli --device TARVIK-SN-A contrast get || return 1
  [ "$(cat /tmp/cli.out)" = 33 ] || return 1
  cli --device TARVIK-SN-B contrast get || return 1
  [ "$(cat /tmp/cli.out)" = 66 ]
}

step_cli_two_serials() {
  start_display --serial TARVIK-SN-A || return 1
  start_second_display --serial TARVIK-SN-B || { stop_display; return 1; }
  cli_two_serials window_two_serials
  rc=$?
  stop_second_display
  stop_display
  return $rc
}

# The window offers both displays by serial and talks to the one picked.
step_window_two_serials() {
  start_display --serial TARVIK-SN-A || return 1
  start_second_display --serial TARVIK-SN-B || { stop_display; return 1; }
  as_tool vm_window_check two-serials TARVIK-SN-A TARVIK-SN-B
  rc=$?
  stop_second_display
  stop_display
  return $rc
}

STEPS="link_connect_replug link_no_access link_stop link_burst
  window_connect_replug
  window_quick_replug_held window_quick_replug_no_access window_change_event window_idle
  cli_list cli_settings_roundtrip cli_baud cli_contrast cli_diag cli_no_access
  cli_two_serials window_two_serials
  udev_rule_order udev_rule
  gadget_cli_settings gadget_window_settings gadget_window_stall gadget_window_unplug"

run_step() {
  name=$1
  echo "VM-STEP $name: start"
  "step_$name"
  case $? in
    0) echo "VM-STEP $name: PASS"; steps_passed=$((steps_passed + 1)) ;;
    *) echo "VM-STEP $name: FAIL"; steps_failed=$((steps_failed + 1)) ;;
  esac
}

run_steps() {
  for s in $STEPS; do
    run_step "$s"
  done
}
