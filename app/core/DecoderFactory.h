#pragma once

#include <memory>

class MessageStore;
class Parser;

// Decoder modes: 1 plain CAN, 2 CANopen, 3 DeviceNet. Any other value is
// taken as 1.
int normalizeDecoderMode(int mode);
std::unique_ptr<Parser> makeDecoder(int mode, MessageStore* store);
