#include "tests/support/FifoWatchdog.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

FifoWatchdog::FifoWatchdog(const std::string& path)
    : thread_([this, path] {
          std::unique_lock<std::mutex> locker(lock_);
          if (dismissed_.wait_for(locker, std::chrono::seconds(5), [this] { return done_; }))
              return;
          // Succeeds only while someone waits to read, which it then releases.
          writer_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      }) {}

FifoWatchdog::~FifoWatchdog() {
    {
        std::lock_guard<std::mutex> locker(lock_);
        done_ = true;
    }
    dismissed_.notify_all();
    thread_.join();
    if (writer_ >= 0) ::close(writer_);
}
