/*
 * A panel that hosts an editor component together with its own pair of toolkit scroll bars, used
 * as a read-only or editable text view with lexer colouring, fold and line-number margins, a
 * context menu and accelerators. CreateWindow builds the bars and the editor, wires the events,
 * then applies the options stored for the window id and the theme. Every component call goes
 * through Send, which does nothing when the component could not be created. SetText handles the
 * lines picked out by LongLineCuts or CutLongLinesForEditing so that GetText and copying still
 * give the full text. The bars are shown or hidden as their ranges change, and RecalcLayout places
 * the bars and the editor.
 */
#include "views/syntax_edit_control.h"

#include <gtk/gtk.h>
#include <wx/accel.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>
#include <wx/settings.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "views/core/scintilla_messages.h"
#include "views/find_text_dlg.h"
#include "views/scintilla_ctrl.h"
#include "widgets/core/main_window_messages.h"
#include "widgets/core/theme.h"

namespace velmora::ui {
using namespace velmora::session;

namespace {

// Both bars share this id, so OnScroll tells them apart by the event object.
constexpr int kScrollBarId = 2;
constexpr int kStyleFontSize = 10;
constexpr const char* kStyleFont = "Courier New";

// Eight bytes hold '#', six hex digits and the terminator. For example, red 255, green 0 and blue
// 16 give "#ff0010".
std::string CssColour(COLORREF colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", ColorRefRed(colour), ColorRefGreen(colour),
                  ColorRefBlue(colour));
    return text;
}

wxUIntPtr AsW(COLORREF colour) { return static_cast<wxUIntPtr>(colour); }
wxIntPtr AsL(COLORREF colour) { return static_cast<wxIntPtr>(colour); }

}  // namespace

CSyntaxEditControl::CSyntaxEditControl(bool readOnly) : readOnly_(readOnly) {}

// Releases the CSS providers that ApplyScrollBarColours keeps a reference to.
CSyntaxEditControl::~CSyntaxEditControl() {
    for (void*& provider : barStyles_) {
        if (provider) g_object_unref(provider);
        provider = nullptr;
    }
}

// When window creation fails the object is deleted directly and null is returned.
CSyntaxEditControl* CSyntaxEditControl::Create(wxWindow* parent, int controlId, bool readOnly) {
    auto* view = new CSyntaxEditControl(readOnly);
    if (!view->CreateWindow(parent, controlId)) {
        delete view;
        return nullptr;
    }
    return view;
}

// Swaps a dialog's placeholder child for the view, keeping the same id and screen rectangle.
// Returns null when the dialog is null, when no child has that id, or when the id finds the dialog
// itself. Turning the margins off also stores those options for this id.
CSyntaxEditControl* CSyntaxEditControl::CreateInPlace(wxWindow* dialog, int placeholderId, bool readOnly) {
    wxWindow* placeholder = dialog ? dialog->FindWindow(placeholderId) : nullptr;
    if (!placeholder || placeholder == dialog) return nullptr;
    const wxRect screen = placeholder->GetScreenRect();
    placeholder->Destroy();
    CSyntaxEditControl* view = Create(dialog, placeholderId, readOnly);
    if (!view) return nullptr;
    view->SetFoldMargin(false);
    view->SetLineNumbers(false);
    // The screen rectangle was read before the placeholder was destroyed, and is converted here to
    // the dialog's client coordinates.
    view->SetSize(wxRect(dialog->ScreenToClient(screen.GetTopLeft()), screen.GetSize()));
    return view;
}

