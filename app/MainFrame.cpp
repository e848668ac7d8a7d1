/*
 * Builds the main window. The constructor installs the default file chooser, message box and error
 * printer. It then lays out the menus, a splitter holding the message list over the detail view, a
 * two-field status bar and the tool bar, and checks the Decoder item for the core's mode. The list
 * and the detail view share the core's store and reach the parser through a call into the core
 * rather than a fixed pointer. setRunState and setSaveEnabled keep the tool bar and menus in step;
 * the commands read the run state back from those enables.
 */
#include "app/MainFrame.h"

#include <wx/bitmap.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <cstdio>

#include "app/core/AppCore.h"
#include "app/core/CmdLineOptions.h"
#include "capture/LogProducer.h"
#include "icons/ToolIcons.h"
#include "tools/FileDialogPath.h"
#include "views/MessageList.h"
#include "views/MsgDetail.h"

wxIMPLEMENT_CLASS(MainFrame, wxFrame);

// Commands 20101 (ID_READER_DONE) and 20006 (ID_LOG_STOPPED) carry the same numbers as
// ID_READER_FINISHED and ID_LOG_WRITER_STOPPED, which DraveloApp posts for worker threads.
// ID_STOP_CMD equals its ID_STOP, so a posted stop runs onStop on the GUI thread.
wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
    EVT_CLOSE(MainFrame::onClose)
    EVT_MENU(wxID_OPEN, MainFrame::onOpen)
    EVT_MENU(wxID_SAVE, MainFrame::onSave)
    EVT_MENU(wxID_EXIT, MainFrame::onExit)
    EVT_MENU(ID_HARDWARE, MainFrame::onHardware)
    EVT_MENU(ID_ANALYZE, MainFrame::onAnalyze)
    EVT_MENU(ID_CHECK_UPDATES, MainFrame::onCheckUpdates)
    EVT_MENU(ID_MESSAGE_DETAIL, MainFrame::onMessageDetail)
    EVT_MENU(ID_STATUS_BAR, MainFrame::onStatusBar)
    EVT_MENU(ID_DECODER_RAW, MainFrame::onDecoderRaw)
    EVT_MENU(ID_DECODER_CANOPEN, MainFrame::onDecoderCANopen)
    EVT_MENU(wxID_ABOUT, MainFrame::onAbout)
    EVT_MENU(ID_PLAY, MainFrame::onPlay)
    EVT_MENU(ID_STOP_CMD, MainFrame::onStop)
    EVT_MENU(ID_CLEAR, MainFrame::onClear)
    EVT_MENU(ID_FILTER, MainFrame::onFilter)
    EVT_MENU(ID_DELTA_TIME, MainFrame::onDeltaTime)
    EVT_MENU(ID_READER_DONE, MainFrame::onReaderDone)
    EVT_MENU(ID_LOG_STOPPED, MainFrame::onLogStopped)
wxEND_EVENT_TABLE()

wxString versionString() { return kProgramVersion; }

// The build fails if the library's stock identifiers ever differ from these command numbers.
static_assert(wxID_OPEN == 5000 && wxID_SAVE == 5003 && wxID_EXIT == 5006 && wxID_ABOUT == 5014,
              "the standard command identifiers are the program's command numbers");

MainFrame::MainFrame(const Services& services, wxWindow* parent, wxWindowID id, const wxString& title,
                     const wxPoint& pos, const wxSize& size, long style)
    : services_(services) {
    // A save asks before overwriting an existing file. Both modes change the working directory to
    // the chosen folder. Cancel yields an empty path, which onOpen and onSave take as no choice.
    chooseFile = [this](bool save) {
        wxFileDialog dialog(this, "Select log file", "", "", "Log files (*.log)|*.log|All files(*.*)|*",
                            save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxFD_CHANGE_DIR)
                                 : (wxFD_OPEN | wxFD_CHANGE_DIR),
                            wxDefaultPosition, wxDefaultSize, "filedlg");
        // chosenPath falls back on the native chooser's bytes when the toolkit's own path comes
        // back empty.
        return dialog.ShowModal() == wxID_OK ? chosenPath(dialog) : wxString();
    };
    showMessage = [](const wxString& text, const wxString& caption, wxWindow* parent) {
        wxMessageDialog(parent, text, caption, parent ? wxOK : (wxOK | wxCENTRE)).ShowModal();
    };
    printError = [](const wxString& text) {
        std::fprintf(stderr, "%s\n", static_cast<const char*>(text.utf8_str()));
    };
    // services_ is already set by the initializer, which matters because create reads the core's
    // store, parser and mode.
    create(parent, id, title, pos, size, style);
}

