#!/bin/sh
# `./dev run` as a new user meets it, on a copy of the script with stand-ins for cmake and
# dpkg-query: it builds only the program, says one line per step, shows a step's whole log only
# when the step fails, and then runs the program with the arguments given. Also: the demos'
# screenshots folder is one git ignores. Usage: dev_run_test.sh SOURCE_DIR
source_dir=$1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/checks.sh"

mkdir "$work/root" "$work/bin"
cp "$source_dir/dev" "$work/root/dev"
# Every package is installed, so deps asks apt for nothing.
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$work/bin/dpkg-query"
# cmake notes each call, talks as much as a real build does, and a build makes the program: a
# script that says what it was given. FAKE_BUILD_FAILS makes the build fail after its chatter.
cat >"$work/bin/cmake" <<'CMAKE'
#!/bin/sh
echo "$*" >>"$FAKE_CALLS"
i=0
while [ $i -lt 400 ]; do i=$((i + 1)); echo "[ $i%] Building CXX object chatter_$i.o"; done
if [ "$1" = --build ]; then
    if [ -n "$FAKE_BUILD_FAILS" ]; then
        echo "main.cpp:1:1: error: the stand-in compiler failed" >&2
        exit 1
    fi
    mkdir -p "$2/desktop"
    printf '#!/bin/sh\necho "pomuta ran with: $*"\n' >"$2/desktop/pomuta"
    chmod +x "$2/desktop/pomuta"
fi
CMAKE
chmod +x "$work/bin/dpkg-query" "$work/bin/cmake"
export FAKE_CALLS="$work/calls"
run_dev() {
    PATH="$work/bin:$PATH" JOBS=3 "$work/root/dev" "$@" >"$work/out" 2>"$work/err"
}

run_dev run --headless --script demo/tour.txt
check "./dev run" 0 $?
[ "$(cat "$work/out")" = "pomuta ran with: --headless --script demo/tour.txt" ] &&
    echo "ok: ./dev run starts the program with its arguments" ||
    fail "./dev run did not start the program as asked: $(head -c 300 "$work/out")"
grep -q -- "--build $work/root/build --target pomuta --parallel 3" "$work/calls" &&
    [ "$(grep -c -- --build "$work/calls")" -eq 1 ] &&
    echo "ok: ./dev run builds the program only" ||
    fail "./dev run built more than the program: $(cat "$work/calls")"
[ "$(wc -l <"$work/err")" -eq 2 ] &&
    grep -Eq '^dev: configure build/ \(Release\) \.\.\. done \([0-9]+ s\)$' "$work/err" &&
    grep -Eq '^dev: build pomuta with 3 jobs \.\.\. done \([0-9]+ s\)$' "$work/err" &&
    echo "ok: one short line per step" || fail "not one line per step: $(head -c 2000 "$work/err")"
[ -s "$work/root/build/dev-build.log" ] && grep -q chatter_400 "$work/root/build/dev-build.log" &&
    echo "ok: the build's output is kept in build/dev-build.log" ||
    fail "the build's output was not kept"

rm -f "$work/root/build/desktop/pomuta"
FAKE_BUILD_FAILS=1 run_dev run --version
status=$?
[ "$status" -ne 0 ] && echo "ok: a failed build fails ./dev run" || fail "a failed build ran on"
[ ! -s "$work/out" ] && echo "ok: nothing runs after a failed build" ||
    fail "something ran after a failed build: $(head -c 300 "$work/out")"
contains "a failed step says so" "$work/err" "dev: build pomuta with 3 jobs ... failed (status 1); its log, build/dev-build.log:"
contains "a failed step shows its whole log" "$work/err" "[ 1%] Building CXX object chatter_1.o"
contains "a failed step shows the error" "$work/err" "error: the stand-in compiler failed"

# The demos write their pictures into demo-shots/ under the current directory, usually the
# checkout's root, where they are no part of the tree.
if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
    git -C "$source_dir" check-ignore -q demo-shots/working-day/01_setup_notice.png &&
        echo "ok: git ignores demo-shots/" || fail "git does not ignore demo-shots/"
else
    echo "skip: $source_dir is not a git checkout"
fi

[ "$failures" -eq 0 ]
