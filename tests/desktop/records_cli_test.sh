#!/bin/sh
# export, backup and restore as a user runs them: exit statuses, error lines, files left behind,
# and a backup taken while the app clocks out. Usage: records_cli_test.sh POMUTA
pomuta=$1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/checks.sh"

# A working day: clocked in at 08:50 on 09:00-18:00, clocked out at 18:45, with long stretches
# of app time before and after the clock-out so that backups run beside it.
cat >"$work/day.txt" <<'SCRIPT'
now 2026-03-05 08:50
set Key_Init_APP_Flag bool false
set Key_Roster_SAVE_Start_HH int 9
set Key_Roster_SAVE_Start_MM int 0
set Key_Roster_SAVE_End_HH int 18
set Key_Roster_SAVE_End_MM int 0
launch
tap-image bg_loading.jpg
advance 1.2s
tap-image button_attend_off.png
advance 1s
tap-image button_yes_off.png
advance 1.6s
expect-store Key_Recored_2026_2_5 int 1
advance 30m
now 2026-03-05 18:45
advance 2s
tap-image button_clockout_off.png
advance 1s
tap-image button_yes_off.png
expect-store Key_Recored_2026_2_5 int 2
advance 30m
SCRIPT

header="date,weekday,state,roster_start,roster_end,clock_out,overtime_minutes"
clockedIn="2026-03-05,Thu,1,09:00,18:00,,"
clockedOut="2026-03-05,Thu,2,09:00,18:00,18:45,45"

"$pomuta" --headless --data-dir "$work/app" --script "$work/day.txt" >"$work/run.out" 2>&1 &
app=$!
# Backups in a loop for as long as the app runs; each must be a whole store of one moment.
n=0
while kill -0 "$app" 2>/dev/null; do
    n=$((n + 1))
    if [ -e "$work/app/pomuta.sqlite3" ]; then
        "$pomuta" backup --data-dir "$work/app" "$work/b$n.sqlite3" 2>>"$work/backup.err" ||
            fail "backup $n beside the running app: $(tail -n 1 "$work/backup.err")"
        sleep 0.01
    fi
done
wait "$app"
check "the working day runs" 0 $?
seen=""
for b in "$work"/b*.sqlite3; do
    [ -e "$b" ] || continue
    rm -rf "$work/check" && mkdir "$work/check" && cp "$b" "$work/check/pomuta.sqlite3"
    "$pomuta" export --data-dir "$work/check" >"$work/check.csv" 2>&1 ||
        fail "export of $b: $(cat "$work/check.csv")"
    row=$(tr -d '\r' <"$work/check.csv" | sed -n 2p)
    case "$row" in
        "") seen="$seen before" ;;
        "$clockedIn") seen="$seen in" ;;
        "$clockedOut") seen="$seen out" ;;
        *) fail "backup $b holds a store of no single moment: '$row'" ;;
    esac
done
echo "ok: $n backups beside the app, states seen:$(echo "$seen" | tr ' ' '\n' | sort -u | tr '\n' ' ')"

# Export of the finished day: stdout, --out, --bom, and the store left as it was.
cp "$work/app/pomuta.sqlite3" "$work/store.before"
"$pomuta" export --data-dir "$work/app" >"$work/out.csv" 2>"$work/err"
check "export to standard output" 0 $?
printf '%s\r\n%s\r\n' "$header" "$clockedOut" >"$work/expected.csv"
cmp -s "$work/out.csv" "$work/expected.csv" && echo "ok: the exported rows" ||
    fail "the exported rows: $(cat -A "$work/out.csv")"
"$pomuta" export --data-dir="$work/app" --from 2026-03 --to=2026-03 --out "$work/file.csv" --bom
check "export to a file" 0 $?
printf '\357\273\277' | cat - "$work/expected.csv" | cmp -s - "$work/file.csv" &&
    echo "ok: --out with --bom" || fail "--out with --bom: $(cat -A "$work/file.csv")"
"$pomuta" backup --data-dir "$work/app" "$work/final.sqlite3" 2>"$work/err"
check "a backup" 0 $?
contains "the backup says what it did" "$work/err" "backed up"
cmp -s "$work/app/pomuta.sqlite3" "$work/store.before" && echo "ok: export and backup change nothing" ||
    fail "export and backup changed the store"

# Restore: into a fresh directory, over a store, never over a damaged file.
mkdir "$work/fresh"
"$pomuta" restore "$work/final.sqlite3" --data-dir "$work/fresh" 2>"$work/err"
check "restore into a directory with no store" 0 $?
"$pomuta" export --data-dir "$work/fresh" | cmp -s - "$work/expected.csv" &&
    echo "ok: the restored store exports the same rows" || fail "the restored store's rows differ"
