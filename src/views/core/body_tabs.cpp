/*
 * Decides, for each body tab of a request or response view, whether it keeps, clears or replaces
 * what it shows. The content, HTML and tree tabs ask the TabCache whether their key for the
 * session is current and return Keep when it is; otherwise they store the new key once the fill is
 * decided. The raw tab and the image consult no key. Text bodies come capped by
 * GetContentTextLimited and binary ones as a dump, and only a whole, untruncated text body is
 * pretty-printed as JSON or XML.
 */
#include "views/core/body_tabs.h"

#include <tinyxml2.h>

#include "platform/text_bytes.h"
#include "session/body_text.h"
#include "views/core/json_text.h"

namespace velmora::ui {
using namespace velmora::session;
using namespace velmora::platform;

namespace {

std::string FormatJson(std::string_view text) {
    // A body that is not UTF-8 is returned unchanged, byte for byte.
    if (!IsValidUtf8(text)) return std::string(text);
    Json::Value value;
    std::string error;
    if (!ReadJson(text, value, error)) return std::string(text);
    std::string styled = WriteStyledJson(value);
    // An empty styled result falls back to the text as it came.
    return styled.empty() ? std::string(text) : styled;
}

std::string FormatXml(std::string_view text) {
    // The parser reads up to a NUL; what follows would be dropped.
    if (text.find('\0') != std::string_view::npos) return std::string(text);
    tinyxml2::XMLDocument document;
    // The copy gives the parser a NUL-terminated string.
    const std::string terminated(text);
    if (document.Parse(terminated.c_str()) != tinyxml2::XML_SUCCESS || document.RootElement() == nullptr)
        return std::string(text);
    // Not compact, so the printed document is indented.
    tinyxml2::XMLPrinter printer(nullptr, false);
    document.Print(&printer);
    // CStrSize counts the terminating NUL, which is dropped; a size of 0 gives an empty string.
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

// The side's body as text (at most kTextViewerLimit bytes) or as a dump.
struct BodyText {
    std::string text;
    bool isText = false;
    bool truncated = false;
};

BodyText ReadBody(const MessagePart& part, bool hexView) {
    BodyText body;
    body.isText = part.IsText();
    if (body.isText) {
        int truncated = 0;
        // The limited read reports through `truncated` whether the body was cut.
        body.text = GetContentTextLimited(part, &truncated);
        body.truncated = truncated != 0;
    } else {
        body.text = GetContentHexDump(part, hexView);
    }
    return body;
}

}  // namespace

std::string FormatForDisplay(std::string_view text, LexerKind kind) {
    switch (kind) {
        case LexerKind::Json: return FormatJson(text);
        case LexerKind::Xml: return FormatXml(text);
        default: return std::string(text);
    }
}

TextTabFill FillContentTab(const SessionItem* transaction, ViewSide side, bool hexView, TabCache& cache) {
    TextTabFill fill;
    if (transaction == nullptr) {
        fill.action = TextTabFill::Action::Clear;
        return fill;
    }
    TabCacheKey key;
    // The hex-view option is part of the key as 1 or 0, so toggling it refills the tab even for
    // the same session.
    if (cache.IsTabUpToDate(http_view_tab::kContent, transaction, hexView ? 1 : 0, key)) return fill;
    fill.action = TextTabFill::Action::Set;
    if (transaction->IsWebsocket != 0) {
        // The messages live in the stream pane; the text stays empty.
        fill.noWrap = true;
        // The text stays empty and the hex toggle is hidden, whatever hexView says.
        fill.hideHexToggle = true;
    } else {
        const MessagePart& part = SidePart(*transaction, side);
        BodyText body = ReadBody(part, hexView);
        fill.kind = LexerKindFromHeaders(part.Header);
        fill.hideHexToggle = body.isText;
        fill.noWrap = !body.isText;
        // A truncated or still-arriving body is shown as read, without pretty-printing.
        if (body.isText && !body.truncated && !IsContentIncomplete(transaction, side))
            fill.text = FormatForDisplay(body.text, fill.kind);
        else
            fill.text = std::move(body.text);
    }
    cache.StoreTabKey(http_view_tab::kContent, transaction, key);
    return fill;
}

TextTabFill FillRawTab(const SessionItem* transaction, ViewSide side, bool hexView) {
    TextTabFill fill;
    // No cache here, so every call rebuilds the head and body text.
    if (transaction == nullptr || transaction->IsWebsocket != 0) {
        fill.action = TextTabFill::Action::Clear;
        return fill;
    }
    const MessagePart& part = SidePart(*transaction, side);
    BodyText body = ReadBody(part, hexView);
    fill.action = TextTabFill::Action::Set;
    // Reserving once lets the head and the body be appended without a reallocation.
    fill.text.reserve(part.Header.size() + body.text.size());
    fill.text.append(part.Header);
    fill.text.append(body.text);
    fill.noWrap = !body.isText;
    fill.hideHexToggle = body.isText;
    return fill;
}

HtmlTabFill FillHtmlTab(const SessionItem* transaction, ViewSide side, TabCache& cache) {
    HtmlTabFill fill;
    if (transaction == nullptr) {
        fill.action = HtmlTabFill::Action::Clear;
        return fill;
    }
    TabCacheKey key;
    if (cache.IsTabUpToDate(http_view_tab::kHtml, transaction, 0, key)) return fill;
    const MessagePart& part = SidePart(*transaction, side);
    // Clear is the default, so a binary or incomplete body yields an empty page; its key is still
    // stored, so later passes keep that page until the key changes.
    fill.action = HtmlTabFill::Action::Clear;
    if (part.IsText() && !IsContentIncomplete(transaction, side)) {
        int truncated = 0;
        std::string text = GetContentTextLimited(part, &truncated);
        fill.action = HtmlTabFill::Action::Set;
        // A cut body is replaced by the note rather than shown as partial HTML.
        fill.html = truncated != 0 ? std::string(kFormattedViewerNote) : std::move(text);
    }
    cache.StoreTabKey(http_view_tab::kHtml, transaction, key);
    return fill;
}

TreeTabFill FillTreeTab(int tabId, const SessionItem* transaction, ViewSide side, TabCache& cache) {
    TreeTabFill fill;
    if (transaction == nullptr || transaction->IsWebsocket != 0) {
        fill.action = TreeTabFill::Action::Clear;
        return fill;
    }
    TabCacheKey key;
    if (cache.IsTabUpToDate(tabId, transaction, 0, key)) return fill;
    fill.action = TreeTabFill::Action::Load;
    // The tree is loaded even while the body is still arriving; this flag tells it so.
    fill.incomplete = IsContentIncomplete(transaction, side);
    cache.StoreTabKey(tabId, transaction, key);
    return fill;
}

bool ShouldDecodeImage(const SessionItem* transaction) {
    // True for any session that is not a WebSocket one; a null session decodes nothing.
    return transaction != nullptr && transaction->IsWebsocket == 0;
}

}  // namespace velmora::ui
