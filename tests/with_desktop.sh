#!/usr/bin/env bash
# Runs a command on a desktop of its own: a private session bus, an X server (Xvfb)
# and a window manager (openbox), all ended afterwards.
set -euo pipefail
if [[ -z "${WITH_DESKTOP_INNER:-}" ]]; then
  export WITH_DESKTOP_INNER=1
  exec dbus-run-session -- "$0" "$@"
fi
cleanup() { kill $(jobs -p) 2>/dev/null || true; }
trap cleanup EXIT
display=:$((200 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
# Programs the bus starts (Evince's daemon) show their windows there too.
dbus-update-activation-environment DISPLAY
openbox >/dev/null 2>&1 &
sleep 0.5
export QT_QPA_PLATFORM=xcb
"$@"
