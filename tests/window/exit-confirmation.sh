#!/usr/bin/env bash
# The app's own root on a real X server: the reminder is scheduled in the data
# folder and replaced, not added to, by the next start; Escape on the start
# screen opens the native yes/no box, whose Escape says no and whose Return
# says yes and ends the app; the exit button ends it without asking.
#   $1: the app binary   $2: the source folder
set -u
binary=$1
source_dir=$2
pack=$source_dir/tests/window/fixtures/start-screen
source "$source_dir/tests/window/lib/xserver.bash"

begin_window_test
schedule=$work/data/notifications.json
question='^dialog Confirmation\|क्या आप बन्द करना चाहते हैं\?\|हाँ!\|नहीं!$'

# One pending reminder, id 6543, due a day after START (epoch seconds) give or take a minute.
check_schedule() {
  local start=$1 due
  [ -f "$schedule" ] || fail "no notification schedule in the data folder"
  [ "$(grep -c '"id":' "$schedule")" = 1 ] || fail "expected one pending notification, found: $(cat "$schedule")"
  grep -q '"id": 6543' "$schedule" || fail "the pending notification is not 6543: $(cat "$schedule")"
  due=$(sed -n 's/.*"due": *\([0-9]*\).*/\1/p' "$schedule")
  [ $((due - start - 86400)) -ge -60 ] && [ $((due - start - 86400)) -le 60 ] ||
    fail "the reminder is due at $due, expected about $((start + 86400))"
  echo "$due"
}

first_start=$(date +%s)
start_app "$binary" "$pack" "$work" first || fail "the window did not show a first frame"
wait_for_output '^notify schedule 6543 \+86400s ' 10 || fail "the reminder was not scheduled"
first_due=$(check_schedule "$first_start") || exit 1

xdotool key Escape
wait_for_output "$question" 10 || fail "Escape on the start screen asked nothing"
focus_message_box Confirmation >/dev/null || fail "no message box window appeared"
xdotool key Escape
sleep 1
kill -0 "$APP_PID" 2>/dev/null || fail "Escape in the box (no) ended the app"

xdotool key Escape
wait_for_count "$question" 2 10 || fail "the second Escape asked no second time"
focus_message_box Confirmation >/dev/null || fail "no message box window appeared the second time"
xdotool key Return
wait_for_exit 10 || fail "Return in the box (yes) did not end the app"
wait_for_output '^exit$' 1 || fail "no exit effect was traced"
[ "$APP_STATUS" -eq 0 ] || fail "exit status $APP_STATUS, expected 0"

# A second start with the same data folder replaces the reminder.
sleep 1
second_start=$(date +%s)
start_app "$binary" "$pack" "$work" second || fail "the window did not show a first frame on the second start"
wait_for_output '^notify schedule 6543 \+86400s ' 10 || fail "the reminder was not scheduled on the second start"
second_due=$(check_schedule "$second_start") || exit 1
[ "$second_due" -gt "$first_due" ] || fail "the second start kept the first reminder ($first_due)"

click_stage "$APP_WINDOW" "$(stage_centre_of "$binary" "$pack" btnClose)"
wait_for_exit 10 || fail "a click on the exit button did not end the app"
grep -q '^dialog ' "$APP_LOG" && fail "the exit button asked before ending"
[ "$APP_STATUS" -eq 0 ] || fail "exit status $APP_STATUS, expected 0"
echo "ok: reminder replaced across starts, the exit confirmation answered both ways, the exit button"
