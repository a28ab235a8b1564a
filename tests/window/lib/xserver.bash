# Shared by the window tests and the idle benchmark: a private X server,
# cleaned up (with everything registered by on_exit) when the script exits,
# and helpers to drive the app's window in it.
#
#   start_x_server             sets DISPLAY and XVFB_PID (a VT_SCREEN screen,
#                              1280x1400 unless set); returns 1 when no
#                              server could be started at all
#   start_app BIN PACK WORK    runs the app traced; sets APP_PID, APP_WINDOW, APP_LOG
#   sanitizer_env BIN          the environment a sanitizer build of BIN needs in a window
#   check_preload LOG          fails when ld.so ignored that environment's preload
#   stage_centre_of BIN PACK NAME   "X,Y" of an instance, from a headless tree dump
#   main_screen_centre_of BIN PACK NAME   the same once play has opened the main screen
#   stage_rect / stage_to_screen    where the stage is on the screen (show-all)
#   stage_region ID X Y W H         a stage rectangle as "W H X Y" on the screen
#   click_stage, drag_between, send_keys, type_text, resize_window, move_window
#                              input that returns once the app has handled it
#   app_saw_move ID MARK       whether the app heard of the window's last move
#   wait_until_still           until the app's picture has stopped changing
#   client_geometry ID         the window's drawable area on the screen, "X Y W H"
#   quit_app                   the exit question asked by Escape, then yes
#   poll_for, wait_for_output, wait_for_count, wait_for_exit (sets APP_STATUS)
#   log_mark, wait_for_count_after   lines of the app's output after a mark
#   region_max, region_mean, region_min_of_max    screenshot brightness checks
#   screen_shot, stage_difference                  screenshots compared over a stage area
#
# Nothing here waits a fixed time for the app: every wait polls for a sign the
# app prints with --trace (an effect line, "window input ..." once an event is
# handled, "window frame WxH" for each frame drawn, "window still" once the
# picture stands) up to a deadline. VT_TIME_SCALE (default 1) multiplies every
# deadline, for a slow machine or an emulator.

XVFB_PID=
_x_cleanup_hooks=()

# Microseconds on the wall clock.
_now_us() { echo "${EPOCHREALTIME//[.,]/}"; }

# Runs COMMAND... until it succeeds or SECONDS (times VT_TIME_SCALE) have
# passed; returns 1 when the deadline came first.
poll_for() {
  local seconds=$1 deadline
  shift
  deadline=$(($(_now_us) + $(awk -v s="$seconds" -v f="${VT_TIME_SCALE:-1}" 'BEGIN { printf "%d", s * f * 1e6 }')))
  while :; do
    "$@" && return 0
    [ "$(_now_us)" -gt "$deadline" ] && return 1
    sleep 0.05
  done
}

_x_cleanup() {
  local hook
  for hook in "${_x_cleanup_hooks[@]}"; do eval "$hook"; done
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
  fi
}
trap _x_cleanup EXIT

# Registers a command to run at exit, before the server goes.
on_exit() { _x_cleanup_hooks+=("$1"); }

start_x_server() {
  command -v Xvfb >/dev/null || return 1
  local numberFile
  numberFile=$(mktemp)
  # -displayfd lets the server claim a free display number itself, so tests
  # running side by side never share one. -noreset: by default the server
  # resets whenever its last client leaves (after each xdpyinfo or xdotool
  # call), and an app that starts during a reset finds no display.
  Xvfb -displayfd 3 -screen 0 "${VT_SCREEN:-1280x1400}x24" -nolisten tcp -noreset 3>"$numberFile" >/dev/null 2>&1 &
  XVFB_PID=$!
  if poll_for 10 _x_server_answers "$numberFile" && kill -0 "$XVFB_PID" 2>/dev/null; then
    export DISPLAY=":$(head -n 1 "$numberFile")"
    rm -f "$numberFile"
    return 0
  fi
  rm -f "$numberFile"
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
  return 1
}

