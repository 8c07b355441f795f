/*
 * Provides RecordingDlg, a pane dialog whose protocol overrides show nothing and instead append
 * what reached them to a shared DialogLog that the tests read back. Construction and destruction
 * bump counters, and the destructor also tells apart dialogs that had a window and whether their
 * parent was still a whole CPaneBase at that moment. The log's failCreate makes CreateDialog fail
 * either before or after the base has made the window, and its wants field decides what
 * WantsRecords answers. BuildControls lays out a text field and three buttons, using the ids
 * declared here for the field and the dialog's own button.
 */
#pragma once
// A pane dialog that records what reaches it, for the pane tests.
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "panes/pane_base_dlg.h"
#include "rules/rule_records.h"
#include "widgets/themed_button.h"

namespace panetest {

using velmora::ui::CPaneBaseDlg;
using velmora::ui::GridRowEntry;

// Ids for the text field and the dialog's own button, kept apart from wxID_OK and wxID_CANCEL,
// which the other two buttons use, so each control can be found by its id.
constexpr int kTextFieldId = 1101;
constexpr int kOtherButtonId = 1102;

// What the tests read back; outlives the dialogs that write into it.
struct DialogLog {
    // None lets creation run normally; BeforeWindow returns false without calling the base, so no
    // window exists; AfterWindow lets the base make the window and then reports failure anyway.
    enum class Failure { None, BeforeWindow, AfterWindow };
    Failure failCreate = Failure::None;
    bool wants = true;  // the answer of WantsRecords

    int constructed = 0;
    int destroyed = 0;
    int creates = 0;
    int themeChanges = 0;
    int windowsDestroyed = 0;          // dialogs that had a window when they died
    int windowsDestroyedInWholeHost = 0;  // ... while their host was still whole
    std::vector<std::string> calls;
    std::vector<const GridRowEntry*> rows;  // of the last call that had rows
    const GridRowEntry* row = nullptr;
    bool outboundArg = false;
};

class RecordingDlg : public CPaneBaseDlg {
public:
    static constexpr int kTemplateId = 9001;
    // log must not be null: it is dereferenced here into the reference member, which every later
    // call and the destructor write through.
    RecordingDlg(wxWindow* mainWindow, DialogLog* log) : CPaneBaseDlg(kTemplateId, mainWindow), log_(*log) {
        ++log_.constructed;
    }
    ~RecordingDlg() override {
        ++log_.destroyed;
        // A dialog that never got a window stops here, so a host that was never shown leaves
        // windowsDestroyed at 0.
        if (!GetHandle()) return;
        ++log_.windowsDestroyed;
        // Once the parent's destruction has gone below CPaneBase, its dynamic type is no longer
        // CPaneBase and the cast yields null, so this counts only deaths while the host was still
        // whole.
        if (dynamic_cast<velmora::ui::CPaneBase*>(GetParent()) != nullptr) ++log_.windowsDestroyedInWholeHost;
    }

    bool CreateDialog(wxWindow* parent) override {
        ++log_.creates;
        // creates is counted before this check, so a refused creation still shows as an attempt.
        if (log_.failCreate == DialogLog::Failure::BeforeWindow) return false;
        const bool made = CPaneBaseDlg::CreateDialog(parent);
        // With AfterWindow the base has made the window, yet false is returned, leaving a window
        // behind a failed creation.
        return made && log_.failCreate == DialogLog::Failure::None;
    }
    void OnThemeChanged() override {
        ++log_.themeChanges;
        // The counter goes up and the base recolouring still runs, so theme tests see real colours
        // change as well.
        UpdateThemeColors();
    }
    std::string GetSettingsSection() const override { return "Settings\\Recording"; }

    // The three row calls go through Note, which logs only the name and flag; the rows or row
    // pointer are kept in their own fields.
    void ShowRecord(const GridRowEntry* row, bool outboundRows) override {
        Note("ShowRecord", outboundRows);
        log_.row = row;
    }
    void ShowRecords(const std::vector<const GridRowEntry*>& rows, bool outboundRows) override {
        Note("ShowRecords", outboundRows);
        log_.rows = rows;
    }
    bool WantsRecords(const std::vector<const GridRowEntry*>& rows, bool outboundRows) override {
        Note("WantsRecords", outboundRows);
        log_.rows = rows;
        // The answer is read from the log on each call, so a test can change it between calls.
        return log_.wants;
    }
    // The index is written into the call string, so a negative index shows as, for example,
    // "EditRule -1".
    void SelectItem(int index) override { log_.calls.push_back("SelectItem " + std::to_string(index)); }
    void Reload() override { log_.calls.push_back("Reload"); }
    void LoadRule(const velmora::rules::UrlRule& rule) override { log_.calls.push_back("LoadRule Url " + rule.Name); }
    void LoadRule(const velmora::rules::HighlightRule& rule) override {
        log_.calls.push_back("LoadRule Highlight " + rule.Name);
    }
    void LoadRule(const velmora::rules::ModifierRule& rule) override {
        log_.calls.push_back("LoadRule Modifier " + rule.Name);
    }
    void LoadRule(const velmora::rules::TcpRedirectRule& rule) override {
        log_.calls.push_back("LoadRule TcpRedirect " + rule.Name);
    }
    void EditRule(int index) override { log_.calls.push_back("EditRule " + std::to_string(index)); }

protected:
    // A field and three buttons: OK (a themed button), Cancel (a native one)
    // and one of the dialog's own.
    bool BuildControls() override {
        // The controls are made with the dialog as parent and SetSizer hands the sizer to the
        // dialog, so the dialog owns all of them.
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxTextCtrl(this, kTextFieldId, "text"), 0, wxEXPAND | wxALL, 4);
        sizer->Add(new velmora::ui::CThemedButton(this, wxID_OK, "OK"), 0, wxALL, 4);
        sizer->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 4);
        sizer->Add(new velmora::ui::CThemedButton(this, kOtherButtonId, "Other"), 0, wxALL, 4);
        SetSizer(sizer);
        return true;
    }

private:
    // rows is not touched here, so it keeps the rows of the last call that had any.
    void Note(const char* what, bool outboundRows) {
        log_.calls.push_back(what);
        log_.outboundArg = outboundRows;
    }

    DialogLog& log_;
};

}  // namespace panetest
