#pragma once
// The toolkit-free half of the request and response views: which tabs a
// session shows and in what order, how the tab strip is brought in line with
// that, the per-tab keys that keep a tab from being filled twice with the
// same data, and the pane's rules for one row, several rows, a tab change and
// the tab timer's tick.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grid/core/grid_row_entry.h"
#include "session/message_part.h"
#include "session/session_item.h"
#include "views/core/header_rows.h"
#include "views/core/view_side.h"

namespace velmora::ui {

// The tab ids, which are also the ids of the tab windows. 1011 is never used.
namespace http_view_tab {
inline constexpr int kHeaders = 1001;
inline constexpr int kContent = 1002;
inline constexpr int kRaw = 1003;
inline constexpr int kHtml = 1004;
inline constexpr int kCookies = 1005;
inline constexpr int kQueryParams = 1006;
inline constexpr int kFormParams = 1007;
inline constexpr int kXml = 1008;
inline constexpr int kJson = 1009;
inline constexpr int kImage = 1010;
inline constexpr int kTrailers = 1012;
}  // namespace http_view_tab

// The id of the views' tab strip.
inline constexpr int kHttpViewTabStripId = 1000;

struct HttpViewTabRow {
    int tabId;
    std::string_view caption;
};

// Every tab in the order the strip shows them.
inline constexpr std::array<HttpViewTabRow, 11> HttpViewTabTable = {{
    {http_view_tab::kHeaders, "Headers"},
    {http_view_tab::kContent, "Content"},
    {http_view_tab::kRaw, "Raw"},
    {http_view_tab::kTrailers, "Trailers"},
    {http_view_tab::kHtml, "HTML"},
    {http_view_tab::kCookies, "Cookies"},
    {http_view_tab::kXml, "XML"},
    {http_view_tab::kJson, "JSON"},
    {http_view_tab::kImage, "Image"},
    {http_view_tab::kFormParams, "Form Data"},
    {http_view_tab::kQueryParams, "URL Parameters"},
}};

// Whether a head's content type names a kind of body (the image types are
// the image decoder's, which lives with the toolkit).
using ContentTypeTest = bool (*)(std::string_view head);

// Whether the tab shows for `row` in the view of `side`. Headers, content and
// "Raw" always; without a row or a transaction nothing else. WebSocket
// sessions follow the same rules.
bool IsTabApplicable(ViewSide side, int tabId, const GridRowEntry* row, ContentTypeTest isImageContentType);

// One change to the strip: an item deleted at `index`, or the tab `tabId`
// inserted at `index`.
struct TabStripStep {
    enum class Kind { Delete, Insert };
    Kind kind;
    int index;
    int tabId;

    bool operator==(const TabStripStep&) const = default;
};

// The changes that bring a strip in line with a session, the strip they
// leave, and the tab to select then (none only for an empty strip).
struct TabStripPlan {
    std::vector<TabStripStep> steps;
    std::vector<int> strip;
    std::optional<int> select;
};

// The plan for a strip holding `strip` (tab ids in order) with `selected` on
// top (none: `lastSelected` is kept instead): the tabs that do not apply
// leave, then the table is walked and each tab that applies and has a window
// is left where it stands, moved or inserted, so that the strip holds them in
// the table's order. The kept tab is selected, the first when it went.
TabStripPlan UpdateTabs(const std::vector<int>& strip, std::optional<int> selected, int lastSelected,
                        const std::function<bool(int)>& applies, const std::function<bool(int)>& hasWindow);

// What a tab shows: the transaction, the side's change counter and unzipped
// size, and one more value of the tab's own (the content tab's hex flag).
struct TabCacheKey {
    uint32_t transactionId = 0;
    uint64_t changeCount = 0;
    uint32_t unzippedSize = 0;
    int extra = 0;

    bool operator==(const TabCacheKey&) const = default;
};

// The keys of the tabs of one view. The response tabs of a Server-Sent-Events
// session are never up to date and never stored: they grow without their
// size telling.
class TabCache {
public:
    explicit TabCache(ViewSide side) : side_(side) {}

    // Fills `key` for the side of `transaction` (zeros without one) and tells
    // whether the tab holds that key already.
    bool IsTabUpToDate(int tabId, const session::SessionItem* transaction, int extra, TabCacheKey& key) const;
    void StoreTabKey(int tabId, const session::SessionItem* transaction, const TabCacheKey& key);
    void Clear() { keys_.clear(); }
    bool Empty() const { return keys_.empty(); }

private:
    bool NeverCached(const session::SessionItem* transaction) const;

