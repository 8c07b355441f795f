/*
 * Builds the regular-expression tester and keeps its result live. The constructor lays out the
 * source list, the pattern and replacement boxes, the result line and two placeholder windows. It
 * then makes the text and result views in place of those placeholders and ties every edit to
 * Evaluate. OnSourceChanged loads the chosen source into the text view, or clears the view for an
 * editable source, and evaluates again. Evaluate runs EvaluateRegexTester into result_, then shows
 * the result line and the replaced text. pattern_, replacement_ and source_ hold the opening
 * values and change only when Finish gets OK.
 */
#include "tools/regex_tester_dlg.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>

#include "views/scintilla_ctrl.h"
#include "views/syntax_edit_control.h"
#include "widgets/themed_button.h"
#include "widgets/themed_combo_box.h"
#include "widgets/wx_color.h"

namespace velmora::ui {

CRegexTesterDlg::CRegexTesterDlg(wxWindow* parent, SelectedTransactionLookup selected, RegexTextSource source,
                                 std::string_view pattern)
    : CThemedDialog<wxDialog>(parent, wxID_ANY, "Regular Expression Tester", wxDefaultPosition, wxDefaultSize,
                              wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      selected_(std::move(selected)),
      source_(source),
      pattern_(pattern) {
    const int gap = FromDIP(8);
    wxArrayString sources;
    // The entries follow RegexTextSourceAt's order, so a source's value is its list index and the
    // selection maps back through RegexTextSourceAt.
    for (int i = 0; i < kRegexTextSourceCount; ++i)
        sources.Add(wxString::FromUTF8(std::string(RegexTextSourceCaption(RegexTextSourceAt(i)))));
    sourceList_ = new CMyComboBox(this, kSourceId, wxString(), wxDefaultPosition, wxDefaultSize, sources,
                                  wxCB_READONLY);
    pattern_box_.Attach(new wxTextCtrl(this, kPatternId, wxEmptyString, wxDefaultPosition,
                                       wxSize(FromDIP(420), -1)));
    replacement_box_.Attach(new wxTextCtrl(this, kReplacementId));
    resultLine_ = new wxStaticText(this, kResultLineId, wxEmptyString);
    ok_ = new CThemedButton(this, wxID_OK, "OK");
    cancel_ = new CThemedButton(this, wxID_CANCEL, "Cancel");

    auto* fields = new wxFlexGridSizer(2, gap / 2, gap);
    fields->AddGrowableCol(1);
    const auto addRow = [&](const char* label, wxWindow* control) {
        fields->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        fields->Add(control, 1, wxEXPAND);
    };
    addRow("Text:", sourceList_);
    addRow("Regular expression:", pattern_box_.Box());
    addRow("Replace with:", replacement_box_.Box());

    // The two views are made in place of their placeholders, each in a slot
    // of its own that then holds it.
    const wxSize viewSize(FromDIP(560), FromDIP(170));
    auto* textSlot = new wxBoxSizer(wxVERTICAL);
    // The placeholder's id, kTextViewId, is what CreateInPlace uses to make the text view in its
    // place.
    textSlot->Add(new wxWindow(this, kTextViewId, wxDefaultPosition, viewSize), 1, wxEXPAND);
    auto* resultSlot = new wxBoxSizer(wxVERTICAL);
    resultSlot->Add(new wxWindow(this, kResultViewId, wxDefaultPosition, viewSize), 1, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok_, 0, wxRIGHT, gap);
    buttons->Add(cancel_);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(fields, 0, wxEXPAND | wxALL, gap);
    sizer->Add(resultLine_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    sizer->Add(textSlot, 1, wxEXPAND | wxLEFT | wxRIGHT, gap);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Result:"), 0, wxALL, gap);
    sizer->Add(resultSlot, 1, wxEXPAND | wxLEFT | wxRIGHT, gap);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, gap);
    // Fitted while only the placeholders exist, so the dialog's first size comes from their
    // viewSize.
    SetSizerAndFit(sizer);

    textView_ = CSyntaxEditControl::CreateInPlace(this, kTextViewId, false);
    resultView_ = CSyntaxEditControl::CreateInPlace(this, kResultViewId, true);
    for (auto [slot, view] : {std::pair{textSlot, textView_}, std::pair{resultSlot, resultView_}}) {
        // If a view fails to be made, its slot stays empty; the rest of the dialog checks each
        // view for null.
        if (view != nullptr) slot->Add(view, 1, wxEXPAND);
    }
    Layout();

    // The boxes are filled before their wxEVT_TEXT handlers are bound; the first evaluation comes
    // from OnSourceChanged at the end.
    pattern_box_.Show(pattern_);
    replacement_box_.Show(replacement_);
    sourceList_->SetSelection(static_cast<int>(source_));

    sourceList_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSourceChanged(); });
    pattern_box_.Box()->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Evaluate(); });
    replacement_box_.Box()->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Evaluate(); });
    if (textView_ != nullptr && textView_->Editor() != nullptr)
        textView_->Editor()->Bind(wxEVT_STC_CHANGE, [this](wxStyledTextEvent& event) {
            // Skip lets the editor's own handling of the change event go on as well.
            event.Skip();
            Evaluate();
        });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(wxID_OK); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(wxID_CANCEL); }, wxID_CANCEL);
    SetEscapeId(wxID_CANCEL);

    // The first load and evaluation run only after every control and binding exists.
    OnSourceChanged();
    OnThemeChanged();
    CentreOnParent();
}

