#!/usr/bin/env python3
"""Writes devicenet_example.log: a DeviceNet network of one master (MAC 1) and
slaves 3, 10 and 12, in Dravelo's text log format (one frame per line, CR LF).

What it holds, in this order:
- duplicate MAC ID checks of every node (one answered, one cut short);
- I/O and other traffic of message groups 1 to 4, a remote request and a
  29-bit frame;
- an open request that the slave refuses (unconnected error response);
- explicit connections opened with group selects 0 (slave 3), 1 (slave 10)
  and 3 (slave 12), and one with group select 2, which no identifier serves;
- Get and Set Attribute Single requests and responses with 8- and 16-bit
  class and instance fields, error responses, a No Operation;
- fragmented responses and requests with their acknowledgements;
- allocation of the predefined master/slave connection set (with and without
  the explicit connection), then traffic on it;
- the close of the three connections; frames with their identifiers that
  follow are plain group messages again.

Usage: make_devicenet_example.py [OUTPUT]   (default: devicenet_example.log
beside this script)
"""
import os
import sys

MASTER = 1


class Log:
    def __init__(self):
        self.lines = []
        self.time = 1000

    def frame(self, ident, data, gap=400):
        self.time += gap
        text = "%9u CAN%d: 0x%08x - " % (self.time, 0, ident)
        text += "".join("0x%02x " % b for b in data)
        self.lines.append(text)

    def remote(self, ident, gap=400):
        self.time += gap
        self.lines.append("%9u RTR%d: 0x%08x" % (self.time, 0, ident))


# Identifiers of the message groups.
def group1(message, mac):
    return (message << 6) | mac


def group2(mac, message):
    return 0x400 | (mac << 3) | message


def group3(message, mac):
    return 0x600 | (message << 6) | mac


def group4(message):
    return 0x7C0 | message


def dup_mac_check(log, mac, response=False, port=0, vendor=0x0123, serial=0, cut=False):
    data = [(0x80 if response else 0) | port, vendor & 0xFF, vendor >> 8]
    data += [(serial >> s) & 0xFF for s in (0, 8, 16, 24)]
    log.frame(group2(mac, 7), data[:6] if cut else data)


def unconnected_request(log, source, destination, service, body):
    log.frame(group3(6, source), [destination, service] + body)


def unconnected_response(log, source, destination, service, body):
    log.frame(group3(5, source), [destination, 0x80 | service] + body)


def open_connection(log, server, body_format, group_select, client_id, server_byte3, instance):
    """Open request from the master and the server's answer."""
    unconnected_request(log, MASTER, server, 0x4B, [body_format, (group_select << 4) | client_id])
    unconnected_response(log, server, MASTER, 0x4B,
                         [body_format, server_byte3, instance & 0xFF, instance >> 8])


def close_connection(log, server, instance):
    unconnected_request(log, MASTER, server, 0x4C, [instance & 0xFF, instance >> 8])
    unconnected_response(log, server, MASTER, 0x4C, [])


