#!/bin/sh
# Watches the real home of the user running the tests while CTest runs the suite:
#
#   home_watch.sh record STATE_DIR TEST_HOME   (first: lists what is there, empties TEST_HOME)
#   home_watch.sh check STATE_DIR              (last: fails naming what the run made or changed)
#
# Every other test runs with HOME and the XDG folders inside TEST_HOME; these two run with the
# environment CTest was given, so they see the real home both as HOME says and as the password
# database says (a JVM, for one, takes its user.home from the latter).
#
# What counts: the tests' own writes, not those of the user's other programs running meanwhile
# (shells, editors, language tools), which also write under the home. So the watch covers where
# these tests or the libraries they load could write:
# - the app's data folder, ~/.local/share/pomuta, in full: any entry new, changed or gone, since
#   nothing but the app itself has a reason to touch it and a test that does spoils real records;
# - new entries in the home's top level (shell and editor history files left aside), and new
#   entries one or two levels down in ~/.config, ~/.cache, ~/.local/share and ~/.local/state,
#   where fontconfig, the shader cache, the sound server's client and the like put theirs.
# Deeper entries there, and entries that disappear outside the data folder, are left to the user.
set -eu

usage="usage: home_watch.sh record STATE_DIR TEST_HOME | check STATE_DIR"
[ $# -ge 2 ] || {
    echo "home_watch: $usage" >&2
    exit 2
}
mode=$1
state=$2

# The real homes: the environment's and the password database's, once each. (The watch's own test
# names the second in POMUTA_HOME_WATCH_PASSWD_HOME, so that it sees only homes it made up.)
homes() {
    if [ -n "${POMUTA_HOME_WATCH_PASSWD_HOME:-}" ]; then
        entry=$POMUTA_HOME_WATCH_PASSWD_HOME
    else
        entry=$(getent passwd "$(id -u)" 2>/dev/null | cut -d: -f6) || entry=''
    fi
    for home in "${HOME:-}" "$entry"; do
        [ -n "$home" ] && [ "$home" != / ] && printf '%s\n' "$home"
    done | sort -u
}

# One line per watched entry. The data folder's lines carry type, size and modification time so
# that a change shows; the rest carry the name alone.
listing() {
    home=$1
    if [ ! -d "$home" ]; then
        printf 'absent %s\n' "$home"
        return
    fi
    find "$home" -mindepth 1 -maxdepth 1 \
        ! -name '.*history*' ! -name '.lesshst' ! -name '.viminfo*' ! -name '.*.sw?' \
        ! -name '.sudo_as_admin_successful' -printf 'entry %p\n' 2>/dev/null || true
    for folder in .config .cache .local/share .local/state; do
        [ -d "$home/$folder" ] &&
            find "$home/$folder" -mindepth 1 -maxdepth 2 -printf 'entry %p\n' 2>/dev/null
    done | awk -v data="entry $home/.local/share/pomuta/" 'index($0, data) != 1'
    [ -d "$home/.local/share/pomuta" ] &&
        find "$home/.local/share/pomuta" -mindepth 1 -printf 'data %p %y %s %T@\n' 2>/dev/null
    return 0
}

snapshot() {
    homes | while IFS= read -r home; do listing "$home"; done | LC_ALL=C sort -u
}

case "$mode" in
    record)
        [ $# -eq 3 ] || {
            echo "home_watch: $usage" >&2
            exit 2
        }
        test_home=$3
        mkdir -p "$state"
        # Each run starts from an empty home of its own, so no test passes on what an earlier one
        # left there.
        rm -rf "$test_home"
        mkdir -p "$test_home"
        chmod 700 "$test_home"
        snapshot >"$state/before"
        homes >"$state/homes"
        echo "home_watch: watching $(tr '\n' ' ' <"$state/homes")"
        ;;
    check)
        if [ ! -f "$state/before" ]; then
            echo "home_watch: no record of the home from before the run in $state" >&2
            exit 1
        fi
        snapshot >"$state/after"
        # A data-folder line that is new names an entry the run made or changed; one that is gone
        # and whose path is no longer listed, an entry the run removed.
        found=$(LC_ALL=C comm -13 "$state/before" "$state/after" | sed -n \
            -e 's/^entry \(.*\)$/\1 (new)/p' \
            -e 's/^data \(.*\) [a-z] [0-9]* [0-9.]*$/\1 (new or changed)/p')
        gone=$(LC_ALL=C comm -23 "$state/before" "$state/after" |
            sed -n 's/^data \(.*\) [a-z] [0-9]* [0-9.]*$/\1/p' | while IFS= read -r path; do
                [ -e "$path" ] || [ -L "$path" ] || printf '%s (removed)\n' "$path"
            done)
        # A home that was not there before the run and is now.
        created=$(LC_ALL=C comm -23 "$state/before" "$state/after" |
            sed -n 's/^absent \(.*\)$/\1 (created)/p')
        report=$(printf '%s\n%s\n%s\n' "$found" "$gone" "$created" | sed '/^$/d')
        if [ -n "$report" ]; then
            count=$(printf '%s\n' "$report" | wc -l)
            echo "home_watch: the tests wrote under the real home ($count entries):" >&2
            printf '%s\n' "$report" | sed 's/^/  /' >&2
            exit 1
        fi
        echo "home_watch: nothing new under $(tr '\n' ' ' <"$state/homes")"
        ;;
    *)
        echo "home_watch: $usage" >&2
        exit 2
        ;;
esac
