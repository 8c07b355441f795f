/*
 * Decides which tabs of the request or response view apply to a row, and turns that into delete
 * and insert steps for the tab strip. It also keeps a key per tab so that a tab is not filled
 * again with the same data. HttpViewPaneLogic drives this: ShowRecord and ShowRecords build a
 * TabStripPlan, hand it to IHttpViewWindows and then fill or clear tabs. OnTabChanged restarts the
 * tab timer, and OnTabTimer shows the same transaction again when the timer ticks. The shown
 * transaction id, the TabCache and the HeaderViewKey are reset together whenever the shown
 * transaction changes. HtmlViewState holds HTML back until the view's own browser first reports a
 * loaded document.
 */
#include "views/core/http_view_tabs.h"

#include <algorithm>

#include "platform/white_space.h"
#include "session/content_extension.h"
#include "session/http_transaction.h"
#include "views/core/cookie_param_rows.h"
#include "views/core/tree_view_rows.h"

namespace velmora::ui {
using namespace velmora::session;
using namespace velmora::platform;

bool IsTabApplicable(ViewSide side, int tabId, const GridRowEntry* row, ContentTypeTest isImageContentType) {
    namespace tab = http_view_tab;
    if (tabId == tab::kHeaders || tabId == tab::kContent || tabId == tab::kRaw) return true;
    // The three tabs above apply even with no row, so an empty selection still keeps a non-empty
    // strip.
    if (row == nullptr || row->transaction == nullptr) return false;
    const HttpTransaction& transaction = *row->transaction;
    const std::string& head = SidePart(transaction, side).Header;
    switch (tabId) {
        case tab::kHtml:
            return GetContentFileExtension(head, "") == "html";
        case tab::kCookies:
            return HasCookies(&transaction, side);
        case tab::kQueryParams:
            return side == ViewSide::Request && HasQueryParams(&transaction);
        case tab::kFormParams:
            return side == ViewSide::Request && HasFormParams(&transaction);
        case tab::kXml:
            return IsXmlContentType(head);
        case tab::kJson:
            return IsJsonContentType(head);
        case tab::kImage:
            // A null test function means no content type counts as an image.
            return isImageContentType != nullptr && isImageContentType(head);
        case tab::kTrailers:
            return side == ViewSide::Response && !TrimWhiteSpace(transaction.Grpc().TrailersRaw).empty();
        // Ids outside the table, such as 1011, never apply.
        default:
            return false;
    }
}

TabStripPlan UpdateTabs(const std::vector<int>& strip, std::optional<int> selected, int lastSelected,
                        const std::function<bool(int)>& applies, const std::function<bool(int)>& hasWindow) {
    TabStripPlan plan;
    plan.strip = strip;
    std::vector<int>& tabs = plan.strip;
    // Steps are recorded against the working copy as it changes, so each step's index refers to
    // the strip after the steps before it.
    const int keep = selected.value_or(lastSelected);
    const auto erase = [&](size_t index) {
        plan.steps.push_back({TabStripStep::Kind::Delete, static_cast<int>(index), tabs[index]});
        tabs.erase(tabs.begin() + static_cast<std::ptrdiff_t>(index));
    };

    // Walking backwards keeps erasures from shifting indices still to be visited; Delete steps
    // therefore come from the highest index down.
    for (size_t i = tabs.size(); i-- > 0;)
        if (!applies(tabs[i])) erase(i);

    size_t position = 0;
    for (const HttpViewTabRow& row : HttpViewTabTable) {
        // A tab that applies but has no window is neither inserted nor moved; if it is already on
        // the strip, it ends up after the ordered tabs.
        if (!hasWindow(row.tabId) || !applies(row.tabId)) continue;
        const auto found = std::find(tabs.begin(), tabs.end(), row.tabId);
        const size_t index = static_cast<size_t>(found - tabs.begin());
        // Tabs before position are already in table order. For example, with [Headers, Raw,
        // Content], Content found at 2 gives Delete(2) and then Insert(1), leaving [Headers,
        // Content, Raw].
        if (found == tabs.end() || index != position) {
            if (found != tabs.end()) erase(index);
            plan.steps.push_back({TabStripStep::Kind::Insert, static_cast<int>(position), row.tabId});
            tabs.insert(tabs.begin() + static_cast<std::ptrdiff_t>(position), row.tabId);
        }
        ++position;
    }

    // If the kept tab left the strip, the first tab is selected instead; an empty strip selects
    // nothing.
    if (std::find(tabs.begin(), tabs.end(), keep) != tabs.end()) plan.select = keep;
    else if (!tabs.empty()) plan.select = tabs.front();
    return plan;
}

// ---- the tab cache ----

bool TabCache::NeverCached(const SessionItem* transaction) const {
    return side_ == ViewSide::Response && transaction != nullptr && transaction->IsSse != 0;
}

bool TabCache::IsTabUpToDate(int tabId, const SessionItem* transaction, int extra, TabCacheKey& key) const {
    // The key is left untouched then, and StoreTabKey ignores it for the same sessions.
    if (NeverCached(transaction)) return false;
    // Reset first so that nothing from an earlier use survives; without a transaction only extra
    // is set.
    key = TabCacheKey{};
    key.extra = extra;
    if (transaction != nullptr) {
        const MessagePart& part = SidePart(*transaction, side_);
        key.transactionId = transaction->Id;
        key.changeCount = part.ChangeCount;
        key.unzippedSize = part.ContentSizeUnzip;
    }
    const auto stored = keys_.find(tabId);
    return stored != keys_.end() && stored->second == key;
}

void TabCache::StoreTabKey(int tabId, const SessionItem* transaction, const TabCacheKey& key) {
    if (NeverCached(transaction)) return;
    keys_[tabId] = key;
}

// ---- the pane ----

void HttpViewPaneLogic::ShowRecord(const GridRowEntry* row, bool outbound, IHttpViewWindows& windows,
                                   ContentTypeTest isImageContentType) {
    shownRow_.reset();
    if (row != nullptr) shownRow_ = *row;
    const uint32_t id = row != nullptr && row->transaction != nullptr ? row->transaction->Id : 0;
    // Covers the case where the id stays 0, which the comparison below would skip.
    if (id == 0) headerKey_.Invalidate();
    // For the same id the cache is kept, so tabs whose keys still match need not be refilled.
    if (id != shownTransactionId_) {
        cache_.Clear();
        headerKey_.Invalidate();
        shownTransactionId_ = id;
    }
    severalRows_ = false;
    outbound_ = outbound;

    const TabStripPlan plan = UpdateTabs(
        windows.StripTabs(), windows.SelectedTab(), lastSelectedTab_,
        [&](int tabId) { return IsTabApplicable(side_, tabId, row, isImageContentType); },
        [&](int tabId) { return windows.HasTabWindow(tabId); });
    windows.ApplyTabPlan(plan);
    if (plan.select) NoteSelectedTab(*plan.select);

    // Read after the plan is applied, since the plan may have changed which tab is on top.
    const std::optional<int> onTop = windows.SelectedTab();
    for (int tabId : kHttpViewFillOrder) {
        if (!windows.HasTabWindow(tabId)) continue;
        // With no tab on top, every tab that has a window is filled.
        const bool filled = !onTop || *onTop == tabId;
        if (filled) windows.FillTab(tabId, row);
        else if (tabId == http_view_tab::kImage) windows.ClearImage();
    }
}

void HttpViewPaneLogic::ShowRecords(const std::vector<const GridRowEntry*>& rows, bool outbound,
                                    IHttpViewWindows& windows) {
    cache_.Clear();
    headerKey_.Invalidate();
    shownTransactionId_ = 0;
    severalRows_ = true;
    outbound_ = outbound;
    // Stopped so that a pending tick cannot show a single row over the statistics.
    windows.StopTabTimer();

    TabStripPlan plan;
    plan.strip = windows.StripTabs();
    for (size_t i = plan.strip.size(); i-- > 0;) {
        const int tabId = plan.strip[i];
        // The range 1002 to 1012 covers every tab id except the headers tab, so only Headers, and
        // any id outside the range, remain.
        if (tabId < http_view_tab::kContent || tabId > http_view_tab::kTrailers) continue;
        plan.steps.push_back({TabStripStep::Kind::Delete, static_cast<int>(i), tabId});
        plan.strip.erase(plan.strip.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (!plan.strip.empty()) plan.select = plan.strip.front();
    windows.ApplyTabPlan(plan);
    if (plan.select) NoteSelectedTab(*plan.select);

    if (windows.HasTabWindow(http_view_tab::kImage)) windows.ClearImage();
    windows.ShowSelectionStats(rows);
}

void HttpViewPaneLogic::OnTabChanged(int tabId, IHttpViewWindows& windows) {
    NoteSelectedTab(tabId);
    if (severalRows_) return;
    // Stopping before starting restarts the wait, so fast tab changes lead to a single tick.
    windows.StopTabTimer();
    windows.StartTabTimer();
}

void HttpViewPaneLogic::OnTabTimer(const GridRowEntry* selected, bool shownOnScreen, IHttpViewWindows& windows,
                                   ContentTypeTest isImageContentType) {
    // Stopped first so that each started timer ticks only once.
    windows.StopTabTimer();
    if (severalRows_ || !shownOnScreen || !shownRow_ || selected == nullptr) return;
    // Only the copied row's id is compared; the live transaction's Id must then still match the
    // shown one.
    if (selected->transactionId != shownRow_->transactionId) return;
    const uint32_t id = selected->transaction != nullptr ? selected->transaction->Id : 0;
    if (id != shownTransactionId_) return;
    ShowRecord(selected, outbound_, windows, isImageContentType);
}

void HttpViewPaneLogic::Forget() {
    shownRow_.reset();
    shownTransactionId_ = 0;
    cache_.Clear();
    headerKey_.Invalidate();
}

// ---- the HTML view ----

std::string HtmlDocumentText(std::string_view html) {
    return html.empty() ? std::string("<html></html>") : std::string(html);
}

std::optional<std::string> HtmlViewState::SetHtml(std::string_view html) {
    // Once the browser is ready, nothing is stored and the document is returned to be written at
    // once.
    if (ready_) return HtmlDocumentText(html);
    // A later call replaces any text still waiting, so only the last text given is written.
    text_.assign(html);
    pending_ = true;
    return std::nullopt;
}

std::optional<std::string> HtmlViewState::OnDocumentComplete(bool ownView) {
    // Reports from other browsers neither make this view ready nor release its text.
    if (!ownView) return std::nullopt;
    ready_ = true;
    if (!pending_) return std::nullopt;
    pending_ = false;
    std::string text = std::move(text_);
    // A moved-from string is valid but unspecified, so it is cleared to leave the state empty.
    text_.clear();
    return HtmlDocumentText(text);
}

}  // namespace velmora::ui
