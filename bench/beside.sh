#!/usr/bin/env bash
# Runs one benchmark program of this tree and of an earlier commit side by side, so that a machine
# slower or busier than the one a goal was met on does not hide a regression: both are built
# Release, then run in turns (the earlier first), each turn pinned to the same core, and every
# benchmark's median and its thread-time counters are printed beside each other with their ratio.
#
# Usage: bench/beside.sh COMMIT PROGRAM [turns, default 3] [core, default 0] [-- benchmark arguments]
#   e.g. bench/beside.sh 88e8f43 persistence_bench 3 1 -- --benchmark_filter='OpenAndLoad|WithReloads'
# The earlier commit is checked out once, detached, under build-beside/ (never committed); the build
# trees are build-bench/ here and build-beside/<commit>/build there, kept for the next run.
# A probe that prints its figures in Google Benchmark's shape (at both commits) runs the same way,
# on a display:
#   xvfb-run -a -s "-screen 0 1280x800x24" bench/beside.sh main pet_idle_probe 3 1
# A probe that starts the program on a display of its own and prints "... N % of one core" lines
# (idle_probe, dashboard_probe) runs with --together: both builds at once, each on its own core, in
# rounds with the cores swapped: two cores of one virtual machine, in the same minutes, gave the
# same build's figures up to a third apart, so a single pairing says which core was slower. Each
# line's share is printed per round with its ratio, and the geometric mean of the ratios.
#   bench/beside.sh main dashboard_probe --together [rounds, default 2] [cores, default 3,5]
# Variables for the probe go before the command (ORVANE_PROBE_SOUND=later bench/beside.sh ...).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[ $# -ge 2 ] || { sed -n '2,20p' "${BASH_SOURCE[0]}"; exit 2; }
commit="$(git -C "$here" rev-parse --short "$1")" program="$2"
shift 2
together=0
[ $# -gt 0 ] && [ "$1" = "--together" ] && { together=1; shift; }
turns=3 core=0
[ "$together" = 1 ] && turns=2 core=3,5
[ $# -gt 0 ] && [ "$1" != "--" ] && { turns="$1"; shift; }
[ $# -gt 0 ] && [ "$1" != "--" ] && { core="$1"; shift; }
[ $# -gt 0 ] && [ "$1" = "--" ] && shift
export CCACHE_BASEDIR CCACHE_NOHASHDIR=1

earlier="$here/build-beside/$commit"
if [ ! -d "$earlier/src" ]; then
    mkdir -p "$earlier"
    git -C "$here" worktree add --detach "$earlier/src" "$commit" >/dev/null
fi
[ -d "$here/.deps" ] && [ ! -e "$earlier/src/.deps" ] && ln -s "$here/.deps" "$earlier/src/.deps"

build() { # source tree, build tree
    CCACHE_BASEDIR="$1"
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCHMARKS=ON >/dev/null
    ninja -C "$2" -j3 "$program" >/dev/null
}
echo "--- building $program at $commit and here"
build "$earlier/src" "$earlier/build"
build "$here" "$here/build-bench"

results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT

if [ "$together" = 1 ]; then
    first="${core%,*}" second="${core#*,}"
    for turn in $(seq 1 "$turns"); do
        # The earlier build on the first core in odd rounds, on the second in even ones.
        here_core="$second" earlier_core="$first"
        [ $((turn % 2)) = 0 ] && here_core="$first" earlier_core="$second"
        echo "--- round $turn: $commit on core $earlier_core, here on core $here_core"
        taskset -c "$earlier_core" "$earlier/build/bench/$program" "$@" >"$results/earlier-$turn.txt" 2>&1 &
        earlier_pid=$!
        taskset -c "$here_core" "$here/build-bench/bench/$program" "$@" >"$results/here-$turn.txt" 2>&1 || true
        wait "$earlier_pid" || true
        # Each share as "round<TAB>side<TAB>line<TAB>percent".
        for side in earlier here; do
            awk -v side="$side" -v turn="$turn" 'match($0, /[0-9][0-9.]* % of one core/) {
                share = substr($0, RSTART, RLENGTH); sub(/ .*/, "", share)
                line = substr($0, 1, RSTART - 1); sub(/:.*/, "", line); sub(/ *(CPU)? *$/, "", line)
                print turn "\t" side "\t" line "\t" share
            }' "$results/$side-$turn.txt" >>"$results/all"
        done
    done
    awk -F'\t' -v commit="$commit" -v turns="$turns" '
        {
            if (!(($3) in seen)) { seen[$3] = 1; order[++count] = $3 }
            share[$1, $2, $3] = $4
        }
        END {
            printf "%-30s", "% of one core"
            for (t = 1; t <= turns; ++t) printf "  round %d: %s / here (ratio)", t, commit
            printf "  mean ratio\n"
            for (k = 1; k <= count; ++k) {
                line = order[k]; logs = 0; n = 0
                printf "%-30s", line
                for (t = 1; t <= turns; ++t) {
                    a = share[t, "earlier", line]; b = share[t, "here", line]
                    if (a > 0 && b != "") { printf "  %8.3f / %.3f (%.2f)", a, b, b / a; logs += log(b / a); ++n }
                    else printf "  %24s", "-"
                }
                printf "  %s\n", (n ? sprintf("%.2f", exp(logs / n)) : "-")
            }
        }' "$results/all"
    exit 0
fi
for turn in $(seq 1 "$turns"); do
    for side in earlier here; do
        binary="$earlier/build/bench/$program"
        [ "$side" = here ] && binary="$here/build-bench/bench/$program"
        echo "--- turn $turn: $side"
        taskset -c "$core" "$binary" --benchmark_format=json "$@" 2>/dev/null >"$results/$side-$turn.json" || echo "--- $side failed in turn $turn"
        # Each median as "side<TAB>benchmark<TAB>measure<TAB>value": its time and every counter.
        awk -v side="$side" '
            /^ *\{/ { name = ""; median = 0; delete value }
            /"run_name":/ { name = $0; sub(/^[^:]*: *"/, "", name); sub(/".*$/, "", name) }
            /"aggregate_name": "median"/ { median = 1 }
            /"time_unit":/ { unit = $0; sub(/^[^:]*: *"/, "", unit); sub(/".*$/, "", unit) }
            /^ *"[A-Za-z_]+": -?[0-9]/ {
                key = $1; gsub(/[":]/, "", key); number = $2; sub(/,$/, "", number)
                if (key !~ /^(family_index|per_family_instance_index|repetitions|repetition_index|threads|iterations|cpu_time)$/) value[key] = number
            }
            /^ *\}/ && median && name != "" { for (k in value) print side "\t" name "\t" (k == "real_time" ? "time (" unit ")" : k) "\t" value[k]; median = 0 }
        ' "$results/$side-$turn.json" >>"$results/all"
    done
done

# Per benchmark and measure: the median over the turns of each run's median, side by side.
awk -F'\t' -v commit="$commit" '
    function median(list,   n, sorted, i, j, t) {
        n = split(list, sorted, " ")
        for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (sorted[j] + 0 < sorted[i] + 0) { t = sorted[i]; sorted[i] = sorted[j]; sorted[j] = t }
        return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
    }
    {
        key = $2 SUBSEP $3
        if (!(key in seen)) { seen[key] = 1; order[++count] = key }
        values[key, $1] = values[key, $1] " " $4
    }
    END {
        printf "%-58s %12s %12s %7s\n", "benchmark: measure (median of turns)", commit, "here", "ratio"
        for (k = 1; k <= count; ++k) {
            split(order[k], part, SUBSEP)
            a = median(values[order[k], "earlier"]); b = median(values[order[k], "here"])
            printf "%-58s %12.3f %12.3f %7.3f\n", part[1] ": " part[2], a, b, (a > 0 ? b / a : 0)
        }
    }' "$results/all"
