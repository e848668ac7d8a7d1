#!/usr/bin/env bash
# SIGTERM ends the program, status 0, within a few seconds, in each of the
# states where it once did not:
#   error-box   started on a log file that does not exist, the program shows
#               its error box; the signal must not leave it waiting for OK.
#   stuck-save  a Save, chosen with the keyboard in the real menu and file
#               dialog, writes into a FIFO whose reader holds it open and
#               never reads; closing must not wait for the write, and the
#               failed save is said on standard error, not in a box that
#               would outlive the window.
#   sigterm.test.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
[ -x "$build/dravelo" ] || { echo "FAIL $build/dravelo is not built"; exit 1; }
for tool in xvfb-run xwininfo xdotool awk; do
    command -v $tool >/dev/null || { echo "FAIL $tool not found"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs one scenario on its own display. Writes "pass" or the reason it
# failed to the verdict file; without one, the display itself did not start.
cat >"$work/inner.sh" <<'INNER'
build=$1
work=$2
scenario=$3
verdict() { echo "$*" >"$work/verdict"; }
fail() { verdict "$*"; kill -KILL $pid 2>/dev/null; exit 1; }
# The program's windows on screen: the main one and any dialog over it.
windows() { xdotool search --onlyvisible --class dravelo 2>/dev/null | wc -l; }
main_window() { xwininfo -root -children 2>/dev/null | grep -q '"Dravelo Main Window"'; }
wait_for() {  # what, condition...
    local what=$1
    shift
    for _ in $(seq 1 300); do
        "$@" && return 0
        kill -0 $pid 2>/dev/null || fail "the program ended before $what"
        sleep 0.1
    done
    fail "no $what after 30 s"
}
dialog_open() { [ "$(windows)" -ge 2 ]; }
save_writing() { ls -l /proc/$pid/fd 2>/dev/null | grep -q "$work/held.log"; }

case $scenario in
error-box)
    "$build/dravelo" -f "$work/missing/none.log" >"$work/output" 2>&1 &
    pid=$!
    wait_for "error box" dialog_open
    main_window || fail "no main window beside the box"
    ;;
stuck-save)
    seq 0 59999 | awk '{ printf "%9u CAN0: 0x%08x - 0x01 0x02 \r\n", $1 * 100, 256 + $1 % 50 }' \
        >"$work/big.log"
    mkfifo "$work/held.log"
    exec 3<>"$work/held.log"  # a reader that never reads
    # Started there, the save dialog opens in the folder: the name alone is
    # typed (a typed path would open the toolkit's location pop-up).
    (cd "$work" && exec "$build/dravelo" -f big.log >output 2>&1 3<&-) &
    pid=$!
    wait_for "main window" main_window
    sleep 2  # the log is read in well under this
    xdotool key alt+f
    sleep 0.5
    xdotool key s
    wait_for "save dialog" dialog_open
    sleep 1
    xdotool type --delay 20 held.log
    # Enter takes the name; the FIFO exists, so the dialog then asks whether
    # to replace it, and Enter answers with its default, Replace.
    for _ in $(seq 1 10); do
        save_writing && break
        dialog_open && xdotool key Return
        sleep 1
    done
    wait_for "save into the FIFO" save_writing
    sleep 0.5  # the FIFO fills and the writer waits
    [ "$(windows)" = 1 ] || fail "a dialog is still open before the signal"
    ;;
esac

kill -TERM $pid
for _ in $(seq 1 50); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
kill -0 $pid 2>/dev/null && fail "still running 5 s after SIGTERM ($scenario)"
wait $pid
status=$?
[ $status = 0 ] || fail "exit status $status after SIGTERM ($scenario)"
if [ "$scenario" = stuck-save ]; then
    grep -q "^Error writing log file: $work/held.log: the file took no data for a second; the save was given up and the file is incomplete\$" "$work/output" ||
        fail "the failed save was not said on standard error"
fi
verdict pass
INNER

for scenario in error-box stuck-save; do
    # Displays are numbered by whoever starts first: a server that lost that
    # race is started again.
    for _ in 1 2 3; do
        rm -f "$work/verdict"
        xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/inner.sh" "$build" "$work" "$scenario" \
            >"$work/xvfb" 2>&1
        [ -f "$work/verdict" ] && break
    done
    if [ ! -f "$work/verdict" ]; then
        echo "FAIL no display could be started:"
        cat "$work/xvfb"
        exit 1
    fi
    if [ "$(cat "$work/verdict")" != pass ]; then
        echo "FAIL $(cat "$work/verdict")"
        echo "--- program output:"
        cat "$work/output"
        exit 1
    fi
    echo "sigterm ($scenario): the program ended with status 0"
done
