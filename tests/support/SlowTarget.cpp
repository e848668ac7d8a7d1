/*
 * Stands in for a log file's write and close calls. Every change to the shared state is made under
 * lock and announced on changed. The wait methods block on changed with a limit and return false
 * when it passes.
 */
#include "tests/support/SlowTarget.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

bool SlowTarget::waitClosed(milliseconds limit) {
    std::unique_lock<std::mutex> locker(lock);
    return changed.wait_for(locker, limit, [this] { return closed; });
}

bool SlowTarget::waitSlow(milliseconds limit) {
    std::unique_lock<std::mutex> locker(lock);
    return changed.wait_for(locker, limit, [this] { return slow; });
}

bool SlowTarget::waitWrites(size_t n, milliseconds limit) {
    std::unique_lock<std::mutex> locker(lock);
    return changed.wait_for(locker, limit, [&] { return made.size() >= n; });
}

std::vector<SlowTarget::Write> SlowTarget::writesMade() {
    std::lock_guard<std::mutex> locker(lock);
    return made;
}

int SlowTarget::writesStartedAfter(Clock::time_point when) {
    std::lock_guard<std::mutex> locker(lock);
    int n = 0;
    for (const Write& w : made) n += w.started > when;
    return n;
}

void SlowTarget::hold() {
    std::lock_guard<std::mutex> locker(lock);
    held = true;
}

void SlowTarget::release() {
    {
        std::lock_guard<std::mutex> locker(lock);
        held = false;
    }
    changed.notify_all();
}

LogFileCalls callsTo(const std::shared_ptr<SlowTarget>& target) {
    LogFileCalls calls;
    calls.write = [target](int fd, const void* data, size_t size) {
        const uint64_t at = static_cast<uint64_t>(::lseek(fd, 0, SEEK_CUR));
        const uint64_t slowFrom = std::max(at, target->fastBytes);
        // Only bytes at or past fastBytes are slow: at 8192 with size 4096 and fastBytes 10000
        // gives 2288 slow bytes, which the page rounding below turns into one perPage delay.
        const uint64_t slowBytes = at + size > slowFrom ? at + size - slowFrom : 0;
        {
            std::unique_lock<std::mutex> locker(target->lock);
            // The write is recorded and announced before it waits on held, so waitWrites sees a
            // held write; the delay runs after the lock is released.
            target->made.push_back({at, size, SlowTarget::Clock::now()});
            if (slowBytes > 0) target->slow = true;
            target->changed.notify_all();
            target->changed.wait(locker, [&] { return !target->held; });
        }
        std::this_thread::sleep_for(target->perPage * static_cast<int>((slowBytes + 4095) / 4096));
        return ::write(fd, data, size);
    };
    calls.close = [target](int fd) {
        std::this_thread::sleep_for(target->closeTakes);
        const int result = ::close(fd);
        {
            std::lock_guard<std::mutex> locker(target->lock);
            // Set whatever close returned, so waitClosed ends even when closeFails then turns a
            // success into EIO.
            target->closed = true;
        }
        target->changed.notify_all();
        if (result == 0 && target->closeFails) {
            errno = EIO;
            return -1;
        }
        return result;
    };
    return calls;
}
