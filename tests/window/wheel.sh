#!/usr/bin/env bash
# The mouse wheel in a real window on the shipped pack: ten notches down move
# the contents list, ten back bring it to where it was; two notches move the
# row under the pointer along so a click opens that row's chapter (the page
# the go-to dialog opens for its number); a wheel turned while a row is
# pressed cancels the press's chapter, as a drag does; page 60 scrolls too.
#   $1: the app binary   $2: the source folder
set -u
binary=$1
source_dir=$2
pack=$source_dir/content
source "$source_dir/tests/window/lib/xserver.bash"

begin_window_test
start_app "$binary" "$pack" "$work" || fail "the window did not show a first frame"
play=$(stage_centre_of "$binary" "$pack" mcPlay)
page_button=$(main_screen_centre_of "$binary" "$pack" btnPage)
[ -n "$play" ] && [ -n "$page_button" ] || fail "the pack's dump shows no mcPlay or btnPage"
page_changes() { grep -c '^stop-all$' "$APP_LOG"; }
differs() {
  local d
  d=$(stage_difference "$APP_WINDOW" "$1" "$2" 0 0 750 1190)
  [ "$d" != 0 ]
}
# Turns the wheel N notches down (positive) or up with the pointer at stage point "X,Y".
wheel_at() {
  local at=$1 notches=$2 x y button=5
  read -r x y < <(stage_to_screen "$APP_WINDOW" "${at%,*}" "${at#*,}")
  [ "$notches" -lt 0 ] && { button=4; notches=$((-notches)); }
  xdotool mousemove "$x" "$y"
  for _ in $(seq 1 "$notches"); do wheel_notch "$button"; done
}
# One notch of the wheel (button 5 down, 4 up), once the app has taken it.
wheel_notch() {
  local mark
  mark=$(log_mark)
  xdotool click "$1"
  wait_for_count_after "$mark" '^window input wheel$' 1 10 || fail "the app did not take a notch of the wheel"
}
open_page() {
  click_stage "$APP_WINDOW" "$page_button"
  wait_until_still
  type_text "$1"
  send_keys Return
}

click_stage "$APP_WINDOW" "$play"
screen_shot contents
# Row 15 of the contents list, and rows stand 98 units apart.
row15=375,635
wheel_at "$row15" 10
screen_shot down
differs contents down || fail "ten notches down left the contents list where it was"
wheel_at "$row15" -10
screen_shot up
differs contents up && fail "ten notches back up did not bring the list back to its top"

# A press on row 15, the list wheeled two rows under it, the release: no chapter.
changes=$(page_changes)
read -r x y < <(stage_to_screen "$APP_WINDOW" 375 635)
mark=$(log_mark)
xdotool mousemove "$x" "$y" mousedown 1
wait_for_count_after "$mark" '^window input mouse-down$' 1 10 || fail "the app did not take the press on row 15"
wheel_notch 5
wheel_notch 5
mark=$(log_mark)
xdotool mouseup 1
wait_for_count_after "$mark" '^window input mouse-up$' 1 10 || fail "the app did not take the release on row 15"
wait_until_still
[ "$(page_changes)" = "$changes" ] || fail "a wheel under a pressed row still opened its chapter"

# Two rows down already: a click on the place of row 15 opens chapter 17, on page 17.
click_stage "$APP_WINDOW" "$row15"
screen_shot by-wheel
open_page 17
screen_shot by-dialog
differs by-wheel by-dialog && fail "the click after two notches did not open chapter 17 (page 17)"
open_page 15
screen_shot page15
differs by-wheel page15 || fail "the wheel moved nothing: the click opened row 15's chapter"

# Page 60 scrolls as well.
open_page 60
screen_shot page60
wheel_at 375,700 3
screen_shot page60-down
differs page60 page60-down || fail "the wheel did not scroll page 60"
echo "ok: the wheel scrolls the contents list and page 60 within their ends, moves rows under the pointer, and cancels a pressed row's chapter"
