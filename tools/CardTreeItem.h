#pragma once

#include <wx/treebase.h>

#include <memory>

#include "card/CardInfo.h"
#include "card/PortStatus.h"

class CanIntf;

// The record of one node of the hardware dialog's tree: a card (port -1) or
// one of its two ports, with the port's monitor flag and bit-rate index. The
// tree owns it.
class CardTreeItem : public wxTreeItemData {
public:
    CardTreeItem(int card, int port, bool monitor, int bitRateIndex)
        : card(card), port(port), monitor(monitor), bitRateIndex(bitRateIndex) {}

    // A port object on the card's first port (its device opened); throws
    // DraveloError when it cannot be opened.
    std::unique_ptr<CanIntf> openCard() const;
    // One query each on a handle of its own, closed again afterwards.
    CardInfo readCardInfo() const;
    PortStatus readPortStatus() const;

    int portIndex() const { return 2 * card + port; }

    int card;
    int port;  // -1 card node, 0 "Port 1", 1 "Port 2"
    bool monitor;
    int bitRateIndex;  // 0-7
};
