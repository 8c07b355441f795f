// A compressed JSON answer from velmora-engine's generator in the whole window:
// the engine hands over the decoded body with the compressed wire size beside
// it, so the response view formats it on the Content tab, builds its tree on
// the JSON tab, and the summary shows the compression.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "platform/ascii_case.h"
#include "shell/core/docking_panes.h"
#include "views/core/content_tree.h"
#include "views/core/syntax_view_logic.h"
#include "views/http_view_pane.h"
#include "views/summary_pane.h"
#include "views/syntax_edit_control.h"
#include "views/xml_json_viewer.h"
#include "traffic_generator.h"

using namespace velmora::session;
using namespace velmora::sim;
using std::chrono::seconds;
using velmora::platform::ContainsNoCase;
namespace tab = http_view_tab;

namespace {

constexpr uint64_t kGeneratedCount = 60;
constexpr uint64_t kSeed = 29;

// The first outbound compressed JSON answer the stand-in sends with these
// settings (the stand-in numbers its transactions from 1 in order), as the
// generator computes it.
struct Expected {
    uint32_t id = 0;
    std::unique_ptr<SessionItem> item;
};
std::optional<Expected> FirstCompressedJson() {
    GeneratorSettings settings;
    settings.Seed = kSeed;
    settings.Count = kGeneratedCount;
    settings.Rate = 0;
    settings.Sizes = SizeMix::Small;
    TrafficGenerator generator(settings);
    uint32_t id = 0;
    while (std::optional<SourceTransaction> t = generator.Next()) {
        ++id;
        const SessionItem& item = *t->Item;
        const std::string& head = item.Response.Header;
        if (item.IsClient && ContainsNoCase(head, "\r\ncontent-type: application/json\r\n") &&
            ContainsNoCase(head, "\r\ncontent-encoding: gzip\r\n"))
            return Expected{id, std::move(t->Item)};
    }
    return std::nullopt;
}

std::string Printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

class GeneratedBodiesWindow : public MainFrameWithStandInProcess {
protected:
    CPaneHttpView* ResponseView() const { return frame_->ViewPane(PaneId::ResponseView); }
    CPaneSummary* Summary() const { return dynamic_cast<CPaneSummary*>(frame_->GetPaneById(ToInt(PaneId::Summary))); }

    // Selects the session and waits until the response view shows it. The
    // stored session reaches the grid with the next flush of new rows, which
    // also selects the first row of a grid that had none.
    void Select(uint32_t id) {
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] {
                return frame_->OutboundGrid()->FindRecord(id) != nullptr &&
                       !frame_->Scheduler().IsTimerArmed(MainFrameTimer::FlushTransactions);
            },
            seconds(30)))
            << "the session's row did not come";
        frame_->SelectTransactions(SessionGrid::Outbound, {id});
        frame_->ArmRefreshTimers(true);
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] {
                CPaneHttpView* view = ResponseView();
                return !frame_->Scheduler().IsTimerArmed(MainFrameTimer::RefreshPanes) && view != nullptr &&
                       !view->Logic().SeveralRows() && view->ShownTransactionId() == id;
            },
            seconds(30)))
            << "the response view did not show the session";
    }
    // Puts a tab on top as a click does and waits until its fill has run.
    static void ShowTab(CPaneHttpView* view, int tabId) {
        const int index = view->TabStrip()->FindTabIndex(tabId);
        ASSERT_GE(index, 0) << tabId;
        view->TabStrip()->SetSelection(static_cast<size_t>(index));
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !view->IsTabTimerRunning(); }, seconds(30)));
        testsupport::PumpPendingEvents();
    }
};

TEST_F(GeneratedBodiesWindow, ACompressedJsonResponseShowsFormattedTextATreeAndTheCompressionBlock) {
    std::optional<Expected> expected = FirstCompressedJson();
    ASSERT_TRUE(expected) << "the run holds no compressed JSON answer";
    const MessagePart& sent = expected->item->Response;
    ASSERT_LT(sent.ContentSizeRaw, sent.ContentSizeUnzip);

    Start({"--count", std::to_string(kGeneratedCount), "--seed", std::to_string(kSeed), "--rate", "0", "--sizes", "small"});
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] {
            return !standIn_->Lines("source done").empty() && frame_->Store().Count() == kGeneratedCount &&
                   frame_->Reader().QueuedMessageCount() == 0;
        },
        seconds(120)))
        << frame_->Store().Count() << " records";
    const HttpTransaction* stored = frame_->Store().FindTransaction(expected->id);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->Response.ContentBytes, sent.ContentSizeUnzip);

    frame_->ShowToolPane(ToInt(PaneId::Summary));
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return Summary() != nullptr && Summary()->IsShownOnScreen(); },
                                             seconds(30)));
    Select(expected->id);
    CPaneHttpView* response = ResponseView();

    // The Content tab: the body formatted as JSON, not a dump of gzip bytes.
    ShowTab(response, tab::kContent);
    auto* content = dynamic_cast<CSyntaxEditControl*>(response->TabWindow(tab::kContent));
    ASSERT_NE(content, nullptr);
    const std::string text = content->GetText();
    EXPECT_TRUE(text.starts_with("{\n   \"items\" : [\n")) << text.substr(0, 200);
    EXPECT_EQ(content->GetLexerKind(), LexerKind::Json);

    // The JSON tab: a tree of the body's items.
    ShowTab(response, tab::kJson);
    auto* viewer = dynamic_cast<CXmlJsonViewer*>(response->TabWindow(tab::kJson));
    ASSERT_NE(viewer, nullptr);
    const TreeNode& root = viewer->GetTree();
    std::string body;
    for (const ContentBlock& block : sent.Blocks) body.append(reinterpret_cast<const char*>(block.Payload.get()), block.Length);
    size_t items = 0;
    for (size_t at = body.find("{\"id\":"); at != std::string::npos; at = body.find("{\"id\":", at + 1)) ++items;
    ASSERT_GT(items, 0u);
    const TreeNode* list = nullptr;
    std::vector<const TreeNode*> pending{&root};
    while (!pending.empty() && list == nullptr) {
        const TreeNode* node = pending.back();
        pending.pop_back();
        if (node->Name == "items") list = node;
        for (const auto& child : node->Children) pending.push_back(child.get());
    }
    ASSERT_NE(list, nullptr) << "no tree of the body";
    ASSERT_EQ(list->Children.size(), items);
    EXPECT_EQ(list->Children.front()->Name, "[0]");

    // The summary's compression block, from the wire and decoded sizes.
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return Summary()->FindValue({"Response", "Compression"}, "Content encoding") == "gzip"; }, seconds(30)));
    EXPECT_EQ(Summary()->FindValue({"Response", "Compression"}, "Decompressed size (KB)"),
              Printed("%.3f", sent.ContentSizeUnzip / 1024.0));
    EXPECT_EQ(Summary()->FindValue({"Response", "Compression"}, "Compression ratio"),
              Printed("%.1f %%", (double(sent.ContentSizeUnzip) - sent.ContentSizeRaw) * 100 / sent.ContentSizeUnzip));
    EXPECT_EQ(Summary()->FindValue({"Response"}, "Content size (KB)"), Printed("%.3f", sent.ContentSizeRaw / 1024.0));
}

}  // namespace
