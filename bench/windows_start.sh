#!/usr/bin/env bash
# The Windows program under Wine against the Linux program on the same machine:
# exec to the main window mapped (seen from the X server, xwatch), and a second start
# handing "b.tex -L12" to the running window (the whole second process, from exec to
# its exit). Runs interleaved on a private Xvfb, no window manager. The Windows side is
# the shipped folder (build-windows/package/texlive-pelravolt, made by tools/windows),
# run by Wine with its server kept up, so Wine's start of each process is in the figure
# and the server's own start is not.
#   bench/windows_start.sh BUILD_DIR WINDOWS_BUILD_DIR [runs]
set -euo pipefail
build=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
runs=${3:-7}
linux_program="$build/texlive-pelravolt/PelRavolt"
windows_program="$windows/package/texlive-pelravolt/PelRavolt.exe"
xwatch="$build/bench/xwatch"
[[ -x "$windows_program" ]] || { echo "no $windows_program (run tools/windows)"; exit 1; }
work=$(mktemp -d)
display=:$((400 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export WINEPREFIX=${PELRAVOLT_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pelravolt-windows}/wine
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"; kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
unset DBUS_SESSION_BUS_ADDRESS WINEPATH QT_PLUGIN_PATH QT_QPA_PLATFORM
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_STATE_HOME=$work/home/state
export XDG_CACHE_HOME=$work/home/cache XDG_RUNTIME_DIR=$work/run PELRAVOLT_MESSAGE_LOG=$work/boxes.log
export OSTREL_BIN=$work # the settings file of both: $work/Ravolt.ini
mkdir -p "$HOME" && mkdir -p -m 700 "$XDG_RUNTIME_DIR"
printf '\\documentclass{article}\n\\begin{document}\n한글 문서입니다. 짧은 글.\n\\end{document}\n' >"$work/a.tex"
seq 1 40 | sed 's/^/line /' >"$work/b.tex"
cd "$work"
wineserver -p 2>/dev/null || true
wine cmd /c exit 2>/dev/null || true

now() { date +%s%N; }
mapped() { # command... → ms to the main window
  "$xwatch" -m 'PelRavolt' -T 60 -H 0.3 -q 300 -- "$@" 2>/dev/null | awk -F= '$1 == "main_map_ms" { print $2 }'
}
handoff() { # command... → ms of a second start, a first one running
  "$@" a.tex >/dev/null 2>&1 &
  local first=$!
  until xdotool search --onlyvisible --name 'PelRavolt for Corvex' >/dev/null 2>&1; do sleep 0.05; done
  local start
  start=$(now)
  "$@" b.tex -L12 >/dev/null 2>&1
  echo $((($(now) - start) / 1000000))
  kill "$first" 2>/dev/null
  wine taskkill /f /im PelRavolt.exe >/dev/null 2>&1 || true
  wait "$first" 2>/dev/null || true
  while xdotool search --name 'PelRavolt for Corvex' >/dev/null 2>&1; do sleep 0.05; done
}
stats() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "%7.0f ms (%.0f-%.0f)", v[int((NR + 1) / 2)], v[1], v[NR] }'; }

linux_map=() wine_map=() linux_hand=() wine_hand=()
mapped "$linux_program" a.tex >/dev/null # warm-up
mapped wine "$windows_program" a.tex >/dev/null
for _ in $(seq "$runs"); do
  linux_map+=("$(mapped "$linux_program" a.tex)")
  wine_map+=("$(mapped wine "$windows_program" a.tex)")
  linux_hand+=("$(handoff "$linux_program")")
  wine_hand+=("$(handoff wine "$windows_program")")
done
printf '%-22s %-24s %s\n' "" "Linux (median, range)" "Windows under Wine"
printf '%-22s %-24s %s\n' "start to window" "$(stats "${linux_map[@]}")" "$(stats "${wine_map[@]}")"
printf '%-22s %-24s %s\n' "second start hands off" "$(stats "${linux_hand[@]}")" "$(stats "${wine_hand[@]}")"
