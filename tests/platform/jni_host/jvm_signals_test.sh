#!/bin/sh
# The JVM host leaves SIGTERM and SIGINT to the app (-Xrs): either ends a headless run with the
# Java host cleanly, with status 0 and what it stored on disk; so does SIGTERM twice at once, as
# coreutils' `timeout` sends it. Usage: jvm_signals_test.sh POMUTA
pomuta=$1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../../desktop/checks.sh"

printf 'launch\nset Key_Point_Bone int 70\ndump store\nadvance 100h\n' >"$work/long.txt"
printf 'launch\nexpect-store Key_Point_Bone int 70\n' >"$work/kept.txt"
for case in TERM INT TERM+TERM; do
    signal=${case%%+*}
    d=$work/$case
    "$pomuta" --headless --host jvm --data-dir "$d" --script "$work/long.txt" >"$work/out" \
        2>"$work/err" &
    app=$!
    # The store dump comes after launch, once the VM runs.
    i=0
    until grep -q Key_Point_Bone "$work/out" 2>/dev/null; do
        i=$((i + 1))
        if [ $i -gt 600 ] || ! kill -0 "$app" 2>/dev/null; then
            fail "the run with the Java host did not start: $(cat "$work/err")"
            break
        fi
        sleep 0.05
    done
    # One kill for both signals of a pair: two commands could fall more than the app's repeat
    # window apart on a loaded machine, and a late repeat rightly ends the app at once.
    if [ "$case" != "$signal" ]; then
        kill -"$signal" "$app" "$app"
    else
        kill -"$signal" "$app"
    fi
    (sleep 30 && kill -9 "$app") >/dev/null 2>&1 &
    dog=$!
    wait "$app"
    check "SIG$case ends a run with the Java host" 0 $?
    kill "$dog" 2>/dev/null
    "$pomuta" --headless --data-dir "$d" --script "$work/kept.txt" >"$work/kept.out" 2>&1
    check "the store after SIG$case" 0 $?
done

[ "$failures" -eq 0 ]
