#include "app/core/AppCore.h"

#include "app/core/DecoderFactory.h"

AppCore::AppCore() = default;

AppCore::~AppCore() { shutdown(); }

void AppCore::createStore(std::unique_ptr<MessageStore> store) {
    readManager_.stopAll();
    store_ = store ? std::move(store) : std::make_unique<MessageStore>();
    if (parser_) store_->setTracker(parser_.get());
    readManager_.setStore(store_.get());
}

void AppCore::connectCapture(CaptureEvents* events, FilterSource* filters) {
    readManager_.setEvents(events);
    readManager_.setFilterSource(filters);
}

void AppCore::setDecoder(int mode) {
    if (mode == mode_) return;
    // Detach first: the old decoder is never called while it is deleted, and
    // the clear below reaches no decoder at all.
    if (store_) store_->setTracker(nullptr);
    parser_.reset();
    if (store_) store_->clear();
    mode_ = normalizeDecoderMode(mode);
    parser_ = makeDecoder(mode_, store_.get());
    if (store_) store_->setTracker(parser_.get());
}

void AppCore::shutdown() {
    readManager_.stopAll();
    readManager_.setStore(nullptr);
    if (store_) store_->setTracker(nullptr);
    store_.reset();
    parser_.reset();
}
