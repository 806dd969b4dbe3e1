#!/usr/bin/env bash
# Another PDF viewer's reload of a rebuilt PDF, seen from the X server: the viewer shows
# a copy of a 344-page Korean thesis, the PDF of a one-word change is renamed over it six
# times (by turns with the first), and xwatch reports from each rename to the viewer's
# first and last repaint. PelRavolt's pane measures the same from inside
# (bench_pdf BM_RewrittenToRepainted). Runs on an X server of its own.
#   bench/peer_reload.sh BUILD_DIR [viewer command, default: texstudio --pdf-viewer-only]
set -euo pipefail
build=$(cd "$1" && pwd)
shift
viewer=("$@")
((${#viewer[@]})) || viewer=(texstudio --pdf-viewer-only)
work=$(mktemp -d)
display=:$((400 + RANDOM % 100))
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=$display HOME=$work/home
mkdir -p "$HOME"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

python3 - "$work" <<'PY'
import sys
sentence = ("한글 논문의 본문입니다. 이 문장은 여러 번 되풀이되어 긴 문서를 만듭니다. "
            "The quick brown fox jumps over the lazy dog. ")
for name, word in (("a", "앞 장은"), ("b", "앞의 장은")):
    out = ["\\documentclass{report}\n\\usepackage{kotex}\n\\usepackage{hyperref}\n"
           "\\begin{document}\n\\tableofcontents\n"]
    for c in range(1, 49):
        out.append("\\chapter{제%d장 연구}\\label{ch:%d}\n" % (c, c))
        for s in range(1, 6):
            out.append("\\section{절}\\label{sec:%d:%d}\n" % (c, s))
            for _ in range(6):
                out.append(sentence * 5 + " %s \\ref{ch:%d}.\n\n" % (word, max(1, c - 1)))
    out.append("\\end{document}\n")
    open("%s/%s.tex" % (sys.argv[1], name), "w").write("".join(out))
PY
(cd "$work" && for name in a b; do
  for _ in 1 2; do xelatex -interaction=nonstopmode "$name.tex" >/dev/null; done
done)
cp "$work/a.pdf" "$work/shown.pdf"
"$build/bench/xwatch" -m "pdf|texstudio" -T 60 -H 3 -R 6 \
  -r "$work/b.pdf,$work/a.pdf:$work/shown.pdf" -- "${viewer[@]}" "$work/shown.pdf" 2>/dev/null |
  grep -E '^(main_map_ms|reloads|reload_)'
