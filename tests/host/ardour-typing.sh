#!/usr/bin/env bash
# Brennix.vst3 inside Ardour's own plug-in window (Debian's Ardour 7, its "None (Dummy)"
# audio backend, openbox on a virtual display), driven as a musician would: each text
# field of the editor opened the way a user opens it, after a click on an empty place,
# then typed into and committed with Return; the session is saved and what the typing
# changed is read from it (or from the user preset folder).
# Ardour's window takes the window system's input focus for a moment on each click, the
# case in which a text field can open without the keyboard.
#   ardour-typing.sh PLUGIN_BINARY WORK_DIR   (the .so inside Brennix.vst3)
# On a failure the screen is kept as WORK_DIR/failure-<case>.png.
set -u
bundle=$(dirname "$(dirname "$(dirname "$1")")"); work="$2"
rm -rf "$work"; mkdir -p "$work"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; declare -F drive_stop_display > /dev/null && drive_stop_display; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/ardour.log" ] && tail -n 20 "$work/ardour.log"; exit 1; }

lib=/usr/lib/ardour7
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
export ARDOUR_CONFIG_PATH=/etc/ardour7 ARDOUR_DLL_PATH=$lib ARDOUR_DATA_PATH=/usr/share/ardour7
export VST3_PATH="$work/vst3"
mkdir -p "$XDG_CONFIG_HOME/ardour7" "$work/themes/gtk2_ardour" "$VST3_PATH"
# Ardour takes an index older than the bundle for stale; its times are whole seconds.
cp -rp "$bundle" "$VST3_PATH/"
sleep 1.1
# An empty .a7 skips the first-run wizard; the engine state starts the Dummy backend.
touch "$XDG_CONFIG_HOME/ardour7/.a7"
cat > "$XDG_CONFIG_HOME/ardour7/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour><Extra><AudioMIDISetup><EngineStates>
<State backend="None (Dummy)" driver="" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" input-channels="0" output-channels="0" active="1" use-buffered-io="0" midi-option="" lm-input="" lm-output=""/>
</EngineStates></AudioMIDISetup></Extra></Ardour>
XML

LD_LIBRARY_PATH=$lib $lib/ardour-vst3-scanner -f -q "$VST3_PATH/$(basename "$bundle")" || fail "Ardour's scanner did not index the bundle"

cat > "$work/make.lua" <<LUA
local s = create_session ("$work/session", "typing", 48000)
s:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
                  true, ARDOUR.LuaAPI.new_plugin_info ("Brennix", ARDOUR.PluginType.VST3), nil, nil, 1, "Synth",
                  ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
s:save_state ("", false, false, false, false, false)
close_session ()
LUA
LD_LIBRARY_PATH=$lib timeout 120 $lib/luasession "$work/make.lua" > "$work/luasession.log" 2>&1
session="$work/session/typing.ardour"
[ -f "$session" ] || fail "no session made"

# Ardour opens the plug-in's window when the session marks it visible.
python3 - "$session" <<'PY' || fail "the session holds no Brennix"
import re, sys
path = sys.argv[1]
text = open(path).read()
route = re.search(r'<Route [^>]*id="(\d+)" name="Synth"', text)
proc = re.search(r'<Processor id="(\d+)" name="Brennix"', text)
if not route or not proc:
    sys.exit(1)
ui = '<Extra><UI><Window name="P-%s-%s" visible="1" x-off="0" y-off="0" x-size="1332" y-size="876"/></UI></Extra>' % (route.group(1), proc.group(1))
open(path, "w").write(text.replace("</Session>", ui + "\n</Session>"))
PY

# A display of its own away from :0, which the framework falls back to when DISPLAY is
# unset: headless tests running beside this one must not find a server there.
source "$(dirname "$0")/../standalone/drive.sh"
drive_start_display || fail "no virtual display would start"
openbox > "$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1
ARDOUR_THEMES_PATH="/usr/share/ardour7/themes:$work/themes/gtk2_ardour" ARDOUR_TRY_AUTOSTART_ENGINE=1 \
    ardour -n -a "$session" > "$work/ardour.log" 2>&1 &
pids+=($!)

# The editor: the 1332 x 842 window inside Ardour's "Synth: Brennix" window.
editor=""
for _ in $(seq 1 120); do
    sleep 1
    editor=$(xwininfo -root -tree 2>/dev/null | awk '/Brennix \(by/ {found=1} found && /1332x842\+0\+0/ {print $1; exit}')
    [ -n "$editor" ] && break
done
[ -n "$editor" ] || fail "Ardour showed no Brennix window"
sleep 2

