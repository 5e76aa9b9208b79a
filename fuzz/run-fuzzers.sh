#!/bin/sh
# Runs every built fuzz target for a while: usage fuzz/run-fuzzers.sh BUILD_DIR SECONDS [JOBS].
# Each target starts from its seeds in fuzz/corpus/<target>/ and keeps what it finds in
# BUILD_DIR/corpus/<target>/; a crash is saved under BUILD_DIR/crashes/ and fails the run.
# Each target runs in a temporary directory of its own: what the code under test writes in its
# current directory (a log, a game file) never lands in the checkout.
set -u
seconds=$2
jobs=${3:-2}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1/corpus" "$1/crashes" "$1/logs"
build=$(cd "$1" && pwd)

run_one() {
    target=$1
    name=$(basename "$target")
    mkdir -p "$build/corpus/$name"
    seeds=""
    [ -d "$source_dir/fuzz/corpus/$name" ] && seeds="$source_dir/fuzz/corpus/$name"
    work=$(mktemp -d "${TMPDIR:-/tmp}/tamble-fuzz-$name.XXXXXX") || return 1
    (cd "$work" && "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -artifact_prefix="$build/crashes/$name-" -print_final_stats=1 \
        "$build/corpus/$name" $seeds >"$build/logs/$name.log" 2>&1)
    result=$?
    rm -rf "$work"
    if [ "$result" -eq 0 ]; then
        echo "$name: $(grep -a -E '^stat::number_of_executed_units' "$build/logs/$name.log" | awk '{print $2}') runs, no crash"
    else
        echo "$name: FAILED, see $build/logs/$name.log"
        tail -n 40 "$build/logs/$name.log"
        return 1
    fi
}

targets=$(find "$build/fuzz" -maxdepth 1 -type f -name '*_fuzzer' -perm -u+x | sort)
[ -n "$targets" ] || { echo "no fuzz targets under $build/fuzz"; exit 1; }
status=0
running=0
pids=""
for target in $targets; do
    run_one "$target" &
    pids="$pids $!"
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        for pid in $pids; do wait "$pid" || status=1; done
        pids=""
        running=0
    fi
done
for pid in $pids; do wait "$pid" || status=1; done
exit $status
