#!/usr/bin/env bash
# Every page of the editor in every built-in theme, and the main page at every display
# scale, captured from the running standalone program on private virtual displays.
#
#   tests/standalone/screenshots.sh [--program PATH] [--jobs N] [--half-size] OUTDIR
#
# For each theme the program starts with a fresh settings folder holding the theme at
# scale 1.0; the main page is captured, then each other page is opened by a click on its
# button, captured and closed again (its close button, or Escape for the browser). The
# main page in "dark" is also captured at 0.75, 1.25 and 1.5. Writes OUTDIR/<theme>/<page>.png
# and OUTDIR/index.md. --half-size stores every theme but "dark" at half size (after the
# checks). --jobs N drives N programs at once, each on its own display.
#
# Checks, any failure makes the exit status 1: every expected image exists; each page
# differs from the main page of its run (the click opened it); the canvas margin holds the
# theme's ground colour from theme-grounds.txt (the stored theme reached the program);
# each image is the editor at round(1332 s) x round(842 s).
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
program="$root/build/plugin/Brennix_artefacts/Release/Standalone/Brennix"
jobs=1
half=0
outdir=""
while [ $# -gt 0 ]; do
    case "$1" in
        --program) program=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        --half-size) half=1; shift ;;
        -*) echo "unknown option $1" >&2; exit 2 ;;
        *) outdir=$1; shift ;;
    esac
done
[ -n "$outdir" ] || { echo "usage: $0 [--program PATH] [--jobs N] [--half-size] OUTDIR" >&2; exit 2; }
[ -x "$program" ] || { echo "no program at $program (build the target Brennix_Standalone first)" >&2; exit 2; }
for t in convert compare identify; do
    command -v "$t" > /dev/null || { echo "missing $t (Debian: imagemagick)" >&2; exit 2; }
done

# shellcheck source=drive.sh
source "$here/drive.sh"
drive_need_tools || exit 2

themes=()
declare -A ground
while read -r id colour; do
    case "$id" in ''|'#'*) continue ;; esac
    themes+=("$id"); ground[$id]=$colour
done < "$here/theme-grounds.txt"

# Pages other than the main one: name, canvas position of the button that opens it, and
# the canvas position of its close button ("key" closes it with Escape instead).
pages=(
    "browser     612  68 key"
    "settings   1286  76 1270 152"
    "matrix       72 788 1270 328"
    "performance 176 788 1270 141"
    "effects     280 788 1270 162"
)
extra_scales=(0.75 1.25 1.5)
scale_theme=dark
# A pixel of the canvas margin, left of every page: the editor paints it with bg.ground.
margin_x=8
margin_y=400

