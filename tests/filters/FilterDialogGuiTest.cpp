// The filter dialog and the element dialog on a real display: their
// controls, Add and Delete, the validator's accepted and refused numbers,
// and OK, Apply and Cancel with good and bad expressions.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "filters/dialogs/FiltElemList.h"
#include "filters/dialogs/Filter.h"
#include "filters/dialogs/FilterElement.h"
#include "filters/dialogs/HexValidator.h"
#include "filters/dialogs/MessageHook.h"
#include "tests/support/gui/DialogDriver.h"

namespace {

// A failed toolkit assertion would otherwise open a dialog and wait.
void failOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    // ADD_FAILURE records a non-fatal failure and returns, so the test goes on; the report names
    // the condition, message, function, file and line of the toolkit assertion.
    ADD_FAILURE() << "wx assertion " << cond << " " << msg << " in " << func << " at " << file
                  << ":" << line;
}

// Installed as a global test environment so the handler is in place before any test creates a
// window.
class AssertsFail : public testing::Environment {
    void SetUp() override { wxSetAssertHandler(failOnAssert); }
};
// Registering happens during static initialisation; gtest owns the environment, and the pointer is
// kept only so the call has somewhere to run.
const auto* const kAssertsFail = testing::AddGlobalTestEnvironment(new AssertsFail);

// One message box as the hook saw it: text and caption as UTF-8, the style flags and the parent
// window, which may be null.
struct Message {
    std::string text, caption;
    long style;
    wxWindow* parent;
};

// Answers every message box of the dialogs and remembers it.
class MessageRecorder {
public:
    // Every box is answered with wxOK without being shown, so no test waits on a user; the hook in
    // place before is kept and put back by the destructor, so the lambda capturing this is never
    // called after the recorder is gone.
    MessageRecorder() {
        previous =
            setMessageHook([this](const wxString& t, const wxString& c, long s, wxWindow* p) {
                shown.push_back({t.utf8_string(), c.utf8_string(), s, p});
                return wxOK;
            });
    }
    ~MessageRecorder() { setMessageHook(previous); }
    std::vector<Message> shown;

private:
    MessageHook previous;
};

// Yields the element dialog that is modal at the moment, or null when there is none; tests use the
// null to check that a dialog has closed or never opened.
FilterElement* modalElementDialog() {
    return modalDialog<FilterElement>();
}

// Runs `drive` on the element dialog once the next Add shows it modally.
void whenElementDialogShown(std::function<void(FilterElement&)> drive) {
    // Add blocks inside ShowModal, so this must be arranged before the click; drive has to end the
    // dialog (a button or Close), or the click that opened it never returns.
    whenModal([] { return modalElementDialog(); },
              [drive](wxWindow* w) { drive(*static_cast<FilterElement*>(w)); });
}

void click(wxWindow* dialog, int id) {
    clickButton(dialog, id);
}

// Looks the control up among the dialog's children; dynamic_cast gives null when the id names no
// text control.
wxTextCtrl* field(wxWindow* dialog, int id) {
    return dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(id, dialog));
}

// Dereferences field unchecked, so id must name a text control in the dialog.
std::string text(wxWindow* dialog, int id) {
    return field(dialog, id)->GetValue().utf8_string();
}

// Each test gets a new parentless Filter dialog, deleted when the test ends, so elements and the
// filter in force never carry over.
class FilterDialogTest : public testing::Test {
protected:
    FilterDialogTest()
        : dialog(new Filter(nullptr, ID_FILTER_DIALOG, "Message Filter", wxDefaultPosition,
                            wxSize(400, 300))) {}
    ~FilterDialogTest() override { delete dialog; }

    // Add through the element dialog, typing the given texts (null: keep).
    void add(const char* mask, const char* value, const char* description = nullptr) {
        // A null argument leaves that field as the element dialog filled it; OK then runs the
        // dialog's validators, so a text they refuse keeps the dialog open.
        whenElementDialogShown([=](FilterElement& e) {
            if (mask) field(&e, ID_ELEMENT_MASK)->SetValue(mask);
            if (value) field(&e, ID_ELEMENT_VALUE)->SetValue(value);
            if (description) field(&e, ID_ELEMENT_DESCRIPTION)->SetValue(description);
            click(&e, wxID_OK);
        });
        click(dialog, ID_FILTER_ADD);
    }

