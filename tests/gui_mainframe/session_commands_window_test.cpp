// The main window's session commands over the sessions the stand-in sent:
// the copies through the real clipboard, bookmarks, select all, the composer,
// saving a body, and the exports (the tab-separated text through the save
// dialog, the workbook the desktop's application is asked to open, JSON, and
// bodies written as files). Each file is read back and held against the rows
// or records it was made from.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <json/json.h>
#include <wx/aui/auibook.h>
#include <wx/clipbrd.h>
#include <wx/mstream.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "grid/core/grid_commands.h"
#include "grid/core/report_model.h"
#include "grid/core/sessions_grid_host.h"
#include "grid/find_grid_content_dlg.h"
#include "panes/core/pane_ids.h"
#include "platform/regular_file.h"
#include "session/http_transaction.h"
#include "support/blocking_paths.h"
#include "support/engine_process.h"
#include "support/image_fixtures.h"
#include "support/private_desktop.h"
#include "support/workbook_reader.h"
#include "views/image_decoding.h"
#include "widgets/active_find_window.h"
#include "widgets/core/modal_seam.h"
#include "widgets/core/shell_launch.h"
#include "widgets/shell_services.h"

using namespace velmora::platform;
using namespace velmora::link;
using namespace velmora::ui;
using velmora::session::HttpTransaction;
using std::chrono::seconds;

namespace {

namespace fs = std::filesystem;

constexpr int kSessionCount = 90;

// The first line of an outbound export, in column order; ColumnOf finds the Method and Url columns
// in it by caption.
const std::vector<std::string> kOutboundHeader = {"#",      "Offset", "Duration",    "Method",     "Version",
                                                  "Url",    "Status", "Type",        "Size",       "Speed",
                                                  "Application", "Domain", "IP Address", "User"};
// The inbound grid's export has these ten columns, in a different order from the outbound ones.
const std::vector<std::string> kInboundHeader = {"#",    "Method", "Version", "Url",         "Type",      "Status",
                                                 "Size", "User",   "Application", "IP Address"};

using Table = std::vector<std::vector<std::string>>;

// The file as lines ending in CR LF, each split at TAB; null when a line
// does not end so.
std::optional<Table> ReadTsv(const std::string& path) {
    // Scans the text line by line, each line ending at the next CR LF. If any text is left after
    // the last CR LF, the whole result is nullopt. An empty file gives an empty table. Example:
    // "a\tb\r\nc\r\n" gives {{"a","b"},{"c"}}.
    const std::string text = testsupport::ReadFileText(path);
    Table lines;
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t end = text.find("\r\n", begin);
        if (end == std::string::npos) return std::nullopt;
        std::vector<std::string>& fields = lines.emplace_back();
        for (size_t at = begin;;) {
            const size_t tab = text.find('\t', at);
            // A tab past the line's end belongs to a later line, so the last field runs up to the
            // CR.
            if (tab == std::string::npos || tab > end) {
                fields.push_back(text.substr(at, end - at));
                break;
            }
            fields.push_back(text.substr(at, tab - at));
            at = tab + 1;
        }
        // Skips the two bytes of CR LF.
        begin = end + 2;
    }
    return lines;
}

size_t ColumnOf(const std::vector<std::string>& header, const std::string& caption) {
    // When the caption is not in the header, this gives header.size().
    return static_cast<size_t>(std::find(header.begin(), header.end(), caption) - header.begin());
}