bool CSyntaxEditControl::CreateWindow(wxWindow* parent, int controlId) {
    if (!wxPanel::Create(parent, controlId, wxDefaultPosition, wxDefaultSize,
                         wxTAB_TRAVERSAL | wxCLIP_CHILDREN | wxFULL_REPAINT_ON_RESIZE)) {
        return false;
    }
    SetBackgroundStyle(wxBG_STYLE_PAINT);  // the children cover the whole area

    // The bars start hidden, and UpdateScrollBars shows each one once its range needs it.
    verticalBar_ = new wxScrollBar(this, kScrollBarId, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
    horizontalBar_ = new wxScrollBar(this, kScrollBarId, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
    verticalBar_->Hide();
    horizontalBar_->Hide();

    editor_ = new CScintillaCtrl(this, wxID_ANY);
    if (!editor_->GetHandle()) {  // no component: the view stays empty
        editor_->Destroy();
        editor_ = nullptr;
    }

    Bind(wxEVT_SIZE, &CSyntaxEditControl::OnSize, this);
    Bind(wxEVT_CONTEXT_MENU, &CSyntaxEditControl::OnContextMenu, this);
    // Every scroll event kind from either bar is routed to OnScroll.
    for (const wxEventTypeTag<wxScrollEvent>& type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                                   wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                                   wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED}) {
        Bind(type, &CSyntaxEditControl::OnScroll, this);
    }
    Bind(wxEVT_MENU, &CSyntaxEditControl::OnCommand, this);
    // The accelerators are installed even without a component, and RunCommand then returns at
    // once.
    InstallAccelerators();
    if (!editor_) return true;

    // The component drives these panel-owned bars instead of its own.
    editor_->SetVScrollBar(verticalBar_);
    editor_->SetHScrollBar(horizontalBar_);
    editor_->Bind(wxEVT_STC_MARGINCLICK, &CSyntaxEditControl::OnMarginClick, this);
    editor_->Bind(wxEVT_KEY_DOWN, &CSyntaxEditControl::OnEditorKeyDown, this);
    // The component sets the bars' ranges while it paints (the horizontal
    // extent grows with the longest line drawn) and when it updates.
    editor_->Bind(wxEVT_STC_UPDATEUI, &CSyntaxEditControl::OnUpdateUi, this);
    editor_->Bind(wxEVT_STC_PAINTED, &CSyntaxEditControl::OnUpdateUi, this);

    // Starting with a scroll width of 1 and tracking on lets the horizontal extent grow to the
    // widest line drawn.
    Send(sci::SCI_SETCODEPAGE, sci::SC_CP_UTF8);
    editor_->SetLexer(sci::SCLEX_NULL);
    Send(sci::SCI_SETWRAPVISUALFLAGS, sci::SC_WRAPVISUALFLAG_END);
    Send(sci::SCI_SETSCROLLWIDTH, 1);
    Send(sci::SCI_SETSCROLLWIDTHTRACKING, 1);
    if (!readOnly_) {
        Send(sci::SCI_SETCARETWIDTH, 2);
        Send(sci::SCI_SETCARETSTYLE, sci::SC_CARETSTYLE_LINE);
    }
    // The options are read by window id, so views with different ids keep their own wrap,
    // line-number and fold choices. The setters write them back.
    const int id = GetId();
    SetWrapMode(ReadSyntaxOption(SyntaxOption::WrapMode, id) != 0);
    SetLineNumbers(ReadSyntaxOption(SyntaxOption::LineNumbers, id) != 0);
    SetFoldMargin(ReadSyntaxOption(SyntaxOption::FoldMargin, id) != 0);
    for (const int style : {sci::STYLE_DEFAULT, sci::STYLE_LINENUMBER}) {
        Send(sci::SCI_STYLESETSIZE, static_cast<wxUIntPtr>(style), kStyleFontSize);
        Send(sci::SCI_STYLESETFONT, static_cast<wxUIntPtr>(style), reinterpret_cast<wxIntPtr>(kStyleFont));
    }
    ApplyTheme();
    RecalcLayout();
    // Read-only is applied last, following the constructor's flag.
    Send(sci::SCI_SETREADONLY, readOnly_ ? 1 : 0);
    return true;
}

// Returns 0 when there is no component. Getters such as read-only, wrap mode or text length then
// report 0.
wxIntPtr CSyntaxEditControl::Send(int message, wxUIntPtr wParam, wxIntPtr lParam) const {
    return editor_ ? editor_->SendMsg(message, wParam, lParam) : 0;
}

// ---- theme and styles ----

void CSyntaxEditControl::ApplyTheme() {
    // SCI_STYLECLEARALL resets every style to the default, which is why SetLexer(kind_) runs
    // afterwards to reapply the lexer's colours.
    if (!editor_) return;
    palette_ = SyntaxPaletteFor(GetTheme(), palette_);
    ApplyScrollBarColours();
    Send(sci::SCI_STYLECLEARALL);
    Send(sci::SCI_SETINDENTATIONGUIDES, sci::SC_IV_LOOKBOTH);
    Send(sci::SCI_SETFOLDMARGINCOLOUR, 1, AsL(palette_.back));
    Send(sci::SCI_SETFOLDMARGINHICOLOUR, 1, AsL(palette_.back));
    Send(sci::SCI_SETSELBACK, 1, AsL(palette_.selection));
    Send(sci::SCI_SETCARETFORE, AsW(palette_.text));
    SetLexer(kind_);
    // Clearing the styles gave the line numbers the default font again.
    UpdateLineNumberWidth();
}

// The kind is recorded even without a component, and ApplyTheme reapplies kind_.
void CSyntaxEditControl::SetLexer(LexerKind kind) {
    kind_ = kind;
    if (!editor_) return;
    const LexerChoice choice = LexerChoiceFor(kind);
    editor_->SetLexer(choice.lexerId);
    for (const KeywordSet& set : choice.keywordSets) editor_->SetKeyWords(set.index, set.words);
    ApplyFoldSetup();
    ApplyStyleSetup();
}

// Sets the lexer's fold properties, a symbol margin that shows only fold markers coloured from the
// palette, and a click-sensitive margin whose clicks OnMarginClick turns into fold toggles.
void CSyntaxEditControl::ApplyFoldSetup() {
    for (const LexerProperty& property : FoldProperties()) {
        const std::string name(property.name);
        const std::string value(property.value);
        // Copied to std::string so the component receives NUL-terminated pointers.
        Send(sci::SCI_SETPROPERTY, reinterpret_cast<wxUIntPtr>(name.c_str()), reinterpret_cast<wxIntPtr>(value.c_str()));
    }
    Send(sci::SCI_SETMARGINTYPEN, kFoldMargin, sci::SC_MARGIN_SYMBOL);
    Send(sci::SCI_SETMARGINMASKN, kFoldMargin, static_cast<wxIntPtr>(sci::SC_MASK_FOLDERS));
    for (const FoldMarker& marker : FoldMarkers()) {
        Send(sci::SCI_MARKERDEFINE, static_cast<wxUIntPtr>(marker.number), marker.symbol);
        Send(sci::SCI_MARKERSETFORE, static_cast<wxUIntPtr>(marker.number), AsL(palette_.back));
        Send(sci::SCI_MARKERSETBACK, static_cast<wxUIntPtr>(marker.number), AsL(palette_.foldSymbol));
    }
    Send(sci::SCI_SETFOLDFLAGS, sci::SC_FOLDFLAG_LINEAFTER_CONTRACTED);
    Send(sci::SCI_SETMARGINSENSITIVEN, kFoldMargin, 1);
}

// Every lexer style first gets the base text and back colours. The line-number, indent-guide and
// kind-specific entries then override them, and an entry without a back colour keeps the base
// back.
void CSyntaxEditControl::ApplyStyleSetup() {
    for (int style = 0; style < kLexerStyleCount; ++style) {
        Send(sci::SCI_STYLESETFORE, static_cast<wxUIntPtr>(style), AsL(palette_.text));
        Send(sci::SCI_STYLESETBACK, static_cast<wxUIntPtr>(style), AsL(palette_.back));
    }
    std::vector<StyleColour> styles = {LineNumberStyleColour(palette_.theme), IndentGuideStyleColour()};
    const std::vector<StyleColour> kindStyles = KindStyleColours(kind_, palette_.theme);
    styles.insert(styles.end(), kindStyles.begin(), kindStyles.end());
    for (const StyleColour& style : styles) {
        Send(sci::SCI_STYLESETFORE, static_cast<wxUIntPtr>(style.style), AsL(style.fore));
        if (style.back) Send(sci::SCI_STYLESETBACK, static_cast<wxUIntPtr>(style.style), AsL(*style.back));
    }
}

// Each bar gets its own style provider: trough in the back colour, slider in
// the fold-symbol colour.
void CSyntaxEditControl::ApplyScrollBarColours() {
    const std::string css = "scrollbar, scrollbar trough, scrollbar contents { background-color: " +
                            CssColour(palette_.back) + "; background-image: none; transition: none; border-color: " +
                            CssColour(palette_.back) + "; }\nscrollbar slider { background-color: " +
                            CssColour(palette_.foldSymbol) + "; background-image: none; transition: none; border-color: " +
                            CssColour(palette_.foldSymbol) + "; }\n";
    // A bar without a native handle is skipped.
    wxScrollBar* bars[2] = {verticalBar_, horizontalBar_};
    for (int i = 0; i < 2; ++i) {
        GtkWidget* widget = bars[i] ? bars[i]->GetHandle() : nullptr;
        if (!widget) continue;
        GtkStyleContext* context = gtk_widget_get_style_context(widget);
        // The previous provider is removed and released before the new one is added, so repeated
        // theme changes do not stack providers.
        if (barStyles_[i]) {
            gtk_style_context_remove_provider(context, GTK_STYLE_PROVIDER(barStyles_[i]));
            g_object_unref(barStyles_[i]);
        }
        GtkCssProvider* provider = gtk_css_provider_new();
        gtk_css_provider_load_from_data(provider, css.c_str(), static_cast<gssize>(css.size()), nullptr);
        gtk_style_context_add_provider(context, GTK_STYLE_PROVIDER(provider),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
        // The reference kept here is released by the next call or by the destructor.
        barStyles_[i] = provider;
        bars[i]->Refresh();
    }
}

// ---- text ----

void CSyntaxEditControl::ReplaceText(std::string_view text) {
    // No change notices while the whole text is replaced: the toolkit would copy
    // every removed and inserted byte into a notice (seconds for megabytes).
    const wxIntPtr noticeMask = Send(sci::SCI_GETMODEVENTMASK);
    Send(sci::SCI_SETMODEVENTMASK, 0);
    // A new text starts a new history: undo never brings back the previous
    // text or an empty view, and no copy of the text is kept for it.
    Send(sci::SCI_SETUNDOCOLLECTION, 0);
    // Cleared and added with its length, so bytes after a NUL stay.
    Send(sci::SCI_CLEARALL);
    // An empty text skips the add, leaving the view cleared.
    if (!text.empty()) Send(sci::SCI_ADDTEXT, text.size(), reinterpret_cast<wxIntPtr>(text.data()));
    // The undo buffer is emptied before collection is turned back on, and the caller's notice mask
    // is then restored.
    Send(sci::SCI_EMPTYUNDOBUFFER);
    Send(sci::SCI_SETUNDOCOLLECTION, 1);
    Send(sci::SCI_SETMODEVENTMASK, static_cast<wxUIntPtr>(noticeMask));
}

// Without a component only the kind is reset.
void CSyntaxEditControl::Clear() {
    if (!editor_) {
        kind_ = LexerKind::None;
        return;
    }
    // While wholeText_ is set the lock was the view's own, so the owner's state counts as
    // writable. A view that was locked that way therefore ends up writable after Clear.
    const wxIntPtr readOnly = wholeText_ ? 0 : Send(sci::SCI_GETREADONLY);
    Send(sci::SCI_SETREADONLY, 0);
    SetLexer(LexerKind::None);
    cuts_.clear();
    // Annotations are only set on the path that also sets wholeText_.
    if (wholeText_) Send(sci::SCI_ANNOTATIONCLEARALL);
    wholeText_.reset();
    ReplaceText({});
    UpdateLineNumberWidth();
    Send(sci::SCI_SETREADONLY, readOnly ? 1 : 0);
    Send(sci::SCI_SETSCROLLWIDTH, 1);
    Send(sci::SCI_SETSCROLLWIDTHTRACKING, 1);
    UpdateScrollBars();
}

// hideHexToggle is kept even without a component, because CurrentFlags reads it.
void CSyntaxEditControl::SetText(std::string_view text, LexerKind kind, bool noWrap, bool hideHexToggle) {
    hideHexToggle_ = hideHexToggle;
    if (!editor_) {
        kind_ = kind;
        return;
    }
    // The view's own lock for cut lines is not the owner's read-only choice.
    const wxIntPtr readOnly = wholeText_ ? 0 : Send(sci::SCI_GETREADONLY);
    Send(sci::SCI_SETREADONLY, 0);
    SetLexer(kind);
    // The horizontal extent starts over with each text.
    Send(sci::SCI_SETSCROLLWIDTH, 1);
    cuts_.clear();
    if (wholeText_) Send(sci::SCI_ANNOTATIONCLEARALL);
    wholeText_.reset();
    EditableShownText cut;
    // A read-only view gets display cuts recorded in cuts_. An editable view instead gets a cut
    // text, keeps the whole text in wholeText_, and shows one boxed annotation on each cut line
    // giving CutLineNote of that line's byte count. With no cuts at all, the text is shown as is.
    if (readOnly_) cuts_ = LongLineCuts(text);
    else cut = CutLongLinesForEditing(text);
    if (!cuts_.empty()) {
        ReplaceText(TextWithCuts(text, cuts_));
    } else if (!cut.cutLines.empty()) {
        ReplaceText(cut.text);
        wholeText_ = std::string(text);
        for (size_t i = 0; i < cut.cutLines.size(); ++i) {
            const std::string note = CutLineNote(cut.lineBytes[i]);
            Send(sci::SCI_ANNOTATIONSETTEXT, static_cast<wxUIntPtr>(cut.cutLines[i]),
                 reinterpret_cast<wxIntPtr>(note.c_str()));
            Send(sci::SCI_ANNOTATIONSETSTYLE, static_cast<wxUIntPtr>(cut.cutLines[i]), sci::STYLE_DEFAULT);
        }
        Send(sci::SCI_ANNOTATIONSETVISIBLE, sci::ANNOTATION_BOXED);
    } else {
        ReplaceText(text);
    }
    // noWrap_.Next, given the request and the current mode, returns a mode to set, or nothing to
    // leave the wrap alone.
    if (const std::optional<int> mode = noWrap_.Next(noWrap, static_cast<int>(Send(sci::SCI_GETWRAPMODE)))) {
        Send(sci::SCI_SETWRAPMODE, static_cast<wxUIntPtr>(*mode));
    }
    UpdateLineNumberWidth();
    // An editable view holding wholeText_ is locked read-only. Clear or the next SetText lifts
    // that lock.
    Send(sci::SCI_SETREADONLY, readOnly || wholeText_ ? 1 : 0);
    Send(sci::SCI_GOTOPOS, 0);
    UpdateScrollBars();
}

// Returns the whole text when a cut version is shown. Otherwise it reads the buffer with room for
// the terminator, trims it to the length, and removes the cut markers when cuts_ is set. An empty
// view gives an empty string.
std::string CSyntaxEditControl::GetText() const {
    if (wholeText_) return *wholeText_;
    const wxIntPtr length = Send(sci::SCI_GETTEXTLENGTH);
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    Send(sci::SCI_GETTEXT, text.size(), reinterpret_cast<wxIntPtr>(text.data()));
    text.resize(static_cast<size_t>(length));
    if (!cuts_.empty()) return TextWithoutCuts(text, 0, cuts_);
    return text;
}

// Without cuts the component copies by itself. With cuts, the shown selection is read and
// TextWithoutCuts maps it back using the selection's start offset, then it is placed on the
// clipboard as UTF-8. An empty selection, or a clipboard that will not open, copies nothing.
void CSyntaxEditControl::CopySelection() {
    if (cuts_.empty()) {
        Send(sci::SCI_COPY);
        return;
    }
    const wxIntPtr start = Send(sci::SCI_GETSELECTIONSTART);
    const wxIntPtr end = Send(sci::SCI_GETSELECTIONEND);
    if (end <= start) return;
    std::string shown(static_cast<size_t>(end - start) + 1, '\0');
    sci::TextRange range{{static_cast<long>(start), static_cast<long>(end)}, shown.data()};
    Send(sci::SCI_GETTEXTRANGE, 0, reinterpret_cast<wxIntPtr>(&range));
    shown.resize(static_cast<size_t>(end - start));
    const std::string text = TextWithoutCuts(shown, static_cast<size_t>(start), cuts_);
    wxClipboardLocker clipboard;
    if (!clipboard) return;
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text.data(), text.size())));
}

