#!/bin/sh
# deploy/nginx/nginx.conf, the production instance's whole configuration, is accepted by nginx
# together with the snippets it includes. Its paths are moved into a scratch folder first, so the
# check needs no root and writes nothing outside it.
# Usage: production_config_test.sh DEPLOY_DIR
deploy=$1
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/pomuta" "$dir/log" "$dir/temp" "$dir/content" "$dir/modules-enabled"
mkdir -p "$dir/lib"
perl "$deploy/index-content" "$deploy/../../assets/server" "$dir/lib/content-index.json" || exit 1
cp "$deploy/pomuta.js" "$deploy/pomuta-http.conf" "$deploy/pomuta-server.conf" "$dir/pomuta/"
modules=$(nginx -V 2>&1 | sed -n 's/.*--modules-path=\([^ ]*\).*/\1/p')
echo "load_module ${modules:-/usr/lib/nginx/modules}/ngx_http_js_module.so;" \
    >"$dir/modules-enabled/50-mod-http-js.conf"
sed -e "s#/etc/nginx/pomuta#$dir/pomuta#g" \
    -e "s#/etc/nginx/modules-enabled#$dir/modules-enabled#g" \
    -e "s#/var/log/nginx#$dir/log#g" \
    -e "s#/var/lib/pomuta#$dir/lib#g" \
    -e "s#/run/nginx.pid#$dir/nginx.pid#" \
    -e "s#/srv/pomuta/content#$dir/content#" \
    -e "s#^http {#http {\n    client_body_temp_path $dir/temp/body;\n    proxy_temp_path $dir/temp/proxy;\n    fastcgi_temp_path $dir/temp/fastcgi;\n    uwsgi_temp_path $dir/temp/uwsgi;\n    scgi_temp_path $dir/temp/scgi;#" \
    "$deploy/nginx.conf" >"$dir/nginx.conf"
if ! grep -q "$dir/pomuta/pomuta-server.conf" "$dir/nginx.conf"; then
    echo "FAIL: nginx.conf no longer includes /etc/nginx/pomuta/pomuta-server.conf"
    exit 1
fi
nginx -t -q -p "$dir/" -e "$dir/log/error.log" -c "$dir/nginx.conf" -g "lock_file $dir/lock;"
