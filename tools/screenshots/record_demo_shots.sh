#!/usr/bin/env bash
# Runs every demo script headless and gathers their screenshots into one folder, so that two
# builds of the renderer can be compared on the same content:
#
#   tools/screenshots/record_demo_shots.sh BUILD/desktop/pomuta OUT_DIR
#   tools/screenshots/compare_screenshots.py OLD_OUT_DIR NEW_OUT_DIR
#
# Each script runs in a fresh working and data directory; OUT_DIR keeps the scripts' own paths
# (demo-shots/...). Exit status 1 when a script fails.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 POMUTA_BINARY OUT_DIR" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
pomuta=$(realpath "$1")
# The dog walks where the random source sends it; one seed makes every run draw the same.
export POMUTA_RANDOM_SEED=${POMUTA_RANDOM_SEED:-20261224}
out=$(realpath -m "$2")
mkdir -p "$out"
status=0
for script in "$root"/demo/*.txt; do
  name=$(basename "$script" .txt)
  work=$(mktemp -d)
  mkdir -p "$work/run" "$work/data"
  if (cd "$work/run" && "$pomuta" --headless --data-dir "$work/data" --script "$script" \
        >"$work/log" 2>&1); then
    echo "$name: ok"
  else
    echo "$name: failed (exit $?), log:" >&2
    tail -n 20 "$work/log" >&2
    status=1
  fi
  if [ -d "$work/run" ]; then
    (cd "$work/run" && find . -name '*.png' -print0 | xargs -0 -r cp --parents -t "$out")
  fi
  rm -rf "$work"
done
echo "screenshots in $out: $(find "$out" -name '*.png' | wc -l)"
exit $status