void CSyntaxEditControl::OnEditorKeyDown(wxKeyEvent& event) {
    // The component's own copy keys would copy the rows' line feeds too.
    const int key = event.GetKeyCode();
    // Only Ctrl alone counts, so Ctrl+Shift+C and similar keys still reach the component.
    if (!cuts_.empty() && event.GetModifiers() == wxMOD_CONTROL && (key == 'C' || key == WXK_INSERT)) {
        CopySelection();
        return;
    }
    event.Skip();
}

// ---- options ----

std::string CSyntaxEditControl::MakeProfileKey(std::string_view optionName) const {
    // The key is qualified by this window's id.
    return velmora::ui::MakeProfileKey(optionName, GetId());
}

void CSyntaxEditControl::SetWrapMode(bool on) {
    Send(sci::SCI_SETWRAPMODE, on ? sci::SC_WRAP_CHAR : sci::SC_WRAP_NONE);
    StoreSyntaxOption(SyntaxOption::WrapMode, GetId(), on ? 1 : 0);
}

void CSyntaxEditControl::SetLineNumbers(bool on) {
    // The margin is first set to its minimum width, then UpdateLineNumberWidth widens it to fit
    // the current line count.
    Send(sci::SCI_SETMARGINWIDTHN, kLineNumberMargin, on ? kLineNumberMarginMinimumWidth : 0);
    StoreSyntaxOption(SyntaxOption::LineNumbers, GetId(), on ? 1 : 0);
    UpdateLineNumberWidth();
}

