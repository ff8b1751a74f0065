# Drives the built standalone program on a private virtual display. Source it from bash:
#
#   source tests/standalone/drive.sh
#   drive_start_display                       # private Xvfb, 2200 x 1500, 96 dpi
#   drive_start_app PROGRAM THEME SCALE       # fresh settings folder, waits for the window
#   drive_start_app PROGRAM - - HOME          # the same on a settings folder the caller keeps
#   drive_click 612 68                        # a left click at a canvas position (canvas units)
#   drive_key Escape                          # a key, through the pointer-focused window
#   drive_capture out.png                     # the screen over the window
#   drive_capture_editor out.png              # the editor only, without the wrapper's frame
#   drive_close_window                        # the window's close button; waits for the exit
#   drive_stop_app; drive_stop_display        # (drive_cleanup does both, for an EXIT trap)
#
# No window manager runs: with none, the X server gives the keyboard to the window under
# the pointer, so clicks and keys reach the program once the pointer is over its window.
# After drive_start_app these hold: DRIVE_WIN (window id), DRIVE_WIN_X/Y/W/H (the window
# on the screen), DRIVE_SCALE, DRIVE_ORIGIN_X/Y (the canvas origin inside the window) and
# DRIVE_CONTENT_W/H (the editor's size: the window less the wrapper's frame and title bar).
# Every function returns non-zero with a message on stderr when something fails.

DRIVE_CANVAS_W=1332
DRIVE_CANVAS_H=842
DRIVE_SETTLE=${DRIVE_SETTLE:-0.5}
# Where the pointer rests between actions: the canvas margin, which no page covers.
DRIVE_REST_X=8
DRIVE_REST_Y=400

drive_fail() { echo "drive: $*" >&2; return 1; }

drive_need_tools()
{
    local t
    for t in Xvfb xdotool xwininfo import; do
        command -v "$t" > /dev/null || drive_fail "missing $t (Debian: xvfb xdotool x11-utils imagemagick)" || return 1
    done
}

# round(1332 s) and round(842 s), as the editor rounds its window size (ties to even).
drive_scaled_size()
{
    awk -v s="$1" -v w="$DRIVE_CANVAS_W" -v h="$DRIVE_CANVAS_H" 'function r(v,  f) { f = int(v); if (v - f > 0.5 || (v - f == 0.5 && f % 2 == 1)) f++; return f }
        BEGIN { printf "%d %d\n", r(w * s), r(h * s) }'
}

drive_start_display()
{
    drive_need_tools || return 1
    DRIVE_TMP=$(mktemp -d "${TMPDIR:-/tmp}/brennix-drive.XXXXXX")
    local n
    for n in $(seq 1 20); do
        local d=$(( 200 + RANDOM % 700 ))
        [ -e "/tmp/.X$d-lock" ] && continue
        Xvfb ":$d" -screen 0 2200x1500x24 -dpi 96 -noreset -nolisten tcp > "$DRIVE_TMP/xvfb.log" 2>&1 &
        DRIVE_XVFB_PID=$!
        local i
        for i in $(seq 1 40); do
            if DISPLAY=":$d" xdpyinfo > /dev/null 2>&1 || DISPLAY=":$d" xwininfo -root > /dev/null 2>&1; then
                export DISPLAY=":$d"
                return 0
            fi
            kill -0 "$DRIVE_XVFB_PID" 2> /dev/null || break
            sleep 0.1
        done
        kill "$DRIVE_XVFB_PID" 2> /dev/null; wait "$DRIVE_XVFB_PID" 2> /dev/null
        DRIVE_XVFB_PID=""
    done
    drive_fail "no virtual display would start"
}

drive_stop_display()
{
    if [ -n "${DRIVE_XVFB_PID:-}" ]; then
        kill "$DRIVE_XVFB_PID" 2> /dev/null; wait "$DRIVE_XVFB_PID" 2> /dev/null
        DRIVE_XVFB_PID=""
    fi
    [ -n "${DRIVE_TMP:-}" ] && rm -rf "$DRIVE_TMP"
    DRIVE_TMP=""
}

# A fresh settings file in HOME/Brennix with a theme and a display scale.
drive_write_settings()
{
    local home=$1 theme=$2 scale=$3
    mkdir -p "$home/Brennix"
    cat > "$home/Brennix/Brennix.settings" <<EOF
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="themeName" val="$theme"/>
  <VALUE name="displayScale" val="$scale"/>
</PROPERTIES>
EOF
}

