#!/usr/bin/env bash
# The colours in a real window on the shipped pack: the credits screen's
# switch turns the whole window dark (a grey, not black) and back, the
# choice is kept and the next start opens dark, and with no choice kept a
# start follows the system's (GTK_THEME).
#   $1: the app binary   $2: the source folder
set -u
binary=$1
source_dir=$2
pack=$source_dir/content
source "$source_dir/tests/window/lib/xserver.bash"

begin_window_test
# Only what the test sets speaks for the system.
unset GTK_THEME
export XDG_CONFIG_HOME=$work/config

credits_centre_of() { _centre_after "$binary" "$pack" "$1" 'launch\ntap mcHelp/btnHelp\nwait 500\ndump\n'; }
help=$(stage_centre_of "$binary" "$pack" mcHelp)
play=$(stage_centre_of "$binary" "$pack" mcPlay)
switch=$(credits_centre_of mcTheme)
[ -n "$help" ] && [ -n "$play" ] && [ -n "$switch" ] || fail "the pack's dump lacks mcHelp, mcPlay or the credits screen's mcTheme"
# Brightness (0..1) of the page under the list of chapters on the contents
# page, or of the credits screen's foot, where nothing but the background lies.
foot_brightness() {
  read -r rw rh rx ry <<<"$(stage_region "$APP_WINDOW" 20 1290 710 30)"
  region_mean "$work/$1.png" "$rw" "$rh" "$rx" "$ry"
}
dark() { awk -v b="$1" 'BEGIN { exit !(b > 0.04 && b < 0.25) }'; }
light() { awk -v b="$1" 'BEGIN { exit !(b > 0.8) }'; }
open_credits() {
  click_stage "$APP_WINDOW" "$help"
  wait_for_output "window input" 5
  screen_shot "$1"
}
close_credits() {
  send_keys Escape
  wait_until_still
}

start_app "$binary" "$pack" "$work" first || fail "the window did not show a first frame"
open_credits credits-light
b=$(foot_brightness credits-light)
light "$b" || fail "the credits screen of a first start is not light (brightness $b)"
click_stage "$APP_WINDOW" "$switch"
screen_shot credits-dark
b=$(foot_brightness credits-dark)
dark "$b" || fail "the switch did not turn the credits screen a dark grey (brightness $b, black is 0)"
grep -q '"colorScheme": "dark"' "$work/data/settings.json" 2>/dev/null || fail "the choice was not kept: $(cat "$work/data/settings.json" 2>&1)"
close_credits
click_stage "$APP_WINDOW" "$play"
screen_shot contents-dark
# The contents page's paper, beside the chapter list.
read -r rw rh rx ry <<<"$(stage_region "$APP_WINDOW" 2 200 8 600)"
b=$(region_mean "$work/contents-dark.png" "$rw" "$rh" "$rx" "$ry")
dark "$b" || fail "the book stayed light after the switch (brightness $b)"
send_keys Home
send_keys Escape
wait_until_still
quit_app

start_app "$binary" "$pack" "$work" second || fail "the second start did not show a first frame"
open_credits credits-again
b=$(foot_brightness credits-again)
dark "$b" || fail "the next start forgot the dark colours (brightness $b)"
click_stage "$APP_WINDOW" "$switch"
screen_shot credits-back
b=$(foot_brightness credits-back)
light "$b" || fail "the switch did not turn the colours back (brightness $b)"
close_credits
quit_app

# No choice kept: the system's scheme.
rm -f "$work/data/settings.json"
GTK_THEME=Adwaita:dark start_app "$binary" "$pack" "$work" system || fail "the start under GTK_THEME did not show a first frame"
open_credits credits-system
b=$(foot_brightness credits-system)
dark "$b" || fail "a start under GTK_THEME=Adwaita:dark with no choice kept is not dark (brightness $b)"
close_credits
quit_app
echo "ok: the switch turns the window dark and back, the choice outlives a restart, and with none kept the system's dark is followed"