void CSyntaxEditControl::SetFoldMargin(bool on) {
    Send(sci::SCI_SETMARGINWIDTHN, kFoldMargin, on ? kFoldMarginWidth : 0);
    StoreSyntaxOption(SyntaxOption::FoldMargin, GetId(), on ? 1 : 0);
}

// Hex view is only the option stored for this id. RunCommand toggles it and tells the main window.
bool CSyntaxEditControl::IsHexView() const { return ReadSyntaxOption(SyntaxOption::HexView, GetId()) != 0; }

// Does nothing while the margin is off (width 0). Otherwise the width is measured in the
// line-number style from LineNumberMeasureText for the current line count.
void CSyntaxEditControl::UpdateLineNumberWidth() {
    if (Send(sci::SCI_GETMARGINWIDTHN, kLineNumberMargin) <= 0) return;
    const std::string measured = LineNumberMeasureText(static_cast<int>(Send(sci::SCI_GETLINECOUNT)));
    const wxIntPtr width =
        Send(sci::SCI_TEXTWIDTH, sci::STYLE_LINENUMBER, reinterpret_cast<wxIntPtr>(measured.c_str()));
    Send(sci::SCI_SETMARGINWIDTHN, kLineNumberMargin, width);
}

// ---- layout and scroll bars ----

