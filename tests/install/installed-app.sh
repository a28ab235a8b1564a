#!/usr/bin/env bash
# A desktop install into a temporary prefix: the binary, the pack, the menu
# entry, the icons and the AppStream metadata land where Linux desktops look;
# the installed binary, started from an empty folder without --content,
# finds the installed pack and runs a scenario on it headless, and without
# it says which folders it looked in; in a window
# (when Xvfb is there) it keeps its data in $XDG_DATA_HOME/velmi-torvel and
# moves an earlier version's data folder there.
#   $1: the build folder   $2: the source folder
set -u
build=$1
source_dir=$2
id=org.velmitorvel.part2

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
# Nested, so that no folder near the prefix holds a pack by chance.
prefix=$root/a/b/prefix
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$root/install.log" 2>&1 || { cat "$root/install.log"; fail "cmake --install failed"; }

app=$prefix/bin/velmi-torvel
for file in bin/velmi-torvel share/velmi-torvel/content/library.json share/applications/$id.desktop \
  share/metainfo/$id.metainfo.xml share/icons/hicolor/48x48/apps/$id.png share/icons/hicolor/256x256/apps/$id.png; do
  [ -e "$prefix/$file" ] || fail "the install has no $file"
done
[ -x "$app" ] || fail "the installed binary is not executable"
# Every file of the pack, not only its library.
[ "$(cd "$source_dir/content" && find . -type f | sort)" = "$(cd "$prefix/share/velmi-torvel/content" && find . -type f | sort)" ] ||
  fail "the installed pack differs from content/"

# The menu entry starts the installed binary by name and shows the installed icon.
entry=$prefix/share/applications/$id.desktop
value() { sed -n "s/^$1=//p" "$entry"; }
[ "$(head -n 1 "$entry")" = "[Desktop Entry]" ] || fail "the menu entry does not start with [Desktop Entry]"
[ "$(value Type)" = Application ] || fail "the menu entry's Type is \"$(value Type)\""
[ "$(value Name)" = "Velmi Torvel भाग 2" ] || fail "the menu entry's Name is \"$(value Name)\""
[ -x "$prefix/bin/$(value Exec | cut -d' ' -f1)" ] || fail "the menu entry's Exec \"$(value Exec)\" is not in bin/"
[ "$(value Icon)" = "$id" ] || fail "the menu entry's Icon \"$(value Icon)\" is not the installed icon's name"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$prefix/share/metainfo/$id.metainfo.xml" ||
  fail "the AppStream metadata does not launch the menu entry"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >"$root/validate.log" 2>&1 ||
    { cat "$root/validate.log"; fail "the AppStream metadata does not validate"; }
fi

# Started from an empty folder without --content: the installed pack it is.
mkdir -p "$root/elsewhere"
cd "$root/elsewhere" || fail "no scratch folder"
printf 'launch\nexpect frame / 1\ntap mcPlay\nwait 100\nexpect frame / main\nexpect frame mcCon 1\nexpect text mcPageDialog/txtMax "64"\n' >one.scn
SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "$app" --headless --scenario one.scn >"$root/run.log" 2>&1 ||
  { cat "$root/run.log"; fail "the installed binary did not run its scenario on the installed pack"; }
"$app" --check-content "$prefix/share/velmi-torvel/content" >"$root/check.log" 2>&1 ||
  { cat "$root/check.log"; fail "the installed pack does not pass the content check"; }

# With its pack gone, the installed app says where it looked and how to name one.
mv "$prefix/share/velmi-torvel/content" "$root/pack-away"
SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "$app" --headless >"$root/nopack.log" 2>&1
status=$?
mv "$root/pack-away" "$prefix/share/velmi-torvel/content"
[ "$status" -eq 2 ] || { cat "$root/nopack.log"; fail "without its pack the installed app ended with status $status, not 2"; }
grep -qF "no content pack found: looked in $prefix/share/velmi-torvel/content, ./content, " "$root/nopack.log" &&
  grep -qF -- "--content DIR" "$root/nopack.log" ||
  { cat "$root/nopack.log"; fail "without its pack the installed app did not say where it looked"; }

# In a window: the XDG data folder, with an earlier version's data moved into it.
source "$source_dir/tests/window/lib/xserver.bash"
trap '_x_cleanup; rm -rf "$root"' EXIT
if ! start_x_server; then
  echo "ok: installed and ran headless on the installed pack (no Xvfb: the data folder is not tried)"
  exit 0
fi
export XDG_DATA_HOME=$root/xdg HOME=$root/home
mkdir -p "$XDG_DATA_HOME/velmitorvel/part2" "$HOME"
printf '{"arrBookMe": "kept"}\n' >"$XDG_DATA_HOME/velmitorvel/part2/marker.json"
APP_LOG=$root/window.log
SDL_AUDIODRIVER=dummy "$app" --trace >"$APP_LOG" 2>&1 &
APP_PID=$!
on_exit 'kill "$APP_PID" 2>/dev/null; wait "$APP_PID" 2>/dev/null'
wait_for_window "$APP_PID" >/dev/null || { cat "$APP_LOG"; fail "the installed app showed no window"; }
wait_for_output "first frame drawn" 20 || { cat "$APP_LOG"; fail "the installed app drew no first frame"; }
wait_for_output '^notify schedule ' 10 || { cat "$APP_LOG"; fail "the installed app scheduled no reminder"; }
data=$XDG_DATA_HOME/velmi-torvel
[ -f "$data/marker.json" ] || fail "the earlier version's data was not moved to $data"
[ ! -e "$XDG_DATA_HOME/velmitorvel" ] || fail "the earlier version's folder is still there"
[ -f "$data/notifications.json" ] || fail "the reminder schedule is not in $data"
[ ! -e "$HOME/.local/share/velmi-torvel" ] || fail "the data went to ~/.local/share although XDG_DATA_HOME is set"
echo "ok: installed, ran headless on the installed pack, kept its data in \$XDG_DATA_HOME/velmi-torvel"
