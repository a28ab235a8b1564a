#!/usr/bin/env bash
# The speed control through a real window on the shipped pack: the S key (not
# Ctrl+S, Alt+S or Logo+S) and a click on the control step the speed (each
# step kept in the settings record of the data folder), and the next start
# plays at the kept speed. The contents page plays nothing, so the control is
# used on page 2.
#   $1: the app binary   $2: the source folder
set -u
binary=$1
source_dir=$2
pack=$source_dir/content
source "$source_dir/tests/window/lib/xserver.bash"

begin_window_test
record=$work/data/settings.json
kept() { sed -n 's/.*"playbackSpeed": *\([0-9.]*\).*/\1/p' "$record" 2>/dev/null; }

play=$(stage_centre_of "$binary" "$pack" mcPlay)
[ -n "$play" ] || fail "the pack's dump shows no mcPlay"
# The control stands on the main screen only, so its place comes from the pack's placement.
control=$(python3 -c "
import json, sys
root = json.load(open(sys.argv[1]))['symbols']['VelmiTorvel']
for child in root['children']:
    if child.get('name') == 'mcSpeed':
        print('%d,%d' % (child['x'] + 62, child['y'] + 45))
" "$pack/library.json")
[ -n "$control" ] || fail "the pack places no mcSpeed on the main screen"

start_app "$binary" "$pack" "$work" first || fail "the window did not show a first frame"
click_stage "$APP_WINDOW" "$play"
wait_for_output '^sound fehrist$' 10 || fail "the play button did not open the book"
send_keys Right
wait_until_still
# With Ctrl, Alt or the logo key held, S is the desktop's: it steps nothing.
mark=$(log_mark)
xdotool key ctrl+s alt+s super+s
wait_for_count_after "$mark" '^window input key S$' 3 10 || fail "the app did not take Ctrl+S, Alt+S and Logo+S"
[ "$(tail -n +"$((mark + 1))" "$APP_LOG" | grep -c '^storage write settings$')" = 0 ] ||
  fail "S with Ctrl, Alt or the logo key held changed the speed"
send_keys s
wait_for_count '^storage write settings$' 1 10 || fail "the S key changed no speed"
[ "$(kept)" = 0.75 ] || fail "after S the kept speed is '$(kept)', expected 0.75"
click_stage "$APP_WINDOW" "$control"
wait_for_count '^storage write settings$' 2 10 || fail "a click on the control changed no speed"
[ "$(kept)" = 0.5 ] || fail "after a click the kept speed is '$(kept)', expected 0.5"
kill "$APP_PID" 2>/dev/null
wait "$APP_PID" 2>/dev/null

# The next start: the control comes up at the kept speed, and one more S goes round to 1.
start_app "$binary" "$pack" "$work" second || fail "the second start showed no first frame"
click_stage "$APP_WINDOW" "$play"
wait_for_output '^sound fehrist$' 10 || fail "the play button did not open the book again"
send_keys Right
wait_until_still
send_keys s
wait_for_count '^storage write settings$' 1 10 || fail "the S key changed no speed after the restart"
[ "$(kept)" = 1.0 ] || fail "from the kept 0.5 the S key gave '$(kept)', expected 1"
echo "ok: the S key and a click step the speed, and the next start keeps it"
