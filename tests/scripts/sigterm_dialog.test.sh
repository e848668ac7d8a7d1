#!/usr/bin/env bash
# SIGTERM ends the program while a message box is open: started on a log file
# that does not exist, the program shows its error box; the signal must end
# it with status 0 within a few seconds, not leave it waiting for OK.
#   sigterm_dialog.test.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
[ -x "$build/dravelo" ] || { echo "FAIL $build/dravelo is not built"; exit 1; }
for tool in xvfb-run xwininfo; do
    command -v $tool >/dev/null || { echo "FAIL $tool not found"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs on its own display. Writes "pass" or the reason it failed to the
# verdict file; without one, the display itself did not start.
cat >"$work/inner.sh" <<'INNER'
build=$1
work=$2
"$build/dravelo" -f "$work/missing/none.log" >"$work/output" 2>&1 &
pid=$!
verdict() { echo "$*" >"$work/verdict"; }
fail() { verdict "$*"; kill -KILL $pid 2>/dev/null; exit 1; }

# The box is a second top-level window of the program beside the main one;
# without a window manager it has no title.
box_shown() { xwininfo -root -children 2>/dev/null | grep -q '(has no name): ("dravelo" "Dravelo")'; }
for _ in $(seq 1 300); do
    box_shown && break
    kill -0 $pid 2>/dev/null || fail "the program ended before its error box appeared"
    sleep 0.1
done
box_shown || fail "no error box after 30 s"
xwininfo -root -children | grep -q '"Dravelo Main Window"' || fail "no main window beside the box"

kill -TERM $pid
for _ in $(seq 1 50); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
kill -0 $pid 2>/dev/null && fail "still running 5 s after SIGTERM, with the error box open"
wait $pid
status=$?
[ $status = 0 ] || fail "exit status $status after SIGTERM"
verdict pass
INNER

# Displays are numbered by whoever starts first: a server that lost that
# race is started again.
for _ in 1 2 3; do
    rm -f "$work/verdict"
    xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/inner.sh" "$build" "$work" \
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
echo "sigterm_dialog: the program ended with status 0 on SIGTERM while its error box was open"
