/*
 * Runs the simulated cards and their devices. The constructor builds the cards, their ports and
 * one bus per port or per shared card; start makes a listening socket for each port device, and
 * each accepted connection is kept as a DeviceConnection under an id that only ever grows. Port
 * state, receive queues and waiting receive requests are handled here: closing a port fails its
 * waiters, and a delivered frame goes to the oldest waiter still present or else into the receive
 * queue. Loop callbacks and timers find connections by id, so one already dropped is simply not
 * found; shutdown, also run by the destructor, drops every connection before it closes the
 * listeners.
 */
#include "sim/Simulator.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "capture/Utils.h"
#include "card/DevicePaths.h"
#include "sim/CardCommands.h"

namespace {
bool makeDirectory(const std::string& path, std::string& error) {
    // A directory that already exists is accepted as it is.
    if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return true;
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
}

int listenAt(const std::string& path, std::string& error) {
    sockaddr_un address{};
    // The path must leave room in sun_path for its terminating NUL.
    if (path.size() >= sizeof address.sun_path) {
        error = "socket path too long: " + path;
        return -1;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    ::unlink(path.c_str());  // left over from an earlier run
    // The unlink above is needed because bind fails on a path where a socket file already exists.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 64) != 0) {
        error = "cannot listen at " + path + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}
}  // namespace

Simulator::Simulator(EventLoop& loop, std::string dir, int cardCount,
                     const std::vector<int>& sharedCards)
    : loop_(loop), dir_(std::move(dir)), cards_(static_cast<size_t>(cardCount)) {
    // Card c holds ports 2c and 2c+1 and reports serial number 1000 + c.
    for (int c = 0; c < cardCount; ++c) {
        SimCard& card = cards_[static_cast<size_t>(c)];
        card.cardNumber = c;
        card.serialNumber = 1000 + static_cast<uint32_t>(c);
        for (int p = 0; p < 2; ++p) card.ports[static_cast<size_t>(p)].portIndex = 2 * c + p;
        const bool shared =
            std::find(sharedCards.begin(), sharedCards.end(), c) != sharedCards.end();
        // busOfPort_ is indexed by port index, so each card appends exactly two entries either
        // way: a shared card appends its one bus twice.
        if (shared) {
            buses_.push_back(std::make_unique<SimBus>(
                *this, std::vector<SimPort*>{&card.ports[0], &card.ports[1]}));
            busOfPort_.push_back(buses_.back().get());
            busOfPort_.push_back(buses_.back().get());
        } else {
            for (SimPort& port : card.ports) {
                buses_.push_back(std::make_unique<SimBus>(*this, std::vector<SimPort*>{&port}));
                busOfPort_.push_back(buses_.back().get());
            }
        }
    }
}

Simulator::~Simulator() {
    shutdown();
}

void Simulator::addTraffic(int portIndex, std::unique_ptr<TrafficSource> source) {
    busOf(*port(portIndex)).addSource(std::move(source));
}

bool Simulator::start(std::string& error) {
    if (!makeDirectory(dir_, error)) return false;
    for (SimCard& card : cards_) {
        const std::string cardDir = devicePath(dir_, card.cardNumber, 0);
        // The card's directory is the parent of its port 0 device path.
        if (!makeDirectory(cardDir.substr(0, cardDir.rfind('/')), error)) return false;
        for (SimPort& port : card.ports) {
            // portIndex & 1 is the port's number on its own card.
            port.listenFd = listenAt(devicePath(dir_, card.cardNumber, port.portIndex & 1), error);
            if (port.listenFd < 0) return false;
            SimPort* p = &port;
            loop_.watch(port.listenFd, [this, p] { acceptOn(*p); });
        }
    }
    return true;
}

void Simulator::shutdown() {
    while (!connections_.empty()) dropConnection(connections_.begin()->first);
    for (SimCard& card : cards_) {
        for (SimPort& port : card.ports) {
            if (port.listenFd < 0) continue;
            loop_.unwatch(port.listenFd);
            ::close(port.listenFd);
            port.listenFd = -1;
            ::unlink(devicePath(dir_, card.cardNumber, port.portIndex & 1).c_str());
        }
        const std::string cardDir = devicePath(dir_, card.cardNumber, 0);
        ::rmdir(cardDir.substr(0, cardDir.rfind('/')).c_str());
    }
}

SimCard* Simulator::card(int cardNumber) {
    if (cardNumber < 0 || cardNumber >= cardCount()) return nullptr;
    return &cards_[static_cast<size_t>(cardNumber)];
}

SimPort* Simulator::port(int portIndex) {
    // A negative index is refused before the division; index 5 is card 2, port 1.
    SimCard* c = portIndex >= 0 ? card(portIndex / 2) : nullptr;
    return c ? &c->ports[static_cast<size_t>(portIndex & 1)] : nullptr;
}

int Simulator::handleCount(const SimPort& port) const {
    int count = 0;
    for (const auto& entry : connections_)
        if (&entry.second->port() == &port) ++count;
    return count;
}

size_t Simulator::pendingCount(const SimPort& port) const {
    size_t count = 0;
    for (const auto& entry : connections_)
        if (&entry.second->port() == &port) count += entry.second->pendingCount();
    return count;
}

void Simulator::acceptOn(SimPort& port) {
    for (;;) {
        // The listener is nonblocking, so accepting goes on until nothing is left, and any error
        // ends the loop.
        int fd = ::accept4(port.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        const uint64_t id = nextConnection_++;
        connections_[id] = std::make_unique<DeviceConnection>(*this, id, fd, port);
        loop_.watch(fd, [this, id] {
            auto it = connections_.find(id);
            if (it != connections_.end() && !it->second->onReadable()) dropConnection(id);
        });
    }
}

void Simulator::dropConnection(uint64_t id) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    DeviceConnection& connection = *it->second;
    // The descriptor is unwatched first so that no read callback runs for a connection being torn
    // down.
    loop_.unwatch(connection.fd());
    connection.dropAll();
    // A port left open by a handle that went away is closed, as a driver
    // cleans up after a handle it loses.
    SimPort& port = connection.port();
    // Only the connection that opened the port closes it; other handles on the same port leave it
    // open.
    if (port.open && port.opener == id) closePort(port);
    connections_.erase(it);
}

void Simulator::vanish(SimPort& port) {
    std::vector<uint64_t> ids;
    for (const auto& entry : connections_)
        if (&entry.second->port() == &port) ids.push_back(entry.first);
    // Ids are gathered first because dropConnection erases from the map being walked.
    for (uint64_t id : ids) dropConnection(id);
    if (port.listenFd >= 0) {
        loop_.unwatch(port.listenFd);
        ::close(port.listenFd);
        port.listenFd = -1;
        ::unlink(devicePath(dir_, port.portIndex / 2, port.portIndex & 1).c_str());
    }
    port.vanished = true;
}

void Simulator::openPort(SimPort& port, uint64_t connection) {
    port.open = true;
    port.opener = connection;
    // Opening throws away frames queued while the port was open before.
    port.received.clear();
    portChanged(port);
}

void Simulator::closePort(SimPort& port) {
    port.open = false;
    port.opener = 0;
    port.received.clear();
    // Each waiter whose request still exists is answered with the port-closed status; waiters
    // whose connection or request is gone are skipped.
    while (!port.waiters.empty()) {
        const SimWaiter waiter = port.waiters.front();
        port.waiters.pop_front();
        auto it = connections_.find(waiter.connection);
        PendingRequest* request =
            it == connections_.end() ? nullptr : it->second->find(waiter.requestId);
        if (!request) continue;
        request->buffer[0] = DRIVER_PORT_CLOSED;
        endWait(*it->second, *request, STATUS_REPLY_BYTES);
    }
    portChanged(port);
}

void Simulator::resetCard(SimCard& card) {
    for (SimPort& port : card.ports) {
        // closePort runs before resetState so that waiting receives are answered while the port's
        // state is still intact.
        closePort(port);
        port.resetState();
        portChanged(port);
    }
}

void Simulator::removeWaiter(SimPort& port, uint64_t connection, uint32_t requestId) {
    auto& w = port.waiters;
    // Removes every waiter matching both the connection and the request id.
    w.erase(std::remove_if(w.begin(), w.end(),
                           [&](const SimWaiter& x) {
                               return x.connection == connection && x.requestId == requestId;
                           }),
            w.end());
}

bool Simulator::deliverFrame(SimPort& port, const SimFrame& frame) {
    // false only for a closed port; an open port takes the frame even when its queue is full.
    if (!port.open) return false;
    ++port.receivedCount;
    // A frame goes to one waiter at most: stale waiters are dropped until a live one is found.
    while (!port.waiters.empty()) {
        const SimWaiter waiter = port.waiters.front();
        port.waiters.pop_front();
        auto it = connections_.find(waiter.connection);
        PendingRequest* request =
            it == connections_.end() ? nullptr : it->second->find(waiter.requestId);
        if (!request) continue;
        request->buffer[1] = frame.timestamp;
        request->buffer[2] = frame.id;
        request->buffer[3] = frame.flags;
        std::memcpy(&request->buffer[4], frame.data, 8);
        endWait(*it->second, *request, FRAME_BUFFER_BYTES);
        return true;
    }
    // With the queue full, the frame is dropped and counted as an overrun; receivedCount has
    // already counted it.
    if (port.received.size() >= SimPort::RECEIVE_QUEUE_LIMIT) {
        ++port.overruns;
        return true;
    }
    port.received.push_back(frame);
    return true;
}
