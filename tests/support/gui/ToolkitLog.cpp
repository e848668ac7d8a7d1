#include "tests/support/gui/ToolkitLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "tests/support/gui/NativeToolkit.h"

namespace {
// From GLib's gmessages.h.
constexpr int kLevelCritical = 1 << 3;
constexpr int kLevelWarning = 1 << 4;
struct LogField {
    const char* key;
    const void* value;
    long length;  // -1: a text that ends in a zero byte
};
using Writer = int (*)(int level, const LogField* fields, size_t count, void* data);
using SetWriter = void (*)(Writer writer, void* data, void (*freeData)(void*));

std::atomic<ToolkitLog*> current{nullptr};

std::string field(const LogField* fields, size_t count, const char* key) {
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(fields[i].key, key) == 0 && fields[i].value) {
            const char* text = static_cast<const char*>(fields[i].value);
            return fields[i].length < 0 ? std::string(text) : std::string(text, fields[i].length);
        }
    return "";
}

// Every message ends here: GTK logs structured, and GLib's older calls are
// handed on to the writer by the default handler.
int write(int level, const LogField* fields, size_t count, void* data) {
    if (ToolkitLog* log = current.load(); log && (level & (kLevelCritical | kLevelWarning)))
        log->add(field(fields, count, "GLIB_DOMAIN") + ": " + field(fields, count, "MESSAGE"));
    static const auto writeAsEver = gtkFunction<Writer>("g_log_writer_default");
    return writeAsEver ? writeAsEver(level, fields, count, data) : 1;  // 1: G_LOG_WRITER_HANDLED
}

// GLib takes one writer for the life of the process.
bool installWriter() {
    static const bool installed = [] {
        const auto setWriter = gtkFunction<SetWriter>("g_log_set_writer_func");
        if (!setWriter) return false;
        setWriter(&write, nullptr, nullptr);
        return true;
    }();
    return installed;
}
}  // namespace

ToolkitLog::ToolkitLog() {
    if (!installWriter()) ADD_FAILURE() << "the toolkit's log functions are not there";
    current = this;
}

ToolkitLog::~ToolkitLog() {
    current = nullptr;
}

void ToolkitLog::add(std::string message) {
    std::lock_guard<std::mutex> locker(lock_);
    messages_.push_back(std::move(message));
}

std::vector<std::string> ToolkitLog::messages() {
    std::lock_guard<std::mutex> locker(lock_);
    return messages_;
}
