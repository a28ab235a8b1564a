#!/usr/bin/env bash
# Measures the desktop window's start-up (process start to first frame drawn)
# and its CPU use while idle (10 s with nothing moving), under a private X
# server.
#
#   bench/desktop-idle.sh BINARY [CONTENT_DIR] [SECONDS]
#
# Prints one line per figure. The app is idle on its start screen: it sleeps
# until its next due time, and draws only when something changed.
set -u
source "$(dirname "$0")/lib/idle-cpu.bash"
app=${1:?usage: desktop-idle.sh BINARY [CONTENT_DIR] [SECONDS]}
here=$(cd "$(dirname "$0")/.." && pwd)
pack=${2:-$here/tests/fixtures/demo}
seconds=${3:-10}
# shellcheck source=../tests/window/lib/xserver.bash
source "$here/tests/window/lib/xserver.bash"

if ! start_x_server; then
  echo "skipped: Xvfb cannot start"
  exit 0
fi
work=$(mktemp -d)
on_exit "rm -rf '$work'"
on_exit '[ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null; wait "${app_pid:-}" 2>/dev/null'

export SDL_AUDIODRIVER=dummy
start_ns=$(date +%s%N)
"$app" --content "$pack" --data "$work/data" >"$work/out.log" 2>&1 &
app_pid=$!

first_ns=
for _ in $(seq 1 1000); do
  if grep -q "first frame drawn" "$work/out.log"; then
    first_ns=$(date +%s%N)
    break
  fi
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.005
done
if [ -z "$first_ns" ]; then
  echo "the app drew no frame; its output:" >&2
  cat "$work/out.log" >&2
  exit 1
fi
inside=$(grep -o "first frame drawn after [0-9]* ms" "$work/out.log" | grep -o "[0-9]*")
echo "start-up to first frame: $(((first_ns - start_ns) / 1000000)) ms (from SDL start inside the app: ${inside} ms)"

# Let the start-up's deferred work (timers, fades) finish before measuring.
sleep 2
measure_idle_cpu "$app_pid" "$seconds" ""
