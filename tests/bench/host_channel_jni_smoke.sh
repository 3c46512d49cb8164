#!/bin/sh
# host_channel_bench's JNI arm and its plain-JNI reference, run for a moment on the JVM the
# program creates: each gives a figure with its label, the VM reports no JNI problem, and the
# run's status is 0 only when every call reached the Java host.
# Usage: host_channel_jni_smoke.sh HOST_CHANNEL_BENCH
bench=$1
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
failed=0
fail() {
  echo "host_channel_jni_smoke: $*" >&2
  failed=1
}

"$bench" --benchmark_min_time=0.001 \
  --benchmark_filter='^BM_HostCall/1$|^BM_JvmOwnStaticCallReference$|^BM_CallbackRoundTrip/1$' \
  >"$dir/out" 2>"$dir/err"
status=$?
cat "$dir/out" "$dir/err" >&2
[ $status -eq 0 ] || fail "the JNI arms exited with $status"
grep -E -q '^BM_HostCall/1 .* JNI$' "$dir/out" || fail "no JNI figure for BM_HostCall/1"
grep -E -q '^BM_CallbackRoundTrip/1 .* JNI$' "$dir/out" || fail "no JNI figure for BM_CallbackRoundTrip/1"
grep -E -q '^BM_JvmOwnStaticCallReference .* JNI by hand$' "$dir/out" ||
  fail "no figure for BM_JvmOwnStaticCallReference"
if grep -E -q 'ERROR OCCURRED|in native method|JNI local refs|FATAL ERROR|Exception in thread' \
  "$dir/out" "$dir/err"; then
  fail "the run or the JVM reported a problem (above)"
fi
exit $failed
