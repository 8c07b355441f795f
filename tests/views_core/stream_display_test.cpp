/*
 * Tests the plain display types of the stream pane and the free functions that work on them. A
 * StreamDisplayItem holds list texts, its own rows and payload, and an optional shared_ptr to
 * decoded StreamDisplayItemDetails. Copies share that details object, and moves take it over. The
 * Effective* accessors read the details only when DetailsReady is set and details are attached.
 * IsSameStreamMessage and StreamViewsEqual each look at their own set of fields, and the
 * FieldChanges table lists the expected result of changing each field. StreamViewsEqual also
 * ignores the counts, the head and the call rows.
 */
#include "views/core/stream_display.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace velmora::ui;
using velmora::session::WebSocketCacheEntry;

namespace {

// The details carry a Hex preferred tab and a "Decoded" row. These differ from SampleItem's own
// Pretty tab and "Bytes" row, so a test can tell which source an accessor read.
std::shared_ptr<StreamDisplayItemDetails> MakeDetails(const std::string& preview) {
    auto details = std::make_shared<StreamDisplayItemDetails>();
    details->PreviewText = preview;
    details->Rows.push_back(MakeStreamDetailRow("Decoded", "Yes", StreamRowGroup::Response));
    details->Payload.Pretty = "{\n}\n";
    details->Payload.IsJson = true;
    details->PreferredTab = DetailTab::Hex;
    return details;
}

// A WebSocket item with a few of everything.
StreamDisplayItem SampleItem() {
    // Every field gets a value other than its default, except CategoryText (empty) and
    // DetailsReady (false). This lets the FieldChanges table see a change in any field.
    StreamDisplayItem item;
    item.Number = 4;
    item.DetailsRevision = 1;
    item.OffsetText = "1.250";
    item.DirectionCaption = "Recv";
    item.Direction = StreamDirection::Received;
    item.TypeText = "Text";
    item.CategoryText = "";
    item.BytesText = "12";
    item.PreviewText = "hello";
    item.Rows.push_back(MakeStreamDetailRow("Bytes", "12", StreamRowGroup::Response));
    item.Payload.Raw = "hello";
    item.PreferredTab = DetailTab::Pretty;
    item.BlockIndex = 7;
    item.PacketId = 31;
    item.Timing = 1700000001250;
    item.IsSent = false;
    item.DetailsReady = false;
    return item;
}

// A new item counts as ready (DetailsReady is true) even though it has no details; every other
// field starts empty, zero, None or NotSet.
TEST(StreamDisplayTest, ConstructedDefaults) {
    const StreamDisplayItem item;
    EXPECT_EQ(item.Number, 0);
    EXPECT_EQ(item.DetailsRevision, 0);
    EXPECT_TRUE(item.OffsetText.empty() && item.DirectionCaption.empty() && item.TypeText.empty() &&
                item.CategoryText.empty() && item.BytesText.empty() && item.PreviewText.empty());
    EXPECT_EQ(item.Direction, StreamDirection::None);
    EXPECT_TRUE(item.Rows.empty());
    EXPECT_EQ(item.PreferredTab, DetailTab::NotSet);
    EXPECT_EQ(item.Details, nullptr);
    EXPECT_EQ(item.BlockIndex, 0u);
    EXPECT_EQ(item.PacketId, 0);
    EXPECT_EQ(item.Timing, 0);
    EXPECT_FALSE(item.IsSent);
    EXPECT_TRUE(item.DetailsReady);

    const StreamPayloadText payload;
    EXPECT_TRUE(payload.Pretty.empty() && payload.Raw.empty() && payload.Hex.empty());
    EXPECT_FALSE(payload.IsJson);

    const StreamDisplayItemDetails details;
    EXPECT_TRUE(details.PreviewText.empty() && details.Rows.empty());
    EXPECT_EQ(details.PreferredTab, DetailTab::NotSet);

    const StreamView view;
    EXPECT_TRUE(view.Protocol.empty() && view.Items.empty() && view.CallSummary.empty() && view.ResponseHead.empty());
    EXPECT_EQ(view.RequestBlockCount, 0);
    EXPECT_EQ(view.ResponseBlockCount, 0);
}

TEST(StreamDisplayTest, DetailRowsAndTheirGroups) {
    const StreamDetailRow row = MakeStreamDetailRow("Name", "Value", StreamRowGroup::Trailers);
    EXPECT_EQ(row.Name, "Name");
    EXPECT_EQ(row.Value, "Value");
    EXPECT_EQ(row.Group, StreamRowGroup::Trailers);

    // Sent maps to Request and Received to Response. None and any value outside the enum, such as
    // 3 or -1, map to General.
    const std::pair<StreamDirection, StreamRowGroup> cases[] = {
        {StreamDirection::None, StreamRowGroup::General},
        {StreamDirection::Sent, StreamRowGroup::Request},
        {StreamDirection::Received, StreamRowGroup::Response},
        {static_cast<StreamDirection>(3), StreamRowGroup::General},
        {static_cast<StreamDirection>(-1), StreamRowGroup::General},
    };
    for (const auto& [direction, group] : cases) {
        EXPECT_EQ(RowGroupOfDirection(direction), group) << static_cast<int>(direction);
    }
}

// Copying and assigning raise the details' use count: 2 after the copy, 3 after the assignment. A
// move hands over its reference, so the count stays at 3, and the moved-from item is left with no
// rows and a null Details.
TEST(StreamDisplayTest, CopiesShareTheDetailsAndMovesTakeThem) {
    StreamDisplayItem source = SampleItem();
    source.Details = MakeDetails("decoded");
    const StreamDisplayItemDetails* shared = source.Details.get();

    StreamDisplayItem copy = source;
    EXPECT_EQ(copy.Details.get(), shared);
    EXPECT_EQ(source.Details.use_count(), 2);
    EXPECT_EQ(copy.Rows.size(), 1u);
    EXPECT_EQ(copy.Timing, source.Timing);

    StreamDisplayItem assigned;
    assigned = copy;
    EXPECT_EQ(assigned.Details.get(), shared);
    EXPECT_EQ(source.Details.use_count(), 3);

    StreamDisplayItem moved = std::move(assigned);
    EXPECT_EQ(moved.Details.get(), shared);
    EXPECT_TRUE(assigned.Rows.empty());
    EXPECT_EQ(assigned.Details, nullptr);
    EXPECT_EQ(source.Details.use_count(), 3);
    EXPECT_EQ(moved.Number, 4);
    EXPECT_EQ(moved.PacketId, 31);
}

// A weak_ptr watches the details, so the test can see when the last owner lets go.
TEST(StreamDisplayTest, DetailsLiveAsLongAsTheirLastHolder) {
    std::weak_ptr<StreamDisplayItemDetails> watch;
    std::optional<StreamDisplayItem> copy;
    {
        StreamDisplayItem source = SampleItem();
        source.Details = MakeDetails("kept");
        watch = source.Details;
        copy.emplace(source);
    }
    ASSERT_NE(copy->Details, nullptr);
    EXPECT_EQ(copy->Details->PreviewText, "kept");
    // The source went out of scope, so the copy is the only owner left.
    EXPECT_EQ(copy->Details.use_count(), 1);

    // The decoder cache holds the same details beyond every item.
    WebSocketCacheEntry entry;
    // A WebSocketCacheEntry shares the same details object and is keyed by the same PacketId.
    entry.PacketId = copy->PacketId;
    entry.Details = copy->Details;
    {
        std::vector<StreamDisplayItem> view(3, *copy);
        // The count is 5: the copy, the cache entry and the three items in the vector.
        EXPECT_EQ(entry.Details.use_count(), 5);
    }
    copy.reset();
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(entry.Details->Rows.at(0).Name, "Decoded");
    // Once the copy is gone, the cache entry is the last owner, and resetting it frees the
    // details.
    entry.Details.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(StreamDisplayTest, ViewsCopyAndMoveTheirItems) {
    StreamView view;
    view.Protocol = "WebSocket";
    view.Items = {SampleItem(), SampleItem()};
    view.Items[0].Details = MakeDetails("d");
    view.CallSummary.push_back(MakeStreamDetailRow("Protocol", "HTTP/2", StreamRowGroup::General));
    view.RequestBlockCount = 2;
    view.ResponseBlockCount = 5;
    view.ResponseHead = "HTTP/1.1 101 Switching Protocols\r\n";

    // A copied view equals its source and shares the first item's details.
    StreamView copy = view;
    EXPECT_TRUE(StreamViewsEqual(copy, view));
    EXPECT_EQ(copy.Items[0].Details, view.Items[0].Details);
    EXPECT_EQ(copy.CallSummary.size(), 1u);
    EXPECT_EQ(copy.ResponseBlockCount, 5);
    EXPECT_EQ(copy.ResponseHead, view.ResponseHead);

    const StreamView moved = std::move(copy);
    EXPECT_TRUE(copy.Items.empty());
    EXPECT_TRUE(copy.CallSummary.empty());
    EXPECT_EQ(moved.Items.size(), 2u);
    // The count is 2 (view and moved): the move handed the copy's reference over without adding
    // one.
    EXPECT_EQ(moved.Items[0].Details.use_count(), 2);
}

// The cases cover both flags. The details are used only when DetailsReady is set and Details is
// not null; otherwise the item's own rows, payload and tab are used.
TEST(StreamDisplayTest, EffectiveTextsComeFromReadyDetails) {
    const auto details = MakeDetails("decoded");
    const struct {
        const char* name;
        bool ready;
        bool withDetails;
        bool fromDetails;
    } cases[] = {
        {"ready with details", true, true, true},
        {"not ready with details", false, true, false},
        {"ready without details", true, false, false},
        {"neither", false, false, false},
    };
    for (const auto& c : cases) {
        StreamDisplayItem item = SampleItem();
        item.DetailsReady = c.ready;
        if (c.withDetails) item.Details = details;
        EXPECT_EQ(HasDecodedDetails(item), c.fromDetails) << c.name;
        // The accessors return references, so the test compares addresses to prove which object
        // was read.
        EXPECT_EQ(&EffectiveRows(item), c.fromDetails ? &details->Rows : &item.Rows) << c.name;
        EXPECT_EQ(&EffectivePayload(item), c.fromDetails ? &details->Payload : &item.Payload) << c.name;
        EXPECT_EQ(EffectivePreferredTab(item), c.fromDetails ? DetailTab::Hex : DetailTab::Pretty) << c.name;
    }
}

// FrameRefOf copies the block index, packet id and sent flag that locate the frame.
TEST(StreamDisplayTest, FrameReferenceOfAnItem) {
    StreamDisplayItem item = SampleItem();
    item.IsSent = true;
    const velmora::session::WebSocketFrameRef ref = FrameRefOf(item);
    EXPECT_EQ(ref.BlockIndex, 7u);
    EXPECT_EQ(ref.PacketId, 31);
    EXPECT_TRUE(ref.IsSent);
}

using ItemChange = std::function<void(StreamDisplayItem&)>;

// One edit of one field, plus the expected result of both comparisons after it.
struct FieldChange {
    const char* field;
    ItemChange change;
    bool sameMessage;  // item identity holds after the change
    bool sameList;     // view equality holds after the change
};

// Number, PacketId, IsSent, Direction, TypeText and BytesText change both message identity and
// list equality. OffsetText, DirectionCaption, CategoryText, BlockIndex and Timing change list
// equality only. The preview, the rows, the payload, the tab and the details fields change
// neither.
const std::vector<FieldChange>& FieldChanges() {
    static const std::vector<FieldChange> changes = {
        {"Number", [](StreamDisplayItem& i) { i.Number += 1; }, false, false},
        {"PacketId", [](StreamDisplayItem& i) { i.PacketId = 32; }, false, false},
        {"IsSent", [](StreamDisplayItem& i) { i.IsSent = true; }, false, false},
        {"Direction", [](StreamDisplayItem& i) { i.Direction = StreamDirection::Sent; }, false, false},
        {"TypeText", [](StreamDisplayItem& i) { i.TypeText = "Binary"; }, false, false},
        {"BytesText", [](StreamDisplayItem& i) { i.BytesText = "13"; }, false, false},
        {"OffsetText", [](StreamDisplayItem& i) { i.OffsetText = "1.251"; }, true, false},
        {"DirectionCaption", [](StreamDisplayItem& i) { i.DirectionCaption = "Sent"; }, true, false},
        {"CategoryText", [](StreamDisplayItem& i) { i.CategoryText = "Response message"; }, true, false},
        {"BlockIndex", [](StreamDisplayItem& i) { i.BlockIndex = 8; }, true, false},
        {"Timing", [](StreamDisplayItem& i) { i.Timing += 1; }, true, false},
        {"PreviewText", [](StreamDisplayItem& i) { i.PreviewText = "other"; }, true, true},
        {"Rows", [](StreamDisplayItem& i) { i.Rows.clear(); }, true, true},
        {"Payload", [](StreamDisplayItem& i) { i.Payload.Hex = "00"; }, true, true},
        {"PreferredTab", [](StreamDisplayItem& i) { i.PreferredTab = DetailTab::Raw; }, true, true},
        {"Details", [](StreamDisplayItem& i) { i.Details = MakeDetails("x"); }, true, true},
        {"DetailsReady", [](StreamDisplayItem& i) { i.DetailsReady = true; }, true, true},
        {"DetailsRevision", [](StreamDisplayItem& i) { i.DetailsRevision = 2; }, true, true},
    };
    // The table is built once, on first use, and shared by both tests below.
    return changes;
}

// Each change is checked with the arguments in both orders, which requires IsSameStreamMessage to
// give the same answer either way.
TEST(StreamDisplayTest, ItemIdentityChangesWithItsFieldsOnly) {
    const StreamDisplayItem base = SampleItem();
    EXPECT_TRUE(IsSameStreamMessage(base, base));
    for (const FieldChange& c : FieldChanges()) {
        StreamDisplayItem changed = base;
        c.change(changed);
        EXPECT_EQ(IsSameStreamMessage(base, changed), c.sameMessage) << c.field;
        EXPECT_EQ(IsSameStreamMessage(changed, base), c.sameMessage) << c.field;
    }
}

// Item 1 gets number 5 so that the two items differ, and each change is made to that item only.
TEST(StreamDisplayTest, ViewEqualityComparesWhatTheListShows) {
    StreamView base;
    base.Protocol = "WebSocket";
    base.Items = {SampleItem(), SampleItem()};
    base.Items[1].Number = 5;
    for (const FieldChange& c : FieldChanges()) {
        StreamView changed = base;
        c.change(changed.Items[1]);
        EXPECT_EQ(StreamViewsEqual(base, changed), c.sameList) << c.field;
    }

    // A different protocol or a different item count makes two views unequal, whichever view comes
    // first.
    StreamView other = base;
    other.Protocol = "SSE";
    EXPECT_FALSE(StreamViewsEqual(base, other));
    other = base;
    other.Items.pop_back();
    EXPECT_FALSE(StreamViewsEqual(base, other));
    EXPECT_FALSE(StreamViewsEqual(other, base));
    // The counts, the head and the call rows are no part of what is compared.
    other = base;
    other.RequestBlockCount = 9;
    other.ResponseHead = "x";
    other.CallSummary.push_back(MakeStreamDetailRow("a", "b", StreamRowGroup::General));
    EXPECT_TRUE(StreamViewsEqual(base, other));
    // An empty view and a view of a stream without messages differ.
    StreamView empty, noMessages;
    noMessages.Protocol = "SSE";
    EXPECT_TRUE(StreamViewsEqual(empty, StreamView{}));
    EXPECT_FALSE(StreamViewsEqual(empty, noMessages));
}

}  // namespace
