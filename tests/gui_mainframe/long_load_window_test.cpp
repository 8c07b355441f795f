// Long loads in the whole window: a session file above 64 MiB and a large
// log folder show the real progress window, the toolkit's loop keeps running
// while they read, and a Cancel in the window leaves the sessions as they
// were.
#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/progdlg.h>

#include "formats/log_folder.h"
#include "frame_fixture.h"
#include "panes/core/main_ids.h"
#include "session/http_transaction.h"
#include "shell/core/capture_control.h"
#include "widgets/core/modal_seam.h"

using std::chrono::seconds;

namespace {

wxGenericProgressDialog* ShownProgressWindow() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxGenericProgressDialog*>(window); dialog != nullptr && dialog->IsShown())
            return dialog;
    return nullptr;
}

// A toolkit timeout every millisecond while the object lives: it runs only
// when the toolkit's loop runs, so inside a command only if the command lets
// the loop run. `tick` returns false to stop it.
class LoopProbe {
public:
    explicit LoopProbe(std::function<bool()> tick) : tick_(std::move(tick)) {
        source_ = g_timeout_add(1, &LoopProbe::Tick, this);
    }
    ~LoopProbe() {
        if (source_ != 0) g_source_remove(source_);
    }
    LoopProbe(const LoopProbe&) = delete;
    LoopProbe& operator=(const LoopProbe&) = delete;

private:
    static gboolean Tick(gpointer self) {
        auto* probe = static_cast<LoopProbe*>(self);
        if (probe->tick_()) return G_SOURCE_CONTINUE;
        probe->source_ = 0;
        return G_SOURCE_REMOVE;
    }
    std::function<bool()> tick_;
    guint source_ = 0;
};

class LongLoadWindow : public MainFrameWithStandInProcess {
protected:
    std::vector<uint32_t> Ids() const {
        std::vector<uint32_t> ids;
        for (const auto& t : frame_->Store().Transactions()) ids.push_back(t->Id);
        return ids;
    }
};

TEST_F(LongLoadWindow, CancellingTheOpenOfALargeFileLeavesTheSessionsAsTheyWere) {
    Start({"--count", "6", "--rate", "0", "--seed", "3", "--sizes", "small"});
    const TransactionStore& store = frame_->Store();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return store.Count() == 6; }, seconds(30)));
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return frame_->OutboundGrid()->GetRowCount() + frame_->InboundGrid()->GetRowCount() == 6; },
        seconds(30)));
    const std::vector<uint32_t> before = Ids();
    const bool stoppedBefore = frame_->IsCaptureStopped();

    // A valid session without records above the bound: opened whole, it
    // would empty the store.
    const std::string path = env_.Path("large.xml");
    {
        std::ofstream file(path, std::ios::binary);
        file << "<VelmoraSession Version=\"3\">" << std::string(kSessionProgressFileBytes + 1, '\n')
             << "</VelmoraSession>\n";
    }

    ScriptedModalPresenter presenter;
    ScopedModalOverride modal(presenter);
    presenter.Answer(IDOK);  // discard the captured sessions
    presenter.Answer(IDOK, path);
    bool clicked = false;
    int valueWhenClicked = -1;
    const auto deadline = std::chrono::steady_clock::now() + seconds(60);
    LoopProbe canceller([&] {
        wxGenericProgressDialog* dialog = ShownProgressWindow();
        if (dialog == nullptr) return std::chrono::steady_clock::now() < deadline;
        auto* cancel = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL));
        if (cancel == nullptr) return false;
        valueWhenClicked = dialog->GetValue();
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(cancel);
        cancel->GetEventHandler()->ProcessEvent(click);
        clicked = true;
        return false;
    });
    RunCommand(frame_, cmd::OpenSessions);

    ASSERT_TRUE(clicked) << "no progress window with a Cancel button was shown";
    EXPECT_LT(valueWhenClicked, 1000);
    EXPECT_EQ(Ids(), before);
    EXPECT_EQ(frame_->IsCaptureStopped(), stoppedBefore);
    EXPECT_EQ(presenter.Requests().size(), 2u);  // no box after the cancel
    EXPECT_EQ(presenter.Unanswered(), 0u);
    EXPECT_TRUE(testsupport::PumpEventsUntil([] { return ShownProgressWindow() == nullptr; }, seconds(30)));
    EXPECT_TRUE(frame_->IsEnabled());
    testsupport::PumpEventsUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(frame_->OutboundGrid()->GetRowCount() + frame_->InboundGrid()->GetRowCount(), 6);
}

// Live traffic goes on meanwhile: none of it joins the imported records.
TEST_F(LongLoadWindow, ALargeImportShowsProgressAndTheLoopRunsWhileItReads) {
    Start({"--rate", "200", "--seed", "4", "--sizes", "small"});
    const TransactionStore& store = frame_->Store();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return store.Count() >= 2; }, seconds(30)));
    constexpr uint32_t kCount = static_cast<uint32_t>(kLogImportProgressTransactions) + 50;
    const std::string folder = env_.Path("logs");
    const std::string hour = folder + "/5-3-2024/11 AM/1/";
    for (uint32_t number = 1; number <= kCount; ++number) {
        const std::string host = "h" + std::to_string(number) + ".example";
        WriteFile(velmora::formats::TransactionFilePath(hour, number, velmora::formats::kDetailsFileSuffix),
                  "Url: http://" + host + "/\nTimings: 100:110:200:210:300:400\n");
        WriteFile(velmora::formats::TransactionFilePath(hour, number, velmora::formats::kRequestHeaderFileSuffix),
                  "GET / HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
    }

    ScriptedModalPresenter presenter;
    ScopedModalOverride modal(presenter);
    presenter.Answer(IDOK);
    presenter.Answer(IDOK, folder);
    // Ticks of the loop while records are arriving, with the progress window shown.
    size_t ticksDuringImport = 0;
    const auto deadline = std::chrono::steady_clock::now() + seconds(120);
    LoopProbe probe([&] {
        if (store.IsReplaying() && store.Count() > 0 && store.Count() < kCount && ShownProgressWindow() != nullptr)
            ++ticksDuringImport;
        return std::chrono::steady_clock::now() < deadline;
    });
    RunCommand(frame_, cmd::ImportLogFolder);

    EXPECT_GT(ticksDuringImport, 0u) << "the loop did not run while the folder was read";
    ASSERT_EQ(store.Count(), kCount);
    for (uint32_t number = 1; number <= kCount; ++number)
        EXPECT_EQ(store.Transactions()[number - 1]->Url, "http://h" + std::to_string(number) + ".example/");
    testsupport::PumpEventsUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_TRUE(frame_->IsCaptureStopped());
    EXPECT_EQ(store.Count(), kCount);
    EXPECT_EQ(presenter.Requests().size(), 2u);
    EXPECT_TRUE(testsupport::PumpEventsUntil([] { return ShownProgressWindow() == nullptr; }, seconds(30)));
    EXPECT_TRUE(testsupport::PumpEventsUntil(
        [&] { return frame_->OutboundGrid()->GetRowCount() == static_cast<int>(kCount); }, seconds(30)));
}

}  // namespace
