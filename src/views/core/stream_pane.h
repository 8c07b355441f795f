#pragma once
// The stream-messages pane's logic without its windows: which stream it
// shows, when a refresh leaves the list alone, extends it or rebuilds it,
// the type, direction and search filters, the selected message kept across
// refills, and what the Info grid and the text view show. The pane's window
// (views/stream_messages_pane.h) answers IStreamPaneWindows.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "session/content_type_mappings.h"
#include "session/http_transaction.h"
#include "views/core/stream_display.h"
#include "widgets/core/report_cells.h"

namespace velmora::ui {

// The filter row's entries and captions.
inline constexpr std::string_view kAllTypesCaption = "All types";
inline constexpr std::string_view kAllDirectionsCaption = "All directions";
inline constexpr std::string_view kSearchCueText = "Search payloads";

// The texts the details show without a selected message.
inline constexpr std::string_view kNoStreamText = "Select a WebSocket, SSE or gRPC session to see its messages.";
inline constexpr std::string_view kNoWebSocketMessagesText = "No messages were captured on this connection.";
inline constexpr std::string_view kNoSseEventsText = "No events were captured on this stream.";
inline constexpr std::string_view kNoGrpcMessagesText = "No gRPC messages were captured.";
inline constexpr std::string_view kNoStreamItemsText = "This stream has no items.";
inline constexpr std::string_view kNoMatchText = "No message matches the current filters.";

// The kinds the usage counters note the first time each is shown.
enum class StreamKind : int { WebSocket = 0, Sse = 1, Grpc = 2 };

// The state of the three filters: the type entry (its index, 0 all types,
// and its text), the direction entry (0 all, 1 sent, 2 received) and the
// search text as typed.
struct StreamFilter {
    int typeIndex = 0;
    std::string typeText;
    int direction = 0;
    std::string search;
};

// The type filter's entries for a view of `protocol`, entry 0 included.
std::vector<std::string> TypeFilterEntries(std::string_view protocol);
// The direction filter's entries, entry 0 included.
std::vector<std::string> DirectionFilterEntries();

// Whether `item` passes all three filters. The search ignores ASCII letter
// case and the spaces around it, and looks in the preview, the type, the
// effective Pretty and Raw texts and the effective rows' values.
bool PassesFilter(const StreamDisplayItem& item, const StreamFilter& filter);

// One category of the Info grid.
struct StreamInfoCategory {
    std::string Caption;
    std::vector<StreamDetailRow> Rows;
};

// The categories the Info grid shows for `item` (null for none) of `view`,
// captioned by the type filter's protocol: the view's call rows and the
// item's rows by group, General, Request, Response and Trailers, each present
// only with rows. gRPC item rows of the General group take the item's
// direction; their call rows of the General group come first.
std::vector<StreamInfoCategory> BuildInfoCategories(std::string_view filterProtocol, const StreamView& view,
                                                    const StreamDisplayItem* item);

// The list's columns, in order; column i shows text i of AppendStreamRowTexts.
struct StreamListColumn {
    std::string_view caption;
    int width;
    CellAlignment alignment;
    std::string_view tooltip;
};
inline constexpr std::array<StreamListColumn, 6> kStreamListColumns{{
    {"#", 36, CellAlignment::Right, {}},
    {"Dir", 30, CellAlignment::Center, "Direction"},
    {"Offset", 60, CellAlignment::Left, "Offset in seconds"},
    {"Type", 62, CellAlignment::Left, {}},
    {"Bytes", 54, CellAlignment::Right, {}},
    {"Preview", 102, CellAlignment::Left, {}},
}};

// Appends the display texts of an item's row to `out`, one after another:
// number, direction arrow, offset, type, size and preview, each as UTF-8;
// ends[i] is where text i ends in `out`.
void AppendStreamRowTexts(const StreamDisplayItem& item, std::string& out, std::array<uint32_t, 6>& ends);

// What the text view is to show: a text with its syntax kind, or nothing.
struct StreamTextContent {
    bool clear = false;
    std::string_view text;
    session::LexerKind kind = session::LexerKind::None;
    bool hideHexToggle = false;
};

// The text of `tab` for `item`, or `emptyText` (which clears the view when
// empty) without one.
StreamTextContent StreamTextFor(const StreamDisplayItem* item, DetailTab tab, std::string_view emptyText);

// What the logic asks of the pane's windows. The list, the info grid and the
// text view may be missing (no window yet); the calls on a missing one do
// nothing.
class IStreamPaneWindows {
public:
    virtual bool HasWindow() const = 0;
    // The list of messages, one row per item holding its number.
    virtual bool HasList() const = 0;
    virtual void RemoveAllRows() = 0;
    virtual void AddRow(const StreamDisplayItem& item) = 0;
    // The rows added since the last call are shown.
    virtual void CommitRows() = 0;
    // The number held by the focused row, 0 when there is none.
    virtual int FocusedRowNumber() const = 0;
    // Focuses, selects and scrolls to the first row holding `number` (or the
    // first row); false when there is none.
    virtual bool FocusRowByNumber(int number) = 0;
    virtual bool FocusFirstRow() = 0;
    // The filter row.
    virtual bool IsFilterDropDownOpen() const = 0;
    // Refills the type combo with `entries`, selects entry 0 and lays out.
    virtual void SetTypeFilterEntries(const std::vector<std::string>& entries) = 0;
    // The details.
    virtual bool HasInfoGrid() const = 0;
    virtual void ShowInfo(const std::vector<StreamInfoCategory>& categories) = 0;
    virtual void SelectDetailTab(DetailTab tab) = 0;  // raises no tab change
    virtual bool HasTextView() const = 0;
    virtual bool IsTextViewShown() const = 0;
    virtual void SetTextViewShown(bool shown) = 0;
    virtual void ClearText() = 0;
    virtual void SetText(std::string_view text, session::LexerKind kind, bool hideHexToggle) = 0;
    // The one-shot refresh timer.
    virtual void StartRefreshTimer() = 0;
    virtual void StopRefreshTimer() = 0;
    // The store's transaction of that id, null once it was freed.
    virtual session::HttpTransaction* FindTransaction(uint32_t id) const = 0;
    virtual void MarkStreamSeen(StreamKind kind) = 0;

protected:
    ~IStreamPaneWindows() = default;
};

class StreamPaneLogic {
public:
    static constexpr int kRefreshMs = 150;