void CSyntaxEditControl::RecalcLayout() {
    if (!editor_) return;
    const wxSize client = GetClientSize();
    int bar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    if (bar <= 0) bar = verticalBar_->GetBestSize().GetWidth();
    // The toolkit's bars have a least length (their arrows and thumb).
    const int minBarLength = std::max(verticalBar_->GetBestSize().GetHeight(), horizontalBar_->GetBestSize().GetWidth());
    const SyntaxLayout layout = LayoutSyntaxView(client.GetWidth(), client.GetHeight(), bar, minBarLength,
                                                 verticalBar_->IsShown(), horizontalBar_->IsShown());
    const auto place = [](wxWindow* window, const ViewRect& rect) {
        window->SetSize(rect.x, rect.y, rect.width, rect.height);
    };
    if (verticalBar_->IsShown()) place(verticalBar_, layout.verticalBar);
    if (horizontalBar_->IsShown()) place(horizontalBar_, layout.horizontalBar);
    place(editor_, layout.editor);
}

void CSyntaxEditControl::HideScrollBars() {
    // Sets barsHidden_, so UpdateScrollBars hides both bars.
    barsHidden_ = true;
    UpdateScrollBars();
}

// A bar is shown when ScrollBarNeeded accepts its range and page size and barsHidden_ is false.
// Layout runs only when a visibility changed, so frequent update notices stay cheap.
void CSyntaxEditControl::UpdateScrollBars() {
    if (!editor_) return;
    bool changed = false;
    for (wxScrollBar* bar : {verticalBar_, horizontalBar_}) {
        const bool needed = !barsHidden_ && ScrollBarNeeded(bar->GetRange(), bar->GetPageSize());
        if (needed != bar->IsShown()) {
            bar->Show(needed);
            changed = true;
        }
    }
    if (changed) RecalcLayout();
}

