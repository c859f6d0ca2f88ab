# The benchmark run of the test virtual machine (scripts/bench.sh vm): sourced by the init
# script after the test steps, whose helpers it uses; its list replaces theirs. The figures are
# the "BENCH ..." lines of vm_bench_link on the console.

step_bench_link() {
  start_display || return 1
  timeout 280 vm_bench_link 5 5
  rc=$?
  stop_display
  return $rc
}

STEPS=bench_link