# Whether the server has written its display number and answers there, or
# has died (nothing more to wait for).
_x_server_answers() {
  kill -0 "$XVFB_PID" 2>/dev/null || return 0
  [ -s "$1" ] && DISPLAY=":$(head -n 1 "$1")" xdpyinfo >/dev/null 2>&1
}

# Prints the id of process PID's visible window once it shows; returns 1
# when the process ends first or the window never shows.
wait_for_window() {
  local id
  id=$(poll_for 20 _window_or_end "$1") && [ -n "$id" ] && echo "$id"
}

_window_or_end() {
  local id
  id=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n 1)
  [ -n "$id" ] && echo "$id" && return 0
  ! kill -0 "$1" 2>/dev/null
}

# The drawable area of window ID on the screen, "X Y W H" (without the frame
# a window manager puts round it; xwininfo, unlike xdotool, counts a frame once).
client_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print x, y, w, h }'
}

# Ends the app the way a user would: the exit question, then yes (Left, Return).
quit_app() {
  local asked
  asked=$(grep -c '^dialog Confirmation' "$APP_LOG")
  send_keys Escape
  wait_for_count '^dialog Confirmation' $((asked + 1)) 10 || fail "Escape on the start screen asked nothing"
  wait_until_still
  xdotool key Left Return
  wait_for_exit 10 || fail "yes in the exit question did not end the app"
}

# Window geometry as "X Y W H" (X and Y on the screen).
window_geometry() {
  local id=$1
  eval "$(xdotool getwindowgeometry --shell "$id")"
  echo "$X $Y $WIDTH $HEIGHT"
}

# The stage's rectangle on the screen inside window ID, as "X Y W H": the
# show-all rule (one scale that fits the whole 750 x 1334 stage, centred),
# worked out here on its own so that a wrong placement in the app shows.
stage_rect() {
  local id=$1 wx wy ww wh
  read -r wx wy ww wh < <(window_geometry "$id")
  awk -v wx="$wx" -v wy="$wy" -v ww="$ww" -v wh="$wh" 'BEGIN {
    s = ww / 750; if (wh / 1334 < s) s = wh / 1334
    w = int(750 * s + 0.5); h = int(1334 * s + 0.5)
    printf "%d %d %d %d\n", wx + int((ww - w) / 2), wy + int((wh - h) / 2), w, h
  }'
}

# Screen pixel of stage point (SX, SY) inside window ID.
stage_to_screen() {
  local id=$1 sx=$2 sy=$3 x y w h
  read -r x y w h < <(stage_rect "$id")
  awk -v x="$x" -v y="$y" -v w="$w" -v h="$h" -v sx="$sx" -v sy="$sy" \
    'BEGIN { printf "%d %d\n", x + sx * w / 750, y + sy * h / 1334 }'
}

# The stage rectangle (X, Y, W, H in stage units) of window ID as a screen
# region "W H X Y", the form the region_* checks take.
stage_region() {
  local id=$1 rx=$2 ry=$3 rw=$4 rh=$5 x y w h
  read -r x y w h < <(stage_rect "$id")
  awk -v x="$x" -v y="$y" -v w="$w" -v h="$h" -v rx="$rx" -v ry="$ry" -v rw="$rw" -v rh="$rh" 'BEGIN {
    s = w / 750
    printf "%d %d %d %d\n", rw * s, rh * s, x + rx * s, y + ry * s
  }'
}

# Brightest channel value (0..1) in a region "W H X Y" of a screenshot.
region_max() { convert "$1" -crop "${2}x${3}+${4}+${5}" +repage -format "%[fx:maxima]\n" info:; }
# Mean brightness (0..1) of a region of a screenshot.
region_mean() { convert "$1" -crop "${2}x${3}+${4}+${5}" +repage -format "%[fx:mean]\n" info:; }

