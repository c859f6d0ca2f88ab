# shellcheck shell=dash
# The check steps run inside the test virtual machine, one function per step; sourced by the
# init script. Each step prints what it saw and returns 0 when its check passed, anything else
# when it failed (a program missing from the image is a failure, never a skip). To
# add a step, write step_NAME and put NAME into the list of `steps` at the end of this file. The
# display is tarvik-uhid-display (as root: it needs /dev/uhid); the tool side runs through
# vm_no_dac (as_tool), so that hidraw nodes are opened subject to their file modes as for any
# user (see vm_no_dac.cpp). Every wait is bounded: steps run under `timeout`.

# The displays, tarvik-cli, the checks both machines make and the run of the steps.
# shellcheck source=vm_lib.sh
. /etc/vm_lib.sh
vm_lib_init linux

# The display's lines about its unplugs and re-plugs after the first "ready".
display_replugs() {
  sed 's/^/  display: /' "$display_log" | grep -E 'unplugged|ready' | tail -n +2
}

# --- Steps of the link layer ---

# link_with "DISPLAY OPTIONS" CHECK: vm_link_check CHECK against a display started with the
# options, and the display's re-plugs after it.
link_with() {
  local rc
  # shellcheck disable=SC2086 # the options are words
  start_display $1 || return 1
  as_tool vm_link_check "$2"
  rc=$?
  display_replugs
  stop_display
  return $rc
}

step_link_connect_replug() { link_with "--unplug-after 3000 --replug-after 1500" connect-replug; }
step_link_stop() { link_with "" stop; }
step_link_burst() { link_with "" burst; }

step_link_no_access() {
  local rc
  start_display --no-access || return 1
  ls -l /dev/hidraw* | sed 's/^/  /'
  as_tool vm_link_check no-access
  rc=$?
  stop_display
  return $rc
}

# --- Steps of tarvik-cli (cli, cli_list, cli_settings_roundtrip and cli_diag: vm_lib.sh)

cli_baud() {
  cli baud set 19200 || return 1
  cli baud get || return 1
  [ "$(cat /tmp/cli.out)" = 19200 ]
}

cli_contrast() {
  cli contrast set 55 || return 1
  cli contrast get || return 1
  [ "$(cat /tmp/cli.out)" = 55 ] || return 1
  # Refused as a bad value (exit 5), not clamped.
  cli contrast set 101
  [ $? -eq 5 ]
}

# A display without access: listed as such, and a command ends with exit 3.
cli_no_access() {
  local listed got
  cli list
  listed_as_display "no access"
  listed=$?
  cli settings get
  got=$?
  [ "$listed" -eq 0 ] && [ "$got" -eq 3 ]
}

step_cli_list() { with_display cli_list; }
step_cli_settings_roundtrip() { with_display cli_settings_roundtrip; }
step_cli_baud() { with_display cli_baud; }
step_cli_contrast() { with_display cli_contrast; }
step_cli_diag() { with_display cli_diag; }

step_cli_no_access() {
  local rc
  start_display --no-access || return 1
  cli_no_access
  rc=$?
  stop_display
  return $rc
}

# --- The window, headless (QT_QPA_PLATFORM=offscreen) ---

# Runs vm_window_check with its arguments against a display started with the given options:
# window_with "DISPLAY OPTIONS" CHECK ARGS... (the word PID among the arguments becomes the
# display's process id, for checks that ask it to re-plug with SIGUSR1).
window_with() {
  local a args="" rc
  # shellcheck disable=SC2086 # the options are words
  start_display $1 || return 1
  shift
  for a in "$@"; do
    [ "$a" = PID ] && a=$display_pid
    args="$args $a"
  done
  # shellcheck disable=SC2086
  as_tool vm_window_check $args
  rc=$?
  display_replugs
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
  local node rc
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
  local ours appliers n m f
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
  local ok=0 other
  gadget_create || { echo "  the USB gadget could not be made"; return 1; }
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

# --- Two displays told apart by their serial numbers

# list shows each serial in the fifth field; --device SERIAL reaches that display and no other
# (each uhid display keeps its own contrast); without --device two displays are a usage error.
cli_two_serials() {
  cli list || return 1
  listed_with_serial TARVIK-SN-A && listed_with_serial TARVIK-SN-B || return 1
  cli contrast get
  [ $? -eq 1 ] || return 1
  cli_contrasts_apart
}

step_cli_two_serials() {
  local rc
  start_display --serial TARVIK-SN-A || return 1
  start_display --serial TARVIK-SN-B || return 1
  cli_two_serials
  rc=$?
  stop_display
  return $rc
}

# The window offers both displays by serial and talks to the one picked.
step_window_two_serials() {
  local rc
  start_display --serial TARVIK-SN-A || return 1
  start_display --serial TARVIK-SN-B || return 1
  as_tool vm_window_check two-serials TARVIK-SN-A TARVIK-SN-B
  rc=$?
  stop_display
  return $rc
}

steps link_connect_replug link_no_access link_stop link_burst \
  window_connect_replug \
  window_quick_replug_held window_quick_replug_no_access window_change_event window_idle \
  cli_list cli_settings_roundtrip cli_baud cli_contrast cli_diag cli_no_access \
  cli_two_serials window_two_serials \
  udev_rule_order udev_rule \
  gadget_cli_settings gadget_window_settings gadget_window_stall gadget_window_unplug
