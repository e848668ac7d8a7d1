#!/usr/bin/env bash
# dravelo -c -f FILE: the file opens as a reader source and the program ends,
# without a display; an error opening it is one line on standard error.
set -u
build=$1
prog="$build/dravelo"
fail=0
unset DISPLAY WAYLAND_DISPLAY
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {  # name, expected status, expected stdout, expected stderr, command...
    local name=$1 want_status=$2 want_out=$3 want_err=$4
    shift 4
    local out err status
    out=$("$@" 2>"$work/err")
    status=$?
    err=$(cat "$work/err")
    [ "$status" = "$want_status" ] || { echo "FAIL $name: status $status, wanted $want_status"; fail=1; }
    [ "$out" = "$want_out" ] || { echo "FAIL $name: stdout was: $out"; fail=1; }
    [ "$err" = "$want_err" ] || { echo "FAIL $name: stderr was: $err"; echo "wanted: $want_err"; fail=1; }
}

printf '        1 CAN0: 0x00000001 - 0x01 \r\n        2 RTR1: 0x00000002\r\n' >"$work/good.log"
run "readable file" 0 "" "" "$prog" -c -f "$work/good.log"
run "readable file, raw mode" 0 "" "" "$prog" -c -m raw -f "$work/good.log"
run "missing file" 1 "" "Error opening log file: Unable to open log file: $work/missing.log" \
    "$prog" -c -f "$work/missing.log"
run "directory" 1 "" "Error opening log file: Unable to open log file: $work" "$prog" -c -f "$work"

[ $fail = 0 ] && echo "cmdline_logfile: all passed"
exit $fail
