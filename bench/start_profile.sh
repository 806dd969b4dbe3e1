#!/usr/bin/env bash
# Where the time before the window shows goes: the program started with a small Korean
# document under Xvfb (no window manager, no session bus, a warm shared HOME), runs
# times; prints the median of each step in milliseconds since exec (the program's own
# timestamps, PELRAVOLT_START_TRACE, given the time of the launch) and the dynamic
# linker's own time (one more run with LD_DEBUG=statistics).
#   bench/start_profile.sh build/texlive-pelravolt/PelRavolt [runs]
set -euo pipefail
program=$1
runs=${2:-9}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/run PELRAVOLT_MESSAGE_LOG=$work/boxes.log
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS
printf '\\documentclass{article}\n\\usepackage{kotex}\n\\begin{document}\n한글 문서입니다.\n\\end{document}\n' >"$work/doc.tex"
display=:$((300 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
export DISPLAY=$display QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

for run in $(seq "$runs"); do
  rm -rf "$XDG_RUNTIME_DIR"/* 
  PELRAVOLT_START_TRACE=$(date +%s%N) "$program" "$work/doc.tex" 2>"$work/trace.$run" &
  pid=$!
  for _ in $(seq 100); do grep -q "event loop" "$work/trace.$run" 2>/dev/null && break; sleep 0.05; done
  kill "$pid"; wait "$pid" 2>/dev/null || true
done

LD_DEBUG=statistics "$program" "$work/doc.tex" 2>"$work/loader" &
pid=$!
sleep 1
kill "$pid"; wait "$pid" 2>/dev/null || true
cat "$work"/trace.* "$work/loader" | awk '
  /start-trace/ { step = $3; for (i = 4; i <= NF; i++) step = step " " $i; t[step] = t[step] " " $2;
                  if (!(step in seen)) { seen[step] = 1; order[++n] = step } }
  /total startup time in dynamic loader/ { r = r " " $(NF - 1) }
  function median(list,   a, k, i, j, v) {
    k = split(list, a, " ")
    for (i = 2; i <= k; i++) { v = a[i]; j = i - 1; while (j > 0 && a[j] + 0 > v + 0) { a[j + 1] = a[j]; j-- } a[j + 1] = v }
    return a[int((k + 1) / 2)]
  }
  END {
    printf "%-42s %8s\n", "step (ms since exec, median)", "ms"
    for (i = 1; i <= n; i++) printf "%-42s %8.1f\n", order[i], median(t[order[i]])
    if (r != "") printf "%-42s %8s\n", "dynamic loader (cycles)", median(r)
  }'
