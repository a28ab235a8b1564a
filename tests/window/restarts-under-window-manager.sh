#!/usr/bin/env bash
# Under a window manager (jwm; skipped without one): the first window's frame,
# title bar and all, lies inside the work area; quick F11 presses and one
# start after another leave the window where it was, without creeping; a
# remembered place partly off the work area opens pulled back inside it.
#   $1: the app binary   $2: the source folder
set -u
binary=$1
source_dir=$2
pack=$source_dir/content
source "$source_dir/tests/window/lib/xserver.bash"
restarts=4
# A wide screen, where the margin round the first window is less than a title bar.
export VT_SCREEN=${VT_SCREEN:-1920x1080}

command -v jwm >/dev/null || { echo "skipped: no jwm"; exit 0; }
begin_window_test
placement=$work/data/window.json
mkdir -p "$work/wm"
HOME=$work/wm jwm >/dev/null 2>&1 &
wm_pid=$!
on_exit "kill $wm_pid 2>/dev/null"
work_area_set() { xprop -root _NET_WORKAREA 2>/dev/null | grep -q '='; }
poll_for 5 work_area_set || { echo "skipped: jwm set no work area"; exit 0; }
read -r ax ay aw ah < <(xprop -root _NET_WORKAREA |
  sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1 \2 \3 \4/p')

geometry_is() { [ "$(client_geometry "$APP_WINDOW")" = "$1" ]; }
# The frame's borders "LEFT RIGHT TOP BOTTOM" once the window manager has set them.
frame_extents() {
  xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null |
    sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1 \2 \3 \4/p' | grep .
}
# Fails unless the frame of the window (drawable area and borders) lies
# inside the work area, MARGIN pixels (none unless given) clear of its edges.
frame_inside() {
  local x y w h l r t b m=${2:-0}
  read -r x y w h < <(client_geometry "$APP_WINDOW")
  read -r l r t b < <(frame_extents "$APP_WINDOW") || fail "$1: the window manager gave no frame extents"
  [ $((x - l)) -ge $((ax + m)) ] && [ $((y - t)) -ge $((ay + m)) ] && [ $((x + w + r)) -le $((ax + aw - m)) ] &&
    [ $((y + h + b)) -le $((ay + ah - m)) ] ||
    fail "$1: the frame ($((w + l + r))x$((h + t + b)) at $((x - l)),$((y - t))) is not inside the work area (${aw}x${ah} at $ax,$ay) with $m pixels clear"
}
# Starts the app and waits until the window manager has framed its window and it stands.
start_framed() {
  start_app "$binary" "$pack" "$work" "$1" || fail "$1: the window did not show a first frame"
  poll_for 5 frame_extents "$APP_WINDOW" >/dev/null || fail "$1: the window manager gave no frame extents"
  wait_until_still
}

start_framed first
# Fitted with the margin of the smallest screens (16 pixels), title bar and all.
frame_inside "the first start" 16
first=$(client_geometry "$APP_WINDOW")
read -r _ _ w h <<<"$first"
[ $((w * 1334 - h * 750)) -le 1334 ] && [ $((h * 750 - w * 1334)) -le 750 ] ||
  fail "the first window is ${w}x${h}, not the stage's 750:1334 shape"
# Two quick presses: full screen and back before the window manager has settled.
send_keys F11 F11
poll_for 5 geometry_is "$first"
wait_until_still
quit_app

for i in $(seq 1 "$restarts"); do
  start_framed "restart$i"
  [ "$(client_geometry "$APP_WINDOW")" = "$first" ] ||
    fail "start $i after quick F11 presses opened at $(client_geometry "$APP_WINDOW"), not at $first"
  frame_inside "start $i"
  quit_app
done

# Half below the taskbar and off the left edge: pulled back inside.
printf '{"x": -300, "y": %d, "width": 450, "height": 800}\n' $((ay + ah - 400)) >"$placement"
start_framed offside
frame_inside "a place partly off the work area"
read -r _ _ ow oh < <(client_geometry "$APP_WINDOW")
[ "$ow $oh" = "450 800" ] || fail "a place partly off the work area opened at ${ow}x${oh}, not its own 450x800"
quit_app
echo "ok: the first frame inside the ${aw}x${ah} work area at $first, still after quick F11 presses and $restarts restarts, a place off the work area pulled in"
