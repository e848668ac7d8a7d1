#pragma once

#include <cstdint>
#include <memory>

struct CanFrame;

// One explicit messaging connection that the DeviceNet decoder has seen
// opened. The records form one process-wide list, newest first, that only
// decoding changes, on the GUI thread (or the one thread of a test tool):
// there is no lock. A record lives until a decoded close request removes it.
struct ExplicitConnection {
    // Identifier of a connection whose group select the decoder cannot place:
    // no 11-bit identifier equals it, so such a record claims no frame.
    static constexpr int32_t kNoIdentifier = -1;

    ExplicitConnection* next = nullptr;
    ExplicitConnection* prev = nullptr;
    int32_t requestId = kNoIdentifier;   // frames the client sends
    int32_t responseId = kNoIdentifier;  // frames the server sends
    int32_t clientMac = 0;
    int32_t serverMac = 0;
    int32_t instance = 0;
    bool class16 = false;
    bool instance16 = false;
    int32_t lastClass = 0;
    int32_t lastInstance = 0;
    int32_t lastAttribute = 0;

    // Message body format 0-3: class/instance widths 8/8, 8/16, 16/16, 16/8.
    // Any other value leaves both at 8 bits.
    void setBodyFormat(int format);
    bool isRequestId(uint32_t id) const { return requestId >= 0 && id == uint32_t(requestId); }
    bool isResponseId(uint32_t id) const { return responseId >= 0 && id == uint32_t(responseId); }
    // Same identifiers, MAC IDs, instance and widths.
    bool sameConnectionAs(const ExplicitConnection& other) const;

    // The newest record that carries the frame (at least 2 data bytes, its
    // identifier word the request or the response identifier), or null.
    static ExplicitConnection* find(const CanFrame& frame);
    // A close request: removes and frees the newest record of its client,
    // server and instance; nothing when none matches.
    static void close(const CanFrame& frame);
    // The two ways a record comes about; both link it at the head.
    static ExplicitConnection* createFromOpenResponse(const CanFrame& frame);
    static ExplicitConnection* createPredefinedSet(int clientMac, int serverMac, int bodyFormat);

    // Puts a record at the head. Decoding runs again for a stored frame at
    // every repaint, so a record identical to one already registered is not
    // added: that one moves to the head (keeping what it remembers of the last
    // request) and the given one is dropped. Returns the record at the head.
    static ExplicitConnection* link(std::unique_ptr<ExplicitConnection> record);
    // Takes the record out of the list; the caller then owns it.
    void unlink();
    static ExplicitConnection* first();

    // The program never calls this. Tests and the fuzz target use it to start
    // each case from an empty list.
    static void clearRegistry();
};
