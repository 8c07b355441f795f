// The view pane's body tabs: the content and "Raw" text views, the HTML
// view, the XML and JSON trees and the image. What each is given comes from
// views/core/body_tabs.h; here it is only handed on.
#include "session/http_transaction.h"
#include "views/core/body_tabs.h"
#include "views/http_view_pane.h"
#include "views/image_viewer.h"
#include "views/syntax_edit_control.h"
#include "views/web_control_dlg.h"
#include "views/xml_json_viewer.h"

namespace velmora::ui {
using namespace velmora::session;
namespace tab = http_view_tab;

namespace {

void ApplyTextFill(CSyntaxEditControl& view, const TextTabFill& fill) {
    switch (fill.action) {
        case TextTabFill::Action::Keep: break;
        case TextTabFill::Action::Clear: view.Clear(); break;
        case TextTabFill::Action::Set: view.SetText(fill.text, fill.kind, fill.noWrap, fill.hideHexToggle); break;
    }
}

}  // namespace

// The hex option is read back from the view before the fill and handed to FillContentTab, so the
// text built matches the mode the view is in now; contentHexView keeps that reading for the pane.
void CPaneHttpView::ShowContent(const GridRowEntry* row) {
    if (TabWindow(tab::kContent) == nullptr || contentView_ == nullptr) return;
    contentHexView = contentView_->IsHexView();
    // Unlike Raw, the content tab's fill also gets the logic's cache, and Keep leaves the view's
    // current text untouched.
    ApplyTextFill(*contentView_, FillContentTab(TransactionOf(row), Side(), contentHexView, logic_.Cache()));
}

void CPaneHttpView::ShowRaw(const GridRowEntry* row) {
    if (TabWindow(tab::kRaw) == nullptr || rawView_ == nullptr) return;
    rawHexView = rawView_->IsHexView();
    ApplyTextFill(*rawView_, FillRawTab(TransactionOf(row), Side(), rawHexView));
}

// Keep leaves the loaded page as it is; Clear and Set are the only actions that touch the HTML
// view.
void CPaneHttpView::ShowHtml(const GridRowEntry* row) {
    CWebControlDlg* html = HtmlView();
    if (html == nullptr) return;
    const HtmlTabFill fill = FillHtmlTab(TransactionOf(row), Side(), logic_.Cache());
    switch (fill.action) {
        case HtmlTabFill::Action::Keep: break;
        case HtmlTabFill::Action::Clear: html->ClearHtml(); break;
        case HtmlTabFill::Action::Set: html->SetHtml(fill.html); break;
    }
}

void CPaneHttpView::ShowTree(int tabId, const GridRowEntry* row) {
    // The cast relies on the window under tabId being a tree viewer; any tabId other than kXml is
    // loaded as JSON.
    auto* tree = static_cast<CXmlJsonViewer*>(TabWindow(tabId));
    if (tree == nullptr) return;
    const HttpTransaction* transaction = TransactionOf(row);
    const TreeTabFill fill = FillTreeTab(tabId, transaction, Side(), logic_.Cache());
    // Any action other than Clear or Load leaves the tree showing what it had.
    if (fill.action == TreeTabFill::Action::Clear) {
        tree->Clear();
    } else if (fill.action == TreeTabFill::Action::Load) {
        // Load dereferences the transaction, so FillTreeTab must answer Load only when the row has
        // a transaction.
        const MessagePart& part = SidePart(*transaction, Side());
        if (tabId == tab::kXml) tree->LoadXml(part.Header, part, fill.incomplete);
        else tree->LoadJson(part.Header, part, fill.incomplete);
    }
}

void CPaneHttpView::ShowImage(const GridRowEntry* row) {
    CImageViewer* image = ImageView();
    if (image == nullptr) return;
    // The view is emptied before the check, so a row that is not to be decoded leaves a blank
    // image rather than the previous session's picture.
    image->Clear();
    const HttpTransaction* transaction = TransactionOf(row);
    if (ShouldDecodeImage(transaction)) {
        // As in ShowTree, ShouldDecodeImage must be false for a null transaction, since the part
        // is read from it here.
        const MessagePart& part = SidePart(*transaction, Side());
        image->ShowImage(part, part.Header);
    }
}

}  // namespace velmora::ui
