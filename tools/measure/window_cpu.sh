#!/usr/bin/env bash
# Measures what the window costs the whole process, as CPU time under a virtual X server: the
# cross-fade from the title into My Page (the second after the tap, the new scene's making in
# it, over several launches; then its last 0.7 s, the fade's frames alone), My Page with only
# the dog walking and the settings scene where nothing moves (10 s each).
#
#   tools/measure/window_cpu.sh [POMUTA_BINARY]     (default: build/desktop/pomuta)
#
# CPU time (utime + stime from /proc/PID/stat) rather than wall-clock load, so other work on the
# machine does not change the figure. Needs xvfb-run and xdotool.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${MEASURE_SECONDS:-10}
# Launches whose fade is measured, and how long the fade is.
fades=${MEASURE_FADES:-5}
fade_seconds=1.0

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

start() {
  "$pomuta" --data-dir "$work/data" --now "2026-03-05 08:30" >"$work/log" 2>&1 &
  pid=$!
  window=$(xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$window")"
}
stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
# Frame pixels (720 wide) to window pixels.
at() {
  awk -v v="$1" -v w="$WIDTH" 'BEGIN { printf "%d", v * w / 720 }'
}
click() {
  xdotool mousemove --window "$window" "$(at "$1")" "$(at "$2")" mousedown 1
  sleep 0.1
  xdotool mouseup 1
}
cpu_ticks() {
  awk '{ print $14 + $15 }' "/proc/$pid/stat"
}
report() {
  awk -v n="$1" -v d="$2" -v hz="$(getconf CLK_TCK)" -v s="$3" \
    'BEGIN { printf "%-32s %6.2f %% of one core\n", n, 100 * d / hz / s }'
}
measure() {
  local before after
  before=$(cpu_ticks)
  sleep "$seconds"
  after=$(cpu_ticks)
  report "$1" $((after - before)) "$seconds"
}
# The title settled, then the CPU from the tap (the button released) to the fade's end, and of
# that the fade's frames alone: from when My Page is made and its pictures decoded (well inside
# the first 0.3 s) to the end.
fade_ticks=0
frames_ticks=0
frames_from=0.3
frames_rest=$(awk -v a="$fade_seconds" -v b="$frames_from" 'BEGIN { print a - b }')
measure_fade() {
  local before middle after
  sleep 3
  xdotool mousemove --window "$window" "$(at 360)" "$(at 700)" mousedown 1
  sleep 0.1
  before=$(cpu_ticks)
  xdotool mouseup 1
  sleep "$frames_from"
  middle=$(cpu_ticks)
  sleep "$frames_rest"
  after=$(cpu_ticks)
  fade_ticks=$((fade_ticks + after - before))
  frames_ticks=$((frames_ticks + after - middle))
}

start
measure_fade  # the title: on to My Page
sleep 3
measure "My Page, the dog walking"
click 180 1195  # the menu bar's settings button
sleep 3
measure "settings, nothing moving"
for _ in $(seq 2 "$fades"); do
  stop
  start
  measure_fade
done
report "title into My Page (the fade)" "$fade_ticks" \
  "$(awk -v n="$fades" -v s="$fade_seconds" 'BEGIN { print n * s }')"
report "  of it the fade's frames only" "$frames_ticks" \
  "$(awk -v n="$fades" -v s="$fade_seconds" -v f="$frames_from" 'BEGIN { print n * (s - f) }')"
