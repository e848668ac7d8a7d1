// Whole runs of the analyser against the card simulator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "card/CanIntf.h"
#include "tests/support/SimProcess.h"
#include "tools/core/BusAnalyzer.h"

namespace {

// Each case declares a fresh AnalyserRun, so its sums, counts and unexpected-edge tally start from
// the analyser's initial values rather than carrying over from an earlier case.
struct AnalyserRun {
    RunResult result;
    DelayRating ratings[4];
    wxString advice;
    BusAnalyzer analyzer;
};

// Runs the analyser with its diagnostics discarded, then rates the four delays and builds the
// advice from their classes in rating order (falling, rising, ACK pulse, ACK rising edge) plus the
// unexpected edges; rateAll must come after run so it sees the filled sums.
void analyse(AnalyserRun& run, int port, int rateIndex) {
    run.analyzer.diagnostics = std::fopen("/dev/null", "w");
    run.result = run.analyzer.run(port, rateIndex);
    std::fclose(run.analyzer.diagnostics);
    run.analyzer.rateAll(run.ratings);
    const int classes[4] = {run.ratings[0].delayClass, run.ratings[1].delayClass,
                            run.ratings[2].delayClass, run.ratings[3].delayClass};
    run.advice = BusAnalyzer::advice(classes, run.analyzer.unexpectedEdges);
}

// The sums are in ticks, so the mean in ns is sum times nsPerSample over count: 60 ticks over 10
// edges at 25 ns gives 150 ns; with no edges it gives -1, which fails any EXPECT_NEAR against a
// positive delay.
double averageNs(const BusAnalyzer& a, int sum, int count) {
    return count ? sum * a.nsPerSample / count : -1;
}

TEST(AnalyzerWithSimulator, AHealthyBusLooksGoodAndMeasuresTheSetDelays) {
    struct Case {
        int cards, port, revision, rateIndex;
        int falling, rising, ackFalling, ackRising;
    };
    // Each case gives the simulator's delays in ns; port / 2 picks the card, so port 3 needs two
    // cards.
    const Case cases[] = {
        {1, 0, 2, 0, 150, 175, 300, 250},      // 40 MHz, 1,000,000 bit/s, whole ticks
        {1, 1, 2, 0, 160, 130, 410, 333},      // between ticks
        {2, 3, 1, 0, 120, 200, 600, 90},       // 25 MHz
        {1, 0, 1, 7, 200, 150, 20000, 30000},  // 20,000 bit/s at 25 MHz
        {1, 1, 2, 1, 100, 100, 500, 500},      // 800,000 bit/s: 31.25 ticks a bit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "port " << c.port << " revision " << c.revision << " rate " << c.rateIndex);
        SimProcess sim(c.cards);
        ASSERT_TRUE(sim.ready()) << sim.error();
        const std::string p = std::to_string(c.port);
        ASSERT_EQ(sim.control("card " + std::to_string(c.port / 2) + " revision " +
                              std::to_string(c.revision)),
                  "ok");
        ASSERT_EQ(sim.control("analyser " + p + " falling " + std::to_string(c.falling)), "ok");
        ASSERT_EQ(sim.control("analyser " + p + " rising " + std::to_string(c.rising)), "ok");
        ASSERT_EQ(sim.control("analyser " + p + " ackfalling " + std::to_string(c.ackFalling)),
                  "ok");
        ASSERT_EQ(sim.control("analyser " + p + " ackrising " + std::to_string(c.ackRising)), "ok");
        AnalyserRun run;
        analyse(run, c.port, c.rateIndex);
        const BusAnalyzer& a = run.analyzer;
        EXPECT_EQ(run.result.outcome, RunOutcome::COMPLETED) << run.result.errorText;
        EXPECT_EQ(run.advice.ToStdString(), "Looks good");
        // The test frame's transmit line has seven dominant runs (six of five bits ended by a
        // stuff bit, then four), so each recording has seven falling and seven rising edges and
        // one acknowledge of each kind.
        EXPECT_EQ(a.fallingCount, 7 * BusAnalyzer::PASSES);
        EXPECT_EQ(a.risingCount, 7 * BusAnalyzer::PASSES);
        EXPECT_EQ(a.ackFallingCount, BusAnalyzer::PASSES);
        EXPECT_EQ(a.ackRisingCount, BusAnalyzer::PASSES);
        EXPECT_EQ(a.unexpectedEdges, 0);
        // Edges are timed in whole ticks, so the mean may be off by up to one tick's ns, as in the
        // case whose delays fall between ticks.
        EXPECT_NEAR(averageNs(a, a.fallingSum, a.fallingCount), c.falling, a.nsPerSample);
        EXPECT_NEAR(averageNs(a, a.risingSum, a.risingCount), c.rising, a.nsPerSample);
        EXPECT_NEAR(averageNs(a, a.ackFallingSum, a.ackFallingCount), c.ackFalling, a.nsPerSample);
        EXPECT_NEAR(averageNs(a, a.ackRisingSum, a.ackRisingCount), c.ackRising, a.nsPerSample);
        // The simulator's status line must report fifty arms, one per recording of the run.
        EXPECT_NE(sim.control("analyser " + p).find(" arms=50 "), std::string::npos);
        // After a completed run the analysed port is closed again.
        EXPECT_EQ(sim.show(c.port, "open"), 0);
        EXPECT_EQ(sim.stop(), 0);
    }
}

TEST(AnalyzerWithSimulator, FaultsOfTheBusGiveTheirAdvice) {
    struct Case {
        const char* settings;  // control lines for port 0, separated by ';'
        const char* advice;
    };
    const Case cases[] = {
        {"falling 300", "Slow falling edges.  Check cabling.\n"},
        {"falling 300;rising 450",
         "Slow falling edges.  Check cabling.\nVery slow rising edges.  Check termination.\n"},
        {"ack 0", "No ACK seen.  Are other devices connected?\n"},
        {"ackfalling 750", "Slow ACK pulse.  Check bus length.\n"},
        {"ackrising 900", "Very slow ACK rising edge.  Check bus length & termination.\n"},
        // A reflection after each of the 14 receive edges: two edges more
        // each, 50 recordings.
        {"stub 40", "Detected 1400 unexpected receive edges.  Check for long stubs."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        SimProcess sim(1);
        ASSERT_TRUE(sim.ready()) << sim.error();
        std::string settings = c.settings;
        // Splits the settings at each ';': for "falling 300;rising 450" the first piece ends at 11
        // and the next starts at 12, then the last piece runs to the end, which leaves from past
        // the size and ends the loop.
        for (size_t from = 0; from <= settings.size();) {
            size_t to = settings.find(';', from);
            if (to == std::string::npos) to = settings.size();
            ASSERT_EQ(sim.control("analyser 0 " + settings.substr(from, to - from)), "ok");
            from = to + 1;
        }
        AnalyserRun run;
        analyse(run, 0, 0);
        EXPECT_EQ(run.result.outcome, RunOutcome::COMPLETED);
        EXPECT_EQ(run.advice.ToStdString(), c.advice);
    }
}

// The bus holds only the card's own ports and the simulated acknowledge is off, so the first run
// sees no ACK; opening port 1 at the same rate index then puts an acknowledging node on the bus.
TEST(AnalyzerWithSimulator, AnotherOpenPortOnASharedBusAcknowledges) {
    SimProcess sim(1, {"--shared-bus", "0"});
    ASSERT_TRUE(sim.ready()) << sim.error();
    ASSERT_EQ(sim.control("analyser 0 ack 0"), "ok");  // no node but the card's ports
    {
        AnalyserRun run;
        analyse(run, 0, 0);
        EXPECT_EQ(run.advice.ToStdString(), "No ACK seen.  Are other devices connected?\n");
    }
    CanIntf other(1);
    other.setBaud(0);
    other.open();
    AnalyserRun run;
    analyse(run, 0, 0);
    EXPECT_EQ(run.advice.ToStdString(), "Looks good");
    EXPECT_EQ(run.analyzer.ackFallingCount, BusAnalyzer::PASSES);
}

TEST(AnalyzerWithSimulator, RefusalsBusyBusesAndErrors) {
    SimProcess sim(1);
    ASSERT_TRUE(sim.ready()) << sim.error();
    {
        // A refused command ends the run as needing firmware and still closes the port.
        ASSERT_EQ(sim.control("analyser 0 refuse 1"), "ok");
        AnalyserRun run;
        analyse(run, 0, 0);
        EXPECT_EQ(run.result.outcome, RunOutcome::NEEDS_FIRMWARE);
        EXPECT_EQ(run.result.errorText, "CAN driver reported a bad command code");
        EXPECT_EQ(sim.show(0, "open"), 0);  // the port was closed again
        ASSERT_EQ(sim.control("analyser 0 refuse 0"), "ok");
    }
    {
        // A busy bus fills the sample buffer to MAX_SAMPLES and ends as BUS_BUSY.
        ASSERT_EQ(sim.control("analyser 0 busy 1"), "ok");
        AnalyserRun run;
        analyse(run, 0, 0);
        EXPECT_EQ(run.result.outcome, RunOutcome::BUS_BUSY);
        EXPECT_EQ(run.analyzer.sampleCount, BusAnalyzer::MAX_SAMPLES);  // the card held 512
        EXPECT_EQ(sim.show(0, "open"), 0);
        ASSERT_EQ(sim.control("analyser 0 busy 0"), "ok");
    }
    {
        // A card busy error in the eleventh recording: before it, the bit
        // rate (1 request) and the card information (7), then 9 requests a
        // recording (open, 0xFC, arm, test frame, two polls, two pages, close).
        ASSERT_EQ(sim.control("fail 0 5 " + std::to_string(1 + 7 + 9 * 10)), "ok");
        // The injected failure lands after ten whole recordings, so ten recordings' edges are
        // counted before the run fails, and those measurements still rate as good.
        AnalyserRun run;
        analyse(run, 0, 0);
        EXPECT_EQ(run.result.outcome, RunOutcome::FAILED);
        EXPECT_EQ(run.result.errorText, "CAN card busy error");
        EXPECT_EQ(run.analyzer.fallingCount, 7 * 10);
        EXPECT_EQ(run.advice.ToStdString(), "Looks good");
    }
    {
        // Port 5 yields no edges, so three classes are 0; the ACK rising edge adds no line because
        // it only speaks after a good ACK pulse.
        AnalyserRun run;  // no such port: nothing measured
        analyse(run, 5, 0);
        EXPECT_EQ(run.result.outcome, RunOutcome::FAILED);
        EXPECT_EQ(run.advice,
                  "No falling edges detected.  Check shorted bus.\n"
                  "No rising edges detected.  Check cabling\n"
                  "No ACK seen.  Are other devices connected?\n");
    }
    EXPECT_EQ(sim.stop(), 0);
}

}  // namespace