class SessionCommandsWindowTest : public testing::Test {
protected:
    void SetUp() override {
        unsetenv("VELMORA_UNATTENDED");
        ASSERT_TRUE(profile_.Open(Profile::UserProfilePath()));
        engine_ = std::make_unique<EngineProcess>(
            env_, std::vector<std::string>{"--count", std::to_string(kSessionCount), "--seed", "31", "--rate", "0",
                                           "--sizes", "small"});
        ASSERT_TRUE(engine_->WaitReady()) << engine_->Stderr();
        frame_ = CreateShownFrame(false, profile_, client_);
        ASSERT_NE(frame_, nullptr);
        // The window gets a fixed size before the rows are waited for.
        frame_->SetSize(wxRect(30, 30, 1200, 760));
        // Every session is in the store, and each has its row in its grid.
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] { return frame_->Store().Count() >= size_t{kSessionCount} && !engine_->Lines("source done").empty(); },
            seconds(60)));
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] {
                return frame_->OutboundGrid()->GetRowCount() + frame_->InboundGrid()->GetRowCount() == kSessionCount;
            },
            seconds(30)));
        // The tests below index the first few outbound rows, and the inbound tab must hold at
        // least one row.
        ASSERT_GT(frame_->OutboundGrid()->GetRowCount(), 3);
        ASSERT_GT(frame_->InboundGrid()->GetRowCount(), 0);
    }
    void TearDown() override {
        // The list is copied first, because closing windows changes wxTopLevelWindows while it
        // would be walked. wxWidgets deletes closed top-level windows later, in idle time, so the
        // pump waits until the list is empty.
        std::vector<wxWindow*> open(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        for (wxWindow* window : open) window->Close(true);
        testsupport::PumpEventsUntil([] { return wxTopLevelWindows.empty(); });
    }

    // The command as the ribbon raises it.
    void Raise(int command) {
        // ProcessWindowEvent runs the frame's handlers at once, so whatever the command did is in
        // place when Raise returns. This is why the tests set a dialog's answer before raising the
        // command.
        wxCommandEvent event(wxEVT_MENU, command);
        event.SetEventObject(frame_);
        frame_->ProcessWindowEvent(event);
    }

    // The transactions of the grid's rows, in the order it shows them.
    std::vector<const HttpTransaction*> Shown(const CGridControl* grid) const {
        std::vector<const HttpTransaction*> shown;
        const ReportModel* model = grid->GetReportModel();
        for (int i = 0; i < model->GetRowCount(); ++i) {
            // A row with no entry gives nullptr, and ExpectRows fails on such a row.
            const GridRowEntry* entry = grid->GetRowEntry(model->GetRowRecord(i));
            shown.push_back(entry != nullptr ? entry->transaction : nullptr);
        }
        return shown;
    }

    // The lines of an exported table hold the rows given, field by field
    // where the store says what the grid shows.
    static void ExpectRows(const Table& lines, const std::vector<std::string>& header,
                           const std::vector<const HttpTransaction*>& rows) {
        // One header line, then one line for each row, in the same order.
        ASSERT_EQ(lines.size(), rows.size() + 1);
        EXPECT_EQ(lines[0], header);
        const size_t method = ColumnOf(header, "Method");
        const size_t url = ColumnOf(header, "Url");
        for (size_t r = 0; r < rows.size(); ++r) {
            SCOPED_TRACE("row " + std::to_string(r));
            ASSERT_NE(rows[r], nullptr);
            // Every line has as many fields as the header, though only Method and Url are compared
            // with the store.
            ASSERT_EQ(lines[r + 1].size(), header.size());
            EXPECT_EQ(lines[r + 1][method], rows[r]->Method);
            EXPECT_EQ(lines[r + 1][url], rows[r]->Url);
        }
    }

    // The stored record behind a shown row, to change.
    HttpTransaction* Stored(const HttpTransaction* shown) const { return frame_->Store().FindTransaction(shown->Id); }

    // The icon the record's state cell shows in the grid.
    static int IconOf(const CGridControl* grid, uint32_t id) {
        const auto* record = static_cast<const ReportRecord*>(grid->FindRecord(id));
        // -2 when the grid has no record with that id; otherwise the icon of column 0.
        return record != nullptr ? grid->GetReportModel()->GetIcon(*record, 0) : -2;
    }

    // The size of the clipboard's bitmap; none when it holds none.
    static std::optional<wxSize> ClipboardBitmapSize() {
        // The locker opens the clipboard. It converts to false when the clipboard cannot be
        // opened, and then the answer is nullopt.
        wxClipboardLocker lock;
        if (!lock || !wxTheClipboard->IsSupported(wxDF_BITMAP)) return std::nullopt;
        wxBitmapDataObject data;
        if (!wxTheClipboard->GetData(data)) return std::nullopt;
        return data.GetBitmap().GetSize();
    }

    testsupport::TestEnvironment env_;
    // Members are built in the order they are declared. So desktop_ gets the built env_, launcher_
    // binds to desktop_'s launcher after desktop_ exists, and seam_ gets a boxes_ that is already
    // built.
    testsupport::PrivateDesktop desktop_{env_};
    std::unique_ptr<EngineProcess> engine_;
    IPCControllerClient client_;
    Profile profile_;
    ThemeCache themeCache_{profile_};
    CMainFrame* frame_ = nullptr;
    // Requests() lists every dialog and message the commands asked for, in order. Answer gives the
    // reply to the next one.
    ScriptedModalPresenter boxes_;
    ScopedModalOverride seam_{boxes_};
    RecordingLauncher& launcher_ = desktop_.launcher;
};

