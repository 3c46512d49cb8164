# The program tests' checks, sourced by their scripts: each prints "ok: NAME" or
# "not ok: NAME: why" and counts the failures in $failures.
failures=0

# fail WHAT...
fail() {
    echo "not ok: $*"
    failures=$((failures + 1))
}
# check NAME EXPECTED-STATUS STATUS
check() {
    if [ "$3" -ne "$2" ]; then
        fail "$1: exit $3, expected $2"
    else
        echo "ok: $1"
    fi
}
# contains NAME FILE TEXT
contains() {
    if grep -qF -- "$3" "$2"; then
        echo "ok: $1"
    else
        fail "$1: '$3' not in: $(cat "$2")"
    fi
}
# jvm_clean NAME FILE...: the JVM wrote none of its JNI warnings or fatal errors into the FILEs
jvm_clean() {
    jvm_name=$1
    shift
    if grep -E -q 'in native method|JNI local refs|FATAL ERROR|Exception in thread' "$@"; then
        fail "$jvm_name: the JVM reported JNI problems: $(cat "$@")"
    fi
}