printf 'garbage' >"$work/damaged.sqlite3"
"$pomuta" restore "$work/damaged.sqlite3" --data-dir "$work/app" 2>"$work/err"
check "restore of a damaged file" 1 $?
contains "the damaged file is named" "$work/err" "is not a sound Pomuta store"
cmp -s "$work/app/pomuta.sqlite3" "$work/store.before" && echo "ok: a refused restore changes nothing" ||
    fail "a refused restore changed the store"
"$pomuta" restore "$work/final.sqlite3" --data-dir "$work/app" 2>"$work/err"
check "restore over a store" 0 $?
contains "the old store is kept" "$work/err" "pomuta.sqlite3.before-restore-"

# Not while an app runs on the directory.
printf 'launch\nadvance 2h\n' >"$work/long.txt"
"$pomuta" --headless --data-dir "$work/busy" --script "$work/long.txt" >/dev/null 2>&1 &
busy=$!
while [ ! -e "$work/busy/pomuta.sqlite3" ] && kill -0 "$busy" 2>/dev/null; do sleep 0.05; done
"$pomuta" restore "$work/final.sqlite3" --data-dir "$work/busy" 2>"$work/err"
check "restore beside a running app" 1 $?
contains "restore says the app runs" "$work/err" "the app is running on"
[ -e "$work/busy/pomuta.sqlite3.before-restore-"* ] 2>/dev/null &&
    fail "a refused restore kept a store aside"
kill -TERM "$busy"
wait "$busy"

# A file that is not regular, given to restore, is refused at once, and a damaged one in one line
# however many problems SQLite finds in it.
mkfifo "$work/fifo"
# Eight years of days off, every day up to the 28th.
{
    echo launch
    for year in 2000 2001 2002 2003 2004 2005 2006 2007; do
        month=0
        while [ $month -lt 12 ]; do
            day=1
            while [ $day -le 28 ]; do
                echo "set Key_Recored_${year}_${month}_$day int 3"
                day=$((day + 1))
            done
            month=$((month + 1))
        done
    done
} >"$work/many.txt"
"$pomuta" --headless --data-dir "$work/many" --script "$work/many.txt" >"$work/err" 2>&1
check "a store of many records" 0 $?
"$pomuta" backup --data-dir "$work/many" "$work/corrupt.sqlite3" 2>/dev/null
# Zeros over the cell pointers of a page of the table: each cell points out of its page.
dd if=/dev/zero of="$work/corrupt.sqlite3" bs=1 seek=8200 count=1200 conv=notrunc 2>/dev/null
# The data folder's own files: a link or a FIFO at one of the store's names refuses the start.
mkdir "$work/linked" "$work/fifoed"
cp "$work/final.sqlite3" "$work/linked/pomuta.sqlite3"
cp "$work/final.sqlite3" "$work/fifoed/pomuta.sqlite3"
printf 'not the store\n' >"$work/elsewhere"
ln -s "$work/elsewhere" "$work/linked/pomuta.sqlite3-wal"
mkfifo "$work/fifoed/pomuta.sqlite3-shm"
printf 'launch\n' >"$work/launch.txt"
ln -s "$work/elsewhere" "$work/out-link.csv"

# Bad input: one line, a non-zero exit.
mkdir "$work/empty"
while IFS='|' read -r expected fragment args; do
    # shellcheck disable=SC2086
    eval "set -- $args"
    "$pomuta" "$@" >"$work/out" 2>"$work/err"
    check "pomuta $args" "$expected" $?
    contains "pomuta $args says why" "$work/err" "$fragment"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "pomuta $args: more than one line: $(cat "$work/err")"
