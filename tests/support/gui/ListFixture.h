#pragma once

#include <wx/frame.h>

#include <functional>
#include <memory>
#include <set>

#include "capture/MessageStore.h"
#include "decoding/Parser.h"
#include "views/MessageList.h"
#include "views/MsgDetail.h"

// A plain decoder that counts its decodes, marks chosen identifiers as
// warnings or errors and relates chosen messages to each other.
class CountingParser : public Parser {
public:
    wxString parse(CanFrame& frame, ParsedMessage* detail) override {
        ++calls;
        if (errorIds.count(frame.id)) frame.flags |= FLAG_ERROR;
        if (warningIds.count(frame.id)) frame.flags |= FLAG_WARNING;
        return Parser::parse(frame, detail);
    }
    void relatedMessages(int32_t index, wxArrayInt& out) override {
        if (whileRelating) whileRelating();
        if (relatedGroup.count(index)) {
            out.Empty();
            for (auto it = relatedGroup.rbegin(); it != relatedGroup.rend(); ++it) out.Add(*it);
        } else {
            Parser::relatedMessages(index, out);
        }
    }
    int calls = 0;
    std::set<uint32_t> errorIds, warningIds;
    std::set<int> relatedGroup;
    // Runs inside the related-message walk: a long walk gives other threads
    // time to act in the middle of a selection.
    std::function<void()> whileRelating;
};

// A top-level window holding a message list above a detail view, on a store
// of its own.
class ListFixture {
public:
    explicit ListFixture(int32_t capacity = 1000);
    ~ListFixture();

    // Sizes the row panel to hold exactly the given number of rows.
    void sizeForRows(int rows);
    void addFrames(int n, uint32_t id = 0x181, uint32_t timeStep = 1000);
    static CanFrame dataFrame(uint32_t id, uint32_t timestamp, std::initializer_list<uint8_t> bytes);

    std::unique_ptr<MessageStore> store;
    CountingParser parser;
    wxFrame* frame = nullptr;
    MessageList* list = nullptr;
    MsgListData* data = nullptr;
    MsgDetail* detail = nullptr;
    uint32_t nextTime = 0;
};
