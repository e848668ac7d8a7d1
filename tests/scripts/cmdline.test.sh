#!/usr/bin/env bash
# The program's command line, run as a user runs it and without a display:
# -h, -v, a bad -m and -c must not need one.
set -u
build=$1
prog="$build/dravelo"
fail=0
unset DISPLAY WAYLAND_DISPLAY

check() {  # name, expected status, expected stdout (exact), command...
    local name=$1 want_status=$2 want_out=$3
    shift 3
    local out status
    out=$("$@" 2>/tmp/dravelo-cmdline-err.$$)
    status=$?
    if [ "$status" != "$want_status" ]; then
        echo "FAIL $name: status $status, wanted $want_status"; cat /tmp/dravelo-cmdline-err.$$; fail=1
    fi
    if [ "$want_out" != "-" ] && [ "$out" != "$want_out" ]; then
        echo "FAIL $name: stdout was:"; printf '%s\n' "$out"; echo "wanted:"; printf '%s\n' "$want_out"; fail=1
    fi
}

check "version" 0 "Version 0.12" "$prog" -v
check "long version" 0 "Version 0.12" "$prog" --version
mode_text=$'Unable to parse mode value foo\nvalid modes are:\n  RAW       - no parsing\n  CANopen   - Parse as CANopen messages\n  DeviceNet - Parse as DeviceNet messages'
check "bad mode" 1 "$mode_text" "$prog" -m foo
check "command line alone" 0 "" "$prog" -c
check "unknown option" 1 "-" "$prog" --nosuch

"$prog" -h >/tmp/dravelo-cmdline-help.$$ 2>&1
status=$?
if [ $status != 0 ]; then echo "FAIL help: status $status"; fail=1; fi
for text in "Display command line parameter info and exit" "Display program version information and exit" \
    "Specify CAN baud rate (bits/second)" "Read CAN messages from a log file" \
    "Set message parsing mode (raw, CANopen, DeviceNet)" "Run program in command line mode (no GUI)" \
    "Specify a port for client/server mode (default 8500)" \
    "Run as a server making the CAN hardware available over an Ethernet port" \
    "Connect to the server at the specified IP address"; do
    grep -qF -- "$text" /tmp/dravelo-cmdline-help.$$ || { echo "FAIL help lacks: $text"; fail=1; }
done
rm -f /tmp/dravelo-cmdline-help.$$ /tmp/dravelo-cmdline-err.$$
[ $fail = 0 ] && echo "cmdline: all passed"
exit $fail
