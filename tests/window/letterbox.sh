#!/usr/bin/env bash
# The whole stage shows at any window size: at the start size it fills the
# window, in a wide window black columns stand on both sides, in a tall one
# black bands above and below, and the stage itself is drawn edge to edge.
#   $1: the app binary   $2: the source folder
set -u
binary=$1
source_dir=$2
pack=$source_dir/tests/fixtures/demo
source "$source_dir/tests/window/lib/xserver.bash"

begin_window_test
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

start_app "$binary" "$pack" "$work" || fail "the window did not show a first frame"
move_window "$APP_WINDOW" 0 0 || fail "the window did not move to 0,0"

# check_shot NAME: the stage rectangle is lit up to its very edges, and the
# window outside it (when there is any) is black.
check_shot() {
  local name=$1 shot=$work/$1.png wx wy ww wh sx sy sw sh
  screen_shot "$name"
  read -r wx wy ww wh < <(window_geometry "$APP_WINDOW")
  read -r sx sy sw sh < <(stage_rect "$APP_WINDOW")
  above "$(region_mean "$shot" "$sw" "$sh" "$sx" "$sy")" 0.3 || fail "$name: the stage area is dark"
  # One pixel inside each edge of the stage: drawn, not border.
  above "$(region_min_of_max "$shot" 1 "$sh" "$((sx + 1))" "$sy")" 0.3 || fail "$name: the stage's left edge is missing"
  above "$(region_min_of_max "$shot" 1 "$sh" "$((sx + sw - 2))" "$sy")" 0.3 || fail "$name: the stage's right edge is missing"
  above "$(region_min_of_max "$shot" "$sw" 1 "$sx" "$((sy + 1))")" 0.3 || fail "$name: the stage's top edge is missing"
  above "$(region_min_of_max "$shot" "$sw" 1 "$sx" "$((sy + sh - 2))")" 0.3 || fail "$name: the stage's bottom edge is missing"
  if [ "$sx" -gt "$wx" ]; then
    [ "$(region_max "$shot" "$((sx - wx - 1))" "$wh" "$wx" "$wy")" = 0 ] || fail "$name: the left border is not black"
    [ "$(region_max "$shot" "$((wx + ww - sx - sw - 1))" "$wh" "$((sx + sw + 1))" "$wy")" = 0 ] ||
      fail "$name: the right border is not black"
  fi
  if [ "$sy" -gt "$wy" ]; then
    [ "$(region_max "$shot" "$ww" "$((sy - wy - 1))" "$wx" "$wy")" = 0 ] || fail "$name: the top border is not black"
    [ "$(region_max "$shot" "$ww" "$((wy + wh - sy - sh - 1))" "$wx" "$((sy + sh + 1))")" = 0 ] ||
      fail "$name: the bottom border is not black"
  fi
  echo "ok: $name (window ${ww}x${wh}, stage ${sw}x${sh} at $((sx - wx)),$((sy - wy)))"
}

check_shot start-size
resize_window "$APP_WINDOW" 1000 800 || fail "the window did not take the size 1000 x 800"
check_shot wide
resize_window "$APP_WINDOW" 500 1300 || fail "the window did not take the size 500 x 1300"
check_shot tall
# Back to a wide shape after a tall one: the placement follows every resize.
resize_window "$APP_WINDOW" 1200 700 || fail "the window did not take the size 1200 x 700"
check_shot wide-again

# A quit request from outside (SDL turns SIGTERM into a quit, as it does a
# closed window) ends the loop normally.
kill -TERM "$APP_PID"
wait_for_exit 10 || fail "a quit request did not end the app"
[ "$APP_STATUS" -eq 0 ] || fail "exit status $APP_STATUS after a quit request, expected 0"
