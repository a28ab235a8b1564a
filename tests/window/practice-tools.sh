#!/usr/bin/env bash
# The practice tools through a real window on the shipped pack: on page 3 the
# repeat control set by clicks and keys to "3 बार" with a gap as long as the word, a tapped word
# heard three times; a listen-and-find round, one answer wrong and the rest
# right, to its score; and after a restart the play button opens page 3
# again, whose chapter the contents page marks with the score.
# VT_SHOTS_DIR, when set, keeps the screenshots there.
#   $1: the app binary   $2: the source folder
set -u
binary=$1
source_dir=$2
pack=$source_dir/content
source "$source_dir/tests/window/lib/xserver.bash"

begin_window_test
shots=${VT_SHOTS_DIR:-$work}
mkdir -p "$shots"
settings=$work/data/settings.json
progress=$work/data/progress.json

# Where page 3's objects stand, from the headless app's tree dump.
places=$work/places.txt
scenario=$work/page3.scn
printf 'launch\ntap mcPlay\nwait 300\nkey right\nwait 100\nkey right\nwait 300\ndump\n' >"$scenario"
SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "$binary" --headless --scenario "$scenario" --content "$pack" \
  --data "$work/dump-data" --fresh-data 2>&1 |
  awk '{ for (i = 2; i <= NF - 4; i++) if ($i == "yes") { printf "%s %d,%d\n", $1, $(i+1) + $(i+3) / 2, $(i+2) + $(i+4) / 2; break } }' >"$places"
at() { awk -v n="$1" '$1 == n { print $2; exit }' "$places"; }
for name in btnCount btnGap mcTestMe btn1 btn2 btnBack; do
  [ -n "$(at $name)" ] || fail "page 3's dump shows no $name"
done
play=$(stage_centre_of "$binary" "$pack" mcPlay)
shot() { screen_shot "$1" && cp "$work/$1.png" "$shots/$1.png"; }

start_app "$binary" "$pack" "$work" first || fail "the window did not show a first frame"
click_stage "$APP_WINDOW" "$play"
wait_for_output '^sound fehrist$' 10 || fail "the play button did not open the book"
send_keys Right Right
wait_until_still

# "हमेशा" -> "एक बार" by a click, -> "3 बार" by the R key, and the G key sets the gap to the
# word's length; a click on the gap chip and two more G presses go round to it again.
click_stage "$APP_WINDOW" "$(at btnCount)"
send_keys r g
click_stage "$APP_WINDOW" "$(at btnGap)"
send_keys g g
wait_for_count '^storage write settings$' 6 10 || fail "the chips and keys kept no mode"
grep -q '"repeatCount": "3"' "$settings" || fail "the kept count is not 3: $(cat "$settings")"
grep -q '"repeatGap": "length"' "$settings" || fail "the kept gap is not the length: $(cat "$settings")"
shot repeat-control

mark=$(log_mark)
click_stage "$APP_WINDOW" "$(at btn1)"
wait_for_count_after "$mark" '^strip mcCon/mcSound1 _1$' 2 15 || fail "the word did not come a second time"
shot repeat-gap-second-pass
wait_for_output 'the repeat ends after 3 passes' 20 || fail "the repeat did not end after three passes"
[ "$(tail -n +"$((mark + 1))" "$APP_LOG" | grep -c '^strip mcCon/mcSound1 _1$')" = 3 ] ||
  fail "the word was started $(tail -n +"$((mark + 1))" "$APP_LOG" | grep -c '^strip mcCon/mcSound1 _1$') times, not 3"

# A round: each question is the strip started after the switch; its label names the tile.
asked_after() { tail -n +"$(($1 + 1))" "$APP_LOG" | sed -n 's|^strip mcCon/mcSound1 _\([0-9]*\)$|\1|p' | tail -n 1; }
mark=$(log_mark)
click_stage "$APP_WINDOW" "$(at mcTestMe)"
for question in 1 2 3 4 5 6 7 8 9 10; do
  wait_for_count_after "$mark" '^strip mcCon/mcSound1 _' 1 10 || fail "question $question was not asked"
  word=$(asked_after "$mark")
  if [ "$question" = 2 ]; then
    other=$([ "$word" = 1 ] && echo 2 || echo 1)
    mark=$(log_mark)
    click_stage "$APP_WINDOW" "$(at btn$other)"
    # The word again, then the next question.
    wait_for_count_after "$mark" "^strip mcCon/mcSound1 _$word\$" 1 10 || fail "a wrong answer did not say the word again"
    shot self-test-wrong
    wait_for_count_after "$mark" '^strip mcCon/mcSound1 _' 2 15 || fail "no question followed the wrong answer"
    # The question that followed is answered in the next turn of the loop: the mark goes just before it.
    mark=$(($(grep -n '^strip mcCon/mcSound1 _' "$APP_LOG" | tail -n 1 | cut -d: -f1) - 1))
    continue
  fi
  mark=$(log_mark)
  click_stage "$APP_WINDOW" "$(at btn$word)"
  [ "$question" = 1 ] && shot self-test-right
done
wait_for_output '^storage write progress$' 10 || fail "the round's score was not kept"
# The panel comes with the write; the picture is still once a frame has shown it.
wait_for_count_after "$(grep -n '^storage write progress$' "$APP_LOG" | tail -n 1 | cut -d: -f1)" '^window frame' 1 10 ||
  fail "no frame was drawn after the round ended"
shot self-test-score
grep -q '"best": 9' "$progress" || fail "the kept score is not 9 of 10: $(cat "$progress")"

# Out through the contents and the start screen, as a learner leaves.
send_keys Escape
wait_until_still
send_keys Escape
wait_until_still
quit_app

start_app "$binary" "$pack" "$work" second || fail "the second start showed no first frame"
click_stage "$APP_WINDOW" "$play"
wait_until_still
grep -q '"page": 3' "$progress" || fail "the place kept is not page 3: $(cat "$progress")"
shot reopened-page-3
click_stage "$APP_WINDOW" "$(at btnBack)"
wait_for_output '^sound fehrist$' 10 || fail "back did not lead to the contents"
shot contents-marks
echo "ok: three passes with their gaps, a round to its score, and page 3 opened again with its chapter marked"
