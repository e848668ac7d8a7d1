#!/usr/bin/env python3
"""Writes canopen_example.log, a CANopen trace in Dravelo's text log format.

The trace is made up, not recorded: three nodes on port 0 and one on port 1
boot, are started by NMT, send heartbeats or answer node guarding with the
toggle bit, follow a 10 ms SYNC with PDOs, and raise and clear emergencies.
The master then reads and writes objects by SDO: expedited, segmented and
block uploads and downloads, aborts from both sides, and frames that do not
fit the transfer under way. A few malformed frames show how problems are
marked.

Usage: make_canopen_example.py [OUTPUT]   (default: canopen_example.log here)
"""
import os
import sys

SYNC_PERIOD = 10000  # microseconds


class Trace:
    def __init__(self):
        self.frames = []  # (time, order, line)

    def _add(self, time, text):
        self.frames.append((time, len(self.frames), "%9u %s\r\n" % (time, text)))

    def data(self, time, ident, payload=(), port=0):
        body = "".join("0x%02x " % b for b in payload)
        self._add(time, "CAN%d: 0x%08x - %s" % (port, ident, body))

    def remote(self, time, ident, port=0):
        self._add(time, "RTR%d: 0x%08x" % (port, ident))

    def error(self, time, port=0):
        self._add(time, "ERROR%d:" % port)

    def text(self):
        return "".join(line for _, _, line in sorted(self.frames))


def emcy(code, register, extra=(0, 0, 0, 0, 0)):
    return (code & 0xFF, code >> 8, register) + tuple(extra)


class Sdo:
    """One SDO conversation with a node: client frames to 0x600 + node,
    server frames from 0x580 + node, 200 us apart."""

    def __init__(self, trace, node, time, port=0):
        self.t, self.node, self.time, self.port = trace, node, time, port

    def _frame(self, base, payload):
        payload = tuple(payload) + (0,) * (8 - len(payload))
        self.t.data(self.time, base + self.node, payload, self.port)
        self.time += 200

    def client(self, *payload):
        self._frame(0x600, payload)

    def server(self, *payload):
        self._frame(0x580, payload)


def obj(index, sub):
    return (index & 0xFF, index >> 8, sub)


def segments(data):
    """7-byte pieces, the last one shorter and padded."""
    return [data[i:i + 7] for i in range(0, len(data), 7)]


