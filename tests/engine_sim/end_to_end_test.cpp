// velmora-engine against the program's end of the link: the core's client
// and engine reader on an event-loop window, with a sink that assembles the
// records. What arrives must be what the sources hold, and nothing else.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "link/engine_command.h"
#include "formats/session_file.h"
#include "support/engine_process.h"
#include "support/log_folder_fixture.h"
#include "program_side.h"
#include "replay_sources.h"
#include "rules/data_folder.h"
#include "rules/default_rules.h"
#include "rules/rules_store.h"
#include "rules/settings_packet.h"
#include "support/test_env.h"
#include "support/traffic_check.h"
#include "traffic_generator.h"

using namespace velmora::link;
using namespace velmora::formats;
using namespace velmora::rules;
using namespace velmora::sim;
using namespace velmora::platform;
using namespace velmora::session;

namespace {

// The counts of the engine's "source done" line.
struct SourceDone {
    // A count stays zero when its name is missing from the line.
    uint64_t sent = 0, filtered = 0, transactionMessages = 0, notifications = 0, connectionRecords = 0;
};

// Waits up to two minutes for the line and reads its name=value words into the counts. Words
// without '=' and unknown names are skipped. With no line at all, the counts stay zero and the
// failed wait reports the engine's output.
SourceDone WaitSourceDone(EngineProcess& engine) {
    SourceDone done;
    EXPECT_TRUE(engine.WaitForLine("source done", std::chrono::seconds(120))) << engine.Stdout();
    const std::vector<std::string> lines = engine.Lines("source done");
    if (lines.empty()) return done;
    std::istringstream in(lines.front());
    std::string word;
    while (in >> word) {
        const size_t equals = word.find('=');
        if (equals == std::string::npos) continue;
        const uint64_t value = std::stoull(word.substr(equals + 1));
        const std::string name = word.substr(0, equals);
        if (name == "sent") done.sent = value;
        if (name == "filtered") done.filtered = value;
        if (name == "transaction-messages") done.transactionMessages = value;
        if (name == "notifications") done.notifications = value;
        if (name == "connection-records") done.connectionRecords = value;
    }
    return done;
}

// Waits until the program has taken every message the engine wrote.
void WaitAllTaken(ProgramSide& program, const SourceDone& done) {
    // Polls until all three counts equal what the engine reported. The checks are then repeated on
    // the UI thread, so a timeout shows which count differs.
    EXPECT_TRUE(program.WaitUntil([&](AssemblingSink& sink) {
        return sink.Messages == done.transactionMessages && sink.NotificationCount() == done.notifications &&
               sink.Connections.size() == done.connectionRecords;
    }));
    program.OnUiThread([&] {
        EXPECT_EQ(program.sink.Messages, done.transactionMessages);
        EXPECT_EQ(program.sink.NotificationCount(), done.notifications);
        EXPECT_EQ(program.sink.Connections.size(), done.connectionRecords);
    });
}

// Every counter must be zero: no message for an unknown id, no reused id, no WebSocket chunk off
// its expected offset, no backward outbound send start, and no oversized SSE chunk.
void ExpectSoundStream(ProgramSide& program) {
    program.OnUiThread([&] {
        const AssemblingSink& sink = program.sink;
        EXPECT_EQ(sink.Orphans, 0);
        EXPECT_EQ(sink.RepeatedIds, 0);
        EXPECT_EQ(sink.FrameAnomalies, 0);
        EXPECT_EQ(sink.StartsBackwards, 0);
        EXPECT_EQ(sink.OversizedSseChunks, 0);
    });
}

// The transactions the generator yields for these settings, in order. The tests give the engine
// the same values on its command line and compare what arrives against this list.
std::vector<SourceTransaction> Generate(GeneratorSettings settings) {
    TrafficGenerator generator(settings);
    std::vector<SourceTransaction> out;
    while (std::optional<SourceTransaction> t = generator.Next()) out.push_back(std::move(*t));
    return out;
}

// Builds the settings packet from the text and save flag and sends it on the settings channel;
// false if either step fails.
bool Publish(ProgramSide& program, const std::string& xml, uint32_t saveFlag) {
    MessageBuffer packet;
    return BuildSettingsPacket(xml, saveFlag, packet) && program.client.Send(WriteChannel::Settings, packet);
}

// Sends the bytes unchanged, for packets that the settings builder would not produce.
bool SendRaw(ProgramSide& program, WriteChannel channel, const std::string& bytes) {
    MessageBuffer message;
    message.Append(bytes.data(), static_cast<int32_t>(bytes.size()));
    return program.client.Send(channel, message);
}

UrlRule Rule(int32_t id, int32_t enabled, std::string app = {}) {
    UrlRule rule;
    rule.Id = id;
    rule.Enabled = enabled;
    // The name follows from the id; for example, id 7 gives "rule 7".
    rule.Name = "rule " + std::to_string(id);
    rule.App = std::move(app);
    return rule;
}

// The connection records a sound engine sends for these transactions (in
// sending order, ids from 1): one per connection, before its first transaction.
std::vector<SeenConnection> ExpectedConnections(const std::vector<SourceTransaction>& sent,
                                                const std::vector<uint32_t>& ids) {
    // ids[i] is the id the i-th sent transaction receives. Connection id 0 gets a record at every
    // transaction, while a nonzero id gets one only at its first. For example, connection ids 5,
    // 5, 0, 0 yield records for the first, third and fourth.
    std::vector<SeenConnection> records;
    std::set<uint32_t> seen;
    for (size_t i = 0; i < sent.size(); ++i) {
        const SessionItem& item = *sent[i].Item;
        if (item.ConnectionId != 0 && !seen.insert(item.ConnectionId).second) continue;
        records.push_back({ids[i], item.ProcessId, item.User, sent[i].ProcessName, static_cast<uint32_t>(item.Is64bit),
                           item.IpAddr, 0, item.ConnectionId, static_cast<uint32_t>(item.ProtocolVersion)});
    }
    return records;
}

void ExpectConnections(const std::vector<SeenConnection>& expected, const std::vector<SeenConnection>& actual) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("connection record " + std::to_string(i));
        EXPECT_EQ(actual[i].TransactionId, expected[i].TransactionId);
        EXPECT_EQ(actual[i].ProcessId, expected[i].ProcessId);
        EXPECT_EQ(actual[i].User, expected[i].User);
        EXPECT_EQ(actual[i].ProcessName, expected[i].ProcessName);
        EXPECT_EQ(actual[i].Is64bit, expected[i].Is64bit);
        EXPECT_EQ(actual[i].IpAddr, expected[i].IpAddr);
        // The flag is expected to be zero on every record, whatever the source holds.
        EXPECT_EQ(actual[i].ConnectionFlag, 0u);
        EXPECT_EQ(actual[i].ConnectionId, expected[i].ConnectionId);
        EXPECT_EQ(actual[i].ProtocolVersion, expected[i].ProtocolVersion);
    }
}

