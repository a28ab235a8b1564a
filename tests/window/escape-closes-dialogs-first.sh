#!/usr/bin/env bash
# Escape in a real window on the shipped pack closes what lies on top first:
# the page jump dialog, the bookmark list and the exit question (asked over
# a page by the search key) each go with one Escape and leave the page as it
# was; only with none of them open does Escape go back, to the contents page.
#   $1: the app binary   $2: the source folder
set -u
binary=$1
source_dir=$2
pack=$source_dir/content
source "$source_dir/tests/window/lib/xserver.bash"

begin_window_test
start_app "$binary" "$pack" "$work" || fail "the window did not show a first frame"
play=$(stage_centre_of "$binary" "$pack" mcPlay)
next=$(main_screen_centre_of "$binary" "$pack" btnNext)
page_button=$(main_screen_centre_of "$binary" "$pack" btnPage)
bookmarks=$(_centre_after "$binary" "$pack" btnBookmarks 'launch\ntap mcPlay\nwait 300\ntap btnNext\nwait 300\ndump\n')
[ -n "$play" ] && [ -n "$next" ] && [ -n "$page_button" ] && [ -n "$bookmarks" ] ||
  fail "the pack's dump lacks mcPlay, btnNext, btnPage or page 2's btnBookmarks"
# The whole stage: a dialog, the list or its shade anywhere shows as a difference.
same_screen() {
  local d
  d=$(stage_difference "$APP_WINDOW" "$1" "$2" 0 0 750 1334)
  [ "$d" = 0 ] || { echo "$d pixels differ"; return 1; }
}
question='^dialog Confirmation'

click_stage "$APP_WINDOW" "$play"
screen_shot contents
click_stage "$APP_WINDOW" "$next"
screen_shot page2

for opener in "page-dialog click_stage $APP_WINDOW $page_button" "bookmark-list click_stage $APP_WINDOW $bookmarks"; do
  read -r what how <<<"$opener"
  $how
  screen_shot "$what-open"
  same_screen page2 "$what-open" >/dev/null && fail "the $what did not show"
  send_keys Escape
  screen_shot "$what-escaped"
  why=$(same_screen page2 "$what-escaped") || fail "Escape over the $what did not just close it: $why"
done

# The exit question over a page (the search key asks it there too).
asked=$(grep -c "$question" "$APP_LOG")
send_keys F3
wait_for_count "$question" $((asked + 1)) 10 || fail "the search key asked nothing over a page"
screen_shot question-open
same_screen page2 question-open >/dev/null && fail "the exit question did not show in the window"
send_keys Escape
screen_shot question-escaped
grep -q '^exit$' "$APP_LOG" && fail "Escape in the exit question ended the app"
why=$(same_screen page2 question-escaped) || fail "Escape over the exit question did more than close it: $why"

# Nothing open: Escape is back.
send_keys Escape
screen_shot back
why=$(same_screen contents back) || fail "Escape with nothing open did not go back to the contents page: $why"
send_keys Escape
wait_until_still
quit_app
echo "ok: Escape closes the page jump dialog, the bookmark list and the exit question first, each leaving the page as it was, and only then goes back"
