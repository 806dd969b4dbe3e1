#!/usr/bin/env bash
# The folders' layers: a unit may include headers of its own folder and of the folders
# below it, never one above. Fails naming every include that goes up.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# Each folder and the folders it may include, bottom first.
# editor/'s rooms are folders of their own; "editor" is the window at its top.
below_editor="driver tex spell pdf platform rules"
declare -A allowed=(
  [rules]="rules"
  [platform]="platform rules"
  [tex]="tex platform rules"
  [driver]="driver tex platform rules"
  [spell]="spell platform rules"
  [pdf]="pdf platform rules"
  [editor/text]="editor/text $below_editor"
  [editor/documents]="editor/documents editor/text $below_editor"
  [editor/pdfpane]="editor/pdfpane editor/documents editor/text $below_editor"
  [editor/project]="editor/project editor/documents editor/text $below_editor"
  [editor/builds]="editor/builds editor/pdfpane editor/documents editor/text $below_editor"
  [editor/features]="editor/features editor/builds editor/project editor/pdfpane editor/documents editor/text $below_editor"
  [editor]="editor editor/features editor/builds editor/project editor/pdfpane editor/documents editor/text $below_editor"
  [app]="app editor editor/features editor/builds editor/project editor/pdfpane editor/documents editor/text $below_editor"
  [dist]="dist platform rules"
)
# A folder's own files, without those of the folders inside it that are listed.
files_of() {
  local depth=()
  [[ $1 == editor ]] && depth=(-maxdepth 1)
  find "$1" "${depth[@]}" \( -name "$2" \)
}

# Which folder each header lives in (header names are unique across the folders).
declare -A home
for folder in "${!allowed[@]}"; do
  while IFS= read -r header; do
    home[$(basename "$header")]=$folder
  done < <(files_of "$folder" '*.h')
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
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file" | sed 's|.*/||')
  done < <(files_of "$folder" '*.cpp'; files_of "$folder" '*.h')
done
exit $status
