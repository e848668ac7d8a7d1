#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/DeviceConnection.h"
#include "sim/EventLoop.h"
#include "sim/SimBus.h"
#include "sim/SimCard.h"

// The cards and their driver: one listening device socket per port, the
// handles connected to them, and the requests they carry.
class Simulator {
public:
    // Each port is alone on a bus of its own, but for the cards listed in
    // sharedCards, whose two ports share one bus.
    Simulator(EventLoop& loop, std::string dir, int cardCount,
              const std::vector<int>& sharedCards = {});
    ~Simulator();

    // Creates every device; false with a reason when one cannot be made.
    bool start(std::string& error);
    // Closes every handle and device and removes the device sockets.
    void shutdown();

    EventLoop& loop() { return loop_; }
    const std::string& directory() const { return dir_; }
    int cardCount() const { return static_cast<int>(cards_.size()); }
    SimCard* card(int cardNumber);
    SimPort* port(int portIndex);
    SimCard& cardOf(SimPort& port) { return cards_[port.portIndex / 2]; }
    int handleCount(const SimPort& port) const;
    // Requests taken on the port's handles and not yet completed.
    size_t pendingCount(const SimPort& port) const;

    // Requests of a handle (DeviceConnection calls these).
    void handleRequest(DeviceConnection& connection, PendingRequest& request);
    void removeWaiter(SimPort& port, uint64_t connection, uint32_t requestId);

    // Port and card events (card commands and the control socket call these).
    void openPort(SimPort& port, uint64_t connection);
    // The port closes on the card: receive requests waiting on it end with
    // the closed-port status, and its received frames are dropped.
    void closePort(SimPort& port);
    void resetCard(SimCard& card);
    // A frame received by the port: to the first waiting receive request, or
    // into the bounded queue (counting an overrun when full). Closed ports
    // receive nothing: false.
    bool deliverFrame(SimPort& port, const SimFrame& frame);
    // The device disappears: its socket is removed and its handles dropped.
    void vanish(SimPort& port);

    // The bus the port is on.
    SimBus& busOf(const SimPort& port) { return *busOfPort_[static_cast<size_t>(port.portIndex)]; }
    // A node on the port's bus that sends this traffic.
    void addTraffic(int portIndex, std::unique_ptr<TrafficSource> source);
    // The port opened, closed or changed its bit rate: its bus follows.
    void portChanged(SimPort& port) { busOf(port).update(); }

private:
    void acceptOn(SimPort& port);
    void dropConnection(uint64_t id);
    void completeWithStatus(DeviceConnection& connection, PendingRequest& request, uint32_t status);
    // Each returns true when the request is complete in its buffer with that
    // many bytes, false when it was kept to complete later.
    bool runCommand(DeviceConnection& connection, PendingRequest& request, uint32_t& bytes);
    bool runSend(DeviceConnection& connection, PendingRequest& request, uint32_t& bytes);
    bool runReceive(DeviceConnection& connection, PendingRequest& request, uint32_t& bytes);
    // Completes a request that is done in its buffer, or holds the
    // completion back as its late or crossing fault has it.
    void finish(DeviceConnection& connection, PendingRequest& request, uint32_t bytes);
    // A receive's wait ends (a frame came, its wait ran out, the port closed)
    // with that many bytes in its buffer.
    void endWait(DeviceConnection& connection, PendingRequest& request, uint32_t bytes);

    EventLoop& loop_;
    std::string dir_;
    std::vector<SimCard> cards_;
    std::map<uint64_t, std::unique_ptr<DeviceConnection>> connections_;
    uint64_t nextConnection_ = 1;
    std::vector<std::unique_ptr<SimBus>> buses_;
    std::vector<SimBus*> busOfPort_;  // by port index
};
