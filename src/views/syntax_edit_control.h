#pragma once
// The program's one text viewer and editor: a host panel holding the editing
// component and two scroll bars of its own, colouring the text by a syntax
// kind in the current theme, keeping four display options per control id,
// with its context menu, keys and the Save and hex-view notices.
//
// Text is bytes: what SetText takes reaches the component unchanged (invalid
// UTF-8, control bytes and NUL included) and GetText returns it as it is.
// Positions are byte offsets. A read-only view shows a very long line in rows
// (LongLineCuts); GetText and Copy leave the inserted line feeds out. An
// editable view shows only the start of a very long line with a note under it
// (CutLongLinesForEditing), takes no edits while it does, and GetText returns
// the whole text it was given.
#include <wx/panel.h>
#include <wx/weakref.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/content_type_mappings.h"
#include "views/core/syntax_styles.h"
#include "views/core/syntax_view_logic.h"

class wxMenu;
class wxScrollBar;
class wxStyledTextEvent;

namespace velmora::ui {

class CScintillaCtrl;

class CSyntaxEditControl : public wxPanel {
public:
    // Makes the view as a child of `parent` with window id `controlId` (the id
    // its options are stored under). Null when the window cannot be made.
    static CSyntaxEditControl* Create(wxWindow* parent, int controlId, bool readOnly);
    // Replaces the dialog's child `placeholderId` by a view of that id in the
    // same place, without line numbers and fold margin (and stores both off
    // for the id). Null without such a child.
    static CSyntaxEditControl* CreateInPlace(wxWindow* dialog, int placeholderId, bool readOnly);

    ~CSyntaxEditControl() override;

    // The current theme's colours, then the current kind again.
    void ApplyTheme();
    // The lexer, keyword sets, folding and styles of `kind`; any value is
    // kept as given, values outside the enumeration colour nothing.
    void SetLexer(session::LexerKind kind);
    // No text, kind None; read-only stays as it was.
    void Clear();
    // Shows `text` coloured as `kind` with the caret at the start. `noWrap`
    // shows it unwrapped while keeping the user's wrap mode for the next text;
    // `hideHexToggle` leaves the hex-view item out of the menu.
    void SetText(std::string_view text, session::LexerKind kind, bool noWrap = false, bool hideHexToggle = false);
    std::string GetText() const;

    void RecalcLayout();
    // Keeps both scroll bars hidden from now on, however long the text (a
    // view of one line, such as a URL field).
    void HideScrollBars();
    bool ScrollBarsHidden() const { return barsHidden_; }
    void SetWrapMode(bool on);
    void SetLineNumbers(bool on);
    void SetFoldMargin(bool on);
    // The stored hex-view option of this id; callers show binary content as a
    // hex dump when it is set.
    bool IsHexView() const;
    void UpdateLineNumberWidth();
    std::string MakeProfileKey(std::string_view optionName) const;

    // The window the Save command goes to; the parent when none is set.
    void SetOwnerWindow(wxWindow* owner) { owner_ = owner; }
    // Offers the Save item; set by the owner.
    bool OfferSave = false;

    // The menu as it would be shown now (checks and greyed items); its items
    // carry MenuItemId of each command.
    std::unique_ptr<wxMenu> BuildContextMenu() const;
    // The toolkit takes menu and key ids below 0x7FFF only, so the commands
    // travel in the menu and the keys under ids of the toolkit's range
    // (wxID_NONE for an unknown command, 0 for an unknown id).
    static int MenuItemId(int command);
    static int CommandFromMenuItemId(int menuItemId);
    // Runs a command of the menu or the keys as if chosen.
    void RunCommand(int id);

    // Null when the component could not be made; every operation checks it.
    CScintillaCtrl* Editor() const { return editor_; }
    wxScrollBar* VerticalBar() const { return verticalBar_; }
    wxScrollBar* HorizontalBar() const { return horizontalBar_; }
    session::LexerKind GetLexerKind() const { return kind_; }
    const SyntaxPalette& Palette() const { return palette_; }
    bool IsReadOnlyView() const { return readOnly_; }
    // Whether an editable view shows a long line cut (and takes no edits).
    bool HoldsCutLines() const { return wholeText_.has_value(); }
    SyntaxViewFlags CurrentFlags() const;

private:
    CSyntaxEditControl(bool readOnly);
    bool CreateWindow(wxWindow* parent, int controlId);

    wxIntPtr Send(int message, wxUIntPtr wParam = 0, wxIntPtr lParam = 0) const;
    void ReplaceText(std::string_view text);
    void ApplyFoldSetup();
    void ApplyStyleSetup();
    void ApplyScrollBarColours();
    void UpdateScrollBars();
    void InstallAccelerators();

    void OnSize(wxSizeEvent& event);
    void OnScroll(wxScrollEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnCommand(wxCommandEvent& event);
    void OnMarginClick(wxStyledTextEvent& event);
    void OnUpdateUi(wxStyledTextEvent& event);
    void OnEditorKeyDown(wxKeyEvent& event);
    // The selection to the clipboard, without the rows' inserted line feeds.
    void CopySelection();

    CScintillaCtrl* editor_ = nullptr;
    wxScrollBar* verticalBar_ = nullptr;
    wxScrollBar* horizontalBar_ = nullptr;
    SyntaxPalette palette_ = InitialSyntaxPalette();
    NoWrapState noWrap_;
    bool hideHexToggle_ = false;
    bool barsHidden_ = false;
    session::LexerKind kind_ = session::LexerKind::None;
    bool readOnly_;
    // Where the shown text's long lines were cut into rows (LongLineCuts).
    std::vector<size_t> cuts_;
    // An editable view's whole text while it shows long lines cut.
    std::optional<std::string> wholeText_;
    wxWeakRef<wxWindow> owner_;
    // The GTK style providers of the two bars (GtkCssProvider*), replaced per theme.
    void* barStyles_[2] = {nullptr, nullptr};
};

}  // namespace velmora::ui