RegexTextSource CRegexTesterDlg::SelectedSource() const { return RegexTextSourceAt(sourceList_->GetSelection()); }

// A session source's text, read anew; otherwise (the custom text, or no
// selected session) the text view's own.
std::string CRegexTesterDlg::SourceText() const {
    // An empty lookup is treated the same as having no selected session.
    const session::HttpTransaction* transaction = selected_ ? selected_() : nullptr;
    // An empty optional means no session text is available for this source, so the text view's own
    // text is used.
    if (std::optional<std::string> text = RegexSourceText(SelectedSource(), transaction)) return std::move(*text);
    return textView_ != nullptr ? textView_->GetText() : std::string();
}

void CRegexTesterDlg::OnSourceChanged() {
    if (textView_ == nullptr) return;
    const RegexTextSource source = SelectedSource();
    CScintillaCtrl* editor = textView_->Editor();
    if (IsRegexSourceEditable(source)) {
        textView_->Clear();
    } else {
        // A session source is read afresh each time the source changes.
        textView_->SetText(SourceText(), session::LexerKind::None, false, true);
    }
    // Only an editable source can be typed into; session text is shown read-only.
    if (editor != nullptr) editor->SetReadOnly(!IsRegexSourceEditable(source));
    Evaluate();
}

void CRegexTesterDlg::Evaluate() {
    if (resultView_ == nullptr) return;
    EvaluateRegexTester(pattern_box_.Read(), replacement_box_.Read(), SourceText(), result_);
    ShowResultLine(result_.line);
    // An empty replaced text clears the view rather than setting it.
    if (result_.replaced.empty()) {
        resultView_->Clear();
    } else {
        resultView_->SetText(result_.replaced, session::LexerKind::None, false, true);
    }
}

void CRegexTesterDlg::ShowResultLine(RegexSearchLine line) {
    line_ = line;
    // found_ is true only for the Found line and false for every other result line.
    found_ = line == RegexSearchLine::Found;
    resultLine_->SetLabel(wxString::FromUTF8(std::string(SearchLineText(line))));
    resultLine_->SetForegroundColour(ToWxColour(SearchLineColor(line)));
    resultLine_->Refresh();
}

void CRegexTesterDlg::Finish(int code) {
    if (code == wxID_OK) {
        pattern_ = pattern_box_.Read();
        replacement_ = replacement_box_.Read();
        source_ = SelectedSource();
    }
    // Without a modal loop, only the return code is set and the dialog stays up.
    if (IsModal()) {
        EndModal(code);
    } else {
        SetReturnCode(code);
    }
}

void CRegexTesterDlg::OnThemeChanged() {
    // A null sourceList_ means the constructor has not made the controls yet, so there is nothing
    // to theme.
    if (sourceList_ == nullptr) return;
    UpdateThemeColors();
    sourceList_->ApplyTheme(GetTheme());
    if (textView_ != nullptr) textView_->ApplyTheme();
    if (resultView_ != nullptr) resultView_->ApplyTheme();
    ApplyThemedButtonTheme(ok_);
    ApplyThemedButtonTheme(cancel_);
    // The result line keeps its own colour over the theme's text colour.
    ShowResultLine(line_);
}

}  // namespace velmora::ui
