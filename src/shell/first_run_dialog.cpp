/*
 * Builds the fonts, four themed buttons and icons once, then draws each page from the flow's
 * current step. Every click or key becomes a FirstRunCommand passed to flow_.Run, which either
 * ends the dialog or leads to the page being rebuilt for the new step. Painting asks the core
 * planner for a plan whose texts are measured in the same DC that draws them. The presenter runs
 * the dialog modally for its one request and hands every other request to the toolkit's presenter.
 */
#include "shell/first_run_dialog.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/settings.h>

#include "shell/rgba_bitmap.h"
#include "widgets/mem_dc.h"
#include "widgets/paint_helpers.h"
#include "widgets/themed_button.h"
#include "widgets/toolkit_modal.h"
#include "widgets/wrapped_text.h"
#include "widgets/wx_color.h"

namespace velmora::ui {

namespace {

constexpr int kTileCorner = 10;
constexpr float kIconStrokeWidth = 1.8f;
constexpr float kPadlockStrokeWidth = 1.5f;

// Gives an invalid bitmap when LoadSvgIcon yields no image; IsOk checks in planning and painting
// then leave that icon out.
wxBitmap RenderIcon(const char* name, COLORREF colour, float strokeWidth, int size, const ResourceLookup& resources) {
    SvgIconStyle style;
    style.colour = colour;
    style.strokeWidth = strokeWidth;
    style.opacity = 1.0f;
    style.size = size;
    const std::optional<RgbaImage> image = LoadSvgIcon(name, style, resources);
    return image ? ToWxBitmap(*image) : wxBitmap();
}

wxRect ToWxRect(const ViewRect& r) { return wxRect(r.x, r.y, r.width, r.height); }

}  // namespace

// Order matters here: fonts exist before the buttons ask Font(), which uses fonts_.at and throws
// for a missing entry; the buttons exist before BuildPage uses them. The dragger reacts only where
// IsInFirstRunDragBand accepts the offset's y.
CFirstRunDlg::CFirstRunDlg(FirstRunFlow::Actions actions, const ResourceLookup& resources)
    : flow_(std::move(actions)),
      resources_(resources),
      dragger_(*this, [](wxPoint offset) { return IsInFirstRunDragBand(offset.y); }) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(kFirstRunWidth, kFirstRunHeight),
           wxBORDER_NONE | wxDIALOG_NO_PARENT | wxFRAME_SHAPED);
    CreateFonts();
    // The primary button starts with an empty caption; BuildPage sets it from the page.
    for (const int id : {kFirstRunPrimaryId, kFirstRunBackId, kFirstRunCloseId, kFirstRunLaterId}) {
        const char* caption = id == kFirstRunBackId    ? kFirstRunBackCaption
                              : id == kFirstRunCloseId ? kFirstRunCloseCaption
                              : id == kFirstRunLaterId ? kFirstRunLaterCaption
                                                       : "";
        auto* button = new CThemedButton(this, id, wxString::FromUTF8(caption));
        button->SetPalette(FirstRunButtonPalette(id));
        button->SetBackgroundColour(ToWxColour(FirstRunButtonBackground(id)));
        button->SetFont(Font(IsFirstRunButtonBold(id) ? FirstRunFont::Button : FirstRunFont::Body));
        // Any id not matched earlier, which here is only kFirstRunLaterId, runs Later.
        button->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) {
            switch (id) {
            case kFirstRunPrimaryId: RunCommand(FirstRunCommand::Primary); break;
            case kFirstRunBackId: RunCommand(FirstRunCommand::Back); break;
            case kFirstRunCloseId: RunCommand(FirstRunCommand::Close); break;
            default: RunCommand(FirstRunCommand::Later); break;
            }
        });
        (id == kFirstRunPrimaryId ? primary_ : id == kFirstRunBackId ? back_ : id == kFirstRunCloseId ? close_ : later_) =
            button;
    }
    dragger_.Attach(this);
    Bind(wxEVT_PAINT, &CFirstRunDlg::OnPaint, this);
    Bind(wxEVT_SIZE, &CFirstRunDlg::OnSize, this);
    Bind(wxEVT_CHAR_HOOK, &CFirstRunDlg::OnCharHook, this);
    // It comes up in front with the keys, also over the main window the
    // user was looking at.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        if (event.IsShown()) {
            Raise();
            FocusPrimary();
        }
        event.Skip();
    });
    // The shape uses the size given to Create; the icons are rendered before BuildPage's Refresh
    // asks for a paint.
    ApplyShape();
    OnThemeChanged();
    BuildPage();
    CentreOnScreen();
}

CFirstRunDlg::~CFirstRunDlg() = default;

void CFirstRunDlg::CreateFonts() {
    // The desktop's own sans face at the page's pixel heights and weights.
    const wxString face = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFaceName();
    for (const FirstRunFont font : {FirstRunFont::StepLabel, FirstRunFont::Title, FirstRunFont::Intro,
                                    FirstRunFont::Heading, FirstRunFont::Body, FirstRunFont::Button}) {
        const FirstRunFontSpec spec = FirstRunFontSpecFor(font);
        wxFont made(wxFontInfo(wxSize(0, spec.pixelHeight)).FaceName(face).Family(wxFONTFAMILY_SWISS));
        made.SetNumericWeight(spec.weight);
        fonts_[font] = made;
    }
}

