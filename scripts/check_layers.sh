#!/usr/bin/env bash
# Checks that every file under src/ includes only headers of its own folder
# or of the layers below it (README, "Layers"). Includes that still break the
# rule are listed in scripts/layer_exceptions.txt; a new one fails the check,
# and so does a listed one that is gone (the list only shrinks).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root/src"

layer_of() {
  case "$1" in
    core) echo 0 ;;
    platform | files) echo 1 ;;
    graphics | sound) echo 2 ;;
    script) echo 3 ;;
    text) echo 4 ;;
    ui) echo 5 ;;
    persist) echo 6 ;;
    plugin | video) echo 7 ;;
    commands) echo 8 ;;
    host) echo 9 ;;
    *) echo "" ;;
  esac
}

found="$(mktemp)"
trap 'rm -f "$found"' EXIT
while IFS= read -r file; do
  folder="${file%%/*}"
  own="$(layer_of "$folder")"
  [ -n "$own" ] || continue
  # The command families sit above every subsystem, whatever their folder.
  case "$file" in *_commands.cpp) own=8 ;; esac
  while IFS= read -r header; do
    target="${header%%/*}"
    [ "$target" = "$folder" ] && continue
    theirs="$(layer_of "$target")"
    [ -n "$theirs" ] || continue
    if [ "$theirs" -ge "$own" ]; then echo "$file $header" >>"$found"; fi
  done < <(sed -nE 's/^#include "([a-z]+\/[^"]+)".*/\1/p' "$file")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)

sort -o "$found" "$found"
exceptions="$root/scripts/layer_exceptions.txt"
new="$(comm -23 "$found" <(grep -v '^#' "$exceptions" | sort))"
gone="$(comm -13 "$found" <(grep -v '^#' "$exceptions" | sort))"
status=0
if [ -n "$new" ]; then
  echo "Includes that reach a layer above their own:"
  echo "$new"
  status=1
fi
if [ -n "$gone" ]; then
  echo "Listed in layer_exceptions.txt but no longer there (remove them):"
  echo "$gone"
  status=1
fi
[ "$status" -eq 0 ] && echo "layers: $(wc -l <"$found") listed exceptions, no new ones"
exit "$status"
