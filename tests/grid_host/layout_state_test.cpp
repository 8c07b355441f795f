// The grid's layout in the profile: section names, the column state and the
// grouping switch, and damaged saved states.
#include <gtest/gtest.h>

#include <random>

#include "platform/profile.h"
#include "support/test_env.h"
#include "test_sessions_grid.h"

namespace gridhosttest {
namespace {

using velmora::platform::Profile;
using velmora::platform::ProfileBinary;

// Snapshot of one column. The defaulted == means two models match only when every column agrees on
// item, slot, width and visibility.
struct ColumnFacts {
    int item;
    int position;
    int width;
    bool visible;
    friend bool operator==(const ColumnFacts&, const ColumnFacts&) = default;
};

// Walks the columns in display order and records the loop index as the position, so a moved column
// shows up as a changed position.
std::vector<ColumnFacts> Facts(const ReportModel& model) {
    std::vector<ColumnFacts> facts;
    for (int i = 0; i < model.GetColumnCount(); ++i) {
        const ReportColumn* column = model.GetColumn(i);
        facts.push_back({column->GetItemIndex(), i, column->GetWidth(), column->IsVisible()});
    }
    return facts;
}

class GridLayoutState : public ::testing::Test {
protected:
    // Every test writes into and reads from this profile at the environment's path.
    void SetUp() override { ASSERT_TRUE(profile.Open(env.Path("profile"))); }
    testsupport::TestEnvironment env;
    Profile profile;
};

TEST_F(GridLayoutState, SectionNameCarriesTheControlId) {
    for (int id : {1001, 1002, 1003}) {
        EXPECT_EQ(TestSessionsGrid(id).GetLayoutSection(), "Layout\\GridControl" + std::to_string(id));
    }
}

// Each change below (move, width, hidden column, sort, grouping) must survive a save into the
// profile and a load into a host built from scratch.
TEST_F(GridLayoutState, StateAndGroupingRoundTripIntoANewHost) {
    TestSessionsGrid saved(1002);
    ReportModel& model = saved.Model();
    model.MoveColumn(kUrlItem, 1);
    model.FindColumn(kStatusItem)->SetWidth(222);
    model.FindColumn(kMethodItem)->SetVisible(false);
    model.SetSortOrder({{kSizeItem, false}});
    saved.ConnectionTreeMode = 1;
    saved.SaveGridState(profile);
    ASSERT_TRUE(profile.GetBinary("Layout\\GridControl1002", "State").has_value());
    // The -1 default would show up if the grouping switch had not been written to this section.
    EXPECT_EQ(profile.GetInt("Layout\\GridControl1002", "ConnectionTreeMode", -1), 1);

    // A separate Profile object opened on the same path, so the load reads what the first object
    // wrote there.
    Profile reread;
    ASSERT_TRUE(reread.Open(env.Path("profile")));
    TestSessionsGrid loaded(1002);
    // The fresh host must differ from the changed model first, or the equality after loading would
    // prove nothing.
    ASSERT_NE(Facts(loaded.Model()), Facts(model));
    loaded.LoadGridState(reread);
    EXPECT_EQ(Facts(loaded.Model()), Facts(model));
    EXPECT_EQ(loaded.Model().GetSortOrder(), model.GetSortOrder());
    EXPECT_EQ(loaded.ConnectionTreeMode, 1);

    // Another grid's section is its own.
    TestSessionsGrid other(1001);
    // Section 1001 was never written, so this grid keeps its built-in columns and grouping stays
    // 0.
    other.LoadGridState(reread);
    EXPECT_EQ(other.ConnectionTreeMode, 0);
    EXPECT_EQ(Facts(other.Model()), Facts(TestSessionsGrid(1001).Model()));
}

TEST_F(GridLayoutState, DamagedStateLeavesTheDefaults) {
    TestSessionsGrid reference(1001);
    reference.Model().FindColumn(kUrlItem)->SetWidth(400);
    // A genuine saved state, with one width changed, that the truncated and flipped cases are cut
    // from.
    const std::vector<uint8_t> good = reference.Model().SaveColumnState();
    const auto defaults = Facts(TestSessionsGrid(1001).Model());

    // Fixed seed 11, so the random cases are the same on every run.
    std::mt19937 random(11);
    std::vector<std::pair<std::string, ProfileBinary>> cases{
        {"empty", {}},
        {"truncated by one byte", ProfileBinary(good.begin(), good.end() - 1)},
        {"truncated to half", ProfileBinary(good.begin(), good.begin() + good.size() / 2)},
        {"one byte", {0x01}},
    };
    for (int i = 0; i < 20; ++i) {
        // random() % 200 gives 0 to 199, so the noise is 1 to 200 bytes long and never empty.
        ProfileBinary noise(1 + random() % 200);
        for (auto& byte : noise) byte = static_cast<uint8_t>(random());
        cases.emplace_back("random " + std::to_string(i), noise);
    }
    // Inverts all bits of every third byte, starting at byte 0, one byte per case.
    for (size_t at = 0; at < good.size(); at += 3) {
        ProfileBinary flipped = good;
        flipped[at] ^= 0xFF;
        cases.emplace_back("flipped byte " + std::to_string(at), flipped);
    }
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // Each case overwrites the same State value before a fresh grid loads it.
        ASSERT_TRUE(profile.WriteBinary("Layout\\GridControl1001", "State", bytes));
        TestSessionsGrid grid(1001);
        EXPECT_NO_THROW(grid.LoadGridState(profile));
        const auto facts = Facts(grid.Model());
        // A flipped byte may land on a width and still read whole; everything
        // else must leave the defaults.
        if (name.rfind("flipped", 0) != 0) {
            EXPECT_EQ(facts, defaults);
        }
        // Even a flipped state that still reads whole must not add or drop columns.
        EXPECT_EQ(grid.Model().GetColumnCount(), static_cast<int>(defaults.size()));
    }

    // Missing: the defaults and grouping off.
    Profile empty;
    // A profile at a different path that nothing writes to, so no State or grouping value exists.
    ASSERT_TRUE(empty.Open(env.Path("empty-profile")));
    TestSessionsGrid missing(1001);
    missing.LoadGridState(empty);
    EXPECT_EQ(Facts(missing.Model()), defaults);
    EXPECT_EQ(missing.ConnectionTreeMode, 0);
}

}  // namespace
}  // namespace gridhosttest
