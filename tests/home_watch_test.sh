#!/bin/sh
# home_watch.sh on homes made up for it: what it must name, what it must leave to the user, and
# the test home it empties. Usage: home_watch_test.sh HOME_WATCH_SH
watch=$1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/desktop/checks.sh"

# run NAME HOME PASSWD_HOME: records, runs the rest of the arguments as a change, checks; the
# check's status and report are left in $status and $work/report.
run() {
    name=$1 home=$2 passwd=$3
    shift 3
    rm -rf "$work/state" "$work/test-home"
    HOME=$home POMUTA_HOME_WATCH_PASSWD_HOME=$passwd sh "$watch" record "$work/state" \
        "$work/test-home" >/dev/null 2>&1 || fail "$name: record failed"
    "$@"
    HOME=$home POMUTA_HOME_WATCH_PASSWD_HOME=$passwd sh "$watch" check "$work/state" \
        >"$work/report" 2>&1
    status=$?
}

# A home as a user's looks: an app data folder with records, caches, an editor's folders.
make_home() {
    rm -rf "$1"
    mkdir -p "$1/.local/share/pomuta/outbox/0001" "$1/.cache/vim/undo" "$1/.config/editor"
    echo 'kept' >"$1/.local/share/pomuta/cookies.txt"
    echo '{}' >"$1/.local/share/pomuta/outbox/0001/event.json"
    touch "$1/.old-notes"
}
a=$work/a
b=$work/b

make_home "$a"
make_home "$b"
run "nothing written" "$a" "$b" true
check "nothing written passes" 0 "$status"

# What a test could do, in the environment's home and in the password database's.
tests_write() {
    echo 'event' >"$a/.local/share/pomuta/analytics.log"
    echo 'more' >>"$a/.local/share/pomuta/cookies.txt"
    rm -r "$a/.local/share/pomuta/outbox/0001"
    mkdir -p "$a/.cache/fontconfig" "$b/.java"
    touch "$a/.cache/fontconfig/cache-7"
    mkdir -p "$b/.config/pulse" && touch "$b/.config/pulse/cookie"
}
run "tests write" "$a" "$b" tests_write
check "writes fail the run" 1 "$status"
for entry in "$a/.local/share/pomuta/analytics.log (new or changed)" \
    "$a/.local/share/pomuta/cookies.txt (new or changed)" \
    "$a/.local/share/pomuta/outbox/0001/event.json (removed)" \
    "$a/.cache/fontconfig/cache-7 (new)" "$b/.java (new)" "$b/.config/pulse/cookie (new)"; do
    contains "the report names $entry" "$work/report" "$entry"
done
contains "the report says where" "$work/report" "the tests wrote under the real home"

# What the user's other programs do meanwhile.
user_writes() {
    echo 'ls' >"$a/.bash_history"
    touch "$a/.lesshst" "$a/.viminfo"
    mkdir -p "$a/.cache/vim/undo/deep" && touch "$a/.cache/vim/undo/deep/file"
    rm "$a/.old-notes"
}
make_home "$a"
run "the user writes" "$a" "$b" user_writes
check "history, deep caches and removals outside the data folder are not the tests'" 0 "$status"

# A home that was not there (as /nonexistent for a system user) and that the run made.
run "home created" "$work/none" "$b" mkdir -p "$work/none/.cache"
check "a home made by the run fails it" 1 "$status"
contains "the report names the home" "$work/report" "$work/none (created)"

# The tests' own home starts empty and private at each run.
mkdir -p "$work/test-home/.local/share/pomuta" && touch "$work/test-home/left-over"
HOME=$a POMUTA_HOME_WATCH_PASSWD_HOME=$b sh "$watch" record "$work/state" "$work/test-home" \
    >/dev/null 2>&1
left=$(find "$work/test-home" -mindepth 1 | wc -l)
check "record empties the test home" 0 "$left"
[ "$(stat -c %a "$work/test-home")" = 700 ] && echo "ok: the test home is private" ||
    fail "the test home is $(stat -c %a "$work/test-home"), not 700"

rm -rf "$work/state"
HOME=$a sh "$watch" check "$work/state" >"$work/report" 2>&1
check "a check without a record fails" 1 $?

[ "$failures" -eq 0 ]
