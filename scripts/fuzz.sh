#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz), makes their seed corpus and runs
# each target for the given number of seconds (default 60), one after another. Prints the
# executions per second of each and fails when any target found a crash; the input that
# did it is in build-fuzz/crashes/<target>/, ready to go into tests/fuzz/regressions/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
targets=(fuzz_cert_reader fuzz_name_text fuzz_report_writers fuzz_version_search fuzz_nss_rows
    fuzz_certificate_details)
build=build-fuzz
# The report writers' texts need only cross the longest cut (9999 bytes): longer inputs
# would make each run slower without reaching anything new.
declare -A options=([fuzz_report_writers]=-max_len=20000)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --parallel "$(nproc)" --target fuzz_seed_corpus "${targets[@]}"
"$build/tests/fuzz/fuzz_seed_corpus" "$build/seeds"

# The report writers replace four files per input; on a disk file system each such rename
# waits for the old file's blocks, so the temporary folders go to memory where it can.
[[ -d /dev/shm && -w /dev/shm ]] && export TMPDIR=/dev/shm
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
summary=()
for target in "${targets[@]}"; do
    # New inputs go to the first folder, kept from run to run; seeds and regressions are
    # only read.
    corpus=$build/corpus/$target
    crashes=$build/crashes/$target
    log=$build/logs/$target.log
    mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
    inputs=("$corpus" "$build/seeds/$target")
    [[ -d tests/fuzz/regressions/$target ]] && inputs+=("tests/fuzz/regressions/$target")
    echo "== $target for $seconds s"
    # shellcheck disable=SC2086 # the options are words
    if ! "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$crashes/" ${options[$target]:-} "${inputs[@]}" \
        >"$log" 2>&1; then
        tail -n 40 "$log"
        failed+=("$target")
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    summary+=("$(printf '%-22s %10s runs %8s exec/s' "$target" "${runs:-?}" "${rate:-?}")")
done
printf '%s\n' "${summary[@]}"
if [[ ${#failed[@]} -gt 0 ]]; then
    echo "fuzzing found crashes in: ${failed[*]} (inputs in $build/crashes/)" >&2
    exit 1
fi
