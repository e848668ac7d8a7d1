/*
 * Produces a time-ordered stream of simulated CANopen frames. Jobs, each with a due time and an
 * optional period, push frames into a queue. refill runs jobs in due order only until the earliest
 * queued frame is sure to come first. peek reports that frame, with ties broken by insertion
 * order. sent removes the same frame and queues its follow-up frames relative to the time it
 * ended. Only peek runs jobs, so the frame sent removes is the one the last peek reported.
 */
#include "sim/CanopenTraffic.h"

#include <limits>

#include "sim/CanopenNetworkTable.h"

namespace {
// Every time in this file is an int64 count of nanoseconds.
constexpr int64_t kMs = 1000000;  // nanoseconds

SimFrame makeFrame(uint32_t id, std::initializer_list<uint8_t> bytes) {
    SimFrame frame;
    frame.id = id;
    // flags carries only the byte count of the list, and every list passed here has at most eight
    // bytes.
    frame.flags = static_cast<uint32_t>(bytes.size());
    int i = 0;
    for (uint8_t b : bytes) frame.data[i++] = b;
    return frame;
}
}  // namespace

CanopenTraffic::CanopenTraffic() {
    // bootUp runs once at 0 and startNodes once at 50 ms. sync repeats every 100 ms, heartbeats
    // every second from 1 s, sdoRead every 500 ms from 300 ms, and emergency every 10 s from 1.5
    // s.
    jobs_ = {
        {0, 0, &CanopenTraffic::bootUp},
        {50 * kMs, 0, &CanopenTraffic::startNodes},
        {100 * kMs, 100 * kMs, &CanopenTraffic::sync},
        {1000 * kMs, 1000 * kMs, &CanopenTraffic::heartbeats},
        {300 * kMs, 500 * kMs, &CanopenTraffic::sdoRead},
        {1500 * kMs, 10000 * kMs, &CanopenTraffic::emergency},
    };
}

void CanopenTraffic::push(int64_t readyAt, const SimFrame& frame, int64_t followDelay,
                          std::vector<SimFrame> follow) {
    // order_ only grows, so of two frames with the same readyAt, the one pushed first is chosen
    // first.
    queue_.push_back(Queued{readyAt, order_++, frame, followDelay, std::move(follow)});
}

size_t CanopenTraffic::earliest() const {
    // queue_.size() stands for "none", and callers test for it when the queue is empty.
    size_t best = queue_.size();
    for (size_t i = 0; i < queue_.size(); ++i) {
        const Queued& q = queue_[i];
        if (best == queue_.size() || q.readyAt < queue_[best].readyAt ||
            (q.readyAt == queue_[best].readyAt && q.order < queue_[best].order))
            best = i;
    }
    return best;
}

void CanopenTraffic::refill() {
    // Jobs run in time order until the earliest queued frame comes before
    // every job still due, so the answer of peek stays the same until sent.
    while (!jobs_.empty()) {
        // The strict < makes the earliest table entry win among jobs due at the same time.
        size_t next = 0;
        for (size_t i = 1; i < jobs_.size(); ++i)
            if (jobs_[i].nextDue < jobs_[next].nextDue) next = i;
        const size_t first = earliest();
        // When a job falls due at the same time as the queued frame, the job still runs. Its
        // frames get later order numbers, so the frame already queued keeps the tie. Example: a
        // heartbeat queued at 1006 ms stops the loop before a sync due at 1100 ms.
        if (first < queue_.size() && queue_[first].readyAt < jobs_[next].nextDue) return;
        // The job is copied before it is erased or advanced, so it runs with its old due time.
        // Periodic jobs never leave, so the loop ends only by the return above.
        const Job job = jobs_[next];
        if (job.period > 0)
            jobs_[next].nextDue += job.period;
        else
            jobs_.erase(jobs_.begin() + static_cast<long>(next));
        (this->*job.run)(job.nextDue);
    }
}

bool CanopenTraffic::peek(SimFrame& frame, int64_t& readyAt) {
    refill();
    const size_t first = earliest();
    if (first == queue_.size()) return false;
    frame = queue_[first].frame;
    readyAt = queue_[first].readyAt;
    return true;
}

void CanopenTraffic::sent(int64_t end) {
    const size_t first = earliest();
    if (first == queue_.size()) return;
    // The entry is moved out before the erase so its follow-up list survives the erase.
    Queued done = std::move(queue_[first]);
    queue_.erase(queue_.begin() + static_cast<long>(first));
    // Answers and PDOs follow the frame that prompted them, whenever it went.
    for (const SimFrame& f : done.follow) push(end + done.followDelay, f);
}

