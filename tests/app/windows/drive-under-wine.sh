#!/usr/bin/env bash
# Runs combobench.exe under Wine on a private virtual display and uses it as a person would: the
# window "Form1" opens at its client size at 96 dpi, each button brings its result message box,
# centred on the screen, Enter closes it, the window answers again, Tab and Space press the next
# button, and Alt+F4 ends the program with status 0. The keyboard focus is on Button1 at start,
# and back on the button pressed once its box has closed: Space or Enter presses it.
#
# With no window manager, the display sends keys to the window under the pointer, and Wine hands
# them to the window it holds active, or drops them while it holds none. So every key here is
# sent while a window of the program is active: a box that has shown, or the main window, which
# owns the boxes and is active again as soon as one closes (when the boxes had no owner, Tab
# after a box was now and then dropped, and Space pressed Button1).
set -euo pipefail
exe=$1
wine=${WINE:-wine64}  # CTest gives the one the build found
wineserver=${wine%64}server64
[[ -x "$wineserver" ]] || wineserver=wineserver
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winedbg.exe,winemenubuilder.exe=d"
# A prefix of its own, beside the executable: a Wine server is shared by every program of its
# prefix, so in the user's prefix the program could join a server that another program started
# on another display (or on none) and that is still ending, and fail to make its window; and
# ending the server here would end every other Wine program of the user's, as it did one that
# was being tried by hand.
WINEPREFIX="$(cd "$(dirname "$exe")" && pwd)/wine-drive-prefix"
export WINEPREFIX

source "$(dirname "$0")/../virtual-display.sh"

# Ends this prefix's server, and what runs on it, and waits until it has gone.
end_wine() {
  "$wineserver" -k 2>/dev/null || true
  timeout 60 "$wineserver" -w 2>/dev/null || true
}

app=""
cleanup() {
  # Each step on its own: a process that has already ended must not keep the rest from running.
  if [[ -n "$app" ]]; then kill "$app" 2>/dev/null || true; fi
  end_wine
  stop_virtual_display
}
trap cleanup EXIT
end_wine  # what an interrupted run left
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  # Made once, before the clock of any step below runs: minutes on a loaded machine.
  echo "making the Wine prefix $WINEPREFIX"
  env -u DISPLAY "$wine" wineboot --init >/dev/null 2>&1 || fail "wineboot could not make the Wine prefix"
  end_wine
fi
start_virtual_display

"$wine" "$exe" &
app=$!
watched=$app
# Wine starts slowly on a loaded machine.
await 600 "window Form1" xdotool search --onlyvisible --name '^Form1$'
form=$(xdotool search --onlyvisible --name '^Form1$' | head -1)

geometry=$(xwininfo -id "$form")
width=$(awk '/Width:/ {print $2}' <<<"$geometry")
height=$(awk '/Height:/ {print $2}' <<<"$geometry")
[[ "$width" == 635 && "$height" == 446 ]] || fail "client area ${width}x${height}, not 635x446"
echo "window Form1, client area ${width}x${height}"

box_open() { xdotool search --onlyvisible --name '^combobench$'; }
box_closed() { ! box_open; }

# Waits for the result box of a run just started (the run is 1000 or 10000 passes, a minute or
# more on a loaded machine), checks it is centred, and closes it with Enter. Leaves in `run_ticks`
# the CPU time the run took, which tells the runs apart whatever the load.
run_ticks=0
close_result() {
  local name=$1 before=$2
  await 900 "message box after $name" box_open
  run_ticks=$(($(cpu_ticks "$app") - before))
  local box info x w
  box=$(box_open | head -1)
  info=$(xwininfo -id "$box")
  x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
  w=$(awk '/Width:/ {print $2}' <<<"$info")
  local centre=$((x + w / 2))
  ((centre > 620 && centre < 660)) || fail "$name: message box centred at x=$centre, not on the screen"
  xdotool key Return
  await 60 "closing of the message box after $name" box_closed
  echo "$name: message box shown centred (x=$centre) and closed; the run took $run_ticks CPU ticks"
}

# Centre of each button in client coordinates: (280, 224 / 280 / 336) + (75, 25) / 2.
press() {
  local name=$1 y=$2 before
  before=$(cpu_ticks "$app")
  xdotool mousemove --window "$form" 317 "$y" click 1
  close_result "$name" "$before"
}

# Enter at start: Button1 has the focus, as the first in tab order, and the focused button is the
# one Enter presses. The pointer over the window, away from the buttons, so that the display
# sends the key to the program.
xdotool mousemove --window "$form" 40 40
before=$(cpu_ticks "$app")
xdotool key Return
close_result "Enter at start" "$before"
press Button1 236
button1_ticks=$run_ticks
press Button2 292
button2_ticks=$run_ticks
# The box closed, the focus is back on Button2: Space runs its 10000 tuple passes again.
before=$(cpu_ticks "$app")
xdotool key space
close_result "Space after Button2's box" "$before"
((run_ticks * 2 > button2_ticks && run_ticks > 2 * button1_ticks)) ||
  fail "Space after Button2's box ran a run of $run_ticks CPU ticks, not Button2's ($button2_ticks; Button1's: $button1_ticks)"
echo "Space after Button2's box pressed Button2 again"
press Button3 348
button3_ticks=$run_ticks
# A button pressed by the mouse keeps the focus, and Enter presses it again: Button3's 10000 word
# passes, not Button1's 1000 mask passes.
before=$(cpu_ticks "$app")
xdotool mousemove --window "$form" 40 40 key Return
close_result "Enter after Button3's box" "$before"
((run_ticks * 2 > button3_ticks && run_ticks > 2 * button1_ticks)) ||
  fail "Enter after Button3's box ran a run of $run_ticks CPU ticks, not Button3's ($button3_ticks; Button1's: $button1_ticks)"
echo "Enter after Button3's box pressed Button3 again"
press Button1 236  # the window still answers

# Dialog-style keyboard navigation: pressing the mouse on Button1 and releasing it elsewhere gives
# Button1 the focus without a click; Tab then moves to Button2 and Space presses it. Which run
# came is told by its CPU time: Button2's 10000 tuple passes take several times Button1's 1000
# mask passes.
before=$(cpu_ticks "$app")
xdotool mousemove --window "$form" 317 236 mousedown 1 mousemove --window "$form" 40 40 mouseup 1
xdotool key Tab
xdotool key space
close_result "Tab and Space" "$before"
((run_ticks * 2 > button2_ticks && run_ticks > 2 * button1_ticks)) ||
  fail "Tab and Space ran a run of $run_ticks CPU ticks, not Button2's ($button2_ticks; Button1's: $button1_ticks)"
echo "Tab and Space pressed the next button, Button2"

xdotool mousemove --window "$form" 40 40 click 1
watched=""
xdotool key alt+F4
gone() { ! kill -0 "$app"; }
await 120 "end of the program after Alt+F4" gone
status=0
wait "$app" || status=$?
app=""
[[ $status == 0 ]] || fail "the program ended with status $status"
echo "closed with Alt+F4, exit status 0"
