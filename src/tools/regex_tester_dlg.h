#pragma once
// The regular-expression tester: a modal dialog with a text source (a head or
// body of the selected session, or a text of one's own), the pattern and a
// replacement, a result line that says live whether the pattern finds
// anything, and the text with every match replaced (tools/core/regex_tester.h).
// OK hands the pattern back as typed.
#include <wx/dialog.h>

#include <functional>
#include <string>

#include "tools/byte_text.h"
#include "tools/core/regex_tester.h"
#include "widgets/themed_dialog.h"

class wxStaticText;
class wxTextCtrl;

namespace velmora::ui {

class CMyComboBox;
class CSyntaxEditControl;
class CThemedButton;

// The session the tester's session sources read: the main window's selected
// transaction, null for none or a connection row.
using SelectedTransactionLookup = std::function<const session::HttpTransaction*()>;

class CRegexTesterDlg : public CThemedDialog<wxDialog> {
public:
    static constexpr int kTemplateId = 172;
    static constexpr int kSourceId = 1106;
    static constexpr int kPatternId = 1107;
    static constexpr int kReplacementId = 1109;
    static constexpr int kTextViewId = 1079;
    static constexpr int kResultViewId = 1080;
    static constexpr int kResultLineId = 1131;

    CRegexTesterDlg(wxWindow* parent, SelectedTransactionLookup selected, RegexTextSource source,
                    std::string_view pattern);

    // The members OK stores (the opener reads them after OK).
    const std::string& Pattern() const { return pattern_; }
    const std::string& Replacement() const { return replacement_; }
    RegexTextSource Source() const { return source_; }

    // Shows the selected source's text and evaluates again.
    void OnSourceChanged();
    // Searches and replaces with the current pattern, replacement and text.
    void Evaluate();
    // OK stores the controls into the members; both end the dialog (its modal
    // loop, or only its return code when it runs without one).
    void Finish(int code);

    void OnThemeChanged() override;

    CMyComboBox* SourceList() const { return sourceList_; }
    wxTextCtrl* PatternBox() const { return pattern_box_.Box(); }
    wxTextCtrl* ReplacementBox() const { return replacement_box_.Box(); }
    CSyntaxEditControl* TextView() const { return textView_; }
    CSyntaxEditControl* ResultView() const { return resultView_; }
    wxStaticText* ResultLine() const { return resultLine_; }
    bool Found() const { return found_; }

private:
    RegexTextSource SelectedSource() const;
    std::string SourceText() const;
    void ShowResultLine(RegexSearchLine line);

    SelectedTransactionLookup selected_;
    RegexTextSource source_;
    std::string pattern_;
    std::string replacement_;
    bool found_ = false;
    RegexSearchLine line_ = RegexSearchLine::Empty;
    RegexTesterResult result_;  // its replaced text's room serves the next evaluation

    CMyComboBox* sourceList_ = nullptr;
    ByteTextBox pattern_box_;
    ByteTextBox replacement_box_;
    CSyntaxEditControl* textView_ = nullptr;
    CSyntaxEditControl* resultView_ = nullptr;
    wxStaticText* resultLine_ = nullptr;
    CThemedButton* ok_ = nullptr;
    CThemedButton* cancel_ = nullptr;
};

}  // namespace velmora::ui
