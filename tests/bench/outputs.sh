#!/usr/bin/env bash
# What the suite's output files do beside the paths and signals users give them, on the real
# program with short filtered runs: outputs.sh CASE PROGRAM FOLDER. Exits 77 (skipped) only
# where the case cannot be set up here, saying why.
set -uo pipefail
case_name=$1 program=$2 out=$3
rm -rf "$out" && mkdir -p "$out" && cd "$out" || exit 1
# Job control: a background run gets the default SIGINT, not the ignore of a script's jobs.
set -m

short=(--benchmark_min_time=0.001 --benchmark_repetitions=1 --benchmark_filter=^memset/6645408)
# Long enough (about a second) for a signal to reach the run while it times.
long=(--benchmark_min_time=0.1 --benchmark_repetitions=10 --benchmark_filter=^memset/6645408)

fail() {
  echo "$case_name: $*" >&2
  exit 1
}
# The temporary files beside `folder`'s results.
partial() { compgen -G "${1:-.}/*.partial-*"; }
# Waits until a run has opened its temporary file.
await_partial() {
  for _ in $(seq 200); do
    partial "$@" >/dev/null && return 0
    sleep 0.05
  done
  fail "no temporary file appeared"
}
is_results() { grep -q '"benchmarks"' "$1" || fail "$1 holds no results: $(head -c 200 "$1")"; }

case $case_name in
fifo)
  # The reader gets the results; the FIFO stays a FIFO.
  mkfifo results
  timeout 60 cat results >got &
  reader=$!
  "$program" "${short[@]}" --benchmark_out=results >/dev/null 2>errors || fail "status $?: $(cat errors)"
  wait $reader || fail "the reader got no end: $?"
  [[ -p results ]] || fail "the FIFO was replaced"
  is_results got
  ;;
pipe)
  # The shell's >(...) names a pipe as /dev/fd/63.
  "$program" "${short[@]}" --benchmark_out=>(cat >got) >/dev/null 2>errors ||
    fail "status $?: $(cat errors)"
  for _ in $(seq 100); do [[ -s got ]] && break; sleep 0.05; done
  is_results got
  ;;
symlink)
  # The link stays a link; its target, in another folder, gets the results, and the temporary
  # file is made beside the target.
  mkdir kept && echo "earlier run" >kept/target.json && ln -s kept/target.json link.json
  "$program" "${short[@]}" --benchmark_out=link.json >/dev/null 2>errors || fail "status $?: $(cat errors)"
  [[ -L link.json ]] || fail "the link was replaced"
  [[ $(readlink link.json) == kept/target.json ]] || fail "the link was changed"
  is_results kept/target.json
  [[ -z $(partial kept) && -z $(partial) ]] || fail "left $(partial kept) $(partial)"
  ;;
nohup)
  # nohup ignores SIGHUP so that the run outlives its terminal: the results must still come.
  nohup "$program" "${long[@]}" --benchmark_out=r.json >/dev/null 2>errors &
  run=$!
  await_partial
  kill -HUP $run
  wait $run
  status=$?
  [[ $status == 0 ]] || fail "status $status after SIGHUP under nohup: $(cat errors)"
  is_results r.json
  ;;
signals)
  # Every end the process can see removes its temporary file and leaves an earlier file as it
  # was: a signal from kill, and SIGPIPE from a reader that stops reading.
  for signal in INT TERM HUP USR1 PIPE ALRM; do
    echo "earlier run" >r.json
    "$program" "${long[@]}" --benchmark_out=r.json >/dev/null 2>errors &
    run=$!
    await_partial
    kill -$signal $run
    wait $run
    status=$?
    [[ $status == $((128 + $(kill -l $signal))) ]] || fail "SIG$signal: status $status: $(cat errors)"
    [[ -z $(partial) ]] || fail "SIG$signal left $(partial)"
    [[ $(cat r.json) == "earlier run" ]] || fail "SIG$signal changed r.json"
  done
  # Two benchmarks in turn: the table's first rows end head, the next ones meet the closed pipe.
  # (The summary display writes only at the end: the table streams.)
  "$program" --benchmark_min_time=0.05 --benchmark_repetitions=10 --benchmark_filter=^memset/ \
    --benchmark_enable_random_interleaving=false --benchmark_out=r.json --combobench_display=table \
    2>errors | head -c 1 >/dev/null
  status=${PIPESTATUS[0]}
  [[ $status == 141 ]] || fail "| head: status $status, not SIGPIPE's: $(cat errors)"
  [[ -z $(partial) ]] || fail "| head left $(partial)"
  [[ $(cat r.json) == "earlier run" ]] || fail "| head changed r.json"
  ;;
ctrl-c)
  # The Windows build under Wine (EMULATOR), which hands SIGINT to the program's console handlers
  # as Ctrl+C: the run ends with STATUS_CONTROL_C_EXIT (0xC000013A, its low byte as Wine's exit
  # status), its temporary file goes, and an earlier file stays as it was.
  [[ -n ${EMULATOR:-} ]] || { echo "skipped: no emulator runs the Windows program here"; exit 77; }
  echo "earlier run" >r.json
  "$EMULATOR" "$program" "${long[@]}" --benchmark_out=r.json >output 2>errors &
  run=$!
  await_partial
  kill -INT $run
  wait $run
  status=$?
  [[ -z $(partial) ]] || fail "Ctrl+C left $(partial)"
  [[ $(cat r.json) == "earlier run" ]] || fail "Ctrl+C changed r.json (status $status)"
  ((status == 0x3a)) || fail "Ctrl+C ended the run with status $status, not STATUS_CONTROL_C_EXIT"
  ! grep -q memset/ output || fail "the run went on to report after Ctrl+C: $(cat output)"
  ;;
