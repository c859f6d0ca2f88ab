# The benchmark run of the test virtual machine (scripts/bench.sh vm): sourced by the init
# script after the test steps, whose library (tests/vm/vm_lib.sh) it uses; its list of steps
# replaces theirs. The figures are the "BENCH ..." lines of vm_bench_link on the console.

step_bench_link() {
  local rc
  start_display || return 1
  # The program's log goes to a file: the serial console would make every line cost
  # milliseconds of the window's thread, which a desktop's terminal or journal does not.
  timeout 280 vm_bench_link 5 5 2>/tmp/bench.err
  rc=$?
  echo "  vm_bench_link wrote $(wc -l </tmp/bench.err) lines of log; the last ones:"
  tail -n 5 /tmp/bench.err | sed 's/^/    /'
  stop_display
  return $rc
}

steps bench_link
