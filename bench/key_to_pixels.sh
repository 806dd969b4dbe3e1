#!/usr/bin/env bash
# Key to pixels, seen from the X server: PelRavolt started on an empty file, on the
# 5 MB / 100,000-line Korean text and on a 20 MB one, keys sent through XTest and the
# window's repaint seen through XDamage (xwatch), right after the window shows and once
# the program is idle. Runs on an X server of its own with a session bus and no window
# manager: xwatch reads the titles of the top-level windows, which a reparenting window
# manager would hide in its frames.
#   bench/key_to_pixels.sh BUILD_DIR [runs] [keys]
# Prints one line per size and phase: median and maximum over all keys of all runs and
# the peak memory; then, for each size, the time from start until the program is idle
# (the end of its last 100 ms with 20 ms of CPU or more, read from /proc).
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-3}
keys=${3:-10}
here=$(cd "$(dirname "$0")" && pwd)
if [[ -z "${KEY_TO_PIXELS_INNER:-}" ]]; then
  export KEY_TO_PIXELS_INNER=1
  exec dbus-run-session -- bash "$0" "$@"
fi
display=:$((300 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
program="$build/texlive-pelravolt/PelRavolt"
xwatch="$build/bench/xwatch"
work=$(mktemp -d)
trap 'rm -rf "$work"; kill $xvfb 2>/dev/null || true' EXIT
: >"$work/empty.tex"
"$build/bench/bench_data" "$work/5MB.tex" $((5 * 1024 * 1024)) 100000
"$build/bench/bench_data" "$work/20MB.tex" $((20 * 1024 * 1024)) 400000

summary() { # label, files of key=value lines
  local label=$1
  shift
  awk -F= -v label="$label" '
    $1 == "key_lat_ms_all" { n = split($2, v, ","); for (i = 1; i <= n; i++) all[++k] = v[i] + 0 }
    $1 == "vmhwm_kb" { if ($2 + 0 > hwm) hwm = $2 + 0 }
    END {
      for (a = 1; a <= k; a++) for (b = a + 1; b <= k; b++) if (all[b] < all[a]) { t = all[a]; all[a] = all[b]; all[b] = t }
      med = k ? ((k % 2) ? all[(k + 1) / 2] : (all[k / 2] + all[k / 2 + 1]) / 2) : -1
      printf "%-26s key->pixels median %6.2f ms  max %6.2f ms  (%d keys)  peak %5.1f MiB\n",
        label, med, k ? all[k] : -1, k, hwm / 1024
    }' "$@"
}

for file in empty 5MB 20MB; do
  for phase in shown idle; do
    outs=()
    for run in $(seq "$runs"); do
      state="$work/state-$file-$phase-$run"
      mkdir -p "$state/run"
      chmod 700 "$state/run"
      out="$work/$file-$phase-$run.txt"
      mode=()
      [[ $phase == shown ]] && mode=(-l 'PelRavolt' -K loaded)
      HOME="$state" XDG_CONFIG_HOME="$state/config" XDG_STATE_HOME="$state/state" XDG_RUNTIME_DIR="$state/run" \
        "$xwatch" -m 'PelRavolt' "${mode[@]}" -k "$keys" -T 60 -H 1 -- \
        "$program" "$work/$file.tex" >"$out" 2>/dev/null || true
      outs+=("$out")
    done
    summary "$file, $phase" "${outs[@]}"
  done
done

# Live preview: a Korean thesis of 8 \include'd chapters, typed into a chapter with the
# pane beside it. Keys 800 ms apart, so that live runs start (after the typing pause) and
# go while later keys come; the same with Live off for comparison.
thesis="$work/thesis"
mkdir -p "$thesis/장"
{
  printf '\\documentclass{report}\n\\usepackage{kotex}\n\\begin{document}\n\\tableofcontents\n'
  for chapter in $(seq 8); do printf '\\include{장/c%d}\n' "$chapter"; done
  printf '\\end{document}\n'
} >"$thesis/main.tex"
for chapter in $(seq 8); do
  {
    printf '%%PROJECTMAIN=../main.tex\n\\chapter{제%d장}\n' "$chapter"
    for _ in $(seq 30); do
      printf '한글 논문의 본문입니다. The quick brown fox jumps over the lazy dog. %.0s' $(seq 5)
      printf '\n\n'
    done
  } >"$thesis/장/c$chapter.tex"
done
for live in 0 1; do
  outs=()
  for run in $(seq "$runs"); do
    state="$work/live-$live-$run"
    mkdir -p "$state/run" "$state/config/Ravolt"
    chmod 700 "$state/run"
    printf '[TeXSystem]\nuserDefinedPDFViewer=PelRavolt\n[PelRavolt]\nLivePreview=%d\n' "$live" \
      >"$state/config/Ravolt/Ravolt.ini"
    out="$work/live-$live-$run.txt"
    HOME="$state" XDG_CONFIG_HOME="$state/config" XDG_STATE_HOME="$state/state" \
      XDG_CACHE_HOME="$state/cache" XDG_RUNTIME_DIR="$state/run" \
      "$xwatch" -m 'PelRavolt' -k "$keys" -i 800 -T 60 -H 1 -- \
      "$program" "$thesis/장/c4.tex" >"$out" 2>/dev/null || true
    outs+=("$out")
  done
  summary "thesis chapter, live $live" "${outs[@]}"
done

# Idle after start: CPU ticks (1/100 s) of the program sampled every 50 ms for 6 s.
for file in 5MB 20MB; do
  times=()
  for run in $(seq "$runs"); do
    state="$work/idle-$file-$run"
    mkdir -p "$state/run"
    chmod 700 "$state/run"
    start=$(date +%s%N)
    HOME="$state" XDG_CONFIG_HOME="$state/config" XDG_STATE_HOME="$state/state" XDG_RUNTIME_DIR="$state/run" \
      "$program" "$work/$file.tex" >/dev/null 2>&1 &
    pid=$!
    samples=""
    for _ in $(seq 120); do
      now=$((($(date +%s%N) - start) / 1000000))
      ticks=$(awk '{print $14 + $15}' /proc/$pid/stat 2>/dev/null || echo 0)
      samples="$samples $now:$ticks"
      sleep 0.05
    done
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    times+=($(echo "$samples" | tr ' ' '\n' | awk -F: 'NF == 2 { t[++n] = $1; c[n] = $2 }
      END { idle = 0; for (i = 3; i <= n; i++) if (c[i] - c[i - 2] >= 2) idle = t[i]; print idle }'))
  done
  printf '%-26s idle %s ms after start (runs: %s)\n' "$file" \
    "$(printf '%s\n' "${times[@]}" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')" "${times[*]}"
done
