// Firmware update and card reset of the hardware dialog.
#include <memory>

#include "capture/DraveloError.h"
#include "card/CanIntf.h"
#include "card/FirmwareFile.h"
#include "card/FirmwareFileError.h"
#include "tools/CardTreeItem.h"
#include "tools/ConfigDialog.h"
#include "tools/FirmwareProgressDialog.h"

// Takes the selected node's card, card or port node alike, since openCard uses the card number
// only.
void ConfigDialog::onUpdateFirmware(wxCommandEvent&) {
    const CardTreeItem* item = selectedRecord();
    if (!item) return;
    const wxString path = hooks.chooseFirmwareFile();
    if (path.empty()) return;
    // Stop is asked for before anything touches the card.
    hooks.postStop();

    FirmwareFile file;
    try {
        file.load(path);
    } catch (const FirmwareFileError& e) {
        hooks.showMessage(e.message(), "Message");
        return;
    }
    // No refresh may open the card while it takes its new firmware.
    pollTimer.Stop();
    bool failed = false;
    wxString failure;
    try {
        std::unique_ptr<CanIntf> card = item->openCard();
        // The progress dialog gets hooks.pause, which may be empty.
        FirmwareProgressDialog progress(hooks.pause);
        card->downloadFirmware(file, progress);
    } catch (const DraveloError& e) {
        failed = true;
        failure = e.message();
    }
    // The timer is restarted whether or not the upload failed, before the failure message.
    pollTimer.Start(POLL_MS);
    if (failed) hooks.showMessage(failure, "Message");
}

void ConfigDialog::onReset(wxCommandEvent&) {
    const CardTreeItem* item = selectedRecord();
    if (!item) return;
    hooks.postStop();
    try {
        // The handle lives only for this statement and is closed right after the reset.
        item->openCard()->resetCard();
    } catch (const DraveloError& e) {
        hooks.showMessage(e.message(), "Message");
    }
}
