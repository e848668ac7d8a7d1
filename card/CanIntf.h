#pragma once

#include <cstdint>
#include <memory>

#include "capture/CanFrame.h"
#include "card/CanIntfGeneric.h"
#include "card/CardInfo.h"
#include "card/PortStatus.h"

class FirmwareFile;
class FirmwareProgress;

// One port of a card, addressed by its port index (2 x card + port). Made for
// one use and destroyed after it; several may address one port at once.
// Creating it opens the port's device; open() opens the port on the card.
// Used by one thread at a time.
class CanIntf {
public:
    // Opens the device of the port; throws code 5 when it cannot.
    explicit CanIntf(int portIndex);
    // The same over a driver-access object of the caller's.
    CanIntf(int portIndex, std::unique_ptr<CanIntfGeneric> driver);
    // Closes the port when this object opened it; errors of that are dropped.
    ~CanIntf();
    CanIntf(const CanIntf&) = delete;
    CanIntf& operator=(const CanIntf&) = delete;

    // Bit/s of a bit-rate index 0-7; 0 for any other.
    static int getBitRate(int index);
    static int bitRateCount();

    void setBaud(int index);
    int getBaud();
    int command(uint32_t* buffer);
    int simpleCommand(int opcode);
    uint32_t readValue(unsigned valueNumber);
    CardInfo getCardInfo();
    void setBusLoad(double percent);
    PortStatus getPortStatus();
    void open();
    void close();
    // Waits up to waitMs for a frame; code 8 when none came.
    void read(CanFrame& frame, int waitMs);
    int write(const CanFrame& frame, int waitMs);
    void resetCard();
    // Download mode, the file's images (image 1 only when the card's version
    // word differs from the file's) and the reset, shown through progress.
    // Throws DraveloError; the card is reset only when every image verified.
    void downloadFirmware(const FirmwareFile& file, FirmwareProgress& progress);
    // One image: erase, blocks, verify, up to ten attempts; progress from base
    // to base + count in image bytes. Throws DraveloError when the count is no
    // multiple of 4 (nothing sent) and when every attempt failed.
    void uploadImage(uint32_t eraseCode, const uint8_t* bytes, int count,
                     FirmwareProgress& progress, int base);

    int getPortIndex() const { return portIndex; }
    bool getIsOpen() const { return isOpen; }

private:
    // Word 1 of the reply to a command without parameters.
    uint32_t queryWord(uint32_t opcode, int resultWord);

    std::unique_ptr<CanIntfGeneric> driver;
    bool isOpen = false;
    int portIndex;
};
