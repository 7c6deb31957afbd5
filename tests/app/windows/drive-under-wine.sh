#!/usr/bin/env bash
# Runs combobench.exe under Wine on a private virtual display and uses it as a person would: the
# window "Form1" opens at its client size at 96 dpi, each button brings its result message box,
# centred on the screen, Enter closes it, the window answers again, Tab and Space press the next
# button, and Alt+F4 ends the program with status 0.
set -euo pipefail
exe=$1
wine=${WINE:-wine64}  # CTest gives the one the build found
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winedbg.exe=d"

source "$(dirname "$0")/../virtual-display.sh"

app=""
cleanup() {
  # Each step on its own: a process that has already ended must not keep the rest from running.
  if [[ -n "$app" ]]; then kill "$app" 2>/dev/null || true; fi
  "${wine%64}server64" -k 2>/dev/null || wineserver -k 2>/dev/null || true
  stop_virtual_display
}
trap cleanup EXIT
start_virtual_display

"$wine" "$exe" &
app=$!
await 120 "window Form1" xdotool search --onlyvisible --name '^Form1$'
form=$(xdotool search --onlyvisible --name '^Form1$' | head -1)

geometry=$(xwininfo -id "$form")
width=$(awk '/Width:/ {print $2}' <<<"$geometry")
height=$(awk '/Height:/ {print $2}' <<<"$geometry")
[[ "$width" == 635 && "$height" == 446 ]] || fail "client area ${width}x${height}, not 635x446"
echo "window Form1, client area ${width}x${height}"

box_open() { xdotool search --onlyvisible --name '^combobench$'; }
box_closed() { ! box_open; }

# Centre of each button in client coordinates: (280, 224 / 280 / 336) + (75, 25) / 2.
press() {
  local name=$1 y=$2
  xdotool mousemove --window "$form" 317 "$y" click 1
  await 120 "message box after $name" box_open
  local box
  box=$(box_open | head -1)
  local info x w
  info=$(xwininfo -id "$box")
  x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
  w=$(awk '/Width:/ {print $2}' <<<"$info")
  local centre=$((x + w / 2))
  ((centre > 620 && centre < 660)) || fail "$name: message box centred at x=$centre, not on the screen"
  xdotool key Return
  await 10 "closing of the message box after $name" box_closed
  echo "$name: message box shown centred (x=$centre) and closed"
}

press Button1 236
press Button2 292
press Button3 348
press Button1 236  # the window still answers

# Dialog-style keyboard navigation: pressing the mouse on Button1 and releasing it elsewhere gives
# Button1 the focus without a click; Tab then moves to Button2 and Space presses it.
xdotool mousemove --window "$form" 317 236 mousedown 1 mousemove --window "$form" 40 40 mouseup 1
xdotool key Tab
xdotool key space
await 120 "message box after Tab and Space" box_open
xdotool key Return
await 10 "closing of the message box after Tab and Space" box_closed
echo "Tab and Space pressed the next button"

xdotool mousemove --window "$form" 40 40 click 1
xdotool key alt+F4
status=0
wait "$app" || status=$?
app=""
[[ $status == 0 ]] || fail "the program ended with status $status"
echo "closed with Alt+F4, exit status 0"