# PROGRAM THEME SCALE [HOME]: starts the program with a fresh settings folder holding the
# theme and the display scale, waits for its window and measures it. Given HOME, the
# program starts on that folder as it is (its settings decide the theme; SCALE "-" stands
# for 1) and drive_stop_app leaves the folder in place.
drive_start_app()
{
    local program=$1 theme=$2 scale=$3 home=${4:-}
    [ -x "$program" ] || drive_fail "no program at $program" || return 1
    if [ -n "$home" ]; then
        DRIVE_HOME=$home
        DRIVE_HOME_OWNED=0
        [ "$scale" = - ] && scale=1
    else
        DRIVE_HOME=$(mktemp -d "$DRIVE_TMP/home.XXXXXX")
        DRIVE_HOME_OWNED=1
        drive_write_settings "$DRIVE_HOME" "$theme" "$scale"
    fi
    HOME=$DRIVE_HOME XDG_CONFIG_HOME=$DRIVE_HOME "$program" > "$DRIVE_HOME/program.log" 2>&1 &
    DRIVE_APP_PID=$!
    DRIVE_SCALE=$scale
    DRIVE_WIN=""
    local i
    for i in $(seq 1 80); do
        sleep 0.25
        kill -0 "$DRIVE_APP_PID" 2> /dev/null || { cat "$DRIVE_HOME/program.log" >&2; drive_fail "the program exited at start"; return 1; }
        DRIVE_WIN=$(xdotool search --onlyvisible --name '^Brennix$' 2> /dev/null | tail -n1)
        [ -n "$DRIVE_WIN" ] && break
    done
    [ -n "$DRIVE_WIN" ] || drive_fail "no window named Brennix appeared" || return 1
    # The window may take its final size a moment after it maps.
    local want_w want_h last="" now
    read -r want_w want_h <<< "$(drive_scaled_size "$scale")"
    for i in $(seq 1 40); do
        drive_measure_window || return 1
        now="${DRIVE_WIN_W}x${DRIVE_WIN_H}"
        [ "$now" = "$last" ] && [ "$DRIVE_CONTENT_W" -ge "$want_w" ] && break
        last=$now
        sleep 0.25
    done
    sleep 1
    drive_measure_window
}

# The window's place and size on the screen, and the editor inside it. The wrapper's window
# draws its own frame: a border of DRIVE_BORDER pixels on every side and a title bar of
# DRIVE_TITLE pixels under the top border; the editor fills the rest.
DRIVE_BORDER=${DRIVE_BORDER:-4}
DRIVE_TITLE=${DRIVE_TITLE:-26}
drive_measure_window()
{
    local info
    info=$(xwininfo -id "$DRIVE_WIN" 2> /dev/null) || drive_fail "the window is gone" || return 1
    DRIVE_WIN_X=$(awk '/Absolute upper-left X:/ { print $4 }' <<< "$info")
    DRIVE_WIN_Y=$(awk '/Absolute upper-left Y:/ { print $4 }' <<< "$info")
    DRIVE_WIN_W=$(awk '/Width:/ { print $2 }' <<< "$info")
    DRIVE_WIN_H=$(awk '/Height:/ { print $2 }' <<< "$info")
    DRIVE_ORIGIN_X=$DRIVE_BORDER
    DRIVE_ORIGIN_Y=$(( DRIVE_BORDER + DRIVE_TITLE ))
    DRIVE_CONTENT_W=$(( DRIVE_WIN_W - 2 * DRIVE_BORDER ))
    DRIVE_CONTENT_H=$(( DRIVE_WIN_H - 2 * DRIVE_BORDER - DRIVE_TITLE ))
}

# Window pixels of a canvas position.
drive_canvas_to_window()
{
    awk -v x="$1" -v y="$2" -v s="$DRIVE_SCALE" -v ox="$DRIVE_ORIGIN_X" -v oy="$DRIVE_ORIGIN_Y" \
        'BEGIN { printf "%d %d\n", ox + int(x * s + 0.5), oy + int(y * s + 0.5) }'
}

drive_click()
{
    local wx wy
    read -r wx wy <<< "$(drive_canvas_to_window "$1" "$2")"
    xdotool mousemove --window "$DRIVE_WIN" "$wx" "$wy" sleep 0.15 click 1 || drive_fail "click at $1,$2 failed" || return 1
    # Off the control at once: no hover look or tooltip of whatever lies there afterwards.
    drive_point "$DRIVE_REST_X" "$DRIVE_REST_Y"
    sleep "$DRIVE_SETTLE"
}

