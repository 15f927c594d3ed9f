#!/usr/bin/env bash
# VANTRA_WAV records the speaker: vxdemo's music demo, run on the real
# console, leaves a WAV file (16-bit mono PCM) that is complete while the
# door still runs, holding the tune's square waves.
# Usage: bash console_wav.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/lib/common.sh"
le32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }

wav="$work/tones.wav"
tm new-session -d -s door -x 80 -y 25 \
  "cd '$src' && VANTRA_WAV='$wav' '$build/vxdemo' examples/door.cfg LOCAL; echo \$? >'$work/rc'; exec sleep 60"
wait_for 'Play ANSI Music' || fail "no menu"
for _ in 1 2 3 4 5 6 7; do tm send-keys -t door Down; done
tm send-keys -t door Enter
wait_for 'Ode to Joy' || fail "no music demo"
tm send-keys -t door Down Down Down Enter

# The file grows while the tune plays; the prompt comes when the tune has
# had its time (a pause of the door under load is no end of the tune), and
# then the file must have stopped growing.
wait_for 'Press \[ENTER\] to continue.' 120 || fail "the tune never ended"
last=-1
stopped() {
  local size
  size=$(stat -c %s "$wav" 2>/dev/null || echo 0)
  [[ $size -gt 44 && $size == "$last" ]] && return 0
  last=$size
  sleep 0.5
  return 1
}
eventually "$patience" stopped || fail "the WAV file is still growing after the tune"
[[ -s "$wav" ]] || fail "no WAV file was written"
size=$(stat -c %s "$wav")
[[ $(head -c 4 "$wav") == RIFF && $(dd if="$wav" bs=1 skip=8 count=8 2>/dev/null) == "WAVEfmt " ]] ||
  fail "not a WAV header"
[[ $(le32 "$wav" 4) == $((size - 8)) ]] || fail "RIFF size $(le32 "$wav" 4) for a file of $size bytes"
[[ $(le32 "$wav" 40) == $((size - 44)) ]] || fail "data size $(le32 "$wav" 40) for a file of $size bytes"
[[ $(le32 "$wav" 24) == 44100 ]] || fail "sample rate $(le32 "$wav" 24)"
seconds=$(( (size - 44) / 88200 ))
[[ $seconds -ge 2 ]] || fail "only $seconds s of sound recorded"
if command -v sox >/dev/null; then
  # Square waves at full scale of 8000/32768: the peak is about 0.244.
  peak=$(sox "$wav" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
  [[ $peak == 0.24* ]] || fail "peak amplitude $peak"
fi

door_pid=$(pgrep -P "$(tm display -p -t door '#{pane_pid}')" vxdemo) || fail "the door has gone"
kill -TERM "$door_pid"
wait_exit
[[ -s "$work/rc" ]] || fail "the door did not end"
echo "PASS: console_wav"