TEST_F(SessionCommandsWindowTest, TsvAsksForTheFileThenWritesTheActiveGridsRowsOrTheSelectionOfTwoOrMore) {
    EXPECT_TRUE(frame_->HasRibbonCommand(cmd::ExportTsv));
    const std::vector<const HttpTransaction*> outbound = Shown(frame_->OutboundGrid());
    const std::string path = env_.Path("sessions.tsv");

    // Cancelled: nothing is written.
    boxes_.Answer(IDCANCEL);
    Raise(cmd::ExportTsv);
    ASSERT_EQ(boxes_.Requests().size(), 1u);
    const ModalRequest& dialog = boxes_.Requests()[0];
    EXPECT_EQ(dialog.kind, ModalKind::SaveFile);
    EXPECT_EQ(dialog.fileName, "httpdata.tsv");
    EXPECT_NE(dialog.wildcard.find("|*.tsv|"), std::string::npos) << dialog.wildcard;
    // A filter ending in "*" also lists files without an extension.
    EXPECT_TRUE(dialog.wildcard.ends_with("|*")) << "all files, also those without a dot: " << dialog.wildcard;
    EXPECT_EQ(dialog.parent, static_cast<void*>(frame_));
    EXPECT_FALSE(fs::exists(path));

    // One selected row exports every row of the grid.
    frame_->SelectTransactions(SessionGrid::Outbound, {outbound[2]->Id});
    boxes_.Answer(IDOK, path);
    Raise(cmd::ExportTsv);
    // Two requests so far: the cancelled dialog and this one, with no error message.
    EXPECT_EQ(boxes_.Requests().size(), 2u) << "the dialog and no message";
    std::optional<Table> lines = ReadTsv(path);
    ASSERT_TRUE(lines.has_value());
    ExpectRows(*lines, kOutboundHeader, outbound);

    // Three selected rows export those three, in the grid's order.
    frame_->SelectTransactions(SessionGrid::Outbound, {outbound[3]->Id, outbound[0]->Id, outbound[1]->Id});
    boxes_.Answer(IDOK, path);
    Raise(cmd::ExportTsv);
    lines = ReadTsv(path);
    ASSERT_TRUE(lines.has_value());
    ExpectRows(*lines, kOutboundHeader, {outbound[0], outbound[1], outbound[3]});

    // The inbound tab exports its own grid.
    frame_->SessionTabs()->SetSelection(1);
    ASSERT_EQ(frame_->GetActiveGrid(), frame_->InboundGrid());
    boxes_.Answer(IDOK, path);
    Raise(cmd::ExportTsv);
    lines = ReadTsv(path);
    ASSERT_TRUE(lines.has_value());
    ExpectRows(*lines, kInboundHeader, Shown(frame_->InboundGrid()));
    // Four save dialogs so far, and no message came with any of them.
    EXPECT_EQ(boxes_.Requests().size(), 4u);

    // A file that cannot be written: one error message over the window.
    const std::string unwritable = env_.Path("missing/sessions.tsv");
    // The folder "missing" does not exist, so opening the file for writing fails.
    boxes_.Answer(IDOK, unwritable);
    Raise(cmd::ExportTsv);
    // The fifth dialog plus the error message, which is at index 5.
    ASSERT_EQ(boxes_.Requests().size(), 6u);
    const ModalRequest& failure = boxes_.Requests()[5];
    EXPECT_EQ(failure.kind, ModalKind::ProgramBox);
    EXPECT_EQ(failure.iconKind, MB_ICONERROR);
    EXPECT_EQ(failure.parent, static_cast<void*>(frame_));
    EXPECT_NE(failure.text.find(unwritable), std::string::npos) << failure.text;
    // The export does not create the folders on the path it was given.
    EXPECT_FALSE(fs::exists(env_.Path("missing")));
    // Writing TSV never asks the desktop to open the file.
    EXPECT_TRUE(launcher_.launched.empty());
}