    // Joins the letter column and the label column, e.g. "A CANID & 0x07ff == 0x0000", reading
    // through OnGetItemText as the virtual list does.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (long i = 0; i < dialog->elementList->GetItemCount(); ++i)
            out.push_back(dialog->elementList->OnGetItemText(i, 0).utf8_string() + " " +
                          dialog->elementList->OnGetItemText(i, 1).utf8_string());
        return out;
    }

    // Delete acts on the selection, so tests set the selected state on a row directly.
    void select(long row) {
        dialog->elementList->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }

    // Which of these identifiers the filter in force lets through.
    std::vector<uint32_t> passing(std::initializer_list<uint32_t> ids) const {
        // A null filter means none is in force and every identifier passes; the result keeps the
        // order of ids.
        const auto filter = dialog->activeFilter();
        std::vector<uint32_t> out;
        for (uint32_t id : ids) {
            CanFrame f;
            f.id = id;
            if (!filter || filter->match(f)) out.push_back(id);
        }
        return out;
    }

    // Only sets the text; nothing is parsed until Apply or OK.
    void expression(const char* text) { dialog->expressionText->SetValue(text); }

    Filter* dialog;
};

TEST_F(FilterDialogTest, HasItsControlsAndStartsEmpty) {
    EXPECT_EQ(dialog->GetName(), "dialog");
    EXPECT_EQ(dialog->GetId(), ID_FILTER_DIALOG);
    EXPECT_TRUE(dialog->GetExtraStyle() & wxWS_EX_BLOCK_EVENTS);
    EXPECT_EQ(dialog->elementCapacity, 20);
    EXPECT_EQ(dialog->elementCount, 0);
    EXPECT_EQ(dialog->activeFilter(), nullptr);

    ASSERT_EQ(wxWindow::FindWindowById(ID_FILTER_EXPRESSION, dialog), dialog->expressionText);
    EXPECT_EQ(dialog->expressionText->GetValue(), "");
    FiltElemList* list = dialog->elementList;
    ASSERT_EQ(wxWindow::FindWindowById(ID_FILTER_LIST, dialog), list);
    EXPECT_EQ(list->GetName(), "listCtrl");
    EXPECT_TRUE(list->HasFlag(wxLC_REPORT | wxLC_VIRTUAL | wxLC_NO_HEADER | wxLC_SINGLE_SEL));
    EXPECT_EQ(list->GetItemCount(), 0);
    ASSERT_EQ(list->GetColumnCount(), 2);

    // The letter column is one and a half "M" wide; the label column the rest.
    wxClientDC dc(list);
    // Integer arithmetic: with an "M" 9 pixels wide the letter column is 27 / 2 = 13.
    const int letter = 3 * dc.GetTextExtent("M").GetWidth() / 2;
    EXPECT_EQ(list->GetColumnWidth(0), letter);
    EXPECT_EQ(list->GetColumnWidth(1), list->GetClientSize().GetWidth() - letter);
    // After the dialog grows, resizeColumns must run for the label column to take the new client
    // width; the letter column keeps its width.
    dialog->SetSize(wxSize(600, 500));
    dialog->Layout();
    list->resizeColumns();
    EXPECT_EQ(list->GetColumnWidth(1), list->GetClientSize().GetWidth() - letter);

    struct Control {
        int id;
        const char* label;
        const char* tip;
    };
    // Stock buttons carry the mnemonic ampersand in their labels; only Add and Delete are checked
    // for a tooltip.
    for (const Control& c : std::vector<Control>{
             {ID_FILTER_ADD, "Add", "Add a new filter element"},
             {ID_FILTER_DELETE, "Delete", "Delete the selected filter element"},
             {wxID_OK, "&OK", nullptr},
             {wxID_APPLY, "&Apply", nullptr},
             {wxID_CANCEL, "&Cancel", nullptr},
         }) {
        wxWindow* w = wxWindow::FindWindowById(c.id, dialog);
        ASSERT_NE(w, nullptr) << c.label;
        EXPECT_EQ(w->GetLabel(), c.label);
        if (c.tip) {
            EXPECT_EQ(w->GetToolTipText(), c.tip);
        }
    }
    EXPECT_EQ(list->GetToolTipText(), "List of filter elements");

    // The toolkit knows all four classes by name and can make each.
    for (const char* name : {"Filter", "FiltElemList", "FilterElement", "HexValidator"}) {
        // wxCreateDynamicObject gives null for a class name the toolkit does not know; each object
        // made is deleted straight away.
        wxObject* made = wxCreateDynamicObject(name);
        EXPECT_NE(made, nullptr) << name;
        delete made;
    }
}

