#!/usr/bin/env bash
# Runs after every other test: fails when a process a test started is still alive —
# the program, a viewer, xelatex, a helper — named by its command line or working
# folder lying in the build tree or in a test's temporary folder. Waits a few
# seconds first for processes that are on their way out. One look is one pass over
# the user's processes (ps and find, two programs whatever their number), so that it
# stays quick on a busy machine.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
tmp=${TMPDIR:-/tmp}
user=$(id -u)

leftovers() {
  local -A cwd_of=()
  local link target pid state args
  while read -r link target; do
    pid=${link#/proc/}
    cwd_of[${pid%/cwd}]=$target
  done < <(find /proc/[0-9]*/cwd -maxdepth 0 -user "$user" -printf '%p %l\n' 2>/dev/null)
  while read -r pid state args; do
    [[ $pid == "$$" || $pid == "$PPID" || $state == Z* ]] && continue
    [[ -z $args || $args == *leftovers.sh* || $args == *ctest* ]] && continue
    local cwd=${cwd_of[$pid]:-}
    if [[ $args == *"$build/"* || $args == *"$tmp/tst_"* || $args == *"$tmp/bench_"* ||
          $cwd == "$tmp/tst_"* ]]; then
      echo "$pid ($cwd): $args"
    fi
  done < <(ps -ww -U "$user" -o pid=,stat=,args= 2>/dev/null)
}

for _ in $(seq 50); do
  found=$(leftovers)
  [[ -z $found ]] && exit 0
  sleep 0.1
done
echo "Processes started by the tests are still running:"
echo "$found"
exit 1
