#!/bin/sh
# The data directory as the program meets it: a FIFO or a link in the place of settings.json
# refuses the start at once (one line naming the file, status 2, nothing changed, nothing of a
# link's target read or printed); under umask 000 what the program makes is its user's only; a
# folder others could read is made private and that is said once.
# Usage: data_dir_test.sh POMUTA
pomuta=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
. "$here/checks.sh"

printf 'launch\nexpect-scene LoadingScene\n' >"$work/pass.txt"

# run DIR: the program on DIR, its stderr in $work/err; killed after 30 s (a start that hangs on
# a FIFO), which is status 124.
run() {
    "$pomuta" --headless --data-dir "$1" --script "$work/pass.txt" >/dev/null 2>"$work/err" &
    pid=$!
    (sleep 30 && kill -9 "$pid") >/dev/null 2>&1 &
    dog=$!
    wait "$pid"
    status=$?
    kill "$dog" 2>/dev/null
    [ $status -eq 137 ] && return 124
    return $status
}
one_line() {
    lines=$(wc -l <"$work/err")
    [ "$lines" -eq 1 ] || fail "$1 takes one line, not $lines: $(cat "$work/err")"
}

d=$work/fifo
mkdir -p "$d"
mkfifo "$d/settings.json"
run "$d"
check "settings.json as a FIFO" 2 $?
contains "the FIFO is named" "$work/err" \
    "pomuta: cannot start on the data directory $d: $d/settings.json is a FIFO, not a regular file"
one_line "the FIFO's refusal"
[ "$(ls "$d")" = settings.json ] || fail "the FIFO's refusal changed the directory: $(ls "$d")"

d=$work/link
mkdir -p "$d"
printf '{"weatherApiKey": "TOPSECRET' >"$work/outside.json"
chmod 644 "$work/outside.json"
ln -s "$work/outside.json" "$d/settings.json"
run "$d"
check "settings.json as a link" 2 $?
contains "the link is named" "$work/err" "$d/settings.json is a symbolic link, not a regular file"
one_line "the link's refusal"
grep -q TOPSECRET "$work/err" && fail "the link's target was printed"
[ "$(cat "$work/outside.json")" = '{"weatherApiKey": "TOPSECRET' ] || fail "the target changed"
[ "$(stat -c %a "$work/outside.json")" = 644 ] || fail "the target's mode changed"

# umask 000: the folder, its missing parent and every file the program wrote are private.
(umask 000 && run "$work/new/data")
check "a start under umask 000" 0 $?
for p in new new/data new/data/settings.json new/data/analytics.log; do
    case $p in *.json | *.log) want=600 ;; *) want=700 ;; esac
    mode=$(stat -c %a "$work/$p" 2>/dev/null)
    [ "$mode" = $want ] || fail "$p is $mode under umask 000, not $want"
done
loose=$(find "$work/new" -perm /077 -printf '%m %P\n')
[ -z "$loose" ] || fail "left open to others under umask 000: $loose"

# A folder others can read is tightened, once.
d=$work/loose
mkdir -p "$d"
chmod 755 "$d"
run "$d"
check "a start on a loose folder" 0 $?
contains "the tightening is told" "$work/err" \
    "pomuta: the data directory $d could be read by other users; it is now private to its owner"
one_line "the tightening"
[ "$(stat -c %a "$d")" = 700 ] || fail "the loose folder is $(stat -c %a "$d")"
run "$d"
check "a second start" 0 $?
[ -s "$work/err" ] && fail "a second start said: $(cat "$work/err")"

[ "$failures" -eq 0 ] && echo "ok: the data directory"
[ "$failures" -eq 0 ]
