#pragma once

#include "decoding/Parser.h"

struct ExplicitConnection;

// The DeviceNet decoder: 11-bit data frames by message group, the duplicate
// MAC ID check, unconnected explicit messages (open, close, error responses)
// and explicit messages on connections that it has seen opened. Everything
// else is plain CAN.
//
// The decoder object holds no state. What it learns of nodes and connections
// lives in the process-wide registries of DeviceNetNode and
// ExplicitConnection, which only decoding changes, in the order in which
// frames are decoded. Decoding runs on the GUI thread only (and on the one
// thread of the decode test tool); that is why the registries take no lock
// and why track() stays empty: the reader threads that store frames never
// reach this decoder.
class DeviceNetParser : public Parser {
public:
    wxString parse(CanFrame& frame, ParsedMessage* detail) override;
    // The registries survive a reset, the clearing of the store and every
    // change of decoder mode.
    void reset() override {}
    void track(int32_t, CanFrame*) override {}
    void storeCleared() override {}
    ParsedMessage* parseDetail(CanFrame& frame) override;
    // No message, not even the selected one, is marked as related.
    void relatedMessages(int32_t index, wxArrayInt& out) override;

    wxString parseDupMacCheck(CanFrame& frame, ParsedMessage* detail);
    wxString parseUnconnected(CanFrame& frame, ParsedMessage* detail, bool request);
    wxString parseExplicit(CanFrame& frame, ParsedMessage* detail, ExplicitConnection& connection);
    // The value from `position` to the end of the frame's data; with a
    // detail message also its line.
    wxString attributeValueText(const CanFrame& frame, ParsedMessage* detail, int position);

    // Text of a CIP status word: general status low byte, additional code high.
    static wxString statusText(int code);

private:
    wxString explicitFragment(CanFrame& frame, ParsedMessage* detail);
    wxString fragmentAcknowledge(CanFrame& frame, ParsedMessage* detail, int count);
    wxString explicitService(CanFrame& frame, ParsedMessage* detail, ExplicitConnection& connection,
                             int sourceMac, int destinationMac);
    wxString explicitAllocation(CanFrame& frame, ParsedMessage* detail,
                                ExplicitConnection& connection, bool response, int position,
                                int sourceMac, int destinationMac);
};

// "class <name>, obj: <instance>, attrib: <attribute>"
wxString attributePathText(int classId, int instance, int attribute);
