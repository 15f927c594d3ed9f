# Shared start of the end-to-end scripts in tests/e2e/ (CMake runs each as
# "bash SCRIPT BUILD_DIR SOURCE_DIR"). Sourced, with the script's own
# arguments, as the script's first step:
#   source "$(dirname "$0")/lib/common.sh"
# It gives: $build and $src (absolute), the scratch folder $work, tm (tmux
# on a server of the script's own) and its teardown on exit, and helpers to
# look at and wait on a pane. Without tmux the test is skipped.
# A script may set panes=(...) for the panes a failure shows (door by
# default) and define on_cleanup (run after the tmux server is gone, before
# $work is removed) and on_fail (run after the panes are shown).
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)

# need TOOL...: skips the test (status 0) unless every TOOL is installed.
need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "skip: $tool is not installed"; exit 0; }
  done
}
need tmux

work=$(mktemp -d)
# Each script has tmux servers of its own, one at a time: tm_stop moves on
# to a new socket name, so a session started after it never reaches the
# server that is still shutting down ("server exited unexpectedly" on a
# loaded machine). The first session of each server is a keeper that lives
# as long as this script: killing the last session of a test never ends the
# server under the next new-session. -f /dev/null: no user configuration.
tmux_base="vantra-$(basename "$0" .sh)-$$"
tmux_generation=0
tmux_server="$tmux_base-0"
tmux_kept=""
tm() {
  if [[ $1 == new-session && $tmux_kept != "$tmux_server" ]]; then
    tmux -L "$tmux_server" -f /dev/null new-session -d -s keeper "tail --pid=$$ -f /dev/null"
    tmux_kept=$tmux_server
  fi
  tmux -L "$tmux_server" -f /dev/null "$@"
}
# tm_kill: ends the current server and removes its socket.
tm_kill() {
  local path
  path=$(tm display -p '#{socket_path}' 2>/dev/null) || path=""
  tm kill-server 2>/dev/null || true
  [[ -n $path && $path == */"$tmux_server" ]] && rm -f "$path"
  return 0
}
# tm_stop: ends the script's tmux server; the next session starts a fresh
# server on a socket of its own.
tm_stop() {
  tm_kill
  tmux_generation=$((tmux_generation + 1))
  tmux_server="$tmux_base-$tmux_generation"
}
cleanup() {
  tm_kill
  if declare -F on_cleanup >/dev/null; then on_cleanup; fi
  rm -rf "$work"
}
trap cleanup EXIT

# eventually SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds
# or SECONDS (whole seconds of the clock, not a count of tries: a loaded
# machine makes each try slower) have passed.
eventually() {
  local end=$(( $(date +%s) + $1 ))
  shift
  until "$@"; do
    (( $(date +%s) < end )) || return 1
    sleep 0.1
  done
}
# How long a wait for the door waits by default. Generous: a machine with
# a load of 60 takes seconds for what takes milliseconds alone; a wait ends
# as soon as its condition holds.
patience=30

panes=(door)
# screen [PANE]: the text of the pane (door by default).
screen() { tm capture-pane -p -t "${1:-door}" 2>/dev/null; }
fail() {
  echo "FAIL: $*"
  local pane
  for pane in "${panes[@]}"; do
    echo "--- $pane:"
    screen "$pane" || true
  done
  if declare -F on_fail >/dev/null; then on_fail; fi
  exit 1
}

shows() { screen "$1" | grep -q -- "$2"; }
shows_not() { ! shows "$@"; }
row_shows() { screen "$1" | sed -n "${2}p" | grep -q -- "$3"; }
flag_is() { [[ $(tm display -p -t "$1" "$2" 2>/dev/null) == "$3" ]]; }

# wait_in PANE PATTERN [SECONDS]: waits up to SECONDS ($patience by
# default) for the pane's text to match the grep PATTERN.
wait_in() { eventually "${3:-$patience}" shows "$1" "$2"; }
# wait_for PATTERN [SECONDS]: wait_in on the door's pane.
wait_for() { wait_in door "$@"; }
# wait_gone PANE PATTERN [SECONDS]: waits until the pane's text no longer
# matches PATTERN.
wait_gone() { eventually "${3:-$patience}" shows_not "$1" "$2"; }
# wait_row PANE ROW PATTERN [SECONDS]: waits until row ROW matches.
wait_row() { eventually "${4:-$patience}" row_shows "$1" "$2" "$3"; }
# wait_flag PANE FORMAT VALUE [SECONDS]: waits until tmux's FORMAT for the
# pane (e.g. '#{alternate_on}') is VALUE: what the program wrote last may
# still be on its way through the pty to tmux when the program has ended.
wait_flag() { eventually "${4:-$patience}" flag_is "$1" "$2" "$3"; }
# wait_still PANE [SECONDS]: waits until the pane (with its colours) has
# not changed for a second: the screen is drawn whole.
wait_still() {
  local end=$(( $(date +%s) + ${2:-$patience} )) last="" now
  last=$(tm capture-pane -p -e -t "$1" 2>/dev/null)
  while (( $(date +%s) < end )); do
    sleep 1
    now=$(tm capture-pane -p -e -t "$1" 2>/dev/null)
    [[ $now == "$last" ]] && return 0
    last=$now
  done
  return 1
}

files_ready() {
  local file
  for file in "$@"; do [[ -s "$file" ]] || return 1; done
}
# wait_exit [FILE...]: waits up to $patience seconds for the door's exit
# status in $work/rc and for every FILE to be non-empty; the caller checks
# the files.
wait_exit() { eventually "$patience" files_ready "$work/rc" "$@" || true; }

# listening PORT: something listens on PORT of the loopback (or of every
# address).
listening() { grep -qi ":$(printf '%04X' "$1") 00000000:0000 0A" /proc/net/tcp; }
# A TCP port on the loopback that is free right now.
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' \
    2>/dev/null || echo $((20000 + RANDOM % 20000))
}
# Copies the example configuration and drop files (and the built art) into
# $work with DOOR.SYS saying remote COM1, so the repository's stay as they are.
remote_examples() {
  cp -r "$src/examples" "$work/examples"
  cp "$build"/GENINFO.* "$work/" 2>/dev/null || true
  sed -i '1s/^COM0:/COM1:/' "$work/examples/DOOR.SYS"
}
