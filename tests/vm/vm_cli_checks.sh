# Checks of tarvik-cli shared by the test virtual machines' step scripts, which define cli
# (runs the program, its standard output in /tmp/cli.out), start_display and stop_display, and
# set settings_arg: /tmp/settings.json as the program under test names it.

# The step body runs with a display started with no options, and the display stops after it.
with_display() {
  start_display || return 1
  "$@"
  rc=$?
  stop_display
  return $rc
}

# Settings read, changed in two fields, saved, and read back unchanged.
cli_settings_roundtrip() {
  cli settings get || return 1
  sed -e 's/"address": 1,/"address": 17,/' -e 's/"timeout": 5000,/"timeout": 1234,/' \
    /tmp/cli.out >/tmp/settings.json
  grep -q '"address": 17,' /tmp/settings.json && grep -q '"timeout": 1234,' /tmp/settings.json ||
    { echo "  the settings read do not have the expected start values"; return 1; }
  cli settings set "$settings_arg" || return 1
  cli settings get || return 1
  diff /tmp/settings.json /tmp/cli.out
}

cli_diag() {
  cli diag || return 1
  [ $(wc -l </tmp/cli.out) -eq 15 ] && grep -q '^BC: ' /tmp/cli.out && grep -q '^T: ' /tmp/cli.out
}
