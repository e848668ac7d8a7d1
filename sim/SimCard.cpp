/*
 * Builds a port's status word from its error counters and line states, and returns a port to its
 * power-on state; a closed port reports the closed bit and never the synchronised one.
 */
#include "sim/SimCard.h"

#include "card/CardOpcodes.h"

uint32_t SimPort::statusWord() const {
    uint32_t word = (txErrors & 0xFF) | ((rxErrors & 0xFF) << PORT_STATUS_RX_COUNTER_SHIFT);
    if (!open)
        word |= PORT_STATUS_CLOSED;
    else if (synchronised)
        word |= PORT_STATUS_SYNCHRONISED;
    word |= (txState & 3) << PORT_STATUS_TX_STATE_SHIFT;
    word |= (rxState & 3) << PORT_STATUS_RX_STATE_SHIFT;
    return word;
}

void SimPort::resetState() {
    open = false;
    opener = 0;
    rateCode = POWER_ON_RATE_CODE;
    portMode = 0;
    txErrors = rxErrors = 0;
    txState = rxState = 0;
    received.clear();
}
