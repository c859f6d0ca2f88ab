# The check steps run inside the test virtual machine, one function per step; sourced by the
# init script. Each step prints what it saw and returns 0 when its check passed. The display is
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

# --- Steps of tarvik-cli: PLACE FOR THEM, to be written when tarvik-cli exists ---
# Each one returns 77 unless `have tarvik-cli`, starts a display (start_display), runs tarvik-cli
# through as_tool, checks its output and stops the display; its name goes into STEPS below.
# Planned:
#   step_cli_list                 `tarvik-cli list` names the Orvalin display with 65/65
#   step_cli_settings_roundtrip   `settings set ...` then `settings get` gives back the values
#   step_cli_baud                 set then read the baud-rate index
#   step_cli_contrast             set then read the contrast
#   step_cli_diag                 `diag` prints the diagnostics lines
# The programs directory of the image already receives tarvik-cli when the target exists.

# --- The window, headless (QT_QPA_PLATFORM=offscreen) ---

step_window_connect_replug() {
  start_display --unplug-after 3000 --replug-after 1500 || return 1
  as_tool vm_window_check
  rc=$?
  stop_display
  return $rc
}

STEPS="link_connect_replug link_no_access window_connect_replug"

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
