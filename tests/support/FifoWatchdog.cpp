#include "tests/support/FifoWatchdog.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

FifoWatchdog::FifoWatchdog(const std::string& path)
    : thread_([this, path] {
          std::unique_lock<std::mutex> locker(lock_);
          if (dismissed_.wait_for(locker, std::chrono::seconds(5), [this] { return done_; }))
              return;
          // Succeeds only while someone has the FIFO open to read; an open
          // that waits returns once a writer has come, even one already gone.
          const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
          if (writer >= 0) ::close(writer);
          fired_ = writer >= 0;
      }) {}

bool FifoWatchdog::fired() {
    std::lock_guard<std::mutex> locker(lock_);
    return fired_;
}

FifoWatchdog::~FifoWatchdog() {
    {
        std::lock_guard<std::mutex> locker(lock_);
        done_ = true;
    }
    dismissed_.notify_all();
    thread_.join();
}
