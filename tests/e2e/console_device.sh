#!/usr/bin/env bash
# The sound device from a real vxdemo on the real console: the door starts
# vxsound (beside it in the build) at the music demo's first tone, the
# helper plays through the sound library into a device (ALSA's file plugin,
# configured in the door's $HOME), and the door itself maps no shared
# library at all. Skipped where the machine has no sound library.
# Usage: bash console_device.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/lib/common.sh"
[[ -e /usr/lib/x86_64-linux-gnu/libasound.so.2 || -e /usr/lib/libasound.so.2 ]] ||
  ldconfig -p 2>/dev/null | grep -q 'libasound.so.2 ' || { echo "skip: no libasound.so.2"; exit 0; }

raw="$work/played.raw"
mkdir "$work/home"
cat >"$work/home/.asoundrc" <<CONF
pcm.!default { type file slave.pcm "null" file "$raw" format "raw" }
CONF
tm new-session -d -s door -x 80 -y 25 \
  "cd '$src' && HOME='$work/home' '$build/vxdemo' examples/door.cfg LOCAL; echo \$? >'$work/rc'; exec sleep 60"
wait_for 'Play ANSI Music' || fail "no menu"
door_pid=$(pgrep -P "$(tm display -p -t door '#{pane_pid}')" vxdemo) || fail "no door"
pgrep -P "$door_pid" vxsound >/dev/null && fail "the helper runs before any tone"
sleep 0.3
for _ in 1 2 3 4 5 6 7; do tm send-keys -t door Down; done
tm send-keys -t door Enter
wait_for 'Ode to Joy' || fail "no music demo"
tm send-keys -t door Down Down Down Enter

# The device's file grows while the tune plays (the file plugin is not
# paced by a clock, so it may be written at once).
played() { [[ $(stat -c %s "$raw" 2>/dev/null || echo 0) -gt 88200 ]]; }
eventually "$patience" played || true
size=$(stat -c %s "$raw" 2>/dev/null || echo 0)
[[ $size -gt 88200 ]] || fail "only $size bytes reached the device"
helper_pid=$(pgrep -P "$door_pid" vxsound) || fail "no vxsound beside the door"
grep -q '\.so' "/proc/$door_pid/maps" && fail "the door maps a shared library: $(grep -o '/[^ ]*\.so[^ ]*' "/proc/$door_pid/maps" | sort -u | tr '\n' ' ')"
# Square waves of amplitude 8000: every sample is 8000, -8000 or 0.
odd=$(od -An -v -td2 -w2 "$raw" | awk '$1 != 8000 && $1 != -8000 && $1 != 0' | head -1)
[[ -z $odd ]] || fail "a sample $odd is no square wave's"

kill -TERM "$door_pid"
wait_exit
[[ -s "$work/rc" ]] || fail "the door did not end"
helper_gone() { ! kill -0 "$helper_pid" 2>/dev/null; }
eventually "$patience" helper_gone || fail "the helper outlived the door"
echo "PASS: console_device"
