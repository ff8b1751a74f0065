#!/usr/bin/env bash
# The standalone program's CPU while its editor sits idle: no sound, nothing changing.
# Each run starts the program on a private virtual display (tests/standalone/drive.sh)
# with a fresh settings folder holding the theme and the display scale, opens one page
# by clicking its button, lets it settle, then reads utime + stime of every thread from
# /proc/<pid>/task/*/stat at the start and at the end of the window and reports the
# percentage of one core per thread, the program's total and the X server's own time
# (the cost of putting the repainted pixels on the virtual screen).
#
#   bench/idle-cpu.sh [--program PATH] [--seconds N] [--settle N] [--theme ID]
#                     [--out FILE] [--shots DIR] [RUN ...]
#
# RUN is page@scale; the default is every run: main@1.0 main@0.75 main@1.25 main@1.5
# browser@1.0 settings@1.0 matrix@1.0 effects@1.0 performance@1.0. The runs go one after
# another (60 s each by default, about 11 minutes in all); use --seconds 10 to try it.
# --shots writes a picture of each run's window, to check that the click opened the page.
set -u

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
program="$root/build/plugin/Brennix_artefacts/Release/Standalone/Brennix"
seconds=60
settle=5
theme=dark
out=""
shots=""
runs=()

while [ $# -gt 0 ]; do
    case "$1" in
        --program) program=$2; shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        --settle) settle=$2; shift 2 ;;
        --theme) theme=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        --shots) shots=$2; shift 2 ;;
        -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
        -*) echo "unknown option $1" >&2; exit 2 ;;
        *) runs+=("$1"); shift ;;
    esac
done
[ ${#runs[@]} -gt 0 ] || runs=(main@1.0 main@0.75 main@1.25 main@1.5 browser@1.0 settings@1.0 matrix@1.0 effects@1.0 performance@1.0)

# shellcheck source=../tests/standalone/drive.sh
source "$root/tests/standalone/drive.sh"
trap drive_cleanup EXIT

ticks_per_second=$(getconf CLK_TCK)

# The button that opens a page, in canvas units (the header's BROWSE chip and gear, the
# footer's MATRIX, PERFORM and FX toggles); the main page needs no click.
page_button()
{
    case "$1" in
        main) echo "" ;;
        browser) echo "612 65" ;;
        settings) echo "1286 65" ;;
        matrix) echo "72 788" ;;
        performance) echo "176 788" ;;
        effects) echo "280 788" ;;
        *) return 1 ;;
    esac
}

# "tid name ticks" for every thread of a process.
thread_ticks()
{
    local pid=$1 task
    for task in /proc/"$pid"/task/*; do
        [ -r "$task/stat" ] || continue
        local name stat
        name=$(tr ' ' '_' < "$task/comm" 2> /dev/null) || continue
        stat=$(cat "$task/stat" 2> /dev/null) || continue
        # The fields after the name in parentheses: state is the first, utime the 12th, stime the 13th.
        awk -v tid="${task##*/}" -v name="$name" '{ sub (/^.*\) /, ""); print tid, name, $12 + $13 }' <<< "$stat"
    done
}

process_ticks()
{
    sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

now_seconds() { date +%s.%N; }

summary=()
report=""

measure_run()
{
    local run=$1 page=${1%@*} scale=${1#*@} button
    button=$(page_button "$page") || { echo "unknown page $page" >&2; return 1; }

    drive_start_display || return 1
    drive_start_app "$program" "$theme" "$scale" || { drive_cleanup; return 1; }
    if [ -n "$button" ]; then
        # shellcheck disable=SC2086
        drive_click $button || { drive_cleanup; return 1; }
    fi
    drive_point 8 400
    sleep "$settle"
    [ -n "$shots" ] && { mkdir -p "$shots"; drive_capture "$shots/$page-$scale.png"; drive_point 8 400; sleep 1; }

    local before after x_before x_after t0 t1
    before=$(thread_ticks "$DRIVE_APP_PID"); x_before=$(process_ticks "$DRIVE_XVFB_PID"); t0=$(now_seconds)
    sleep "$seconds"
    after=$(thread_ticks "$DRIVE_APP_PID"); x_after=$(process_ticks "$DRIVE_XVFB_PID"); t1=$(now_seconds)
    kill -0 "$DRIVE_APP_PID" 2> /dev/null || { echo "the program exited during the run $run" >&2; drive_cleanup; return 1; }
    drive_cleanup

    local table
    table=$(awk -v hz="$ticks_per_second" -v t0="$t0" -v t1="$t1" -v xb="$x_before" -v xa="$x_after" '
        FNR == NR { start[$1] = $3; next }
        { used = $3 - ($1 in start ? start[$1] : 0); name[$1] = $2; pct[$1] = 100 * used / hz / (t1 - t0); total += pct[$1] }
        END {
            n = 0; for (t in pct) order[++n] = t
            for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (pct[order[j]] > pct[order[i]]) { k = order[i]; order[i] = order[j]; order[j] = k }
            for (i = 1; i <= n; ++i) printf "| %s (%s) | %.2f |\n", name[order[i]], order[i], pct[order[i]]
            printf "| program total | %.2f |\n", total
            printf "| X server (Xvfb) | %.2f |\n", 100 * (xa - xb) / hz / (t1 - t0)
            printf "TOTALS %.2f %.2f\n", total, 100 * (xa - xb) / hz / (t1 - t0)
        }' <(echo "$before") <(echo "$after"))

    local totals
    totals=$(grep '^TOTALS' <<< "$table")
    summary+=("| $page | $scale | $(awk '{ print $2 }' <<< "$totals") | $(awk '{ print $3 }' <<< "$totals") |")
    report+=$'\n'"### $page page, scale $scale ($(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", b - a }') s)"$'\n\n'
    report+="| thread (tid) | % of one core |"$'\n'"|---|---|"$'\n'
    report+=$(grep -v '^TOTALS' <<< "$table")$'\n'
    echo "$run: program $(awk '{ print $2 }' <<< "$totals") %, X server $(awk '{ print $3 }' <<< "$totals") %" >&2
}

for run in "${runs[@]}"; do
    measure_run "$run" || echo "run $run failed" >&2
done

{
    echo "Idle CPU of the standalone program, % of one core over $seconds s after $settle s of settling"
    echo "(theme $theme, no audio device, $(nproc) cores: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(uname -sr))."
    echo
    echo "| page | scale | program | X server |"
    echo "|---|---|---|---|"
    printf '%s\n' "${summary[@]}"
    echo "$report"
} | tee ${out:+"$out"}
