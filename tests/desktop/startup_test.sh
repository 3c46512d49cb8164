#!/bin/sh
# The program's refusals to start and its clean end on a signal: a second instance, a full disk,
# a read-only data directory, SIGTERM headless and in the window. A refusal is one line on
# stderr naming the data directory, exit status 2, and the directory left as it was.
# Usage: startup_test.sh POMUTA
pomuta=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
. "$here/checks.sh"

one_line() {
    lines=$(wc -l <"$2")
    if [ "$lines" -ne 1 ]; then
        echo "not ok: $1 takes one line, not $lines:"
        cat "$2"
        failures=$((failures + 1))
    fi
}
# wait_ready FILE: until the running instance has written its first output to FILE, which it
# does after launch, when it holds its data directory (at most 20 s). Asking the lock itself
# would hold it for an instant, in the way of the instance taking it.
wait_ready() {
    i=0
    until [ -s "$1" ]; do
        i=$((i + 1))
        [ $i -gt 400 ] && return 1
        sleep 0.05
    done
}
# wait_for PID SECONDS: its exit status, or 124 after killing it when it outlives SECONDS.
wait_for() {
    # Without output of its own, so the sleep it leaves behind does not hold the test's output.
    (sleep "$2" && kill -9 "$1") >/dev/null 2>&1 &
    dog=$!
    wait "$1"
    status=$?
    kill "$dog" 2>/dev/null
    [ $status -eq 137 ] && return 124
    return $status
}

printf 'launch\nexpect-scene LoadingScene\n' >"$work/pass.txt"

# A second instance on the data directory of a running one refuses at once; SIGTERM ends the
# first cleanly with 0, and what it stored is there.
d=$work/shared
mkdir -p "$d"
printf 'launch\nset Key_Point_Bone int 70\ndump store\nadvance 100h\n' >"$work/long.txt"
"$pomuta" --headless --data-dir "$d" --script "$work/long.txt" >"$work/first.out" 2>&1 &
first=$!
wait_ready "$work/first.out" || echo "not ok: the first instance did not start"
"$pomuta" --headless --data-dir "$d" --script "$work/pass.txt" >/dev/null 2>"$work/err"
check "a second instance" 2 $?
contains "a second instance names the directory and the reason" "$work/err" \
    "pomuta: cannot start on the data directory $d: another pomuta process is using it"
one_line "a second instance" "$work/err"
kill -TERM "$first"
wait_for "$first" 30
check "SIGTERM ends a headless run" 0 $?
printf 'launch\nexpect-store Key_Point_Bone int 70\n' >"$work/kept.txt"
"$pomuta" --headless --data-dir "$d" --script "$work/kept.txt" >"$work/out" 2>&1
check "the store after SIGTERM" 0 $?

# SIGINT, as Ctrl-C gives it, ends a run the same way.
"$pomuta" --headless --data-dir "$d" --script "$work/long.txt" >"$work/second.out" 2>&1 &
first=$!
wait_ready "$work/second.out"
kill -INT "$first"
wait_for "$first" 30
check "SIGINT ends a headless run" 0 $?

# coreutils' `timeout` sends SIGTERM to the process and to its group: two at once are one
# request, ended in order with 0 and the store kept.
"$pomuta" --headless --data-dir "$d" --script "$work/long.txt" >"$work/third.out" 2>&1 &
first=$!
wait_ready "$work/third.out"
kill -TERM "$first"
kill -TERM "$first"
wait_for "$first" 30
check "two SIGTERMs at once end a headless run" 0 $?
"$pomuta" --headless --data-dir "$d" --script "$work/kept.txt" >"$work/out" 2>&1
check "the store after two SIGTERMs" 0 $?

# A full disk and a read-only directory, on a small file system of our own (needs a mount
# namespace; skipped without one).
if unshare -m sh -c 'mount -t tmpfs -o size=1m tmpfs "$1"' sh "$work" 2>/dev/null; then
    unshare -m sh "$here/startup_disk_test.sh" "$pomuta" "$work"
    status=$?
    [ $status -ne 0 ] && failures=$((failures + 1))
else
    echo "skip: no mount namespace here for the full-disk and read-only cases"
fi

# In the window: SIGTERM ends the app with 0; a refusal prints its line and shows its message
# box until it is dismissed (here by SIGTERM), then exits with 2.
if command -v xvfb-run >/dev/null 2>&1; then
    w=$work/window
    mkdir -p "$w"
    SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
        xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
        "$1" --data-dir "$2/data" >"$2/err" 2>&1 &
        pid=$!
        i=0
        until grep -q "LoadingScene:onEnter" "$2/err" || [ $i -gt 300 ]; do i=$((i + 1)); sleep 0.1; done
        sleep 1
        kill -TERM $pid
        wait $pid
        echo $? >"$2/status"
        # This shell holds the directory as another instance would.
        exec 9<"$2/data"
        flock -n 9
        "$1" --data-dir "$2/data" >"$2/refused" 2>&1 9<&- &
        pid=$!
        sleep 3
        kill -TERM $pid
        wait $pid
        echo $? >"$2/refused.status"
        exec 9<&-' sh "$pomuta" "$w"
    check "SIGTERM ends the window" 0 "$(cat "$w/status" 2>/dev/null || echo 99)"
    check "a refusal in the window" 2 "$(cat "$w/refused.status" 2>/dev/null || echo 99)"
    contains "a refusal in the window names the directory" "$w/refused" \
        "pomuta: cannot start on the data directory $w/data: another pomuta process is using it"
else
    echo "skip: no xvfb-run for the window cases"
fi

[ "$failures" -eq 0 ]
