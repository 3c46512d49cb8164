#!/usr/bin/env bash
# tools/line_limit.sh names each source file above 800 lines, and only those, both in a checkout
# (the files git tracks) and in a plain folder, and passes once none is left.
#   tests/tools/line_limit_test.sh tools/line_limit.sh
set -uo pipefail
script=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The plain folder stays plain even where the temporary folder lies inside a checkout.
export GIT_CEILING_DIRECTORIES=$tmp
failures=0

fail() {
    echo "not ok: $*"
    failures=$((failures + 1))
}
lines() {
    awk -v n="$1" 'BEGIN { for (i = 1; i <= n; ++i) print "x" }'
}
# expect NAME STATUS TREE [TEXT...]: the check of TREE exits STATUS and prints each TEXT.
expect() {
    local name=$1 want=$2 tree=$3
    shift 3
    local status=0
    "$script" "$tree" >"$tmp/out" 2>&1 || status=$?
    if [ "$status" -ne "$want" ]; then
        fail "$name: exit $status, expected $want: $(cat "$tmp/out")"
        return
    fi
    local text
    for text in "$@"; do
        grep -qF -- "$text" "$tmp/out" || fail "$name: '$text' not in: $(cat "$tmp/out")"
    done
    echo "ok: $name"
}
# refuses NAME TEXT: the last output does not hold TEXT.
refuses() {
    if grep -qF -- "$2" "$tmp/out"; then fail "$1: '$2' named in: $(cat "$tmp/out")"; else echo "ok: $1"; fi
}

# A tree with a file at the limit, two above it (one whose last line has no line break), and
# long files the check leaves alone: not a source, or in a build folder.
make_tree() {
    mkdir -p "$1/src/a b" "$1/tools" "$1/build-test/gen"
    lines 800 >"$1/src/at_limit.cpp"
    lines 801 >"$1/src/a b/over limit.h"
    { lines 800; printf 'no line break'; } >"$1/tools/unterminated.py"
    lines 900 >"$1/src/notes.txt"
    lines 900 >"$1/build-test/gen/generated.cpp"
}

plain="$tmp/plain"
make_tree "$plain"
expect "plain folder: the long sources are named" 1 "$plain" \
    "2 of 3 source files are longer than 800 lines" \
    "src/a b/over limit.h: 801 lines" "tools/unterminated.py: 801 lines"
refuses "plain folder: a file at the limit passes" "at_limit.cpp"
refuses "plain folder: build folders are left alone" "generated.cpp"

checkout="$tmp/checkout"
make_tree "$checkout"
lines 900 >"$checkout/src/untracked.cpp"
git -C "$checkout" init -q && git -C "$checkout" add src/at_limit.cpp "src/a b" tools src/notes.txt ||
    fail "cannot make a git checkout"
expect "checkout: the long tracked sources are named" 1 "$checkout" \
    "2 of 3 source files are longer than 800 lines" \
    "src/a b/over limit.h: 801 lines" "tools/unterminated.py: 801 lines"
refuses "checkout: an untracked file is left alone" "untracked.cpp"

rm "$plain/src/a b/over limit.h" "$plain/tools/unterminated.py"
expect "plain folder: passes once no file is too long" 0 "$plain" \
    "all 1 source files are at most 800 lines long"
mkdir -p "$tmp/empty"
expect "a folder without sources is an error, not a pass" 2 "$tmp/empty" "no source files found"

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
