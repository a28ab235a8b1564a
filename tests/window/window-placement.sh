#!/usr/bin/env bash
# The window on a desktop with a window manager (jwm, when installed; without
# one full screen cannot be tried): the first start opens the largest
# phone-shaped window that the work area holds with a margin, with the app's
# title and the pack's icon; F11 turns full screen on and off; the size and
# place the window was left at are where the next start opens it; a damaged
# place is set aside and the window opens fitted again.
#   $1: the app binary   $2: the source folder
set -u
binary=$1
source_dir=$2
pack=$source_dir/content
source "$source_dir/tests/window/lib/xserver.bash"

begin_window_test
placement=$work/data/window.json
window_manager=
if command -v jwm >/dev/null; then
  mkdir -p "$work/wm"
  HOME=$work/wm jwm >/dev/null 2>&1 &
  wm_pid=$!
  on_exit "kill $wm_pid 2>/dev/null"
  work_area_set() { xprop -root _NET_WORKAREA 2>/dev/null | grep -q '='; }
  poll_for 5 work_area_set && window_manager=jwm
fi
[ -n "$window_manager" ] || echo "note: no window manager; full screen is not tried"

# The usable area, "X Y W H": the window manager's work area, else the screen.
work_area() {
  xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1 \2 \3 \4/p' |
    grep . || echo "0 0 1280 1400"
}
geometry_is() { [ "$(client_geometry "$1")" = "$2" ]; }
wait_for_geometry() { poll_for 5 geometry_is "$1" "$2"; }

start_app "$binary" "$pack" "$work" first || fail "the window did not show a first frame"
# Once the window manager has framed it, the app places the window again with
# the frame counted: the place to check is the one it settles at.
wait_until_still
read -r x y w h < <(client_geometry "$APP_WINDOW")
read -r ax ay aw ah < <(work_area)
[ $((w * 1334 - h * 750)) -le 1334 ] && [ $((h * 750 - w * 1334)) -le 750 ] ||
  fail "the first window is ${w}x${h}, not the stage's 750:1334 shape"
[ "$x" -ge "$ax" ] && [ "$y" -ge "$ay" ] && [ $((x + w)) -le $((ax + aw)) ] && [ $((y + h)) -le $((ay + ah)) ] ||
  fail "the first window (${w}x${h} at $x,$y) does not fit the work area ($aw x $ah at $ax,$ay)"
[ $((h * 100)) -ge $((ah * 85)) ] || [ $((w * 100)) -ge $((aw * 85)) ] ||
  fail "the first window (${w}x${h}) is far smaller than the work area ($aw x $ah) allows"
[ "$(xdotool getwindowname "$APP_WINDOW")" = "Velmi Torvel भाग 2" ] ||
  fail "the window's title is \"$(xdotool getwindowname "$APP_WINDOW")\""
xprop -id "$APP_WINDOW" _NET_WM_ICON | grep -q 'Icon (240 x 240)' || fail "the window has no icon"
fitted="$x $y $w $h"

if [ -n "$window_manager" ]; then
  xdotool key F11
  wait_for_geometry "$APP_WINDOW" "0 0 1280 1400" || fail "F11 did not fill the screen: $(client_geometry "$APP_WINDOW")"
  xdotool key F11
  wait_for_geometry "$APP_WINDOW" "$fitted" || fail "F11 again did not bring the window back: $(client_geometry "$APP_WINDOW")"
fi

resize_window "$APP_WINDOW" 500 900 || fail "the window did not take the size 500 x 900"
mark=$(log_mark)
move_window "$APP_WINDOW" 100 60 || fail "the window did not move to 100,60"
# What the next start opens at is what the app heard of.
poll_for 5 app_saw_move "$APP_WINDOW" "$mark" || fail "the app did not hear of its window's move"
left=$(client_geometry "$APP_WINDOW")
quit_app
[ -f "$placement" ] || fail "no window.json in the data folder"
grep -q '"width": 500' "$placement" && grep -q '"height": 900' "$placement" ||
  fail "window.json does not hold the size left: $(cat "$placement")"

start_app "$binary" "$pack" "$work" second || fail "the window did not show a first frame on the second start"
wait_until_still
[ "$(client_geometry "$APP_WINDOW")" = "$left" ] ||
  fail "the second start opened at $(client_geometry "$APP_WINDOW"), not where the window was left ($left)"
quit_app

printf '{"x": 100, "y": ' >"$placement"
start_app "$binary" "$pack" "$work" third || fail "the window did not show a first frame after window.json was damaged"
wait_until_still
[ "$(client_geometry "$APP_WINDOW")" = "$fitted" ] ||
  fail "with a damaged window.json the window opened at $(client_geometry "$APP_WINDOW"), not fitted ($fitted)"
ls "$work/data" | grep -q '^window\.corrupt-' || fail "the damaged window.json was not set aside"
grep -q 'window\.json' "$APP_LOG" || fail "nothing was said about the damaged window.json"
quit_app
echo "ok: fitted first window (${w}x${h} in a $aw x $ah work area), title, icon${window_manager:+, F11 full screen and back}, the place left reopened, a damaged place set aside"
