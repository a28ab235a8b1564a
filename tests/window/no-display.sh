#!/usr/bin/env bash
# Without a display there is no window: the app says which display it could
# not open, in one line, and ends with status 1 instead of running where no
# one sees it. SDL's driver that shows nothing runs only when the caller names
# it in SDL_VIDEODRIVER. Needs no X server.
#   $1: the app binary   $2: the source folder
set -u
binary=$1
source_dir=$2
pack=$source_dir/tests/fixtures/demo
source "$source_dir/tests/window/lib/xserver.bash"

work=$(mktemp -d)
on_exit "rm -rf '$work'"
# A runtime folder of its own, without a Wayland socket in it: without one at
# all the Wayland client library prints its own complaint while SDL looks.
mkdir -m 700 "$work/runtime"
mapfile -t sanitizer < <(sanitizer_env "$binary")
# SDL's offscreen driver draws through Mesa's EGL, which it unloads at the end
# as it does the GL driver (see sanitizer_env): that is kept loaded too. And a
# sanitizer build's count of the leaks it was told to ignore is no app output.
egl=/usr/lib/$(native_multiarch)/libEGL_mesa.so.0
for i in "${!sanitizer[@]}"; do
  case ${sanitizer[i]} in
    LSAN_OPTIONS=*) sanitizer[i]+=:print_suppressions=0 ;;
    LD_PRELOAD=*) [ -f "$egl" ] && sanitizer[i]+=" $egl" ;;
  esac
done

# run NAME ENV...: starts the app with the environment ENV (no display, no
# driver chosen, unless ENV sets them) and its output in WORK/NAME.log.
run() {
  local name=$1
  shift
  APP_LOG=$work/$name.log
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "${sanitizer[@]}" XDG_RUNTIME_DIR="$work/runtime" \
    SDL_AUDIODRIVER=dummy "$@" "$binary" --content "$pack" --data "$work/data-$name" --trace >"$APP_LOG" 2>&1 &
  APP_PID=$!
}
# shellcheck disable=SC2016 # APP_PID as it is at exit
on_exit '[ -n "${APP_PID:-}" ] && kill "$APP_PID" 2>/dev/null; wait "${APP_PID:-}" 2>/dev/null'

# Refused: the case's name, its environment, and the one line expected.
while IFS='|' read -r name environment expected; do
  # shellcheck disable=SC2086
  run "$name" $environment
  wait_for_exit 20 || fail "$name: the app kept running without a display"
  check_preload "$APP_LOG"
  [ "$APP_STATUS" -eq 1 ] || fail "$name: exit status $APP_STATUS, expected 1"
  [ "$(cat "$APP_LOG")" = "$expected" ] || fail "$name: the output is not the one line \"$expected\""
done <<'CASES'
unreachable X display|DISPLAY=:nonexistent|cannot open a window: no display answers at DISPLAY=:nonexistent
unreachable X and Wayland displays|DISPLAY=:nonexistent WAYLAND_DISPLAY=nowhere|cannot open a window: no display answers at DISPLAY=:nonexistent or WAYLAND_DISPLAY=nowhere
no display set||cannot open a window: no display is set (neither DISPLAY nor WAYLAND_DISPLAY)
CASES

# Chosen by the caller, the drivers that show nothing run the app.
for driver in offscreen dummy x11,offscreen; do
  run "chosen-$driver" DISPLAY=:nonexistent SDL_VIDEODRIVER="$driver"
  wait_for_output '^window still$' 20 || fail "SDL_VIDEODRIVER=$driver: the app drew no frame and did not settle"
  grep -q 'cannot open a window' "$APP_LOG" && fail "SDL_VIDEODRIVER=$driver: the app refused the driver it was given"
  kill -TERM "$APP_PID"
  wait_for_exit 10 || fail "SDL_VIDEODRIVER=$driver: a quit request did not end the app"
  [ "$APP_STATUS" -eq 0 ] || fail "SDL_VIDEODRIVER=$driver: exit status $APP_STATUS after a quit request, expected 0"
done
echo "ok: no display refused in one line naming it (X, X and Wayland, none set); offscreen and dummy run when chosen"