# The centre "X,Y" of the instance NAME in the headless app's tree dump of
# PACK just after launch, so the tests follow the pack's layout instead of
# repeating it.
stage_centre_of() {
  _centre_after "$1" "$2" "$3" 'launch\nwait 300\ndump\n'
}

# The same on the main screen, just after the play button opened it.
main_screen_centre_of() {
  _centre_after "$1" "$2" "$3" 'launch\ntap mcPlay\nwait 300\ndump\n'
}

_centre_after() {
  local binary=$1 pack=$2 name=$3 lines=$4 scenario
  scenario=$(mktemp)
  printf "$lines" >"$scenario"
  SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "$binary" --headless --scenario "$scenario" --content "$pack" 2>&1 |
    awk -v n="$name" '$1 == n {
      for (i = 2; i <= NF - 4; i++) if ($i == "yes") { printf "%d,%d\n", $(i+1) + $(i+3) / 2, $(i+2) + $(i+4) / 2; exit }
    }'
  rm -f "$scenario"
}

# Prints, one a line, the environment a sanitizer build of BINARY needs to run
# in a window without false leak reports: the leak suppressions for system
# libraries, and Mesa's software driver loaded from the start. SDL unloads that
# driver when the display closes, before the leak check at exit, which then
# sees everything the driver still held as leaked from an unknown module;
# loaded for good, its data keeps those blocks reachable. Prints nothing for a
# build without AddressSanitizer.
sanitizer_env() {
  local binary=$1 runtime driver
  nm -D "$binary" 2>/dev/null | grep -q ' __asan_init' || return 0
  echo "LSAN_OPTIONS=suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  # The native architecture's driver by name: another architecture's Mesa may
  # be installed beside it, and ld.so ignores a preload it cannot load.
  driver=/usr/lib/$(native_multiarch)/dri/swrast_dri.so
  [ -f "$driver" ] || return 0
  # A shared sanitizer runtime must come first among the loaded libraries.
  runtime=$(ldd "$binary" | awk '$1 ~ /^libasan\.so/ { print $3 }')
  echo "LD_PRELOAD=${runtime:+$runtime }$driver${LD_PRELOAD:+ $LD_PRELOAD}"
}

# The Debian multiarch name of this machine ("x86_64-linux-gnu").
native_multiarch() {
  local name
  name=$(gcc -print-multiarch 2>/dev/null) && [ -n "$name" ] && { echo "$name"; return; }
  name=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null) && [ -n "$name" ] && { echo "$name"; return; }
  case $(uname -m) in
    i?86) echo i386-linux-gnu ;;
    armv7* | armv6*) echo arm-linux-gnueabihf ;;
    *) echo "$(uname -m)-linux-gnu" ;;
  esac
}

# Fails when the app's output LOG says ld.so ignored a preload: the sanitizer
# environment above would then not hold, and its leak reports would mislead.
check_preload() {
  local line
  line=$(grep -m 1 'cannot be preloaded' "$1") || return 0
  fail "ld.so ignored the preload the sanitizer build needs: $line"
}

# Starts the app in the background with the data folder WORK/data and its
# output (the --trace effect lines and the log) in APP_LOG (WORK/NAME.log,
# NAME "app" unless given); sets APP_PID and APP_WINDOW once its window shows
# and it has drawn its first frame. VT_APP_AUDIODRIVER names another SDL audio
# driver than the silent one (disk, with SDL_DISKAUDIOFILE, lets a caller see
# what the app plays).
start_app() {
  local binary=$1 pack=$2 work=$3
  APP_LOG=$work/${4:-app}.log
  local environment
  mapfile -t environment < <(sanitizer_env "$binary")
  env "${environment[@]}" SDL_AUDIODRIVER="${VT_APP_AUDIODRIVER:-dummy}" "$binary" --content "$pack" --data "$work/data" --trace >"$APP_LOG" 2>&1 &
  APP_PID=$!
  on_exit 'kill "$APP_PID" 2>/dev/null; wait "$APP_PID" 2>/dev/null'
  APP_WINDOW=$(wait_for_window "$APP_PID")
  check_preload "$APP_LOG"
  [ -n "$APP_WINDOW" ] && wait_for_output "first frame drawn" 20
}

