#!/usr/bin/env bash
# The app's own root on a real X server: the reminder is scheduled in the data
# folder and replaced, not added to, by the next start; Escape on the start
# screen opens the yes/no dialog inside the app's window (dimmed stage, dark
# panel, no window of its own), which keeps clicks from the app beneath it;
# its Escape says no, a click on its no button says no, Return says no (the
# highlighted answer), Left then Return says yes and ends the app; the exit
# button ends it without asking.
#   $1: the app binary   $2: the source folder
#   DIALOG_SHOT=FILE keeps the screenshot taken while the dialog shows.
set -u
binary=$1
source_dir=$2
pack=$source_dir/tests/window/fixtures/start-screen
source "$source_dir/tests/window/lib/xserver.bash"

begin_window_test
schedule=$work/data/notifications.json
question='^dialog Confirmation\|क्या आप बन्द करना चाहते हैं\?\|हाँ!\|नहीं!$'

# One pending reminder, id 6543, due a day after START (epoch seconds) give or take a minute.
one_reminder_kept() { [ -f "$schedule" ] && [ "$(grep -c '"id":' "$schedule")" = 1 ]; }
check_schedule() {
  local start=$1 due
  # The app traces the scheduling before it writes the file.
  poll_for 5 one_reminder_kept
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

# The dialog's layout as the app logs it when it shows, in stage units.
dialog_line() { grep -E "in-window dialog \"Confirmation\": $1" "$APP_LOG" | tail -n 1; }
no_button_centre() { dialog_line 'button 1 "नहीं!" centre' | sed -n 's/.* centre \([0-9-]*,[0-9-]*\)$/\1/p'; }

close_button=$(stage_centre_of "$binary" "$pack" btnClose)
[ -n "$close_button" ] || fail "the fixture's dump shows no btnClose"
screen_shot before

send_keys Escape
wait_for_output "$question" 10 || fail "Escape on the start screen asked nothing"
wait_for_count 'in-window dialog "Confirmation": button 1 ' 1 10 || fail "the dialog did not show in the window"
xwininfo -root -tree | grep -q '"Confirmation":' && fail "the dialog opened a window of its own"
screen_shot dialog
# The question as a learner sees it, against its reference picture (written
# anew with VT_UPDATE_REFERENCES=1 after a change meant to alter it).
reference=$source_dir/tests/reference/exit-question.png
import -window "$APP_WINDOW" "$work/exit-question.png"
if [ -n "${VT_UPDATE_REFERENCES:-}" ] && [ "$VT_UPDATE_REFERENCES" != 0 ]; then
  cp "$work/exit-question.png" "$reference"
else
  [ -f "$reference" ] || fail "no reference picture $reference (run with VT_UPDATE_REFERENCES=1 to write it)"
  read -r rw rh < <(identify -format '%w %h\n' "$reference")
  read -r aw ah < <(identify -format '%w %h\n' "$work/exit-question.png")
  [ "$rw x $rh" = "$aw x $ah" ] || fail "the window is ${aw}x${ah}, its reference ${rw}x${rh}"
  # Pixels further apart than a fifth of the range count; at most half a percent may.
  apart=$(compare -metric AE -fuzz 20% "$work/exit-question.png" "$reference" "$work/exit-question-diff.png" 2>&1 >/dev/null | cut -d' ' -f1)
  awk -v a="$apart" -v n=$((rw * rh)) 'BEGIN { exit !(a + 0 <= n * 0.005) }' ||
    fail "the exit question differs from its reference in $apart pixels (see $work/exit-question-diff.png)"
fi
read -r px py pw ph < <(dialog_line 'panel' | sed -n 's/.* panel \([0-9-]*\),\([0-9-]*\) \([0-9]*\)x\([0-9]*\)$/\1 \2 \3 \4/p')
[ -n "${ph:-}" ] || fail "no panel layout was logged: $(dialog_line panel)"
# Inside the panel, away from its text: dark. Across the whole panel: light text on it.
mean=$(region_mean "$work/dialog.png" $(stage_region "$APP_WINDOW" $((px + 8)) $((py + ph / 2 - 4)) 20 8))
awk -v m="$mean" 'BEGIN { exit !(m < 0.2) }' || fail "the panel is not dark (mean brightness $mean)"
brightest=$(region_max "$work/dialog.png" $(stage_region "$APP_WINDOW" "$px" "$py" "$pw" "$ph"))
awk -v m="$brightest" 'BEGIN { exit !(m > 0.7) }' || fail "no light text on the panel (brightest $brightest)"
# Above the panel the stage is dimmed, not hidden.
above_region=$(stage_region "$APP_WINDOW" 20 $((py - 120)) 200 80)
before=$(region_mean "$work/before.png" $above_region)
after=$(region_mean "$work/dialog.png" $above_region)
awk -v b="$before" -v a="$after" 'BEGIN { exit !(a < b * 0.6 && a > b * 0.2) }' ||
  fail "the stage above the panel is not dimmed (mean $before before, $after with the dialog)"

# The exit button lies beneath the dialog's shade: a click there must not
# reach it. Each check below follows the app's word that it handled the input.
click_stage "$APP_WINDOW" "$close_button"
grep -q '^exit$' "$APP_LOG" && fail "a click beside the dialog reached the exit button beneath it"
send_keys Escape
grep -q '^exit$' "$APP_LOG" && fail "Escape in the dialog (no) ended the app"
wait_until_still
kill -0 "$APP_PID" 2>/dev/null || fail "the app ended while the dialog was up"

send_keys Escape
wait_for_count "$question" 2 10 || fail "the second Escape asked no second time"
wait_for_count 'in-window dialog "Confirmation": button 1 ' 2 10 || fail "the second dialog did not show"
no_button=$(no_button_centre)
[ -n "$no_button" ] || fail "no position of the no button was logged"
click_stage "$APP_WINDOW" "$no_button"
grep -q '^exit$' "$APP_LOG" && fail "a click on the no button ended the app"

# The highlighted answer is no: Return out of habit keeps the app running.
send_keys Escape
wait_for_count "$question" 3 10 || fail "Escape after the no button asked nothing"
wait_for_count 'in-window dialog "Confirmation": button 1 ' 3 10 || fail "the third dialog did not show"
send_keys Return
grep -q '^exit$' "$APP_LOG" && fail "Return in the dialog ended the app: the highlighted answer is not no"
wait_until_still
kill -0 "$APP_PID" 2>/dev/null || fail "the app ended after Return in the dialog"

send_keys Escape
wait_for_count "$question" 4 10 || fail "Escape after Return asked nothing"
wait_for_count 'in-window dialog "Confirmation": button 1 ' 4 10 || fail "the fourth dialog did not show"
xdotool key Left Return
wait_for_exit 10 || fail "Left and Return in the dialog (yes) did not end the app"
wait_for_output '^exit$' 1 || fail "no exit effect was traced"
[ "$APP_STATUS" -eq 0 ] || fail "exit status $APP_STATUS, expected 0"
[ -n "${DIALOG_SHOT:-}" ] && cp "$work/dialog.png" "$DIALOG_SHOT"

# A second start with the same data folder replaces the reminder, due later
# once the clock has passed the second the first was scheduled in.
later_than_first() { [ "$(date +%s)" -gt $((first_due - 86400)) ]; }
poll_for 5 later_than_first
second_start=$(date +%s)
start_app "$binary" "$pack" "$work" second || fail "the window did not show a first frame on the second start"
wait_for_output '^notify schedule 6543 \+86400s ' 10 || fail "the reminder was not scheduled on the second start"
second_due=$(check_schedule "$second_start") || exit 1
[ "$second_due" -gt "$first_due" ] || fail "the second start kept the first reminder ($first_due)"

click_stage "$APP_WINDOW" "$(stage_centre_of "$binary" "$pack" btnClose)"
wait_for_exit 10 || fail "a click on the exit button did not end the app"
grep -q '^dialog ' "$APP_LOG" && fail "the exit button asked before ending"
[ "$APP_STATUS" -eq 0 ] || fail "exit status $APP_STATUS, expected 0"
echo "ok: reminder replaced across starts, the in-window exit confirmation (dark, modal, no highlighted) answered by Escape, a click, Return and Left Return, the exit button"
