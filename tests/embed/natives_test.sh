#!/bin/sh
# The VM finds every native of AppActivity and NativeEngine in libpomuta.so by its JNI name (no
# RegisterNatives on this path), and a native the library lacks fails the same probe with
# UnsatisfiedLinkError, caught and named. Usage: natives_test.sh POMUTA_JAVA TEST_CLASSES POMUTA
pomuta_java=$1
export POMUTA_JAVA_CLASSES=$2
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../desktop/checks.sh"
export POMUTA_JAVA_MAIN=jp.pomuta.app.testing.NativeProbe

"$pomuta_java" jp.pomuta.app.AppActivity jp.pomuta.app.NativeEngine >"$work/out" 2>"$work/err"
check "every native is found by name" 0 $?
contains "the ten natives of the activity and the engine's ten" "$work/out" "20 found, 0 missing"
contains "a native of the activity" "$work/out" "found: AppActivity.onSuccessDensity"
contains "a lifecycle native" "$work/out" "found: NativeEngine.resume"
jvm_clean "the probe" "$work/err"

"$pomuta_java" jp.pomuta.app.testing.MissingNatives >"$work/out" 2>"$work/err"
check "a native the library lacks fails the probe" 1 $?
contains "and is named" "$work/out" "missing: MissingNatives.notExported: java.lang.UnsatisfiedLinkError"
[ "$failures" -eq 0 ]