// Layout runs first. A bar whose visibility then changes triggers a second layout from
// UpdateScrollBars.
void CSyntaxEditControl::OnSize(wxSizeEvent& event) {
    RecalcLayout();
    UpdateScrollBars();
    event.Skip();
}

void CSyntaxEditControl::OnUpdateUi(wxStyledTextEvent& event) {
    UpdateScrollBars();
    event.Skip();
}

// Scroll events from the panel's bars are handed to the component's handler, which treats them as
// its own bars. Other events go on.
void CSyntaxEditControl::OnScroll(wxScrollEvent& event) {
    const wxObject* source = event.GetEventObject();
    if (editor_ && (source == verticalBar_ || source == horizontalBar_)) {
        editor_->GetEventHandler()->ProcessEvent(event);
        return;
    }
    event.Skip();
}

// Clicks in the fold margin toggle the fold of the line at the click position. Clicks in other
// margins are ignored.
void CSyntaxEditControl::OnMarginClick(wxStyledTextEvent& event) {
    if (event.GetMargin() == kFoldMargin) {
        const wxIntPtr line = Send(sci::SCI_LINEFROMPOSITION, static_cast<wxUIntPtr>(event.GetPosition()));
        Send(sci::SCI_TOGGLEFOLD, static_cast<wxUIntPtr>(line));
    }
}

