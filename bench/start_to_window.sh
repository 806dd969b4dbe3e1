#!/usr/bin/env bash
# Exec to the main window mapped, seen from the X server (xwatch): PelRavolt against the
# floor of the toolkit (bench/bare_window.cpp: a bare Qt window with QScintilla, a lexer
# and the same file), interleaved, for an empty file, a small Korean document and the
# 5 MB text. A private Xvfb, no window manager, no session bus, a warm HOME shared by
# the runs (the first run of each program is not counted).
#   bench/start_to_window.sh BUILD_DIR [runs]
# Prints the median and range of each, and the ratio of the medians.
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-9}
program="$build/texlive-pelravolt/PelRavolt"
bare="$build/bench/bare_window"
xwatch="$build/bench/xwatch"
work=$(mktemp -d)
display=:$((300 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'rm -rf "$work"; kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display QT_QPA_PLATFORM=xcb
unset DBUS_SESSION_BUS_ADDRESS
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_STATE_HOME=$work/home/state
export XDG_CACHE_HOME=$work/home/cache XDG_RUNTIME_DIR=$work/run PELRAVOLT_MESSAGE_LOG=$work/boxes.log
mkdir -p "$HOME" && mkdir -p -m 700 "$XDG_RUNTIME_DIR"
: >"$work/empty.tex"
printf '\\documentclass{article}\n\\usepackage{kotex}\n\\begin{document}\n\\section{서론}\n한글 문서입니다. 짧은 글.\n\\end{document}\n' >"$work/small.tex"
"$build/bench/bench_data" "$work/5MB.tex" $((5 * 1024 * 1024)) 100000

mapped() { # title regex, command...
  local title=$1
  shift
  rm -rf "${XDG_RUNTIME_DIR:?}"/*
  "$xwatch" -m "$title" -T 20 -H 0.3 -q 300 -- "$@" 2>/dev/null | awk -F= '$1 == "main_map_ms" { print $2 }'
}
stats() { # values...
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "%7.1f ms (%.1f-%.1f)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-8s %-28s %-28s %s\n' file "PelRavolt (median, range)" "bare QScintilla" ratio
for file in empty small 5MB; do
  ours=() floor=()
  mapped 'PelRavolt' "$program" "$work/$file.tex" >/dev/null # warm-up
  mapped 'Bare QScintilla' "$bare" "$work/$file.tex" >/dev/null
  for _ in $(seq "$runs"); do
    ours+=("$(mapped 'PelRavolt' "$program" "$work/$file.tex")")
    floor+=("$(mapped 'Bare QScintilla' "$bare" "$work/$file.tex")")
  done
  printf '%-8s %-28s %-28s %.2f\n' "$file" "$(stats "${ours[@]}")" "$(stats "${floor[@]}")" \
    "$(awk -v a="$(median "${ours[@]}")" -v b="$(median "${floor[@]}")" 'BEGIN { print a / b }')"
done
