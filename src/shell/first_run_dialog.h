#pragma once
// The first-run dialog: a borderless, rounded, dark window of two pages shown
// by the main window's start timer on the program's first run. The first page
// tells what the program captures; the certificate page explains HTTPS
// inspection and installs the root certificate. Its logic, texts, layout and
// colours are in shell/core/first_run.h; here are the window, its painting,
// keys, dragging and four buttons.
#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/font.h>

#include <array>
#include <map>

#include "shell/core/first_run.h"
#include "shell/core/svg_icons.h"
#include "widgets/core/modal_seam.h"
#include "widgets/themed_dialog.h"
#include "widgets/window_dragger.h"

namespace velmora::ui {

class CThemedButton;

class CFirstRunDlg : public CThemedDialog<wxDialog> {
public:
    // `actions` turn capture on and install the certificate; `resources`
    // gives the icons' SVG documents.
    explicit CFirstRunDlg(FirstRunFlow::Actions actions,
                          const ResourceLookup& resources = CompiledResources());
    ~CFirstRunDlg() override;

    // The palette is the dialog's own whatever the theme; the icons are
    // rendered again.
    void OnThemeChanged() override;
    COLORREF GetTextColor() const override { return first_run_color::kTitle; }
    COLORREF GetBackColor() const override { return first_run_color::kClient; }

    // Carries a command out as its button does (an ending command ends the
    // modal loop, or hides a dialog shown without one).
    void RunCommand(FirstRunCommand command);

    const FirstRunFlow& Flow() const { return flow_; }
    CThemedButton* Button(int id) const;
    // What the page paints now, and the bitmap of an icon (invalid when its
    // resource is missing).
    FirstRunPaintPlan PaintPlan();
    const wxBitmap& IconBitmap(FirstRunIcon icon) const { return icons_[static_cast<size_t>(icon)]; }
    const wxFont& Font(FirstRunFont font) const { return fonts_.at(font); }
    // Paints the dialog's face (not its buttons) onto `dc`.
    void PaintTo(wxDC& dc);

private:
    void CreateFonts();
    void RenderIcons();
    void BuildPage();
    void LayOutButtons();
    void FocusPrimary();
    void EndWith(FirstRunEnd end);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void ApplyShape();
    // The plan with texts measured in `dc`.
    FirstRunPaintPlan PlanWith(wxDC& dc);

    FirstRunFlow flow_;
    const ResourceLookup resources_;
    std::map<FirstRunFont, wxFont> fonts_;
    std::array<wxBitmap, 3> icons_;
    wxBitmap padlock_;
    CThemedButton* primary_ = nullptr;
    CThemedButton* back_ = nullptr;
    CThemedButton* close_ = nullptr;
    CThemedButton* later_ = nullptr;
    WindowDragger dragger_;
};

// Shows CFirstRunDlg for a ModalKind::Dialog request named kFirstRunDialog
// and gives IDOK or IDCANCEL as it ended; every other request goes to the
// toolkit's presenter. `install` is handed the dialog, which owns the boxes
// of the installation (they would stay behind it otherwise).
class FirstRunDialogPresenter : public ModalPresenter {
public:
    using Install = std::function<bool(wxWindow* owner)>;
    FirstRunDialogPresenter(std::function<void()> captureOn, Install install)
        : captureOn_(std::move(captureOn)), install_(std::move(install)) {}
    ModalAnswer Present(const ModalRequest& request) override;

private:
    std::function<void()> captureOn_;
    Install install_;
};

}  // namespace velmora::ui
