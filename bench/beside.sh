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
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[ $# -ge 2 ] || { sed -n '2,10p' "${BASH_SOURCE[0]}"; exit 2; }
commit="$(git -C "$here" rev-parse --short "$1")" program="$2"
shift 2
turns=3 core=0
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
for turn in $(seq 1 "$turns"); do
    for side in earlier here; do
        binary="$earlier/build/bench/$program"
        [ "$side" = here ] && binary="$here/build-bench/bench/$program"
        echo "--- turn $turn: $side"
        taskset -c "$core" "$binary" --benchmark_format=csv "$@" 2>/dev/null | grep -E '^(name|"[^"]*_median")' >"$results/$side-$turn.csv" || true
    done
done

# Per benchmark and side: the median over the turns of each run's median time, and of each counter.
cat "$results"/earlier-*.csv | sed 's/^/earlier,/' >"$results/all"
cat "$results"/here-*.csv | sed 's/^/here,/' >>"$results/all"
awk -F, -v commit="$commit" '
    function median(list,   n, values, i, j, t) {
        n = split(list, values, " ")
        for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (values[j] + 0 < values[i] + 0) { t = values[i]; values[i] = values[j]; values[j] = t }
        return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
    }
    $2 == "name" { for (i = 3; i <= NF; ++i) column[$i] = i; next }
    {
        name = $2; gsub(/"|_median$/, "", name)
        if (!(name in seen)) { seen[name] = 1; order[++count] = name }
        unit[name] = $(column["time_unit"])
        times[name, $1] = times[name, $1] " " $(column["real_time"])
        for (c in column) if (c !~ /^(name|iterations|real_time|cpu_time|time_unit|bytes_per_second|items_per_second|label|error_occurred|error_message)$/ && $(column[c]) != "") {
            counters[name, c] = 1; extra[name, c, $1] = extra[name, c, $1] " " $(column[c])
        }
    }
    END {
        printf "%-40s %14s %14s %8s\n", "benchmark (median of turns)", commit, "here", "ratio"
        for (k = 1; k <= count; ++k) {
            name = order[k]
            a = median(times[name, "earlier"]); b = median(times[name, "here"])
            printf "%-40s %11.3f %s %11.3f %s %8.3f\n", name, a, unit[name], b, unit[name], a > 0 ? b / a : 0
            for (key in counters) {
                split(key, part, SUBSEP)
                if (part[1] != name) continue
                a = median(extra[name, part[2], "earlier"]); b = median(extra[name, part[2], "here"])
                printf "  %-38s %14.3f %14.3f %8.3f\n", part[2], a, b, a > 0 ? b / a : 0
            }
        }
    }' "$results/all"
