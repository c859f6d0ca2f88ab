#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz (the fuzz preset) and runs each one for
# FUZZ_SECONDS (default 60) on a copy of its seed corpus in fuzz/corpus/<target>/. A crash, a
# leak, a sanitizer report or a time-out in any target makes the script fail. The targets are
# those fuzz/CMakeLists.txt declares.
#   FUZZ_SECONDS=300 scripts/fuzz.sh                 # every target, 5 minutes each
#   FUZZ_TARGETS="ini_file" scripts/fuzz.sh          # only some targets
# Findings (crash-*, leak-*, timeout-* inputs) and logs stay in build/fuzz/runs/<target>/;
# FUZZ_BUILD_DIR puts the build tree elsewhere.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${FUZZ_BUILD_DIR:-$ROOT/build/fuzz}"
SECONDS_PER_TARGET="${FUZZ_SECONDS:-60}"
JOBS="${FUZZ_BUILD_JOBS:-2}"

cmake -S "$ROOT" -B "$BUILD" --preset fuzz >/dev/null

mapfile -t declared <"$BUILD/fuzz/fuzz_targets.txt"
all_targets=("${declared[@]#fuzz_}")
read -r -a targets <<<"${FUZZ_TARGETS:-${all_targets[*]}}"
for t in "${targets[@]}"; do
    if [[ " ${all_targets[*]} " != *" $t "* ]]; then
        echo "no fuzz target '$t'; fuzz/CMakeLists.txt declares: ${all_targets[*]}"
        exit 2
    fi
done

if ! cmake --build "$BUILD" -j"$JOBS" --target "${targets[@]/#/fuzz_}" >"$BUILD/build.log" 2>&1; then
    tail -40 "$BUILD/build.log"
    echo "fuzz targets did not build; see $BUILD/build.log"
    exit 1
fi

export QT_QPA_PLATFORM=offscreen
# The fuzzers' suppressions come last: a later "suppressions=" replaces an earlier one that a
# caller may have exported.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$ROOT/fuzz/lsan.supp"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

failed=()
for t in "${targets[@]}"; do
    run="$BUILD/runs/$t"
    rm -rf "$run"
    mkdir -p "$run/corpus"
    cp -r "$ROOT/fuzz/corpus/$t/." "$run/corpus/"
    echo "== fuzz_$t: ${SECONDS_PER_TARGET}s"
    if (cd "$run" && "$BUILD/fuzz/fuzz_$t" -max_total_time="$SECONDS_PER_TARGET" \
            -timeout=10 -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 \
            -artifact_prefix="$run/" corpus >"$run/log.txt" 2>&1); then
        grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb|^#[0-9]+.*DONE' "$run/log.txt" || true
    else
        echo "fuzz_$t FAILED; see $run/log.txt"
        grep -E 'ERROR|SUMMARY|^artifact_prefix|Test unit written' "$run/log.txt" | head -20 || true
        failed+=("$t")
    fi
done

if ((${#failed[@]})); then
    echo "fuzzing found problems in: ${failed[*]}"
    exit 1
fi
echo "fuzzing: ${#targets[@]} targets ran ${SECONDS_PER_TARGET}s each without a finding"
