#!/bin/bash
# Cold start and memory of the program against a bare WebKitGTK window, on a virtual display.
#
#   bench/start/cold_start.sh [BUILD_DIR] [ROUNDS]
#
# BUILD_DIR defaults to build/release (build it first: cmake --preset release && cmake --build
# --preset release); ROUNDS (default 7) is the number of cold starts of each program.
#
# Each round starts, in a rotating order and each with fresh data folders: the program
# (zolm-monitor), the bare window with WebKit's default rendering, and the bare window drawing
# without accelerated compositing as the program does here. paint_probe times each from its start
# to the first painted frame; two seconds later the script sums the Pss of the process and all
# its descendants (the web and network processes). The medians and the paired ratios (program /
# bare, per round) follow. Then, over 3 rounds, profile_windows shows the welcome window and
# opens three profile windows, each discovering 200 chains from the fake az, with the Pss after
# each step.
#
# ZOLM_RENDERING is passed on to the program when set.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build/release}" && pwd)
rounds=${2:-7}

if [ -z "${ZOLM_BENCH_INSIDE:-}" ]; then
    export ZOLM_BENCH_INSIDE=1
    exec xvfb-run -a -s "-screen 0 1600x1000x24 -br -nolisten tcp" "$0" "$build" "$rounds"
fi

export NO_AT_BRIDGE=1
probe=$build/bench/paint_probe
program=$build/src/main/zolm-monitor
bare=$build/bench/bare_window
windows=$build/bench/profile_windows
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Pss in kB of a process and all its descendants.
pss_tree() {
    local pids
    pids=$(ps -e -o pid=,ppid= | awk -v root="$1" '
        { parent[$1] = $2 }
        END { for (p in parent) { q = p; while (q != "" && q != 0 && q != root) q = parent[q];
                                  if (q == root) print p } }')
    local total=0 pid kb
    for pid in $pids; do
        kb=$(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup" 2>/dev/null || true)
        total=$((total + ${kb:-0}))
    done
    echo "$total"
}

# Fresh data folders, so that every start is a first start.
fresh_home() {
    rm -rf "$work/home"
    mkdir -p "$work/home"
    export XDG_DATA_HOME=$work/home/data XDG_CACHE_HOME=$work/home/cache
    export XDG_CONFIG_HOME=$work/home/config ZOLM_MONITOR_HOME=$work/home/chains
}

# Waits until FILE has a line matching PATTERN (up to 90 s) and prints it.
wait_line() {
    local file=$1 pattern=$2 line
    for _ in $(seq 900); do
        line=$(grep -m1 -E "$pattern" "$file" 2>/dev/null || true)
        if [ -n "$line" ]; then echo "$line"; return 0; fi
        sleep 0.1
    done
    echo "no line matching '$pattern' in $file" >&2
    return 1
}

# Ends the process group PID and waits (up to 10 s) until all of it has gone.
end_group() {
    kill -TERM -- "-$1" 2>/dev/null || true
    for _ in $(seq 100); do
        kill -0 -- "-$1" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL -- "-$1" 2>/dev/null || true
}

# One cold start: prints "MILLISECONDS PSS_KB".
cold_start() {
    fresh_home
    local out=$work/probe.out
    : > "$out"
    "$probe" "$@" > "$out" &
    local probe_pid=$! line ms pid kb
    line=$(wait_line "$out" '^[0-9]+ [0-9]+$') || return 1
    read -r ms pid <<< "$line"
    sleep 2
    kb=$(pss_tree "$pid")
    end_group "$pid"
    wait "$probe_pid" || true
    echo "$ms $kb"
}

median() { sort -n | awk '{ v[NR] = $1 } END { m = int((NR + 1) / 2); print (NR % 2 ? v[m] : (v[m] + v[m + 1]) / 2) }'; }
mb() { awk -v kb="$1" 'BEGIN { printf "%.1f", kb / 1024 }'; }

names=(program bare bare-software)
commands=("$program" "$bare" "$bare never")
echo "cold start to the first painted frame; Pss 2 s later (program and its web processes)"
printf '%-6s %-14s %8s %10s\n' round what ms pss_MB
: > "$work/results"
for round in $(seq "$rounds"); do
    for k in 0 1 2; do
        i=$(( (k + round) % 3 ))
        # shellcheck disable=SC2086  # the bare window's mode is a separate word
        result=$(cold_start ${commands[$i]}) || { echo "${names[$i]} did not paint" >&2; exit 1; }
        read -r ms kb <<< "$result"
        echo "$round ${names[$i]} $ms $kb" >> "$work/results"
        printf '%-6s %-14s %8s %10s\n' "$round" "${names[$i]}" "$ms" "$(mb "$kb")"
    done
done

field_of() { awk -v what="$1" -v field="$2" '$2 == what { print $field }' "$work/results"; }
ratios() {
    awk -v a="$1" -v b="$2" -v field="$3" '
        { v[$1 " " $2] = $field; r[$1] = 1 }
        END { for (k in r) print v[k " " a] / v[k " " b] }' "$work/results"
}
echo
for what in "${names[@]}"; do
    printf 'median %-14s %6s ms %8s MB\n' "$what" "$(field_of "$what" 3 | median)" \
        "$(mb "$(field_of "$what" 4 | median)")"
done
printf 'paired ratio program / bare:          start %.2f  memory %.2f\n' \
    "$(ratios program bare 3 | median)" "$(ratios program bare 4 | median)"
printf 'paired ratio program / bare-software: start %.2f  memory %.2f\n' \
    "$(ratios program bare-software 3 | median)" "$(ratios program bare-software 4 | median)"

echo
echo "memory with profile windows (200 chains each from the fake az), Pss in MB"
printf '%-6s %10s %10s %10s %10s\n' round welcome '+1 window' '+2 windows' '+3 windows'
: > "$work/windows"
for round in 1 2 3; do
    fresh_home
    out=$work/windows.out
    : > "$out"
    "$probe" "$windows" > "$out" &
    probe_pid=$!
    read -r _ pid <<< "$(wait_line "$out" '^[0-9]+ [0-9]+$')"
    row=()
    for step in 0 1 2 3; do
        wait_line "$out" "^ready $step\$" > /dev/null
        sleep 2
        row+=("$(pss_tree "$pid")")
        [ "$step" -lt 3 ] && kill -USR1 "$pid"
    done
    end_group "$pid"
    wait "$probe_pid" || true
    echo "${row[*]}" >> "$work/windows"
    printf '%-6s %10s %10s %10s %10s\n' "$round" "$(mb "${row[0]}")" "$(mb "${row[1]}")" \
        "$(mb "${row[2]}")" "$(mb "${row[3]}")"
done
for step in 1 2 3; do
    printf 'median cost of window %d: %.1f MB\n' "$step" "$(awk -v s="$step" \
        '{ print ($(s + 1) - $s) / 1024 }' "$work/windows" | median)"
done