TEST_F(FilterDialogTest, AddWithTheDefaultsListsElementA) {
    std::string maskShown, valueShown;
    whenElementDialogShown([&](FilterElement& e) {
        maskShown = text(&e, ID_ELEMENT_MASK);
        valueShown = text(&e, ID_ELEMENT_VALUE);
        click(&e, wxID_OK);
    });
    click(dialog, ID_FILTER_ADD);

    // The element dialog shows its defaults with eight hex digits while the list row below shows
    // four.
    EXPECT_EQ(maskShown, "0x000007ff");
    EXPECT_EQ(valueShown, "0x00000000");
    EXPECT_EQ(rows(), (std::vector<std::string>{"A CANID & 0x07ff == 0x0000"}));
    ASSERT_EQ(dialog->elementCount, 1);
    // The element lives on as a hidden child of the filter dialog.
    EXPECT_EQ(dialog->elements[0]->GetParent(), dialog);
    EXPECT_FALSE(dialog->elements[0]->IsShown());
    // A row past the end reads "INVALID" rather than failing.
    EXPECT_EQ(dialog->elementList->OnGetItemText(1, 1), "INVALID");
}

TEST_F(FilterDialogTest, CancelledOrClosedAddChangesNothing) {
    // -1 stands for closing through the close box; both ways the typed mask of 0x123 must be
    // dropped.
    for (int id : {static_cast<int>(wxID_CANCEL), -1}) {
        whenElementDialogShown([id](FilterElement& e) {
            field(&e, ID_ELEMENT_MASK)->SetValue("0x123");
            if (id == -1)
                e.Close();  // the close box
            else
                click(&e, id);
        });
        click(dialog, ID_FILTER_ADD);
    }
    EXPECT_EQ(dialog->elementCount, 0);
    EXPECT_TRUE(rows().empty());
    // Both the cancelled and the closed dialog are gone once Add returns.
    EXPECT_EQ(modalElementDialog(), nullptr);
}

TEST_F(FilterDialogTest, ARefusedNumberKeepsTheElementDialogOpen) {
    MessageRecorder messages;
    uint32_t maskAfterRefusal = 0;
    whenElementDialogShown([&](FilterElement& e) {
        // The mask "0x800" is valid but the value "7ff" lacks the prefix a hex number needs, so
        // the first OK is refused with one box, the dialog stays modal and no field reaches the
        // element: the mask is still the default.
        field(&e, ID_ELEMENT_MASK)->SetValue("0x800");
        field(&e, ID_ELEMENT_VALUE)->SetValue("7ff");
        click(&e, wxID_OK);
        EXPECT_TRUE(e.IsModal());
        maskAfterRefusal = e.mask;  // nothing transferred yet
        field(&e, ID_ELEMENT_VALUE)->SetValue("0x800");
        // With the value fixed the second OK goes through, and only one box was shown in all.
        click(&e, wxID_OK);
    });
    click(dialog, ID_FILTER_ADD);

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Invalid numeric value");
    EXPECT_EQ(messages.shown[0].caption, "Validation conflict");
    EXPECT_EQ(messages.shown[0].style, wxOK | wxICON_EXCLAMATION);
    EXPECT_NE(messages.shown[0].parent, nullptr);
    EXPECT_EQ(maskAfterRefusal, 0x7FFu);
    EXPECT_EQ(rows(), (std::vector<std::string>{"A CANID & 0x0800 == 0x0800"}));
}

