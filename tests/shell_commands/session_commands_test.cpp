// The session commands over a recording window: the joined and heads texts,
// the export row choice, the next-bookmark search, the body and export file
// offers, the folder exports' order and skip rule, and what each command
// hands the window.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "session/http_transaction.h"
#include "shell/core/session_commands.h"

namespace {

using namespace velmora::ui;
using velmora::session::HttpTransaction;
using velmora::session::MessagePart;

std::unique_ptr<HttpTransaction> MakeSessionRecord(uint32_t id, std::string url = {}) {
    auto record = std::make_unique<HttpTransaction>();
    record->Id = id;
    record->Url = url.empty() ? "http://host" + std::to_string(id) + ".test/p" : std::move(url);
    record->ServerName = "host" + std::to_string(id) + ".test";
    record->IpAddr = "10.0.0." + std::to_string(id);
    record->ResponseContentType = "type/" + std::to_string(id);
    return record;
}

GridRowEntry SessionRowOf(HttpTransaction* record) { return {record->Id, record, record}; }
// The connection entry has the reserved id, no record, and points at itself.
const GridRowEntry kConnection{kConnectionRowId, nullptr, &kConnection};

// Setting ContentSizeRaw to the body's length makes the body count as transferred bytes, which is
// what the folder export rule checks.
void AddBody(MessagePart& part, std::string_view bytes) {
    part.AppendChunk(1, bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
    part.ContentSizeRaw = static_cast<uint32_t>(bytes.size());
}

// Records the window's calls; its store is `records`.
class RecordingWindow : public ISessionCommandsWindow {
public:
    // This list is the window's store: lookups, AllRows and StoredTransactions all walk it in
    // insertion order.
    std::vector<std::unique_ptr<HttpTransaction>> records;
    std::vector<GridRowEntry> selected;
    std::vector<GridRowEntry> displayed;  // for the next bookmark
    // A focus of -1 means no row is focused.
    int focused = -1;
    bool outbound = true;
    // While this is unset, both the save dialog and the folder picker act as cancelled.
    std::optional<std::string> chosenPath;    // none: dialogs are cancelled
    std::vector<SaveFileOffer> offers;
    int folderPickers = 0;
    std::vector<std::string> log;             // the calls, in order
    std::vector<std::string> copiedTexts;
    // Each entry holds the ids handed to one writer call, in the order they were given.
    std::vector<std::vector<uint32_t>> written;  // the ids each writer call was given
    std::vector<size_t> problemReports;          // the size of each problems list reported

    HttpTransaction* Add(uint32_t id) {
        records.push_back(MakeSessionRecord(id));
        return records.back().get();
    }
    // Every id must be in the store, since the row is built from the record that FindTransaction
    // returns.
    void SelectIds(const std::vector<uint32_t>& ids) {
        selected.clear();
        for (uint32_t id : ids) selected.push_back(SessionRowOf(FindTransaction(id)));
    }

    bool HasActiveGrid() const override { return true; }
    std::vector<GridRowEntry> SelectedRows() const override { return selected; }
    std::vector<GridRowEntry> AllRows() const override {
        std::vector<GridRowEntry> rows;
        for (const auto& record : records) rows.push_back(SessionRowOf(record.get()));
        return rows;
    }
    // The focused index is handed back through the out parameter, next to the displayed rows.
    std::vector<GridRowEntry> DisplayedRows(int& focusedIndex) const override {
        focusedIndex = focused;
        return displayed;
    }
    void FocusRow(const GridRowEntry& row) override { log.push_back("focus " + std::to_string(row.transactionId)); }
    bool IsOutboundActive() const override { return outbound; }
    HttpTransaction* FindTransaction(uint32_t id) const override {
        for (const auto& record : records)
            if (record->Id == id) return record.get();
        return nullptr;
    }
    std::vector<HttpTransaction*> StoredTransactions() const override {
        std::vector<HttpTransaction*> all;
        for (const auto& record : records) all.push_back(record.get());
        return all;
    }
    void UpdateIconCell(HttpTransaction& t) override { log.push_back("icon " + std::to_string(t.Id)); }
    void QueueChangedRecord(HttpTransaction& t) override { log.push_back("queue " + std::to_string(t.Id)); }
    void UpdateStatusBar() override { log.push_back("status bar"); }
    void ShowComposer(const GridRowEntry* row, bool out) override {
        log.push_back("composer " + (row ? std::to_string(row->transactionId) : std::string("none")) +
                      (out ? " outbound" : " inbound"));
    }
    void CopyText(std::string_view text) override {
        log.push_back("copy text");
        copiedTexts.emplace_back(text);
    }
    void CopyImageBody(const MessagePart&) override { log.push_back("copy image"); }
    void CopyGridRows() override { log.push_back("copy rows"); }
    // Each offer is recorded, and the path must arrive already holding the offer's file name; the
    // chosen path, if any, then replaces it.
    bool ChooseFileToSave(const SaveFileOffer& offer, std::string& path) override {
        offers.push_back(offer);
        EXPECT_EQ(path, offer.fileName);
        if (!chosenPath) return false;
        path = *chosenPath;
        return true;
    }
    bool BrowseForFolder(std::string& folder) override {
        ++folderPickers;
        if (!chosenPath) return false;
        folder = *chosenPath;
        return true;
    }
    void SaveBody(const HttpTransaction& t, int side, const std::string& path) override {
        log.push_back("save " + std::to_string(t.Id) + " side " + std::to_string(side) + " to " + path);
    }
    // Each writer call is logged as the writer's name and target path, and its ids are kept for
    // comparison.
    void Written(const char* writer, const std::vector<uint32_t>& ids, const std::string& path) {
        log.push_back(std::string(writer) + " to " + path);
        written.push_back(ids);
    }
    static std::vector<uint32_t> Ids(const std::vector<GridRowEntry>& rows) {
        std::vector<uint32_t> ids;
        for (const GridRowEntry& row : rows) ids.push_back(row.transactionId);
        return ids;
    }
    static std::vector<uint32_t> Ids(const std::vector<HttpTransaction*>& list) {
        std::vector<uint32_t> ids;
        for (const HttpTransaction* t : list) ids.push_back(t->Id);
        return ids;
    }
    void ExportWorkbook(const std::vector<GridRowEntry>& rows) override { Written("workbook", Ids(rows), ""); }
    void ExportTsv(const std::vector<GridRowEntry>& rows, const std::string& path) override {
        Written("tsv", Ids(rows), path);
    }
    void ExportXml(const std::vector<HttpTransaction*>& list, const std::string& path) override {
        Written("xml", Ids(list), path);
    }
    void ExportJson(const std::vector<HttpTransaction*>& list, const std::string& path) override {
        Written("json", Ids(list), path);
    }
    // Each body export adds one problem, so the size of the report equals the number of records
    // written.
    void ExportBodies(const HttpTransaction& record, const std::string& folder, ExportProblems& problems) override {
        Written("bodies", {record.Id}, folder);
        problems.push_back({folder + "/" + std::to_string(record.Id), "refused"});
    }
    // The tree export adds one problem per record in the same way, so its report size also counts
    // the records written.
    void ExportFolderTree(const HttpTransaction& record, const std::string& folder, ExportProblems& problems) override {
        Written("tree", {record.Id}, folder);
        problems.push_back({folder + "/" + std::to_string(record.Id), "refused"});
    }
    void ReportExportProblems(const ExportProblems& problems) override {
        log.push_back("problems");
        problemReports.push_back(problems.size());
    }
};

TEST(SessionCommandTexts, JoinedFieldsTakeEveryRowWithATransactionOnePerLine) {
    auto a = MakeSessionRecord(1, "http://a.test/\xE9t\xE9");  // not UTF-8: kept byte for byte
    auto b = MakeSessionRecord(2);
    b->ServerName = "b.test:8080";
    struct Case {
        const char* name;
        std::vector<GridRowEntry> rows;
        RowField field;
        std::optional<std::string> expected;
    };
    // Fields are joined with CRLF and no trailing break; rows without a transaction are skipped,
    // and no text at all is expected when no row has one.
    const Case cases[] = {
        {"two rows", {SessionRowOf(a.get()), SessionRowOf(b.get())}, RowField::Url,
         "http://a.test/\xE9t\xE9\r\nhttp://host2.test/p"},
        {"domains", {SessionRowOf(b.get()), SessionRowOf(a.get())}, RowField::Domain, "b.test:8080\r\nhost1.test"},
        {"addresses skip a connection entry", {kConnection, SessionRowOf(a.get()), SessionRowOf(b.get())}, RowField::IpAddress,
         "10.0.0.1\r\n10.0.0.2"},
        {"one row: no line break", {SessionRowOf(b.get())}, RowField::ContentType, "type/2"},
        {"content types", {SessionRowOf(a.get()), SessionRowOf(b.get())}, RowField::ContentType, "type/1\r\ntype/2"},
        {"only a connection entry", {kConnection}, RowField::Url, std::nullopt},
        {"no rows", {}, RowField::Url, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JoinRowFields(c.rows, c.field), c.expected);
    }
    // An empty field still takes its line.
    a->ResponseContentType.clear();
    // An empty content type still yields its line, which gives a leading CRLF before type/2.
    EXPECT_EQ(JoinRowFields({SessionRowOf(a.get()), SessionRowOf(b.get())}, RowField::ContentType), "\r\ntype/2");
}

TEST(SessionCommandTexts, HeadsAreRequestCrLfResponseAsStored) {
    auto record = MakeSessionRecord(1);
    record->Request.Header = "GET / HTTP/1.1\r\nHost: a\r\n\r\n";
    // With no response header, the heads text is the request header followed by a CRLF only.
    EXPECT_EQ(HeadsText(*record), "GET / HTTP/1.1\r\nHost: a\r\n\r\n\r\n");
    record->Response.Header = "HTTP/1.1 200 OK\r\n\r\n";
    EXPECT_EQ(HeadsText(*record), "GET / HTTP/1.1\r\nHost: a\r\n\r\n\r\nHTTP/1.1 200 OK\r\n\r\n");
}

TEST(SessionCommandRules, NextBookmarkWrapsAndSkipsRowsWithoutAStoredRecord) {
    // Rows 0..5: record 1, a connection row, records 3, 4, 5, and record 6
    // whose id the store does not know.
    std::vector<std::unique_ptr<HttpTransaction>> records;
    for (uint32_t id = 1; id <= 6; ++id) records.push_back(MakeSessionRecord(id));
    const auto stored = [&](uint32_t id) -> HttpTransaction* {
        // The store knows records 1 to 5; record 6 has a row but no stored record.
        return id >= 1 && id <= 5 ? records[id - 1].get() : nullptr;
    };
    std::vector<GridRowEntry> rows;
    for (const auto& record : records) rows.push_back(SessionRowOf(record.get()));
    // This row keeps record 2's pointer but carries the connection id, so bookmarking record 2
    // must not make it a hit.
    rows[1] = GridRowEntry{kConnectionRowId, records[1].get(), &rows};  // a connection row never counts
    struct Case {
        const char* name;
        std::vector<uint32_t> bookmarked;
        int focused;
        std::optional<size_t> expected;
    };
    // Traced cases: from focus 2 the search checks row 3 (record 4) first; from focus 3 with {1,
    // 3}, rows 4 and 5 miss and the search wraps to row 0; a search that comes back to the focused
    // row finds nothing.
    const Case cases[] = {
        {"the next one after the focus", {1, 4, 5}, 2, 3},
        {"wraps to the start", {1, 3}, 3, 0},
        {"wraps, but not onto the focused row", {4}, 3, std::nullopt},
        {"no bookmark", {}, 0, std::nullopt},
        {"no focus: from the first row", {3}, -1, 2},
        {"a connection row's record and an unstored one are skipped", {2, 6, 3}, 3, 2},
        {"the focused row is the last", {1}, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All bookmarks are cleared before each case so that only that case's ids are set.
        for (auto& record : records) record->IsBookmarked = 0;
        for (uint32_t id : c.bookmarked) records[id - 1]->IsBookmarked = 1;
        EXPECT_EQ(FindNextBookmark(rows, c.focused, stored), c.expected);
    }
}

TEST(SessionCommandRules, FileOffersNameTheTypeAndAllFiles) {
    struct Case {
        const char* name;
        SaveFileOffer offer;
        std::string fileName;
        std::string wildcard;
    };
    // The file name is the side's prefix plus an extension taken from the Content-Type, with .data
    // when there is none; the filter names the type and then all files, and TSV has its own label.
    const Case cases[] = {
        {"request body with a type", BodyFileOffer(kRequestBodySide, "POST / HTTP/1.1\r\nContent-Type: application/json\r\n"),
         "request_content.json", "JSON files (*.json)|*.json|All files (*)|*"},
        {"response image", BodyFileOffer(kResponseBodySide, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n\r\n"),
         "response_content.png", "PNG files (*.png)|*.png|All files (*)|*"},
        {"response without a type", BodyFileOffer(kResponseBodySide, "HTTP/1.1 200 OK\r\n\r\n"),
         "response_content.data", "DATA files (*.data)|*.data|All files (*)|*"},
        {"xml export", ExportFileOffer(SessionFileFormat::Xml, "httpdata"), "httpdata.xml",
         "XML files (*.xml)|*.xml|All files (*)|*"},
        {"json export", ExportFileOffer(SessionFileFormat::Json, "httpdata"), "httpdata.json",
         "JSON files (*.json)|*.json|All files (*)|*"},
        {"tab-separated export", ExportFileOffer(SessionFileFormat::Tsv, "httpdata"), "httpdata.tsv",
         "Tab-separated text (*.tsv)|*.tsv|All files (*)|*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.offer.fileName, c.fileName);
        EXPECT_EQ(c.offer.wildcard, c.wildcard);
        EXPECT_FALSE(c.offer.title.empty());
    }
}

// Send starts 300, 100, 200, 100 and 50 belong to records 1 to 5; record 3 has no body bytes and
// record 5 holds bytes without a transferred size.
TEST(SessionCommandRules, FolderExportsSortBodiesBySendStartAndSkipRecordsWithoutBodyBytes) {
    std::vector<std::unique_ptr<HttpTransaction>> records;
    const int64_t sendStarts[] = {300, 100, 200, 100, 50};
    for (uint32_t id = 1; id <= 5; ++id) {
        records.push_back(MakeSessionRecord(id));
        records.back()->Timings.sendStart = sendStarts[id - 1];
    }
    records[0]->Request.ContentSizeRaw = 5;   // request bytes only
    records[1]->Response.ContentSizeRaw = 9;  // response bytes only
    records[3]->Response.ContentSizeRaw = 1;
    records[4]->Request.ContentBytes = 4;     // held bytes, but none transferred: skipped
    std::vector<HttpTransaction*> list;
    for (const auto& record : records) list.push_back(record.get());
    const auto ids = [](const std::vector<HttpTransaction*>& out) {
        std::vector<uint32_t> result;
        for (const HttpTransaction* t : out) result.push_back(t->Id);
        return result;
    };
    // The bodies export sorts by send start: 2 (100) and 4 (100) keep their list order, then 1
    // (300); records 3 and 5 are skipped.
    EXPECT_EQ(ids(RecordsToWriteAsFiles(list, true)), (std::vector<uint32_t>{2, 4, 1}));
    // The tree export keeps the list order and applies the same skip rule.
    EXPECT_EQ(ids(RecordsToWriteAsFiles(list, false)), (std::vector<uint32_t>{1, 2, 4}));
    EXPECT_TRUE(RecordsToWriteAsFiles({}, true).empty());
}

class SessionCommandsTest : public testing::Test {
protected:
    void SetUp() override {
        for (uint32_t id = 1; id <= 4; ++id) window_.Add(id);
    }
    RecordingWindow window_;
    // It is declared after window_ so that the window is built before the commands take it.
    SessionCommands commands_{window_};
};

// Nothing or one row selected exports every stored record in store order, while two or more rows
// export exactly the selection in selection order, e.g. 4 then 2.
TEST_F(SessionCommandsTest, ExportsTakeEverythingForOneSelectedRowAndExactlyASelectionOfTwoOrMore) {
    window_.chosenPath = "/tmp/out";
    struct Case {
        const char* name;
        std::vector<uint32_t> selected;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"nothing selected", {}, {1, 2, 3, 4}},
        {"one row", {3}, {1, 2, 3, 4}},
        {"two rows", {4, 2}, {4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window_.SelectIds(c.selected);
        window_.written.clear();
        commands_.OnExportWorkbook();
        commands_.OnExportTable(SessionFileFormat::Tsv, "httpdata");
        commands_.OnExportTable(SessionFileFormat::Xml, "httpdata");
        commands_.OnExportTable(SessionFileFormat::Json, "httpdata");
        // The workbook and the three table formats each make one writer call, and all four must
        // get the same ids.
        ASSERT_EQ(window_.written.size(), 4u);
        for (const auto& ids : window_.written) EXPECT_EQ(ids, c.expected);
    }
    // A selection of a connection entry and one row is one record: everything.
    window_.selected = {kConnection, SessionRowOf(window_.FindTransaction(3))};
    window_.written.clear();
    commands_.OnExportTable(SessionFileFormat::Json, "httpdata");
    ASSERT_EQ(window_.written.size(), 1u);
    EXPECT_EQ(window_.written[0], (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(window_.log.back(), "json to /tmp/out");
}

TEST_F(SessionCommandsTest, ACancelledDialogCallsNoWriter) {
    window_.SelectIds({1, 2});
    commands_.OnExportTable(SessionFileFormat::Xml, "httpdata");
    commands_.OnExportTable(SessionFileFormat::Json, "httpdata");
    commands_.OnExportTable(SessionFileFormat::Tsv, "httpdata");
    commands_.OnExportToFolder(true);
    commands_.OnExportToFolder(false);
    commands_.OnSaveBody(kResponseBodySide);
    // The three table exports and the body save each offer a file; the two folder exports open
    // pickers instead; and with every dialog cancelled nothing is written or logged.
    EXPECT_EQ(window_.offers.size(), 4u);
    EXPECT_EQ(window_.folderPickers, 2);
    EXPECT_TRUE(window_.written.empty());
    EXPECT_TRUE(window_.log.empty()) << window_.log.front();
}

TEST_F(SessionCommandsTest, FolderExportsWriteInTheirOrderAndReportTheProblemsOnce) {
    const int64_t sendStarts[] = {40, 10, 30, 20};
    for (int i = 0; i < 4; ++i) {
        window_.records[i]->Timings.sendStart = sendStarts[i];
        // By send start the order is 2 (10), 4 (20), 1 (40); record 3 is skipped because it
        // transferred no body bytes.
        window_.records[i]->Response.ContentSizeRaw = i == 2 ? 0 : 10;  // record 3 has no body bytes
    }
    window_.chosenPath = "/tmp/folder";
    commands_.OnExportToFolder(true);
    EXPECT_EQ(window_.written, (std::vector<std::vector<uint32_t>>{{2}, {4}, {1}}));
    // The three problems, one per record written, are reported in a single call that comes last.
    EXPECT_EQ(window_.problemReports, (std::vector<size_t>{3}));
    EXPECT_EQ(window_.log.back(), "problems");

    window_.written.clear();
    // The tree export follows the selection order, 4, 3, 1, and drops record 3, leaving 4 then 1
    // and two problems.
    window_.SelectIds({4, 3, 1});
    commands_.OnExportToFolder(false);
    EXPECT_EQ(window_.written, (std::vector<std::vector<uint32_t>>{{4}, {1}}));
    EXPECT_EQ(window_.problemReports, (std::vector<size_t>{3, 2}));
    // The last log entry is the problems report, so the one before it is the final writer call.
    EXPECT_EQ(window_.log[window_.log.size() - 2], "tree to /tmp/folder");
}

// Only the first selected row is toggled; each toggle clears the comment and logs an icon update
// and then a queue.
TEST_F(SessionCommandsTest, ToggledTwiceABookmarkIsGoneAndEachToggleUpdatesTheIconAndQueuesTheRecord) {
    HttpTransaction* record = window_.records[1].get();
    record->Comment = "note";
    window_.SelectIds({2, 3});
    commands_.OnToggleBookmark();
    EXPECT_EQ(record->IsBookmarked, 1);
    EXPECT_EQ(record->Comment, "");
    record->Comment = "set while bookmarked";
    commands_.OnToggleBookmark();
    EXPECT_EQ(record->IsBookmarked, 0);
    EXPECT_EQ(record->Comment, "");
    EXPECT_EQ(window_.log, (std::vector<std::string>{"icon 2", "queue 2", "icon 2", "queue 2"}));
    EXPECT_EQ(window_.records[2]->IsBookmarked, 0);

    // A connection row first, or a record no longer stored: nothing.
    window_.log.clear();
    // Neither a connection entry in first place nor a record missing from the store is toggled,
    // and neither logs anything.
    window_.selected = {kConnection};
    commands_.OnToggleBookmark();
    auto gone = MakeSessionRecord(9);
    window_.selected = {SessionRowOf(gone.get())};
    commands_.OnToggleBookmark();
    EXPECT_EQ(gone->IsBookmarked, 0);
    EXPECT_TRUE(window_.log.empty());
}

// Every record is reset, but only the records that were bookmarked (1 and 4) get an icon update,
// followed by one status bar update.
TEST_F(SessionCommandsTest, ClearingBookmarksResetsEveryRecordAndThenTheStatusBar) {
    window_.records[0]->IsBookmarked = 1;
    window_.records[0]->Comment = "a";
    window_.records[3]->IsBookmarked = 1;
    commands_.OnClearBookmarks();
    for (const auto& record : window_.records) {
        EXPECT_EQ(record->IsBookmarked, 0);
        EXPECT_EQ(record->Comment, "");
    }
    EXPECT_EQ(window_.log, (std::vector<std::string>{"icon 1", "icon 4", "status bar"}));
}

TEST_F(SessionCommandsTest, NextBookmarkFocusesTheHitInTheDisplayedRows) {
    window_.displayed = {SessionRowOf(window_.records[0].get()), kConnection, SessionRowOf(window_.records[2].get()),
                         SessionRowOf(window_.records[3].get())};
    window_.records[0]->IsBookmarked = 1;
    window_.focused = 2;
    // From focus 2 the search misses row 3 and wraps to row 0, so record 1 is focused.
    commands_.OnNextBookmark();
    EXPECT_EQ(window_.log, (std::vector<std::string>{"focus 1"}));
    window_.focused = 0;
    commands_.OnNextBookmark();
    EXPECT_EQ(window_.log.size(), 1u) << "only the focused row is bookmarked";
}

// The first selected row (record 3) is sent, with the direction taken from the active tab.
TEST_F(SessionCommandsTest, ComposerTakesTheSelectedRowAndTheActiveTabsDirection) {
    window_.SelectIds({3, 1});
    commands_.OnSendToComposer();
    window_.outbound = false;
    commands_.OnSendToComposer();
    commands_.OnOpenComposer();
    window_.selected = {kConnection};
    // Sending with a connection entry or with nothing selected logs nothing; only opening the
    // composer runs without a row.
    commands_.OnSendToComposer();
    window_.selected.clear();
    commands_.OnSendToComposer();
    EXPECT_EQ(window_.log,
              (std::vector<std::string>{"composer 3 outbound", "composer 3 inbound", "composer none inbound"}));
}

TEST_F(SessionCommandsTest, BodyCopyOffersTheImageFirstSoThatTextWins) {
    HttpTransaction* record = window_.records[0].get();
    AddBody(record->Response, "plain text body");
    AddBody(record->Request, std::string("\x89PNG\r\n\x1a\n\x01\x02", 10));
    window_.SelectIds({1});
    // For a text body the image copy is tried first and the text second; for the PNG-like request
    // body only the image copy is logged.
    commands_.OnCopyBody(kResponseBodySide);
    commands_.OnCopyBody(kRequestBodySide);
    EXPECT_EQ(window_.log, (std::vector<std::string>{"copy image", "copy text", "copy image"}));
    EXPECT_EQ(window_.copiedTexts, (std::vector<std::string>{"plain text body"}));

    window_.log.clear();
    // Heads and a field copy text while a record is selected; with only a connection entry
    // selected, both do nothing.
    commands_.OnCopyHeads();
    commands_.OnCopyField(RowField::Url);
    window_.selected = {kConnection};
    commands_.OnCopyField(RowField::Url);
    commands_.OnCopyHeads();
    EXPECT_EQ(window_.log, (std::vector<std::string>{"copy text", "copy text"}));
    EXPECT_EQ(window_.copiedTexts.back(), "http://host1.test/p");
}

TEST_F(SessionCommandsTest, SaveBodyOffersTheSidesNameAndWritesTheChosenPath) {
    HttpTransaction* record = window_.records[1].get();
    record->Response.Header = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";
    window_.SelectIds({2});
    window_.chosenPath = "/tmp/page";  // kept as typed: no extension added
    // The response header's text/html gives .html; the request has no header, so its offer falls
    // back to .data, and sides are logged as 1 for the response and 0 for the request.
    commands_.OnSaveBody(kResponseBodySide);
    commands_.OnSaveBody(kRequestBodySide);
    ASSERT_EQ(window_.offers.size(), 2u);
    EXPECT_EQ(window_.offers[0].fileName, "response_content.html");
    EXPECT_EQ(window_.offers[1].fileName, "request_content.data");
    EXPECT_EQ(window_.log,
              (std::vector<std::string>{"save 2 side 1 to /tmp/page", "save 2 side 0 to /tmp/page"}));
}

}  // namespace