void CanopenTraffic::bootUp(int64_t due) {
    // Boot-up messages go out 1 ms apart per node: node 2 is ready at due + 2 ms.
    for (size_t i = 0; i < canopenNodeCount(); ++i)
        push(due + static_cast<int64_t>(i) * kMs,
             makeFrame(0x700u + canopenNode(i).nodeId, {0x00}));
}

void CanopenTraffic::startNodes(int64_t due) {
    push(due, makeFrame(0x000, {0x01, 0x00}));  // NMT: start every node
}

void CanopenTraffic::sync(int64_t due) {
    ++syncCount_;
    std::vector<SimFrame> pdos;
    for (size_t i = 0; i < canopenNodeCount(); ++i) {
        const CanopenNodeRow& node = canopenNode(i);
        SimFrame pdo;
        pdo.id = 0x180u + node.nodeId;
        pdo.flags = node.pdoLength;
        // Example: syncCount_ 1 and node 2 give (37 + 200) % 1000 = 237. A node copies only its
        // first pdoLength bytes, so a 4-byte PDO carries the count and this value. syncCount_ is
        // 16 bits and wraps after 65535.
        const uint16_t value = static_cast<uint16_t>((syncCount_ * 37u + 100u * i) % 1000u);
        const uint8_t bytes[8] = {static_cast<uint8_t>(syncCount_),
                                  static_cast<uint8_t>(syncCount_ >> 8),
                                  static_cast<uint8_t>(value),
                                  static_cast<uint8_t>(value >> 8),
                                  0x01,
                                  static_cast<uint8_t>(i),
                                  0x00,
                                  0xFF};
        for (uint32_t b = 0; b < node.pdoLength; ++b) pdo.data[b] = bytes[b];
        pdos.push_back(pdo);
    }
    // The SYNC frame has no data. Each node's PDO becomes ready 0.5 ms after the SYNC frame ends.
    push(due, makeFrame(0x080, {}), kMs / 2, std::move(pdos));
}

void CanopenTraffic::heartbeats(int64_t due) {
    // Heartbeats are spaced 3 ms per node: at 0, 3 and 6 ms after due.
    for (size_t i = 0; i < canopenNodeCount(); ++i)
        push(due + static_cast<int64_t>(3 * i) * kMs,
             makeFrame(0x700u + canopenNode(i).nodeId, {0x05}));  // operational
}

void CanopenTraffic::sdoRead(int64_t due) {
    // The node changes every turn and the object every node-count turns. With three nodes, turns 0
    // to 2 read object 0 from each node, and turn 3 reads object 1 from node 0.
    const CanopenNodeRow& node = canopenNode(sdoTurn_ % canopenNodeCount());
    const CanopenObjectRow& object =
        canopenObject((sdoTurn_ / canopenNodeCount()) % canopenObjectCount());
    ++sdoTurn_;
    const uint8_t indexLow = static_cast<uint8_t>(object.index);
    const uint8_t indexHigh = static_cast<uint8_t>(object.index >> 8);
    const uint32_t value = canopenObjectValue(node, object);
    // Expedited upload answer: 0x43 with the count of unused bytes in bits 2-3.
    SimFrame answer =
        makeFrame(0x580u + node.nodeId, {static_cast<uint8_t>(0x43 | ((4 - object.size) << 2)),
                                         indexLow, indexHigh, object.subIndex, 0, 0, 0, 0});
    for (int b = 0; b < object.size; ++b)
        answer.data[4 + b] = static_cast<uint8_t>(value >> (8 * b));
    // The request uses command 0x40. Its answer is queued 1 ms after the request has ended.
    push(due,
         makeFrame(0x600u + node.nodeId, {0x40, indexLow, indexHigh, object.subIndex, 0, 0, 0, 0}),
         kMs, {answer});
}

void CanopenTraffic::emergency(int64_t due) {
    // Emergencies cycle through the nodes one per run.
    const CanopenNodeRow& node = canopenNode(emcyTurn_++ % canopenNodeCount());
    const uint32_t id = 0x080u + node.nodeId;
    const SimFrame reset = makeFrame(id, {0, 0, 0, 0, 0, 0, 0, 0});
    // The reset shares the emergency's identifier and carries eight zero bytes. It is queued 500
    // ms after the emergency ends.
    push(due,
         makeFrame(id, {static_cast<uint8_t>(node.emcyCode),
                        static_cast<uint8_t>(node.emcyCode >> 8), 0x01, 0, 0, 0, 0, 0}),
         500 * kMs, {reset});
}
