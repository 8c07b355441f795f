#pragma once
// What the body tabs of the request and response views are given: the
// content tab (the body as coloured text, or as a dump when it is binary),
// "Raw" (the head followed directly by the body), "HTML", the XML and JSON
// trees and the image. Each fill decides from the session's side and the
// tab's key; the window side only carries the decision out.
#include <string>
#include <string_view>

#include "session/content_type_mappings.h"
#include "session/session_item.h"
#include "views/core/http_view_tabs.h"
#include "views/core/view_side.h"

namespace velmora::ui {

// A JSON or XML body pretty-printed for the content tab; any other kind, and
// a body that does not parse, unchanged. JSON is written in the styled
// writer's layout with the body's own characters (a body that is not valid
// UTF-8 is left as it is, byte for byte); XML is printed indented when the
// document holds an element (a body holding a NUL byte is left as it is, so
// nothing after the NUL is lost).
std::string FormatForDisplay(std::string_view text, session::LexerKind kind);

// What a text tab does on one pass.
struct TextTabFill {
    enum class Action {
        Keep,   // it shows this already
        Clear,  // no session
        Set,    // SetText with the fields below
    };
    Action action = Action::Keep;
    std::string text;
    session::LexerKind kind = session::LexerKind::None;
    bool noWrap = false;
    bool hideHexToggle = false;
};

// The content tab for the side of `transaction` (null: none). `hexView` is
// the view's hex-view option. Stores the tab's key when it sets a text.
TextTabFill FillContentTab(const session::SessionItem* transaction, ViewSide side, bool hexView,
                           TabCache& cache);
// The "Raw" tab: no key, a new text on every pass; a WebSocket session clears.
TextTabFill FillRawTab(const session::SessionItem* transaction, ViewSide side, bool hexView);

// What the "HTML" tab does on one pass.
struct HtmlTabFill {
    enum class Action {
        Keep,   // it shows this already
        Clear,  // an empty page (no session, a binary or incomplete body)
        Set,    // the page `html` (or the too-large note)
    };
    Action action = Action::Keep;
    std::string html;
};
HtmlTabFill FillHtmlTab(const session::SessionItem* transaction, ViewSide side, TabCache& cache);

// What the XML or JSON tree (`tabId`) does on one pass: load the body (with
// whether it is still arriving), clear, or keep what it shows.
struct TreeTabFill {
    enum class Action { Keep, Clear, Load };
    Action action = Action::Keep;
    bool incomplete = false;
};
TreeTabFill FillTreeTab(int tabId, const session::SessionItem* transaction, ViewSide side, TabCache& cache);

// Whether the image view, on top and just cleared, decodes the side's body:
// for any session but a WebSocket one. It has no key: every pass decodes.
bool ShouldDecodeImage(const session::SessionItem* transaction);

}  // namespace velmora::ui
