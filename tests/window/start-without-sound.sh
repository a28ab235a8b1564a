#!/usr/bin/env bash
# A start in a window on a machine without a sound device, no driver chosen:
# the usual drivers are tried without their libraries' complaints, one line
# says the app runs silent, and the app runs.
#   $1: the app binary   $2: the source folder
set -u
binary=$1
source_dir=$2
pack=$source_dir/tests/fixtures/demo
source "$source_dir/tests/window/lib/xserver.bash"

begin_window_test
APP_LOG=$work/app.log
env -u SDL_AUDIODRIVER "$binary" --content "$pack" --data "$work/data" >"$APP_LOG" 2>&1 &
APP_PID=$!
on_exit 'kill "$APP_PID" 2>/dev/null; wait "$APP_PID" 2>/dev/null'
APP_WINDOW=$(wait_for_window "$APP_PID") || fail "the window did not show"
wait_for_output "first frame drawn" 20 || fail "no first frame was drawn"

grep -q 'ALSA lib' "$APP_LOG" && fail "ALSA's own error lines were printed"
audio_lines=$(grep -c 'audio' "$APP_LOG")
if grep -q 'running silent' "$APP_LOG"; then
  [ "$audio_lines" = 1 ] || fail "$audio_lines lines about audio, expected the one"
  extra=$(grep -v -e 'running silent' -e 'first frame drawn' -e 'window: no icon' "$APP_LOG" | head -n 3)
  [ -z "$extra" ] || fail "more was printed while no device opened: $extra"
  outcome="one line, running silent"
else
  [ "$audio_lines" = 0 ] || fail "a device opened, yet audio lines were printed"
  outcome="a sound device opened, quietly"
fi
xdotool key Escape
wait_for_exit 10 || fail "Escape did not end the app"
echo "ok: started without a chosen driver: $outcome"
