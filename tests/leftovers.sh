#!/usr/bin/env bash
# Runs after every other test: fails when a process a test started is still alive —
# the program, a viewer, xelatex, a helper — named by its command line or working
# folder lying in the build tree or in a test's temporary folder. Waits a few
# seconds first for processes that are on their way out.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
tmp=${TMPDIR:-/tmp}

leftovers() {
  for proc in /proc/[0-9]*; do
    pid=${proc#/proc/}
    [[ $pid == "$$" || $pid == "$PPID" ]] && continue
    [[ -O $proc ]] || continue
    state=$(awk '/^State:/ {print $2}' "$proc/status" 2>/dev/null) || continue
    [[ $state == Z ]] && continue
    args=$(tr '\0' ' ' < "$proc/cmdline" 2>/dev/null) || continue
    [[ -z $args || $args == *leftovers.sh* || $args == *ctest* ]] && continue
    cwd=$(readlink "$proc/cwd" 2>/dev/null) || cwd=
    if [[ $args == *"$build/"* || $args == *"$tmp/tst_"* || $args == *"$tmp/bench_"* ||
          $cwd == "$tmp/tst_"* ]]; then
      echo "$pid ($cwd): $args"
    fi
  done
}

for _ in $(seq 50); do
  found=$(leftovers)
  [[ -z $found ]] && exit 0
  sleep 0.1
done
echo "Processes started by the tests are still running:"
echo "$found"
exit 1
