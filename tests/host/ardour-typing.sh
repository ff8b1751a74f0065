#!/usr/bin/env bash
# Brennix.vst3 inside Ardour's own plug-in window (Debian's Ardour 7, its "None (Dummy)"
# audio backend, openbox on a virtual display), driven as a musician would: a double-click
# on BPM, "100" and Return; then the session is saved and the parameter read from it.
# Ardour's window takes the window system's input focus for a moment on each click, the
# case in which the editor's text fields once never got the keyboard.
#   ardour-typing.sh PLUGIN_BINARY WORK_DIR   (the .so inside Brennix.vst3)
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

value() { python3 -c 'import re,sys; m=re.search(r"<Controllable name=\"sync bpm\"[^>]*value=\"([^\"]+)\"", open(sys.argv[1]).read()); print(m.group(1) if m else "none")' "$session"; }

# The BPM readout sits at (1042, 75) of the editor at scale 1.0.
xdotool mousemove --window "$editor" 600 20 click 1
sleep 0.5
xdotool mousemove --window "$editor" 1042 75 click --repeat 2 --delay 80 1
sleep 1
xdotool type --delay 80 "100"
xdotool key Return
sleep 1

# Ctrl+S in Ardour's main window saves the session with the plug-in's parameters.
main=$(xdotool search --name "typing - Ardour" | head -n1)
[ -n "$main" ] || fail "no Ardour main window"
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool mousemove --window "$main" 600 300 click 1
sleep 1
xdotool key --window "$main" ctrl+s
xdotool key ctrl+s
for _ in $(seq 1 20); do
    sleep 0.5
    v=$(value)
    [ "$v" != "none" ] && python3 -c "import sys; sys.exit(0 if abs(float('$v') - 0.3) < 1e-4 else 1)" && break
done
v=$(value)
# "sync bpm" spans 40 .. 240: 100 BPM is 0.3 of its range, the default 120 is 0.4.
python3 -c "import sys; sys.exit(0 if abs(float('$v') - 0.3) < 1e-4 else 1)" 2>/dev/null \
    || fail "the typed BPM did not apply: sync bpm is $v (0.3 expected)"
echo "typed BPM applied in Ardour: sync bpm $v"
