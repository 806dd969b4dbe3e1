#!/usr/bin/env bash
# The window dropped 30 pixels from the work area's left edge ends at the edge, under
# a real X server (Xvfb) and window manager (openbox), dragged by its title bar.
set -euo pipefail
program=$1
work=$(mktemp -d)
cleanup() { kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
sleep 1

# A viewer-mode copy keeps its designed place (272, 169) and size.
mkdir -p "$work/bin" "$work/run"
chmod 700 "$work/run"
cp "$program" "$work/bin/TextViewer"
XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" PELRAVOLT_MESSAGE_LOG="$work/boxes.log" \
  QT_QPA_PLATFORM=xcb "$work/bin/TextViewer" >/dev/null 2>&1 &
for _ in $(seq 50); do
  window=$(xdotool search --name "Text viewer for Ravolt" 2>/dev/null | head -1 || true)
  [[ -n "$window" ]] && break
  sleep 0.1
done
[[ -n "$window" ]] || { echo "no window"; exit 1; }
sleep 0.5

x_of() { xwininfo -id "$window" | awk '/Absolute upper-left X/ {print $4}'; }
y_of() { xwininfo -id "$window" | awk '/Absolute upper-left Y/ {print $4}'; }
x0=$(x_of)
y0=$(y_of)
# Grab the title bar 10 pixels above the client area and drag the frame's left edge
# to 30 pixels from the screen's left edge.
grab_x=$((x0 + 200))
grab_y=$((y0 - 10))
xdotool mousemove --sync "$grab_x" "$grab_y"
xdotool mousedown 1
sleep 0.3
target=$((grab_x - x0 + 30))
for x in $(seq "$grab_x" -40 "$target") "$target"; do
  xdotool mousemove --sync "$x" "$((grab_y + 12))"
  sleep 0.05
done
sleep 0.3
xdotool mouseup 1
sleep 1
x1=$(x_of)
echo "client left: before $x0, after drop $x1"
if ((x1 > 5)); then
  echo "FAIL: the window did not snap to the left edge"
  exit 1
fi
echo "1 passed, 0 failed"
