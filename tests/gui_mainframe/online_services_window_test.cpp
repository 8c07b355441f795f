// The whole window with velmora-engine and the loopback server as web base:
// the sessions shared and opened again by their id, and the root
// certificate's installation through the engine.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "formats/session_file.h"
#include "frame_fixture.h"
#include "session/http_transaction.h"
#include "shell/core/online_services.h"
#include "shell/core/shared_logs.h"
#include "widgets/core/web_base.h"
#include "shell/main_frame_online_services.h"
#include "support/engine_process.h"
#include "support/loopback_http_server.h"
#include "widgets/core/modal_seam.h"

using std::chrono::seconds;

namespace {

// Adds a loopback HTTP server, a scripted modal presenter and its override. override_ is declared
// after modal_, so the presenter exists before the override takes it and outlives it.
class OnlineServicesWindow : public MainFrameWithStandInProcess {
protected:
    // Starts the engine with count small HTTP/1 sessions, no rate delay and a fixed seed. It then
    // waits up to 90 s until the source reports done, the store holds count records and the reader
    // and scheduler queues are empty.
    void StartWithTraffic(size_t count) {
        ASSERT_NO_FATAL_FAILURE(Start({"--count", std::to_string(count), "--rate", "0", "--seed", "94", "--sizes",
                                       "small", "--protocols", "http1=1"}));
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] {
                return !standIn_->Lines("source done").empty() && frame_->Store().Count() == count &&
                       frame_->Reader().QueuedMessageCount() == 0 && frame_->Scheduler().QueuedNewCount() == 0;
            },
            seconds(90)));
    }
    // Ids in the store's order, used to compare the upload and the reopened sessions.
    std::vector<uint32_t> StoredIds() const {
        std::vector<uint32_t> ids;
        for (const auto& record : frame_->Store().Transactions()) ids.push_back(record->Id);
        return ids;
    }

    // The requests of log sharing (the daily update check asks the server too).
    std::vector<testsupport::RecordedRequest> ShareRequests() const {
        std::vector<testsupport::RecordedRequest> requests;
        for (const auto& request : server_.Requests())
            if (request.target.rfind(kShareLogsPath, 0) == 0) requests.push_back(request);
        return requests;
    }

    testsupport::LoopbackHttpServer server_;
    ScriptedModalPresenter modal_;
    ScopedModalOverride override_{modal_};
};

TEST_F(OnlineServicesWindow, SharedSessionsOpenAgainByTheirId) {
    ASSERT_TRUE(server_.IsListening());
    profile_.WriteString(kWebBaseSection, kWebBaseValue, server_.BaseUrl());
    // The server keeps the uploaded document and hands it out again.
    auto uploaded = std::make_shared<std::string>();
    auto mutex = std::make_shared<std::mutex>();
    server_.SetScript([uploaded, mutex](const testsupport::RecordedRequest& request) {
        std::lock_guard lock(*mutex);
        // Every other target, the update check among them, gets a 404.
        if (request.target.rfind(kShareLogsPath, 0) != 0) return testsupport::ScriptedAnswer::Status(404, "Not Found");
        // A POST stores the body and returns the share id. Any later GET hands back the last
        // upload.
        if (request.method == "POST") {
            *uploaded = request.body;
            return testsupport::ScriptedAnswer::Ok("share-94");
        }
        return testsupport::ScriptedAnswer::Ok(*uploaded);
    });
    constexpr size_t kCount = 12;
    ASSERT_NO_FATAL_FAILURE(StartWithTraffic(kCount));
    WebRequestOptions options;
    options.connectTimeout = std::chrono::seconds(5);
    options.totalTimeout = std::chrono::seconds(30);
    frame_->OnlineServices().Logs().SetRequestOptions(options);
    const std::vector<uint32_t> ids = StoredIds();

    // Answers are used in the order the dialogs appear: first the consent, then the dialog showing
    // the id.
    modal_.Answer(IDOK);  // the consent
    modal_.Answer(IDOK);  // the share id
    RunCommand(frame_, cmd::ShareLogs);
    ASSERT_EQ(ShareRequests().size(), 1u);
    std::string document;
    {
        std::lock_guard lock(*mutex);
        document = *uploaded;
    }
    std::vector<std::unique_ptr<velmora::session::SessionItem>> items;
    ASSERT_TRUE(velmora::formats::LoadSessionString(items, document));
    ASSERT_EQ(items.size(), kCount);
    // The uploaded document keeps the store's order, so entry i has the i-th stored id.
    for (size_t i = 0; i < kCount; ++i) EXPECT_EQ(items[i]->Id, ids[i]);
    ASSERT_EQ(modal_.Requests().size(), 2u);
    EXPECT_EQ(modal_.Requests()[0].text, kShareLogsDialog);
    EXPECT_EQ(modal_.Requests()[1].text, kShareLogsDoneDialog);
    EXPECT_EQ(modal_.Requests()[1].texts, std::vector<std::string>{"share-94"});

    // Opening asks first whether to discard the current sessions, then asks for the id as text.
    modal_.Answer(IDOK);                      // discard the captured sessions
    modal_.AnswerTexts(IDOK, {"share-94"});  // the id to open
    RunCommand(frame_, cmd::OpenSharedLogs);
    ASSERT_EQ(ShareRequests().size(), 2u);
    EXPECT_EQ(ShareRequests()[1].method, "GET");
    // The id travels as a query parameter of the GET.
    EXPECT_NE(ShareRequests()[1].target.find("&id=share-94"), std::string::npos);
    EXPECT_EQ(modal_.Requests().size(), 4u);
    EXPECT_TRUE(frame_->IsCaptureStopped());
    // The reopened sessions carry the same ids, because the server returned exactly the uploaded
    // document.
    EXPECT_EQ(StoredIds(), ids);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return frame_->Scheduler().QueuedNewCount() == 0; }));
    // The reopened records are split between the outbound and inbound grids, so the two row counts
    // together equal the count.
    EXPECT_EQ(size_t(frame_->OutboundGrid()->GetRowCount() + frame_->InboundGrid()->GetRowCount()), kCount);
}

TEST_F(OnlineServicesWindow, InstallingTheCertificateSendsCommandThreeAndTheRules) {
    ASSERT_NO_FATAL_FAILURE(StartWithTraffic(2));
    ASSERT_TRUE(frame_->IsCommandEnabledNow(cmd::InstallRootCertificate));
    modal_.Answer(IDOK);
    EXPECT_TRUE(frame_->InstallCaCertificate());
    EXPECT_TRUE(standIn_->WaitForLine("command 3 ("));
    EXPECT_TRUE(standIn_->WaitForLine("settings applied: save=1"));
    ASSERT_EQ(modal_.Requests().size(), 1u);
    EXPECT_NE(modal_.Requests()[0].text.find("VELMORA CA for DEBUG ONLY"), std::string::npos);
    // Once the install is done, the command turns off after later events are pumped.
    EXPECT_TRUE(
        testsupport::PumpEventsUntil([&] { return !frame_->IsCommandEnabledNow(cmd::InstallRootCertificate); }));
    // The default web base: no sample request leaves the machine.
    EXPECT_EQ(WebBaseAddress(), kDefaultWebBase);
    EXPECT_FALSE(profile_.GetString("", "Stat").empty());
}

}  // namespace
