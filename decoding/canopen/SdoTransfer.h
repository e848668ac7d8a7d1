#pragma once

#include <cstdint>
#include <vector>

struct CanFrame;
class CANopenNode;
class MessageStore;

// Follows one node's SDO exchanges frame by frame as the frames are stored:
// chains every SDO frame of the node through prev/next, marks the first
// frame of each transfer as a group start, marks frames that do not fit the
// transfer state, marks block-transfer frames so that decoding can tell data
// segments from commands, and collects the transferred bytes. Runs under the
// store lock only, so it takes no lock of its own.
class SdoTransfer {
public:
    // Transfer states.
    enum : uint8_t {
        kUnsynced = 0,
        kIdle = 1,
        kDownloadInitiated = 2,
        kDownloadSegmented = 3,
        kDownloadSegmentSent = 4,
        kUploadInitiated = 5,
        kUploadSegmented = 6,
        kUploadSegmentRequested = 7,
        kBlockDownloadInitiated = 10,
        kBlockDownloadSub = 12,
        kBlockDownloadEnd = 13,
        kBlockUploadInitiated = 20,
        kBlockUploadStart = 21,
        kBlockUploadSub = 22,
        kBlockUploadEnd = 23,
        kComplete = 30,
    };
    // Bits of flags.
    static constexpr uint32_t kFinal = 0x1;
    static constexpr uint32_t kSequenceError = 0x2;

    using Handler = void (SdoTransfer::*)(CanFrame* frame);
    struct Step {
        uint8_t expected;  // 0: any state
        uint8_t next;      // 0: keep the state
        Handler handler;   // may be null
    };

    explicit SdoTransfer(CANopenNode* owner);

    // Tracks one stored SDO data frame; store must be locked by the caller.
    void step(MessageStore* store, int32_t frameIndex, CanFrame* frame);
    void reset();
    void checkState(uint8_t expected, CanFrame* frame);
    void dropBytes(int n);
    // Back to the values of creation (the store was emptied).
    void restart();

    void onDownloadSegment(CanFrame* frame);
    void onInitiateDownload(CanFrame* frame);
    void onInitiateUpload(CanFrame* frame);
    void onDownloadResponse(CanFrame* frame);
    void onInitiateUploadResponse(CanFrame* frame);
    void onUploadSegmentResponse(CanFrame* frame);
    void onClientBlockDownload(CanFrame* frame);
    void onServerBlockDownload(CanFrame* frame);
    void onClientBlockUpload(CanFrame* frame);
    void onServerBlockUpload(CanFrame* frame);

    CANopenNode* const node;
    std::vector<uint8_t> data;
    int32_t maxKept = 256;
    int32_t lastIndex = -1;
    int32_t size = 0;
    uint16_t index = 0;
    uint8_t subindex = 0;
    uint8_t state = kUnsynced;
    uint8_t segCount = 0;
    uint8_t lastSeq = 0;
    uint32_t flags = 0;

private:
    void appendBytes(const CanFrame* frame, int first, int count);
    void appendExpedited(const CanFrame* frame);
    void takeObjectId(const CanFrame* frame);
    void blockSegment(CanFrame* frame);
    void blockAcknowledge(const CanFrame* frame, uint8_t endState, uint8_t subBlockState);
    void complete(const CanFrame* frame);
};

// The transition rows, indexed by the command specifier (byte 0 >> 5).
extern const SdoTransfer::Step sdoClientSteps[8];
extern const SdoTransfer::Step sdoServerSteps[8];

// The data size that an initiate frame announces; 0 when none is indicated.
int32_t sdoInitiateSize(const CanFrame& frame, bool block);
