# What the scripts that drive the real program share; sourced, not run.

fail() {
  echo "FAIL: $*" >&2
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

# Starts a private Xvfb display of 1280x800 on the first free number from `first`, sets DISPLAY
# to it and `xvfb` to its process; the caller stops it.
start_virtual_display() {
  local number=$1
  while [[ -e /tmp/.X${number}-lock ]]; do number=$((number + 1)); done
  export DISPLAY=:${number}
  Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
}
