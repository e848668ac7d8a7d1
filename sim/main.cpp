// queltacan-sim: plays CAN cards and their driver on this machine, so that
// Dravelo's card layer has devices to talk to (see sim/README.md).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "capture/DraveloError.h"
#include "card/DevicePaths.h"
#include "sim/CanopenTraffic.h"
#include "sim/ControlServer.h"
#include "sim/EventLoop.h"
#include "sim/FloodTraffic.h"
#include "sim/ReplayTraffic.h"
#include "sim/SimOptions.h"
#include "sim/Simulator.h"

namespace {
// Builds each --traffic option's source and hangs it on that port's bus. The first source whose
// constructor throws stops the loop, so the sources after it are never added. The message then
// names the option's port number, e.g. "--traffic 3: " followed by the error's text.
bool addTraffic(Simulator& sim, const std::vector<TrafficOption>& traffic, std::string& error) {
    for (const TrafficOption& option : traffic) {
        try {
            switch (option.kind) {
                case TrafficOption::CANOPEN:
                    sim.addTraffic(option.portIndex, std::make_unique<CanopenTraffic>());
                    break;
                case TrafficOption::FLOOD:
                    sim.addTraffic(option.portIndex,
                                   std::make_unique<FloodTraffic>(option.portIndex));
                    break;
                case TrafficOption::REPLAY:
                    sim.addTraffic(option.portIndex, std::make_unique<ReplayTraffic>(option.file));
                    break;
            }
        } catch (const DraveloError& e) {
            error =
                "--traffic " + std::to_string(option.portIndex) + ": " + e.message().ToStdString();
            return false;
        }
    }
    return true;
}
}  // namespace

// Exit statuses: 2 for options that do not parse (the usage text follows the reason), 1 when
// traffic, a device or the control socket cannot be set up, 0 once the loop has run and everything
// is shut down.
int main(int argc, char** argv) {
    SimOptions options;
    std::string error;
    if (!parseSimOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "queltacan-sim: %s\n%s", error.c_str(), simUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(simUsage(), stdout);
        return 0;
    }

    EventLoop loop;
    // Signals are caught before any device socket exists, so a termination ends loop.run() and
    // still reaches the shutdown calls.
    loop.catchTerminationSignals();
    Simulator sim(loop, options.dir, options.cards, options.sharedBusCards);
    // Traffic goes in before start, so each bus already has its nodes when the devices appear.
    if (!addTraffic(sim, options.traffic, error)) {
        std::fprintf(stderr, "queltacan-sim: %s\n", error.c_str());
        return 1;
    }
    ControlServer control(loop, sim);
    // Through the ||, the control socket is only opened once every device exists. Either call
    // leaves its reason in error.
    if (!sim.start(error) || !control.start(controlSocketPath(options.dir), error)) {
        std::fprintf(stderr, "queltacan-sim: %s\n", error.c_str());
        return 1;
    }
    // "ready" is flushed at once, because a process reading stdout through a pipe would otherwise
    // not see it until far later.
    std::puts("ready");
    std::fflush(stdout);

    loop.run();
    // The control server goes first, so no command reaches the simulator while it closes its
    // handles and devices.
    control.shutdown();
    sim.shutdown();
    return 0;
}
