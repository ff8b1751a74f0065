#!/usr/bin/env bash
# Quitting the standalone program while the preset browser auditions a preset keeps the
# sound from before the audition. An edited sound (its own drive, its name, unsaved) is
# put in the program's saved state; the program starts on it, the browser auditions
# another preset, and the window's close button quits: the state the wrapper saves, and
# the sound the next start brings back, are the edited one with its name and unsaved mark.
# Usage: audition-quit.sh PROGRAM [PICTURE-FOLDER]
set -u
program=$1
pictures=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=drive.sh
source "$here/drive.sh"
trap drive_cleanup EXIT

fail() { echo "FAIL: $*" >&2; [ -n "${DRIVE_HOME:-}" ] && cat "$DRIVE_HOME/program.log" >&2; exit 1; }

# The wrapper keeps the processor's state in its own settings file, as the framework's
# base-64 text of the state chunk (a little-endian bit stream over its own alphabet).
# MODE FILE: "show" prints the chunk's drive, preset name and unsaved mark; "edit" gives
# the chunk an edited sound.
wrapper_state()
{
    python3 - "$@" <<'PY'
import struct, sys, xml.etree.ElementTree as ET

ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"

def decode(text):
    size, _, chars = text.partition(".")
    value = 0
    for i, c in enumerate(chars):
        value |= ALPHABET.index(c) << (6 * i)
    return (value & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little")

def encode(data):
    value = int.from_bytes(data, "little")
    return str(len(data)) + "." + "".join(ALPHABET[(value >> (6 * i)) & 63] for i in range((len(data) * 8 + 5) // 6))

mode, path = sys.argv[1], sys.argv[2]
settings = ET.parse(path)
entry = settings.getroot().find("VALUE[@name='filterState']")
if entry is None:
    sys.exit("no saved state in " + path)
chunk = decode(entry.get("val"))
magic, length = struct.unpack("<II", chunk[:8])
state = ET.fromstring(chunk[8:8 + length].decode("utf-8"))
drive = next(p for p in state.findall("PARAM") if p.get("id") == "drive")
ui = state.find("UISTATE")

if mode == "show":
    print("drive %.4f name '%s' unsaved %s" % (float(drive.get("value")), ui.get("presetName", ""), ui.get("presetDirty")))
else:
    drive.set("value", "0.37")
    ui.set("presetName", "My Edit")
    ui.set("presetDirty", "1")
    text = ET.tostring(state, encoding="utf-8")
    entry.set("val", encode(struct.pack("<II", magic, len(text)) + text + b"\0"))
    settings.write(path, encoding="UTF-8", xml_declaration=True)
PY
}

edited="drive 0.3700 name 'My Edit' unsaved 1"

drive_start_display || exit 1
home=$(mktemp -d "$DRIVE_TMP/kept-home.XXXXXX")
drive_write_settings "$home" dark 1.0
wrapper_settings="$home/.config/Brennix.settings"

# A first run leaves a saved state to edit.
drive_start_app "$program" - - "$home" || fail "the program did not start"
drive_close_window || fail "the first run did not quit"
wrapper_state edit "$wrapper_settings" || fail "the saved state could not be edited"

# The edited sound plays; the browser auditions the first row's preset.
drive_start_app "$program" - - "$home" || fail "the program did not start on the edited sound"
drive_click 612 68 || fail "BROWSE"
drive_capture_editor "$DRIVE_TMP/before.png" || fail "capture"
drive_click 758 132 || fail "AUDITION"
drive_capture_editor "$DRIVE_TMP/audition.png" || fail "capture"
# The chip of an auditioned row takes the accent fill.
[ "$(drive_pixel "$DRIVE_TMP/before.png" 716 116 editor)" != "$(drive_pixel "$DRIVE_TMP/audition.png" 716 116 editor)" ] \
    || fail "the first row's audition chip did not turn on"
[ -n "$pictures" ] && mkdir -p "$pictures" && cp "$DRIVE_TMP/audition.png" "$pictures/audition.png"
drive_close_window || fail "the program did not quit during the audition"

saved=$(wrapper_state show "$wrapper_settings") || fail "no state saved at quit"
[ "$saved" = "$edited" ] || fail "quitting during an audition saved \"$saved\", not the edited sound \"$edited\""

# The next start brings the edited sound back (and saves it again at quit).
drive_start_app "$program" - - "$home" || fail "the program did not start again"
drive_capture_editor "$DRIVE_TMP/restarted.png" || fail "capture"
[ -n "$pictures" ] && cp "$DRIVE_TMP/restarted.png" "$pictures/restarted.png"
drive_close_window || fail "the restarted program did not quit"
saved=$(wrapper_state show "$wrapper_settings") || fail "no state saved at the second quit"
[ "$saved" = "$edited" ] || fail "after a restart the program holds \"$saved\", not the edited sound \"$edited\""

echo "quitting during an audition kept the edited sound: $saved"