bool MainFrame::create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style) {
    // The result of Create is not checked; create returns true in every case.
    wxFrame::Create(parent, id, title, pos, size, style, "frame");
    createControls();
    Centre(wxBOTH);
    // Both views must exist before they are linked, so this follows createControls.
    list_->setDetailView(detail_);
    showDecoderMode();
    return true;
}

void MainFrame::showDecoderMode() {
    const int mode = services_.core->mode();
    // Mode 2 checks CANopen; any other mode checks RAW. For example, mode 3 checks RAW and then
    // falls through to the record fix below.
    GetMenuBar()->Check(mode == 2 ? ID_DECODER_CANOPEN : ID_DECODER_RAW, true);
    if (mode != 3) return;
    // DeviceNet has no item and shows as "RAW", which choosing must still
    // switch to plain CAN. GTK leaves a radio item that is checked as it is
    // when it is chosen, and the library reports a choice only when the
    // item's state differs from its own record: "RAW" stays checked on the
    // screen and is recorded unchecked, so that choosing it is reported.
    if (wxMenuItem* raw = GetMenuBar()->FindItem(ID_DECODER_RAW)) raw->wxMenuItemBase::Check(false);
}

void MainFrame::createControls() {
    createMenus();

    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(sizer);
    splitter_ = new wxSplitterWindow(this, ID_SPLITTER, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE,
                                     "splitter");
    splitter_->SetMinimumPaneSize(0);
    AppCore* core = services_.core;
    ParserSource parser = [core] { return core->parser(); };
    list_ = new MessageList(splitter_, ID_MESSAGE_LIST, wxDefaultPosition, wxDefaultSize,
                            wxBORDER_SUNKEN | wxTAB_TRAVERSAL, core->store(), parser);
    detail_ = new MsgDetail(splitter_, ID_DETAIL_VIEW, wxDefaultPosition, wxDefaultSize,
                            wxBORDER_SUNKEN | wxTAB_TRAVERSAL, core->store(), parser);
    detail_->SetBackgroundColour(wxColour(255, 255, 255));
    detail_->Hide();
    // A negative sash position counts from the bottom, so the detail view gets the lowest 100
    // pixels and the list gets the rest.
    splitter_->SplitHorizontally(list_, detail_, -100);
    sizer->Add(splitter_, 1, wxEXPAND | wxALL, 0);

    statusBar_ = new wxStatusBar(this, ID_STATUS_BAR_WINDOW, wxSTB_SIZEGRIP | wxBORDER_NONE, "statusBar");
    // Negative widths are proportional, so the first field takes two thirds of the bar and the
    // second takes one third.
    const int widths[2] = {-2, -1};
    statusBar_->SetFieldsCount(2, widths);
    SetStatusBar(statusBar_);

    createToolBar();
    // With gravity 1.0 the list takes all of any change in window height, and the detail view
    // keeps its size.
    splitter_->SetSashGravity(1.0);
    splitter_->SetMinimumPaneSize(20);
}

void MainFrame::createMenus() {
    auto* bar = new wxMenuBar();
    fileMenu_ = new wxMenu();
    fileMenu_->Append(wxID_OPEN, _("&Open..."), _("Open a log file for viewing"));
    fileMenu_->Append(wxID_SAVE, _("&Save"), _("Save the current log to a file"));
    fileMenu_->Append(wxID_EXIT, _("Exit"), "");
    bar->Append(fileMenu_, _("&File"));

    toolsMenu_ = new wxMenu();
    toolsMenu_->Append(ID_HARDWARE, _("CAN &Hardware..."), _("View and modify CAN hardware configuration"));
    toolsMenu_->Append(ID_ANALYZE, _("Analyze CAN bus"), _("Analyze delays and signal quality on CAN bus lines."));
    toolsMenu_->Append(ID_CHECK_UPDATES, _("Check for &Updates"), _("Check Quelta web site for program updates"));
    // Check for Updates is disabled at creation and nothing in this code enables it.
    toolsMenu_->Enable(ID_CHECK_UPDATES, false);
    bar->Append(toolsMenu_, _("&Tools"));

    viewMenu_ = new wxMenu();
    viewMenu_->AppendCheckItem(ID_MESSAGE_DETAIL, _("Message &Detail"),
                               _("Enable / Disable display of CAN message details"));
    viewMenu_->Check(ID_MESSAGE_DETAIL, true);
    viewMenu_->AppendCheckItem(ID_STATUS_BAR, _("Status Bar"),
                               _("Enable / Disable status display at bottom of window"));
    viewMenu_->Check(ID_STATUS_BAR, true);
    auto* decoder = new wxMenu();
    decoder->AppendRadioItem(ID_DECODER_RAW, _("RAW"), _("No decoding, display raw CAN messages"));
    decoder->AppendRadioItem(ID_DECODER_CANOPEN, _("CANopen"), _("Decode CAN messages using CANopen protocol"));
    // CANopen is the initial check; create then calls showDecoderMode, which replaces it with the
    // core's actual mode.
    decoder->Check(ID_DECODER_CANOPEN, true);
    viewMenu_->Append(ID_DECODER_MENU, _("Decoder"), decoder, "");
    bar->Append(viewMenu_, _("&View"));

    helpMenu_ = new wxMenu();
    helpMenu_->Append(wxID_ABOUT, _("&About..."), _("Information about this application"));
    bar->Append(helpMenu_, _("&Help"));
    SetMenuBar(bar);
}

