#!/bin/sh
# Runs a benchmark program for a moment, so that its measured paths cannot rot unnoticed: the run
# must exit with 0, report no error (a benchmark's own SkipWithError, or a problem the JVM
# reports), and print a line matching each LINE pattern (an extended regex: a figure with its
# label, a counter that shows every frame was drawn).
# With --unmatched-fails, a filter that matches no benchmark must fail the program too.
# Usage: bench_smoke.sh [--unmatched-fails] BENCH FILTER LINE...
unmatched=0
if [ "$1" = --unmatched-fails ]; then
  unmatched=1
  shift
fi
bench=$1
filter=$2
shift 2
name=$(basename "$bench")
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
failed=0
fail() {
  echo "bench_smoke ($name): $*" >&2
  failed=1
}

"$bench" --benchmark_min_time=0.001 --benchmark_filter="$filter" >"$dir/out" 2>"$dir/err"
status=$?
cat "$dir/out" "$dir/err" >&2
[ $status -eq 0 ] || fail "the run exited with $status"
if grep -E -q 'ERROR OCCURRED|in native method|JNI local refs|FATAL ERROR|Exception in thread|handler modified' \
  "$dir/out" "$dir/err"; then
  fail "the run or the JVM reported a problem (above)"
fi
for line in "$@"; do
  grep -E -q "$line" "$dir/out" || fail "no line matches '$line'"
done

if [ $unmatched -eq 1 ]; then
  "$bench" --benchmark_min_time=0.001 --benchmark_filter='^BM_NoSuchBench' >"$dir/out" 2>"$dir/err"
  status=$?
  [ $status -ne 0 ] || fail "a filter that matched nothing exited with 0"
  grep -q 'no benchmark matched' "$dir/err" || fail "a filter that matched nothing did not say so"
fi
exit $failed
