#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "sim/EventLoop.h"
#include "sim/SimCard.h"
#include "sim/TrafficSource.h"

class Simulator;

// One simulated CAN bus: the ports on it, the traffic sources that send on
// it and the frames its ports were given to send. Frames go out one after
// another, each taking the time of its bits at the bus's bit rate (the
// lowest identifier wins when several are ready), and reach every listening
// port on the bus but the sender's when they end, stamped with the host
// clock at their start.
// The bus clock runs only while a port on the bus is open at a known bit
// rate; the bus then runs at the rate of the first such port, and a port set
// to another rate hears nothing. Frames are made on a timer, never when a
// port asks for one.
class SimBus {
public:
    static constexpr size_t TRANSMIT_QUEUE_LIMIT = 64;  // per port

    SimBus(Simulator& sim, std::vector<SimPort*> ports);
    ~SimBus();
    SimBus(const SimBus&) = delete;
    SimBus& operator=(const SimBus&) = delete;

    void addSource(std::unique_ptr<TrafficSource> source);
    // A port on the bus opened, closed or changed its bit rate.
    void update();
    // A frame the port is to send; false when its transmit queue is full.
    bool transmit(SimPort& from, const SimFrame& frame);
    // Whether a node besides the port is on the bus to acknowledge its
    // frames: a traffic source, or another port of the bus that is open.
    bool hasOtherNode(const SimPort& port) const;

    // Bits a frame takes on the bus: 48 (68 with a 29-bit identifier) plus 8
    // per data byte, the interframe space included.
    static uint32_t frameBits(const SimFrame& frame);
    // Nanoseconds per bit of a rate code; 0 for an unknown code.
    static int64_t bitTimeNs(uint32_t rateCode);

private:
    struct Outgoing {
        SimFrame frame;
        int64_t readyAt;  // bus time
    };
    // Who sends the frame chosen for the next slot of the bus.
    struct Choice {
        SimFrame frame;
        int64_t start = 0;
        TrafficSource* source = nullptr;
        size_t port = 0;  // sender's index in ports_ when source is null
    };

    bool choose(Choice& choice);
    // Puts on the bus every frame that has ended by the steady time nowNs.
    void advance(int64_t nowNs);
    void deliver(const Choice& choice, int64_t endBusTime);
    void rearm(int64_t nowNs);

    Simulator& sim_;
    std::vector<SimPort*> ports_;
    std::vector<std::deque<Outgoing>> outgoing_;  // one queue per port
    std::vector<std::unique_ptr<TrafficSource>> sources_;
    bool running_ = false;
    uint32_t rateCode_ = 0;
    int64_t bitNs_ = 0;
    int64_t offsetNs_ = 0;    // steady time minus bus time, while running
    int64_t pausedAt_ = 0;    // bus time when it last stopped
    int64_t freeAt_ = 0;      // bus time at which the bus is free
    int64_t nextEndNs_ = -1;  // steady time the next frame ends, -1 for none
    int64_t lastRunNs_ = 0;
    EventLoop::TimerId timer_ = 0;
};
