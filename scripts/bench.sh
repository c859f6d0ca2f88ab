#!/usr/bin/env bash
# Builds the benchmarks in an optimised build (the bench preset, build/release-bench; elsewhere
# with BENCH_BUILD_DIR) and runs every measurement that docs/performance.md reports:
#   scripts/bench.sh            # everything (about two minutes, half of it the idle window)
#   IDLE_SECONDS=5 scripts/bench.sh
#   scripts/bench.sh vm         # only the link's figures on a real kernel, in the test virtual
#                               # machine (qemu, software emulation; a few minutes)
#   scripts/bench.sh link       # only the in-process benchmarks of the link's paths
#   scripts/bench.sh compare REF  # vm and link for the commit REF (built from its own tree in
#                               # build/release-bench/before) and then for this tree, in one run
#   scripts/bench.sh startup [REF]  # tarvik --simulate, started as a user starts it, beside the
#                               # bare window of the same widgets (and REF's tarvik, built from
#                               # its own tree, when given), in turn under one Xvfb; STARTS=15;
#                               # HISTORY_FROM=DIR copies that data folder (the history) in
# Results go to standard output; Google Benchmark's JSON to build/release-bench/bench_window.json,
# the virtual machine's console to build/release-bench/vm-bench/console.log.txt.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BENCH_BUILD_DIR:-$ROOT/build/release-bench}"
IDLE_SECONDS="${IDLE_SECONDS:-30}"
STARTS="${STARTS:-10}"

cmake -S "$ROOT" -B "$BUILD" --preset bench >/dev/null

# The window on the system's HID devices with a uhid display, inside the test virtual machine:
# vm_bench_link's "BENCH ..." lines from the machine's console.
run_in_vm() {
    cmake --build "$BUILD" -j"${BENCH_BUILD_JOBS:-2}" --target vm_bench_link tarvik-uhid-display
    local work="$BUILD/vm-bench" rc=0
    mapfile -t items <"$BUILD/bench/vm_bench_items.txt"
    TARVIK_VM_STEPS_FILE="$ROOT/bench/vm_bench_steps.sh" TARVIK_VM_TIMEOUT="${VM_TIMEOUT:-900}" \
        "$ROOT/tests/vm/run_vm_test.sh" "$work" "${items[@]}" || rc=$?
    echo "== link figures in the virtual machine"
    grep -E '^BENCH ' "$work/console.log.txt" || echo "no figures on the console"
    return "$rc"
}
# The window benchmarks that the link's paths decide, on the in-process buses.
run_link_benchmarks() {
    cmake --build "$BUILD" -j"${BENCH_BUILD_JOBS:-2}" --target bench_window
    QT_QPA_PLATFORM=offscreen "$BUILD/bench/bench_window" \
        --benchmark_filter='ReportToControls_Settings|WithQuietDisplay|StalledDisplay' \
        --benchmark_repetitions="${REPETITIONS:-5}" --benchmark_report_aggregates_only=true
}
# Before and after in one run: REF's own bench.sh (it must know vm and link) on REF's tree, then
# this tree's, so that both columns see the same machine at the same time.
compare_with() {
    local ref=$1 src="$BUILD/before/src"
    rm -rf "$src"
    mkdir -p "$src"
    git -C "$ROOT" archive "$ref" | tar -x -C "$src"
    for mode in vm link; do
        echo "==== before ($ref): $mode"
        BENCH_BUILD_DIR="$BUILD/before/build" "$src/scripts/bench.sh" "$mode"
        echo "==== after ($(git -C "$ROOT" rev-parse --short HEAD)): $mode"
        "$ROOT/scripts/bench.sh" "$mode"
    done
}
# Spawn to the first window mapped and peak memory, side by side (bench/startup_vs_bare.py).
startup_vs_bare() {
    local ref=${1:-} programs=()
    cmake --build "$BUILD" -j"${BENCH_BUILD_JOBS:-2}" \
        --target tarvik bench_startup bench_bare_window bench_first_map
    local line census size
    line=$(QT_QPA_PLATFORM=offscreen "$BUILD/bench/bench_startup" window)
    census=${line##*census=}
    size=${census##* client=}
    census=${census%% client=*}
    programs+=("bare window=$BUILD/bench/bench_bare_window $census $size")
    # The same widgets with what the window shows beyond their classes: its design font and
    # the states it starts in (bench_bare_window --as-shown).
    local tahoma=/usr/share/wine/fonts/tahoma.ttf tahoma_bold=/usr/share/wine/fonts/tahomabd.ttf
    if [ -f "$tahoma" ] && [ -f "$tahoma_bold" ]; then
        programs+=("bare window as shown=$BUILD/bench/bench_bare_window $census $size \
--font=$tahoma --font=$tahoma_bold --as-shown")
    fi
    programs+=("tarvik --simulate=$BUILD/src/tarvik --simulate")
    if [ -n "$ref" ]; then
        local src="$BUILD/before/src" before="$BUILD/before/build"
        rm -rf "$src"
        mkdir -p "$src"
        git -C "$ROOT" archive "$ref" | tar -x -C "$src"
        cmake -S "$src" -B "$before" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_BUILD_TESTS=OFF \
            >/dev/null
        cmake --build "$before" -j"${BENCH_BUILD_JOBS:-2}" --target tarvik
        programs+=("tarvik --simulate ($ref)=$before/src/tarvik --simulate")
    fi
    # config.ini of every start in a folder of its own, left as the first start made it; the
    # displays' history in one of its own (HISTORY_FROM: a data folder copied there first), so
    # that what earlier starts kept on this machine is not read.
    local data
    data=$(mktemp -d)
    [ -z "${HISTORY_FROM:-}" ] || cp -a "$HISTORY_FROM/." "$data/"
    XDG_CONFIG_HOME="$(mktemp -d)" XDG_DATA_HOME="$data" python3 "$ROOT/bench/startup_vs_bare.py" \
        "$BUILD/bench/bench_first_map" "${STARTS:-15}" "${HOLD_MS:-1500}" "${programs[@]}"
}
case "${1:-}" in
    startup) startup_vs_bare "${2:-}"; exit ;;
    vm) run_in_vm; exit ;;
    link) run_link_benchmarks; exit ;;
    compare) compare_with "${2:?usage: scripts/bench.sh compare REF}"; exit ;;
esac
cmake --build "$BUILD" -j"${BENCH_BUILD_JOBS:-2}" --target bench_window bench_startup bench_idle

export QT_QPA_PLATFORM=offscreen
echo "== window benchmarks"
"$BUILD/bench/bench_window" --benchmark_repetitions="${REPETITIONS:-5}" \
    --benchmark_report_aggregates_only=true --benchmark_out="$BUILD/bench_window.json" \
    --benchmark_out_format=json

echo "== start-up to the first device change, and peak memory ($STARTS starts each)"
census=""
for _ in $(seq "$STARTS"); do
    line=$("$BUILD/bench/bench_startup" window)
    echo "$line"
    census=${line##*census=}
    census=${census%% client=*}
done
for _ in $(seq "$STARTS"); do
    "$BUILD/bench/bench_startup" bare "$census"
done

echo "== idle window, ${IDLE_SECONDS}s"
"$BUILD/bench/bench_idle" "$IDLE_SECONDS" simulate
"$BUILD/bench/bench_idle" "$IDLE_SECONDS" system
