#!/usr/bin/env bash
# `./dev arm64`: the cross build for aarch64 and its run under qemu-user.
#
# 1. Natively into build-arm64/native/: the art generators, which run at build time, and pomuta.
# 2. TARGETS cross-built into build-arm64/ (cmake/aarch64-linux-gnu.cmake; Release, no
#    sanitizers: ASan does not run under qemu-user), drawing its art with those generators.
# 3. Under qemu-aarch64, on the multiarch arm64 C library (no -L): every scenario script and demo
#    as CTest runs them (tests/scenarios/run_scenario.sh), the scenarios on nginx, CTest's shell
#    tests of the program (tests/desktop/*_test.sh), then the unit tests but EXCLUDED_TESTS.
#    libpomuta.so is not loaded (there is no arm64 JVM); its dynamic symbols are checked against
#    embed/libpomuta.map with the cross binutils, as one more check.
# 4. Every demo screenshot taken by both builds on one random seed: each picture must be the same
#    to the pixel (tools/screenshots/), since the same code must draw the same on either machine.
# The last line is `N passed, M failed`, and the status is non-zero when anything failed. HOME
# and the XDG folders of every run are inside build-arm64/run/, so nothing lands in the real home.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
BUILD=$ROOT/build-arm64
NATIVE=$BUILD/native
LOGS=$BUILD/logs
RUN=$BUILD/run

# What the cross build makes: one more target for arm64 is one more word here.
TARGETS=(pomuta pomuta-services pomuta_tests pomuta_embed)

# Unit tests that do not run here, each for a reason that is not the code's.
EXCLUDED_TESTS=(
  # A real window: SDL's video needs an X display (natively they run under Xvfb).
  'DesktopWindow.*'
  # Starts store_crash_child, an arm64 program, from the test: qemu-user runs the program it is
  # given, but the kernel starts a child's arm64 binary only through binfmt_misc, which
  # qemu-user does not register (and registering it is a change to the whole machine).
  'StoreTest.EveryReturnedFlushSurvivesSigkill'
)

# Seconds one script or one shard of the unit tests may take under qemu before it counts as hung.
RUN_TIMEOUT=${ARM64_RUN_TIMEOUT:-900}

step() { echo "arm64: $*"; }
# Runs a build step with its output in a log, which is shown only when the step fails.
logged() {
  local log=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "arm64: failed: $* (the whole output is in ${log#"$ROOT"/})" >&2
    exit 1
  fi
}

mkdir -p "$LOGS"
step "native build into build-arm64/native/: the art generators and pomuta ($JOBS jobs)"
logged "$LOGS/native-configure.log" cmake -S "$ROOT" -B "$NATIVE" -DCMAKE_BUILD_TYPE=Release \
  -DPOMUTA_SANITIZE=OFF
logged "$LOGS/native-build.log" cmake --build "$NATIVE" --target pomuta_artgen actor_artgen pomuta \
  --parallel "$JOBS"

step "cross build for aarch64 into build-arm64/: ${TARGETS[*]} ($JOBS jobs)"
logged "$LOGS/configure.log" cmake -S "$ROOT" -B "$BUILD" \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/aarch64-linux-gnu.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DPOMUTA_SANITIZE=OFF -DPOMUTA_HOST_TOOLS_DIR="$NATIVE"
logged "$LOGS/build.log" cmake --build "$BUILD" --target "${TARGETS[@]}" --parallel "$JOBS"
# The ELF header's machine field (bytes 18 and 19, little-endian): 0xb7 is aarch64.
for program in "$BUILD/desktop/pomuta" "$BUILD/tests/pomuta_tests" "$BUILD/desktop/libpomuta.so"; do
  if [ "$(od -An -tx1 -j18 -N2 "$program" | tr -d ' ')" != b700 ]; then
    echo "arm64: ${program#"$ROOT"/} is not an aarch64 program" >&2
    exit 1
  fi
done

