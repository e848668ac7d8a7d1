// Card information and port status of CanIntf.
#include "card/BusLoadTable.h"
#include "card/CanIntf.h"
#include "card/CardOpcodes.h"
#include "card/DriverProtocol.h"

namespace {
// Splits the word into bits 16 and up, bits 8-15 and bits 0-7, so 0x010203 gives "1.02.03".
wxString versionText(uint32_t word) {
    return wxString::Format("%d.%02d.%02d", static_cast<int>(word >> 16),
                            static_cast<int>((word >> 8) & 0xFF), static_cast<int>(word & 0xFF));
}

// Appended to an error counter for its error state.
const char* const kStateSuffixes[] = {"", " (Warning)", " (Error)", " (Bus Off)"};

wxString counterText(uint32_t counter, uint32_t state) {
    // Only the low two bits of state pick the suffix, so a shifted word that still carries higher
    // bits stays inside the four-entry table; counter 5 with state 2 gives "5 (Error)".
    return wxString::Format("%u", counter) + kStateSuffixes[state & 3];
}
}  // namespace

CardInfo CanIntf::getCardInfo() {
    CardInfo info;
    // The buffer is zeroed so that parameter words the command leaves unset reach the driver as 0;
    // results come back in the same buffer, word 1 feeding both the revision text and the clock,
    // and word 3 the firmware version.
    uint32_t buffer[COMMAND_BUFFER_WORDS] = {};
    buffer[0] = commandWord(OPCODE_CARD_INFO);
    driver->command(buffer);
    info.firmwareVersion = versionText(buffer[3]);
    // Word 1 is shown one higher, so 0 reads "rev 1"; 0 and 1 select a 25 MHz clock and anything
    // from 2 up selects 40.
    info.revision = wxString::Format("rev %d", static_cast<int>(buffer[1] + 1));
    info.captureClockMHz = buffer[1] < 2 ? 25 : 40;

    info.driverVersion = versionText(queryWord(OPCODE_DRIVER_VERSION, 1));

    info.serialNumber = readValue(VALUE_SERIAL_NUMBER);
    info.value1 = readValue(VALUE_1);
    // Raw 16384 scales by 5/32768 to 2.5, while readings 3 and 4 scale by 5/65536, so the same raw
    // value gives them 1.25.
    info.reading2 = static_cast<float>(static_cast<double>(readValue(VALUE_2)) * 5 / 32768);
    info.reading3 = static_cast<float>(static_cast<double>(readValue(VALUE_3)) * 5 / 65536);
    info.reading4 = static_cast<float>(static_cast<double>(readValue(VALUE_4)) * 5 / 65536);
    return info;
}

PortStatus CanIntf::getPortStatus() {
    PortStatus status;
    status.bitRateIndex = getBaud();
    status.busLoad = busLoadEntry(portIndex);
    status.openHandles = 0;
    status.portOpen = 0;

    // A firmware word below 0x200 (which versionText shows as 0.02.00) gets no status word, so all
    // three texts say so, while the rate and load already read stay and portOpen stays 0.
    if (queryWord(OPCODE_CARD_INFO, 3) < FIRMWARE_WITH_PORT_STATUS) {
        status.rxErrors = status.txErrors = status.state = "Not available";
        return status;
    }
    const uint32_t v = readValue(VALUE_PORT_STATUS);
    status.bitRateIndex = getBaud();
    // The tx counter is bits 0-7 with its state in bits 18-19; the rx counter is bits 8-15 with
    // its state in bits 20-21.
    status.txErrors = counterText(v & PORT_STATUS_TX_COUNTER_MASK, v >> PORT_STATUS_TX_STATE_SHIFT);
    status.rxErrors =
        counterText((v >> PORT_STATUS_RX_COUNTER_SHIFT) & 0xFF, v >> PORT_STATUS_RX_STATE_SHIFT);
    // The closed bit outranks the sync bit: synchronisation is only reported for an open port, and
    // only then is portOpen 1.
    if (v & PORT_STATUS_CLOSED) {
        status.state = "Port Closed";
    } else {
        status.portOpen = 1;
        status.state = (v & PORT_STATUS_SYNCHRONISED) ? "Port Opened" : "Not synchronized to bus";
    }
    return status;
}
