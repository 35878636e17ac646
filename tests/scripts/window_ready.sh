# shellcheck shell=bash
# Sourced by the scripts that open the window. window_stays_open MARK LOG COMMAND... runs the
# command (which must pass VELLORAN_READY_FILE=MARK to velloran) in the background, waits until
# the window says it is shown by creating MARK, checks that it is still open, then closes it.
# Returns 0 when the window opened and stayed open; otherwise says why on standard output.
window_stays_open() {
  local mark="$1" log="$2"
  shift 2
  rm -f "$mark"
  "$@" >"$log" 2>&1 &
  local pid=$! waited=0
  # Up to two minutes on a busy machine; a window that fails ends the program sooner.
  while [ ! -e "$mark" ] && kill -0 "$pid" 2>/dev/null && [ "$waited" -lt 1200 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  if [ ! -e "$mark" ]; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid"
    echo "the window was never shown (exit $?):"
    cat "$log"
    return 1
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "the window did not stay open (exit $?):"
    cat "$log"
    return 1
  fi
  kill -TERM "$pid"
  wait "$pid"
  return 0
}
