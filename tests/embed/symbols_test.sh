#!/bin/sh
# libpomuta.so's dynamic symbol table defines exactly what its version script lists (JNI_OnLoad
# and the natives), each one: a symbol of the app's that leaked out, or a native that is not
# there, fails. Usage: [NM=nm] symbols_test.sh LIBRARY VERSION-SCRIPT (NM: the binutils of the
# library's machine, aarch64-linux-gnu-nm for the arm64 build's)
library=$1
map=$2
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../desktop/checks.sh"

sed -n '/global:/,/local:/p' "$map" | grep -E -o '^ *[A-Za-z_][A-Za-z0-9_]*;' | tr -d ' ;' |
    sort >"$work/listed"
"${NM:-nm}" -D --defined-only "$library" | awk '{print $NF}' | sort >"$work/defined"
[ -s "$work/listed" ] || fail "no names in $map"
check "the library defines dynamic symbols" 0 $([ -s "$work/defined" ]; echo $?)
for name in $(comm -13 "$work/listed" "$work/defined"); do
    fail "exported but not listed: $name"
done
for name in $(comm -23 "$work/listed" "$work/defined"); do
    fail "listed but not exported: $name"
done
contains "JNI_OnLoad is exported" "$work/defined" JNI_OnLoad
[ "$(grep -c '^Java_jp_pomuta_app_AppActivity_' "$work/defined")" -eq 10 ] ||
    fail "not the ten natives of AppActivity: $(grep AppActivity "$work/defined")"
[ "$failures" -eq 0 ]
