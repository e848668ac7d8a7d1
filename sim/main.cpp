// queltacan-sim: plays CAN cards and their driver on this machine, so that
// Dravelo's card layer has devices to talk to (see sim/README.md).
#include <cstdio>
#include <string>

#include "card/DevicePaths.h"
#include "sim/ControlServer.h"
#include "sim/EventLoop.h"
#include "sim/SimOptions.h"
#include "sim/Simulator.h"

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
    loop.catchTerminationSignals();
    Simulator sim(loop, options.dir, options.cards);
    ControlServer control(loop, sim);
    if (!sim.start(error) || !control.start(controlSocketPath(options.dir), error)) {
        std::fprintf(stderr, "queltacan-sim: %s\n", error.c_str());
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);

    loop.run();
    control.shutdown();
    sim.shutdown();
    return 0;
}
