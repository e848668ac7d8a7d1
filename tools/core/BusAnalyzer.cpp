/*
 * Measures how a port's receive line follows its transmit line in each recording. findFrameStart
 * tries every falling transmit edge with decodesFrameAt until one decodes as the test frame.
 * decodeCapture then replays the recording from there through BitTiming and a BitDecoder. It adds
 * receive-edge delays in ticks to the sums and counts, which selectPort resets and rateAll turns
 * into nanoseconds and classes. setTiming must run before decoding, because samplesPerBit paces
 * the bits.
 */
#include "tools/core/BusAnalyzer.h"

#include "capture/Utils.h"
#include "tools/core/BitTiming.h"

void BusAnalyzer::selectPort(int portIndex) {
    // An odd index means the card's port 1, so its own pair of line bits is used.
    const bool cardPort1 = (portIndex & 1) != 0;
    txMask = cardPort1 ? 0x4000 : 0x1000;
    rxMask = cardPort1 ? 0x8000 : 0x2000;
    fallingSum = risingSum = ackFallingSum = ackRisingSum = 0;
    fallingCount = risingCount = ackFallingCount = ackRisingCount = 0;
    unexpectedEdges = 0;
}

void BusAnalyzer::setTiming(int captureClockMHz, int bitsPerSecond) {
    // At 80 MHz and 500000 bit/s: 12.5 ns per sample, 2000 ns per bit, 160 samples per bit.
    nsPerSample = 1000.0 / captureClockMHz;
    bitNs = 1000000000.0 / bitsPerSecond;
    samplesPerBit = roundToInt(bitNs / nsPerSample);
}

int BusAnalyzer::findFrameStart() const {
    // Starting at recessive lets a recording that begins dominant count as an edge at word 0.
    int previousTx = 1;
    for (int i = 0; i < sampleCount; ++i) {
        const int tx = level(samples[i], txMask);
        if (tx == 0 && previousTx == 1 && decodesFrameAt(i)) return i;
        previousTx = tx;
    }
    return -1;
}

bool BusAnalyzer::decodesFrameAt(int start) const {
    BitDecoder decoder;
    BitTiming timing(decoder, samplesPerBit);
    int previousTx = level(samples[start], txMask);
    int result = 0;
    // The identifier is final from bit 12 on and the length from bit 19:
    // once either is not 0 this is no test frame, so the rest of the
    // recording need not be decoded from here (every candidate start is
    // tried).
    auto ruledOut = [&decoder] {
        return (decoder.bitCount >= 12 && decoder.identifier != 0) ||
               (decoder.bitCount >= 19 && decoder.dlc != 0);
    };
    for (int j = start + 1; j < sampleCount && result == 0; ++j) {
        // The word's low 12 bits plus one are added as ticks of the previous level before the
        // word's own level is looked at.
        result = timing.advance((samples[j] & 0xFFF) + 1, previousTx);
        if (result != 0) break;
        const int tx = level(samples[j], txMask);
        if (tx != previousTx) result = timing.edge(tx);
        previousTx = tx;
        if (ruledOut()) return false;
    }
    // The recording may end before the frame does, so up to 20 recessive bits finish it. A stuff
    // or CRC error gives −1 and rejects this start.
    for (int extra = 0; extra < 20 && result == 0; ++extra) result = decoder.addBit(1);
    return result == 1 && decoder.identifier == 0 && decoder.dlc == 0;
}

