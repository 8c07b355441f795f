// The saved layout: its text round trip, every value that does not load, and
// "NormalLayout" in the profile from one start to the next.
#include <gtest/gtest.h>
#include <json/json.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_dock.h"
#include "platform/profile.h"
#include "shell/core/dock_layout_store.h"
#include "shell/core/docking_panes.h"
#include "platform/diag_log.h"
#include "support/test_env.h"

using namespace velmora::platform;
using namespace velmora::ui;

using dockfake::FakeDockHost;
using dockfake::RecordingFrame;
using P = PaneId;

namespace {

// Every pane, two groups, all three kinds of marks, and a perspective with
// the characters a layout text must carry unchanged.
DockLayout SampleLayout() {
    // Every id in kAllPaneIds is added first, because AttachAsTab, Close, AutoHide and
    // BringToFront below act on panes that the layer already holds.
    DockLayerState layer;
    for (PaneId id : kAllPaneIds) layer.AddPane(id);
    // Timeline and Summary join Structure as tabs and Filter joins Highlighting, which makes the
    // two groups; Highlighting, a group member, is then closed and Summary, a tab, is auto-hidden.
    layer.AttachAsTab(P::Timeline, P::Structure);
    layer.AttachAsTab(P::Summary, P::Structure);
    layer.AttachAsTab(P::Filter, P::Highlighting);
    layer.Close(P::Highlighting);
    layer.AutoHide(P::Summary);
    layer.BringToFront(P::Structure);
    // The perspective text holds a newline, double quotes, a backslash, a tab, non-ASCII bytes and
    // an escaped semicolon, so RoundTrip can only pass if the serializer escapes all of them on
    // one line and the parser restores each byte.
    return {"layout2|name=1005;caption=Str\\;ucture\nx;dir=1|\"q\" \\ \xC3\xA9 \t|dock_size(1,0,0)=360|", layer};
}

// Only used on text that SerializeDockLayout produced, so the stream extraction always gets a
// complete JSON document here.
Json::Value AsJson(const std::string& text) {
    Json::Value root;
    std::istringstream in(text);
    in >> root;
    return root;
}

// Uses jsoncpp's default builder settings, so the edited tree comes back as indented, multi-line
// JSON rather than the serializer's single line.
std::string Write(const Json::Value& root) {
    Json::StreamWriterBuilder writer;
    return Json::writeString(writer, root);
}

// The layout must survive serialize then parse with equal panes, groups, marks and perspective,
// and the text must be a JSON object whose "version" equals kDockLayoutFormatVersion.
TEST(SavedLayoutTest, RoundTrip) {
    DockLayout layout = SampleLayout();
    std::string text = SerializeDockLayout(layout);
    EXPECT_EQ(text.find('\n'), std::string::npos) << "one line in the profile";
    std::optional<DockLayout> back = ParseDockLayout(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, layout);
    EXPECT_EQ(AsJson(text)["version"].asInt(), kDockLayoutFormatVersion);
}

// The assertion on the unedited text comes first, so any failure in the loops can only come from
// the edit or the raw text under test.
TEST(SavedLayoutTest, ValuesThatDoNotLoad) {
    const std::string valid = SerializeDockLayout(SampleLayout());
    ASSERT_TRUE(ParseDockLayout(valid));
    using Edit = std::function<void(Json::Value&)>;
    struct Case {
        const char* what;
        Edit edit;
    };
    // Returns a reference into the tree, so each edit changes the parsed copy in place; on a
    // non-const jsoncpp value, indexing also creates the member if it is absent.
    auto pane = [](Json::Value& root, int index) -> Json::Value& { return root["panes"][index]; };
    const std::vector<Case> edits = {
        {"another version", [](Json::Value& r) { r["version"] = kDockLayoutFormatVersion + 1; }},
        {"version as text", [](Json::Value& r) { r["version"] = "1"; }},
        {"no version", [](Json::Value& r) { r.removeMember("version"); }},
        {"a PaneId missing", [](Json::Value& r) { r["panes"].resize(r["panes"].size() - 1); }},
        {"a PaneId twice", [&](Json::Value& r) { pane(r, 0)["id"] = pane(r, 1)["id"]; }},
        {"an unknown id", [&](Json::Value& r) { pane(r, 0)["id"] = 1006; }},
        {"an id as text", [&](Json::Value& r) { pane(r, 0)["id"] = "1005"; }},
        {"a 24th pane", [&](Json::Value& r) { r["panes"].append(pane(r, 0)); }},
        {"a mark not a flag", [&](Json::Value& r) { pane(r, 3)["closed"] = 1; }},
        {"a mark missing", [&](Json::Value& r) { pane(r, 3).removeMember("autoHidden"); }},
        {"closed and auto-hidden", [&](Json::Value& r) {
             // Each mark is a valid flag on its own; the case is rejected only because one pane
             // carries both marks at once.
             pane(r, 3)["closed"] = true;
             pane(r, 3)["autoHidden"] = true;
         }},
        {"no panes", [](Json::Value& r) { r.removeMember("panes"); }},
        {"no groups", [](Json::Value& r) { r.removeMember("groups"); }},
        {"the left pane as a tab", [](Json::Value& r) { r["groups"][0]["members"].append(1031); }},
        {"a pane in two groups", [](Json::Value& r) { r["groups"][1]["members"].append(1005); }},
        {"a front that is no member", [](Json::Value& r) { r["groups"][0]["front"] = 1032; }},
        {"an empty group", [](Json::Value& r) {
             // The group has a front but an empty members array, so it fails even though its front
             // is an id used elsewhere.
             Json::Value& group = r["groups"].append(Json::Value(Json::objectValue));
             group["members"] = Json::Value(Json::arrayValue);
             group["front"] = 1032;
         }},
        {"no perspective", [](Json::Value& r) { r.removeMember("perspective"); }},
        {"perspective not text", [](Json::Value& r) { r["perspective"] = 5; }},
        {"a floating width past its range",
         [](Json::Value& r) { r["perspective"] = "layout2|name=1005;floatw=99999999999;dir=1|dock_size(1,0,0)=360|"; }},
        {"not an object", [](Json::Value& r) { r = Json::Value(Json::arrayValue); }},
    };
    // Each case re-parses the unedited text into a fresh tree, so edits never pile up from one
    // case to the next.
    for (const Case& c : edits) {
        SCOPED_TRACE(c.what);
        Json::Value root = AsJson(valid);
        c.edit(root);
        EXPECT_FALSE(ParseDockLayout(Write(root)));
    }
    // Raw texts that never reach a tree: empty, a bare word, a cut-off half, valid JSON with
    // trailing content, a duplicated key, unbalanced bracket runs of two lengths, a balanced
    // 40-deep array that is well formed but no object, and a perspective that opens deep nesting.
    for (const std::string& text :
         {std::string(), std::string("NormalLayout"), valid.substr(0, valid.size() / 2), valid + " {}",
          std::string("{\"version\":1,\"version\":1}"), std::string(1001, '['), std::string(200000, '['),
          std::string(40, '[') + std::string(40, ']'), "{\"perspective\":" + std::string(5000, '[')}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseDockLayout(text));
    }
}

