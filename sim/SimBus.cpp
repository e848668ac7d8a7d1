#include "sim/SimBus.h"

#include <algorithm>
#include <chrono>

#include "capture/Utils.h"
#include "card/DriverProtocol.h"
#include "sim/Simulator.h"

namespace {
// Frames are handed to the ports at most this often; their time stamps stay
// exact, only their delivery waits for the next tick.
constexpr int64_t kTickNs = 1000000;
// A bus far behind (the process was stopped) catches up in slices this big.
constexpr int kMaxFramesPerRun = 4096;

int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               EventLoop::Clock::now().time_since_epoch())
        .count();
}

// The host's microsecond clock at a steady time: the clock that the driver
// stamps received frames with.
uint32_t hostMicros(int64_t steady) {
    static const int64_t steadyBase = steadyNs();
    static const uint64_t hostBase = nowMicroseconds();
    // Rounded down, also for times before the base, so that frames an exact
    // number of microseconds apart are stamped exactly that far apart.
    const int64_t since = steady - steadyBase;
    const int64_t micros = since >= 0 ? since / 1000 : -((-since + 999) / 1000);
    return static_cast<uint32_t>(hostBase + static_cast<uint64_t>(micros));
}

// Arbitration order: the 11 base identifier bits, then RTR of a standard
// frame or SRR of an extended one, IDE, the 18 extension bits and the RTR
// bit of an extended frame; a dominant (0) bit wins.
uint64_t arbitrationKey(const SimFrame& f) {
    const bool extended = (f.flags & DRIVER_FLAG_EXTENDED) != 0;
    const uint64_t remote = (f.flags & DRIVER_FLAG_REMOTE) ? 1 : 0;
    if (!extended) return (static_cast<uint64_t>(f.id & 0x7FF) << 21) | (remote << 20);
    const uint64_t base = (f.id >> 18) & 0x7FF;
    return (base << 21) | (1u << 20) | (1u << 19) | ((f.id & 0x3FFFFu) << 1) | remote;
}
}  // namespace

SimBus::SimBus(Simulator& sim, std::vector<SimPort*> ports)
    : sim_(sim), ports_(std::move(ports)), outgoing_(ports_.size()) {}

SimBus::~SimBus() {
    sim_.loop().cancelTimer(timer_);
}

uint32_t SimBus::frameBits(const SimFrame& frame) {
    uint32_t length = frame.flags & DRIVER_FLAG_LENGTH_MASK;
    if (length > 8) length = 8;
    if (frame.flags & (DRIVER_FLAG_REMOTE | DRIVER_FLAG_ERROR)) length = 0;
    return ((frame.flags & DRIVER_FLAG_EXTENDED) ? 68u : 48u) + 8u * length;
}

int64_t SimBus::bitTimeNs(uint32_t rateCode) {
    static const int64_t kBitNs[] = {1000, 1250, 2000, 4000, 8000, 10000, 20000, 50000};
    return rateCode >= 1 && rateCode <= 8 ? kBitNs[rateCode - 1] : 0;
}

bool SimBus::hasOtherNode(const SimPort& port) const {
    if (!sources_.empty()) return true;
    for (const SimPort* other : ports_)
        if (other != &port && other->open) return true;
    return false;
}

void SimBus::addSource(std::unique_ptr<TrafficSource> source) {
    sources_.push_back(std::move(source));
    update();
}

void SimBus::update() {
    const int64_t now = steadyNs();
    if (running_) advance(now);  // what ended under the old settings
    const SimPort* leader = nullptr;
    for (size_t i = 0; i < ports_.size(); ++i) {
        if (!ports_[i]->open) outgoing_[i].clear();  // a closed port sends nothing more
        if (!leader && ports_[i]->open && bitTimeNs(ports_[i]->rateCode) > 0) leader = ports_[i];
    }
    const bool wasRunning = running_;
    running_ = leader != nullptr;
    rateCode_ = leader ? leader->rateCode : 0;
    bitNs_ = bitTimeNs(rateCode_);
    if (running_ && !wasRunning) offsetNs_ = now - pausedAt_;
    if (!running_ && wasRunning) pausedAt_ = now - offsetNs_;
    if (running_) advance(now);
    rearm(now);
}

