#pragma once

#include <functional>

#include "card/FirmwareProgress.h"

class wxProgressDialog;

// A firmware download's progress in an application-modal progress dialog
// without a parent or a cancel button, destroyed when the download ends.
class FirmwareProgressDialog : public FirmwareProgress {
public:
    // pause: how a pause between attempts is waited (null: as asked).
    explicit FirmwareProgressDialog(std::function<void(int ms)> pause = nullptr)
        : pauseHook(std::move(pause)) {}
    ~FirmwareProgressDialog() override;

    void begin(const wxString& title, const wxString& message, int maximum) override;
    void update(int position, const wxString& message) override;
    void end() override;
    void pause(int milliseconds) override;

private:
    wxProgressDialog* dialog = nullptr;
    std::function<void(int)> pauseHook;
};