# A fresh home for the runs; the scripts and shards each take a folder of their own beneath it.
rm -rf "$RUN" "$LOGS/runs"
mkdir -p "$RUN/home" "$RUN/tmp" "$LOGS/runs"
export HOME=$RUN/home XDG_DATA_HOME=$RUN/home/.local/share XDG_CONFIG_HOME=$RUN/home/.config
export XDG_CACHE_HOME=$RUN/home/.cache XDG_STATE_HOME=$RUN/home/.local/state TMPDIR=$RUN/tmp
unset DISPLAY WAYLAND_DISPLAY
# run_scenario.sh starts the program it is given; under qemu that is this two-line stand-in.
printf '#!/bin/sh\nexec qemu-aarch64 "%s" "$@"\n' "$BUILD/desktop/pomuta" >"$RUN/pomuta"
chmod +x "$RUN/pomuta"

# One job a line, KIND NAME: every scenario script and demo as CTest runs them, those scenarios
# once more on nginx's content server (the ones without a service or network line, as
# tests/deploy/nginx/nginx.cmake picks them), and CTest's shell tests of the program itself in
# tests/desktop/desktop.cmake (exit statuses, the records commands, the data directory, the
# refusals and SIGTERM; their window cases run under xvfb-run).
jobs_list=$RUN/jobs
: >"$jobs_list"
for script in "$ROOT"/tests/scenarios/*.txt; do echo "scenario $(basename "$script" .txt)"; done >>"$jobs_list"
for script in "$ROOT"/demo/*.txt; do echo "demo $(basename "$script" .txt)"; done >>"$jobs_list"
for script in "$ROOT"/tests/scenarios/*.txt; do
  grep -qE '^[[:blank:]]*(service|network)([[:blank:]]|$)' "$script" ||
    echo "scenario_nginx $(basename "$script" .txt)"
done >>"$jobs_list"
for test in runner_cli records_cli data_dir startup; do echo "desktop $test"; done >>"$jobs_list"
# The arm64 libpomuta.so exports exactly what embed/libpomuta.map lists (read, not loaded).
echo "library symbols" >>"$jobs_list"
step "under qemu-aarch64: $(wc -l <"$jobs_list") scripts and program tests, then the unit tests ($JOBS at once)"
export ROOT BUILD RUN LOGS RUN_TIMEOUT
xargs -P "$JOBS" -L 1 sh -c '
  kind=$1 name=$2
  case $kind in
    scenario) set -- sh "$ROOT/tests/scenarios/run_scenario.sh" "$RUN/pomuta" "$ROOT/tests/scenarios/$name.txt" ;;
    demo) set -- sh "$ROOT/tests/scenarios/run_scenario.sh" "$RUN/pomuta" "$ROOT/demo/$name.txt" ;;
    scenario_nginx) set -- sh "$ROOT/tests/deploy/nginx/run_scenario_nginx.sh" "$RUN/pomuta" \
      "$ROOT/deploy/nginx/serve" "$ROOT/assets/server" "$ROOT/tests/scenarios/$name.txt" ;;
    desktop) set -- sh "$ROOT/tests/desktop/${name}_test.sh" "$RUN/pomuta" ;;
    library) set -- env NM=aarch64-linux-gnu-nm sh "$ROOT/tests/embed/${name}_test.sh" \
      "$BUILD/desktop/libpomuta.so" "$ROOT/embed/libpomuta.map" ;;
  esac
  timeout "$RUN_TIMEOUT" "$@" >"$LOGS/runs/$kind.$name.log" 2>&1
  echo $? >"$LOGS/runs/$kind.$name.status"
' sh <"$jobs_list"

# The unit tests in JOBS shards at once; each test's own OK or FAILED line is counted.
filter="-$(IFS=:; echo "${EXCLUDED_TESTS[*]}")"
for ((shard = 0; shard < JOBS; shard++)); do
  (
    cd "$BUILD/tests"
    status=0
    GTEST_TOTAL_SHARDS=$JOBS GTEST_SHARD_INDEX=$shard timeout "$RUN_TIMEOUT" \
      qemu-aarch64 "$BUILD/tests/pomuta_tests" --gtest_filter="$filter" --gtest_color=no \
      >"$LOGS/runs/unit.$shard.log" 2>&1 || status=$?
    echo "$status" >"$LOGS/runs/unit.$shard.status"
  ) &
done
wait

# The demos' screenshots, both builds at once.
rm -rf "$RUN/shots"
"$ROOT/tools/screenshots/record_demo_shots.sh" "$NATIVE/desktop/pomuta" "$RUN/shots/x86-64" \
  >"$LOGS/runs/shots.x86-64.log" 2>&1 &
"$ROOT/tools/screenshots/record_demo_shots.sh" "$RUN/pomuta" "$RUN/shots/arm64" \
  >"$LOGS/runs/shots.arm64.log" 2>&1 || true
wait
python3 "$ROOT/tools/screenshots/compare_screenshots.py" "$RUN/shots/x86-64" "$RUN/shots/arm64" \
  >"$LOGS/runs/pictures.log" 2>&1 || true

passed=0
failed=0
script_passed=0
while read -r kind name; do
  status_file=$LOGS/runs/$kind.$name.status
  status=$(cat "$status_file" 2>/dev/null || echo "none")
  if [ "$status" = 0 ]; then
    script_passed=$((script_passed + 1))
  else
    [ "$status" = 124 ] && status="hung past ${RUN_TIMEOUT}s"
    echo "FAILED $kind.$name (exit $status; ${LOGS#"$ROOT"/}/runs/$kind.$name.log)"
    failed=$((failed + 1))
  fi
done <"$jobs_list"
passed=$script_passed
unit_passed=0
unit_failed=0
skipped=0
for ((shard = 0; shard < JOBS; shard++)); do
  log=$LOGS/runs/unit.$shard.log
  status=$(cat "$LOGS/runs/unit.$shard.status")
  ok=$(grep -c '^\[       OK \]' "$log" || true)
  skipped=$((skipped + $(grep -c '^\[  SKIPPED \] .* ([0-9]* ms)$' "$log" || true)))
  # A test's own line, "[  FAILED  ] Suite.Name (12 ms)", with ", where GetParam() = ..." before
  # the time for a parameterised one; the summary repeats the names without the time.
  bad=$(grep -E '^\[  FAILED  \] [A-Za-z0-9_/.]+(, where .*)? \([0-9]+ ms\)$' "$log" |
    sed -E 's/^\[  FAILED  \] ([^ ,]+).*/FAILED \1/' || true)
  unit_passed=$((unit_passed + ok))
  if [ -n "$bad" ]; then
    echo "$bad" | sed "s|\$| (${log#"$ROOT"/})|"
    unit_failed=$((unit_failed + $(echo "$bad" | wc -l)))
  fi
  # gtest ends with 1 after failed tests; anything else, or 1 with no test failed, is a crash or
  # a hang, which ends the shard before its test prints a result.
  if [ "$status" != 0 ] && { [ "$status" != 1 ] || [ -z "$bad" ]; }; then
    [ "$status" = 124 ] && status="hung past ${RUN_TIMEOUT}s"
    running=$(grep '^\[ RUN      \]' "$log" | tail -n 1 | sed 's/^\[ RUN      \] //')
    echo "FAILED unit test shard $shard (exit $status${running:+, in $running}; ${log#"$ROOT"/})"
    unit_failed=$((unit_failed + 1))
  fi
done
passed=$((passed + unit_passed))
failed=$((failed + unit_failed))
# One check per picture; a folder that holds none (a recording that failed) is one failure.
pictures=$(grep -c ': identical$' "$LOGS/runs/pictures.log" || true)
picture_faults=$(grep -E '^[^ ]+\.png: ' "$LOGS/runs/pictures.log" | grep -v ': identical$' || true)
if [ -n "$picture_faults" ]; then
  echo "$picture_faults" | sed 's/^/FAILED picture /'
  picture_failed=$(echo "$picture_faults" | wc -l)
elif [ "$pictures" -eq 0 ]; then
  echo "FAILED pictures: none to compare (${LOGS#"$ROOT"/}/runs/shots.*.log)"
  picture_failed=1
else
  picture_failed=0
fi
passed=$((passed + pictures))
failed=$((failed + picture_failed))
echo "arm64: scripts and program tests $script_passed of $(wc -l <"$jobs_list") passed; unit tests $unit_passed passed," \
  "$unit_failed failed, $skipped skipped (left out: ${EXCLUDED_TESTS[*]}); $pictures pictures the same as" \
  "x86-64's, $picture_failed not"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
