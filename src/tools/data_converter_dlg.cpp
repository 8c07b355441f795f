/*
 * Builds the data converter pane's controls and routes its buttons and menus to the converter's
 * operations. BuildControls makes both views in place of placeholder windows, then four buttons,
 * binds the size and button events and lays everything out; Place puts the buttons in a row and
 * splits the remaining height between the two views. A main button runs URL encoding or decoding
 * at once, while its arrow opens a menu whose chosen command OperationOfCommand maps to an
 * operation; Convert then reads the input, clears the output and shows the result.
 */
#include "tools/data_converter_dlg.h"

#include <wx/utils.h>

#include <optional>

#include "views/scintilla_ctrl.h"
#include "views/syntax_edit_control.h"
#include "widgets/popup_menu.h"
#include "widgets/themed_button.h"
#include "widgets/toolkit_modal.h"

namespace velmora::ui {

namespace {

using tools::ConvertOperation;

constexpr int kConverterMargin = 4;
constexpr int kArrowGap = 1;  // between a button and its arrow
constexpr int kArrowWidth = 18;

// Any id outside the eight menu commands gives nothing, so ShowMenu then runs no operation.
std::optional<ConvertOperation> OperationOfCommand(int command) {
    switch (command) {
        case CURLConvertDlg::kEncodeBase64Command:
            return ConvertOperation::EncodeBase64;
        case CURLConvertDlg::kEncodeBase64FileCommand:
            return ConvertOperation::EncodeBase64File;
        case CURLConvertDlg::kEncodeHexCommand:
            return ConvertOperation::EncodeHex;
        case CURLConvertDlg::kEncodeHexFileCommand:
            return ConvertOperation::EncodeHexFile;
        case CURLConvertDlg::kDecodeBase64Command:
            return ConvertOperation::DecodeBase64;
        case CURLConvertDlg::kDecodeBase64FileCommand:
            return ConvertOperation::DecodeBase64File;
        case CURLConvertDlg::kDecodeHexCommand:
            return ConvertOperation::DecodeHex;
        case CURLConvertDlg::kDecodeHexFileCommand:
            return ConvertOperation::DecodeHexFile;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::vector<PopupMenuItem> CURLConvertDlg::EncodeMenu() {
    return {PopupMenuItem::Command(kEncodeBase64Command, "Base64"),
            PopupMenuItem::Command(kEncodeBase64FileCommand, "Base64 file..."),
            PopupMenuItem::Command(kEncodeHexCommand, "Hex"),
            PopupMenuItem::Command(kEncodeHexFileCommand, "Hex file...")};
}

std::vector<PopupMenuItem> CURLConvertDlg::DecodeMenu() {
    return {PopupMenuItem::Command(kDecodeBase64Command, "Base64"),
            PopupMenuItem::Command(kDecodeBase64FileCommand, "Base64 file..."),
            PopupMenuItem::Command(kDecodeHexCommand, "Hex"),
            PopupMenuItem::Command(kDecodeHexFileCommand, "Hex file...")};
}

bool CURLConvertDlg::BuildControls() {
    // The views take the places of their placeholders.
    new wxWindow(this, kInputViewId);
    new wxWindow(this, kOutputViewId);
    input_ = CSyntaxEditControl::CreateInPlace(this, kInputViewId, false);
    output_ = CSyntaxEditControl::CreateInPlace(this, kOutputViewId, true);
    // Without both views the build fails before any button exists, and the null views make Place,
    // OnThemeChanged and Convert return at once.
    if (input_ == nullptr || output_ == nullptr) return false;

    encode_ = new CThemedButton(this, kEncodeButtonId, "Encode URL");
    encodeArrow_ = new CThemedButton(this, kEncodeArrowId, wxString::FromUTF8("\xe2\x96\xbe"));
    decode_ = new CThemedButton(this, kDecodeButtonId, "Decode URL");
    decodeArrow_ = new CThemedButton(this, kDecodeArrowId, wxString::FromUTF8("\xe2\x96\xbe"));
    Bind(wxEVT_SIZE, &CURLConvertDlg::OnSize, this);
    // This range runs from 1008 to 1082, so it also spans the menu command ids and the view ids;
    // OnButton passes any id it does not handle on with Skip.
    Bind(wxEVT_BUTTON, &CURLConvertDlg::OnButton, this, kEncodeButtonId, kDecodeArrowId);
    Place();

    // The window is made when the pane is first shown: what the clipboard
    // holds then is the first input.
    if (CScintillaCtrl* editor = input_->Editor(); editor != nullptr && editor->CanPaste()) editor->Paste();
    OnThemeChanged();
    return true;
}

void CURLConvertDlg::OnThemeChanged() {
    if (input_ == nullptr) return;
    UpdateThemeColors();
    for (CThemedButton* button : {encode_, encodeArrow_, decode_, decodeArrow_})
        ApplyThemedButtonTheme(button);
    input_->ApplyTheme();
    output_->ApplyTheme();
}

void CURLConvertDlg::Place() {
    if (input_ == nullptr) return;
    const wxSize client = GetClientSize();
    int x = kConverterMargin;
    int buttonHeight = 0;
    // With best sizes 80x24 for Encode and 78x24 for Decode: Encode sits at x 4 and its arrow at
    // 85, x moves by 80+1+18+4 to 107 for Decode, whose arrow sits at 186; the row is as tall as
    // the tallest button.
    for (auto [button, arrow] : {std::pair{encode_, encodeArrow_}, std::pair{decode_, decodeArrow_}}) {
        const wxSize best = button->GetBestSize();
        button->SetSize(x, kConverterMargin, best.x, best.y);
        arrow->SetSize(x + best.x + kArrowGap, kConverterMargin, kArrowWidth, best.y);
        x += best.x + kArrowGap + kArrowWidth + kConverterMargin;
        buttonHeight = std::max(buttonHeight, best.y);
    }
    // Below the buttons the input takes the upper half and the output the
    // lower half, each the full width.
    const int top = kConverterMargin + buttonHeight + kConverterMargin;
    // A client shorter than the button row gives the views zero height, never a negative one; an
    // odd rest gives the extra pixel to the output, so 301 splits as 150 and 151.
    const int rest = std::max(0, client.y - top);
    input_->SetSize(0, top, client.x, rest / 2);
    output_->SetSize(0, top + rest / 2, client.x, rest - rest / 2);
}

void CURLConvertDlg::OnSize(wxSizeEvent& event) {
    event.Skip();
    Place();
}

void CURLConvertDlg::OnButton(wxCommandEvent& event) {
    switch (event.GetId()) {
        case kEncodeButtonId:
            Convert(ConvertOperation::EncodeUrl);
            break;
        case kDecodeButtonId:
            Convert(ConvertOperation::DecodeUrl);
            break;
        case kEncodeArrowId:
            ShowMenu(encode_, EncodeMenu());
            break;
        case kDecodeArrowId:
            ShowMenu(decode_, DecodeMenu());
            break;
        default:
            event.Skip();
            break;
    }
}

// The menu opens under the main button's left edge, not under the arrow that was pressed; a
// dismissed menu gives no command.
void CURLConvertDlg::ShowMenu(CThemedButton* button, std::vector<PopupMenuItem> items) {
    const wxRect rect = button->GetRect();
    const std::optional<int> chosen = ShowPopupMenu(this, std::move(items), rect.GetLeft(), rect.GetBottom() + 1);
    if (!chosen) return;
    if (const std::optional<ConvertOperation> operation = OperationOfCommand(*chosen)) Convert(*operation);
}

void CURLConvertDlg::Convert(ConvertOperation operation) {
    if (input_ == nullptr || output_ == nullptr) return;
    const std::string text = input_->GetText();
    // Cleared first so a failed or empty result leaves no earlier output behind.
    output_->Clear();
    // The busy cursor is made only if the operation calls back, and it lasts until Convert returns
    // and the optional is destroyed.
    std::optional<wxBusyCursor> busy;
    const tools::ConvertResult result =
        tools::RunConvertOperation(operation, text, ToolkitModalPresenter(), this, [&busy] { busy.emplace(); });
    if (result.emptyInput) input_->Clear();
    if (!result.output.empty()) output_->SetText(result.output, session::LexerKind::None, false, true);
}

}  // namespace velmora::ui
