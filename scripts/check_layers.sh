#!/usr/bin/env bash
# Checks the two tiers of src/ (README, "Layers"). The library tier (every
# folder but engine/ and host/) knows no engine: a file there includes
# headers of its own folder and of the library layers below it, never of
# engine/ or host/. The engine tier (engine/) may include the whole library
# and itself; host/ (the program's entry) anything. Library includes that
# still reach a layer above their own are listed in
# scripts/layer_exceptions.txt; a new one fails the check, and so does a
# listed one that is gone (the list only shrinks).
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
    engine) echo 8 ;;
    host) echo 9 ;;
    *) echo "" ;;
  esac
}

found="$(mktemp)"
trap 'rm -f "$found"' EXIT
tier_errors=""
while IFS= read -r file; do
  folder="${file%%/*}"
  own="$(layer_of "$folder")"
  [ -n "$own" ] || continue
  while IFS= read -r header; do
    target="${header%%/*}"
    [ "$target" = "$folder" ] && continue
    theirs="$(layer_of "$target")"
    [ -n "$theirs" ] || continue
    [ "$theirs" -lt "$own" ] && continue
    # Nothing below the engine reaches it: that is the line between the tiers.
    if [ "$theirs" -ge 8 ]; then
      tier_errors+="$file $header"$'\n'
    else
      echo "$file $header" >>"$found"
    fi
  done < <(sed -nE 's/^#include "([a-z]+\/[^"]+)".*/\1/p' "$file")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)

status=0
if [ -n "$tier_errors" ]; then
  echo "The library tier includes the engine (move the file to engine/ or the"
  echo "engine-facing part out of the header):"
  printf '%s' "$tier_errors"
  status=1
fi
sort -o "$found" "$found"
exceptions="$root/scripts/layer_exceptions.txt"
new="$(comm -23 "$found" <(grep -v '^#' "$exceptions" | sort))"
gone="$(comm -13 "$found" <(grep -v '^#' "$exceptions" | sort))"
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
[ "$status" -eq 0 ] && echo "layers: two tiers kept; $(wc -l <"$found") listed library exceptions, no new ones"
exit "$status"
