#include "decoding/canopen/SdoTransfer.h"

void SdoTransfer::step(int32_t, CanFrame*) {}
