#!/bin/sh
# The window under pomuta-java, on a virtual X server: it opens and shows the title, SIGTERM to
# the JVM ends it with 0 and the store on disk, and a refused data directory prints pomuta's line
# and exits with 2 once its message box is dismissed (here by SIGTERM), as pomuta does.
# Usage: java_window_test.sh XVFB_RUN POMUTA_JAVA POMUTA
xvfb=$1
pomuta_java=$2
pomuta=$3
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../desktop/checks.sh"

printf 'launch\nexpect-store Key_BGM_Id int 1\n' >"$work/kept.txt"
SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
    "$xvfb" -a -s "-screen 0 1280x1024x24" sh -c '
    pomuta_java=$1
    work=$2
    # run OUT PATTERN STATUS: the window until OUT shows PATTERN (at most a minute) and a second
    # more, then SIGTERM; its exit status into STATUS
    run() {
        "$pomuta_java" --data-dir "$work/data" >"$1" 2>&1 9<&- &
        pid=$!
        i=0
        until grep -q "$2" "$1" || [ $i -gt 600 ]; do i=$((i + 1)); sleep 0.1; done
        sleep 1
        kill -TERM $pid
        wait $pid
        echo $? >"$3"
    }
    run "$work/err" "LoadingScene:onEnter" "$work/status"
    exec 9<"$work/data"
    flock -n 9
    run "$work/refused" "^pomuta: cannot start" "$work/refused.status"
    exec 9<&-' sh "$pomuta_java" "$work"
contains "the window shows the title" "$work/err" "LoadingScene:onEnter"
check "SIGTERM ends the window under pomuta-java" 0 "$(cat "$work/status" 2>/dev/null || echo 99)"
"$pomuta" --headless --data-dir "$work/data" --script "$work/kept.txt" >"$work/kept.out" 2>&1
check "the store after the window" 0 $?
check "a refusal in the window" 2 "$(cat "$work/refused.status" 2>/dev/null || echo 99)"
contains "a refusal names the directory" "$work/refused" \
    "pomuta: cannot start on the data directory $work/data: another pomuta process is using it"
jvm_clean "the window" "$work/err" "$work/refused"
[ "$failures" -eq 0 ]