TEST_F(SessionCommandsWindowTest, TheWorkbookHoldsTheActiveGridsRowsAndIsOpenedOnce) {
    EXPECT_TRUE(frame_->HasRibbonCommand(cmd::ExportSpreadsheet));
    const std::vector<const HttpTransaction*> outbound = Shown(frame_->OutboundGrid());
    // As with TSV, one selected row exports every row of the grid.
    frame_->SelectTransactions(SessionGrid::Outbound, {outbound[1]->Id});

    Raise(cmd::ExportSpreadsheet);
    EXPECT_TRUE(boxes_.Requests().empty()) << boxes_.Requests()[0].text;
    ASSERT_EQ(desktop_.Workbooks().size(), 1u);
    const std::string first = desktop_.Workbooks()[0];
    ASSERT_EQ(launcher_.launched.size(), 1u);
    // The launcher gets the desktop's opener and the new workbook's path, in that order.
    EXPECT_EQ(launcher_.launched[0], (std::vector<std::string>{desktop_.Opener(), first}));

    const auto sheet = testsupport::ReadWorkbookSheet(first);
    ASSERT_TRUE(sheet.has_value());
    // Cells missing from the sheet read as an empty string.
    const auto text = [&](int row, int column) {
        const auto it = sheet->cells.find({row, column});
        return it == sheet->cells.end() ? std::string() : it->second.text;
    };
    // Sheet rows and columns start at 1. Row 1 holds the captions, so caption c goes in column c +
    // 1.
    for (size_t c = 0; c < kOutboundHeader.size(); ++c) EXPECT_EQ(text(1, int(c) + 1), kOutboundHeader[c]);
    const int method = int(ColumnOf(kOutboundHeader, "Method")) + 1;
    const int url = int(ColumnOf(kOutboundHeader, "Url")) + 1;
    for (size_t r = 0; r < outbound.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        EXPECT_EQ(text(int(r) + 2, method), outbound[r]->Method);
        EXPECT_EQ(text(int(r) + 2, url), outbound[r]->Url);
        // The "#" cell of each data row is stored as a number, not as text.
        const auto number = sheet->cells.find({int(r) + 2, 1});
        ASSERT_NE(number, sheet->cells.end());
        EXPECT_TRUE(number->second.number);
    }
    // The highest row used in the sheet must be the header plus one row per outbound session, so
    // no rows were added past them.
    const int lastRow = std::max_element(sheet->cells.begin(), sheet->cells.end(), [](const auto& a, const auto& b) {
                            return a.first.first < b.first.first;
                        })->first.first;
    EXPECT_EQ(lastRow, int(outbound.size()) + 1);

    // Two selected rows: a second, new workbook with those two.
    frame_->SelectTransactions(SessionGrid::Outbound, {outbound[4]->Id, outbound[2]->Id});
    Raise(cmd::ExportSpreadsheet);
    ASSERT_EQ(launcher_.launched.size(), 2u);
    // The workbook's path is the last argument of the second launch.
    const std::string second = launcher_.launched[1].back();
    EXPECT_NE(second, first);
    const auto selected = testsupport::ReadWorkbookSheet(second);
    ASSERT_TRUE(selected.has_value());
    // Selected as rows 4 and 2, the rows appear in grid order: outbound[2] in sheet row 2,
    // outbound[4] in row 3, and row 4 is empty.
    EXPECT_EQ(selected->cells.at({2, url}).text, outbound[2]->Url);
    EXPECT_EQ(selected->cells.at({3, url}).text, outbound[4]->Url);
    EXPECT_EQ(selected->cells.count({4, url}), 0u);

    // No application opens it: the message gives the file's path.
    launcher_.result = false;
    Raise(cmd::ExportSpreadsheet);
    ASSERT_EQ(boxes_.Requests().size(), 1u);
    EXPECT_EQ(boxes_.Requests()[0].iconKind, MB_ICONERROR);
    EXPECT_EQ(boxes_.Requests()[0].parent, static_cast<void*>(frame_));
    EXPECT_NE(boxes_.Requests()[0].text.find(launcher_.launched[2].back()), std::string::npos)
        << boxes_.Requests()[0].text;
}

using Bytes = std::vector<uint8_t>;

Bytes EncodePng(int width, int height) {
    // A single-colour image of the given size. If the PNG encoding fails, the test fails, but the
    // buffer is still returned.
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), 200, 40, 40);
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
    Bytes bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// A GIF whose first 1,024 bytes hold no control character: its palette of
// black and white and a comment before the image make it read as text too.
Bytes TextLikeGif() {
    testsupport::GifFrameSpec frame;
    frame.width = frame.height = 32;
    frame.indices.assign(32 * 32, 1);
    frame.withControl = false;
    Bytes gif = testsupport::BuildGif(32, 32, {0x000000, 0xFFFFFF}, {frame});
    Bytes comment = {0x21, 0xFE, 0xFF};
    comment.insert(comment.end(), 255, 'a');
    comment.push_back(0);
    gif.insert(gif.begin() + 13 + 3 * 256, comment.begin(), comment.end());
    return gif;
}

