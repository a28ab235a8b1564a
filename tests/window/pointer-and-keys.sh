#!/usr/bin/env bash
# Real mouse and keyboard input through a desktop window: clicks reach the
# word buttons through the letterbox, a drag off a button or in from the
# border is no tap, and Escape leaves the app with status 0.
#   $1: the app binary   $2: the source folder
set -u
binary=$1
source_dir=$2
pack=$source_dir/tests/fixtures/demo
source "$source_dir/tests/window/lib/xserver.bash"

begin_window_test

start_app "$binary" "$pack" "$work" || fail "the window did not show a first frame"
# A wide window, so every position goes through side borders of 225 pixels.
move_window "$APP_WINDOW" 0 0 || fail "the window did not move to 0,0"
resize_window "$APP_WINDOW" 900 800 || fail "the window did not take the size 900 x 800"

# The demo page: a lesson layout whose word buttons btn1 and btn2 play
# segments _1 and _2 of the page's strip. Where they stand is the pack's.
btn1=$(stage_centre_of "$binary" "$pack" btn1)
btn2=$(stage_centre_of "$binary" "$pack" btn2)
[ -n "$btn1" ] && [ -n "$btn2" ] || fail "the demo pack's dump shows no btn1 and btn2"

click_stage "$APP_WINDOW" "$btn1"
wait_for_output '^strip .* _1$' 10 || fail "a click on btn1 started no strip at _1"

drag_between "$APP_WINDOW" "$btn2" "${btn2%,*},$((${btn2#*,} + 400))"
grep -Eq '^strip .* _2$' "$APP_LOG" && fail "a drag that left btn2 counted as a tap"

# Pressed in the left border, released on btn2: the press never reached the stage.
read -r sx sy _ _ < <(stage_rect "$APP_WINDOW")
drag_between "$APP_WINDOW" "@$((sx - 100)),$((sy + ${btn2#*,} * 800 / 1334))" "$btn2"
grep -Eq '^strip .* _2$' "$APP_LOG" && fail "a press in the border became a tap on btn2"

click_stage "$APP_WINDOW" "$btn2"
wait_for_output '^strip .* _2$' 10 || fail "a click on btn2 started no strip at _2"

send_keys Escape
wait_for_exit 10 || fail "Escape (back, not suppressed by this pack) did not end the app"
wait_for_output '^exit$' 1 || fail "no exit effect was traced"
[ "$APP_STATUS" -eq 0 ] || fail "exit status $APP_STATUS, expected 0"
echo "ok: clicks, drags and Escape through the window"
