#!/bin/sh
# pomuta-java takes exactly pomuta's arguments and gives the same standard output, the same
# error lines and the same exit status: help, version, bad options, a subcommand, scripts that
# pass, fail and do not parse, a script on standard input, a refused data directory.
# Usage: java_cli_test.sh POMUTA_JAVA POMUTA
pomuta_java=$1
pomuta=$2
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../desktop/checks.sh"

printf 'now 2026-03-05 08:30\nlaunch\nexpect-audio sound/tw029.mp3 playing\n' >"$work/pass.txt"
printf 'now 2026-03-05 08:30\nlaunch\nexpect-audio sound/tw029.mp3 paused\n' >"$work/fail.txt"
printf 'launch\nfrobnicate 3\n' >"$work/bad.txt"
printf 'x' >"$work/a-file"

# same NAME STATUS ARGUMENTS...: pomuta gives STATUS, and pomuta-java what pomuta gives
# (standard input from $work/stdin)
same() {
    name=$1
    expect=$2
    shift 2
    "$pomuta" "$@" <"$work/stdin" >"$work/a.out" 2>"$work/a.err"
    a=$?
    "$pomuta_java" "$@" <"$work/stdin" >"$work/b.out" 2>"$work/b.err"
    b=$?
    check "$name: pomuta-java's status is pomuta's ($a)" "$a" "$b"
    cmp -s "$work/a.out" "$work/b.out" || fail "$name: standard output differs: $(diff "$work/a.out" "$work/b.out")"
    # The lines pomuta writes itself; the app's log and the VM's warnings may add others.
    grep '^pomuta' "$work/a.err" >"$work/a.lines"
    grep '^pomuta' "$work/b.err" >"$work/b.lines"
    cmp -s "$work/a.lines" "$work/b.lines" || fail "$name: error lines differ: $(diff "$work/a.lines" "$work/b.lines")"
    [ "$a" -eq "$expect" ] || fail "$name: pomuta itself gave $a, not $expect"
}

: >"$work/stdin"
same "--help" 0 --help
same "--version" 0 --version
same "an unknown option" 2 --frobnicate
same "a plain word" 2 frobnicate
same "a subcommand's help" 0 export --help
same "a passing script" 0 --headless --script "$work/pass.txt"
same "a failing script" 1 --headless --script "$work/fail.txt"
same "a script that does not parse" 2 --headless --script "$work/bad.txt"
cp "$work/pass.txt" "$work/stdin"
same "a script on standard input" 0 --headless --script -
: >"$work/stdin"
same "a data directory that is a file" 2 --headless --data-dir "$work/a-file" \
    --script "$work/pass.txt"
[ "$failures" -eq 0 ]
