#!/usr/bin/env bash
# Measures the desktop window's CPU use while a strip plays over the busiest
# page: the app is started under a private X server, the play button opens
# the main screen, the next button turns to page 28, a tap on the page's
# second button starts its strip, and the process's CPU time is read over
# SECONDS while the strip plays (it plays about 8 s in the shipped pack).
#
#   bench/desktop-strip-cpu.sh BINARY [CONTENT_DIR] [SECONDS]
#
# Prints one line.
set -u
app=${1:?usage: desktop-strip-cpu.sh BINARY [CONTENT_DIR] [SECONDS]}
here=$(cd "$(dirname "$0")/.." && pwd)
pack=${2:-$here/content}
seconds=${3:-6}
page=28
button=btn2
source "$here/bench/lib/idle-cpu.bash"
# shellcheck source=../tests/window/lib/xserver.bash
source "$here/tests/window/lib/xserver.bash"

work=$(mktemp -d)
on_exit "rm -rf '$work'"

# Where the buttons are, from the headless app's own tree dumps of this pack.
centre_in_dump() {
  awk -v n="$1" '$1 == n { for (i = 2; i <= NF - 4; i++) if ($i == "yes") { printf "%d,%d\n", $(i+1) + $(i+3) / 2, $(i+2) + $(i+4) / 2; exit } }'
}
play=$(stage_centre_of "$app" "$pack" mcPlay)
{
  printf 'launch\ntap mcPlay\nwait 1500\n'
  for ((p = 2; p <= page; p++)); do printf 'tap btnNext\nwait 100\n'; done
  printf 'expect frame mcCon %d\ndump\n' "$page"
} >"$work/page.scn"
SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "$app" --headless --scenario "$work/page.scn" --content "$pack" \
  --data "$work/dump-data" >"$work/dump.txt" 2>&1
next=$(centre_in_dump btnNext <"$work/dump.txt")
strip=$(centre_in_dump "$button" <"$work/dump.txt")
if [ -z "$play" ] || [ -z "$next" ] || [ -z "$strip" ]; then
  echo "the pack has no visible mcPlay, btnNext or $button on page $page (found: '${play}' '${next}' '${strip}')" >&2
  exit 1
fi

if ! start_x_server; then
  echo "skipped: Xvfb cannot start"
  exit 0
fi
if ! start_app "$app" "$pack" "$work"; then
  echo "the app drew no frame; its output:" >&2
  cat "$APP_LOG" >&2
  exit 1
fi
click_stage "$APP_WINDOW" "$play"
sleep 1.5  # the navigator is wired and the book fades in
for ((p = 2; p <= page; p++)); do click_stage "$APP_WINDOW" "$next"; done
sleep 1
before_lines=$(wc -l <"$APP_LOG")
click_stage "$APP_WINDOW" "$strip"
if ! tail -n +"$((before_lines + 1))" "$APP_LOG" | grep -q "^strip "; then
  echo "the tap started no strip; the app's output:" >&2
  cat "$APP_LOG" >&2
  exit 1
fi

measure_cpu "$APP_PID" "$seconds" "CPU while a strip plays on page $page"
