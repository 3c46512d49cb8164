#!/bin/sh
# render_bench's cross-fade and its yardstick, run for a moment: the app's title fades into My
# Page and every frame of it is drawn, and the blend of two frames runs; a run that reports an
# error (a fade that drew nothing, an app that did not start) fails.
# Usage: render_transition_smoke.sh RENDER_BENCH
bench=$1
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
failed=0
fail() {
  echo "render_transition_smoke: $*" >&2
  failed=1
}

"$bench" --benchmark_min_time=0.001 \
  --benchmark_filter='^(BM_RenderTransitionFade|BM_BlendTwoFramesReference)$' >"$dir/out" 2>"$dir/err"
status=$?
cat "$dir/out" "$dir/err" >&2
[ $status -eq 0 ] || fail "render_bench exited with $status"
grep -q 'ERROR OCCURRED' "$dir/out" "$dir/err" && fail "a benchmark reported an error (above)"
for name in BM_RenderTransitionFade BM_BlendTwoFramesReference; do
  grep -E -q "^$name +[0-9.]+ ms" "$dir/out" || fail "no figure for $name"
done
grep -E -q '^BM_RenderTransitionFade .*frames_per_fade=(59|60|61)' "$dir/out" ||
  fail "BM_RenderTransitionFade did not draw every frame of a fade"
exit $failed