# Parks the pointer at a canvas position without clicking (hover looks, keyboard focus).
drive_point()
{
    local wx wy
    read -r wx wy <<< "$(drive_canvas_to_window "$1" "$2")"
    xdotool mousemove --window "$DRIVE_WIN" "$wx" "$wy"
    sleep 0.1
}

# KEYS as xdotool names them (Escape, ctrl+equal, ...), sent to the focused window: with no
# window manager that is the one under the pointer, so the pointer goes to the canvas margin first.
drive_key()
{
    drive_point "$DRIVE_REST_X" "$DRIVE_REST_Y"
    xdotool key "$@" || drive_fail "key $* failed" || return 1
    sleep "$DRIVE_SETTLE"
}

# OUT.png: the screen over the window (menus and pop-ups over it show too). The pointer
# goes to the canvas margin first so that no hover look depends on the last click.
drive_capture()
{
    local out=$1
    drive_point "$DRIVE_REST_X" "$DRIVE_REST_Y"
    sleep 0.2
    drive_measure_window || return 1
    import -window root -crop "${DRIVE_WIN_W}x${DRIVE_WIN_H}+${DRIVE_WIN_X}+${DRIVE_WIN_Y}" +repage "$out" 2> /dev/null \
        || drive_fail "capture to $out failed" || return 1
    kill -0 "$DRIVE_APP_PID" 2> /dev/null || drive_fail "the program exited before the capture of $out"
}

# OUT.png: the editor alone (the window less the wrapper's frame and title bar).
drive_capture_editor()
{
    local out=$1
    drive_point "$DRIVE_REST_X" "$DRIVE_REST_Y"
    sleep 0.2
    drive_measure_window || return 1
    # The window alone (half the time of the whole screen); the editor opens no other window.
    import -window "$DRIVE_WIN" -crop "${DRIVE_CONTENT_W}x${DRIVE_CONTENT_H}+${DRIVE_ORIGIN_X}+${DRIVE_ORIGIN_Y}" \
        +repage "$out" 2> /dev/null || drive_fail "capture to $out failed" || return 1
    kill -0 "$DRIVE_APP_PID" 2> /dev/null || drive_fail "the program exited before the capture of $out"
}

# "R G B" (0..255) of a capture at a canvas position: IMG X Y [editor]; with "editor" the
# image is one of drive_capture_editor, otherwise one of drive_capture.
drive_pixel()
{
    local img=$1 wx wy
    read -r wx wy <<< "$(drive_canvas_to_window "$2" "$3")"
    if [ "${4:-}" = editor ]; then
        wx=$(( wx - DRIVE_ORIGIN_X )); wy=$(( wy - DRIVE_ORIGIN_Y ))
    fi
    echo "$(convert "$img" -format "%[fx:int(255*p{$wx,$wy}.r+0.5)] %[fx:int(255*p{$wx,$wy}.g+0.5)] %[fx:int(255*p{$wx,$wy}.b+0.5)]" info:)"
}

# Clicks the close button at the right end of the wrapper's title bar and waits for the
# program to quit as a user's close makes it quit: the wrapper saves its state first.
drive_close_window()
{
    drive_measure_window || return 1
    local x=$(( DRIVE_WIN_W - DRIVE_BORDER - DRIVE_TITLE / 2 )) y=$(( DRIVE_BORDER + DRIVE_TITLE / 2 ))
    xdotool mousemove --window "$DRIVE_WIN" "$x" "$y" sleep 0.15 click 1 || drive_fail "close click failed" || return 1
    local i
    for i in $(seq 1 60); do
        kill -0 "$DRIVE_APP_PID" 2> /dev/null || break
        sleep 0.25
    done
    kill -0 "$DRIVE_APP_PID" 2> /dev/null && { drive_fail "the program did not quit on its close button"; return 1; }
    wait "$DRIVE_APP_PID" 2> /dev/null
    DRIVE_APP_PID=""
}

drive_stop_app()
{
    if [ -n "${DRIVE_APP_PID:-}" ]; then
        kill -TERM "$DRIVE_APP_PID" 2> /dev/null
        local i
        for i in $(seq 1 20); do kill -0 "$DRIVE_APP_PID" 2> /dev/null || break; sleep 0.2; done
        kill -KILL "$DRIVE_APP_PID" 2> /dev/null
        wait "$DRIVE_APP_PID" 2> /dev/null
        DRIVE_APP_PID=""
    fi
    [ -n "${DRIVE_HOME:-}" ] && [ "${DRIVE_HOME_OWNED:-1}" = 1 ] && rm -rf "$DRIVE_HOME"
    DRIVE_HOME=""
}

drive_cleanup()
{
    drive_stop_app
    drive_stop_display
}
