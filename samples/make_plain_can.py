#!/usr/bin/env python3
"""Writes plain-can.log: five seconds of a small machine's CAN bus, in the
program's log format, deterministic (same file on every run).

  0x100  every 10 ms   motor controller: speed (rpm, LE16), current (0.1 A, LE16), status, counter
  0x180  every 20 ms   position encoder: position (LE32), velocity (LE16, signed)
  0x200  every 100 ms  I/O module: digital inputs (2 bytes), outputs (1 byte)
  0x300  every 500 ms  temperature sensor: four temperatures in 0.5 degC steps
  0x18FEF100 (29-bit)  every 250 ms  hydraulic pressure (LE16, 0.1 bar) and flags
  0x7E0 remote request then its answer 0x7E8, once a second
  an error frame at 2.5 s on port 1, a zero-length data frame on 0x050 once
Ports: 0 for the machine bus, 1 for the diagnostic bus (0x7E0/0x7E8, error).
"""
import os
import random

random.seed(20261212)
frames = []  # (time stamp in us, kind, port, id, bytes)


def data(t, port, ident, payload):
    frames.append((t, "CAN", port, ident, bytes(payload)))


end = 5_000_000
counter = 0
position = 12000
for t in range(0, end, 10_000):
    speed = 1500 + int(300 * ((t // 10_000) % 100) / 100)
    current = 120 + random.randint(-6, 6)
    status = 0x01 if t < 4_000_000 else 0x05  # bit 2: limit reached near the end
    data(t + 37, 0, 0x100, [speed & 0xFF, speed >> 8, current & 0xFF, current >> 8, status, counter & 0xFF])
    counter += 1
for t in range(0, end, 20_000):
    velocity = 250 if t < 3_000_000 else -250
    position += velocity // 50
    data(t + 412, 0, 0x180, list(position.to_bytes(4, "little")) + list((velocity & 0xFFFF).to_bytes(2, "little")))
for t in range(0, end, 100_000):
    inputs = 0x0013 | (0x0100 if (t // 1_000_000) % 2 else 0)
    data(t + 1503, 0, 0x200, [inputs & 0xFF, inputs >> 8, 0x81 if t >= 1_000_000 else 0x01])
for t in range(0, end, 500_000):
    data(t + 2750, 0, 0x300, [2 * 41 + random.randint(0, 1), 2 * 38, 2 * 55 + random.randint(0, 2), 2 * 22])
for t in range(0, end, 250_000):
    pressure = 1800 + random.randint(-20, 20)
    data(t + 5101, 0, 0x20000000 | 0x18FEF100, [pressure & 0xFF, pressure >> 8, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF])
for t in range(300_000, end, 1_000_000):
    frames.append((t, "RTR", 1, 0x7E0, b""))
    data(t + 480, 1, 0x7E8, [0x02, 0x00, 0x0C, 0x1F])
frames.append((2_500_000, "ERROR", 1, 0, b""))
data(3_333_333, 0, 0x050, [])

frames.sort(key=lambda f: f[0])
path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "plain-can.log")
with open(path, "w", newline="") as out:
    for t, kind, port, ident, payload in frames:
        if kind == "CAN":
            line = "%9u CAN%d: 0x%08x - " % (t, port, ident) + "".join("0x%02x " % b for b in payload)
        elif kind == "RTR":
            line = "%9u RTR%d: 0x%08x" % (t, port, ident)
        else:
            line = "%9u ERROR%d:" % (t, port)
        out.write(line + "\r\n")
print("%d frames written to %s" % (len(frames), path))
