// The hardware dialog's live values, refreshed every 250 ms.
#include <wx/combobox.h>
#include <wx/stattext.h>

#include <exception>

#include "capture/DraveloError.h"
#include "card/CardOpcodes.h"
#include "tools/CardTreeItem.h"
#include "tools/ConfigDialog.h"

namespace {
const char* const kUnavailable = "Not available";
}

void ConfigDialog::onTimer(wxTimerEvent&) {
    if (closing || !IsShown()) return;
    CardTreeItem* item = selectedRecord();
    if (!item) return;
    // Nothing may leave a timer handler: a card that can no longer be reached
    // shows its values as unavailable, and the next tick tries again. A
    // message box here would come back four times a second.
    try {
        if (item->port < 0)
            showCardValues(*item);
        else
            showPortValues(*item);
    } catch (const DraveloError&) {
        showUnavailable(*item);
    } catch (const std::exception&) {
        showUnavailable(*item);
    }
}

void ConfigDialog::showCardValues(const CardTreeItem& item) {
    const CardInfo info = item.readCardInfo();
    cardTypeText->SetLabel("HBX-LQR-57 - " + info.revision);
    firmwareText->SetLabel(info.firmwareVersion);
    driverText->SetLabel(info.driverVersion);
    serialText->SetLabel(
        info.serialNumber == SERIAL_NUMBER_NONE
            ? wxString("unknown")
            : wxString::Format("%lu", static_cast<unsigned long>(info.serialNumber)));
}

void ConfigDialog::showPortValues(CardTreeItem& item) {
    const PortStatus status = item.readPortStatus();
    bitRateCombo->Enable(status.portOpen == 0);
    if (status.portOpen != 0) {
        // While a capture has the port, the rate it really runs at is shown
        // and kept.
        if (status.bitRateIndex < 0) {
            bitRateCombo->SetSelection(wxNOT_FOUND);
        } else {
            bitRateCombo->SetSelection(status.bitRateIndex);
            item.bitRateIndex = status.bitRateIndex;
        }
    }
    txErrorsText->SetLabel(status.txErrors);
    rxErrorsText->SetLabel(status.rxErrors);
    handlesText->SetLabel(wxString::Format("%u", static_cast<unsigned>(status.openHandles)));
    statusText->SetLabel(status.state);
    loadText->SetLabel(wxString::Format("%5.1lf%%", status.busLoad));
}

void ConfigDialog::showUnavailable(const CardTreeItem& item) {
    wxStaticText* const cardFields[] = {cardTypeText, serialText, firmwareText, driverText};
    wxStaticText* const portFields[] = {txErrorsText, rxErrorsText, handlesText, statusText,
                                        loadText};
    if (item.port < 0)
        for (wxStaticText* field : cardFields) field->SetLabel(kUnavailable);
    else
        for (wxStaticText* field : portFields) field->SetLabel(kUnavailable);
}
