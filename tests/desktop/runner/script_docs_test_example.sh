#!/bin/sh
# Runs every ```pomuta-script block of the script reference as a scenario.
# Usage: script_docs_test_example.sh POMUTA DOC RUN_SCENARIO
pomuta=$1
doc=$2
runner=$3
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
awk -v dir="$dir" '
  /^```pomuta-script$/ { n++; inside = 1; next }
  /^```$/ { inside = 0; next }
  inside { print > (dir "/example" n ".txt") }
' "$doc" || exit 1
found=0
for script in "$dir"/example*.txt; do
  [ -f "$script" ] || continue
  found=1
  if ! sh "$runner" "$pomuta" "$script"; then
    echo "the example $(basename "$script") of $doc does not run as written" >&2
    exit 1
  fi
done
if [ $found -eq 0 ]; then
  echo "$doc has no pomuta-script example" >&2
  exit 1
fi
