#!/usr/bin/env bash
# Measures the desktop window's CPU use while a reader looks at each page of
# the book with nothing moving: the app is started under a private X server,
# the play button opens the book, and on every page, once its own deferred
# set-ups have run and what it plays on entry has ended, the process's CPU
# time is read over SECONDS; the next button then turns the page.
#
#   bench/desktop-pages-idle.sh BINARY [CONTENT_DIR] [SECONDS]
#
# VT_IDLE_SETTLE_SECONDS sets the wait after each page turn (default 1),
# VT_IDLE_PAGES="1 54" measures only those pages, VT_IDLE_THREADS=1 adds each
# thread's share.
#
# Prints a line per page, then "idle CPU on every page: ..." with the median
# and the worst page.
set -u
source "$(dirname "$0")/lib/idle-cpu.bash"
app=${1:?usage: desktop-pages-idle.sh BINARY [CONTENT_DIR] [SECONDS]}
here=$(cd "$(dirname "$0")/.." && pwd)
pack=${2:-$here/content}
seconds=${3:-3}
# shellcheck source=../tests/window/lib/xserver.bash
source "$here/tests/window/lib/xserver.bash"

work=$(mktemp -d)
on_exit "rm -rf '$work'"

play=$(stage_centre_of "$app" "$pack" mcPlay)
printf 'launch\ntap mcPlay\nwait 1500\ndump\n' >"$work/main.scn"
dump=$(SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "$app" --headless --scenario "$work/main.scn" --content "$pack" \
  --data "$work/dump-data" 2>&1)
next=$(awk '$1 == "btnNext" { for (i = 2; i <= NF - 4; i++) if ($i == "yes") { printf "%d,%d\n", $(i+1) + $(i+3) / 2, $(i+2) + $(i+4) / 2; exit } }' <<<"$dump")
pages=$(awk '$1 == "mcCon" { split($3, f, "/"); print f[2]; exit }' <<<"$dump")
if [ -z "$play" ] || [ -z "$next" ] || [ -z "$pages" ]; then
  echo "the pack has no visible mcPlay, btnNext or book to turn (found: '${play}' '${next}' '${pages}')" >&2
  exit 1
fi

if ! start_x_server; then
  echo "skipped: Xvfb cannot start"
  exit 0
fi
# What a page plays on entry (a question page's 7 s heading) is no idle
# time: the app's effect lines name each sound it starts, and the wait after
# the turn lasts until the longest of them has ended.
sound_seconds() {
  python3 - "$pack" "$@" <<'PY'
import json, subprocess, sys
pack, names = sys.argv[1], sys.argv[2:]
sounds = json.load(open(pack + "/library.json")).get("sounds", {})
longest = 0.0
for name in names:
    file = sounds.get(name, {}).get("file")
    if file:
        out = subprocess.run(["soxi", "-D", pack + "/" + file], capture_output=True, text=True).stdout.strip()
        longest = max(longest, float(out or 0))
print(longest)
PY
}
wait_for_entry_sounds() {
  local from=$1 started
  mapfile -t started < <(tail -n +"$from" "$APP_LOG" | awk '$1 == "sound" { print $2 }')
  [ ${#started[@]} -gt 0 ] || return 0
  sleep "$(sound_seconds "${started[@]}")"
}
if ! start_app "$app" "$pack" "$work"; then
  echo "the app drew no frame; its output:" >&2
  cat "$APP_LOG" >&2
  exit 1
fi
turned=$(($(wc -l <"$APP_LOG") + 1))
click_stage "$APP_WINDOW" "$play"
sleep 1.5  # the navigator is wired and the book fades in
results=$work/pages.txt
for page in $(seq 1 "$pages"); do
  # VT_IDLE_PAGES="1 54" measures only those pages (the others are turned past).
  if [ -n "${VT_IDLE_PAGES:-}" ] && ! grep -qw "$page" <<<"$VT_IDLE_PAGES"; then
    sleep 0.3
    turned=$(($(wc -l <"$APP_LOG") + 1))
    [ "$page" -lt "$pages" ] && click_stage "$APP_WINDOW" "$next"
    continue
  fi
  sleep "${VT_IDLE_SETTLE_SECONDS:-1}"  # the page's own deferred set-ups
  wait_for_entry_sounds "$turned"
  line=$(measure_idle_cpu "$APP_PID" "$seconds" " on book page $page")
  echo "$line"
  head -1 <<<"$line" | awk -v p="$page" '{ for (i = 1; i <= NF; i++) if ($i == "%") print p, $(i - 1) }' >>"$results"
  turned=$(($(wc -l <"$APP_LOG") + 1))
  [ "$page" -lt "$pages" ] && click_stage "$APP_WINDOW" "$next"
done
sort -k2 -g "$results" | awk '{ page[NR] = $1; cpu[NR] = $2 } END {
  m = (NR % 2) ? cpu[(NR + 1) / 2] : (cpu[NR / 2] + cpu[NR / 2 + 1]) / 2
  printf "idle CPU on every page: median %.2f %% of one core, worst page %d at %.2f %% (%d pages)\n", m, page[NR], cpu[NR], NR
}'