void CFirstRunDlg::RenderIcons() {
    for (const FirstRunIcon icon : {FirstRunIcon::Globe, FirstRunIcon::Search, FirstRunIcon::ShieldCheck}) {
        // The slot index is the enum's value; the array has room for exactly the three icons of
        // this loop.
        wxBitmap& slot = icons_[static_cast<size_t>(icon)];
        slot = wxBitmap();
        slot = RenderIcon(FirstRunIconName(icon), first_run_color::kAccent, kIconStrokeWidth, kFirstRunIconSize,
                          resources_);
    }
    padlock_ = wxBitmap();
    padlock_ = RenderIcon(kFirstRunPadlockName, first_run_color::kNote, kPadlockStrokeWidth, kFirstRunPadlockSize,
                          resources_);
}

void CFirstRunDlg::OnThemeChanged() {
    UpdateThemeColors();
    RenderIcons();
    Refresh();
}

CThemedButton* CFirstRunDlg::Button(int id) const {
    switch (id) {
    case kFirstRunPrimaryId: return primary_;
    case kFirstRunBackId: return back_;
    case kFirstRunCloseId: return close_;
    case kFirstRunLaterId: return later_;
    default: return nullptr;
    }
}

// Close is shown on every page, while Back and Later follow the page; focus goes back to the
// primary button on each page.
void CFirstRunDlg::BuildPage() {
    const FirstRunPage page = FirstRunPageFor(flow_.Step());
    primary_->SetLabel(wxString::FromUTF8(page.primaryCaption));
    back_->Show(page.backShown);
    close_->Show();
    later_->Show(page.laterShown);
    LayOutButtons();
    FocusPrimary();
    Refresh();
}

void CFirstRunDlg::LayOutButtons() {
    const wxSize client = GetClientSize();
    const FirstRunButtonLayout layout = LayOutFirstRunButtons(client.x, client.y, flow_.Step());
    primary_->SetSize(ToWxRect(layout.primary));
    close_->SetSize(ToWxRect(layout.close));
    // An empty rectangle in the layout leaves that button's size as it was.
    if (!layout.back.IsEmpty()) back_->SetSize(ToWxRect(layout.back));
    if (!layout.later.IsEmpty()) later_->SetSize(ToWxRect(layout.later));
}

void CFirstRunDlg::FocusPrimary() {
    SetDefaultItem(primary_);
    primary_->SetFocus();
    primary_->Refresh();
}

// Open means the flow stays on a page, so the page is rebuilt for its possibly changed step; any
// other end closes the dialog.
void CFirstRunDlg::RunCommand(FirstRunCommand command) {
    const FirstRunEnd end = flow_.Run(command);
    if (end != FirstRunEnd::Open) {
        EndWith(end);
        return;
    }
    BuildPage();
}

// Only Ok gives wxID_OK, and every other end cancels. Without a modal loop the code is stored and
// the dialog hidden, so the caller reads it from GetReturnCode.
void CFirstRunDlg::EndWith(FirstRunEnd end) {
    const int code = end == FirstRunEnd::Ok ? wxID_OK : wxID_CANCEL;
    if (IsModal()) {
        EndModal(code);
    } else {
        SetReturnCode(code);
        Hide();
    }
}

// Return and keypad Enter both count as Enter. Default lets the key go on to normal handling,
// while Nothing swallows it.
void CFirstRunDlg::OnCharHook(wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    const FirstRunKey key = code == WXK_RETURN || code == WXK_NUMPAD_ENTER ? FirstRunKey::Enter
                            : code == WXK_ESCAPE                          ? FirstRunKey::Escape
                                                                          : FirstRunKey::Other;
    switch (FirstRunKeyEffectFor(key, event.ControlDown(), event.AltDown(), event.ShiftDown())) {
    case FirstRunKeyEffect::Default: event.Skip(); break;
    case FirstRunKeyEffect::Nothing: break;
    case FirstRunKeyEffect::Primary: RunCommand(FirstRunCommand::Primary); break;
    case FirstRunKeyEffect::Cancel: RunCommand(FirstRunCommand::Close); break;
    }
}

void CFirstRunDlg::OnSize(wxSizeEvent& event) {
    LayOutButtons();
    Refresh();
    event.Skip();
}

void CFirstRunDlg::ApplyShape() {
    // A rounded rectangle one pixel larger than the window; without the X
    // shape extension the corners stay square.
    const wxSize size = GetSize();
    wxGraphicsPath path = wxGraphicsRenderer::GetDefaultRenderer()->CreatePath();
    path.AddRoundedRectangle(0, 0, size.x + 1, size.y + 1, kFirstRunCornerEllipse / 2.0);
    SetShape(path);
}

// A 1x1 memory DC gives text measurement outside a paint event, so the plan can be asked for at
// any time.
FirstRunPaintPlan CFirstRunDlg::PaintPlan() {
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    return PlanWith(dc);
}

