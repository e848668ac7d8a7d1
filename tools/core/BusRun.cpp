// One run of the analyser: PASSES times open, record, close, measure.
#include "capture/DraveloError.h"
#include "card/CanIntf.h"
#include "tools/core/BusAnalyzer.h"

RunResult BusAnalyzer::run(int portIndex, int bitRateIndex) {
    RunResult result;
    selectPort(portIndex);
    try {
        // Destroyed at the end of the run whatever happened; it closes the
        // port when the run left it open.
        CanIntf intf(portIndex);
        intf.setBaud(bitRateIndex);
        const int bitsPerSecond = CanIntf::getBitRate(bitRateIndex);
        setTiming(intf.getCardInfo().captureClockMHz, bitsPerSecond);
        for (int pass = 0; pass < PASSES; ++pass) {
            intf.open();
            if (capture(intf) != 0) {
                result.outcome = RunOutcome::BUS_BUSY;
                return result;
            }
            intf.close();
            decodeCapture();
        }
    } catch (const DraveloError& e) {
        result.outcome = e.code == 1 ? RunOutcome::NEEDS_FIRMWARE : RunOutcome::FAILED;
        result.errorText = e.message();
    }
    return result;
}
