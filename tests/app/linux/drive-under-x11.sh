#!/usr/bin/env bash
# Runs combobench on a private virtual display with a real window manager (openbox, which frames
# windows as desktops do) and presses Button1 as a person would: the result box, frame included,
# must stand at the centre of the screen, and Enter must close it. Then twice more where the
# system refuses the raise of priority, whose notice goes to standard error: started with it
# closed, and with it a pipe whose reader has gone; the box must come and close all the same.
set -euo pipefail
program=$1

source "$(dirname "$0")/../virtual-display.sh"

unset WAYLAND_DISPLAY QT_QPA_PLATFORM
wm=""
app=""
cleanup() {
  # Each step on its own: a process that has already ended must not keep the rest from running.
  if [[ -n "$app" ]]; then kill "$app" 2>/dev/null || true; fi
  if [[ -n "$wm" ]]; then kill "$wm" 2>/dev/null || true; fi
  stop_virtual_display
}
trap cleanup EXIT
start_virtual_display
# Its session and log go beside the program, not into the user's ~/.cache.
XDG_CACHE_HOME="$(cd "$(dirname "$program")" && pwd)/x11-drive-cache" openbox >/dev/null 2>&1 &
wm=$!
# xprop succeeds whether or not the property is there: wait for its value.
wm_ready() {
  kill -0 "$wm" 2>/dev/null || fail "the window manager ended"
  [[ $(xprop -root _NET_SUPPORTING_WM_CHECK) == *'window id #'* ]]
}
await 60 "window manager" wm_ready

"$program" &
app=$!
watched=$app
await 600 "window Form1" xdotool search --onlyvisible --name '^Form1$'
form=$(xdotool search --onlyvisible --name '^Form1$' | head -1)

box_open() { xdotool search --onlyvisible --name '^combobench$'; }
box_closed() { ! box_open; }

xdotool mousemove --window "$form" 317 236 click 1
# The run is 1000 passes: a second alone, a minute or more on a loaded machine.
await 900 "message box after Button1" box_open
box=$(box_open | head -1)
# xprop succeeds before the window manager has set the property: wait for its value.
frame_known() { [[ $(xprop -id "$box" _NET_FRAME_EXTENTS) == *' = '* ]]; }
await 60 "frame around the message box" frame_known

# The program centres the box again when its frame arrives, which takes a moment, longer on a
# loaded machine: it must come to stand centred, frame included.
centred() {
  local info x y w h left right top bottom
  info=$(xwininfo -id "$box")
  x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
  y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
  w=$(awk '/Width:/ {print $2}' <<<"$info")
  h=$(awk '/Height:/ {print $2}' <<<"$info")
  read -r left right top bottom < <(xprop -id "$box" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  centre_x=$(((x - left) * 2 + w + left + right))  # twice the centre, to stay in whole pixels
  centre_y=$(((y - top) * 2 + h + top + bottom))
  placement="box ${w}x${h} at ($x, $y), frame extents $left $right $top $bottom"
  ((centre_x >= 1276 && centre_x <= 1284 && centre_y >= 796 && centre_y <= 804))
}
centre_x=0 centre_y=0 placement=""
deadline=$((SECONDS + 60))
until centred; do
  ((SECONDS < deadline)) ||
    fail "frame centred at ($((centre_x / 2)), $((centre_y / 2))), not (640, 400): $placement"
  sleep 0.2
done
echo "$placement"

# Enter goes to the window with the keyboard focus: the box's, once the window manager gave it.
box_focused() { [[ $(xdotool getwindowfocus) == "$box" ]]; }
await 60 "keyboard focus in the message box" box_focused
xdotool key Return
await 60 "closing of the message box" box_closed
echo "Button1: message box centred with its frame (x=$((centre_x / 2)), y=$((centre_y / 2))) and closed"

# The raise refused, as to any user but root: root without the capability and no room to lower
# its nice value.
refused=(setpriv --inh-caps=-sys_nice --bounding-set=-sys_nice prlimit --nice=0:0 --)
[[ $(id -u) -eq 0 ]] || refused=()
press_button1_where() {
  local what=$1
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  await 60 "end of the window before the one $what" \
    bash -c '! xdotool search --onlyvisible --name "^Form1$"'
  case $what in
    "with standard error closed") "${refused[@]}" "$program" 2>&- & ;;
    "with standard error a pipe whose reader has gone") "${refused[@]}" "$program" 2> >(true) & ;;
  esac
  app=$!
  watched=$app
  await 600 "window Form1 $what" xdotool search --onlyvisible --name '^Form1$'
  form=$(xdotool search --onlyvisible --name '^Form1$' | head -1)
  xdotool mousemove --window "$form" 317 236 click 1
  await 900 "message box after Button1 $what" box_open
  box=$(box_open | head -1)
  await 60 "keyboard focus in the message box $what" box_focused
  xdotool key Return
  await 60 "closing of the message box $what" box_closed
  kill -0 "$app" 2>/dev/null || fail "the program ended after its message box $what"
  echo "Button1 $what: message box shown and closed"
}
press_button1_where "with standard error closed"
press_button1_where "with standard error a pipe whose reader has gone"
