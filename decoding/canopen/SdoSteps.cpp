#include "decoding/canopen/SdoTransfer.h"

using S = SdoTransfer;

// clang-format off
// Client frames (0x600 + node).
const SdoTransfer::Step sdoClientSteps[8] = {
    /* 0 download segment   */ {S::kDownloadSegmented, S::kDownloadSegmentSent, &S::onDownloadSegment},
    /* 1 initiate download  */ {S::kIdle,              S::kDownloadInitiated,   &S::onInitiateDownload},
    /* 2 initiate upload    */ {S::kIdle,              S::kUploadInitiated,     &S::onInitiateUpload},
    /* 3 upload segment     */ {S::kUploadSegmented,   S::kUploadSegmentRequested, nullptr},
    /* 4 abort              */ {0,                     S::kIdle,                nullptr},
    /* 5 block upload       */ {0,                     0,                       &S::onClientBlockUpload},
    /* 6 block download     */ {0,                     0,                       &S::onClientBlockDownload},
    /* 7 not a command      */ {0,                     S::kIdle,                nullptr},
};

// Server frames (0x580 + node).
const SdoTransfer::Step sdoServerSteps[8] = {
    /* 0 upload segment response   */ {S::kUploadSegmentRequested, S::kUploadSegmented,   &S::onUploadSegmentResponse},
    /* 1 download segment response */ {S::kDownloadSegmentSent,    S::kDownloadSegmented, &S::onDownloadResponse},
    /* 2 initiate upload response  */ {S::kUploadInitiated,        S::kUploadSegmented,   &S::onInitiateUploadResponse},
    /* 3 initiate download response*/ {S::kDownloadInitiated,      S::kDownloadSegmented, &S::onDownloadResponse},
    /* 4 abort                     */ {0,                          S::kIdle,              nullptr},
    /* 5 block download response   */ {0,                          0,                     &S::onServerBlockDownload},
    /* 6 block upload response     */ {0,                          0,                     &S::onServerBlockUpload},
    /* 7 not a command             */ {0,                          S::kIdle,              nullptr},
};
// clang-format on