TEST_F(FilterDialogTest, DeleteRemovesTheSelectedRowAndRenumbers) {
    add("0x7ff", "0x100");
    // A description replaces the mask label in the list, as the row "A second" shows after the
    // deletion below.
    add("0x7ff", "0x200", "second");
    add("0x7ff", "0x300");

    click(dialog, ID_FILTER_DELETE);  // nothing selected: nothing happens
    EXPECT_EQ(dialog->elementCount, 3);

    select(0);
    click(dialog, ID_FILTER_DELETE);
    EXPECT_EQ(rows(), (std::vector<std::string>{"A second", "B CANID & 0x07ff == 0x0300"}));
    // The slot freed at the end of the array is reset to null.
    EXPECT_EQ(dialog->elements[2], nullptr);

    select(1);
    click(dialog, ID_FILTER_DELETE);
    select(0);
    click(dialog, ID_FILTER_DELETE);
    EXPECT_TRUE(rows().empty());
    click(dialog, ID_FILTER_DELETE);  // empty list
    EXPECT_EQ(dialog->elementCount, 0);
}

TEST_F(FilterDialogTest, TheTwentyFirstAddIsRefusedWithoutADialog) {
    // Values are typed in decimal: the twentieth, 19, is 0x13 and lands in row T, the twentieth
    // letter.
    for (int i = 0; i < 20; ++i) add(nullptr, std::to_string(i).c_str());
    ASSERT_EQ(dialog->elementCount, 20);
    EXPECT_EQ(rows().back(), "T CANID & 0x07ff == 0x0013");

    MessageRecorder messages;
    // Should an element dialog appear anyway, it is cancelled and the test fails.
    bool dialogShown = false;
    // Queued so that, should Add open a modal dialog anyway, its event loop runs this and cancels
    // it instead of hanging the test.
    wxTheApp->CallAfter([&] {
        if (FilterElement* e = modalElementDialog()) {
            dialogShown = true;
            e->EndModal(wxID_CANCEL);
        }
    });
    click(dialog, ID_FILTER_ADD);
    // With no dialog shown nothing else runs the queued call; processing it here keeps it from
    // firing in a later test.
    wxTheApp->ProcessPendingEvents();

    EXPECT_FALSE(dialogShown);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Already at maximum number of filter expressions supported");
    EXPECT_EQ(messages.shown[0].caption, "Message");
    EXPECT_EQ(messages.shown[0].style, wxOK | wxCENTRE);
    // Unlike the validator's box this one has no parent and is centred.
    EXPECT_EQ(messages.shown[0].parent, nullptr);
    EXPECT_EQ(dialog->elementCount, 20);
}

TEST_F(FilterDialogTest, ApplyOkAndCancelChangeTheFilterInForce) {
    add("0x7ff", "0x100");
    add("0x7ff", "0x200");
    dialog->Show();
    MessageRecorder messages;

    // Lower-case letters name elements too; A is 0x100 and B is 0x200, so 0x300 matches neither.
    expression("A | b");
    click(dialog, wxID_APPLY);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(passing({0x100, 0x200, 0x300}), (std::vector<uint32_t>{0x100, 0x200}));

    expression("!B");
    // OK applies "!B" and hides the dialog: 0x100 and 0x300 now pass.
    click(dialog, wxID_OK);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(passing({0x100, 0x200, 0x300}), (std::vector<uint32_t>{0x100, 0x300}));

    // Cancel keeps the filter in force and what was typed.
    dialog->Show();
    expression("A");
    click(dialog, wxID_CANCEL);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(passing({0x100, 0x200, 0x300}), (std::vector<uint32_t>{0x100, 0x300}));
    EXPECT_EQ(dialog->expressionText->GetValue(), "A");

    // Blank text is the filter that passes everything: a filter, not none.
    expression("  ");
    // 0x555 matches no element yet passes, since blank text yields a filter that lets everything
    // through.
    click(dialog, wxID_APPLY);
    ASSERT_NE(dialog->activeFilter(), nullptr);
    EXPECT_EQ(passing({0x100, 0x555}), (std::vector<uint32_t>{0x100, 0x555}));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FilterDialogTest, AFailedParseLeavesNoFilterInForceAndTheDialogOpen) {
    add("0x7ff", "0x100");
    dialog->Show();
    expression("A");
    click(dialog, wxID_APPLY);
    ASSERT_NE(dialog->activeFilter(), nullptr);

    MessageRecorder messages;
    struct Row {
        int button;
        const char* text;
        const char* error;
    };
    for (const Row& r :
         std::vector<Row>{{wxID_OK, "A&&", "Error parsing filter string at: &"},
                          {wxID_APPLY, "B", "Undefined filter element (B) in string"},
                          {wxID_OK, "(A", "Error parsing filter string: Unbalanced parenthesis"}}) {
        // Each row starts with "A" applied, so a filter is in force when the bad text is tried.
        expression("A");
        click(dialog, wxID_APPLY);
        expression(r.text);
        // Cleared before the click so only the box from this parse is counted.
        messages.shown.clear();
        // A failed parse leaves the dialog shown whether the button was OK or Apply; "A&&" is
        // reported at the text after the first "&", here "&".
        click(dialog, r.button);
        EXPECT_TRUE(dialog->IsShown()) << r.text;
        EXPECT_EQ(dialog->activeFilter(), nullptr) << r.text;  // every frame is stored
        ASSERT_EQ(messages.shown.size(), 1u) << r.text;
        EXPECT_EQ(messages.shown[0].text, r.error);
        EXPECT_EQ(messages.shown[0].caption, "Message");
        EXPECT_EQ(messages.shown[0].style, wxOK | wxCENTRE);
        EXPECT_EQ(messages.shown[0].parent, nullptr);
    }
}