def le(value, width):
    return [(value >> (8 * i)) & 0xFF for i in range(width)]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "devicenet_example.log")
    log = Log()

    # Duplicate MAC ID checks as the nodes come on line.
    dup_mac_check(log, MASTER, serial=0x00A1B2C3)
    dup_mac_check(log, 3, vendor=0x0456, serial=0x12345678)
    dup_mac_check(log, 3, response=True, port=1, vendor=0x0123, serial=0x00A1B2C3)
    dup_mac_check(log, 10, vendor=0x0456, serial=0x0BADF00D)
    dup_mac_check(log, 12, vendor=0x0789, serial=0xCAFE0001, cut=True)
    dup_mac_check(log, 12, vendor=0x0789, serial=0xCAFE0001)

    # Plain group traffic: I/O, bit strobe, faulted-node and ownership messages.
    log.frame(group2(MASTER, 0), [0x0F])                   # bit strobe command
    log.frame(group1(14, 3), [0x21, 0x00])                  # slave 3 I/O, group 1
    log.frame(group1(15, 10), [0x00, 0x10, 0x20, 0x30])     # slave 10 I/O, group 1
    log.frame(group2(10, 5), [0x01, 0x02])                  # poll command to slave 10
    log.frame(group3(2, 12), [0x55, 0xAA])                  # group 3, message 2
    log.frame(group4(0x2C), [0x0C, 0x01])
    log.frame(group4(0x2D), [0x0C, 0x01])
    log.frame(group4(0x2E), [0x01])
    log.frame(group4(0x2F), [0x01])
    log.frame(group4(0x10), [0x00])
    log.remote(group1(14, 3))
    log.frame(0x20000000 | 0x18FF0001, [0x01, 0x02, 0x03])

    # Slave 5 has no connection left.
    unconnected_request(log, MASTER, 5, 0x4B, [0x00, 0x01])
    unconnected_response(log, 5, MASTER, 0x14, le(0x0202, 2))

    # Connection to slave 3: group select 0, client message 1, server message 2:
    # the master sends on 0x041, the slave answers on 0x083. Instance 4.
    open_connection(log, 3, 0, 0, 1, 0x02, 4)
    log.frame(0x041, [0x03, 0x0E, 0x01, 0x01, 0x07])          # Get Identity 1/7
    log.frame(0x083, [0x01, 0x8E, 0x08, 0x00])                # value 8
    log.frame(0x041, [0x03, 0x0E, 0x01, 0x01, 0x01])          # Get Identity 1/1
    log.frame(0x083, [0x01, 0x8E, 0x23, 0x01])                # vendor 0x0123
    log.frame(0x041, [0x03, 0x10, 0x0F, 0x02, 0x01, 0xE8, 0x03])  # Set parameter 2/1 = 1000
    log.frame(0x083, [0x01, 0x90])
    log.frame(0x041, [0x03, 0x10, 0x01, 0x01, 0x07, 0x09])    # Set a read-only attribute
    log.frame(0x083, [0x01, 0x94, 0x0E, 0xFF])                # attribute not settable
    log.frame(0x041, [0x03, 0x0E, 0x01, 0x01, 0x63])          # Get an attribute it lacks
    log.frame(0x083, [0x01, 0x94, 0x14, 0xFF])
    log.frame(0x041, [0x43, 0x17, 0x01, 0x01])                # No Operation
    log.frame(0x083, [0x41, 0x97])

    # Connection to slave 10: group select 1, body format 2 (16-bit class and
    # instance); the slave's byte 3 0x21 puts the master on group 2 message 2
    # (0x452) and the slave on message 1 (0x451). Instance 5.
    open_connection(log, 10, 2, 1, 3, 0x21, 5)
    log.frame(0x452, [0x0A, 0x0E, 0x64, 0x00, 0x01, 0x00, 0x03])  # Get error log 1/3
    log.frame(0x451, [0x01, 0x8E, 0x05])
    # A long value comes back in three fragments, each acknowledged.
    log.frame(0x451, [0x81, 0x00, 0x8E, 0x41, 0x42, 0x43, 0x44, 0x45])
    log.frame(0x452, [0x8A, 0xC0, 0x00])
    log.frame(0x451, [0x81, 0x41, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B])
    log.frame(0x452, [0x8A, 0xC1, 0x00])
    log.frame(0x451, [0x81, 0x82, 0x4C, 0x4D])
    log.frame(0x452, [0x8A, 0xC2, 0x00])
    # The master sends a long Set in fragments; the slave refuses the rest.
    log.frame(0x452, [0x8A, 0x00, 0x10, 0x65, 0x00, 0x01, 0x00, 0x02])
    log.frame(0x451, [0x81, 0xC0, 0x00])
    log.frame(0x452, [0x8A, 0x81, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36])
    log.frame(0x451, [0x81, 0xC1, 0x01])                      # too much data
    log.frame(0x451, [0x01, 0x94, 0x15, 0xFF])
    log.frame(0x452, [0x8A, 0x3F, 0x0E, 0x01, 0x00, 0x01, 0x00, 0x01])  # only fragment

    # Connection to slave 12: group select 3, body format 3 (16-bit class,
    # 8-bit instance): master on 0x681, slave on 0x70C. Instance 1.
    open_connection(log, 12, 3, 3, 2, 0x04, 1)
    log.frame(0x681, [0x0C, 0x0E, 0x01, 0x00, 0x01, 0x06])   # Get serial number
    log.frame(0x70C, [0x01, 0x8E, 0x01, 0x00, 0xFE, 0xCA])
    log.frame(0x681, [0x0C, 0x0E, 0x07, 0x00, 0x02, 0x04])
    log.frame(0x70C, [0x01, 0x94, 0x05, 0x01])               # path destination unknown
    # A group select that no identifier serves: the decoder says so.
    open_connection(log, 12, 0, 2, 5, 0x06, 7)

    # Allocation of the predefined set of slave 3 (explicit and poll) over the
    # connection to it, then of slave 12 (poll only: no explicit connection).
    log.frame(0x041, [0x03, 0x4B, 0x03, 0x01, 0x03, MASTER])
    log.frame(0x083, [0x01, 0xCB, 0x00])
    log.frame(0x681, [0x0C, 0x4B, 0x03, 0x00, 0x01, 0x02, MASTER])
    log.frame(0x70C, [0x01, 0xCB, 0x00])
    # Slave 3's predefined set: the master on group 2 message 4, the slave
    # answers on message 3.
    log.frame(group2(3, 4), [0x03, 0x0E, 0x01, 0x01, 0x07])
    log.frame(group2(3, 3), [0x01, 0x8E, 0x08, 0x00])
    log.frame(group2(3, 5), [0x11])                           # poll command
    log.frame(group1(15, 3), [0x22, 0x00])                    # poll response

    # Closing the three connections; the gone identifiers are plain again.
    close_connection(log, 3, 4)
    close_connection(log, 10, 5)
    close_connection(log, 12, 1)
    log.frame(0x041, [0x03, 0x0E, 0x01, 0x01, 0x07])
    log.frame(0x452, [0x0A, 0x0E, 0x64, 0x00, 0x01, 0x00, 0x03])
    log.frame(0x681, [0x0C, 0x0E, 0x01, 0x00, 0x01, 0x06])
    # The predefined set stays: slave 3 still answers there.
    log.frame(group2(3, 4), [0x03, 0x0E, 0x01, 0x01, 0x01])
    log.frame(group2(3, 3), [0x01, 0x8E, 0x23, 0x01])

    with open(out, "w", newline="\r\n") as f:
        for line in log.lines:
            f.write(line + "\n")


if __name__ == "__main__":
    main()
