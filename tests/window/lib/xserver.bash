# Shared by the window tests and the idle benchmark: a private X server,
# cleaned up (with everything registered by on_exit) when the script exits,
# and helpers to drive the app's window in it.
#
#   start_x_server             sets DISPLAY and XVFB_PID; returns 1 when no
#                              server could be started at all
#   start_app BIN PACK WORK    runs the app traced; sets APP_PID, APP_WINDOW, APP_LOG
#   sanitizer_env BIN          the environment a sanitizer build of BIN needs in a window
#   stage_centre_of BIN PACK NAME   "X,Y" of an instance, from a headless tree dump
#   main_screen_centre_of BIN PACK NAME   the same once play has opened the main screen
#   stage_rect / stage_to_screen    where the stage is on the screen (show-all)
#   stage_region ID X Y W H         a stage rectangle as "W H X Y" on the screen
#   click_stage, drag_between, resize_window, focus_message_box
#   wait_for_output, wait_for_count, wait_for_exit (sets APP_STATUS)
#   region_max, region_mean, region_min_of_max    screenshot brightness checks
#   screen_shot, stage_difference                  screenshots compared over a stage area

XVFB_PID=
_x_cleanup_hooks=()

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
  local numberFile tries
  numberFile=$(mktemp)
  # -displayfd lets the server claim a free display number itself, so tests
  # running side by side never share one.
  Xvfb -displayfd 3 -screen 0 1280x1400x24 -nolisten tcp 3>"$numberFile" >/dev/null 2>&1 &
  XVFB_PID=$!
  for tries in $(seq 1 100); do
    kill -0 "$XVFB_PID" 2>/dev/null || break
    if [ -s "$numberFile" ] && DISPLAY=":$(head -n 1 "$numberFile")" xdpyinfo >/dev/null 2>&1; then
      export DISPLAY=":$(head -n 1 "$numberFile")"
      rm -f "$numberFile"
      return 0
    fi
    sleep 0.1
  done
  rm -f "$numberFile"
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
  return 1
}

wait_for_window() {
  local pid=$1 tries id
  for tries in $(seq 1 200); do
    id=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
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
  driver=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1)
  [ -n "$driver" ] || return 0
  # A shared sanitizer runtime must come first among the loaded libraries.
  runtime=$(ldd "$binary" | awk '$1 ~ /^libasan\.so/ { print $3 }')
  echo "LD_PRELOAD=${runtime:+$runtime }$driver${LD_PRELOAD:+ $LD_PRELOAD}"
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
  APP_WINDOW=$(wait_for_window "$APP_PID") || return 1
  wait_for_output "first frame drawn" 20
}

# Waits up to SECONDS for a line of the app's output matching the extended
# regular expression PATTERN.
wait_for_output() {
  local pattern=$1 seconds=${2:-5} tries
  for tries in $(seq 1 $((seconds * 20))); do
    grep -Eq -- "$pattern" "$APP_LOG" && return 0
    sleep 0.05
  done
  return 1
}

# Waits up to SECONDS until COUNT lines of the app's output match PATTERN.
wait_for_count() {
  local pattern=$1 count=$2 seconds=${3:-5} tries
  for tries in $(seq 1 $((seconds * 20))); do
    [ "$(grep -Ec -- "$pattern" "$APP_LOG")" -ge "$count" ] && return 0
    sleep 0.05
  done
  return 1
}

# Waits up to SECONDS for the app to end and sets APP_STATUS to its exit
# status. Returns 1 when it is still running.
wait_for_exit() {
  local seconds=${1:-5} tries
  for tries in $(seq 1 $((seconds * 20))); do
    if ! kill -0 "$APP_PID" 2>/dev/null; then
      wait "$APP_PID"
      APP_STATUS=$?
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# Presses, moves in STEPS and releases the left button, from stage point
# (X1, Y1) to (X2, Y2) of window ID; a point may also be given in screen
# pixels by prefixing it with "@" ("@10,400").
drag_between() {
  local id=$1 from=$2 to=$3 steps=${4:-8} x1 y1 x2 y2 i
  read -r x1 y1 < <(_point "$id" "$from")
  read -r x2 y2 < <(_point "$id" "$to")
  xdotool mousemove "$x1" "$y1" mousedown 1
  for i in $(seq 1 "$steps"); do
    xdotool mousemove $((x1 + (x2 - x1) * i / steps)) $((y1 + (y2 - y1) * i / steps))
    sleep 0.03
  done
  xdotool mouseup 1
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

# Clicks at stage point "X,Y" of window ID. Clicks are spaced out, so two in
# a row never count as a double click.
click_stage() {
  local id=$1 x y
  read -r x y < <(stage_to_screen "$id" "${2%,*}" "${2#*,}")
  xdotool mousemove "$x" "$y" click 1
  sleep 0.65
}

# Gives the keyboard to the app's native message box titled TITLE (a window
# of its own, which a window manager would focus) and prints its id.
focus_message_box() {
  local title=$1 tries box
  for tries in $(seq 1 50); do
    box=$(xwininfo -root -tree | awk -v t="\"$title\":" '$2 == t { print $1; exit }')
    if [ -n "$box" ]; then
      xdotool windowfocus --sync "$box" && echo "$box" && return 0
    fi
    sleep 0.1
  done
  return 1
}

# Resizes window ID to W x H and waits until X reports that size.
resize_window() {
  local id=$1 w=$2 h=$3 tries gw gh
  xdotool windowsize "$id" "$w" "$h"
  for tries in $(seq 1 50); do
    read -r _ _ gw gh < <(window_geometry "$id")
    [ "$gw" = "$w" ] && [ "$gh" = "$h" ] && { sleep 0.4; return 0; }
    sleep 0.05
  done
  return 1
}

# The darkest of the per-pixel brightest channels along a one-pixel line
# "W H X Y" (W or H is 1): 0 when any pixel of the line is black.
region_min_of_max() {
  convert "$1" -crop "${2}x${3}+${4}+${5}" +repage -separate -evaluate-sequence max -format "%[fx:minima]\n" info:
}

# Saves the screen as WORK/NAME.png, once the app has had time to draw.
screen_shot() {
  sleep "${2:-0.6}"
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
    echo "--- app output ---"
    cat "$APP_LOG"
  } >&2
  exit 1
}
