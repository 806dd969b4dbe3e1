#!/usr/bin/env bash
# Whole-process timings of the program, in the benchmark's CSV form
# (name,iterations,real_time,cpu_time,time_unit), one row per run:
#   startup_to_window/empty     start to a window that answers (a second start's hand-off returns)
#   startup_to_window/5MB       the same with a 5 MB Korean file on the command line
#   handoff_to_file_shown       a second start with a file, until the first window has opened it
#   second_start/small_file     a bare second start with a small file, from exec to its exit
#   second_starts_1000          1,000 second starts at once, one small file each, until all ended
set -euo pipefail
program=$1
runs=${2:-5}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state PELRAVOLT_MESSAGE_LOG=$work/boxes.log
export XDG_RUNTIME_DIR=$work/run
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
now() { date +%s%N; }
ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b - a) / 1e6 }'; }

# A 5 MB text of Korean and ASCII lines.
python3 - "$work/large.tex" 2>/dev/null <<'PY' || awk 'BEGIN { for (i = 0; i < 100000; i++) printf "\\section{장 %d} 한글과 English가 섞인 문장입니다. The quick brown fox %d\n", i, i }' >"$work/large.tex"
import sys
with open(sys.argv[1], "w", encoding="utf-8") as f:
    for i in range(100000):
        f.write("\\section{장 %d} 한글과 English가 섞인 문장입니다. The quick brown fox %d\n" % (i, i))
PY
cp "$work/large.tex" "$work/other.tex"

# Waits until a first instance listens (its window socket appears).
listening() {
  for _ in $(seq 1000); do
    compgen -G "$XDG_RUNTIME_DIR/pelravolt-window-*" >/dev/null && return 0
    sleep 0.01
  done
  return 1
}

startup() { # name, arguments of the first start...
  local name=$1
  shift
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(now)
    "$program" "$@" 2>/dev/null &
    local first=$!
    listening
    # A second start returns once the first window served it: shown and answering.
    "$program" 2>/dev/null
    t1=$(now)
    echo "$name,1,$(ms "$t0" "$t1"),0,ms"
    kill "$first"
    wait "$first" 2>/dev/null || true
    rm -f "$XDG_RUNTIME_DIR"/pelravolt-window-*
  done
}

startup startup_to_window/empty
startup startup_to_window/5MB "$work/large.tex"

"$program" 2>/dev/null &
first=$!
listening
"$program" 2>/dev/null # ready
for i in $(seq "$runs"); do
  file=$work/large.tex
  ((i % 2)) && file=$work/other.tex
  t0=$(now)
  "$program" "$file" 2>/dev/null
  t1=$(now)
  echo "handoff_to_file_shown/5MB,1,$(ms "$t0" "$t1"),0,ms"
done

# A bare second start with a small file, from exec to its exit (the first window
# opens the same small file each time).
printf 'small\n' >"$work/small.tex"
for _ in $(seq "$runs"); do
  t0=$(now)
  "$program" "$work/small.tex" 2>/dev/null
  t1=$(now)
  echo "second_start/small_file,1,$(ms "$t0" "$t1"),0,ms"
done

# 1,000 second starts at once, as a file manager starts them for 1,000 files; every
# one must have been delivered when they have all ended (the count is checked).
mkdir -p "$work/many"
for i in $(seq 1000); do printf 'x\n' >"$work/many/f$i.tex"; done
for _ in $(seq "$runs"); do
  t0=$(now)
  fails=0
  for i in $(seq 1000); do "$program" "$work/many/f$i.tex" 2>/dev/null & done
  for job in $(jobs -p); do
    [[ $job == "$first" ]] && continue
    wait "$job" || fails=$((fails + 1))
  done
  t1=$(now)
  echo "second_starts_1000,1,$(ms "$t0" "$t1"),0,ms,,,\"$fails failed\""
done
kill "$first"
