#pragma once

#include <memory>

#include "capture/MessageStore.h"
#include "decoding/Parser.h"

// The windowless half of the application object: the message store and the
// active decoder with its mode. The GUI application, the command line and
// the decode test tool all build on it.
class AppCore {
public:
    AppCore();
    ~AppCore();
    AppCore(const AppCore&) = delete;
    AppCore& operator=(const AppCore&) = delete;

    void createStore(std::unique_ptr<MessageStore> store = nullptr);
    // Replaces the decoder unless the mode is already in force; a change
    // empties the store. Call only while no reader runs.
    void setDecoder(int mode);
    // Stops what runs and releases the decoder and the store, in that order
    // of safety: the store never calls a decoder that is being deleted.
    void shutdown();

    MessageStore* store() const { return store_.get(); }
    Parser* parser() const { return parser_.get(); }
    int mode() const { return mode_; }

private:
    std::unique_ptr<MessageStore> store_;
    std::unique_ptr<Parser> parser_;
    int mode_ = 0;
};
