#!/usr/bin/env bash
# F11 on a bare X server (no window manager, so nothing takes the window to
# full screen): the place remembered is the window as it stands on the
# screen, never the full screen that was asked for, also when the app ends
# with full screen asked for, and the next start opens there. A remembered place partly off the screen opens inside it.
#   $1: the app binary   $2: the source folder
set -u
binary=$1
source_dir=$2
pack=$source_dir/content
source "$source_dir/tests/window/lib/xserver.bash"

begin_window_test
placement=$work/data/window.json

start_app "$binary" "$pack" "$work" first || fail "the window did not show a first frame"
before=$(client_geometry "$APP_WINDOW")
read -r x y w h <<<"$before"
send_keys F11
wait_until_still
send_keys F11
wait_until_still
on_screen=$(client_geometry "$APP_WINDOW")
quit_app
[ -f "$placement" ] || fail "no window.json in the data folder"
field() { grep -o "\"$1\": *-\?[0-9]*" "$placement" | grep -o -- '-\?[0-9]*$'; }
sx=$(field x) sy=$(field y) sw=$(field width) sh=$(field height)
# Where SDL has the window is where X has its drawable area (no frame here).
[ "$sx $sy $sw $sh" = "$on_screen" ] ||
  fail "window.json holds ${sw}x${sh} at $sx,$sy, not the window on the screen (${on_screen}): $(cat "$placement")"

start_app "$binary" "$pack" "$work" second || fail "the window did not show a first frame on the second start"
[ "$(client_geometry "$APP_WINDOW")" = "$on_screen" ] ||
  fail "the second start opened at $(client_geometry "$APP_WINDOW"), not where the window stood ($on_screen)"
# Left "full screen" (which nothing carried out) when the app ends: still the window on the screen.
send_keys F11
wait_until_still
quit_app
sx=$(field x) sy=$(field y) sw=$(field width) sh=$(field height)
[ "$sx $sy $sw $sh" = "$on_screen" ] ||
  fail "ended in full screen, window.json holds ${sw}x${sh} at $sx,$sy, not the window on the screen (${on_screen}): $(cat "$placement")"
start_app "$binary" "$pack" "$work" third || fail "the window did not show a first frame on the third start"
[ "$(client_geometry "$APP_WINDOW")" = "$on_screen" ] ||
  fail "the start after ending in full screen opened at $(client_geometry "$APP_WINDOW"), not at $on_screen"
quit_app

# Partly past the screen's right and bottom edges: pulled back inside whole.
printf '{"x": 1000, "y": 900, "width": 450, "height": 800}\n' >"$placement"
start_app "$binary" "$pack" "$work" offside || fail "the window did not show a first frame from a place partly off the screen"
[ "$(client_geometry "$APP_WINDOW")" = "830 600 450 800" ] ||
  fail "a place partly off the 1280x1400 screen opened at $(client_geometry "$APP_WINDOW"), not pulled inside (830 600 450 800)"
quit_app
echo "ok: F11 twice, or once before the end, with no window manager left ${w}x${h} at $x,$y remembered and reopened, a place partly off the screen pulled in"