main=$(xdotool search --name "typing - Ardour" | head -n1)
[ -n "$main" ] || fail "no Ardour main window"
# The toplevel window around the editor: it goes back on top before each case.
pluginWindow=$(xdotool search --name "Brennix" | while read -r w; do
    xwininfo -id "$w" -tree 2>/dev/null | grep -q "$editor" && echo "$w"; done | head -n1)

# The plug-in's state as saved in the session: "name" the preset name, else a parameter's
# real value by its ID.
state() {
    python3 - "$session" "$1" <<'PY'
import base64, re, sys
text = open(sys.argv[1]).read()
chunk = re.search(r'<chunk>([^<]+)</chunk>', text)
xml = base64.b64decode(chunk.group(1)) if chunk else b''
xml = xml[xml.find(b'<?xml'):].decode('utf-8', 'replace')
key = sys.argv[2]
m = re.search(r'presetName="([^"]*)"' if key == 'name' else r'<PARAM id="%s" value="([^"]*)"' % re.escape(key), xml)
if not m:
    print('none')
elif key == 'name':
    print(m.group(1))
else:
    print('%g' % float(m.group(1)))
PY
}

# Ctrl+S in Ardour's main window saves the session with the plug-in's state.
save_session() {
    local before; before=$(stat -c %Y.%s "$session" 2>/dev/null)
    sleep 1.1
    xdotool windowactivate --sync "$main" 2>/dev/null || xdotool mousemove --window "$main" 600 300 click 1
    sleep 0.5
    xdotool key --window "$main" ctrl+s
    xdotool key ctrl+s
    for _ in $(seq 1 30); do
        sleep 0.5
        [ "$(stat -c %Y.%s "$session" 2>/dev/null)" != "$before" ] && sleep 0.5 && return 0
    done
    return 1
}

# xdotool at a point of the editor, at scale 1.0.
click_at() { xdotool mousemove --window "$editor" "$1" "$2" click ${3:+--repeat "$3" --delay 80} 1; }

# The places, in editor coordinates at scale 1.0.
emptyHeader="120 30"      # above the logo
presetName="330 68"       # the preset name in the strip
bpmReadout="1042 75"
driveThumbnail="990 563"  # the drive card's curve
browseChip="612 68"
emptyBrowser="1200 800"   # below the browser's LOAD button
searchField="400 46"

# How each field opens, as a user opens it.
open_rename() { click_at $presetName; }
open_bpm() { click_at $bpmReadout 2; }
open_drive() { click_at $driveThumbnail 2; }
open_save_dialog() {
    xdotool mousemove --window "$editor" $presetName click 3
    sleep 1
    # The menu's second item, "Save preset as…", through the keyboard the menu holds.
    xdotool key Down
    sleep 0.3
    xdotool key Down
    sleep 0.3
    xdotool key Return
}
open_search() { click_at $browseChip; sleep 1; click_at $emptyBrowser; sleep 0.5; click_at $searchField; }

# What each case changed.
got_rename() { state name; }
got_bpm() { state lfoSyncBpm; }
got_drive() { state drive; }
got_save_dialog() { [ -f "$XDG_CONFIG_HOME/Brennix/User/Saved As.xml" ] && echo saved || echo "not saved"; }
got_search() { state name; }

# case | empty place clicked first | text typed | what the state then holds
cases=(
    "rename|$emptyHeader|Typed Name|Typed Name"
    "bpm|$emptyHeader|100|100"
    "drive|$emptyHeader|6|6"
    "save_dialog|$emptyHeader|Saved As|saved"
    "search|$emptyHeader|marimba|marimba wood"
)

failed=()
for entry in "${cases[@]}"; do
    IFS='|' read -r name empty typed expected <<< "$entry"
    [ -n "$pluginWindow" ] && xdotool windowraise "$pluginWindow"
    sleep 0.5
    click_at $empty
    sleep 0.5
    "open_$name"
    sleep 1
    xdotool type --delay 80 "$typed"
    xdotool key Return
    sleep 1
    [ "$name" = save_dialog ] || save_session || fail "Ardour did not save the session ($name)"
    got=$("got_$name")
    if [ "$got" = "$expected" ]; then
        echo "ok   $name: typed \"$typed\", got \"$got\""
    else
        echo "FAIL $name: typed \"$typed\", got \"$got\" (\"$expected\" expected)"
        import -window root "$work/failure-$name.png" 2>/dev/null
        failed+=("$name")
    fi
done
[ ${#failed[@]} -eq 0 ] || fail "typing did not reach: ${failed[*]}"
echo "every field took typing in Ardour"
