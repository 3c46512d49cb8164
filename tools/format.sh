#!/usr/bin/env bash
# Runs clang-format (the repository's .clang-format) over the C++ sources: the files git tracks
# in a checkout, otherwise every *.cpp and *.h of the source folders outside build folders (build,
# build-*).
#   tools/format.sh --check   lists the files clang-format would change and fails if there are any
#   tools/format.sh --fix     rewrites them in place
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
case "$mode" in
  --check|--fix) ;;
  *) echo "usage: tools/format.sh --check|--fix" >&2; exit 2 ;;
esac
CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
if ! command -v "$CLANG_FORMAT" >/dev/null 2>&1; then
  echo "format: $CLANG_FORMAT not found (./dev deps installs it)" >&2
  exit 2
fi

files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  while IFS= read -r -d '' f; do
    # A tracked file deleted in the work tree is not there to format.
    [ -f "$f" ] && files+=("$f")
  done < <(git ls-files -z -- '*.cpp' '*.h')
else
  while IFS= read -r -d '' f; do
    files+=("${f#./}")
  done < <(find bench desktop fuzz platform src tests tools -type d \( -name build -o -name 'build-*' \) -prune -o \
             -type f \( -name '*.cpp' -o -name '*.h' \) -print0 2>/dev/null | sort -z)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "format: no C++ sources found" >&2
  exit 2
fi

if [ "$mode" = --fix ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$CLANG_FORMAT" -i
  echo "format: ${#files[@]} files formatted"
  exit 0
fi

# One run over every file; each difference is reported as "FILE:LINE:COL: error: ...".
report=$(printf '%s\0' "${files[@]}" | xargs -0 -n 100 "$CLANG_FORMAT" --dry-run -Werror 2>&1) && status=0 || status=$?
if [ $status -ne 0 ]; then
  differ=$(printf '%s\n' "$report" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
  if [ -z "$differ" ]; then
    printf '%s\n' "$report" >&2
    echo "format: $CLANG_FORMAT failed" >&2
  else
    echo "format: clang-format would change $(printf '%s\n' "$differ" | wc -l) of ${#files[@]} files (./dev format fixes them):" >&2
    printf '%s\n' "$differ" | sed 's/^/  /' >&2
  fi
  exit 1
fi
echo "format: all ${#files[@]} files match .clang-format"
