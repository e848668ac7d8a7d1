#pragma once

#include <memory>

#include "capture/MessageStore.h"
#include "capture/ReadManager.h"
#include "decoding/Parser.h"

class CaptureEvents;
class FilterSource;

// The windowless half of the application object: the read manager, the
// message store and the active decoder with its mode. The GUI application,
// the command line and the decode test tool all build on it.
class AppCore {
public:
    AppCore();
    ~AppCore();
    AppCore(const AppCore&) = delete;
    AppCore& operator=(const AppCore&) = delete;

    // Makes the store and hands it to the read manager.
    void createStore(std::unique_ptr<MessageStore> store = nullptr);
    // Where readers report and ask for the active filter (null: none).
    // Call before a source is opened.
    void connectCapture(CaptureEvents* events, FilterSource* filters);
    // Replaces the decoder unless the mode is already in force; a change
    // empties the store. Call only while no reader runs.
    void setDecoder(int mode);
    // Stops every reader, then releases the decoder and the store: no reader
    // outlives the store, and the store never calls a decoder being deleted.
    void shutdown();

    ReadManager& readManager() { return readManager_; }
    MessageStore* store() const { return store_.get(); }
    Parser* parser() const { return parser_.get(); }
    int mode() const { return mode_; }

private:
    // Made first and destroyed last, as the application's own read manager.
    ReadManager readManager_;
    std::unique_ptr<MessageStore> store_;
    std::unique_ptr<Parser> parser_;
    int mode_ = 0;
};
