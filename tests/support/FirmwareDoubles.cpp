/*
 * Plays the card's side of the firmware commands. Each command is copied into the shared record
 * before anything else, so a command that fails at failAt is recorded too. Answers go back in the
 * caller's buffer, with its first word cleared.
 */
#include "tests/support/FirmwareDoubles.h"

#include "card/CardOpcodes.h"
#include "card/DriverProtocol.h"

int FakeCardDriver::command(uint32_t* buffer) {
    const uint32_t count = buffer[0] & COMMAND_COUNT_MASK;
    const int number = static_cast<int>(s.commands.size());
    s.commands.emplace_back(buffer, buffer + 1 + count);
    if (number == s.failAt) throw s.failure;

    const uint32_t opcode = buffer[0] >> 16;
    const bool verify = (buffer[0] & COMMAND_MODIFIER_VERIFY) != 0;
    if (opcode == OPCODE_CARD_INFO) {
        buffer[1] = 2;
        buffer[2] = s.versionWord;
        buffer[3] = 0x00020100;
    } else if (opcode == OPCODE_ERASE) {
        s.received.clear();
    } else if (opcode == OPCODE_UPLOAD && verify) {
        const uint32_t crc = bitwiseCrc32(s.received.data(), s.received.size());
        // Post-decrement: with badVerifies 2, the first two verifies get the inverted CRC, and
        // from then on the counter is negative and the right one is sent.
        buffer[1] = s.badVerifies-- > 0 ? ~crc : crc;
    } else if (opcode == OPCODE_UPLOAD) {
        for (uint32_t i = 1; i <= count; ++i)
            for (int shift = 24; shift >= 0; shift -= 8)
                s.received.push_back(static_cast<uint8_t>(buffer[i] >> shift));
    }
    buffer[0] = 0;
    return 0;
}