names)
  # Names beyond ASCII, on Windows beyond the system's code page too, are the files written and
  # the names told; Wine reads them from a UTF-8 locale, as a user's terminal gives them.
  results=结果-résumé.json summary=摘要.md
  LC_ALL=C.UTF-8 ${EMULATOR:+"$EMULATOR"} "$program" "${short[@]}" --benchmark_out="$results" \
    --combobench_summary_out="$summary" >/dev/null 2>errors || fail "status $?: $(cat errors)"
  is_results "$results"
  grep -q memset "$summary" || fail "$summary holds no summary: $(head -c 200 "$summary")"
  LC_ALL=C.UTF-8 ${EMULATOR:+"$EMULATOR"} "$program" "${short[@]}" --benchmark_out=无此目录/r.json \
    >/dev/null 2>errors
  status=$?
  [[ $status == 1 ]] && grep -q "cannot write the results to 无此目录/r.json: " errors ||
    fail "a missing folder: status $status: $(cat errors)"
  [[ -z $(partial) ]] || fail "left $(partial)"
  ;;
killed)
  # SIGKILL cannot be seen: its temporary file stays, and a later run must not mind it, even one
  # with the same process id: in a PID namespace of its own the run is process 1.
  unshare --pid --fork true 2>/dev/null || { echo "skipped: no PID namespace here"; exit 77; }
  "$program" "${long[@]}" --benchmark_out=r.json >/dev/null 2>&1 &
  run=$!
  await_partial
  kill -KILL $run
  wait $run
  echo '{"half": ' >r.json.partial-1
  left=$(partial)
  unshare --pid --fork "$program" "${short[@]}" --benchmark_out=r.json >/dev/null 2>errors ||
    fail "status $?: $(cat errors)"
  is_results r.json
  [[ $(partial) == "$left" ]] || fail "expected $left left as they were, found $(partial)"
  ;;
unprivileged)
  # As a user who may not write /dev or a read-only file (CI runs as root, who may). The
  # program is copied where that user can run it.
  user=nobody
  id -u $user >/dev/null 2>&1 || { echo "skipped: no user '$user' here"; exit 77; }
  command -v setpriv >/dev/null || { echo "skipped: no setpriv here"; exit 77; }
  as_user=(setpriv --reuid="$(id -u $user)" --regid="$(id -g $user)" --clear-groups)
  home=$(mktemp -d /tmp/combobench-outputs.XXXXXX) || exit 1
  trap 'rm -rf "$home"' EXIT
  cp "$program" "$home/program" && chmod 755 "$home" && chown -R $user "$home" || exit 1
  "${as_user[@]}" "$home/program" --help >/dev/null 2>&1 ||
    { echo "skipped: $user cannot run the program here"; exit 77; }
  cd "$home" || exit 1
  "${as_user[@]}" sh -c 'echo kept >read-only.json && chmod 444 read-only.json'
  if "${as_user[@]}" test -w /dev; then echo "skipped: $user may write /dev"; exit 77; fi

  "${as_user[@]}" ./program "${short[@]}" --benchmark_out=/dev/null --combobench_summary_out=/dev/null \
    >/dev/null 2>errors || fail "/dev/null: status $?: $(cat errors)"
  [[ -c /dev/null ]] || fail "/dev/null is no longer a device"
  for flag in --benchmark_out=read-only.json --combobench_summary_out=read-only.json \
    --combobench_summary_out=/dev/full; do
    "${as_user[@]}" ./program "${short[@]}" "$flag" >output 2>errors
    status=$?
    [[ $status == 1 ]] && grep -Eq "^combobench-bench: cannot write the (results|summary) to [^ ]+: (Permission denied|No space left on device)\.$" errors ||
      fail "$flag: status $status: $(cat errors)"
    ! grep -q memset/ output || fail "$flag: measured before refusing"
  done
  [[ $(cat read-only.json) == kept && $(stat -c %a read-only.json) == 444 ]] ||
    fail "read-only.json was replaced"
  # In a sticky folder, as /tmp is, another user's file this user may write but not replace:
  # refused before the run, not after it.
  mkdir -m 1777 sticky && echo kept >sticky/theirs.json && chmod 666 sticky/theirs.json
  "${as_user[@]}" ./program "${short[@]}" --benchmark_out=sticky/theirs.json >output 2>errors
  status=$?
  [[ $status == 1 ]] && grep -q "^combobench-bench: cannot write the results to sticky/theirs.json: Operation not permitted\.$" errors ||
    fail "another user's file in a sticky folder: status $status: $(cat errors)"
  ! grep -q memset/ output || fail "another user's file in a sticky folder: measured before refusing"
  [[ $(cat sticky/theirs.json) == kept && -z $(partial sticky) ]] ||
    fail "another user's file in a sticky folder was changed or left $(partial sticky)"
  [[ -z $(partial) ]] || fail "left $(partial)"
  [[ -c /dev/full ]] || fail "/dev/full is no longer a device"
  ;;
*)
  fail "no such case"
  ;;
esac
echo "$case_name: passed"
