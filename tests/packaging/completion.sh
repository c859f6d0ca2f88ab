#!/usr/bin/env bash
# Drives the bash completion of tarvik-cli in a non-interactive bash, as the shell does on Tab:
# what each command line completes to, --device offering the displays that "tarvik-cli list"
# shows, and that the only command the completion ever runs is "list".
# Usage: completion.sh COMPLETION_FILE TARVIK_CLI
set -euo pipefail
completion_file=$1
real_cli=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# tarvik-cli as the completion finds it on PATH: the real one, logging every run.
mkdir -p "$work/real" "$work/fake" "$work/files"
cat >"$work/real/tarvik-cli" <<WRAP
#!/usr/bin/env bash
printf '%s\n' "\$*" >>"$work/runs.log"
exec "$real_cli" "\$@"
WRAP
# One that lists a fixed set of devices, some of them no display.
cat >"$work/fake/tarvik-cli" <<WRAP
#!/usr/bin/env bash
printf '%s\n' "\$*" >>"$work/runs.log"
printf '/dev/hidraw0\tother\tread/write\tUSB Keyboard\n'
printf '/dev/hidraw3\tdisplay\tread/write\tOrvalin\n'
printf '/dev/hidraw5\tdisplay\tno access\tOrvalin\n'
printf '/dev/hidraw7\tother\tno access\tOrvalin \n'
WRAP
chmod +x "$work/real/tarvik-cli" "$work/fake/tarvik-cli"
touch "$work/files/settings.json" "$work/files/site.json" "$work/files/other.txt"
base_path=$PATH

# source "$completion_file" registers the completion; the function is the one complete names.
source "$completion_file"
registered=$(complete -p tarvik-cli)
function=${registered#*-F }
function=${function%% *}

# complete_line WORD... : the sorted completions of the last WORD, as bash would offer them.
complete_line() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

failures=0
expect() {
  local path_dir=$1 expected=$2
  shift 2
  local got
  got=$(cd "$work/files" && PATH=$work/$path_dir:$base_path complete_line "$@")
  if [ "$got" != "$expected" ]; then
    echo "FAIL: tarvik-cli ${*:2}<TAB>: expected '$expected', got '$got'"
    failures=$((failures + 1))
  fi
}

# PATH  expected completions                                   command line, last word current
expect real 'baud config contrast diag list settings'          tarvik-cli ''
expect real 'config contrast'                                  tarvik-cli --all co
expect real '--all --device --emulator --help --json --no-history --simulate --timeout --version' \
                                                               tarvik-cli --
expect real '--json'                                           tarvik-cli diag --j
expect real 'get set'                                          tarvik-cli baud ''
expect real 'get set'                                          tarvik-cli --timeout 300 settings ''
expect real ''                                                 tarvik-cli list ''
expect real ''                                                 tarvik-cli contrast set ''
expect real ''                                                 tarvik-cli --timeout ''
expect real '115200 19200 38400 56000 57600 9600'              tarvik-cli baud set ''
expect real '115200 19200'                                     tarvik-cli baud set 1
expect real '- other.txt settings.json site.json'              tarvik-cli settings set ''
expect real 'settings.json site.json'                          tarvik-cli settings set s
expect real 'get set'                                          tarvik-cli config ''
expect real '- other.txt settings.json site.json'              tarvik-cli config set ''
expect real 'settings.json'                                    tarvik-cli --emulator se
expect real 'virtual-1'                                        tarvik-cli --simulate --device ''
expect real 'virtual-1'                                        tarvik-cli --simulate --device = ''
expect real 'set'                                              tarvik-cli --simulate --device virtual-1 contrast s
expect fake '/dev/hidraw3 /dev/hidraw5'                        tarvik-cli --device ''
expect fake '/dev/hidraw5'                                     tarvik-cli contrast get --device /dev/hidraw5
expect fake 'get set'                                          tarvik-cli --device /dev/hidraw3 baud ''
expect fake '/dev/hidraw3 /dev/hidraw5'                        tarvik-cli --emulator e.sock --device ''

# Every run of tarvik-cli was a list, with at most the backend options of the line.
bad_runs=$(grep -Ev '^(--simulate |--emulator e\.sock )?list$' "$work/runs.log" || true)
if [ -n "$bad_runs" ]; then
  echo "FAIL: the completion ran more than list:"
  echo "$bad_runs"
  failures=$((failures + 1))
fi
[ -s "$work/runs.log" ] || { echo "FAIL: --device never ran tarvik-cli list"; failures=$((failures + 1)); }

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "completion: every case as expected; only list was run ($(wc -l <"$work/runs.log") times)"