// Members are built in declaration order, so env exists before the constructor body opens the user
// profile.
struct ProfileFixture : ::testing::Test {
    testsupport::TestEnvironment env;
    Profile profile;
    ProfileFixture() { profile.Open(Profile::UserProfilePath()); }

    // Reads back the raw stored value, so a test can compare it with what it wrote without going
    // through ParseDockLayout.
    std::optional<velmora::platform::ProfileValue> Saved() const {
        return profile.Get(kDockingLayoutsSection, kNormalLayoutName);
    }
};

// The inner scope builds panes on an empty profile, changes the layout, saves, and copies the host
// state and places; the outer part restores from a freshly opened Profile, so only what reached
// the stored profile can pass.
TEST_F(ProfileFixture, SavedAtShutdownAndRestoredAtTheNextStart) {
    DockLayerState atExit;
    std::map<PaneId, dockfake::Place> placesAtExit;
    {
        FakeDockHost host;
        RecordingFrame frame;
        DockingPanes panes(host, frame);
        panes.CreateDockingPanes(profile);  // first start: nothing saved yet
        panes.ApplyLayoutPreset(1, false);
        panes.ReopenPane(ToInt(P::Composer));
        host.AutoHide(P::Timeline);
        host.BringToFront(P::Summary);
        ASSERT_TRUE(panes.SaveNormalLayout(profile));
        // Copied after the save, so the expected state includes Timeline auto-hidden and Summary
        // in front of its group.
        atExit = host.state;
        placesAtExit = host.places;
    }
    // A new Profile object reopens the same path instead of reusing the one written to above.
    Profile reread;
    reread.Open(Profile::UserProfilePath());
    FakeDockHost host;
    RecordingFrame frame;
    DockingPanes panes(host, frame);
    panes.CreateDockingPanes(reread);
    EXPECT_EQ(host.state, atExit);
    EXPECT_EQ(host.places, placesAtExit);
    EXPECT_TRUE(host.IsAutoHidden(P::Timeline));
    EXPECT_EQ(host.state.GroupOf(P::Structure)->front, P::Summary);
}

