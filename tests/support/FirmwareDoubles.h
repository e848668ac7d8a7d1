#pragma once

#include <string>
#include <vector>

#include "capture/DraveloError.h"
#include "card/CanIntfGeneric.h"
#include "card/FirmwareProgress.h"
#include "tests/support/FirmwareFiles.h"

// The card's side of the firmware commands, as a driver-access object: it
// records every command, answers opcode 5 with its version word and the
// verify with the CRC-32 of the image words it received (taken apart
// big-endian), or with a wrong CRC for the first badVerifies verifies.
class FakeCardDriver : public CanIntfGeneric {
public:
    struct Shared {
        std::vector<std::vector<uint32_t>> commands;  // command word and parameters
        uint32_t versionWord = 0x00010000;
        int badVerifies = 0;
        // Command number (counted from 0) that fails with this error.
        int failAt = -1;
        DraveloError failure{8, "Timeout sending command to card"};
        Bytes received;  // image bytes since the last erase
    };
    explicit FakeCardDriver(Shared& shared) : s(shared) {}

    void open(int) override {}
    void close() override {}
    int command(uint32_t* buffer) override;
    int readFrame(uint32_t*) override { return 0; }
    int writeFrame(uint32_t*) override { return 0; }

private:
    Shared& s;
};

// Records what a download shows; pauses are recorded, not waited.
class RecordingProgress : public FirmwareProgress {
public:
    struct Step {
        std::string what;  // "begin", "update", "end", "pause"
        int value;         // maximum, position or milliseconds
        std::string text;  // "title|message" or the message
        bool operator==(const Step& o) const {
            return what == o.what && value == o.value && text == o.text;
        }
    };
    void begin(const wxString& title, const wxString& message, int maximum) override {
        steps.push_back({"begin", maximum, (title + "|" + message).ToStdString()});
    }
    void update(int position, const wxString& message) override {
        steps.push_back({"update", position, message.ToStdString()});
    }
    void end() override { steps.push_back({"end", 0, ""}); }
    void pause(int ms) override { steps.push_back({"pause", ms, ""}); }

    std::vector<Step> steps;
};