done <<CASES
2|--data-dir DIR is required|export
1|no data directory|export --data-dir "$work/nowhere"
1|no store in|export --data-dir "$work/empty"
2|--from wants YYYY-MM|export --data-dir "$work/app" --from 2026-13
2|is after --to|export --data-dir "$work/app" --from 2026-04 --to 2026-03
2|unknown option '--frobnicate'|export --data-dir "$work/app" --frobnicate
2|unknown command 'frobnicate'; the commands are export, backup and restore (see --help)|frobnicate --data-dir "$work/app"
1|cannot create a file beside $work/no/such/dir/out.csv|export --data-dir "$work/app" --out "$work/no/such/dir/out.csv"
2|name the FILE|backup --data-dir "$work/app"
1|no directory|backup --data-dir "$work/app" "$work/no/such/dir/b.sqlite3"
1|no store in|backup --data-dir "$work/empty" "$work/b.sqlite3"
2|unexpected argument|restore a b --data-dir "$work/app"
1|no data directory|restore "$work/final.sqlite3" --data-dir "$work/nowhere"
1|$work/fifo is a FIFO, not a regular file; nothing was changed|restore "$work/fifo" --data-dir "$work/app"
1|$work/empty is a folder, not a regular file; nothing was changed|restore "$work/empty" --data-dir "$work/app"
1|is not a sound Pomuta store (integrity check: |restore "$work/corrupt.sqlite3" --data-dir "$work/app"
2|$work/fifo is a FIFO, not a regular file; it is left as it is|export --data-dir "$work/app" --out "$work/fifo"
2|$work/out-link.csv is a symbolic link, not a regular file|export --data-dir "$work/app" --out "$work/out-link.csv"
2|$work/empty is a folder, not a regular file|export --data-dir "$work/app" --out "$work/empty"
1|$work/fifo is a FIFO, not a regular file; it is left as it is|backup --data-dir "$work/app" "$work/fifo"
2|$work/linked/pomuta.sqlite3-wal is a symbolic link, not a regular file|--headless --data-dir "$work/linked" --script "$work/launch.txt"
2|$work/fifoed/pomuta.sqlite3-shm is a FIFO, not a regular file|--headless --data-dir "$work/fifoed" --script "$work/launch.txt"
CASES
[ -p "$work/fifo" ] && [ -L "$work/out-link.csv" ] && [ -L "$work/linked/pomuta.sqlite3-wal" ] &&
    [ "$(cat "$work/elsewhere")" = "not the store" ] && echo "ok: what was refused is left as it was" ||
    fail "a refused FIFO or link was changed"

# "-" is standard output; a standard output that cannot be written fails in one line.
"$pomuta" export --data-dir "$work/app" --out - >"$work/dash.csv" 2>"$work/err"
check "export --out -" 0 $?
cmp -s "$work/dash.csv" "$work/expected.csv" && [ ! -e ./- ] && echo "ok: --out - is standard output" ||
    fail "--out - is not standard output"
for out in "" "--out -"; do
    # shellcheck disable=SC2086
    "$pomuta" export --data-dir "$work/app" $out >/dev/full 2>"$work/err"
    check "export $out to a full standard output" 1 $?
    contains "export $out says so" "$work/err" "cannot write to standard output"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "export $out to /dev/full: $(cat "$work/err")"
done

# A full disk: the file export was to replace stays as it was, and no temporary file is left
# (on a small file system of our own; skipped without a mount namespace).
mkdir "$work/small"
printf 'older\n' >"$work/small.before"
if unshare -m sh -c 'mount -t tmpfs -o size=16k tmpfs "$1"' sh "$work/small" 2>/dev/null; then
    unshare -m sh -c '
        mount -t tmpfs -o size=16k tmpfs "$1" || exit 3
        cp "$2/small.before" "$1/records.csv"
        "$3" export --data-dir "$2/many" --out "$1/records.csv" 2>"$2/err"
        echo $? >"$2/status"
        ls -A "$1" >"$2/small.ls"
        cp "$1/records.csv" "$2/small.after"' sh "$work/small" "$work" "$pomuta"
    check "export onto a full disk" 1 "$(cat "$work/status")"
    contains "a full disk says so" "$work/err" "No space left on device"
    [ "$(cat "$work/small.ls")" = "records.csv" ] && cmp -s "$work/small.before" "$work/small.after" &&
        echo "ok: a full disk leaves the file as it was and no temporary file" ||
        fail "a full disk left: $(cat "$work/small.ls")"
else
    echo "skip: no mount namespace here for the full-disk export"
fi

# Each subcommand's --help: its usage on standard output, status 0, whatever else is given;
# export's names the state codes of its CSV.
for command in export backup restore; do
    "$pomuta" "$command" --frobnicate --help >"$work/out" 2>"$work/err"
    check "$command --help" 0 $?
    contains "$command --help gives its usage" "$work/out" "usage: pomuta $command "
    [ ! -s "$work/err" ] || fail "$command --help wrote to standard error: $(cat "$work/err")"
done
"$pomuta" export -h >"$work/out" 2>&1
contains "export -h names the states" "$work/out" "state              1 clocked in, 2 clocked out, 3 day off"

"$pomuta" --help >"$work/out" 2>&1
contains "--help lists export" "$work/out" "pomuta export --data-dir DIR"
contains "--help lists restore" "$work/out" "pomuta restore FILE --data-dir DIR"

[ "$failures" -eq 0 ]