void BusAnalyzer::decodeCapture() {
    const int start = findFrameStart();
    if (start < 0) return;
    BitDecoder decoder;
    BitTiming timing(decoder, samplesPerBit);
    int prevTx = level(samples[start], txMask);
    int prevRx = level(samples[start], rxMask);
    int sinceTx = 0;
    bool awaitingRx = true;
    for (int j = start + 1; j < sampleCount; ++j) {
        const int d = (samples[j] & 0xFFF) + 1;
        if (timing.advance(d, prevTx) != 0) return;
        const int rx = level(samples[j], rxMask);
        const int tx = level(samples[j], txMask);
        sinceTx += d;
        // Only the first receive edge after each transmit edge is timed from that edge. It is
        // counted as unexpected when it moves away from the transmitted level.
        if (rx != prevRx && awaitingRx) {
            if (rx != prevTx) {
                ++unexpectedEdges;
                std::fputs("here\n", diagnostics);
            }
            if (rx == 0) {
                ++fallingCount;
                fallingSum += sinceTx;
            } else {
                ++risingCount;
                risingSum += sinceTx;
            }
            awaitingRx = false;
        } else if (rx != prevRx) {
            // Any later receive edge is placed by bit. When more than one bit time has passed
            // since the last bit was fed, the edge falls in the next bit, and the offset is
            // measured from that bit's start.
            int bit = decoder.bitCount;
            int offset = timing.elapsed();
            if (offset > samplesPerBit) {
                bit += 1;
                offset -= samplesPerBit;
            }
            // A falling edge in the acknowledge slot and a rising edge in the bit after it give
            // the ACK delays. The rising one ends the measurement of this recording.
            if (rx == 0 && bit == decoder.endBit) {
                ++ackFallingCount;
                ackFallingSum += offset;
            } else if (rx == 1 && bit == decoder.endBit + 1) {
                ++ackRisingCount;
                ackRisingSum += offset;
                return;
            } else {
                ++unexpectedEdges;
                printBadRx(decoder.bitCount, j);
            }
        }
        if (tx != prevTx) {
            if (awaitingRx) std::fputs("Missing Rx edge on previous transmit edge\n", diagnostics);
            sinceTx = 0;
            awaitingRx = true;
            if (timing.edge(tx) != 0) return;
        }
        prevRx = rx;
        prevTx = tx;
    }
}

void BusAnalyzer::printBadRx(int bitCount, int word) const {
    std::fprintf(diagnostics, "Bad rx msg at bit number %d\n", bitCount);
    // Dumps the words from 8 before to 6 after the offending word, clipped to the recording.
    for (int k = word - 8; k <= word + 6; ++k)
        if (k >= 0 && k < sampleCount) std::fprintf(diagnostics, "0x%04x ", samples[k]);
    std::fputs("\n", diagnostics);
}

bool BusAnalyzer::otherNodeTransmitted() const {
    int previousTx = 1;
    int previousRx = 1;
    for (int i = 0; i < sampleCount; ++i) {
        const int tx = level(samples[i], txMask);
        const int rx = level(samples[i], rxMask);
        // The receive line falls while the transmit line stays recessive in both samples.
        if (rx == 0 && previousRx == 1 && tx == 1 && previousTx == 1) return true;
        previousTx = tx;
        previousRx = rx;
    }
    return false;
}

DelayRating BusAnalyzer::rateDelay(int count, int sum, int lowNs, int highNs) const {
    DelayRating rating;
    if (count == 0) {
        rating.text = "None seen";
        return rating;
    }
    // A sum of 60 ticks over 3 edges at 12.5 ns per sample averages 250 ns, which is class 2
    // against the limits 220 and 400.
    const int average = roundToInt(sum * nsPerSample / count);
    rating.delayClass = average <= lowNs ? 1 : average <= highNs ? 2 : 3;
    rating.text = wxString::Format("%d ns", average);
    return rating;
}

void BusAnalyzer::rateAll(DelayRating out[4]) const {
    // ACK limits are 70% and 80% of a bit: 1400 and 1600 ns at 500000 bit/s.
    const int ackLow = roundToInt(bitNs * 0.7);
    const int ackHigh = roundToInt(bitNs * 0.8);
    out[0] = rateDelay(fallingCount, fallingSum, EDGE_LOW_NS, EDGE_HIGH_NS);
    out[1] = rateDelay(risingCount, risingSum, EDGE_LOW_NS, EDGE_HIGH_NS);
    out[2] = rateDelay(ackFallingCount, ackFallingSum, ackLow, ackHigh);
    out[3] = rateDelay(ackRisingCount, ackRisingSum, ackLow, ackHigh);
}
