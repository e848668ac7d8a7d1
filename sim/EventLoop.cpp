/*
 * Runs the simulator's single thread. Each pass of run rebuilds the poll list from the watched
 * descriptors, waits with a timeout set by the earliest timer, calls the handlers of ready
 * descriptors, then fires due timers. Timers are kept twice: timers_ maps an id to its time and
 * handler, and timerQueue_ orders ids by time, so cancelTimer must erase both entries. Termination
 * signals reach the loop through a non-blocking pipe whose read end is watched like any socket;
 * its handler sets stopping_, so run returns true.
 */
#include "sim/EventLoop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <vector>

namespace {
// The write end of the pipe that a termination signal writes into.
int gSignalPipe[2] = {-1, -1};

// Only write is called here, since a signal may interrupt any code. When the pipe is full the byte
// is dropped, but the unread bytes already there still wake the loop.
extern "C" void onTerminationSignal(int) {
    const char byte = 1;
    ssize_t ignored = ::write(gSignalPipe[1], &byte, 1);
    (void)ignored;
}
}  // namespace

EventLoop::EventLoop() = default;

EventLoop::~EventLoop() = default;

void EventLoop::watch(int fd, Handler onReadable) {
    watched_[fd] = std::move(onReadable);
}

void EventLoop::unwatch(int fd) {
    watched_.erase(fd);
}

// Ids count up from 1, so 0 never names a live timer. Two timers due at the same instant both stay
// queued in the multimap.
EventLoop::TimerId EventLoop::addTimer(Clock::time_point when, Handler handler) {
    const TimerId id = nextTimer_++;
    timers_.emplace(id, std::make_pair(when, std::move(handler)));
    timerQueue_.emplace(when, id);
    return id;
}

void EventLoop::cancelTimer(TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    // Only queue entries carrying this timer's own time can hold its id, so the search is limited
    // to that range.
    auto range = timerQueue_.equal_range(it->second.first);
    for (auto q = range.first; q != range.second; ++q) {
        if (q->second == id) {
            timerQueue_.erase(q);
            break;
        }
    }
    timers_.erase(it);
}

void EventLoop::catchTerminationSignals() {
    // A second call returns here, so the pipe and the signal actions are set up once.
    if (gSignalPipe[0] >= 0) return;
    if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    watch(gSignalPipe[0], [this] {
        char bytes[16];
        // Drains every pending byte, so that several signals make one wake-up and the descriptor
        // is not left readable.
        while (::read(gSignalPipe[0], bytes, sizeof bytes) > 0) {
        }
        signalled_ = true;
        stopping_ = true;
    });
}

int EventLoop::pollTimeoutMs() const {
    if (timerQueue_.empty()) return -1;
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(timerQueue_.begin()->first -
                                                                      Clock::now());
    // Round up so that a timer is never polled for early and spun on.
    const auto ms = wait.count() + 1;
    return ms > 0 ? static_cast<int>(ms) : 0;
}

void EventLoop::runDueTimers() {
    const Clock::time_point now = Clock::now();
    // stopping_ is checked on each turn, so a handler that stops the loop keeps later due timers
    // from running.
    while (!timerQueue_.empty() && timerQueue_.begin()->first <= now && !stopping_) {
        const TimerId id = timerQueue_.begin()->second;
        timerQueue_.erase(timerQueue_.begin());
        auto it = timers_.find(id);
        if (it == timers_.end()) continue;
        // The handler is moved out and its entry erased before the call, so it may add timers, and
        // a cancelTimer of its own id then does nothing.
        Handler handler = std::move(it->second.second);
        timers_.erase(it);
        handler();
    }
}

bool EventLoop::run() {
    std::vector<pollfd> fds;
    while (!stopping_) {
        fds.clear();
        for (const auto& entry : watched_) fds.push_back(pollfd{entry.first, POLLIN, 0});
        const int ready = ::poll(fds.data(), fds.size(), pollTimeoutMs());
        // EINTR goes round again; any other poll error ends the loop, which then returns whether a
        // signal came earlier.
        if (ready < 0 && errno != EINTR) break;
        for (const pollfd& p : fds) {
            if (stopping_) break;
            if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            // A handler may have closed this descriptor meanwhile; a reused
            // number at worst gets one spurious call on a non-blocking socket.
            auto it = watched_.find(p.fd);
            if (it == watched_.end()) continue;
            // Copied rather than referenced, because the handler may unwatch its own descriptor
            // and erase the map entry holding it.
            Handler handler = it->second;
            handler();
        }
        runDueTimers();
    }
    return signalled_;
}
