/*
 * Keeps the process-wide doubly linked list of explicit connections, newest at the head. The
 * parser calls find for every standard data frame, and createFromOpenResponse and close for
 * unconnected open responses and close requests; createPredefinedSet builds a record as well. Both
 * creators go through link, which drops a record equal to one already listed and moves that one to
 * the head instead.
 */
#include "decoding/devicenet/ExplicitConnection.h"

#include <cstdio>

#include "capture/CanFrame.h"
#include "capture/Utils.h"
#include "decoding/Parser.h"
#include "decoding/devicenet/DeviceNetNode.h"

namespace {
ExplicitConnection* connectionListHead = nullptr;
}

void ExplicitConnection::setBodyFormat(int format) {
    switch (format) {
        case 1:
            class16 = false;
            instance16 = true;
            break;
        case 2:
            class16 = true;
            instance16 = true;
            break;
        case 3:
            class16 = true;
            instance16 = false;
            break;
        default:
            class16 = false;
            instance16 = false;
            break;
    }
}

bool ExplicitConnection::sameConnectionAs(const ExplicitConnection& other) const {
    return requestId == other.requestId && responseId == other.responseId &&
           clientMac == other.clientMac && serverMac == other.serverMac &&
           instance == other.instance && class16 == other.class16 && instance16 == other.instance16;
}

ExplicitConnection* ExplicitConnection::find(const CanFrame& frame) {
    // Frames shorter than two bytes are never claimed, so they fall through to the group decoding.
    if (Parser::signedLength(frame) < 2) return nullptr;
    for (ExplicitConnection* c = connectionListHead; c; c = c->next)
        if (c->isRequestId(frame.id) || c->isResponseId(frame.id)) return c;
    return nullptr;
}

void ExplicitConnection::close(const CanFrame& frame) {
    // The frame is a close request: client from the identifier, server from byte 0, instance from
    // bytes 2-3; only the first match from the head, the newest, is removed.
    const int client = frame.id & 0x3F;
    const int server = frame.data[0] & 0x3F;
    const int instance = getU16(frame.data + 2);
    for (ExplicitConnection* c = connectionListHead; c; c = c->next) {
        if (c->clientMac == client && c->serverMac == server && c->instance == instance) {
            c->unlink();
            delete c;
            return;
        }
    }
}

ExplicitConnection* ExplicitConnection::createFromOpenResponse(const CanFrame& frame) {
    // Held in a unique_ptr so that link can drop it when an equal record is already listed.
    auto c = std::make_unique<ExplicitConnection>();
    const int client = frame.data[0] & 0x3F;  // the response's destination
    const int server = frame.id & 0x3F;
    c->clientMac = client;
    c->serverMac = server;
    c->setBodyFormat(frame.data[2] & 3);
    c->instance = getU16(frame.data + 4);
    // The high nibble of the client's stored request byte is the group select. Group 0 with r
    // 0x03, s 0x05, client 10 and server 20 gives request 0xCA and response 0x154; group 1 with s
    // 0x53 and server 20 gives 0x4A5 and 0x4A3; group 3 with r 0x32 and s 0x04 gives 0x68A and
    // 0x714.
    const int r = DeviceNetNode::find(client)->openRequest[server];
    const int s = frame.data[3];
    const int groupSelect = (r >> 4) & 0xF;
    switch (groupSelect) {
        case 0:
            c->requestId = ((r & 0xF) << 6) | client;
            c->responseId = ((s & 0xF) << 6) | server;
            break;
        case 1:
            c->requestId = 0x400 | (server << 3) | ((s >> 4) & 7);
            c->responseId = 0x400 | (server << 3) | (s & 7);
            break;
        case 3:
            c->requestId = 0x600 | ((r & 7) << 6) | client;
            c->responseId = 0x600 | ((s & 7) << 6) | server;
            break;
        default:
            // The record is still linked; its identifiers match no frame.
            std::printf(" - ERROR: Can't parse group number %d\n", groupSelect);
            std::fflush(stdout);
            break;
    }
    return link(std::move(c));
}

ExplicitConnection* ExplicitConnection::createPredefinedSet(int clientMac, int serverMac,
                                                            int bodyFormat) {
    auto c = std::make_unique<ExplicitConnection>();
    c->clientMac = clientMac;
    c->serverMac = serverMac;
    // For server 20 the identifiers are 0x4A4 and 0x4A3.
    c->requestId = 0x400 | (serverMac << 3) | 4;   // group 2, message 4
    c->responseId = 0x400 | (serverMac << 3) | 3;  // group 2, message 3
    c->instance = 1;
    c->setBodyFormat(bodyFormat);
    return link(std::move(c));
}

ExplicitConnection* ExplicitConnection::link(std::unique_ptr<ExplicitConnection> record) {
    ExplicitConnection* c = connectionListHead;
    while (c && !c->sameConnectionAs(*record)) c = c->next;
    if (c) {
        // An equal record is taken out and re-linked at the head; the new one stays in record and
        // is freed when the function returns.
        c->unlink();
    } else {
        c = record.release();
    }
    // prev is cleared because the record, new or just unlinked, becomes the head.
    c->prev = nullptr;
    c->next = connectionListHead;
    if (connectionListHead) connectionListHead->prev = c;
    connectionListHead = c;
    return c;
}

void ExplicitConnection::unlink() {
    // A record with no prev that is not the head is not in the list, and the head is then left as
    // it is.
    if (prev)
        prev->next = next;
    else if (connectionListHead == this)
        connectionListHead = next;
    if (next) next->prev = prev;
    next = nullptr;
    prev = nullptr;
}

ExplicitConnection* ExplicitConnection::first() {
    return connectionListHead;
}

void ExplicitConnection::clearRegistry() {
    while (connectionListHead) {
        ExplicitConnection* c = connectionListHead;
        c->unlink();
        delete c;
    }
}