def sdo_traffic(t):
    name = b"Dravelo demo drive"  # 18 bytes: three segments
    # Expedited upload of the device type from node 1, then of a 2-byte
    # status word; expedited downloads of the control word and of a byte.
    s = Sdo(t, 1, 520000)
    s.client(0x40, *obj(0x1000, 0))
    s.server(0x43, *obj(0x1000, 0), 0x92, 0x01, 0x02, 0x00)
    s.client(0x40, *obj(0x6041, 0))
    s.server(0x4B, *obj(0x6041, 0), 0x37, 0x06)
    s.client(0x2B, *obj(0x6040, 0), 0x0F, 0x00)
    s.server(0x60, *obj(0x6040, 0))
    s.client(0x2F, *obj(0x6060, 0), 0x01)
    s.server(0x60, *obj(0x6060, 0))

    # Segmented upload of the device name from node 2, toggling each segment.
    s = Sdo(t, 2, 530000)
    s.client(0x40, *obj(0x1008, 0))
    s.server(0x41, *obj(0x1008, 0), len(name), 0, 0, 0)
    for k, piece in enumerate(segments(name)):
        toggle = 0x10 * (k & 1)
        s.client(0x60 | toggle)
        last = 1 if (k + 1) * 7 >= len(name) else 0
        s.server(toggle | ((7 - len(piece)) << 1) | last, *piece)

    # Segmented download of the same text to node 2.
    s = Sdo(t, 2, 540000)
    s.client(0x21, *obj(0x2421, 0), len(name), 0, 0, 0)
    s.server(0x60, *obj(0x2421, 0))
    for k, piece in enumerate(segments(name)):
        toggle = 0x10 * (k & 1)
        last = 1 if (k + 1) * 7 >= len(name) else 0
        s.client(toggle | ((7 - len(piece)) << 1) | last, *piece)
        s.server(0x20 | toggle)

    # Block download of 30 bytes to node 1 in sub-blocks of 3 segments; the
    # server misses segment 3 of the first sub-block and acknowledges 2, so
    # the client sends from segment 3 again.
    data = bytes(range(0x41, 0x41 + 30))
    pieces = segments(data)  # 4 x 7 + 2
    s = Sdo(t, 1, 550000)
    s.client(0xC6, *obj(0x2509, 0), len(data), 0, 0, 0)
    s.server(0xA4, *obj(0x2509, 0), 3)
    s.client(0x01, *pieces[0])
    s.client(0x02, *pieces[1])
    s.client(0x03, *pieces[2])
    s.server(0xA2, 0x02, 3)
    s.client(0x01, *pieces[2])
    s.client(0x02, *pieces[3])
    s.client(0x83, *pieces[4])
    s.server(0xA2, 0x03, 3)
    s.client(0xC1 | ((7 - len(pieces[4])) << 2), 0x34, 0x12)
    s.server(0xA1)

    # Block upload of 16 bytes from node 5 on port 1 in one sub-block.
    data = b"block upload ok!"
    pieces = segments(data)  # 7 + 7 + 2
    s = Sdo(t, 5, 560000, port=1)
    s.client(0xA4, *obj(0x1008, 0), 127, 0)
    s.server(0xC6, *obj(0x1008, 0), len(data), 0, 0, 0)
    s.client(0xA3)
    s.server(0x01, *pieces[0])
    s.server(0x02, *pieces[1])
    s.server(0x83, *pieces[2])
    s.client(0xA2, 0x03, 127)
    s.server(0xC1 | ((7 - len(pieces[2])) << 2), 0xCD, 0xAB)
    s.client(0xA1)

    # Aborts: node 3 has no object 0x6000 (the server aborts); the master
    # gives up a segmented upload half way (the client aborts).
    s = Sdo(t, 3, 570000)
    s.client(0x40, *obj(0x6000, 0))
    s.server(0x80, *obj(0x6000, 0), 0x00, 0x00, 0x02, 0x06)
    s.client(0x40, *obj(0x1008, 0))
    s.server(0x41, *obj(0x1008, 0), 40, 0, 0, 0)
    s.client(0x60)
    s.server(0x00, *b"partial")
    s.client(0x80, *obj(0x1008, 0), 0x00, 0x00, 0x04, 0x05)

    # Out of step: a download segment nobody asked for, an upload segment
    # request while idle, a second initiate before the first was answered,
    # a response to nothing, an invalid command and a short frame.
    s = Sdo(t, 3, 580000)
    s.client(0x00, *b"orphan!")
    s.server(0x20)
    s.client(0x60)
    s.client(0x40, *obj(0x1017, 0))
    s.client(0x40, *obj(0x1017, 0))
    s.server(0x4B, *obj(0x1017, 0), 0xE8, 0x03)
    s.server(0x60, *obj(0x1017, 0))
    s.client(0xE0)
    t.data(s.time, 0x603, (0x40, 0x17, 0x10))       # SDO of three bytes
    t.data(s.time + 200, 0x603, ())                 # SDO without data
    t.remote(s.time + 400, 0x603)                   # SDO as a remote request


