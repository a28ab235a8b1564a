#!/usr/bin/env bash
# Measures the desktop window's CPU use while a reader looks at a book page
# with nothing moving: the app is started under a private X server, the play
# button opens the main screen, the next button turns to page 2 (where
# nothing plays by itself), and once the page has settled the process's CPU
# time is read over SECONDS.
#
#   bench/desktop-page-idle.sh BINARY [CONTENT_DIR] [SECONDS]
#
# Prints one line. The idle start screen is measured by bench/desktop-idle.sh.
set -u
source "$(dirname "$0")/lib/idle-cpu.bash"
app=${1:?usage: desktop-page-idle.sh BINARY [CONTENT_DIR] [SECONDS]}
here=$(cd "$(dirname "$0")/.." && pwd)
pack=${2:-$here/content}
seconds=${3:-10}
# shellcheck source=../tests/window/lib/xserver.bash
source "$here/tests/window/lib/xserver.bash"

work=$(mktemp -d)
on_exit "rm -rf '$work'"

# Where the buttons are, from the headless app's own tree dumps of this pack.
play=$(stage_centre_of "$app" "$pack" mcPlay)
printf 'launch\ntap mcPlay\nwait 1500\ndump\n' >"$work/main.scn"
next=$(SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "$app" --headless --scenario "$work/main.scn" --content "$pack" \
  --data "$work/dump-data" 2>&1 |
  awk '$1 == "btnNext" { for (i = 2; i <= NF - 4; i++) if ($i == "yes") { printf "%d,%d\n", $(i+1) + $(i+3) / 2, $(i+2) + $(i+4) / 2; exit } }')
if [ -z "$play" ] || [ -z "$next" ]; then
  echo "the pack has no visible mcPlay or btnNext to press (found: '${play}' '${next}')" >&2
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
before_lines=$(wc -l <"$APP_LOG")
click_stage "$APP_WINDOW" "$next"
# Turning the page stops every sound: the trace says so.
if ! tail -n +"$((before_lines + 1))" "$APP_LOG" | grep -q "stop-all"; then
  echo "the next button did not turn the page; the app's output:" >&2
  cat "$APP_LOG" >&2
  exit 1
fi
sleep 2  # the page's own deferred set-ups

measure_idle_cpu "$APP_PID" "$seconds" " on book page 2"