void MainFrame::createToolBar() {
    toolBar_ = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT, ID_TOOL_BAR, "toolbar");
    // Tips are kept as plain text and translated when each tool is added, through
    // wxGetTranslation.
    const struct {
        int id;
        const char* image;
        const char* tip;
        const char* help;
    } tools[] = {
        {wxID_OPEN, "icons/stock_open.png", "Open log file", "Open and display an existing log file"},
        {wxID_SAVE, "icons/stock_save.png", "Save CAN messages to file", "Save CAN messages to file"},
        {ID_PLAY, "icons/stock_media-play.png", "Read messages from CAN card",
         "Read and display messages collected from the CAN card"},
        {ID_STOP_CMD, "icons/stock_media-stop.png", "Stop reading messages", "Stop reading messages from the CAN card"},
        {ID_CLEAR, "icons/stock_close.png", "Clear displayed messages",
         "Clear the list of messages currently displayed"},
        {ID_FILTER, "icons/stock_standard-filter.png", "Define a message filter",
         "Press this button to edit a filter applied to the received messages"},
        {ID_DELTA_TIME, "icons/delta_time.png", "Display time stamps as difference since last message",
         "Press this button to display message timestamps as the time since the last message."},
    };
    for (const auto& t : tools) {
        toolBar_->AddTool(t.id, "", loadIcon(t.image), wxNullBitmap, wxITEM_NORMAL, wxGetTranslation(t.tip),
                          wxGetTranslation(t.help));
        // Stop starts disabled, matching setRunState(0): at startup nothing runs, so Play and Open
        // stay enabled.
        if (t.id == ID_STOP_CMD) toolBar_->EnableTool(ID_STOP_CMD, false);
    }
    toolBar_->Realize();
    SetToolBar(toolBar_);
}

wxBitmap MainFrame::loadIcon(const wxString& name) {
    // A name with no built-in image gives wxNullBitmap, which leaves that tool without an icon.
    const char* const* xpm = toolIconXpm(name);
    return xpm ? wxBitmap(xpm) : wxNullBitmap;
}

void MainFrame::setRunState(int state) {
    // Only 0, 1 and 2 are accepted; any other value leaves the controls untouched. onPlay passes 1
    // and openLogFile passes 2, and both lead to the same enables.
    if (state < 0 || state > 2) return;
    // With state 1, idle is false: Play, Open and the Decoder submenu are disabled and Stop is
    // enabled. With 0 it is the reverse, and Play enabled is what onSave reads as nothing running.
    const bool idle = state == 0;
    toolBar_->EnableTool(ID_PLAY, idle);
    toolBar_->EnableTool(ID_STOP_CMD, !idle);
    toolBar_->EnableTool(wxID_OPEN, idle);
    GetMenuBar()->Enable(wxID_OPEN, idle);
    GetMenuBar()->Enable(ID_DECODER_MENU, idle);
}

// The tool and the menu item move together. onSave turns them off once a writer exists, and
// onLogStopped turns them back on after the writer is released.
void MainFrame::setSaveEnabled(bool enabled) {
    toolBar_->EnableTool(wxID_SAVE, enabled);
    GetMenuBar()->Enable(wxID_SAVE, enabled);
}