// ---- menu, keys and commands ----

namespace {

// The toolkit's stock ids where one has the same meaning, else ids of ours
// above them.
constexpr std::pair<int, int> kMenuItemIds[] = {
    {syntax_cmd::Copy, wxID_COPY},
    {syntax_cmd::Paste, wxID_PASTE},
    {syntax_cmd::SelectAll, wxID_SELECTALL},
    {syntax_cmd::Save, wxID_SAVE},
    {syntax_cmd::Find, wxID_FIND},
    {syntax_cmd::WordWrap, wxID_HIGHEST + 1},
    {syntax_cmd::LineNumbers, wxID_HIGHEST + 2},
    {syntax_cmd::FoldMargin, wxID_HIGHEST + 3},
    {syntax_cmd::HexView, wxID_HIGHEST + 4},
    {syntax_cmd::FindNext, wxID_HIGHEST + 5},
};

}  // namespace

// A command not in the table gives wxID_NONE.
int CSyntaxEditControl::MenuItemId(int command) {
    for (const auto& [ours, menuId] : kMenuItemIds)
        if (ours == command) return menuId;
    return wxID_NONE;
}

// An unknown menu id gives 0, which OnCommand lets pass to other handlers.
int CSyntaxEditControl::CommandFromMenuItemId(int menuItemId) {
    for (const auto& [ours, menuId] : kMenuItemIds)
        if (menuId == menuItemId) return ours;
    return 0;
}

SyntaxViewFlags CSyntaxEditControl::CurrentFlags() const {
    SyntaxViewFlags flags;
    flags.selectionEmpty = Send(sci::SCI_GETSELECTIONEMPTY) != 0;
    flags.readOnly = Send(sci::SCI_GETREADONLY) != 0;
    flags.wrapMode = static_cast<int>(Send(sci::SCI_GETWRAPMODE));
    flags.noWrap = noWrap_.Active();
    flags.hexView = IsHexView();
    flags.hideHexToggle = hideHexToggle_;
    flags.offerSave = OfferSave;
    return flags;
}

// A separator goes after SelectAll and before Save. It also goes before Find unless Find is first
// or directly follows Save. For example, SelectAll followed by WordWrap gets one before WordWrap,
// while Save followed by Find gets one before Save only.
std::unique_ptr<wxMenu> CSyntaxEditControl::BuildContextMenu() const {
    auto menu = std::make_unique<wxMenu>();
    int previous = 0;
    for (const SyntaxMenuItem& item : SyntaxMenuItems(CurrentFlags())) {
        // Groups: editing, display, saving, finding.
        if (previous == syntax_cmd::SelectAll || (item.id == syntax_cmd::Save) ||
            (item.id == syntax_cmd::Find && previous != syntax_cmd::Save && previous != 0)) {
            menu->AppendSeparator();
        }
        const wxString caption = wxString::FromUTF8(std::string(SyntaxCommandCaption(item.id)));
        const int menuId = MenuItemId(item.id);
        wxMenuItem* added = item.checkable ? menu->AppendCheckItem(menuId, caption) : menu->Append(menuId, caption);
        if (item.checkable) added->Check(item.checked);
        added->Enable(item.enabled);
        previous = item.id;
    }
    return menu;
}

void CSyntaxEditControl::OnContextMenu(wxContextMenuEvent&) {
    if (!editor_) return;
    const std::unique_ptr<wxMenu> menu = BuildContextMenu();
    PopupMenu(menu.get());  // at the mouse
}

