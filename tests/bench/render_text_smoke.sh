#!/bin/sh
# render_text_bench's pair, run for a moment: both report a figure and neither reports an
# error (a frame that drew nothing, a plain drawing that is not the renderer's frame).
# Usage: render_text_smoke.sh RENDER_TEXT_BENCH
bench=$1
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
"$bench" --benchmark_min_time=0.001 --benchmark_filter='^BM_(RenderFrameTextHeavy|PlainTextReference)$' \
  >"$dir/out" 2>"$dir/err"
status=$?
cat "$dir/out" "$dir/err" >&2
failed=0
[ $status -eq 0 ] || { echo "render_text_smoke: the bench exited with $status" >&2; failed=1; }
if grep -q 'ERROR OCCURRED' "$dir/out" "$dir/err"; then
  echo "render_text_smoke: a benchmark failed its run (above)" >&2
  failed=1
fi
for name in BM_RenderFrameTextHeavy BM_PlainTextReference; do
  grep -E -q "^$name +[0-9.]+ ms" "$dir/out" || { echo "render_text_smoke: no figure for $name" >&2; failed=1; }
done
exit $failed
