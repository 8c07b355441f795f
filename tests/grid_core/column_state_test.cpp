/*
 * Checks that a model's column layout, written out as bytes by SaveColumnState, is restored by
 * LoadColumnState into a model built with the same default columns. It also checks that damaged or
 * mismatched state is turned down without touching the model. AddDefaultColumns builds the five
 * shared columns, and Columns snapshots each column's item, width, visibility and alignment in
 * GetColumn order for comparison. The rejection test feeds truncated, extended, altered, random,
 * byte-flipped and differently shaped states. Each load must either take the whole state or leave
 * the saved bytes identical to the defaults.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "grid/core/report_model.h"

namespace {

using namespace velmora::ui;

// The column set that saver and loader must share. Column 4 starts hidden, so making it visible is
// a real change for the state to carry.
void AddDefaultColumns(ReportModel& model) {
    model.AddColumn(0, "", 15);
    model.AddColumn(1, "#", 50)->SetAlignment(CellAlignment::Center);
    model.AddColumn(2, "Url", 360);
    model.AddColumn(3, "Size", 60)->SetAlignment(CellAlignment::Right);
    model.AddColumn(4, "Type Category (Internal)", 120)->SetVisible(false);
}

// Defaulted equality lets whole column lists be compared in one expectation.
struct ColumnView {
    int item;
    int width;
    bool visible;
    CellAlignment alignment;
    friend bool operator==(const ColumnView&, const ColumnView&) = default;
};

// Walks positions 0 to count-1, so after MoveColumn the list reflects the new order as well as
// each column's settings.
std::vector<ColumnView> Columns(const ReportModel& model) {
    std::vector<ColumnView> columns;
    for (int i = 0; i < model.GetColumnCount(); ++i) {
        const ReportColumn* c = model.GetColumn(i);
        columns.push_back({c->GetItemIndex(), c->GetWidth(), c->IsVisible(), c->GetAlignment()});
    }
    return columns;
}

TEST(ColumnState, RoundTripsOrderWidthsVisibilityAlignmentAndSort) {
    ReportModel saved;
    AddDefaultColumns(saved);
    // Each setting differs from the defaults, so a load that ignored any of them would fail the
    // comparison.
    saved.MoveColumn(3, 0);
    saved.FindColumn(2)->SetWidth(500);
    saved.FindColumn(1)->SetVisible(false);
    saved.FindColumn(4)->SetVisible(true);
    saved.FindColumn(2)->SetAlignment(CellAlignment::Right);
    saved.SetSortOrder({{3, false}, {1, true}});
    const std::vector<uint8_t> state = saved.SaveColumnState();

    ReportModel restored;
    AddDefaultColumns(restored);
    ASSERT_TRUE(restored.LoadColumnState(state.data(), state.size()));
    EXPECT_EQ(Columns(restored), Columns(saved));
    EXPECT_EQ(restored.GetSortOrder(), saved.GetSortOrder());
    // Saving the restored model again must give the same bytes, so nothing is lost or reordered in
    // the round trip.
    EXPECT_EQ(restored.SaveColumnState(), state);
}

TEST(ColumnState, BadStateLeavesTheDefaults) {
    ReportModel source;
    AddDefaultColumns(source);
    source.MoveColumn(2, 0);
    source.SetSortColumn(3, true);
    const std::vector<uint8_t> good = source.SaveColumnState();

    std::vector<std::vector<uint8_t>> blobs;
    // Every proper prefix of the good state, from empty up to one byte short.
    for (size_t length = 0; length < good.size(); ++length) blobs.emplace_back(good.begin(), good.begin() + length);
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    blobs.push_back(trailing);
    std::vector<uint8_t> foreign = good;
    foreign[0] = 'X';
    blobs.push_back(foreign);
    // laterVersion writes 2 at offset 4, and the loop below expects it to be refused like the
    // other bad blobs.
    std::vector<uint8_t> laterVersion = good;
    laterVersion[4] = 2;
    blobs.push_back(laterVersion);
    // A fixed seed makes the random blobs the same on every run, so a failing blob index can be
    // reproduced.
    std::mt19937 random(20261214);
    for (int i = 0; i < 300; ++i) {
        // Lengths run from 0 to 199. Every other blob keeps the good state's first four bytes, so
        // parsing gets past the opening bytes into the body.
        std::vector<uint8_t> blob(random() % 200);
        for (uint8_t& byte : blob) byte = static_cast<uint8_t>(random());
        if (i % 2 == 0 && blob.size() >= 4) std::copy(good.begin(), good.begin() + 4, blob.begin());  // right magic
        blobs.push_back(blob);
    }
    // Every single byte of the good state flipped.
    const size_t firstFlipped = blobs.size();
    for (size_t at = 0; at < good.size(); ++at) {
        std::vector<uint8_t> flipped = good;
        flipped[at] ^= 0xFF;
        blobs.push_back(flipped);
    }
    const size_t endFlipped = blobs.size();
    // Written by grids with other columns.
    auto stateOf = [](const std::function<void(ReportModel&)>& build) {
        ReportModel model;
        build(model);
        return model.SaveColumnState();
    };
    // Each of these states comes from a valid model whose columns differ from the defaults: a
    // renamed caption, an extra column, or only two columns.
    blobs.push_back(stateOf([](ReportModel& m) {
        AddDefaultColumns(m);
        m.FindColumn(2)->SetCaption("Domain");
    }));
    blobs.push_back(stateOf([](ReportModel& m) {
        AddDefaultColumns(m);
        m.AddColumn(5, "Speed", 60);
    }));
    blobs.push_back(stateOf([](ReportModel& m) {
        m.AddColumn(0, "", 15);
        m.AddColumn(1, "#", 50);
    }));

    // Each blob meets a fresh default model, so the before-state is the untouched default layout.
    for (size_t i = 0; i < blobs.size(); ++i) {
        ReportModel model;
        AddDefaultColumns(model);
        const std::vector<uint8_t> before = model.SaveColumnState();
        bool applied = false;
        // A load must not throw on any input. The blob index in the message names the failing
        // case.
        EXPECT_NO_THROW(applied = model.LoadColumnState(blobs[i].data(), blobs[i].size())) << "blob " << i;
        if (applied) {
            // Only a flipped width byte can still read as a whole state of
            // these columns, and then all of it was taken.
            EXPECT_TRUE(i >= firstFlipped && i < endFlipped) << "blob " << i;
            EXPECT_EQ(model.SaveColumnState(), blobs[i]) << "blob " << i;
        } else {
            // A refused state must leave the model exactly as built, with nothing partly applied.
            EXPECT_EQ(model.SaveColumnState(), before) << "blob " << i;
        }
    }
    ReportModel model;
    AddDefaultColumns(model);
    // A null pointer with a non-zero length is refused.
    EXPECT_FALSE(model.LoadColumnState(nullptr, 10));
}

}  // namespace