// Each accelerator sends the menu id of its command, and OnCommand maps that id back.
void CSyntaxEditControl::InstallAccelerators() {
    const wxAcceleratorEntry entries[] = {
        {wxACCEL_CTRL, 'C', MenuItemId(syntax_cmd::Copy)},
        {wxACCEL_CTRL, 'V', MenuItemId(syntax_cmd::Paste)},
        {wxACCEL_CTRL, 'A', MenuItemId(syntax_cmd::SelectAll)},
        {wxACCEL_CTRL | wxACCEL_SHIFT, 'W', MenuItemId(syntax_cmd::WordWrap)},
        {wxACCEL_CTRL | wxACCEL_SHIFT, 'N', MenuItemId(syntax_cmd::LineNumbers)},
        {wxACCEL_CTRL | wxACCEL_SHIFT, 'M', MenuItemId(syntax_cmd::FoldMargin)},
        {wxACCEL_CTRL | wxACCEL_SHIFT, 'H', MenuItemId(syntax_cmd::HexView)},
        {wxACCEL_CTRL, 'S', MenuItemId(syntax_cmd::Save)},
        {wxACCEL_CTRL, 'F', MenuItemId(syntax_cmd::Find)},
        {wxACCEL_NORMAL, WXK_F3, MenuItemId(syntax_cmd::FindNext)},
    };
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(entries)), entries));
}

// Ids that map to no command are skipped on to other handlers.
void CSyntaxEditControl::OnCommand(wxCommandEvent& event) {
    const int command = CommandFromMenuItemId(event.GetId());
    switch (command) {
        case syntax_cmd::Copy:
        case syntax_cmd::Paste:
        case syntax_cmd::SelectAll:
        case syntax_cmd::WordWrap:
        case syntax_cmd::LineNumbers:
        case syntax_cmd::FoldMargin:
        case syntax_cmd::HexView:
        case syntax_cmd::Find:
        case syntax_cmd::FindNext:
        case syntax_cmd::Save: RunCommand(command); return;
        default: event.Skip();
    }
}

void CSyntaxEditControl::RunCommand(int id) {
    if (!editor_) return;
    switch (id) {
        case syntax_cmd::Copy: CopySelection(); break;
        case syntax_cmd::Paste: Send(sci::SCI_PASTE); break;
        case syntax_cmd::SelectAll: Send(sci::SCI_SELECTALL); break;
        case syntax_cmd::WordWrap:
            // The key reaches this while the item is greyed: the forced no-wrap holds.
            if (!noWrap_.Active()) SetWrapMode(WrapAfterToggle(static_cast<int>(Send(sci::SCI_GETWRAPMODE))));
            break;
        case syntax_cmd::LineNumbers:
            // MarginAfterToggle turns the current margin width into the opposite on/off state.
            SetLineNumbers(MarginAfterToggle(static_cast<int>(Send(sci::SCI_GETMARGINWIDTHN, kLineNumberMargin))));
            break;
        case syntax_cmd::FoldMargin:
            SetFoldMargin(MarginAfterToggle(static_cast<int>(Send(sci::SCI_GETMARGINWIDTHN, kFoldMargin))));
            break;
        case syntax_cmd::HexView:
            // Does nothing when SetText asked to hide the toggle. Otherwise it flips the stored
            // option, refits the line numbers and notifies the main window.
            if (hideHexToggle_) break;
            StoreSyntaxOption(SyntaxOption::HexView, GetId(), IsHexView() ? 0 : 1);
            UpdateLineNumberWidth();
            SendToMainWindow(kHexViewChangedMessage);
            break;
        case syntax_cmd::Find:
        case syntax_cmd::FindNext: RunFindCommand(*this, id); break;
        // Forwarded only when OfferSave is set: a menu event with the Save id goes to owner_, or
        // to the parent when owner_ is empty.
        case syntax_cmd::Save: {
            if (!OfferSave) break;
            wxWindow* target = owner_ ? owner_.get() : GetParent();
            if (!target) break;
            wxCommandEvent save(wxEVT_MENU, syntax_cmd::Save);
            save.SetEventObject(this);
            target->GetEventHandler()->ProcessEvent(save);
            break;
        }
        default: break;
    }
}

}  // namespace velmora::ui
