#!/bin/sh
# Runs one scenario script with the app's content server on nginx instead of the embedded
# services: deploy/nginx/serve on a free loopback port, serving the packaged content folder.
# Usage: run_scenario_nginx.sh POMUTA SERVE CONTENT SCRIPT
pomuta=$1
serve=$2
content=$3
script=$4
dir=$(mktemp -d) || exit 1
cd "$dir" || exit 1

serve_pid=''
stop_serve() {
    [ -n "$serve_pid" ] || return 0
    kill -TERM "$serve_pid" 2>/dev/null
    wait "$serve_pid"
    serve_status=$?
    serve_pid=''
    return $serve_status
}
trap 'stop_serve; cd /; rm -rf "$dir"' EXIT

# A port that another program takes first makes nginx exit at once; then another is tried.
port=''
for attempt in 1 2 3 4 5 6 7 8; do
    candidate=$(( 20000 + $(od -An -N2 -tu2 /dev/urandom) % 40000 ))
    rm -rf "$dir/nginx"
    "$serve" --port "$candidate" --content "$content" --dir "$dir/nginx" --workers 1 \
        >"$dir/serve.log" 2>&1 &
    serve_pid=$!
    # nginx writes its pid file once it listens.
    tries=0
    while [ ! -s "$dir/nginx/nginx.pid" ] && kill -0 "$serve_pid" 2>/dev/null && [ $tries -lt 1000 ]; do
        sleep 0.02
        tries=$((tries + 1))
    done
    if [ -s "$dir/nginx/nginx.pid" ]; then
        port=$candidate
        break
    fi
    stop_serve
    grep -q "Address already in use" "$dir/serve.log" || break
done
if [ -z "$port" ]; then
    echo "run_scenario_nginx: nginx did not start:" >&2
    cat "$dir/serve.log" >&2
    exit 1
fi

"$pomuta" --headless --data-dir "$dir/data" --content-server "http://127.0.0.1:$port" \
    --script "$script"
status=$?

if ! stop_serve; then
    echo "run_scenario_nginx: nginx did not stop cleanly:" >&2
    cat "$dir/serve.log" >&2
    [ $status -ne 0 ] || status=1
fi
echo "requests nginx answered:"
cat "$dir/nginx/access.log" 2>/dev/null
exit $status