// The expression is not parsed again when elements go: its letters name
// whatever now holds their positions.
TEST_F(FilterDialogTest, DeletingElementsChangesWhatTheFilterInForceSelects) {
    add("0x7ff", "0x100");
    add("0x7ff", "0x200");
    add("0x7ff", "0x300");
    expression("B");
    click(dialog, wxID_APPLY);
    const auto before = dialog->activeFilter();
    EXPECT_EQ(passing({0x100, 0x200, 0x300}), (std::vector<uint32_t>{0x200}));

    // Position B held 0x200; once row 0 goes it holds the former C, 0x300, and after the second
    // deletion only one element is left, so B matches nothing.
    select(0);
    click(dialog, ID_FILTER_DELETE);
    EXPECT_EQ(passing({0x100, 0x200, 0x300}), (std::vector<uint32_t>{0x300}));
    select(0);
    click(dialog, ID_FILTER_DELETE);
    EXPECT_TRUE(passing({0x100, 0x200, 0x300}).empty());

    // A reader that took its filter before the deletions still has it whole.
    CanFrame f;
    f.id = 0x200;
    // The object taken before the deletions still lets 0x200 through.
    EXPECT_TRUE(before->match(f));
}

TEST(FilterElementDialog, HasItsControlsAndLabelsItself) {
    FilterElement e(nullptr, ID_ELEMENT_DIALOG, "Dialog", wxDefaultPosition, wxSize(400, 300));
    EXPECT_EQ(e.GetName(), "dialog");
    EXPECT_EQ(e.mask, 0x7FFu);
    EXPECT_EQ(e.value, 0u);
    EXPECT_EQ(e.descriptionText->GetToolTipText(), "Description of filter (optional).");
    EXPECT_EQ(e.typeChoice->GetName(), "comboBox");
    EXPECT_EQ(e.typeChoice->GetValue(), "CAN Message ID");
    EXPECT_EQ(e.typeChoice->GetCount(), 1u);
    EXPECT_EQ(e.typeChoice->GetSelection(), 0);
    EXPECT_EQ(e.typeChoice->GetToolTipText(), "Type of filter element");
    wxWindow* panel = wxWindow::FindWindowById(ID_ELEMENT_PANEL, &e);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(field(&e, ID_ELEMENT_MASK)->GetParent(), panel);
    EXPECT_EQ(field(&e, ID_ELEMENT_MASK)->GetToolTipText(), "Message ID bits of interest");
    EXPECT_EQ(field(&e, ID_ELEMENT_VALUE)->GetToolTipText(), "Required value for selected bits");
    EXPECT_TRUE(field(&e, ID_ELEMENT_VALUE)->HasFlag(wxTE_RIGHT));

    struct Row {
        const char* description;
        uint32_t mask, value;
        const char* label;
    };
    // A blank or whitespace-only description falls back to the mask label, and trailing blanks of
    // a description are dropped while leading ones stay; the label uses four hex digits when mask
    // and value both fit in 16 bits (0xFFFF) and eight for both otherwise (mask 0x1FFFFFFF or
    // value 0x10000).
    for (const Row& r : std::vector<Row>{
             {"", 0x7FF, 0, "CANID & 0x07ff == 0x0000"},
             {" \t ", 0x7FF, 0x123, "CANID & 0x07ff == 0x0123"},
             {"  heartbeat  ", 0x7FF, 0, "  heartbeat"},
             {"", 0x1FFFFFFF, 0x100, "CANID & 0x1fffffff == 0x00000100"},
             {"", 0xFFFF, 0, "CANID & 0xffff == 0x0000"},
             {"", 0x7FF, 0x10000, "CANID & 0x000007ff == 0x00010000"},
         }) {
        e.descriptionText->SetValue(r.description);
        e.mask = r.mask;
        e.value = r.value;
        EXPECT_EQ(e.getLabel().utf8_string(), r.label);
    }

    CanFrame f;
    f.id = 0x20000123;
    e.mask = 0x7FF;
    e.value = 0x123;
    // 0x20000123 masked with 0x7FF is 0x123, equal to the value; with mask 0x200007FF the masked
    // identifier keeps bit 29 and no longer equals 0x123.
    EXPECT_TRUE(e.match(&f));
    e.mask = 0x200007FF;
    EXPECT_FALSE(e.match(&f));
}