# The number of lines the app has written so far, to wait for lines after it.
log_mark() { wc -l <"$APP_LOG"; }

# Waits up to SECONDS for a line of the app's output matching the extended
# regular expression PATTERN.
wait_for_output() { poll_for "${2:-5}" grep -Eq -- "$1" "$APP_LOG"; }

# Waits up to SECONDS until COUNT lines of the app's output match PATTERN.
wait_for_count() { wait_for_count_after 0 "$@"; }

# The same, counting only the lines after line MARK (from log_mark).
wait_for_count_after() { poll_for "${4:-5}" _count_after "$1" "$2" "$3"; }

_count_after() { [ "$(tail -n +"$(($1 + 1))" "$APP_LOG" | grep -Ec -- "$2")" -ge "$3" ]; }

# Waits until the app's picture stands (its last word on input and drawing is
# "window still"), once the input a caller sent has been handled.
wait_until_still() {
  poll_for 20 _still || fail "the app's picture did not stop changing"
}

_still() { [ "$(grep -E '^window (input|frame|still)' "$APP_LOG" | tail -n 1)" = "window still" ]; }

# Waits up to SECONDS for the app to end and sets APP_STATUS to its exit
# status. Returns 1 when it is still running.
wait_for_exit() {
  poll_for "${1:-5}" _app_ended || return 1
  wait "$APP_PID"
  APP_STATUS=$?
}

_app_ended() { ! kill -0 "$APP_PID" 2>/dev/null; }

# Presses, moves in STEPS and releases the left button, from stage point
# (X1, Y1) to (X2, Y2) of window ID, and waits until the app has handled the
# release; a point may also be given in screen pixels by prefixing it with
# "@" ("@10,400").
drag_between() {
  local id=$1 from=$2 to=$3 steps=${4:-8} x1 y1 x2 y2 i mark
  read -r x1 y1 < <(_point "$id" "$from")
  read -r x2 y2 < <(_point "$id" "$to")
  mark=$(log_mark)
  xdotool mousemove "$x1" "$y1" mousedown 1
  for i in $(seq 1 "$steps"); do
    xdotool mousemove $((x1 + (x2 - x1) * i / steps)) $((y1 + (y2 - y1) * i / steps))
    # The pace of the finger, not a wait: a drag takes time.
    sleep 0.03
  done
  xdotool mouseup 1
  wait_for_count_after "$mark" '^window input mouse-up$' 1 10 || fail "the app did not take the release of a drag to $to"
}

