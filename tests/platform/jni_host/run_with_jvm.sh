#!/bin/sh
# Runs one scenario or demo script through a Java VM, the way run_scenario.sh runs it with the
# desktop host, and fails it on any JNI warning or error the JVM printed, even when the script
# itself passed. PROGRAM and its OPTIONs choose the VM's side: `pomuta --host jvm` (our program
# creates the VM) or pomuta-java (the VM owns the process and loads libpomuta.so).
# Usage: run_with_jvm.sh PROGRAM SCRIPT [OPTION...]
program=$1
script=$2
shift 2
dir=$(mktemp -d) || exit 1
cd "$dir" || exit 1
"$program" "$@" --headless --data-dir "$dir/data" --script "$script" 2>"$dir/stderr"
status=$?
cat "$dir/stderr" >&2
# CheckJNI's warnings and errors, a JNI fatal error, an exception a Java thread let escape, and a
# signal handler of the JVM's that something replaced behind its back.
if grep -E -q 'in native method|JNI local refs|FATAL ERROR|Exception in thread|handler modified' \
    "$dir/stderr"; then
  echo "run_with_jvm: the JVM reported JNI problems (above)" >&2
  [ $status -eq 0 ] && status=3
fi
cd / && rm -rf "$dir"
exit $status
