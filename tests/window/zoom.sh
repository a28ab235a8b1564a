#!/usr/bin/env bash
# Enlarging the page in a real window on a 1366 x 768 laptop screen: Ctrl+plus
# enlarges it a quarter around the mouse pointer, Ctrl with the wheel turned
# away from the user a notch more, and the app says so (the traced "zoom
# PERCENT X,Y" line, the shown part's corner); a click on the enlarged page
# taps what is shown under the pointer, a drag moves the page and taps
# nothing, the navigation bar keeps its buttons; the next start at the same
# window size opens as enlarged as it was left.
#   $1: the app binary   $2: the source folder
set -u
binary=$1
source_dir=$2
pack=$source_dir/content
source "$source_dir/tests/window/lib/xserver.bash"

export VT_SCREEN=1366x768
begin_window_test
start_app "$binary" "$pack" "$work" || fail "the window did not show a first frame"
play=$(stage_centre_of "$binary" "$pack" mcPlay)
page_button=$(main_screen_centre_of "$binary" "$pack" btnPage)
next=$(main_screen_centre_of "$binary" "$pack" btnNext)
[ -n "$play" ] && [ -n "$page_button" ] && [ -n "$next" ] || fail "the pack's dump shows no mcPlay, btnPage or btnNext"

# The traced zoom line after MARK: "PERCENT X Y".
zoom_after() { tail -n +"$(($1 + 1))" "$APP_LOG" | awk '$1 == "zoom" { split($3, c, ","); z = $2 " " c[1] " " c[2] } END { print z }'; }
# Whether the shown part's corner is X,Y within a pixel's worth of units:
# the pointer lands on whole screen pixels, about two stage units each here.
corner_near() {
  awk -v got="$1" -v x="$2" -v y="$3" 'BEGIN { split(got, g, " ");
    exit !((g[2] - x) ^ 2 <= 9 && (g[3] - y) ^ 2 <= 9) }'
}
strips() { grep -c '^strip mcCon/mcSound1 ' "$APP_LOG"; }

click_stage "$APP_WINDOW" "$play"
click_stage "$APP_WINDOW" "$page_button"
wait_until_still
type_text 3
send_keys Return
wait_until_still

# Ctrl+plus with the pointer in the middle of the page (375,654): 125 %, and
# what was under the pointer stays there, so the corner moves to
# 375 - 375 / 1.25 = 75 and 112 + 542 - 542 / 1.25 = 220.
read -r x y < <(stage_to_screen "$APP_WINDOW" 375 654)
xdotool mousemove "$x" "$y"
screen_shot plain
mark=$(log_mark)
send_keys ctrl+plus
wait_for_count_after "$mark" '^zoom 125 ' 1 10 || fail "Ctrl+plus did not enlarge the page"
got=$(zoom_after "$mark")
corner_near "$got" 75 220 || fail "Ctrl+plus did not enlarge around the pointer: $got"

# Ctrl and a notch of the wheel away from the user, the pointer up and left
# at (150,300): 150 %, around it.
read -r x y < <(stage_to_screen "$APP_WINDOW" 150 300)
xdotool mousemove "$x" "$y"
mark=$(log_mark)
xdotool keydown ctrl click 4 keyup ctrl
wait_for_count_after "$mark" '^window input wheel$' 1 10 || fail "the app did not take the wheel"
wait_for_count_after "$mark" '^zoom 150 ' 1 10 || fail "Ctrl+wheel did not enlarge the page"
got=$(zoom_after "$mark")
# Under the pointer lay 75 + 150 / 1.25 = 195 and 220 + 188 / 1.25 = 370.4.
corner_near "$got" $((195 - 100)) 245 || fail "Ctrl+wheel did not enlarge around the pointer: $got"
screen_shot zoomed
[ "$(stage_difference "$APP_WINDOW" plain zoomed 0 0 750 110)" = 0 ] || fail "the title band changed with the zoom"
[ "$(stage_difference "$APP_WINDOW" plain zoomed 0 1200 750 130)" = 0 ] || fail "the navigation bar changed with the zoom"
[ "$(stage_difference "$APP_WINDOW" plain zoomed 0 120 750 1070)" != 0 ] || fail "the page looks as it did at 100 %"

# A drag on the enlarged page moves it and taps nothing.
played=$(strips)
mark=$(log_mark)
drag_between "$APP_WINDOW" 400,700 250,600
wait_until_still
[ "$(strips)" = "$played" ] || fail "a drag on the enlarged page played a word"
got=$(zoom_after "$mark")
corner_near "$got" 195 312 || fail "the drag did not move the enlarged page by its length over 1.5: $got"
screen_shot dragged
[ "$(stage_difference "$APP_WINDOW" zoomed dragged 0 120 750 1070)" != 0 ] || fail "the drag left the page where it was"
[ "$(stage_difference "$APP_WINDOW" zoomed dragged 0 1200 750 130)" = 0 ] || fail "the navigation bar moved with the page"

# A click taps what is shown under it: at 500,400 lies 195 + 500 / 1.5 = 528
# and 312 + 288 / 1.5 = 504, the fifth row's right word (btn7).
mark=$(log_mark)
click_stage "$APP_WINDOW" 500,400
wait_for_count_after "$mark" '^strip mcCon/mcSound1 _7$' 1 10 || fail "a click on the enlarged page did not play the word shown under it"
# The navigation bar's buttons still work at their own size.
mark=$(log_mark)
click_stage "$APP_WINDOW" "$next"
wait_until_still
wait_for_count_after "$mark" '^stop-all$' 1 10 || fail "the next button did not turn the page under zoom"

# The same window size starts as enlarged as it was left.
click_stage "$APP_WINDOW" "$(main_screen_centre_of "$binary" "$pack" btnBack)"
wait_until_still
click_stage "$APP_WINDOW" "$(main_screen_centre_of "$binary" "$pack" btnBack)"
wait_until_still
quit_app
grep -q '"zoom": 1.5' "$work/data/zoom.json" || fail "zoom.json does not keep 150 %: $(cat "$work/data/zoom.json" 2>&1)"
start_app "$binary" "$pack" "$work" again || fail "the window did not show a first frame the second time"
wait_for_output '^zoom 150 ' 10 || fail "the second start did not take the zoom kept for its window size"
echo "ok: Ctrl+plus and Ctrl+wheel enlarge the page around the pointer, a click taps what is shown, a drag pans, and the zoom is kept per window size"