void SetBody(velmora::session::MessagePart& part, const std::string& head, const Bytes& body) {
    // The part's blocks and byte count are cleared first, so the given body is its only content.
    // ContentSizeRaw is then set to the body's length.
    part.Header = head;
    part.ClearBlocks();
    part.ContentBytes = 0;
    part.AppendChunk(1, body.data(), static_cast<uint32_t>(body.size()), 0);
    part.ContentSizeRaw = static_cast<uint32_t>(body.size());
}

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST_F(SessionCommandsWindowTest, JoinedCopiesPutOneFieldPerLineOfTheSelectedRowsOnTheClipboard) {
    const std::vector<const HttpTransaction*> outbound = Shown(frame_->OutboundGrid());
    // Selected as rows 3 then 1. Each copy below lists row 1's field then row 3's, joined by CR
    // LF, with no CR LF after the last.
    frame_->SelectTransactions(SessionGrid::Outbound, {outbound[3]->Id, outbound[1]->Id});
    struct Case {
        int command;
        std::string expected;
    };
    const Case cases[] = {
        {cmd::CopyUrls, outbound[1]->Url + "\r\n" + outbound[3]->Url},
        {cmd::CopyDomains, outbound[1]->ServerName + "\r\n" + outbound[3]->ServerName},
        {cmd::CopyIpAddresses, outbound[1]->IpAddr + "\r\n" + outbound[3]->IpAddr},
        {cmd::CopyContentTypes, outbound[1]->ResponseContentType + "\r\n" + outbound[3]->ResponseContentType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The clipboard is set to "mark" before each command, so a command that put nothing there
        // would leave "mark" and fail the check.
        ASSERT_TRUE(CopyTextToClipboard("mark"));
        Raise(c.command);
        EXPECT_EQ(testsupport::ClipboardText(), wxString::FromUTF8(c.expected));
    }
    // The URL must not be empty, so that finding it in the copied rows means something.
    EXPECT_FALSE(outbound[1]->Url.empty());
    // The rows themselves, as the grid copies them: one line each.
    Raise(cmd::CopyRows);
    const std::optional<wxString> rows = testsupport::ClipboardText();
    ASSERT_TRUE(rows.has_value());
    EXPECT_NE(rows->Find(wxString::FromUTF8(outbound[1]->Url)), wxNOT_FOUND) << *rows;
    EXPECT_NE(rows->Find(wxString::FromUTF8(outbound[3]->Url)), wxNOT_FOUND) << *rows;
    // Row 2 was not selected. Searching for its URL followed by a tab avoids matching a selected
    // URL that merely starts with it.
    EXPECT_EQ(rows->Find(wxString::FromUTF8(outbound[2]->Url + "\t")), wxNOT_FOUND) << *rows;

    // A URL that is not UTF-8 comes back byte for byte, each byte as its character.
    Stored(outbound[1])->Url = "http://x.test/\xE9t\xE9";
    Raise(cmd::CopyUrls);
    EXPECT_EQ(testsupport::ClipboardText(), wxString(L"http://x.test/\u00e9t\u00e9\r\n") + wxString::FromUTF8(outbound[3]->Url));

    // The heads: request head, CR LF, response head; without a response head
    // the request head and CR LF.
    frame_->SelectTransactions(SessionGrid::Outbound, {outbound[2]->Id});
    // A single selected row; its response head is then cleared to check the case with no response
    // head.
    HttpTransaction* record = Stored(outbound[2]);
    Raise(cmd::CopyHeads);
    EXPECT_EQ(testsupport::ClipboardText(), wxString::FromUTF8(record->Request.Header + "\r\n" + record->Response.Header));
    record->Response.Header.clear();
    Raise(cmd::CopyHeads);
    EXPECT_EQ(testsupport::ClipboardText(), wxString::FromUTF8(record->Request.Header + "\r\n"));
}

TEST_F(SessionCommandsWindowTest, BodyCopyGivesTextOrABitmapAndLeavesTheClipboardAloneForNeither) {
    // The image handlers are needed for the PNG and GIF bodies to decode into bitmaps.
    AddImageHandlers();
    const std::vector<const HttpTransaction*> outbound = Shown(frame_->OutboundGrid());
    frame_->SelectTransactions(SessionGrid::Outbound, {outbound[0]->Id});
    HttpTransaction* record = Stored(outbound[0]);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: ";
    struct Case {
        const char* name;
        std::string type;
        Bytes body;
        std::optional<wxString> text;     // the clipboard's text afterwards
        std::optional<wxSize> bitmap;     // its bitmap afterwards
    };
    const Bytes gif = TextLikeGif();
    // The type alone does not decide the result. A PNG body that does not decode is copied as
    // text, and a body that is neither text nor image leaves "mark" in place.
    const Case cases[] = {
        {"text", "text/plain", BytesOf("plain body"), wxString("plain body"), std::nullopt},
        {"image", "image/png", EncodePng(7, 5), std::nullopt, wxSize(7, 5)},
        {"image and text: the text", "image/gif", gif,
         wxString::FromUTF8(std::string(gif.begin(), gif.begin() + 6)), std::nullopt},
        {"an image type that does not decode, but text", "image/png", BytesOf("not an image"),
         wxString("not an image"), std::nullopt},
        {"neither", "application/octet-stream", Bytes{1, 2, 3, 0x7F}, wxString("mark"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetBody(record->Response, head + c.type + "\r\n\r\n", c.body);
        ASSERT_TRUE(CopyTextToClipboard("mark"));
        Raise(cmd::CopyResponseBody);
        const std::optional<wxString> text = testsupport::ClipboardText();
        // The GIF is copied as text that starts with its first six bytes and may run on. So when
        // the clipboard text is longer than expected, only its start is compared.
        if (c.text && text && c.text->size() < text->size()) {
            EXPECT_TRUE(text->StartsWith(*c.text)) << *text;  // the GIF's text runs on
        } else {
            EXPECT_EQ(text, c.text);
        }
        // Only the PNG case leaves a bitmap on the clipboard. The other cases must leave none.
        EXPECT_EQ(ClipboardBitmapSize(), c.bitmap);
    }
    // The request side is copied from the request.
    SetBody(record->Request, "POST / HTTP/1.1\r\nContent-Type: text/plain\r\n\r\n", BytesOf("sent text"));
    Raise(cmd::CopyRequestBody);
    EXPECT_EQ(testsupport::ClipboardText(), wxString("sent text"));
}

TEST_F(SessionCommandsWindowTest, SaveBodyOffersTheSidesNameAndWritesTheBodyAsStored) {
    const std::vector<const HttpTransaction*> outbound = Shown(frame_->OutboundGrid());
    frame_->SelectTransactions(SessionGrid::Outbound, {outbound[1]->Id});
    const Bytes body = EncodePng(3, 3);
    SetBody(Stored(outbound[1])->Response, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n\r\n", body);
    const std::string path = env_.Path("saved body");

    boxes_.Answer(IDCANCEL);
    Raise(cmd::SaveResponseBody);
    ASSERT_EQ(boxes_.Requests().size(), 1u);
    EXPECT_EQ(boxes_.Requests()[0].kind, ModalKind::SaveFile);
    // The suggested name and the filter follow the response's image/png type.
    EXPECT_EQ(boxes_.Requests()[0].fileName, "response_content.png");
    EXPECT_EQ(boxes_.Requests()[0].wildcard, "PNG files (*.png)|*.png|All files (*)|*");
    EXPECT_FALSE(fs::exists(path));

    boxes_.Answer(IDOK, path);
    Raise(cmd::SaveResponseBody);
    EXPECT_EQ(boxes_.Requests().size(), 2u) << "no message";
    const std::string written = testsupport::ReadFileText(path);
    // The file holds the stored bytes unchanged.
    EXPECT_EQ(Bytes(written.begin(), written.end()), body);

    // A file that cannot be made: one message naming it.
    boxes_.Answer(IDOK, env_.Path("missing/body"));
    Raise(cmd::SaveResponseBody);
    // Three dialogs and the error message, which is at index 3.
    ASSERT_EQ(boxes_.Requests().size(), 4u);
    EXPECT_EQ(boxes_.Requests()[3].iconKind, MB_ICONERROR);
    EXPECT_NE(boxes_.Requests()[3].text.find(env_.Path("missing/body")), std::string::npos);
}

// A named pipe chosen as the body's file: one message at once, and the pipe
// stays as it was.
TEST_F(SessionCommandsWindowTest, SaveBodyToANamedPipeIsRefusedAtOnce) {
    const std::vector<const HttpTransaction*> outbound = Shown(frame_->OutboundGrid());
    frame_->SelectTransactions(SessionGrid::Outbound, {outbound[1]->Id});
    SetBody(Stored(outbound[1])->Response, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n", BytesOf("body"));
    const std::string pipe = env_.Path("body.pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    testsupport::PipeWatchdog watchdog({pipe});
    boxes_.Answer(IDOK, pipe);
    // Opening a FIFO for writing blocks until some reader opens it. Finishing in under a second
    // shows the command refused the pipe without opening it that way.
    const auto start = std::chrono::steady_clock::now();
    Raise(cmd::SaveResponseBody);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // The save dialog, then one error message.
    ASSERT_EQ(boxes_.Requests().size(), 2u);
    EXPECT_EQ(boxes_.Requests()[1].iconKind, MB_ICONERROR);
    EXPECT_NE(boxes_.Requests()[1].text.find(pipe), std::string::npos) << boxes_.Requests()[1].text;
    EXPECT_NE(boxes_.Requests()[1].text.find(velmora::platform::kNotRegularFileText), std::string::npos)
        << boxes_.Requests()[1].text;
    // The pipe is still a FIFO: it was not removed or replaced with a regular file.
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_FALSE(watchdog.Caught());
}

TEST_F(SessionCommandsWindowTest, BookmarksShowInTheIconCellAndNextBookmarkWrapsToTheFirst) {
    CGridControl* grid = frame_->OutboundGrid();
    const std::vector<const HttpTransaction*> outbound = Shown(grid);
    // Rows 1 and 3 are bookmarked. The shown pointers see each change, so the grid and the store
    // share the record.
    for (size_t i : {size_t{1}, size_t{3}}) {
        frame_->SelectTransactions(SessionGrid::Outbound, {outbound[i]->Id});
        Raise(cmd::ToggleBookmark);
        EXPECT_EQ(outbound[i]->IsBookmarked, 1);
        EXPECT_EQ(IconOf(grid, outbound[i]->Id), kBookmarkIcon);
    }
    // 0 when no focused record has an entry.
    const auto focusedId = [&] {
        const GridRowEntry* entry = grid->GetRowEntry(grid->GetReportModel()->GetFocusedRecord());
        return entry != nullptr ? entry->transactionId : 0u;
    };
    // With row 2 focused, the next bookmark is row 3. The one after that wraps around to row 1.
    grid->FocusRecord(grid->FindRecord(outbound[2]->Id), false);
    Raise(cmd::NextBookmark);
    EXPECT_EQ(focusedId(), outbound[3]->Id);
    ASSERT_NE(frame_->GetSelectedTransaction(), nullptr);
    EXPECT_EQ(frame_->GetSelectedTransaction()->Id, outbound[3]->Id) << "the hit is the selected session";
    Raise(cmd::NextBookmark);
    EXPECT_EQ(focusedId(), outbound[1]->Id) << "wrapped to the first";

    // Toggled again: gone, with its comment.
    Stored(outbound[1])->Comment = "look";
    frame_->SelectTransactions(SessionGrid::Outbound, {outbound[1]->Id});
    Raise(cmd::ToggleBookmark);
    EXPECT_EQ(outbound[1]->IsBookmarked, 0);
    EXPECT_EQ(outbound[1]->Comment, "");
    EXPECT_EQ(IconOf(grid, outbound[1]->Id), kNoIcon);

    // Clearing resets every record.
    Raise(cmd::ClearBookmarks);
    EXPECT_EQ(outbound[3]->IsBookmarked, 0);
    EXPECT_EQ(IconOf(grid, outbound[3]->Id), kNoIcon);
    for (const auto& record : frame_->Store().Transactions()) EXPECT_EQ(record->IsBookmarked, 0);
}

TEST_F(SessionCommandsWindowTest, SelectAllTakesEveryRowAndTheComposerPaneOpens) {
    frame_->SessionTabs()->SetSelection(1);
    // The command acts on the active grid, which is the inbound one after the tab switch.
    Raise(cmd::SelectAll);
    std::vector<GridRowEntry> selected;
    frame_->InboundGrid()->GetSelectedTransactions(selected);
    EXPECT_EQ(selected.size(), size_t(frame_->InboundGrid()->GetRowCount()));
    EXPECT_EQ(frame_->GetPaneById(ToInt(PaneId::Composer)), nullptr);
    Raise(cmd::SendToComposer);
    EXPECT_NE(frame_->GetPaneById(ToInt(PaneId::Composer)), nullptr);
}

TEST_F(SessionCommandsWindowTest, JsonExportOfOneSelectedRowHoldsEveryCapturedTransaction) {
    const std::vector<const HttpTransaction*> outbound = Shown(frame_->OutboundGrid());
    // One selected row does not count as a selection, so the array holds all 90 captured
    // transactions.
    frame_->SelectTransactions(SessionGrid::Outbound, {outbound[0]->Id});
    const std::string path = env_.Path("sessions.json");
    boxes_.Answer(IDOK, path);
    Raise(cmd::ExportJson);
    ASSERT_EQ(boxes_.Requests().size(), 1u) << "the dialog and no message";
    EXPECT_EQ(boxes_.Requests()[0].fileName, "httpdata.json");
    EXPECT_EQ(boxes_.Requests()[0].wildcard, "JSON files (*.json)|*.json|All files (*)|*");
    Json::Value root;
    std::istringstream in(testsupport::ReadFileText(path));
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &root, nullptr));
    ASSERT_TRUE(root.isArray());
    EXPECT_EQ(root.size(), frame_->Store().Count());
    EXPECT_EQ(root.size(), Json::ArrayIndex{kSessionCount});
}

TEST_F(SessionCommandsWindowTest, BodiesExportWritesFilesAndAFolderThatCannotBeWrittenGivesOneMessage) {
    size_t withBodies = 0;
    // Counts the records with a request or response body. The folder must end up with at least
    // that many entries.
    for (const auto& record : frame_->Store().Transactions())
        withBodies += record->Request.ContentSizeRaw != 0 || record->Response.ContentSizeRaw != 0;
    ASSERT_GT(withBodies, 1u);

    const std::string folder = env_.Path("bodies");
    fs::create_directory(folder);
    // The folder picker is answered with an existing, empty folder.
    boxes_.Answer(IDOK, folder);
    Raise(cmd::ExportBodies);
    ASSERT_EQ(boxes_.Requests().size(), 1u) << boxes_.Requests().back().text;
    EXPECT_EQ(boxes_.Requests()[0].kind, ModalKind::FolderPicker);
    EXPECT_GE(size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator())), withBodies);

    // Not a folder at all: every file fails, and one message tells it.
    const std::string notFolder = env_.Path("plain file");
    // A regular file is given as the folder for the folder-tree export. Three requests then: two
    // pickers and the message at index 2.
    std::ofstream(notFolder) << "x";
    boxes_.Answer(IDOK, notFolder);
    Raise(cmd::ExportFolderTree);
    ASSERT_EQ(boxes_.Requests().size(), 3u);
    EXPECT_EQ(boxes_.Requests()[2].kind, ModalKind::ProgramBox);
    EXPECT_EQ(boxes_.Requests()[2].iconKind, MB_ICONERROR);
    EXPECT_NE(boxes_.Requests()[2].text.find("could not be written"), std::string::npos) << boxes_.Requests()[2].text;

    // Cancelled: nothing.
    boxes_.Answer(IDCANCEL);
    // Cancelling the picker adds only the picker's own request.
    Raise(cmd::ExportBodies);
    EXPECT_EQ(boxes_.Requests().size(), 4u);
}

TEST_F(SessionCommandsWindowTest, FindOpensOneWindowOnTheActiveGridAndClearingRestartsItsSearch) {
    // A text view's find window is shown: the sessions' one takes its place.
    auto* other = new wxDialog(frame_, wxID_ANY, "another find window");
    MakeActiveFindWindow(other);
    other->Show();

    // Find next before any text: the window opens instead.
    Raise(cmd::FindNext);
    auto* find = dynamic_cast<CFindGridContentDlg*>(ActiveFindWindow());
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->IsShown());
    EXPECT_FALSE(other->IsShown());
    EXPECT_EQ(find->Grid(), frame_->OutboundGrid());
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return wxWindow::FindFocus() == find->Edit(); }, seconds(10)));
    EXPECT_EQ(find->Edit()->GetId(), 1018);

    // Opened again from the inbound tab: the same window, given that grid.
    find->Hide();
    frame_->SessionTabs()->SetSelection(1);
    Raise(cmd::Find);
    EXPECT_EQ(ActiveFindWindow(), find);
    EXPECT_TRUE(find->IsShown());
    EXPECT_EQ(find->Grid(), frame_->InboundGrid());
    // Exactly one find-grid window exists among the top-level windows, so it was reused, not made
    // again.
    EXPECT_EQ(std::count_if(wxTopLevelWindows.begin(), wxTopLevelWindows.end(),
                            [](wxWindow* w) { return dynamic_cast<CFindGridContentDlg*>(w) != nullptr; }),
              1);

    // With text in its box Find next searches: the first row holds its own request line.
    const std::vector<const HttpTransaction*> inbound = Shown(frame_->InboundGrid());
    const std::string& head = inbound[0]->Request.Header;
    // The box holds the first line of inbound row 0's request head. That row matches, and NextRow
    // 1 is where the next search would start.
    find->Edit()->ChangeValue(wxString::FromUTF8(head.substr(0, head.find("\r\n"))));
    find->Hide();
    Raise(cmd::FindNext);
    EXPECT_FALSE(find->IsShown()) << "searched without showing the window";
    EXPECT_EQ(find->NextRow(), 1);
    EXPECT_TRUE(boxes_.Requests().empty());

    // Cleared: the next search starts at the first row.
    Raise(cmd::ClearSessions);
    // Clearing empties the store and puts the search back at row 0.
    EXPECT_EQ(frame_->Store().Count(), 0u);
    EXPECT_EQ(find->NextRow(), 0);
}

}  // namespace
