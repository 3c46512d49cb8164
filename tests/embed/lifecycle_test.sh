#!/bin/sh
# Input, lifecycle and host answers from Java threads other than the engine's, through
# EmbedDriver on pomuta-java: each reaches the app on the engine thread in the frame it was
# posted for (the natives refuse any other thread), My Page hears of pause and resume as on the
# in-process host, a touch and the back key work as the window's, a picker answer arrives, and
# destroy ends the run with the store on disk. Each script also runs without the Java events and
# must then fail, so that it shows they arrived. Usage: lifecycle_test.sh POMUTA_JAVA TEST_CLASSES
# POMUTA
pomuta_java=$1
export POMUTA_JAVA_CLASSES=$2
pomuta=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
. "$here/../desktop/checks.sh"
export POMUTA_JAVA_MAIN=jp.pomuta.app.testing.EmbedDriver

# drive NAME PLAN SCRIPT EXPECTED-STATUS [CREATE]: the run's data folder is $work/NAME, given
# on the command line, or to create() with CREATE (create=WIDTH:HEIGHT:DENSITY)
drive() {
    if [ -n "$5" ]; then
        where="$5:$work/$1"
    else
        where="--data-dir=$work/$1"
    fi
    (cd "$work" && timeout 240 "$pomuta_java" "$2" "$where" --headless --script "$here/$3") \
        >"$work/out" 2>"$work/err"
    status=$?
    check "$1" "$4" $status
    [ $status -eq "$4" ] || cat "$work/out" "$work/err"
    jvm_clean "$1" "$work/err"
}

drive "pause and resume from Java reach My Page" 600:pause,432660:resume \
    lifecycle_pause_resume.txt 0
contains "both on the engine thread" "$work/out" "2 actions ran on the engine thread"
drive "without them the script fails" - lifecycle_pause_resume.txt 1

drive "a touch and the back key from Java" 30:tap@360@640,160:back lifecycle_touch_back.txt 0
contains "both on the engine thread" "$work/out" "2 actions ran on the engine thread"
drive "without them the script fails" - lifecycle_touch_back.txt 1

drive "a picker answer from a Java thread, then destroy" 220:picker@19@15,300:destroy \
    lifecycle_answer_destroy.txt 0
contains "both on the engine thread" "$work/out" "2 actions ran on the engine thread, 300 frames"
printf 'launch\nexpect-store Key_Point_Bone int 70\n' >"$work/kept.txt"
"$pomuta" --headless --data-dir "$work/a picker answer from a Java thread, then destroy" \
    --script "$work/kept.txt" >"$work/kept.out" 2>&1
check "destroy left the store on disk" 0 $?
drive "without the answer the script fails" 300:destroy lifecycle_answer_destroy.txt 1

drive "create's frame, density and data folder" - lifecycle_create.txt 0 create=1080:1920:3
# The PNG header's width and height, big-endian, after its 16 bytes of signature and chunk head.
size=$(od -An -tu1 -j16 -N8 "$work/shots/my_page.png" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}')
[ "$size" = 1080x1920 ] || fail "the screenshot is $size, not the frame create() was given"
[ -f "$work/create's frame, density and data folder/pomuta.sqlite3" ] ||
    fail "the store is not in the data folder create() was given"
drive "without them the script fails" - lifecycle_create.txt 1 create=0:0:0

[ "$failures" -eq 0 ]