// The panes are never created here, so SaveNormalLayout must return false and leave the stored
// text exactly as written.
TEST_F(ProfileFixture, NothingSavedWhenThePanesWereNeverCreated) {
    profile.WriteString(kDockingLayoutsSection, kNormalLayoutName, SerializeDockLayout(SampleLayout()));
    FakeDockHost host;
    RecordingFrame frame;
    DockingPanes panes(host, frame);
    EXPECT_FALSE(panes.SaveNormalLayout(profile));
    EXPECT_EQ(std::get<std::string>(*Saved()), SerializeDockLayout(SampleLayout()));
}

// Each value must make ReadNormalLayout return nothing and must make CreateDockingPanes fall back
// to the same three visible panes.
TEST_F(ProfileFixture, DamagedForeignIncompleteOrMissingValuesGiveTheBottomPreset) {
    DockLayout incomplete = SampleLayout();
    // A layer holding only Structure and no groups, so the serialized text is well formed but does
    // not name every pane.
    incomplete.layer = *DockLayerState::FromParts({{P::Structure, false, false}}, {});
    const std::vector<std::optional<velmora::platform::ProfileValue>> values = {
        std::nullopt,                                  // deleted when a new version started
        std::string("{\"version\":1"),                 // damaged
        std::string("layout2|name=1005;dir=1|"),       // another program's format
        SerializeDockLayout(incomplete),               // does not name every pane
        int64_t{42},                                   // not a text
    };
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        // The section is cleared first, so the nullopt case really leaves no value and no earlier
        // iteration's value is carried over.
        profile.DeleteSection(kDockingLayoutsSection);
        if (values[i]) {
            if (auto* text = std::get_if<std::string>(&*values[i]))
                profile.WriteString(kDockingLayoutsSection, kNormalLayoutName, *text);
            else
                profile.WriteInt(kDockingLayoutsSection, kNormalLayoutName, std::get<int64_t>(*values[i]));
        }
        // Checked before building panes, so the fallback is tied to the value being rejected
        // rather than to something CreateDockingPanes does.
        EXPECT_FALSE(ReadNormalLayout(profile));
        FakeDockHost host;
        RecordingFrame frame;
        DockingPanes panes(host, frame);
        panes.CreateDockingPanes(profile);
        auto visible = host.VisiblePanes();
        EXPECT_EQ(visible, (std::vector<PaneId>{P::LeftActionPane, P::RequestView, P::ResponseView}));
        EXPECT_EQ(host.PlaceOf(P::ResponseView), "beside 1011 1");
    }
}

// Diagnostics are switched on and a value nested 1001 deep is stored; the restore must fall back
// to the preset and write the rejection line to the log once.
TEST_F(ProfileFixture, ALayoutNestedPastTheLimitGivesThePresetAndOneDiagnosticsLine) {
    profile.WriteInt("Settings", "EnableDiagnosticLogs", 1);
    profile.WriteString(kDockingLayoutsSection, kNormalLayoutName, std::string(1001, '[') + std::string(1001, ']'));
    Profile reread;
    reread.Open(Profile::UserProfilePath());
    FakeDockHost host;
    RecordingFrame frame;
    DockingPanes panes(host, frame);
    panes.CreateDockingPanes(reread);
    EXPECT_EQ(host.VisiblePanes(), (std::vector<PaneId>{P::LeftActionPane, P::RequestView, P::ResponseView}));
    const std::string log = testsupport::ReadFileText(DiagnosticLogPath());
    const std::string line = "The profile value DockingPaneLayouts\\NormalLayout is no docking layout";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    // The second search starts one character past the first match, so npos means the line appears
    // exactly once.
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << "one line only: " << log;
}

}  // namespace
