# What the scripts that drive the real program share; sourced, not run.

# The script's own standard error, which `await` silences for the command it polls: a check that
# fails from inside the poll is still told.
exec {fail_fd}>&2
fail() {
  echo "FAIL: $*" >&"$fail_fd"
  exit 1
}

# The process of the program being driven, once started: `await` fails at once when it has ended.
watched=""

# Polls until `command` succeeds, for at most `seconds`. The limits are those of a loaded machine
# (a run that takes 5 s alone took 30 s at a load of 13): they only bound a failure, and a
# program that ended is told at once.
await() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    if [[ -n "$watched" ]] && ! kill -0 "$watched" 2>/dev/null; then
      local status=0
      wait "$watched" || status=$?
      watched=""
      fail "the program ended (status $status) before the $what"
    fi
    ((SECONDS < deadline)) || fail "no $what after ${seconds}s"
    sleep 0.2
  done
}

# The CPU time process `pid` has used so far, in clock ticks.
cpu_ticks() {
  local stat fields
  stat=$(<"/proc/$1/stat")
  stat=${stat##*) }  # past the command name, which may hold spaces
  read -r -a fields <<<"$stat"
  echo $((fields[11] + fields[12]))  # utime and stime, fields 14 and 15 of the whole line
}

# Starts a private Xvfb display of 1280x800 and returns once it accepts connections, with
# DISPLAY set to it and `xvfb` to its process; stop_virtual_display ends it. The server picks its
# own free number and reports it when ready (-displayfd): a number chosen here from the lock files
# could meet a stale lock, or a server of an earlier run still shutting down, which answered a
# probe and then went away under the programs started next.
start_virtual_display() {
  local ready
  ready=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
  xvfb=$!
  local deadline=$((SECONDS + 10))
  until [[ $(wc -l <"$ready") -ge 1 ]]; do
    kill -0 "$xvfb" 2>/dev/null || fail "the virtual display did not start"
    ((SECONDS < deadline)) || fail "no virtual display after 10s"
    sleep 0.1
  done
  export DISPLAY=:$(head -n 1 "$ready")
  rm -f "$ready"
}

# Ends the virtual display and waits for it, so that nothing of it outlives the run.
stop_virtual_display() {
  [[ -n "${xvfb:-}" ]] || return 0
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
}