// The presence flags tell the planner which icons rendered; measure sets the font on the DC before
// wrapping, so sizes match what PaintTo draws with the same font.
FirstRunPaintPlan CFirstRunDlg::PlanWith(wxDC& dc) {
    FirstRunIconsPresent present;
    present.globe = IconBitmap(FirstRunIcon::Globe).IsOk();
    present.search = IconBitmap(FirstRunIcon::Search).IsOk();
    present.shield = IconBitmap(FirstRunIcon::ShieldCheck).IsOk();
    const auto measure = [&](const std::string& text, FirstRunFont font, int maxWidth) {
        dc.SetFont(Font(font));
        const wxSize size = WrapText(dc, wxString::FromUTF8(text), maxWidth).size;
        return FirstRunTextSize{size.x, size.y};
    };
    return PlanFirstRunPage(FirstRunPageFor(flow_.Step()), flow_.Step(), flow_.ErrorText(), GetClientSize().x, present,
                            measure);
}

void CFirstRunDlg::OnPaint(wxPaintEvent&) {
    CMemDCQel dc(this);
    PaintTo(dc.GetDC());
}

// Layers go from back to front: client fill, header, footer, the footer's top line, the outer
// frame and the step bars, then the plan's shapes, and texts last.
void CFirstRunDlg::PaintTo(wxDC& dc) {
    using namespace first_run_color;
    const wxSize client = GetClientSize();
    const int w = client.x;
    const int h = client.y;
    FillSolidRect(dc, wxRect(0, 0, w, h), kClient);
    FillSolidRect(dc, wxRect(0, 0, w, kFirstRunHeaderHeight), kHeader);
    FillSolidRect(dc, wxRect(0, h - kFirstRunFooterHeight, w, kFirstRunFooterHeight), kFooter);
    FillSolidRect(dc, wxRect(0, h - kFirstRunFooterHeight, w, 1), kLine);
    DrawFrameRect(dc, wxRect(0, 0, w, h), kLine);
    for (int i = 0; i < kFirstRunStepCount; ++i)
        FillSolidRect(dc, ToWxRect(FirstRunStepBarRect(i, w)), FirstRunStepBarColor(i, flow_.Step()));

    // Planning with the painting DC keeps measured text sizes equal to drawn ones.
    const FirstRunPaintPlan plan = PlanWith(dc);
    for (const FirstRunTile& tile : plan.tiles) {
        dc.SetBrush(wxBrush(ToWxColour(kTileFill)));
        dc.SetPen(wxPen(ToWxColour(kTileFrame), 1));
        dc.DrawRoundedRectangle(ToWxRect(tile.rect), kTileCorner);
        const wxBitmap& icon = IconBitmap(tile.icon);
        if (icon.IsOk()) dc.DrawBitmap(icon, tile.iconRect.x, tile.iconRect.y, true);
    }
    for (const ViewRect& bullet : plan.bullets) FillSolidRect(dc, ToWxRect(bullet), kAccent);
    for (const ViewRect& line : plan.lines) FillSolidRect(dc, ToWxRect(line), kLine);
    if (plan.padlock && padlock_.IsOk()) dc.DrawBitmap(padlock_, plan.padlock->x, plan.padlock->y, true);
    if (plan.errorBox) FillFramedRect(dc, ToWxRect(*plan.errorBox), kErrorFill, kErrorFrame);

    // Text is drawn with a transparent background so it does not paint over the tiles and fills
    // beneath it.
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    for (const FirstRunText& text : plan.texts) {
        dc.SetFont(Font(text.font));
        dc.SetTextForeground(ToWxColour(text.color));
        const wxRect rect = ToWxRect(text.rect);
        const wxString content = wxString::FromUTF8(text.text);
        if (text.singleLine) {
            wxDCClipper clip(dc, rect);
            // A single line is clipped to its rectangle and centred vertically: for a rect height
            // of 30 and a char height of 16, it is drawn at rect.y + 7.
            dc.DrawText(content, rect.x, rect.y + (rect.height - dc.GetCharHeight()) / 2);
        } else {
            DrawWrappedText(dc, WrapText(dc, content, rect.width), rect);
        }
    }
}

ModalAnswer FirstRunDialogPresenter::Present(const ModalRequest& request) {
    // Only a Dialog request whose text is kFirstRunDialog is shown here.
    if (request.kind != ModalKind::Dialog || request.text != kFirstRunDialog)
        return ToolkitModalPresenter().Present(request);
    wxWindow* shown = nullptr;
    // shown is captured by reference and set to the dialog right after construction, so install
    // receives the dialog as owner when the flow calls it during ShowModal.
    CFirstRunDlg dialog({captureOn_, [this, &shown] { return install_(shown); }});
    shown = &dialog;
    // IDOK only when the modal loop ended with wxID_OK; anything else is IDCANCEL.
    return {dialog.ShowModal() == wxID_OK ? IDOK : IDCANCEL, {}, {}};
}

}  // namespace velmora::ui
