#pragma once
// The data converter pane (pane 1024): CURLConvertDlg, an input view over a
// read-only output view and two split buttons that run the converter's
// operations (tools/core/data_converter.h). The pane does not follow the
// sessions grid's selection.
#include <string>
#include <vector>

#include "panes/pane_base_dlg.h"
#include "tools/core/data_converter.h"
#include "widgets/core/popup_menu_seam.h"

namespace velmora::ui {

class CSyntaxEditControl;
class CThemedButton;

class CURLConvertDlg final : public CPaneBaseDlg {
public:
    static constexpr int kTemplateId = 154;
    // Control ids.
    static constexpr int kEncodeButtonId = 1008;
    static constexpr int kDecodeButtonId = 1009;
    static constexpr int kInputViewId = 1079;
    static constexpr int kOutputViewId = 1080;
    static constexpr int kEncodeArrowId = 1081;
    static constexpr int kDecodeArrowId = 1082;
    // Menu commands.
    static constexpr int kEncodeBase64Command = 1010;
    static constexpr int kDecodeBase64Command = 1011;
    static constexpr int kEncodeBase64FileCommand = 1012;
    static constexpr int kDecodeBase64FileCommand = 1013;
    static constexpr int kEncodeHexCommand = 1014;
    static constexpr int kEncodeHexFileCommand = 1015;
    static constexpr int kDecodeHexCommand = 1016;
    static constexpr int kDecodeHexFileCommand = 1017;

    CURLConvertDlg(wxWindow* mainWindow, IPaneApplication* application)
        : CPaneBaseDlg(kTemplateId, mainWindow, application) {}

    std::string GetSettingsSection() const override { return "Settings\\DataConverter"; }
    void OnThemeChanged() override;
    void ShowRecord(const GridRowEntry*, bool) override {}
    void ShowRecords(const std::vector<const GridRowEntry*>&, bool) override {}

    // Runs `operation` on the input view's text and shows its result or its
    // failure message in the output view.
    void Convert(tools::ConvertOperation operation);

    // The encode and decode menus as shown at the split buttons' arrows.
    static std::vector<PopupMenuItem> EncodeMenu();
    static std::vector<PopupMenuItem> DecodeMenu();

    // Null until the window is made.
    CSyntaxEditControl* InputView() const { return input_; }
    CSyntaxEditControl* OutputView() const { return output_; }
    CThemedButton* EncodeButton() const { return encode_; }
    CThemedButton* DecodeButton() const { return decode_; }
    CThemedButton* EncodeArrow() const { return encodeArrow_; }
    CThemedButton* DecodeArrow() const { return decodeArrow_; }

protected:
    bool BuildControls() override;

private:
    void OnSize(wxSizeEvent& event);
    void OnButton(wxCommandEvent& event);
    void ShowMenu(CThemedButton* button, std::vector<PopupMenuItem> items);
    void Place();

    CThemedButton* encode_ = nullptr;
    CThemedButton* encodeArrow_ = nullptr;
    CThemedButton* decode_ = nullptr;
    CThemedButton* decodeArrow_ = nullptr;
    CSyntaxEditControl* input_ = nullptr;
    CSyntaxEditControl* output_ = nullptr;
};

}  // namespace velmora::ui
