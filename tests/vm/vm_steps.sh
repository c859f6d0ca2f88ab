# The check steps run inside the test virtual machine, one function per step; sourced by the
# init script. Each step prints what it saw and returns 0 when its check passed, 77 when it
# cannot run here (a program it needs is not in the image), anything else when it failed. To
# add a step, write step_NAME and put NAME into STEPS at the end of this file. The display is
# tarvik-uhid-display (as root: it needs /dev/uhid); the tool side runs through vm_no_dac, so
# that hidraw nodes are opened subject to their file modes as for any user (see vm_no_dac.cpp).
# Every wait is bounded: steps run under `timeout`.

steps_passed=0
steps_failed=0
steps_skipped=0
display_pid=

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

have() { command -v "$1" >/dev/null 2>&1; }

# --- Steps of the link layer ---

step_link_connect_replug() {
  start_display --unplug-after 3000 --replug-after 1500 || return 1
  as_tool vm_link_check connect-replug
  rc=$?
  sed 's/^/  display: /' /tmp/display.log | grep -E 'unplugged|ready' | tail -n +2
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

# --- Steps of tarvik-cli (each returns 77 when tarvik-cli is not in the image) ---

# Runs tarvik-cli with a generous answer time-out; its output is indented into the log and kept
# in /tmp/cli.out (standard output) for the step to look at.
cli() {
  as_tool tarvik-cli --timeout 10000 "$@" >/tmp/cli.out 2>/tmp/cli.err
  rc=$?
  echo "  \$ tarvik-cli $* -> exit $rc"
  sed 's/^/    /' /tmp/cli.out /tmp/cli.err
  return $rc
}

# The step body runs with a display started with no options, and the display stops after it.
with_display() {
  have tarvik-cli || return 77
  start_display || return 1
  "$@"
  rc=$?
  stop_display
  return $rc
}

cli_list() {
  cli list || return 1
  grep -qE "^/dev/hidraw[0-9]+	display	read/write	Orvalin$" /tmp/cli.out
}

# Settings read, changed in two fields, saved, and read back unchanged.
cli_settings_roundtrip() {
  cli settings get || return 1
  sed -e 's/"address": 1,/"address": 17,/' -e 's/"timeout": 5000,/"timeout": 1234,/' \
    /tmp/cli.out >/tmp/settings.json
  grep -q '"address": 17,' /tmp/settings.json && grep -q '"timeout": 1234,' /tmp/settings.json ||
    { echo "  the settings read do not have the expected start values"; return 1; }
  cli settings set /tmp/settings.json || return 1
  cli settings get || return 1
  diff /tmp/settings.json /tmp/cli.out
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

cli_diag() {
  cli diag || return 1
  [ $(wc -l </tmp/cli.out) -eq 15 ] && grep -q '^BC: ' /tmp/cli.out && grep -q '^T: ' /tmp/cli.out
}

step_cli_list() { with_display cli_list; }
step_cli_settings_roundtrip() { with_display cli_settings_roundtrip; }
step_cli_baud() { with_display cli_baud; }
step_cli_contrast() { with_display cli_contrast; }
step_cli_diag() { with_display cli_diag; }

# A display without access: listed as such, and a command ends with exit 3.
step_cli_no_access() {
  have tarvik-cli || return 77
  start_display --no-access || return 1
  cli list
  grep -qE "^/dev/hidraw[0-9]+	display	no access	Orvalin$" /tmp/cli.out
  listed=$?
  cli settings get
  got=$rc
  stop_display
  [ "$listed" -eq 0 ] && [ "$got" -eq 3 ]
}

# --- The window, headless (QT_QPA_PLATFORM=offscreen) ---

step_window_connect_replug() {
  start_display --unplug-after 3000 --replug-after 1500 || return 1
  as_tool vm_window_check
  rc=$?
  stop_display
  return $rc
}

STEPS="link_connect_replug link_no_access window_connect_replug
  cli_list cli_settings_roundtrip cli_baud cli_contrast cli_diag cli_no_access"

run_step() {
  name=$1
  echo "VM-STEP $name: start"
  "step_$name"
  case $? in
    0) echo "VM-STEP $name: PASS"; steps_passed=$((steps_passed + 1)) ;;
    77) echo "VM-STEP $name: SKIP"; steps_skipped=$((steps_skipped + 1)) ;;
    *) echo "VM-STEP $name: FAIL"; steps_failed=$((steps_failed + 1)) ;;
  esac
}

run_steps() {
  for s in $STEPS; do
    run_step "$s"
  done
}
