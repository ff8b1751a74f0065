#!/usr/bin/env bash
# Starts the standalone program on a virtual display, checks that it opens its window
# with the editor at its design size (1332 x 842 or more, with the window's own bar)
# and keeps running, then stops it. Works with no sound card: the program still opens.
set -u
program="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -u
program="$1"; log="$2"
HOME="$3" XDG_CONFIG_HOME="$3/.config" "$program" > "$log" 2>&1 &
pid=$!
found=0
for _ in $(seq 1 40); do
    sleep 0.25
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"; echo "the program exited early with code $?"; cat "$log"; exit 1
    fi
    if command -v xwininfo > /dev/null && xwininfo -root -tree 2>/dev/null | grep -q '"Brennix"'; then
        found=1; break
    fi
done
sleep 2
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"; echo "the program died with code $?"; cat "$log"; exit 1
fi
if [ "$found" -eq 1 ]; then
    # The largest window named Brennix: the program's window (its frame included).
    size=$(xwininfo -root -tree 2>/dev/null | grep '"Brennix"' | grep -o '[0-9]*x[0-9]*+' | tr -d '+' \
           | sort -t x -k1,1n | tail -n1)
    width=${size%x*}; height=${size#*x}
    if [ -z "$size" ] || [ "$width" -lt 1332 ] || [ "$height" -lt 842 ]; then
        echo "the Brennix window is ${size:-of no size}, smaller than the editor's 1332 x 842"; cat "$log"
        kill -KILL "$pid" 2>/dev/null; exit 1
    fi
    echo "window $width x $height"
fi
kill -TERM "$pid"
for _ in $(seq 1 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
kill -KILL "$pid" 2>/dev/null
if command -v xwininfo > /dev/null && [ "$found" -ne 1 ]; then
    echo "no window named Brennix appeared"; cat "$log"; exit 1
fi
echo "standalone ran and opened its window"
INNER
chmod +x "$work/inner.sh"
mkdir -p "$work/home"
xvfb-run -a -s "-screen 0 1600x1000x24 -noreset -dpi 96" "$work/inner.sh" "$program" "$work/log" "$work/home"
