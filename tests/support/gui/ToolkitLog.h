#pragma once

#include <mutex>
#include <string>
#include <vector>

// The toolkit's own warnings and criticals (GTK, GDK, GLib's object system,
// any other library that logs through GLib), recorded while this lives; they
// are still printed as ever. A drawing that fails, or a widget given a size
// it cannot take, says so only there.
class ToolkitLog {
public:
    ToolkitLog();
    ~ToolkitLog();
    ToolkitLog(const ToolkitLog&) = delete;
    ToolkitLog& operator=(const ToolkitLog&) = delete;

    // "domain: message", in the order they came.
    std::vector<std::string> messages();
    // Called by the toolkit's log writer, on whichever thread logs.
    void add(std::string message);

private:
    std::mutex lock_;
    std::vector<std::string> messages_;
};
