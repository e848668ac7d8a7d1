/*
 * Builds the decoder for a mode after normalizing it: 2 gives CANopen with the store, 3 DeviceNet,
 * and anything else, such as 0 or 7, the plain Parser.
 */
#include "app/core/DecoderFactory.h"

#include "decoding/Parser.h"
#include "decoding/canopen/CANopenParser.h"
#include "decoding/devicenet/DeviceNetParser.h"

int normalizeDecoderMode(int mode) {
    return (mode == 2 || mode == 3) ? mode : 1;
}

std::unique_ptr<Parser> makeDecoder(int mode, MessageStore* store) {
    switch (normalizeDecoderMode(mode)) {
        case 2:
            return std::make_unique<CANopenParser>(store);
        case 3:
            return std::make_unique<DeviceNetParser>();
        default:
            return std::make_unique<Parser>();
    }
}