// --- the generator ------------------------------------------------------------------

TEST(EngineEndToEnd, GeneratedTrafficArrivesWhole) {
    testsupport::TestEnvironment env;
    GeneratorSettings settings;
    // These settings must match the engine's flags below, because the expected list comes from a
    // local run of the generator.
    settings.Seed = 21;
    settings.Count = 90;
    settings.Rate = 0;
    settings.NotifyPercent = 30;
    settings.InboundPercent = 25;
    const std::vector<SourceTransaction> expected = Generate(settings);

    // What this run covers.
    std::set<std::string> covered;
    // Checks that this seed yields every kind of traffic the test is meant to cover, so a seed
    // that stops producing one of them fails here instead of passing unnoticed.
    for (const SourceTransaction& t : expected) {
        const SessionItem& item = *t.Item;
        if (item.IsGrpc) covered.insert("grpc");
        if (item.IsSse) covered.insert("sse");
        if (!item.IsClient) covered.insert("inbound");
        if (item.ProtocolVersion == kProtocolHttp11 && !item.IsWebsocket) covered.insert("http1");
        if (item.ProtocolVersion == kProtocolHttp2) covered.insert("http2");
        for (const MessagePart* part : {&item.Request, &item.Response}) {
            int frames = 0;
            for (const ContentBlock& block : part->Blocks) {
                if (block.IsWebSocket && block.Compress) covered.insert("compressed frame");
                if (block.IsWebSocket && block.OpCode == kWebSocketContinuationOpCode) covered.insert("fragmented message");
                // A non-WebSocket block longer than the maximum payload needs more than one
                // packet.
                if (!block.IsWebSocket && block.Length > kMaxPayloadLength) covered.insert("several packets");
                frames += !block.IsWebSocket;
            }
            if (frames > 1) covered.insert("several chunk messages");
        }
        for (const SourceNotification n : t.Notifications) covered.insert("notification " + std::to_string(int(n)));
    }
    EXPECT_EQ(covered, (std::set<std::string>{"grpc", "sse", "inbound", "http1", "http2", "compressed frame",
                                              "fragmented message", "several packets", "several chunk messages",
                                              "notification 2", "notification 3", "notification 4"}));

    EngineProcess engine(env, {"--count", "90", "--rate", "0", "--seed", "21", "--notify", "30", "--inbound", "25",
                               "--await-rules"});
    ASSERT_TRUE(engine.WaitReady()) << engine.Stderr();
    ProgramSide program;
    ASSERT_TRUE(program.Start());
    // Rule hits name the enabled rules of the store the program published.
    RulesStore store;
    // Rule 8 is disabled, so only rule 7 may appear in auto-responder hits.
    store.AutoResponderRules = {Rule(7, 1), Rule(8, 0)};
    ModifierRule modifier;
    modifier.Enabled = 1;
    // The same rule object is pushed twice, first with id 11 and then with id 12.
    for (const int32_t id : {11, 12}) {
        modifier.Id = id;
        store.HttpModifierRules.push_back(modifier);
    }
    ASSERT_TRUE(Publish(program, store.ToXmlString(), 0));

    const SourceDone done = WaitSourceDone(engine);
    EXPECT_EQ(done.sent, expected.size());
    // No filter rules are published, so nothing may be filtered.
    EXPECT_EQ(done.filtered, 0u);
    WaitAllTaken(program, done);
    ExpectSoundStream(program);

    std::vector<uint32_t> ids;
    std::multiset<uint32_t> modified, autoResponder, modifierHits;
    for (size_t i = 0; i < expected.size(); ++i) {
        // Ids are given from 1 in send order.
        const uint32_t id = static_cast<uint32_t>(i + 1);
        ids.push_back(id);
        for (const SourceNotification n : expected[i].Notifications) {
            if (n == SourceNotification::Modified) modified.insert(id);
            // Every auto-responder hit names rule 7, the only enabled one. Modifier hits go by id:
            // odd ids name 12 and even ids name 11, so id 3 names 12.
            if (n == SourceNotification::AutoResponderHit) autoResponder.insert(7);
            if (n == SourceNotification::ModifierHit) modifierHits.insert(id % 2 ? 12 : 11);
        }
    }
    program.OnUiThread([&] {
        const AssemblingSink& sink = program.sink;
        EXPECT_EQ(sink.Order, ids);
        for (size_t i = 0; i < expected.size(); ++i) {
            const HttpTransaction* t = program.sink.Find(ids[i]);
            ASSERT_NE(t, nullptr) << ids[i];
            ExpectSameTransaction(*expected[i].Item, expected[i].ProcessName, *t, TimeShift(*expected[i].Item, *t));
        }
        // Multisets compare counts only, since the order of notifications across transactions is
        // not checked.
        EXPECT_EQ(std::multiset<uint32_t>(sink.Modified.begin(), sink.Modified.end()), modified);
        EXPECT_EQ(std::multiset<uint32_t>(sink.AutoResponderHits.begin(), sink.AutoResponderHits.end()), autoResponder);
        EXPECT_EQ(std::multiset<uint32_t>(sink.ModifierHits.begin(), sink.ModifierHits.end()), modifierHits);
        // The one attached program gets exactly one driver-active notification, with value 1.
        EXPECT_EQ(sink.DriverActive, std::vector<uint32_t>{1});
        EXPECT_TRUE(sink.Filtered.empty());
        ExpectConnections(ExpectedConnections(expected, ids), sink.Connections);
    });

    program.Stop();
    // SIGTERM must end the engine with status 0 and leave no named objects in the test's
    // namespace.
    engine.Signal(SIGTERM);
    EXPECT_EQ(engine.Wait(), 0);
    EXPECT_TRUE(testsupport::NamespaceObjects(env.Namespace()).empty());
}

