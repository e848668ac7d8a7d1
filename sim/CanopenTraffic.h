#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/TrafficSource.h"

// A small live CANopen network: its nodes boot and are started by the
// master, then SYNC every 100 ms with each node's transmit PDO after it,
// heartbeats every second, an SDO read of one object every 500 ms (the node
// answers 1 ms after the request went out), and now and then an emergency
// followed half a second later by its reset.
class CanopenTraffic : public TrafficSource {
public:
    CanopenTraffic();
    bool peek(SimFrame& frame, int64_t& readyAt) override;
    void sent(int64_t end) override;

private:
    struct Queued {
        int64_t readyAt;
        uint64_t order;
        SimFrame frame;
        int64_t followDelay;  // the follow-up frames are ready this long after it ends
        std::vector<SimFrame> follow;
    };
    struct Job {
        int64_t nextDue;
        int64_t period;  // 0: once
        void (CanopenTraffic::*run)(int64_t due);
    };

    void refill();
    size_t earliest() const;
    void push(int64_t readyAt, const SimFrame& frame, int64_t followDelay = 0,
              std::vector<SimFrame> follow = {});

    void bootUp(int64_t due);
    void startNodes(int64_t due);
    void sync(int64_t due);
    void heartbeats(int64_t due);
    void sdoRead(int64_t due);
    void emergency(int64_t due);

    std::vector<Job> jobs_;
    std::vector<Queued> queue_;
    uint64_t order_ = 0;
    uint16_t syncCount_ = 0;
    size_t sdoTurn_ = 0;
    size_t emcyTurn_ = 0;
};
