#!/bin/sh
# Runs one scenario script the way a user would: a fresh data directory, relative screenshot
# paths landing in it, the directory removed afterwards. Usage: run_scenario.sh POMUTA SCRIPT
pomuta=$1
script=$2
dir=$(mktemp -d) || exit 1
cd "$dir" || exit 1
"$pomuta" --headless --data-dir "$dir/data" --script "$script"
status=$?
cd / && rm -rf "$dir"
exit $status
