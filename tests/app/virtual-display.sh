# What the scripts that drive the real program share; sourced, not run.

# The script's own standard error, which `await` silences for the command it polls: a check that
# fails from inside the poll is still told.
exec {fail_fd}>&2
fail() {
  echo "FAIL: $*" >&"$fail_fd"
  exit 1
}

# Polls until `command` succeeds, for at most `seconds`.
await() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || fail "no $what after ${seconds}s"
    sleep 0.2
  done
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