def build():
    t = Trace()
    # Boot-up: every node reports with a zero byte.
    for node, time in ((1, 1000), (2, 1200), (3, 1500)):
        t.data(time, 0x700 + node, (0x00,))
    t.data(1800, 0x705, (0x00,), port=1)

    # The master puts node 3 into pre-operational explicitly, then starts all.
    t.data(5000, 0x000, (0x80, 0x03))
    t.data(6000, 0x000, (0x01, 0x00))
    t.data(6100, 0x000, (0x01, 0x05), port=1)

    # Nodes 1 and 2 send heartbeats (operational, no toggle bit) every 50 ms.
    for k in range(8):
        t.data(20000 + k * 50000, 0x701, (0x05,))
        t.data(21000 + k * 50000, 0x702, (0x05,))

    # Node 3 is guarded: a remote request, an answer whose bit 7 toggles.
    # Its first answer still shows pre-operational, the later ones operational.
    toggle = 0
    for k in range(10):
        time = 30000 + k * 40000
        t.remote(time, 0x703)
        if k == 6:
            continue  # no answer to this request
        state = 0x7F if k == 0 else 0x05
        t.data(time + 400, 0x703, (toggle | state,))
        toggle ^= 0x80

    # Node 5 on port 1 is guarded too, on its own network.
    toggle = 0
    for k in range(4):
        time = 32000 + k * 100000
        t.remote(time, 0x705, port=1)
        t.data(time + 300, 0x705, (toggle | 0x05,), port=1)
        toggle ^= 0x80

    # SYNC every 10 ms, each followed by the transmit PDOs of nodes 1 and 2;
    # the master's receive PDO to node 2 now and then.
    for k in range(40):
        time = 10000 + k * SYNC_PERIOD
        t.data(time, 0x080)
        t.data(time + 150, 0x181, (k & 0xFF, 0x10, 0x00, 0x00))
        t.data(time + 300, 0x282, (0x3C, 0x00, k & 0xFF, 0x01, 0x00, 0x00))
        if k % 5 == 0:
            t.data(time + 500, 0x202, (0x0F, 0x00))
    t.data(15000, 0x100, (0x20, 0x4E, 0x00, 0x00, 0xA0, 0x3A))  # TIME

    # Emergencies: node 2 reports a DC link over-voltage (register: generic
    # and voltage bits), then clears it; node 1 reports a code that the
    # table knows only by its group, then an unknown one; node 3 sends an
    # emergency with the register set but no code.
    t.data(123000, 0x082, emcy(0x3210, 0x05, (0x01, 0x02, 0x03, 0x04, 0x05)))
    t.data(187000, 0x082, emcy(0x0000, 0x00))
    t.data(201000, 0x081, emcy(0x2160, 0x03))
    t.data(222000, 0x081, emcy(0x8130, 0x11))
    t.data(236000, 0x081, emcy(0xA123, 0x80))
    t.data(250000, 0x083, emcy(0x0000, 0x01))
    t.data(261000, 0x085, emcy(0x4310, 0x09), port=1)

    # Malformed frames.
    t.data(300050, 0x000, (0x01,))                 # NMT with one byte
    t.data(301000, 0x000, (0x07, 0x01))            # unknown NMT command
    t.data(302000, 0x000, (0x02, 0x90))            # NMT to node 144
    t.data(303000, 0x000, (0x81, 0x02, 0xFF))      # NMT with an extra byte
    t.data(305050, 0x080, (0x01, 0x02))            # SYNC with data
    t.remote(306000, 0x080)                        # SYNC as a remote request
    t.data(307000, 0x703, (0x03,))                 # guarding answer, invalid state
    t.data(308000, 0x702, ())                      # guarding answer without data
    t.data(309000, 0x081, (0x10, 0x81))            # emergency of two bytes
    t.data(309500, 0x082, ())                      # emergency without data
    t.data(310000, 0x081, (0x00, 0x50, 0x01, 0x00, 0x00))  # emergency of five bytes
    t.remote(311000, 0x081)                        # emergency as a remote request
    t.error(312000)                                # error frame
    t.data(313000, 0x20000181, (0x01, 0x02))       # extended identifier

    # Node 3 is reset and boots again; guarding resumes.
    t.data(400500, 0x000, (0x81, 0x03))
    t.data(402000, 0x703, (0x00,))
    t.remote(410000, 0x703)
    t.data(410400, 0x703, (0x7F,))
    t.remote(450000, 0x703)
    t.data(450400, 0x703, (0xFF,))
    t.data(460000, 0x000, (0x02, 0x00))            # stop all nodes
    t.remote(490000, 0x703)
    t.data(490400, 0x703, (0x04,))

    sdo_traffic(t)
    return t.text()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "canopen_example.log")
    with open(out, "w", newline="") as f:
        f.write(build())


if __name__ == "__main__":
    main()
