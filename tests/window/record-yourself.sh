#!/usr/bin/env bash
# Saying a word after the reciter in a real window, SDL's disk driver standing
# in for the microphone with the reciter's own word from the pack (page 3,
# the tile btn3): the learner taps the word, hears it, taps the record button,
# and the capture stops on the quiet after it; the comparison shows and both
# are played. With VT_SHOTS set, the window's picture of the comparison is
# copied there as record-yourself.png.
#   $1: the app binary   $2: the source folder
set -u
binary=$1
source_dir=$2
pack=$source_dir/content
source "$source_dir/tests/window/lib/xserver.bash"

begin_window_test
command -v sox >/dev/null || { echo "skipped: sox is not installed"; exit 0; }

# The word as the microphone hears it: 16-bit mono at 16 kHz, the capture's
# format, with the room quiet before and after it.
capture=$work/capture.raw
sox -q "$pack/sounds/strips/ab_snd_94.ogg" -r 16000 -c 1 -b 16 -e signed -t raw "$capture" \
  trim 2.791 1.334 pad 0.3 2 || fail "sox could not make the capture file"

where() {
  _centre_after "$binary" "$pack" "$1" \
    'launch\ntap mcPlay\nwait 100\nkey right\nwait 100\nkey right\nwait 300\ntap mcCon/layout/mcBtnCon/btn3\nwait 100\ndump mcCon/layout\n'
}
word=$(where btn3)
button=$(where btnRecord)
[ -n "$word" ] && [ -n "$button" ] || fail "the headless dump shows no btn3 or btnRecord on page 3"
play=$(stage_centre_of "$binary" "$pack" mcPlay)

export SDL_DISKAUDIOFILE=$work/heard.raw SDL_DISKAUDIOFILEIN=$capture
VT_APP_AUDIODRIVER=disk start_app "$binary" "$pack" "$work" || fail "the window did not show a first frame"
click_stage "$APP_WINDOW" "$play"
wait_for_output '^sound fehrist$' 10 || fail "the play button did not open the book"
send_keys Right
send_keys Right
wait_until_still
click_stage "$APP_WINDOW" "$word"
wait_for_output '^strip mcCon/mcSound1 _3$' 10 || fail "a click on the word started no segment"
click_stage "$APP_WINDOW" "$button"
wait_for_output '^record start$' 10 || fail "the record button did not start listening: $(grep -E 'record|WARN' "$APP_LOG")"
wait_for_output '^record stop quiet$' $((20 * ${VT_TIME_SCALE:-1})) || fail "the capture did not stop on the quiet after the word"
wait_for_output '^compare ' 10 || fail "no comparison after the capture"
outcome=$(grep -m1 '^compare ' "$APP_LOG")
case $outcome in
  *parts*) fail "the reciter's own word parts from itself: $outcome" ;;
  "compare 1 as-long"*"; 2 as-long"*"; 3 as-long"*) ;;
  *) fail "the reciter's own word is not as long on every word: $outcome" ;;
esac
wait_for_output '^sound attempt$' 10 || fail "the attempt was not played after the reciter"
screen_shot comparison
[ -n "${VT_SHOTS:-}" ] && mkdir -p "$VT_SHOTS" && import -window "$APP_WINDOW" "$VT_SHOTS/record-yourself.png"
echo "ok: a word said through the disk driver's capture is compared and played back ($outcome)"