bool SimBus::transmit(SimPort& from, const SimFrame& frame) {
    for (size_t i = 0; i < ports_.size(); ++i) {
        if (ports_[i] != &from) continue;
        if (outgoing_[i].size() >= TRANSMIT_QUEUE_LIMIT) return false;
        const int64_t now = steadyNs();
        const int64_t busNow = running_ ? now - offsetNs_ : pausedAt_;
        outgoing_[i].push_back(Outgoing{frame, busNow});
        if (running_) advance(now);
        rearm(now);
        return true;
    }
    return false;
}

bool SimBus::choose(Choice& choice) {
    // The earliest time any frame is ready decides when the bus next starts;
    // of the frames ready by then, the lowest identifier wins.
    int64_t earliest = INT64_MAX;
    SimFrame frame;
    int64_t readyAt;
    for (auto& source : sources_)
        if (source->peek(frame, readyAt)) earliest = std::min(earliest, readyAt);
    for (const auto& queue : outgoing_)
        if (!queue.empty()) earliest = std::min(earliest, queue.front().readyAt);
    if (earliest == INT64_MAX) return false;
    choice.start = std::max(freeAt_, earliest);
    uint64_t best = UINT64_MAX;
    for (auto& source : sources_) {
        if (!source->peek(frame, readyAt) || readyAt > choice.start) continue;
        const uint64_t key = arbitrationKey(frame);
        if (key < best) {
            best = key;
            choice.frame = frame;
            choice.source = source.get();
        }
    }
    for (size_t i = 0; i < outgoing_.size(); ++i) {
        if (outgoing_[i].empty() || outgoing_[i].front().readyAt > choice.start) continue;
        const uint64_t key = arbitrationKey(outgoing_[i].front().frame);
        if (key < best) {
            best = key;
            choice.frame = outgoing_[i].front().frame;
            choice.source = nullptr;
            choice.port = i;
        }
    }
    return true;
}

void SimBus::advance(int64_t nowNs) {
    lastRunNs_ = nowNs;
    nextEndNs_ = -1;
    const int64_t busNow = nowNs - offsetNs_;
    for (int n = 0; n < kMaxFramesPerRun; ++n) {
        Choice choice;
        if (!choose(choice)) return;
        const int64_t end = choice.start + bitNs_ * frameBits(choice.frame);
        if (end > busNow) {
            nextEndNs_ = end + offsetNs_;
            return;
        }
        freeAt_ = end;
        deliver(choice, end);
    }
    nextEndNs_ = nowNs;  // more to catch up at once
}

void SimBus::deliver(const Choice& choice, int64_t endBusTime) {
    SimFrame frame = choice.frame;
    // Stamped at its start of frame, as the card does; handed over at its end.
    frame.timestamp = hostMicros(choice.start + offsetNs_);
    const SimPort* sender = nullptr;
    if (choice.source) {
        choice.source->sent(endBusTime);
    } else {
        sender = ports_[choice.port];
        outgoing_[choice.port].pop_front();
        ++ports_[choice.port]->onBus;
    }
    for (SimPort* port : ports_)
        if (port != sender && port->open && port->rateCode == rateCode_)
            sim_.deliverFrame(*port, frame);
}

void SimBus::rearm(int64_t nowNs) {
    sim_.loop().cancelTimer(timer_);
    timer_ = 0;
    if (!running_ || nextEndNs_ < 0) return;
    const int64_t when = std::max(nextEndNs_, std::min(lastRunNs_ + kTickNs, nowNs + kTickNs));
    timer_ = sim_.loop().addTimer(
        EventLoop::Clock::time_point(
            std::chrono::duration_cast<EventLoop::Clock::duration>(std::chrono::nanoseconds(when))),
        [this] {
            timer_ = 0;
            const int64_t now = steadyNs();
            advance(now);
            rearm(now);
        });
}
