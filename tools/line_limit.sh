#!/usr/bin/env bash
# Names every source file (C++, Java, shell, Python, JavaScript) longer than 800 lines and fails
# if there is one: a file that long does more than one job and is split along them. The files
# git tracks in a checkout, otherwise every such file outside build folders (build, build-*).
# A last line without a line break counts as a line.
#   tools/line_limit.sh [FOLDER]   checks FOLDER, the repository by default
set -euo pipefail
readonly limit=800
cd "${1:-$(dirname "$0")/..}"

files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  while IFS= read -r -d '' f; do
    # A tracked file deleted in the work tree has no lines to count.
    [ -f "$f" ] && files+=("$f")
  done < <(git ls-files -z -- '*.cpp' '*.h' '*.java' '*.py' '*.sh' '*.js')
else
  while IFS= read -r -d '' f; do
    files+=("${f#./}")
  done < <(find . -type d \( -name build -o -name 'build-*' -o -name .git \) -prune -o -type f \
             \( -name '*.cpp' -o -name '*.h' -o -name '*.java' -o -name '*.py' -o -name '*.sh' \
                -o -name '*.js' \) -print0 | sort -z)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "line limit: no source files found in $(pwd)" >&2
  exit 2
fi

# FNR is a file's line count once its last line is read; an empty file has none and is skipped.
long=$(printf '%s\0' "${files[@]}" | xargs -0 awk -v limit="$limit" '
  function report() { if (name != "" && count > limit) printf "%s: %d lines\n", name, count }
  FNR == 1 { report(); name = FILENAME }
  { count = FNR }
  END { report() }')
if [ -n "$long" ]; then
  echo "line limit: $(printf '%s\n' "$long" | wc -l) of ${#files[@]} source files are longer than $limit lines (split them along their jobs):" >&2
  printf '%s\n' "$long" | sed 's/^/  /' >&2
  exit 1
fi
echo "line limit: all ${#files[@]} source files are at most $limit lines long"
