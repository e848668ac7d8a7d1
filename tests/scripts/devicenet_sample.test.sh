#!/usr/bin/env bash
# The DeviceNet example log is what its generator writes.
set -u
src=$2
if ! command -v python3 >/dev/null; then
    echo "devicenet_sample: python3 not found, generator not checked"
    exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$src/samples/make_devicenet_example.py" "$work/devicenet_example.log" || exit 1
if ! cmp -s "$work/devicenet_example.log" "$src/samples/devicenet_example.log"; then
    echo "FAIL samples/devicenet_example.log differs from what make_devicenet_example.py writes"
    exit 1
fi
echo "devicenet_sample: generator and log agree"