    ViewSide side_;
    std::map<int, TabCacheKey> keys_;
};

// What the pane's window offers its logic: the strip and the tabs' fills.
class IHttpViewWindows {
public:
    virtual ~IHttpViewWindows() = default;
    // The strip's tab ids in order, and the one on top.
    virtual std::vector<int> StripTabs() const = 0;
    virtual std::optional<int> SelectedTab() const = 0;
    // Whether the tab's window exists (a tree may have failed, the request
    // view has no trailers, the response view no parameter tabs).
    virtual bool HasTabWindow(int tabId) const = 0;
    // Carries out a plan with the strip's redrawing off, then redraws it.
    virtual void ApplyTabPlan(const TabStripPlan& plan) = 0;
    // Fills one tab for `row` (null: nothing selected).
    virtual void FillTab(int tabId, const GridRowEntry* row) = 0;
    // Frees the image view's decoded frames.
    virtual void ClearImage() = 0;
    // The statistics of several rows (or none) under the headers tab.
    virtual void ShowSelectionStats(const std::vector<const GridRowEntry*>& rows) = 0;
    virtual void StopTabTimer() = 0;
    virtual void StartTabTimer() = 0;
};

// The tabs in the order one row fills them.
inline constexpr std::array<int, 11> kHttpViewFillOrder = {
    http_view_tab::kHeaders,     http_view_tab::kContent,    http_view_tab::kRaw, http_view_tab::kTrailers,
    http_view_tab::kHtml,        http_view_tab::kCookies,    http_view_tab::kFormParams,
    http_view_tab::kQueryParams, http_view_tab::kXml,        http_view_tab::kJson, http_view_tab::kImage,
};

// The pane's state and its rules for what the main window feeds it.
class HttpViewPaneLogic {
public:
    explicit HttpViewPaneLogic(ViewSide side) : side_(side), cache_(side) {}

    ViewSide Side() const { return side_; }
    // One row: remembered (as a copy, so that nothing freed is ever read
    // through it), the cache emptied for another transaction, the strip
    // updated, and only the tab on top filled (every tab while none is
    // selected); the image view is cleared when it is not on top.
    void ShowRecord(const GridRowEntry* row, bool outbound, IHttpViewWindows& windows,
                    ContentTypeTest isImageContentType);
    // Several rows or none: only the headers tab with the statistics.
    void ShowRecords(const std::vector<const GridRowEntry*>& rows, bool outbound, IHttpViewWindows& windows);
    // The user selected a tab: its id is remembered, and the tab timer runs
    // again unless several rows are shown.
    void OnTabChanged(int tabId, IHttpViewWindows& windows);
    // The tab timer's tick with the one selected row of the sessions grid
    // (null when none or several are selected). The remembered row is never
    // read: the row is shown again only when it is the same transaction.
    void OnTabTimer(const GridRowEntry* selected, bool shownOnScreen, IHttpViewWindows& windows,
                    ContentTypeTest isImageContentType);
    // Forgets the shown row and empties the cache (the window is gone). The
    // last selected tab stays.
    void Forget();

    const GridRowEntry* ShownRow() const { return shownRow_ ? &*shownRow_ : nullptr; }
    uint32_t ShownTransactionId() const { return shownTransactionId_; }
    bool Outbound() const { return outbound_; }
    bool SeveralRows() const { return severalRows_; }
    int LastSelectedTab() const { return lastSelectedTab_; }
    // Every selection of a tab, the logic's own too, passes here.
    void NoteSelectedTab(int tabId) { lastSelectedTab_ = tabId; }
    TabCache& Cache() { return cache_; }
    const TabCache& Cache() const { return cache_; }
    // What the headers tab shows; forgotten with the tab cache and for a row
    // without a transaction.
    HeaderViewKey& HeaderKey() { return headerKey_; }
    const HeaderViewKey& HeaderKey() const { return headerKey_; }

private:
    ViewSide side_;
    bool outbound_ = true;
    std::optional<GridRowEntry> shownRow_;
    uint32_t shownTransactionId_ = 0;
    TabCache cache_;
    HeaderViewKey headerKey_;
    int lastSelectedTab_ = http_view_tab::kHeaders;
    bool severalRows_ = false;
};

// The text the HTML view writes for `html`: an empty text is an empty page.
std::string HtmlDocumentText(std::string_view html);

// The HTML view's readiness and the text that waits for it: a page can be
// written only once the browser's own blank page has loaded, and of the texts
// given before then only the last is written.
class HtmlViewState {
public:
    // The document to write now (the browser is ready), or none (it waits).
    std::optional<std::string> SetHtml(std::string_view html);
    // The browser reported a page loaded; `ownView` tells whether the report
    // came from this view's browser. The first such report makes the view
    // ready; the waiting document to write, if any.
    std::optional<std::string> OnDocumentComplete(bool ownView);
    bool IsReady() const { return ready_; }
    bool IsPending() const { return pending_; }

private:
    std::string text_;
    bool pending_ = false;
    bool ready_ = false;
};

}  // namespace velmora::ui
