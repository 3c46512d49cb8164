#!/bin/sh
# Runs one scenario or demo script through pomuta-java (the JVM owns the process and loads
# libpomuta.so), the way run_with_jvm.sh runs it with --host jvm, and fails it on any JNI warning
# or error the JVM printed, even when the script itself passed. Usage: run_with_java.sh
# POMUTA_JAVA SCRIPT
pomuta_java=$1
script=$2
dir=$(mktemp -d) || exit 1
cd "$dir" || exit 1
"$pomuta_java" --headless --data-dir "$dir/data" --script "$script" 2>"$dir/stderr"
status=$?
cat "$dir/stderr" >&2
# CheckJNI's warnings and errors, a JNI fatal error, an exception a Java thread let escape, and a
# signal handler of the JVM's that something replaced behind its back.
if grep -E -q 'in native method|JNI local refs|FATAL ERROR|Exception in thread|handler modified' \
    "$dir/stderr"; then
  echo "run_with_java: the JVM reported JNI problems (above)" >&2
  [ $status -eq 0 ] && status=3
fi
cd / && rm -rf "$dir"
exit $status