// Traffic waits for a program: nothing is written until one holds the
// UI-alive mutex, then everything comes.
TEST(EngineEndToEnd, TrafficWaitsForTheProgram) {
    testsupport::TestEnvironment env;
    EngineProcess engine(env, {"--count", "20", "--rate", "0", "--seed", "4"});
    ASSERT_TRUE(engine.WaitReady()) << engine.Stderr();
    // Gives the engine time to send if it would; neither a done line nor an attach line may appear
    // before a program starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(engine.Lines("source done").empty());
    EXPECT_TRUE(engine.Lines("program attached").empty());

    ProgramSide program;
    ASSERT_TRUE(program.Start());
    const SourceDone done = WaitSourceDone(engine);
    EXPECT_EQ(done.sent, 20u);
    WaitAllTaken(program, done);
    ExpectSoundStream(program);
    // The one program is logged as attached exactly once.
    EXPECT_EQ(engine.Lines("program attached").size(), 1u);
}

// A program that goes away pauses the traffic; the next one that attaches
// gets the traffic from there on, and its own type-5 notification.
TEST(EngineEndToEnd, TrafficPausesWhileNoProgramIsThere) {
    testsupport::TestEnvironment env;
    // With notifications off, the only notification each program should get is the driver-active
    // one.
    EngineProcess engine(env, {"--rate", "200", "--sizes", "small", "--notify", "0"});
    ASSERT_TRUE(engine.WaitReady()) << engine.Stderr();
    uint32_t lastSeen = 0;
    {
        ProgramSide first;
        ASSERT_TRUE(first.Start());
        EXPECT_TRUE(first.WaitUntil(
            [](AssemblingSink& sink) { return sink.Order.size() >= 10 && !sink.DriverActive.empty(); }));
        first.Stop();
        first.OnUiThread([&] {
            // The last id in Order is the newest transaction the first program took.
            lastSeen = first.sink.Order.back();
            EXPECT_EQ(first.sink.DriverActive, std::vector<uint32_t>{1});
        });
    }
    // The engine must log the first program's departure before the second one starts.
    EXPECT_TRUE(engine.WaitForLine("program left"));
    ProgramSide second;
    ASSERT_TRUE(second.Start());
    // What the first left in the rings comes first; the notification follows
    // once the engine has seen the second attach.
    EXPECT_TRUE(second.WaitUntil(
        [](AssemblingSink& sink) { return sink.Order.size() >= 10 && !sink.DriverActive.empty(); }));
    second.OnUiThread([&] {
        // The second program starts after the last transaction the first one took, so no
        // transaction reaches both.
        EXPECT_GT(second.sink.Order.front(), lastSeen);
        EXPECT_EQ(second.sink.DriverActive, std::vector<uint32_t>{1});
    });
    // One attach line for each of the two programs.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return engine.Lines("program attached").size() == 2; }));
}