mkdir -p "$outdir"
outdir=$(cd "$outdir" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/brennix-shots.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" | tee -a "$failures" >&2; }

# IMG THEME SCALE: the image is the editor at its size for the scale, and its canvas
# margin holds the theme's ground colour.
check_image()
{
    local img=$1 theme=$2 scale=$3 want_w want_h px py w h rgb want
    [ -s "$img" ] || { fail "$img was not written"; return; }
    read -r want_w want_h <<< "$(drive_scaled_size "$scale")"
    read -r px py <<< "$(awk -v x="$margin_x" -v y="$margin_y" -v s="$scale" 'BEGIN { printf "%d %d", x * s + 0.5, y * s + 0.5 }')"
    read -r w h rgb <<< "$(convert "$img" -format "%w %h %[hex:p{$px,$py}]" info:)"
    [ "$w $h" = "$want_w $want_h" ] || fail "$img is ${w}x$h, not the editor's ${want_w}x$want_h at scale $scale"
    rgb=${rgb:0:6}
    want=${ground[$theme]}
    [ "${rgb^^}" = "${want^^}" ] || fail "$img: the canvas margin is #$rgb, not $theme's ground #$want"
}

# A B: how many pixels differ.
pixels_differing()
{
    compare -metric AE "$1" "$2" null: 2>&1 | awk '{ printf "%d", $1 }'
}

run_theme()
{
    local theme=$1 dir="$outdir/$1"
    mkdir -p "$dir"
    drive_start_app "$program" "$theme" 1.0 || { fail "$theme: the program did not start"; drive_stop_app; return; }
    drive_capture_editor "$dir/main.png" || fail "$theme: main page not captured"
    check_image "$dir/main.png" "$theme" 1.0
    local total=$(( DRIVE_CONTENT_W * DRIVE_CONTENT_H ))
    local entry name ox oy cx cy diff
    for entry in "${pages[@]}"; do
        read -r name ox oy cx cy <<< "$entry"
        drive_click "$ox" "$oy" || { fail "$theme/$name: click failed"; continue; }
        drive_capture_editor "$dir/$name.png" || { fail "$theme/$name: not captured"; continue; }
        check_image "$dir/$name.png" "$theme" 1.0
        # More than a few per cent of the picture: the animated LFO preview alone moves less.
        diff=$(pixels_differing "$dir/main.png" "$dir/$name.png")
        [ "${diff:-0}" -gt $(( total / 50 )) ] || fail "$theme/$name: looks like the main page (${diff:-0} pixels differ): the page did not open"
        if [ "$cx" = key ]; then
            drive_key Escape || fail "$theme/$name: Escape failed"
        else
            drive_click "$cx" "$cy" || fail "$theme/$name: close click failed"
        fi
    done
    # Every page closed again: back on the main page.
    drive_capture_editor "$work/$theme-again.png" \
        && diff=$(pixels_differing "$dir/main.png" "$work/$theme-again.png") \
        && { [ "${diff:-0}" -le $(( total / 50 )) ] || fail "$theme: the main page did not come back after the last page closed"; }
    drive_stop_app
}

run_scale()
{
    local scale=$1 dir="$outdir/$scale_theme"
    mkdir -p "$dir"
    drive_start_app "$program" "$scale_theme" "$scale" || { fail "scale $scale: the program did not start"; drive_stop_app; return; }
    drive_capture_editor "$dir/main-$scale.png" || fail "scale $scale: not captured"
    check_image "$dir/main-$scale.png" "$scale_theme" "$scale"
    drive_stop_app
}

# Job lists: the scale runs count as one theme each.
tasks=()
for theme in "${themes[@]}"; do tasks+=("theme $theme"); done
for scale in "${extra_scales[@]}"; do tasks+=("scale $scale"); done

worker()
{
    local index=$1 n=0 task kind arg
    failures="$work/failures.$index"
    : > "$failures"
    trap 'drive_cleanup' EXIT
    drive_start_display || { fail "worker $index: no display"; exit 1; }
    for task in "${tasks[@]}"; do
        if [ $(( n % jobs )) -eq "$index" ]; then
            read -r kind arg <<< "$task"
            echo "[$index] $kind $arg"
            "run_$kind" "$arg"
        fi
        n=$(( n + 1 ))
    done
}

started=$(date +%s)
pids=()
for (( j = 0; j < jobs; j++ )); do
    ( worker "$j" ) &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
failures="$work/failures.all"
cat "$work"/failures.[0-9]* > "$failures" 2> /dev/null

# Every expected image.
expected=()
for theme in "${themes[@]}"; do
    expected+=("$theme/main.png")
    for entry in "${pages[@]}"; do expected+=("$theme/${entry%% *}.png"); done
done
for scale in "${extra_scales[@]}"; do expected+=("$scale_theme/main-$scale.png"); done
for img in "${expected[@]}"; do
    [ -s "$outdir/$img" ] || grep -q "$img" "$failures" || fail "$img is missing"
done

if [ "$half" -eq 1 ]; then
    for theme in "${themes[@]}"; do
        [ "$theme" = "$scale_theme" ] && continue
        for img in "$outdir/$theme"/*.png; do
            # A palette of 256 colours: the pictures hold few, and the files shrink to a third.
            [ -f "$img" ] && convert "$img" -filter Lanczos -resize 50% -dither None -colors 256 -strip "PNG8:$img"
        done
    done
fi

# The index page.
{
    echo "# Screenshots"
    echo
    echo "Every page of the editor in each built-in theme, captured from the running standalone"
    echo "program by \`tests/standalone/screenshots.sh\` (\`make screenshots\` writes this folder;"
    echo "do not edit it by hand). All pages are at display scale 1.0."
    [ "$half" -eq 1 ] && echo "The pictures of the themes other than \"$scale_theme\" are stored at half size."
    echo
    echo "## \"$scale_theme\", every page"
    echo
    for img in main "${pages[@]}"; do
        name=${img%% *}
        echo "### $name"
        echo
        echo "![$scale_theme, $name]($scale_theme/$name.png)"
        echo
    done
    echo "## \"$scale_theme\", the main page at each display scale"
    echo
    for scale in 0.75 1.0 1.25 1.5; do
        read -r w h <<< "$(drive_scaled_size "$scale")"
        file="$scale_theme/main-$scale.png"
        [ "$scale" = 1.0 ] && file="$scale_theme/main.png"
        echo "- scale $scale ($w x $h): [$file]($file)"
    done
    echo
    echo "## Every theme"
    echo
    header="| theme |"; rule="|---|"
    for img in main "${pages[@]}"; do header="$header ${img%% *} |"; rule="$rule---|"; done
    echo "$header"
    echo "$rule"
    for theme in "${themes[@]}"; do
        row="| $theme |"
        for img in main "${pages[@]}"; do row="$row [${img%% *}]($theme/${img%% *}.png) |"; done
        echo "$row"
    done
} > "$outdir/index.md"

count=$(find "$outdir" -name '*.png' | wc -l)
echo "$count images in $outdir ($(du -sh "$outdir" | cut -f1)), $(( $(date +%s) - started )) s"
if [ -s "$failures" ]; then
    echo "$(wc -l < "$failures") check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