    explicit StreamPaneLogic(IStreamPaneWindows& windows) : windows_(windows) {}

    // The pane protocol: the one selected session's transaction (null for a
    // row without one), or several or no rows.
    void ShowRecord(session::HttpTransaction* transaction);
    void ShowRecords();
    // Kills the refresh timer and forgets the pending refresh.
    void CancelPendingRefresh();
    // Shows nothing.
    void ClearStream();
    // The refresh timer fired.
    void OnRefreshTimer();
    // The window went: nothing is pending; the view is kept for a new window.
    void OnWindowDestroyed();

    // The refresh of one stream.
    void ShowStream(session::HttpTransaction* transaction);
    void SetStreamView(session::HttpTransaction* transaction, StreamView view);
    void ReplaceView(StreamView view);

    // The filters and the list.
    void SetFilter(StreamFilter filter) { filter_ = std::move(filter); }
    const StreamFilter& Filter() const { return filter_; }
    void SetTypeFilterChoices(std::string_view protocol);
    void RefillList();
    void AppendRows(size_t first);
    void SelectFirst();
    void SelectByNumber(int number);
    // The item of the focused row, null for none.
    StreamDisplayItem* GetSelectedItem();
    std::string_view GetEmptyStateText() const;

    // The details.
    void ShowSelectedItem();
    // Builds the details of an item of the shown record that waits for them
    // (a WebSocket frame decoded, an SSE event's rows and texts made), while
    // the store still holds the record; raises its DetailsRevision. True when
    // it built them.
    bool BuildDetails(StreamDisplayItem& item);
    // PassesFilter over the list's filter; an SSE item gets its details first
    // when the filter searches.
    bool PassesListFilter(StreamDisplayItem& item);
    void ShowItemInfo(const StreamDisplayItem* item);
    void ShowDetailTab(DetailTab tab);
    void ShowItemText(const StreamDisplayItem* item);
    void ForgetDetailKeys();

    // The handlers.
    void OnFilterChanged();
    void OnFilterDropDownClosed();
    void OnListSelectionChanged();
    void OnTabChanged(DetailTab tab);

    // The state, as the window and the tests read it.
    const StreamView& ShownView() const { return view_; }
    session::HttpTransaction* ShownTransaction() const { return shown_; }
    uint32_t ShownTransactionId() const { return shownId_; }
    bool IsRefreshPending() const { return pending_; }
    bool IsTimerArmed() const { return timerArmed_; }
    bool IsRefillDeferred() const { return deferredRefill_; }
    int RememberedNumber() const { return remembered_; }
    int VisibleRowCount() const { return visibleRows_; }
    bool IsUpdating() const { return updating_; }
    DetailTab CurrentTab() const { return tab_; }
    bool UserChoseTab() const { return userChoseTab_; }
    const std::string& FilterProtocol() const { return filterProtocol_; }

private:
    struct InfoKey {
        int number = -1;
        int revision = -1;
        friend bool operator==(const InfoKey&, const InfoKey&) = default;
    };
    struct TextKey {
        int number = -1;
        DetailTab tab = DetailTab::NotSet;
        int revision = -1;
        std::string text;
        session::LexerKind kind = session::LexerKind::None;
        bool clear = false;
        bool hideHexToggle = false;
        bool Matches(int n, DetailTab t, int r, const StreamTextContent& content) const;
    };

    bool IsShown(const session::HttpTransaction* transaction) const;
    void SetShown(session::HttpTransaction* transaction);
    // SetStreamView with the shown view's count and protocol taken before a
    // builder consumed its items; `listedChanged`: an item already listed is
    // another one now, so the rows are made again.
    void ApplyStreamView(session::HttpTransaction* transaction, StreamView view, size_t shownCount,
                         const std::string& shownProtocol, bool listedChanged);
    void CarryDecodedDetails(StreamView& view) const;
    void Reselect();

    IStreamPaneWindows& windows_;
    StreamView view_;
    session::HttpTransaction* shown_ = nullptr;
    uint32_t shownId_ = 0;
    session::HttpTransaction* pendingTransaction_ = nullptr;
    uint32_t pendingId_ = 0;
    bool pending_ = false;
    bool timerArmed_ = false;
    bool deferredRefill_ = false;
    int remembered_ = 0;
    int visibleRows_ = 0;
    bool updating_ = false;
    bool tabSelecting_ = false;
    DetailTab tab_ = DetailTab::Pretty;
    bool userChoseTab_ = false;
    std::string filterProtocol_;
    StreamFilter filter_;
    InfoKey infoKey_;
    TextKey textKey_;
    bool textStale_ = false;
};

}  // namespace velmora::ui