_point() {
  local id=$1 spec=$2
  if [[ $spec == @* ]]; then
    spec=${spec#@}
    echo "${spec%,*} ${spec#*,}"
  else
    stage_to_screen "$id" "${spec%,*}" "${spec#*,}"
  fi
}

# Clicks at stage point "X,Y" of window ID and waits until the app has
# handled the release (and so run its tap handlers). The desktop backend
# ignores SDL's click count, so clicks in quick succession are fine.
click_stage() {
  local id=$1 x y mark
  read -r x y < <(stage_to_screen "$id" "${2%,*}" "${2#*,}")
  mark=$(log_mark)
  xdotool mousemove "$x" "$y" click 1
  wait_for_count_after "$mark" '^window input mouse-up$' 1 10 || fail "the app did not take the click at stage point $2"
}

# Presses the keys named (xdotool's names) and waits until the app has
# handled as many key presses.
send_keys() {
  local mark
  mark=$(log_mark)
  xdotool key "$@"
  wait_for_count_after "$mark" '^window input key ' $# 10 || fail "the app did not take the keys $*"
}

# Types TEXT and waits until the app has taken each character as text input.
type_text() {
  local mark
  mark=$(log_mark)
  xdotool type "$1"
  wait_for_count_after "$mark" '^window input text ' "${#1}" 10 || fail "the app did not take the typed \"$1\""
}

# Resizes window ID to W x H and waits until X reports that size and the app
# has drawn at it and stands still.
resize_window() {
  local id=$1 w=$2 h=$3 mark
  mark=$(log_mark)
  xdotool windowsize "$id" "$w" "$h"
  poll_for 5 _geometry_is "$id" "" "" "$w" "$h" || return 1
  wait_for_count_after "$mark" "^window frame ${w}x${h}\$" 1 10 || return 1
  wait_until_still
}

# Moves window ID to X, Y (its frame's corner, under a window manager), waits
# until X has its drawable area elsewhere, then until the app stands still.
# Without a window manager SDL may not hear of the move at all (it compares
# with the last place it was told of, and a window it placed itself was never
# told); see app_saw_move for when the app must know.
move_window() {
  local id=$1 x=$2 y=$3 before
  before=$(drawable_corner "$id")
  [ "$before" = "$x,$y" ] && return 0
  xdotool windowmove "$id" "$x" "$y"
  poll_for 5 _corner_moved "$id" "$before" || return 1
  wait_until_still
}

_corner_moved() { [ "$(drawable_corner "$1")" != "$2" ]; }

# "X,Y" of the drawable area of window ID on the screen (xwininfo counts a
# window manager's frame apart).
drawable_corner() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x "," y }'
}

# Whether the app's last "window moved" line after MARK names where X has the
# drawable area of window ID.
app_saw_move() {
  local seen
  seen=$(tail -n +"$(($2 + 1))" "$APP_LOG" | grep '^window moved ' | tail -n 1)
  [ "$seen" = "window moved $(drawable_corner "$1")" ]
}

# Whether window ID stands at X Y with size W H ("" for any).
_geometry_is() {
  local gx gy gw gh
  read -r gx gy gw gh < <(window_geometry "$1")
  [ -z "$2" ] || [ "$gx" = "$2" ] || return 1
  [ -z "$3" ] || [ "$gy" = "$3" ] || return 1
  [ "$gw" = "$4" ] && [ "$gh" = "$5" ]
}

# The darkest of the per-pixel brightest channels along a one-pixel line
# "W H X Y" (W or H is 1): 0 when any pixel of the line is black.
region_min_of_max() {
  convert "$1" -crop "${2}x${3}+${4}+${5}" +repage -separate -evaluate-sequence max -format "%[fx:minima]\n" info:
}

# Saves the screen as WORK/NAME.png once the app's picture stands.
screen_shot() {
  wait_until_still
  import -window root "$work/$1.png"
}

# How many pixels differ between screenshots A and B (names in $work) inside
# the stage rectangle X Y W H (stage units) of window ID; 0 when alike.
stage_difference() {
  local id=$1 a=$2 b=$3 region
  region=$(stage_region "$id" "$4" "$5" "$6" "$7")
  read -r rw rh rx ry <<<"$region"
  convert "$work/$a.png" -crop "${rw}x${rh}+${rx}+${ry}" +repage "$work/$a.crop.png"
  convert "$work/$b.png" -crop "${rw}x${rh}+${rx}+${ry}" +repage "$work/$b.crop.png"
  compare -metric AE -fuzz 3% "$work/$a.crop.png" "$work/$b.crop.png" null: 2>&1 | cut -d' ' -f1
}

# The common start of a window test: a private X server (or a clean skip when
# none can start), a scratch folder in $work removed at exit, and fail(), which
# shows the app's output with the reason.
begin_window_test() {
  if ! start_x_server; then
    echo "skipped: Xvfb cannot start"
    exit 0
  fi
  work=$(mktemp -d)
  on_exit "rm -rf '$work'"
}

fail() {
  {
    echo "FAIL: $*"
    if [ -n "${APP_LOG:-}" ] && [ -f "$APP_LOG" ]; then
      echo "--- app output ---"
      cat "$APP_LOG"
    fi
  } >&2
  exit 1
}
