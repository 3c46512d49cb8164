#!/bin/sh
# host_channel_bench's Java-owned arm, run for a moment: both measurements run through the
# Java host of a process `java` owns and say so, the VM reports no JNI problem, and a filter
# that matches nothing fails the run rather than passing unmeasured.
# Usage: host_channel_java_smoke.sh HOST_CHANNEL_JAVA_BENCH
bench=$1
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
failed=0
fail() {
  echo "host_channel_java_smoke: $*" >&2
  failed=1
}

"$bench" --benchmark_min_time=0.001 --benchmark_filter='/2$' >"$dir/out" 2>"$dir/err"
status=$?
cat "$dir/out" "$dir/err" >&2
[ $status -eq 0 ] || fail "the Java-owned arm exited with $status"
for name in BM_HostCall/2 BM_CallbackRoundTrip/2; do
  grep -E -q "^$name .* Java-owned\$" "$dir/out" || fail "no Java-owned figure for $name"
done
if grep -E -q 'ERROR OCCURRED|in native method|JNI local refs|FATAL ERROR|Exception in thread|handler modified' \
  "$dir/out" "$dir/err"; then
  fail "the run or the JVM reported a problem (above)"
fi

"$bench" --benchmark_min_time=0.001 --benchmark_filter='^BM_NoSuchBench' >"$dir/out" 2>"$dir/err"
status=$?
[ $status -ne 0 ] || fail "a filter that matched nothing exited with 0"
grep -q 'no benchmark matched' "$dir/err" || fail "a filter that matched nothing did not say so"
exit $failed
