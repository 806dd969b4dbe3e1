#!/usr/bin/env bash
# The folders' layers: a unit may include headers of its own folder and of the folders
# below it, never one above. Fails naming every include that goes up.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# Each folder and the folders it may include, bottom first.
declare -A allowed=(
  [rules]="rules"
  [platform]="platform rules"
  [tex]="tex platform rules"
  [spell]="spell platform rules"
  [pdf]="pdf platform rules"
  [editor]="editor tex spell pdf platform rules"
  [app]="app editor tex spell pdf platform rules"
  [dist]="dist platform rules"
)

# Which folder each header lives in (header names are unique across the folders).
declare -A home
for folder in "${!allowed[@]}"; do
  while IFS= read -r header; do
    home[$(basename "$header")]=$folder
  done < <(find "$folder" -name '*.h')
done

status=0
for folder in "${!allowed[@]}"; do
  while IFS= read -r file; do
    while IFS= read -r name; do
      target=${home[$name]:-}
      [[ -z $target ]] && continue
      if [[ " ${allowed[$folder]} " != *" $target "* ]]; then
        echo "$file includes $name from $target/, above $folder/"
        status=1
      fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file" | xargs -r -n1 basename)
  done < <(find "$folder" -name '*.cpp' -o -name '*.h')
done
exit $status
