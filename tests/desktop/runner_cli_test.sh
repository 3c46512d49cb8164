#!/bin/sh
# The runner as a program: its exit statuses, its failure lines and its command-line errors.
# Usage: runner_cli_test.sh POMUTA
pomuta=$1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/checks.sh"

printf 'launch\nexpect-scene LoadingScene\n' >"$work/pass.txt"
"$pomuta" --headless --data-dir "$work/d1" --script "$work/pass.txt" >"$work/out" 2>&1
check "a script whose expectations hold" 0 $?

printf 'launch\nexpect-scene MyPageScene\nexpect-scene LoadingScene\n' >"$work/fail.txt"
"$pomuta" --headless --data-dir "$work/d2" --script "$work/fail.txt" >"$work/out" 2>/dev/null
check "a failed expectation" 1 $?
contains "the failure line names the line, the expected and the found" "$work/out" \
    "FAIL line 2: scene MyPageScene, found LoadingScene"

printf 'set Key_X int 1\nlaunch\nfly\n' >"$work/bad.txt"
"$pomuta" --headless --data-dir "$work/d3" --script "$work/bad.txt" >"$work/out" 2>"$work/err"
check "a script that does not parse" 2 $?
contains "the parse error names file and line" "$work/err" "bad.txt:3: unknown command 'fly'"
if [ -e "$work/d3" ]; then
    echo "not ok: nothing runs before the whole script parses (the data directory was made)"
    failures=$((failures + 1))
fi

printf 'launch\nhost picker 9 0\nexpect-scene LoadingScene\n' |
    "$pomuta" --headless --data-dir "$work/d4" --script - >"$work/out" 2>/dev/null
check "an action that cannot be done, script from standard input" 1 $?
contains "the action's failure" "$work/out" "FAIL line 2: a pending time picker, found none"

"$pomuta" --headless --script "$work/missing.txt" >/dev/null 2>"$work/err"
check "a script that cannot be read" 2 $?

# A script that takes screenshots ends with one line naming the folder that holds them all, made
# absolute from where it ran; one that takes none says nothing of them.
grep -q "screenshots in" "$work/out" && fail "a script without screenshots names a folder"
mkdir "$work/cwd"
printf 'launch\nadvance 100ms\nscreenshot shots/a/1.png\nscreenshot shots/b/../b/2.png\n' >"$work/shots.txt"
(cd "$work/cwd" && "$pomuta" --headless --data-dir "$work/d5" --script "$work/shots.txt") \
    >"$work/out" 2>/dev/null
check "a script with screenshots" 0 $?
[ "$(tail -n 1 "$work/out")" = "pomuta: screenshots in $work/cwd/shots" ] &&
    [ -f "$work/cwd/shots/a/1.png" ] && [ -f "$work/cwd/shots/b/2.png" ] &&
    echo "ok: the last line names the screenshots' folder" ||
    fail "the last line does not name $work/cwd/shots: $(cat "$work/out")"

"$pomuta" --frobnicate >/dev/null 2>"$work/err"
check "an unknown option" 2 $?
contains "the unknown option is named" "$work/err" "unknown option '--frobnicate'"
"$pomuta" --frame 10 >/dev/null 2>&1
check "a bad frame size" 2 $?
"$pomuta" --headless >/dev/null 2>&1
check "--headless without a script" 2 $?
"$pomuta" --help >"$work/out" 2>&1
check "--help" 0 $?
contains "--help shows the options" "$work/out" "--content-server URL"
"$pomuta" --version >"$work/out" 2>&1
check "--version" 0 $?
contains "--version names the program" "$work/out" "pomuta "

env -u DISPLAY -u WAYLAND_DISPLAY "$pomuta" --data-dir "$work/d5" >"$work/out" 2>&1
check "no display" 1 $?
contains "no display: says how to run headless" "$work/out" "run --headless --script"
lines=$(wc -l <"$work/out")
if [ "$lines" -ne 1 ]; then
    echo "not ok: no display takes one line, not $lines:"
    cat "$work/out"
    failures=$((failures + 1))
fi

# A display that is named but not there is refused in one line, not run on a driver that shows
# nothing.
# SDL keeps its D-Bus connection for the life of the process (see lsan.supp).
env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:65000 \
    LSAN_OPTIONS="suppressions=$(dirname "$0")/../lsan.supp:print_suppressions=0" \
    "$pomuta" --data-dir "$work/d6" >"$work/out" 2>&1
check "a display that cannot be opened" 2 $?
contains "a refused display names it" "$work/out" "cannot open the display (DISPLAY :65000, x11)"
lines=$(wc -l <"$work/out")
if [ "$lines" -ne 1 ]; then
    echo "not ok: a refused display takes one line, not $lines:"
    cat "$work/out"
    failures=$((failures + 1))
fi

# Headless without --data-dir: a fresh data directory each time, removed at the end, so the
# same script means the same thing twice in a row.
cat >"$work/twice.txt" <<'SCRIPT'
expect-store-missing Key_Roster_SAVE_Start_HH
set Key_Roster_SAVE_Start_HH int 9
launch
advance 500ms
SCRIPT
mkdir -p "$work/tmp"
for run in first second; do
    (cd "$work" && TMPDIR="$work/tmp" "$pomuta" --headless --script "$work/twice.txt") \
        >"$work/out" 2>&1
    check "headless without --data-dir, $run run" 0 $?
done
left=$(find "$work/tmp" -mindepth 1 | wc -l)
if [ "$left" -ne 0 ]; then
    echo "not ok: the temporary data directory is left behind:"
    find "$work/tmp"
    failures=$((failures + 1))
fi
# An explicit one keeps its data: the second run sees the first one's roster.
"$pomuta" --headless --data-dir "$work/kept" --script "$work/twice.txt" >/dev/null 2>&1
"$pomuta" --headless --data-dir "$work/kept" --script "$work/twice.txt" >"$work/out" 2>&1
check "an explicit --data-dir keeps its data" 1 $?

[ "$failures" -eq 0 ]
