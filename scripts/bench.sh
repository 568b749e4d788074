#!/usr/bin/env bash
# Prints one table of the program's speed and memory, each figure against its baseline
# measured in the same run on the same corpus (the machine may be shared: compare ratios,
# never a lone time). Builds in Release into build-release/ ($BENCH_BUILD_DIR overrides)
# and generates 10,000- and 100,000-certificate corpora into a temporary folder, and NSS
# databases from them with certutil.
#
#   scripts/bench.sh           the full table (takes a while: the 100,000 corpus alone
#                              takes minutes to generate)
#   scripts/bench.sh --smoke   the tree in $BUILD_DIR (default build/), the 10,000 corpus
#                              only, one run each: shows that every benchmark runs
set -euo pipefail
cd "$(dirname "$0")/.."

mode=full
[[ "${1:-}" == "--smoke" ]] && mode=smoke
if [[ $mode == full ]]; then
    build_dir=${BENCH_BUILD_DIR:-build-release}
    BUILD_DIR=$build_dir BUILD_TYPE=Release scripts/build.sh -DBRACKENFOLD_BUILD_BENCH=ON \
        >/dev/null
    counts=(10000 100000)
    runs=3
    # certutil adds about 300 certificates a second: 100,000 would take over five minutes.
    nss_one_issuer=(2000 20000)
    list_args=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
else
    build_dir=${BUILD_DIR:-build}
    counts=(10000)
    runs=1
    nss_one_issuer=(200 2000)
    list_args=(--benchmark_min_time=0.01)
fi
bench=$build_dir/bench
program=$build_dir/src/app/brackenfold
work=$(mktemp -d)
# certutil adds each certificate in a transaction of its own, which on a disk waits for the
# disk: the NSS databases are built in memory where a memory file system has room for them
# (a 20,000-certificate database takes some 70 MB).
scratch_parent=$work
if [[ -d /dev/shm ]] && (($(df --output=avail -k /dev/shm | tail -n 1) > 262144)); then
    scratch_parent=/dev/shm
fi
scratch=$(mktemp -d -p "$scratch_parent")
trap 'rm -rf "$work" "$scratch"' EXIT
figures=$work/figures.txt
: >"$figures"
xvfb=(xvfb-run -a -s '-screen 0 1600x1200x24')

# Every figure line gets the corpus size and layout in front of its key.
collect() {
    local prefix=$1
    shift
    "$@" | sed -n "s/^FIGURE /FIGURE $prefix/p" | tee -a "$figures" >&2
}

for count in "${counts[@]}"; do
    echo "== corpus of $count certificates" >&2
    "$bench/generate_corpus" "$work/c$count" "$count" >/dev/null
    # A scan or a fill of the small corpus takes a fraction of a second, where a busy moment
    # of the machine weighs most: in the full table it gets three times the runs, so that
    # its median is as steady as the large corpus's. Every scan and fill figure is a median.
    scan_runs=$runs
    if [[ $mode == full && $count -lt 100000 ]]; then
        scan_runs=$((runs * 3))
    fi
    for layout in single bundled; do
        collect "$count.$layout." "$bench/bench_scan" "$work/c$count/$layout" "$program" \
            "$scan_runs"
    done
    collect "$count.single." "${xvfb[@]}" "$bench/bench_window_fill" \
        "$work/c$count/single/brackenfold/stores" "$scan_runs"
    # The corpus names one issuer for all: NSS's worst case, where --list must stay linear.
    if [[ $count == "${counts[-1]}" ]]; then
        echo "== NSS databases of ${nss_one_issuer[*]} certificates of one issuer" >&2
        sizes=(small large)
        for i in 0 1; do
            collect "nss.one_issuer_${sizes[i]}." "$bench/bench_nss" \
                "$work/c$count/single/brackenfold/stores" "${nss_one_issuer[i]}" "$scratch" \
                "$work/nss-home" "$program" "$((runs * 3))"
            rm -rf "$work/nss-home"
        done
    fi
    rm -rf "$work/c$count"
done

# certutil -L against --list at its best, every certificate with an issuer of its own. It
# grows faster than linearly, and below 10,000 certificates the program's start-up alone
# comes near a fiftieth of it: the smoke run takes 10,000 too, whose corpus and database
# take about 45 seconds to make on two cores.
nss_count=10000
echo "== NSS database of $nss_count certificates against certutil -L" >&2
"$bench/generate_corpus" "$work/nss-corpus" "$nss_count" --issuers "$nss_count" >/dev/null
collect "nss." "$bench/bench_nss" "$work/nss-corpus/single/brackenfold/stores" "$nss_count" \
    "$scratch" "$work/nss-home" "$program" "$((runs * 3))" --certutil "$runs"
# The window filled from that database, against the core scan of it alone.
mkdir -p "$work/no-stores"
collect "nss.window." "${xvfb[@]}" "$bench/bench_window_fill" "$work/no-stores" "$runs" \
    "$work/nss-home/.pki/nssdb"
rm -rf "$work/nss-corpus" "$work/nss-home"

echo "== start-up" >&2
collect "" "${xvfb[@]}" "$bench/bench_startup_window" --measure "$((runs * 5))"

echo "== sorting, reports and the filter at 100,000 rows" >&2
BENCH_DIR=$work "$bench/bench_list" "${list_args[@]}" --benchmark_format=json \
    --benchmark_out="$work/list.json" >/dev/null

python3 scripts/bench_table.py "$figures" "$work/list.json" "${counts[@]}"
