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
tmux_server="vantra-$(basename "$0" .sh)-$$"
tm() { tmux -L "$tmux_server" "$@"; }
# tm_stop: ends the script's tmux server and waits until it is gone, so a
# new session right after it starts a new server instead of reaching the
# one still shutting down ("server exited unexpectedly" on a loaded machine).
tm_stop() {
  tm kill-server 2>/dev/null || true
  for _ in $(seq 50); do
    tm has-session 2>/dev/null || return 0
    sleep 0.1
  done
}
cleanup() {
  tm kill-server 2>/dev/null || true
  if declare -F on_cleanup >/dev/null; then on_cleanup; fi
  rm -rf "$work"
}
trap cleanup EXIT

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

# wait_in PANE PATTERN [SECONDS]: waits up to SECONDS (10 by default) for
# the pane's text to match the grep PATTERN.
wait_in() {
  local tries=$(( ${3:-10} * 10 ))
  for _ in $(seq "$tries"); do
    screen "$1" | grep -q -- "$2" && return 0
    sleep 0.1
  done
  return 1
}
# wait_for PATTERN [SECONDS]: wait_in on the door's pane.
wait_for() { wait_in door "$@"; }

# wait_exit [FILE...]: waits up to 10 s for the door's exit status in
# $work/rc and for every FILE to be non-empty; the caller checks the files.
wait_exit() {
  local file ready
  for _ in $(seq 100); do
    ready=1
    for file in "$work/rc" "$@"; do [[ -s "$file" ]] || ready=0; done
    [[ $ready == 1 ]] && return 0
    sleep 0.1
  done
  return 0
}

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
