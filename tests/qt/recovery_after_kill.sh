#!/bin/sh
# No work lost in a crash: the real program, under a virtual display, gets a point added by a
# click; once the recovery timer has written the recovery file the program is killed
# (SIGKILL). The next start offers the file; answering Yes brings the very points back as an
# unsaved document, which the timer and "q" write to the recovery file again: byte for byte
# the file the first run wrote.
#
# Run under xvfb-run: recovery_after_kill.sh <talven program>
set -eu
talven=$1
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export XDG_RUNTIME_DIR="$work/run" TALVEN_AUTOSAVE_MS=200 QT_QPA_PLATFORM=xcb
mkdir -m 700 "$work/run"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# Waits (up to 30 s) for a window whose title matches, and prints its id.
window() {
    i=0
    while [ $i -lt 300 ]; do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}
# Waits (up to 30 s) for the recovery file.
recovery() {
    i=0
    while [ $i -lt 300 ]; do
        f=$(find "$work/data" -name recovery.bez 2>/dev/null | head -n 1)
        [ -n "$f" ] && { echo "$f"; return 0; }
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}
# Answers a message box with Return once it has the keyboard.
answer() {
    id=$(window "$1") || fail "no box \"$1\""
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    xdotool key --clearmodifiers Return
}

"$talven" >"$work/first.log" 2>&1 &
pid=$!
answer "^About TALVEN$"
main=$(window "TALVEN") || fail "no main window"
sleep 0.3
# A click in the middle of the left part of the screen: on the canvas, in Add mode.
xdotool mousemove 300 300
xdotool click 1
file=$(recovery) || fail "the timer wrote no recovery file"
sleep 0.3  # the rename is atomic; a second tick finds nothing new to write
cp "$file" "$work/written.bez"
grep -q Controlpoints "$work/written.bez" || fail "the recovery file is not a control point file"
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
pid=
[ -f "$file" ] || fail "the recovery file went with the program"

"$talven" >"$work/second.log" 2>&1 &
pid=$!
answer "^About TALVEN$"
answer "^Recovery$"
main=$(window "TALVEN \*") || fail "the restored curves are not an unsaved document"
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool type q
i=0
while kill -0 "$pid" 2>/dev/null && [ $i -lt 300 ]; do
    sleep 0.1
    i=$((i + 1))
done
kill -0 "$pid" 2>/dev/null && fail "\"q\" did not end the program"
pid=
[ -f "$file" ] || fail "no recovery file after ending with unsaved changes"
cmp -s "$file" "$work/written.bez" || fail "the restored points differ from the ones written"
echo "recovery after SIGKILL: ok"
