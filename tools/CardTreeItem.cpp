/*
 * Opens short-lived CanIntf handles for a tree node: card-level calls use the card's first port
 * index 2 * card, and port status uses 2 * card + port.
 */
#include "tools/CardTreeItem.h"

#include "card/CanIntf.h"

std::unique_ptr<CanIntf> CardTreeItem::openCard() const {
    return std::make_unique<CanIntf>(2 * card);
}

CardInfo CardTreeItem::readCardInfo() const {
    return CanIntf(2 * card).getCardInfo();
}

PortStatus CardTreeItem::readPortStatus() const {
    return CanIntf(2 * card + port).getPortStatus();
}