TEST(HexValidatorTest, AcceptsAndRefusesAsTheElementDialogNeeds) {
    FilterElement e(nullptr, ID_ELEMENT_DIALOG, "Dialog");
    wxTextCtrl* mask = field(&e, ID_ELEMENT_MASK);
    auto* validator = dynamic_cast<HexValidator*>(mask->GetValidator());
    ASSERT_NE(validator, nullptr);
    MessageRecorder messages;

    struct Row {
        const char* text;
        bool valid;
        uint32_t value;
    };
    // By the rows: 0x or 0X is hex, a leading 0 is octal (0777 is 511, 0x1FF), otherwise decimal;
    // a leading blank is accepted and a trailing one refused, "7ff" and empty text are refused,
    // and -1 is accepted as 0xFFFFFFFF while "0x80000000" and "0xFFFFFFFF" are refused.
    for (const Row& r : std::vector<Row>{
             {"0x7ff", true, 0x7FF},
             {"0X7FF", true, 0x7FF},
             {"2047", true, 0x7FF},
             {" 0x7ff", true, 0x7FF},
             {"0777", true, 0x1FF},
             {"-1", true, 0xFFFFFFFF},
             {"7ff", false, 0},
             {"0x7ff ", false, 0},
             {"0x80000000", false, 0},
             {"0xFFFFFFFF", false, 0},
             {"", false, 0},
         }) {
        messages.shown.clear();
        mask->SetValue(r.text);
        // Preset so the check below shows whether the transfer wrote: a refused text leaves
        // 0xABCD, though TransferFromWindow still returns true.
        e.mask = 0xABCD;
        EXPECT_EQ(validator->Validate(&e), r.valid) << "'" << r.text << "'";
        EXPECT_EQ(messages.shown.size(), r.valid ? 0u : 1u) << "'" << r.text << "'";
        if (!r.valid) {
            EXPECT_EQ(messages.shown[0].text, "Invalid numeric value");
        }
        EXPECT_TRUE(validator->TransferFromWindow());
        EXPECT_EQ(e.mask, r.valid ? r.value : 0xABCDu) << "'" << r.text << "'";
    }

    // Without a parent nothing is shown; to the window it writes eight digits.
    messages.shown.clear();
    mask->SetValue("junk");
    // With a null parent a refused text is reported only through the false result.
    EXPECT_FALSE(validator->parseValue(nullptr, nullptr));
    EXPECT_TRUE(messages.shown.empty());
    e.mask = 0xFFFFFFFF;
    // TransferToWindow writes the mask as eight lower-case hex digits with the prefix.
    EXPECT_TRUE(validator->TransferToWindow());
    EXPECT_EQ(mask->GetValue(), "0xffffffff");
}

}  // namespace
