#pragma once

#include <wx/arrstr.h>
#include <wx/frame.h>

#include <functional>
#include <memory>

class AppCore;
class CaptureEvents;
class ConfigDialog;
class LogProducer;
class MessageList;
class MsgDetail;
class SaveFinishDialog;
class wxDialog;
class wxWindowDisabler;
class wxSplitterWindow;
class wxMenu;
class wxStatusBar;
class wxToolBar;

// Identifiers of the main window's commands and windows.
enum : int {
    ID_MESSAGE_DETAIL = 20000,
    ID_STATUS_BAR = 20001,
    ID_PLAY = 20002,
    ID_STOP_CMD = 20004,
    ID_CLEAR = 20005,
    ID_LOG_STOPPED = 20006,
    ID_FILTER = 20007,
    ID_DECODER_MENU = 20008,
    ID_DECODER_RAW = 20009,
    ID_DECODER_CANOPEN = 20010,
    ID_HARDWARE = 20012,
    ID_ANALYZE = 20013,
    ID_DELTA_TIME = 20015,
    ID_READER_DONE = 20101,
    ID_CHECK_UPDATES = 20201,
    ID_MAIN_FRAME = 20402,
    ID_SPLITTER = 10001,
    ID_MESSAGE_LIST = 10002,
    ID_DETAIL_VIEW = 10003,
    ID_STATUS_BAR_WINDOW = 10006,
    ID_TOOL_BAR = 10010,
};

// The program's one top-level window: menus, tool bar, status bar and the
// message list above the detail view. Worker threads never touch it: they
// post commands 20101, 20006 and 20004, which it handles on the GUI thread.
// The run state lives in the enables: Play enabled means nothing runs.
class MainFrame : public wxFrame {
public:
    // What the window needs from the rest of the program.
    struct Services {
        AppCore* core = nullptr;
        CaptureEvents* events = nullptr;  // the log writer reports through it
    };

    MainFrame(const Services& services, wxWindow* parent, wxWindowID id, const wxString& title,
              const wxPoint& pos, const wxSize& size, long style);
    ~MainFrame() override;
    bool create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                const wxSize& size, long style);

    static wxBitmap loadIcon(const wxString& name);
    void setRunState(int state);
    void openLogFile(const wxString& path);
    // The filter dialog that the filter tool shows.
    void setFilterDialog(wxWindow* dialog);
    // The bus analyser that "Analyze CAN bus" shows.
    void setAnalyzer(wxDialog* dialog);

    MessageList* messageList() const { return list_; }
    MsgDetail* detailView() const { return detail_; }
    wxSplitterWindow* splitter() const { return splitter_; }
    wxStatusBar* statusBarWindow() const { return statusBar_; }
    bool hasLogWriter() const;
    // Closes the window as the program is asked to end: a save still being
    // written is given up once it makes no progress for the writer's limit
    // (its close included), and reports go to standard error.
    void closeForTermination();
    // The window was asked to close and waits for a save to finish.
    bool isFinishingSave() const { return closing_; }
    // A report that comes while the window finishes a save: shown with the
    // save's own when the save has ended (on standard error as the program
    // is asked to end).
    void addCloseReport(const wxString& text);
    // The dialog shown while a save finishes, or null.
    SaveFinishDialog* saveFinishDialog() const { return finishDialog_; }
    // The hardware dialog, made after the window as its child: Hardware shows
    // it, Play asks it for the monitored ports. Without one Play finds no card.
    void setHardwareDialog(ConfigDialog* dialog) { hardwareDialog_ = dialog; }

    // The file and message dialogs, replaceable so that the commands can be
    // driven without a person at the screen. A chooser returns an empty path
    // when cancelled; a message without a parent is centred on the screen.
    std::function<wxString(bool save)> chooseFile;
    std::function<void(const wxString& text, const wxString& caption, wxWindow* parent)> showMessage;
    // A line on standard error, replaceable as the dialogs are.
    std::function<void(const wxString& text)> printError;

    void onOpen(wxCommandEvent& event);
    void onSave(wxCommandEvent& event);
    void onExit(wxCommandEvent& event);
    void onHardware(wxCommandEvent& event);
    void onFilter(wxCommandEvent& event);
    void onAnalyze(wxCommandEvent& event);
    void onCheckUpdates(wxCommandEvent& event);
    void onMessageDetail(wxCommandEvent& event);
    void onStatusBar(wxCommandEvent& event);
    void onDecoderRaw(wxCommandEvent& event);
    void onDecoderCANopen(wxCommandEvent& event);
    void onAbout(wxCommandEvent& event);
    void onPlay(wxCommandEvent& event);
    void onStop(wxCommandEvent& event);
    void onClear(wxCommandEvent& event);
    void onDeltaTime(wxCommandEvent& event);
    void onReaderDone(wxCommandEvent& event);
    void onLogStopped(wxCommandEvent& event);
    void onClose(wxCloseEvent& event);

private:
    void createControls();
    void createMenus();
    void createToolBar();
    void setSaveEnabled(bool enabled);
    // Checks the Decoder item of the mode in force.
    void showDecoderMode();
    void finishClose();

    Services services_;
    wxDialog* analyzer_ = nullptr;
    wxSplitterWindow* splitter_ = nullptr;
    MessageList* list_ = nullptr;
    MsgDetail* detail_ = nullptr;
    wxMenu* fileMenu_ = nullptr;
    wxMenu* toolsMenu_ = nullptr;
    wxMenu* viewMenu_ = nullptr;
    wxMenu* helpMenu_ = nullptr;
    wxStatusBar* statusBar_ = nullptr;
    wxToolBar* toolBar_ = nullptr;
    wxWindow* filterDialog_ = nullptr;  // a child of this window
    std::unique_ptr<LogProducer> logWriter_;
    // Closing waits for the save: the window stays, disabled, and shows the
    // finishing dialog until the writer has stopped.
    bool closing_ = false;
    bool terminating_ = false;
    SaveFinishDialog* finishDialog_ = nullptr;
    std::unique_ptr<wxWindowDisabler> disabler_;
    wxArrayString closeReports_;
    ConfigDialog* hardwareDialog_ = nullptr;

    wxDECLARE_CLASS(MainFrame);
    wxDECLARE_EVENT_TABLE();
};

// The program's version text.
wxString versionString();
