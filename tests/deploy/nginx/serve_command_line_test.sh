#!/bin/sh
# serve refuses a bad command line with status 2 before it writes anything, and --help is 0.
# Usage: serve_command_line_test.sh SERVE
serve=$1
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
failures=0

expect() {
    wanted=$1
    shift
    "$serve" "$@" >"$dir/out" 2>&1
    got=$?
    if [ "$got" -ne "$wanted" ]; then
        echo "FAIL: serve $* exited with $got, not $wanted:"
        cat "$dir/out"
        failures=$((failures + 1))
    fi
}

expect 0 --help
expect 2
expect 2 --bogus
expect 2 --port
expect 2 --port 8080 --content "$dir"
expect 2 --port 8080 --dir "$dir/work"
expect 2 --port 0 --content "$dir" --dir "$dir/work"
expect 2 --port 65536 --content "$dir" --dir "$dir/work"
expect 2 --port 8x --content "$dir" --dir "$dir/work"
expect 2 --port -1 --content "$dir" --dir "$dir/work"
expect 2 --port 8080 --content "$dir/missing" --dir "$dir/work"
expect 2 --port 8080 --content "$dir" --dir "$dir/work" --workers 0
expect 2 --port 8080 --content "$dir" --dir "$dir/work" --workers many
mkdir "$dir/a\$b"
expect 2 --port 8080 --content "$dir/a\$b" --dir "$dir/work"
if [ -e "$dir/work" ]; then
    echo "FAIL: a refused command line created the working directory"
    failures=$((failures + 1))
fi

# A pid file left behind by a killed server is no obstacle. A stand-in for nginx ends the start
# at once, so no server runs here.
mkdir -p "$dir/stale" "$dir/bin"
modules=$(nginx -V 2>&1 | sed -n 's/.*--modules-path=\([^ ]*\).*/\1/p')
printf '#!/bin/sh\n[ "$1" = -V ] && echo "configure arguments: --modules-path=%s"\nexit 0\n' \
    "$modules" >"$dir/bin/nginx"
chmod +x "$dir/bin/nginx"
echo 999999999 >"$dir/stale/nginx.pid"
PATH="$dir/bin:$PATH" "$serve" --port 8080 --content "$dir" --dir "$dir/stale" >"$dir/out" 2>&1
if [ $? -ne 0 ] || [ -e "$dir/stale/nginx.pid" ]; then
    echo "FAIL: a stale pid file stopped serve or was left in place:"
    cat "$dir/out"
    failures=$((failures + 1))
fi

# The content is indexed before nginx starts; when the index cannot be written, nginx is not
# started and serve says why, with status 1 and nothing half-written left.
mkdir -p "$dir/noindex/content-index.json"
PATH="$dir/bin:$PATH" "$serve" --port 8080 --content "$dir" --dir "$dir/noindex" >"$dir/out" 2>&1
status=$?
if [ $status -ne 1 ] || ! grep -q "cannot index the content folder" "$dir/out" ||
    ! grep -q "index-content: cannot write" "$dir/out" ||
    [ -n "$(find "$dir/noindex" -name 'content-index.json.tmp*')" ]; then
    echo "FAIL: an index that cannot be written did not stop serve with status 1 (got $status):"
    cat "$dir/out"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
