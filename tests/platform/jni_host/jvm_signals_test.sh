#!/bin/sh
# SIGTERM and SIGINT end a headless run with a Java VM cleanly, with status 0 and what it stored
# on disk; so does SIGTERM twice at once, as coreutils' `timeout` sends it. Under `pomuta --host
# jvm` the app keeps the signals (-Xrs); under pomuta-java the JVM owns them and its shutdown hook
# asks the app to end. PROGRAM and its OPTIONs choose which; POMUTA reads the store afterwards.
# Usage: jvm_signals_test.sh POMUTA PROGRAM [OPTION...]
pomuta=$1
program=$2
shift 2
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../../desktop/checks.sh"

printf 'launch\nset Key_Point_Bone int 70\ndump store\nadvance 100h\n' >"$work/long.txt"
printf 'launch\nexpect-store Key_Point_Bone int 70\n' >"$work/kept.txt"
for case in TERM INT TERM+TERM; do
    signal=${case%%+*}
    d=$work/$case
    # A command the shell puts in the background starts with SIGINT ignored, and the JVM keeps
    # a signal ignored that way; env gives it the default, as a terminal's foreground job has.
    env --default-signal=INT "$program" "$@" --headless --data-dir "$d" --script "$work/long.txt" \
        >"$work/out" 2>"$work/err" &
    app=$!
    # The store dump comes after launch, once the VM runs.
    i=0
    until grep -q Key_Point_Bone "$work/out" 2>/dev/null; do
        i=$((i + 1))
        if [ $i -gt 600 ] || ! kill -0 "$app" 2>/dev/null; then
            fail "the run with the Java VM did not start: $(cat "$work/err")"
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
    check "SIG$case ends a run with the Java VM" 0 $?
    kill "$dog" 2>/dev/null
    jvm_clean "SIG$case" "$work/err"
    "$pomuta" --headless --data-dir "$d" --script "$work/kept.txt" >"$work/kept.out" 2>&1
    check "the store after SIG$case" 0 $?
done

[ "$failures" -eq 0 ]
