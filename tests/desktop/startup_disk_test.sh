#!/bin/sh
# Part of startup_test.sh, run in a mount namespace of its own: a full disk keeps the store where
# it is and refuses the start, and so does a read-only file system.
# Usage: startup_disk_test.sh POMUTA WORK
pomuta=$1
work=$2
disk=$work/disk
mkdir -p "$disk"
mount -t tmpfs -o size=1m tmpfs "$disk" || exit 1
trap 'umount "$disk"' EXIT
. "$(dirname "$0")/checks.sh"
unchanged() {
    if cmp -s "$d/pomuta.sqlite3" "$work/before.sqlite3" && ls -A "$d" | cmp -s - "$work/before.ls"
    then
        echo "ok: $1 leaves the data directory as it was"
    else
        echo "not ok: $1 changed the data directory:"
        ls -la "$d"
        failures=$((failures + 1))
    fi
}

d=$disk/data
printf 'launch\nset Key_Point_Bone int 70\n' >"$work/seed.txt"
"$pomuta" --headless --data-dir "$d" --script "$work/seed.txt" >/dev/null 2>&1
check "a store on the small disk" 0 $?
cp "$d/pomuta.sqlite3" "$work/before.sqlite3"
ls -A "$d" >"$work/before.ls"
printf 'launch\nexpect-store Key_Point_Bone int 70\n' >"$work/kept.txt"

dd if=/dev/zero of="$disk/fill" bs=4096 >/dev/null 2>&1
"$pomuta" --headless --data-dir "$d" --script "$work/kept.txt" >/dev/null 2>"$work/err"
check "a launch on a full disk" 2 $?
contains "a full disk names the directory" "$work/err" "pomuta: cannot start on the data directory $d: "
[ "$(wc -l <"$work/err")" -eq 1 ] || { echo "not ok: more than one line:"; cat "$work/err"; failures=$((failures + 1)); }
unchanged "a full disk"
rm "$disk/fill"
"$pomuta" --headless --data-dir "$d" --script "$work/kept.txt" >"$work/out" 2>&1
check "the store once the disk has room" 0 $?

cp "$d/pomuta.sqlite3" "$work/before.sqlite3"
ls -A "$d" >"$work/before.ls"
mount -o remount,ro "$disk"
"$pomuta" --headless --data-dir "$d" --script "$work/kept.txt" >/dev/null 2>"$work/err"
check "a read-only data directory" 2 $?
contains "a read-only directory says so" "$work/err" \
    "pomuta: cannot start on the data directory $d: it cannot be written (Read-only file system)"
unchanged "a read-only directory"
mount -o remount,rw "$disk"

[ "$failures" -eq 0 ]
