#!/usr/bin/env bash
# The split-screen chat on the real console: F10 over the menu opens the
# chat frame, what the sysop types shows in the sysop's window (rows 13 to
# 22), ESC closes the chat and the menu screen comes back exactly as it was.
# Usage: bash chat_local.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/lib/common.sh"
top() { tm capture-pane -p -e -t door | sed -n '1,23p'; }

tm new-session -d -s door -x 80 -y 25 \
  "cd '$src' && '$build/vxdemo' examples/door.cfg LOCAL; echo \$? >'$work/rc'; exec sleep 60"
wait_for 'Exit VX Demo' || fail "the menu never appeared"
wait_still door || fail "the menu screen never came to rest"
top >"$work/before"

tm send-keys -t door F10
wait_for 'Clear Window' || fail "F10 opened no chat"
wait_row door 1 'Mara Quill' || fail "the caller's label is not on row 1"
wait_row door 12 'The Harbour BBS' || fail "the BBS label is not on row 12"
wait_row door 23 '\^G-Beep \^C-Clear Window' || fail "the key help is not on row 23"

tm send-keys -t door -l 'hello caller'
wait_for 'hello caller' || fail "the sysop's typing does not show"
wait_row door 13 '^hello caller' || fail "the sysop's text is not at row 13, column 1"
tm send-keys -t door Enter
tm send-keys -t door -l 'second line'
wait_for 'second line' || fail "the second line does not show"
wait_row door 14 '^second line' || fail "CR did not move the sysop to row 14"

tm send-keys -t door Escape
wait_for 'Exit VX Demo' || fail "ESC did not give the menu back"
# The redraw may still be on its way: the same screen must come within the
# wait, and the last one seen is what a failure shows.
as_before() { top >"$work/after" && cmp -s "$work/before" "$work/after"; }
eventually "$patience" as_before || {
  diff "$work/before" "$work/after" | head -20
  fail "the menu screen did not come back as it was"
}

tm send-keys -t door Escape
wait_exit
[[ -s "$work/rc" && $(cat "$work/rc") == 0 ]] || fail "ESC in the menu did not end the door"
echo "ok"
