#!/usr/bin/env bash
# Measures what the window costs the whole process, as CPU time over 10 s under a virtual X
# server: My Page with only the dog walking, then the settings scene where nothing moves.
#
#   tools/measure/window_cpu.sh [POMUTA_BINARY]     (default: build/desktop/pomuta)
#
# CPU time (utime + stime from /proc/PID/stat) rather than wall-clock load, so other work on the
# machine does not change the figure. Needs xvfb-run and xdotool.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${MEASURE_SECONDS:-10}

if [ "${1:-}" != --inside ]; then
  pomuta=$(realpath "${1:-$root/build/desktop/pomuta}")
  for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null || { echo "window_cpu: $tool is not installed" >&2; exit 2; }
  done
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inside "$pomuta"
fi

pomuta=$2
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
pid=0

# A roster already set, so My Page opens on the dog rather than on the set-up notice.
cat >"$work/prepare.txt" <<'SCRIPT'
set Key_Roster_SAVE_Start_HH int 9
set Key_Roster_SAVE_Start_MM int 0
set Key_Roster_SAVE_End_HH int 18
set Key_Roster_SAVE_End_MM int 0
launch
advance 500ms
SCRIPT
"$pomuta" --headless --data-dir "$work/data" --script "$work/prepare.txt" >/dev/null

"$pomuta" --data-dir "$work/data" --now "2026-03-05 08:30" >"$work/log" 2>&1 &
pid=$!
window=$(xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$window")"
# Frame pixels (720 wide) to window pixels.
click() {
  local x y
  x=$(awk -v v="$1" -v w="$WIDTH" 'BEGIN { printf "%d", v * w / 720 }')
  y=$(awk -v v="$2" -v w="$WIDTH" 'BEGIN { printf "%d", v * w / 720 }')
  xdotool mousemove --window "$window" "$x" "$y" mousedown 1
  sleep 0.1
  xdotool mouseup 1
}
cpu_ticks() {
  awk '{ print $14 + $15 }' "/proc/$pid/stat"
}
measure() {
  local before after hz
  hz=$(getconf CLK_TCK)
  before=$(cpu_ticks)
  sleep "$seconds"
  after=$(cpu_ticks)
  awk -v n="$1" -v d=$((after - before)) -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "%-32s %6.2f %% of one core\n", n, 100 * d / hz / s }'
}

sleep 3
click 360 700  # the title: on to My Page
sleep 4
measure "My Page, the dog walking"
click 180 1195  # the menu bar's settings button
sleep 3
measure "settings, nothing moving"
