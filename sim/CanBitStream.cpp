// Written out bit by bit, apart from the analyser's decoder, so that the
// simulated recording checks it rather than repeats it.
#include "sim/CanBitStream.h"

namespace {
void put(std::vector<uint8_t>& out, uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>((value >> i) & 1));
}

// Remainder of the bits (followed by 15 zeros) divided by x^15 + x^14 + x^10
// + x^8 + x^7 + x^4 + x^3 + 1, by long division.
uint32_t crc15Of(const std::vector<uint8_t>& bits) {
    std::vector<uint8_t> work(bits);
    work.resize(bits.size() + 15, 0);
    const uint32_t generator = 0xC599;  // 16 bits, x^15 included
    for (size_t i = 0; i < bits.size(); ++i) {
        if (!work[i]) continue;
        for (int k = 0; k < 16; ++k)
            work[i + static_cast<size_t>(k)] ^= (generator >> (15 - k)) & 1;
    }
    uint32_t crc = 0;
    for (size_t i = bits.size(); i < work.size(); ++i) crc = (crc << 1) | work[i];
    return crc;
}
}  // namespace

CanBitStream canBitStream(uint32_t identifier, bool extended, bool remote, uint32_t dataLength,
                          const uint8_t* data) {
    std::vector<uint8_t> raw;  // start of frame to the end of the data field
    raw.push_back(0);
    if (extended) {
        put(raw, identifier >> 18, 11);
        put(raw, 1, 1);  // SRR
        put(raw, 1, 1);  // IDE
        put(raw, identifier & 0x3FFFF, 18);
        put(raw, remote ? 1 : 0, 1);
        put(raw, 0, 2);  // r1, r0
    } else {
        put(raw, identifier & 0x7FF, 11);
        put(raw, remote ? 1 : 0, 1);
        put(raw, 0, 2);  // IDE, r0
    }
    put(raw, dataLength & 0xF, 4);
    const uint32_t bytes = remote ? 0 : (dataLength > 8 ? 8 : dataLength);
    for (uint32_t k = 0; k < bytes; ++k) put(raw, data[k], 8);
    put(raw, crc15Of(raw), 15);

    CanBitStream stream;
    int run = 0;
    uint8_t last = 2;
    for (uint8_t bit : raw) {
        if (run == 5) {
            const uint8_t stuff = last ? 0 : 1;
            stream.bits.push_back(stuff);
            last = stuff;
            run = 1;
        }
        stream.bits.push_back(bit);
        run = bit == last ? run + 1 : 1;
        last = bit;
    }
    if (run == 5) stream.bits.push_back(last ? 0 : 1);  // stuffing covers the CRC's last bit
    stream.bits.push_back(1);                           // CRC delimiter
    stream.ackSlot = stream.bits.size();
    stream.bits.push_back(1);  // acknowledge slot, as the sender leaves it
    for (int i = 0; i < 1 + 7 + 3; ++i) stream.bits.push_back(1);
    return stream;
}
