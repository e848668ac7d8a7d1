#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "decoding/Parser.h"
#include "decoding/canopen/CANopenNetwork.h"

class MessageStore;

// The CANopen decoder: NMT, SYNC, emergency, SDO and node guarding / boot-up
// by the predefined connection set; every other frame is decoded as plain
// CAN. It keeps one network per port and one node per node id, and links
// related frames (guarding requests and their answers) as they are stored.
//
// Threads and locks. Tracking (track, storeCleared) runs on reader threads
// under the store lock; decoding (parse, summary, parseDetail) runs on the
// GUI thread without it; relatedMessages takes the store lock itself. Both
// sides may create networks and nodes, so the network table has a lock of
// the decoder's own, networksLock_. Lock order: the store lock first, then
// networksLock_, never the reverse: no code holding networksLock_ calls into
// the store. Node state that tracking writes (lastGuard, the SDO tracker) is
// touched only under the store lock.
class CANopenParser : public Parser {
public:
    static constexpr int kPortCount = 256;

    // The store is where tracking and relatedMessages follow links; it may
    // be null (then nothing is linked).
    explicit CANopenParser(MessageStore* store = nullptr);
    ~CANopenParser() override;

    wxString parse(CanFrame& frame, ParsedMessage* detail) override;
    void reset() override;
    void track(int32_t index, CanFrame* frame) override;
    void storeCleared() override;
    void relatedMessages(int32_t index, wxArrayInt& out) override;

    // The network of a port, created on first use; a port outside 0-255 is
    // a program fault (fatal error log).
    CANopenNetwork* findNet(int port);
    // The node, created on first use; null when it cannot be allocated.
    CANopenNode* findNode(int port, int nodeId);

    void trackGuarding(int32_t index, CanFrame* frame);

    wxString parseNmt(CanFrame& frame, ParsedMessage* detail);
    wxString parseSync(CanFrame& frame, ParsedMessage* detail);
    wxString parseGuarding(CanFrame& frame, ParsedMessage* detail);
    wxString parseEmergency(CanFrame& frame, ParsedMessage* detail);
    wxString parseSdo(CanFrame& frame, ParsedMessage* detail);

    // SDO decoding (SdoDecoding.cpp, SdoBlockDecoding.cpp). Runs on the GUI
    // thread; it reads the stored frame before a block frame through the
    // store's own locked get, and names objects through findNode, never
    // holding networksLock_ while it asks the store.
    wxString parseSdoSegment(CanFrame& frame, ParsedMessage* detail, bool fromServer);
    wxString parseSdoInitiate(CanFrame& frame, ParsedMessage* detail, bool fromServer);
    wxString parseSdoInitiateNoData(CanFrame& frame, ParsedMessage* detail, bool fromServer);
    wxString parseSdoUploadRequest(CanFrame& frame, ParsedMessage* detail, bool fromServer);
    wxString parseSdoAbort(CanFrame& frame, ParsedMessage* detail);
    wxString parseSdoBlockUpload(CanFrame& frame, ParsedMessage* detail);
    wxString parseSdoBlockDownload(CanFrame& frame, ParsedMessage* detail);
    wxString parseSdoBlockSegment(CanFrame& frame, ParsedMessage* detail);
    wxString parseSdoInvalid(CanFrame& frame, ParsedMessage* detail);
    wxString parseObjectId(CanFrame& frame, ParsedMessage* detail);
    wxString parseSdoValue(CanFrame& frame, ParsedMessage* detail);
    void checkReservedBits(CanFrame& frame, ParsedMessage* detail, uint8_t mask);
    void checkReservedBytes(CanFrame& frame, ParsedMessage* detail, int first);
    void blockSizeText(int byte, CanFrame& frame, ParsedMessage* detail);
    void crcSupportText(CanFrame& frame, ParsedMessage* detail);
    // A copy of the stored frame before this one in its transfer; false when
    // the frame starts its group or the store no longer holds that frame.
    bool previousRelated(const CanFrame& frame, CanFrame& out);
    bool isBlockSegment(const CanFrame& frame);

private:
    void addControlByteLine(const CanFrame& frame, ParsedMessage* detail);
    void blockDataSize(CanFrame& frame, ParsedMessage* detail);
    wxString sdoObjectName(const CanFrame& frame, uint16_t index, uint8_t subindex);

    CANopenNetwork* findNetLocked(int port);

    MessageStore* const store_;
    std::mutex networksLock_;
    std::unique_ptr<CANopenNetwork> networks_[kPortCount];
};
