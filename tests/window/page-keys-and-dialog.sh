#!/usr/bin/env bash
# The keyboard in a real window on the shipped pack: the page keys show the
# pages the navigator's buttons show (Right, PageDown and Space the next one,
# Left the previous, Home the contents) and do nothing on the start screen;
# the page jump dialog's entry takes the keyboard when it opens, with the
# kept entry selected so typing replaces it, Return is Go, and Backspace
# and Delete edit it without ever acting as the back key.
#   $1: the app binary   $2: the source folder
set -u
binary=$1
source_dir=$2
pack=$source_dir/content
source "$source_dir/tests/window/lib/xserver.bash"

begin_window_test
start_app "$binary" "$pack" "$work" || fail "the window did not show a first frame"
play=$(stage_centre_of "$binary" "$pack" mcPlay)
[ -n "$play" ] || fail "the pack's dump shows no mcPlay"
page_changes() { grep -c '^stop-all$' "$APP_LOG"; }
# The book's area, above the navigator bar: what tells one page from another.
same_page() {
  local d
  d=$(stage_difference "$APP_WINDOW" "$1" "$2" 0 0 750 1190)
  [ "$d" = 0 ] || { echo "$d pixels differ"; return 1; }
}

screen_shot start
changes=$(page_changes)
send_keys Right space Next Home
screen_shot start-keys
same_page start start-keys >/dev/null || fail "a page key changed the start screen"
[ "$(page_changes)" = "$changes" ] || fail "a page key on the start screen changed a page"

click_stage "$APP_WINDOW" "$play"
screen_shot contents
next=$(main_screen_centre_of "$binary" "$pack" btnNext)
[ -n "$next" ] || fail "the pack's dump shows no btnNext on the main screen"
click_stage "$APP_WINDOW" "$next"
screen_shot page2

# Each key from the contents page or from page 2, against the buttons' pictures.
for step in "Home contents" "Right page2" "Left contents" "Next page2" "Home contents" "space page2" "Prior contents"; do
  read -r key expected <<<"$step"
  send_keys "$key"
  screen_shot "after-$key"
  why=$(same_page "$expected" "after-$key") || fail "$key did not show the page the buttons show ($expected): $why"
done

# The page jump dialog, opened with the page button: the entry has the keyboard.
page_button=$(main_screen_centre_of "$binary" "$pack" btnPage)
[ -n "$page_button" ] || fail "the pack's dump shows no btnPage on the main screen"
click_stage "$APP_WINDOW" "$page_button"
wait_until_still
type_text 2
send_keys Return
screen_shot dialog-go
why=$(same_page page2 dialog-go) || fail "typing 2 and Return in the dialog just opened did not show page 2: $why"

# Reopened, the kept 2 is selected: typing 2 replaces it (22 would be another page).
send_keys Home
wait_until_still
click_stage "$APP_WINDOW" "$page_button"
wait_until_still
type_text 2
send_keys Return
screen_shot dialog-replaced
why=$(same_page page2 dialog-replaced) || fail "typing over the kept entry did not replace it: $why"

# Backspace and Delete more often than there are digits: the entry empties,
# the page stays, the app runs on.
click_stage "$APP_WINDOW" "$page_button"
wait_until_still
changes=$(page_changes)
send_keys Delete BackSpace BackSpace Delete BackSpace
wait_until_still
grep -q '^exit$' "$APP_LOG" && fail "Backspace in the dialog ended the app"
[ "$(page_changes)" = "$changes" ] || fail "Backspace or Delete in the dialog acted as the back key"
# Return on the empty entry opens nothing; 1 then Return opens the contents.
send_keys Return
wait_until_still
[ "$(page_changes)" = "$changes" ] || fail "Return on an empty entry changed the page"
type_text 1
send_keys Return
screen_shot dialog-contents
why=$(same_page contents dialog-contents) || fail "1 and Return did not open the contents page: $why"
echo "ok: page keys as the navigator's buttons, none on the start screen; the dialog's entry focused and selected on opening, Return as Go, Backspace and Delete as editing only"