// --- settings, commands and filter rules --------------------------------------------

TEST(EngineEndToEnd, SettingsCommandsAndFilterRules) {
    testsupport::TestEnvironment env;
    GeneratorSettings settings;
    settings.Seed = 8;
    settings.Count = 80;
    settings.Rate = 0;
    settings.NotifyPercent = 0;
    // Notifications are off, so Filtered holds only the results of filter rules.
    EngineProcess engine(env, {"--count", "80", "--rate", "0", "--seed", "8", "--notify", "0", "--await-rules"});
    ASSERT_TRUE(engine.WaitReady()) << engine.Stderr();
    ProgramSide program;
    ASSERT_TRUE(program.Start());
    const std::string rulesFile = GetRulesFilePath();

    // Packets that are not rules: each logged and ignored (the traffic, which
    // waits for the first rules, does not start).
    auto word = [](uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); };
    // Four packets the engine must reject: two hand-built byte sequences, a document with another
    // root element, and unfinished XML. Each is logged once as ignored, and none applies rules or
    // writes the rules file.
    ASSERT_TRUE(SendRaw(program, WriteChannel::Settings, word(100) + "<Corvantis/>" + word(1)));
    ASSERT_TRUE(SendRaw(program, WriteChannel::Settings, word(0) + word(1)));
    ASSERT_TRUE(Publish(program, "<NotRules><HttpFilter/></NotRules>", 1));
    ASSERT_TRUE(Publish(program, "<Corvantis><HttpFilter>", 1));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return engine.Lines("settings packet ignored").size() == 4; }))
        << engine.Stdout();
    EXPECT_TRUE(engine.Lines("settings applied").empty());
    EXPECT_FALSE(std::filesystem::exists(rulesFile));

    // Save flag 0 applies the rules and writes no file.
    RulesStore store;
    // Only rule 42, enabled for curl, can filter; rule 43 is disabled.
    store.HttpFilterRules = {Rule(42, 1, "curl"), Rule(43, 0, "chromium")};
    store.NextHttpFilterId = 44;
    ASSERT_TRUE(Publish(program, store.ToXmlString(), 0));
    EXPECT_TRUE(engine.WaitForLine("settings applied: save=0"));
    EXPECT_FALSE(std::filesystem::exists(rulesFile));

    // Commands are logged one line each, in the order sent.
    const std::vector<std::pair<int32_t, std::string>> commands{
        {kEngineCommandUiStarted, ""}, {kEngineCommandUiReady, ""}, {kEngineCommandUserName, "alice"},
        {kEngineCommandInstallRootCertificate, ""}, {kEngineCommandUiClosing, ""}};
    // Each command is sent on its own, with its code and first string; the other fields keep their
    // defaults.
    for (const auto& [code, text] : commands) {
        EngineCommand command;
        command.Code = code;
        command.FirstString = text;
        ASSERT_TRUE(command.Send(program.client));
    }
    EXPECT_TRUE(testsupport::WaitUntil([&] { return engine.Lines("command ").size() == commands.size(); }));
    const std::vector<std::string> logged = engine.Lines("command ");
    ASSERT_EQ(logged.size(), commands.size());
    for (size_t i = 0; i < commands.size(); ++i) {
        // The prefix check uses rfind at 0; the quoted first string must follow two zero fields,
        // with an empty second string after it.
        EXPECT_EQ(logged[i].rfind("command " + std::to_string(commands[i].first) + " (", 0), 0u) << logged[i];
        EXPECT_NE(logged[i].find(" 0 0 \"" + commands[i].second + "\" \"\""), std::string::npos) << logged[i];
    }
    // The certificate command is logged with a note that nothing was installed.
    EXPECT_NE(logged[3].find("nothing is installed"), std::string::npos);

    // Save flag 1 keeps the text as it came, and the core reads it back equal;
    // the file ends owner-only also over one that others could read (the
    // store holds the composer's request with its credential lines).
    store.CurrentRequest.Headers = "Authorization: Basic dTpw\r\n";
    // A stale file readable by others is placed first, so the test sees the engine both replace
    // its content and narrow its mode to 0600.
    std::filesystem::create_directories(std::filesystem::path(rulesFile).parent_path());
    std::ofstream(rulesFile) << "stale";
    ASSERT_EQ(chmod(rulesFile.c_str(), 0644), 0);
    ASSERT_TRUE(Publish(program, store.ToXmlString(), 1));
    EXPECT_TRUE(engine.WaitForLine("settings applied: save=1"));
    // The file holds the published text byte for byte.
    EXPECT_EQ(testsupport::ReadFileText(rulesFile), store.ToXmlString());
    RulesStore back;
    // Loading with flag 1 must report 1 and give a store equal to the published one.
    EXPECT_EQ(back.LoadFromFile(rulesFile, 1), 1);
    EXPECT_TRUE(back == store);
    struct stat info {};
    ASSERT_EQ(stat(rulesFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The enabled filter rule suppresses curl's requests: type-1
    // notifications with its Id instead of the transactions.
    const std::vector<SourceTransaction> generated = Generate(settings);
    std::vector<uint32_t> arriving;
    std::vector<std::pair<uint32_t, uint32_t>> filtered;
    for (size_t i = 0; i < generated.size(); ++i) {
        if (generated[i].ProcessName == "curl") filtered.emplace_back(generated[i].Item->IsClient ? 1 : 0, 42);
        else arriving.push_back(static_cast<uint32_t>(i + 1));
    }
    // Both lists must be non-empty, or this seed would not exercise the filter.
    ASSERT_FALSE(filtered.empty());
    ASSERT_FALSE(arriving.empty());
    const SourceDone done = WaitSourceDone(engine);
    EXPECT_EQ(done.filtered, filtered.size());
    WaitAllTaken(program, done);
    ExpectSoundStream(program);
    program.OnUiThread([&] {
        EXPECT_EQ(program.sink.Order, arriving);
        EXPECT_EQ(program.sink.Filtered, filtered);
        for (const uint32_t id : arriving) {
            const HttpTransaction* t = program.sink.Find(id);
            ASSERT_NE(t, nullptr);
            // id - 1 indexes the generated list, because ids keep their send positions.
            ExpectSameTransaction(*generated[id - 1].Item, generated[id - 1].ProcessName, *t,
                                  TimeShift(*generated[id - 1].Item, *t));
        }
    });
}

// --- replays ------------------------------------------------------------------------------

// Replays arrive in send order with fresh ids, their times moved by one amount.
// The amount may have either sign: on a machine up for less than the source's
// times the replay moves them back. Gaps and send order are what it keeps.
void ExpectReplay(ProgramSide& program, const std::vector<SourceTransaction>& expected) {
    program.OnUiThread([&] {
        ASSERT_EQ(program.sink.Order.size(), expected.size());
        int64_t shift = 0;
        int64_t previousSendStart = INT64_MIN;
        for (size_t i = 0; i < expected.size(); ++i) {
            const uint32_t id = static_cast<uint32_t>(i + 1);
            EXPECT_EQ(program.sink.Order[i], id);
            const HttpTransaction* t = program.sink.Find(id);
            ASSERT_NE(t, nullptr);
            // The shift is measured once, on the first transaction, and applied to all, so every
            // transaction must move by the same amount.
            if (i == 0) shift = TimeShift(*expected[i].Item, *t);
            ExpectSameTransaction(*expected[i].Item, expected[i].ProcessName, *t, shift);
            // Send starts must not decrease from one transaction to the next.
            EXPECT_LE(previousSendStart, t->Timings.sendStart) << "transaction " << id;
            previousSendStart = t->Timings.sendStart;
        }
    });
}

TEST(EngineEndToEnd, SessionFileReplaysRecordForRecord) {
    testsupport::TestEnvironment env;
    GeneratorSettings settings;
    settings.Seed = 13;
    settings.Count = 40;
    std::vector<SourceTransaction> generated = Generate(settings);
    std::vector<SessionItem*> items;
    for (SourceTransaction& t : generated) {
        // App gets a bitness suffix before saving; below, the expected process name is the loaded
        // App as it stands.
        t.Item->App = t.ProcessName + (t.Item->Is64bit ? " x64" : " x86");
        items.push_back(t.Item.get());
    }
    const std::string path = env.Path("captured.xml");
    ASSERT_TRUE(SaveSessionFile(items, path));

    // What the core reads back from the file, in send order (a stable sort).
    std::vector<SessionItem*> loaded;
    ASSERT_TRUE(LoadSessionFile(loaded, path));
    std::vector<SourceTransaction> expected;
    for (SessionItem*& item : loaded) {
        SourceTransaction t;
        t.Item.reset(item);
        t.ProcessName = item->App;
        // The item now belongs to t.Item; clearing the slot leaves loaded with no pointer to it.
        item = nullptr;
        expected.push_back(std::move(t));
    }
    // The sort is stable, so transactions with equal send starts keep their file order.
    std::stable_sort(expected.begin(), expected.end(), [](const SourceTransaction& a, const SourceTransaction& b) {
        return a.Item->Timings.sendStart < b.Item->Timings.sendStart;
    });

    EngineProcess engine(env, {"--session", path});
    ASSERT_TRUE(engine.WaitReady()) << engine.Stderr();
    ProgramSide program;
    ASSERT_TRUE(program.Start());
    const SourceDone done = WaitSourceDone(engine);
    EXPECT_EQ(done.sent, expected.size());
    WaitAllTaken(program, done);
    ExpectSoundStream(program);
    ExpectReplay(program, expected);
}

// Times at the ends of the 64-bit range cannot move to the present without
// overflowing: they are sent as they are, and the stand-in goes on.
TEST(EngineEndToEnd, TimesAtTheEndsOfTheRangeReplayWithoutOverflow) {
    testsupport::TestEnvironment env;
    GeneratorSettings settings;
    settings.Seed = 5;
    settings.Count = 2;
    std::vector<SourceTransaction> generated = Generate(settings);
    std::vector<SessionItem*> items;
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // One block sits at the bottom of the 64-bit range and one at the top, so any shift toward the
    // present would overflow.
    const TimingBlock extremes[] = {{kMin, kMin + 1, kMin, kMin + 10, kMin + 20, kMin + 100},
                                    {kMax - 100, kMax - 90, kMax - 80, kMax - 70, kMax - 60, kMax}};
    for (size_t i = 0; i < generated.size(); ++i) {
        SessionItem& item = *generated[i].Item;
        item.App = generated[i].ProcessName + " x64";
        item.IsClient = 0;  // inbound: the send start is not raised to an earlier outbound one
        item.Timings = extremes[i];
        // Bodies are dropped, so only headers and times are replayed.
        item.Request.Blocks.clear();
        item.Response.Blocks.clear();
        items.push_back(&item);
    }
    const std::string path = env.Path("extremes.xml");
    ASSERT_TRUE(SaveSessionFile(items, path));

    EngineProcess engine(env, {"--session", path});
    ASSERT_TRUE(engine.WaitReady()) << engine.Stderr();
    ProgramSide program;
    ASSERT_TRUE(program.Start());
    const SourceDone done = WaitSourceDone(engine);
    EXPECT_EQ(done.sent, 2u);
    WaitAllTaken(program, done);
    program.OnUiThread([&] {
        for (uint32_t id : {1u, 2u}) {
            const HttpTransaction* t = program.sink.Find(id);
            ASSERT_NE(t, nullptr) << id;
            // The spans stay exact only if the times were sent without any overflowing shift.
            const int64_t duration = id == 1 ? 100 : 80;
            EXPECT_EQ(t->Timings.recvEnd - t->Timings.sendStart, duration) << id;
        }
    });
    // Standard error must stay empty throughout.
    EXPECT_EQ(engine.Stderr(), "");
}

TEST(EngineEndToEnd, LogFolderReplaysTransactionForTransaction) {
    testsupport::TestEnvironment env;
    const std::string root = env.Path("logs");
    // Writes the fixture's log files under root; the loader below must read the same transactions
    // the engine replays.
    WriteLogFolderFixture(root);

    std::string error;
    std::optional<std::vector<SourceTransaction>> expected = LoadLogFolderReplay(root, error);
    ASSERT_TRUE(expected) << error;
    ASSERT_EQ(expected->size(), 3u);
    EXPECT_EQ((*expected)[0].Item->Url, "https://g.example/s/M");  // sends first, though numbered later

    EngineProcess engine(env, {"--log-folder", root});
    ASSERT_TRUE(engine.WaitReady()) << engine.Stderr();
    ProgramSide program;
    ASSERT_TRUE(program.Start());
    const SourceDone done = WaitSourceDone(engine);
    EXPECT_EQ(done.sent, 3u);
    WaitAllTaken(program, done);
    ExpectSoundStream(program);
    ExpectReplay(program, *expected);
    program.OnUiThread([&] {
        const HttpTransaction* upload = program.sink.Find(2);
        ASSERT_NE(upload, nullptr);
        // The sizes, status, user and span are the values held by the fixture's upload
        // transaction.
        EXPECT_EQ(upload->Request.ContentBytes, 70000u);
        EXPECT_EQ(upload->Response.ContentBytes, 100000u);
        EXPECT_EQ(upload->StatusCode, "HTTP/1.1 201 Created");
        EXPECT_EQ(upload->User, "bob");
        EXPECT_EQ(upload->Timings.recvEnd - upload->Timings.sendStart, 200);
        const HttpTransaction* grpc = program.sink.Find(1);
        ASSERT_NE(grpc, nullptr);
        EXPECT_EQ(grpc->Grpc().TrailersRaw, "grpc-status: 0\r\n");
        EXPECT_EQ(grpc->Grpc().ResponseMetadataRaw, "m: n\r\n");
        // The gRPC transaction starts 48 units before the upload, which is why it gets id 1 in
        // replay order.
        EXPECT_EQ(grpc->Timings.sendStart - upload->Timings.sendStart, -48);
    });
}

}  // namespace
