// The summary pane as a window: it refills its grid for one session or for
// several with its themed bar in step, follows the theme, lists the facts of
// image bodies made here, and adds a large image's facts when its decode
// comes back, unless another session was shown meanwhile.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <zlib.h>

#include <memory>
#include <optional>
#include <string>

#include "grid/core/grid_row_entry.h"
#include "gui_theme/theme_fixture.h"
#include "image_test_support.h"
#include "session/http_transaction.h"
#include "support/gui/gui_test.h"
#include "views/image_decoding.h"
#include "views/summary_pane.h"
#include "widgets/core/themed_palettes.h"

using namespace imagetest;
using velmora::session::HttpTransaction;

namespace {

// Writes v big-endian by inserting its four bytes one at a time at at, at+1, at+2 and at+3: 9
// becomes 00 00 00 09.
void Be32(Bytes& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.insert(out.begin() + std::ptrdiff_t(at + size_t(i)), uint8_t(v >> (24 - 8 * i)));
}

// `png` with a pHYs chunk of `perMetreX` x `perMetreY` after its IHDR.
Bytes WithPngDensity(Bytes png, uint32_t perMetreX, uint32_t perMetreY) {
    // A PNG chunk is length, type, data and a CRC; this builds a pHYs chunk the same way.
    Bytes chunk;
    // The data is nine bytes: two four-byte densities and one unit byte.
    Be32(chunk, 0, 9);
    chunk.insert(chunk.end(), {'p', 'H', 'Y', 's'});
    Be32(chunk, chunk.size(), perMetreX);
    Be32(chunk, chunk.size(), perMetreY);
    // Unit 1 means the densities are pixels per metre.
    chunk.push_back(1);
    // The CRC covers the type and data but not the length, hence the 4-byte skip: 13 bytes from
    // offset 4.
    Be32(chunk, chunk.size(), uint32_t(crc32(0, chunk.data() + 4, uInt(chunk.size() - 4))));
    // Offset 33 is the 8-byte signature plus the 25-byte IHDR chunk (4 length, 4 type, 13 data, 4
    // CRC), so pHYs sits right after IHDR.
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());
    return png;
}

// A little-endian Exif block: maker, model, orientation, and an Exif
// directory with the original date and the pixel sizes.
Bytes ExifBlock() {
    // Byte order II with the magic number 42, and the first directory at offset 8, just after this
    // header.
    Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto u16 = [&](uint16_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(uint16_t(v)), u16(uint16_t(v >> 16)); };
    // A directory is a 2-byte count, 12 bytes per entry and a 4-byte next-directory offset: 8 + 2
    // + 48 + 4 = 62.
    const uint32_t exifAt = 8 + 2 + 4 * 12 + 4;         // 62
    // The three-entry Exif directory at 62 ends at 62 + 2 + 36 + 4 = 104, where the out-of-line
    // text begins.
    const uint32_t textAt = exifAt + 2 + 3 * 12 + 4;     // 104
    u16(4);
    // Text longer than four bytes is stored elsewhere, so this entry holds only an offset to the
    // maker text at 104.
    u16(0x010F), u16(2), u32(7), u32(textAt);            // "Camco\0" + pad: 7 bytes
    // A model of three bytes fits in the four-byte value field itself, padded with a zero.
    u16(0x0110), u16(2), u32(3), b.insert(b.end(), {'X', '1', 0, 0});
    // A short value is written inline and padded to four bytes; the test expects orientation 8.
    u16(0x0112), u16(3), u32(1), u16(8), u16(0);
    u16(0x8769), u16(4), u32(1), u32(exifAt);
    // No second top-level directory follows.
    u32(0);
    u16(3);
    // The 20-byte date follows the 7 maker bytes, at 104 + 7 = 111.
    u16(0x9003), u16(2), u32(20), u32(textAt + 7);
    u16(0xA002), u16(4), u32(1), u32(640);
    // The height is a short and the width a long; the pane must read both types to report 640 x
    // 480.
    u16(0xA003), u16(3), u32(1), u16(480), u16(0);
    u32(0);
    // The array is 7 bytes, so the five letters are followed by a terminator and a zero pad,
    // matching the count of 7 above.
    const char maker[7] = "Camco";
    b.insert(b.end(), maker, maker + 7);
    const char date[20] = "2021:02:03 04:05:06";
    b.insert(b.end(), date, date + 20);
    return b;
}

Bytes WithExif(Bytes jpeg, const Bytes& block) {
    // The APP1 length counts itself (2 bytes) and the six-byte Exif identifier, hence block size +
    // 8 split big-endian; a block over 65,527 bytes would not fit.
    Bytes segment = {0xFF, 0xE1, uint8_t((block.size() + 8) >> 8), uint8_t(block.size() + 8), 'E', 'x', 'i', 'f', 0, 0};
    segment.insert(segment.end(), block.begin(), block.end());
    // Offset 2 is just after the JPEG's start-of-image marker, where an APP1 segment belongs.
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

Bytes EncodeWith(const wxImage& source, wxBitmapType type, int pngFormat, int bitDepth = 8) {
    // The options go on a copy, so the caller's image stays without them.
    wxImage image = source;
    image.SetOption(wxIMAGE_OPTION_PNG_FORMAT, pngFormat);
    image.SetOption(wxIMAGE_OPTION_PNG_BITDEPTH, bitDepth);
    return Encode(image, type);
}

class SummaryPaneTest : public ThemeFixture {
protected:
    void SetUp() override {
        ThemeFixture::SetUp();
        AddImageHandlers();
        pane_ = new CPaneSummary;
        ASSERT_TRUE(pane_->CreatePane(panel_, "Summary", 1013));
        // 400 x 300 is small enough that one session's rows overflow and need the themed scroll
        // bar.
        pane_->SetSize(0, 0, 400, 300);
        testsupport::PumpPendingEvents();
    }
    void TearDown() override {
        pane_->DestroyPane();
        ThemeFixture::TearDown();
    }

    // A session whose response is `body` under `contentType`.
    std::unique_ptr<HttpTransaction> Session(const std::string& contentType, const Bytes& body) {
        auto t = std::make_unique<HttpTransaction>();
        t->Method = "GET";
        t->Url = "https://example.org/picture";
        t->StatusCode = "HTTP/1.1 200 OK";
        t->Request.Header = "GET /picture HTTP/1.1\r\n\r\n";
        t->Response = Part(body);
        t->Response.Header = Head(contentType);
        // Raw and unzipped sizes are equal, as for an uncompressed body.
        t->Response.ContentSizeRaw = uint32_t(body.size());
        t->Response.ContentSizeUnzip = uint32_t(body.size());
        return t;
    }
    void ShowOne(HttpTransaction* t) {
        // entry_ is a member because the pane keeps the pointer after this returns; a local would
        // dangle.
        entry_ = GridRowEntry{1, t, nullptr};
        pane_->ShowRecord(&entry_, false);
    }

    std::optional<std::string> Value(const SummaryCategory& path, const std::string& caption) const {
        // nullopt when the category or the caption is missing, which lets absent facts be compared
        // directly.
        return pane_->FindValue(path, caption);
    }
    bool HasCategory(const SummaryCategory& path) const { return pane_->HasCategory(path); }
    bool WaitForDecodes() {
        return testsupport::PumpEventsUntil([this] { return pane_->PendingImageDecodes() == 0; },
                                            std::chrono::seconds(30));
    }

    CPaneSummary* pane_ = nullptr;
    GridRowEntry entry_;
};

const SummaryCategory kImage{"Response", "Image"};
const SummaryCategory kResolution{"Response", "Resolution"};
const SummaryCategory kAnimation{"Response", "Animation"};
const SummaryCategory kExif{"Response", "Exif"};

TEST_F(SummaryPaneTest, OneSessionAndSeveralRefillTheGridWithTheBarInStep) {
    // 3000-byte text body, so the summary has no image facts.
    auto first = Session("text/plain", Bytes(3000, 'a'));
    first->ProcessId = 77;
    first->StreamId = 3;
    first->ProtocolVersion = 20;
    first->Timings.sendStart = 1000;
    first->Timings.recvEnd = 3500;
    auto second = Session("text/plain", Bytes(1000, 'b'));
    second->Timings.sendStart = 2000;
    second->Timings.recvEnd = 2500;

    // Counts are compared against this baseline because SetUp may already have filled the pane.
    const int fills = pane_->FillCount();
    ShowOne(first.get());
    EXPECT_EQ(pane_->FillCount(), fills + 1);
    EXPECT_FALSE(pane_->IsFrozen());
    EXPECT_EQ(Value({"General"}, "Process ID"), "77");
    EXPECT_EQ(Value({"Connection"}, "Stream ID"), "3");
    EXPECT_EQ(Value({"Response"}, "Content type"), "text/plain");
    const int rows = pane_->GetVisibleRowCount();
    ASSERT_GT(rows, pane_->GetRowsPerPage()) << "the pane is small enough for the bar";
    CThemedScrollBar* bar = pane_->GetThemedScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsShown());
    // The bar's range is the number of visible rows.
    EXPECT_EQ(bar->GetRange(), rows);

    const GridRowEntry a{1, first.get(), nullptr}, none{2, nullptr, nullptr}, b{3, second.get(), nullptr};
    // The entry with no session still counts: three entries give Requests 3.
    pane_->ShowRecords({&a, &none, &b}, true);
    EXPECT_EQ(pane_->FillCount(), fills + 2);
    EXPECT_TRUE(pane_->IsOutbound());
    EXPECT_FALSE(HasCategory({"General"}));
    EXPECT_EQ(Value({"Main"}, "Requests"), "3");
    // 2.500 matches the span from the earliest sendStart, 1000, to the latest recvEnd, 3500, read
    // as milliseconds.
    EXPECT_EQ(Value({"Main"}, "Total seconds"), "2.500");
    EXPECT_EQ(pane_->GetVisibleRowCount(), 7);
    EXPECT_FALSE(bar->IsShown()) << "the totals fit";

    // An empty selection leaves no rows at all.
    pane_->ShowRecords({}, false);
    EXPECT_EQ(pane_->GetVisibleRowCount(), 0);
}

TEST_F(SummaryPaneTest, AThemeSwitchRecoloursIt) {
    for (ThemeId theme : {ThemeId::Dark, ThemeId::Light}) {
        SetTheme(theme);
        // The theme is switched first and then announced, as a theme change would reach the pane.
        pane_->OnThemeChanged();
        EXPECT_EQ(ToColorRef(pane_->GetCellBackgroundColour()), PropertyGridPaletteFor(theme).cellBack);
        ASSERT_NE(pane_->GetThemedScrollBar(), nullptr);
        EXPECT_EQ(pane_->GetThemedScrollBar()->GetPalette().trough, ScrollBarPaletteFor(theme).trough);
    }
}

TEST_F(SummaryPaneTest, ImageFactsOfEachKindOfBody) {
    const wxImage pattern = Pattern(6, 4);
    struct Case {
        const char* name;
        std::string contentType;
        Bytes body;
        std::optional<std::string> type, size, bits, colours, dpiX, dpiY, frames, delay;
    } const cases[] = {
        {"still png with pHYs", "image/png", WithPngDensity(Encode(pattern, wxBITMAP_TYPE_PNG), 2835, 3780), "png",
         "6 x 4", "24", std::nullopt, "72", "96", std::nullopt, std::nullopt},
        {"palette png", "image/png", EncodeWith(pattern, wxBITMAP_TYPE_PNG, wxPNG_TYPE_PALETTE), "png", "6 x 4", "8",
         "256", "96", "96", std::nullopt, std::nullopt},
        {"grey png of 16 bits", "image/png", EncodeWith(pattern, wxBITMAP_TYPE_PNG, wxPNG_TYPE_GREY, 16), "png",
         "6 x 4", "8", "256", "96", "96", std::nullopt, std::nullopt},
        {"animated gif", "image/gif", EncodeGifAnimation(5, 5, 3, 70), "gif", "5 x 5", "8", "256", std::nullopt,
         std::nullopt, "3", "7"},
        {"animated webp", "image/webp", testsupport::EncodeWebPAnimation(4, 4, {100, 250, 400}), "webp", "4 x 4",
         "24", std::nullopt, std::nullopt, std::nullopt, "3", "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = Session(c.contentType, c.body);
        ShowOne(t.get());
        // All these bodies are tiny, so their facts must be in the grid as soon as ShowRecord
        // returns.
        EXPECT_EQ(pane_->PendingImageDecodes(), 0) << "small bodies decode at once";
        EXPECT_EQ(Value(kImage, "Type"), c.type);
        EXPECT_EQ(Value(kImage, "Size"), c.size);
        EXPECT_EQ(Value(kImage, "Bits per pixel"), c.bits);
        EXPECT_EQ(Value(kImage, "Colours"), c.colours);
        EXPECT_EQ(Value(kResolution, "Horizontal (DPI)"), c.dpiX);
        EXPECT_EQ(Value(kResolution, "Vertical (DPI)"), c.dpiY);
        EXPECT_EQ(Value(kAnimation, "Frames"), c.frames);
        EXPECT_EQ(Value(kAnimation, "Delay (1/100 s)"), c.delay);
        EXPECT_FALSE(HasCategory(kExif));
    }
}

TEST_F(SummaryPaneTest, JpegExifFactsAndBodiesWithoutFacts) {
    auto jpeg = Session("image/jpeg", WithExif(Encode(Pattern(8, 8), wxBITMAP_TYPE_JPEG), ExifBlock()));
    ShowOne(jpeg.get());
    EXPECT_EQ(Value(kImage, "Type"), "jpg");
    EXPECT_EQ(Value(kExif, "Camera maker"), "Camco");
    EXPECT_EQ(Value(kExif, "Camera model"), "X1");
    EXPECT_EQ(Value(kExif, "Image size"), "640 x 480");
    EXPECT_EQ(Value(kExif, "Date and time"), "2021:02:03 04:05:06");
    EXPECT_EQ(Value(kExif, "Orientation"), "8");

    // Without maker, model, date and orientation only the size remains.
    Bytes sparse = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The sparse block has one entry, tag 0x0112 with value 0, and no Exif directory; the test
    // expects the size as 0 x 0 and the four named facts absent.
    auto plain = Session("image/jpeg", WithExif(Encode(Pattern(8, 8), wxBITMAP_TYPE_JPEG), sparse));
    ShowOne(plain.get());
    EXPECT_EQ(Value(kExif, "Image size"), "0 x 0");
    for (const char* absent : {"Camera maker", "Camera model", "Date and time", "Orientation"})
        EXPECT_EQ(Value(kExif, absent), std::nullopt) << absent;

    // A damaged body and one whose header declares more than the caps: no
    // image facts, and nothing else shows.
    Bytes damaged = Encode(Pattern(40, 40), wxBITMAP_TYPE_PNG);
    // Halving the 40 x 40 PNG keeps its header but loses most of its data.
    damaged.resize(damaged.size() / 2);
    Bytes huge = Encode(Pattern(8, 8), wxBITMAP_TYPE_PNG);
    // A 10000 x 10000 header declares 100,000,000 pixels, far above the caps.
    testsupport::PatchPngSize(huge, 10000, 10000);
    for (const Bytes& body : {damaged, huge}) {
        auto t = Session("image/png", body);
        ShowOne(t.get());
        // A body may still go to the worker, so the test waits for it and pumps once more before
        // checking that no facts arrived late.
        ASSERT_TRUE(WaitForDecodes());
        testsupport::PumpPendingEvents();
        EXPECT_FALSE(HasCategory(kImage));
        EXPECT_TRUE(HasCategory({"Response"}));
        // One top-level window, the fixture's own, means no message box opened.
        EXPECT_TRUE(wxTopLevelWindows.GetCount() == 1) << "no box";
    }
}

TEST_F(SummaryPaneTest, ALargeImagesFactsComeWhenItsDecodeFinishesUnlessAnotherSessionWasShown) {
    // 2100 x 2100 is 4,410,000 pixels, so the decode goes to the worker and its facts come later.
    auto large = Session("image/png", Encode(Pattern(2100, 2100), wxBITMAP_TYPE_PNG));  // 4.4 Mpx
    ShowOne(large.get());
    EXPECT_EQ(pane_->PendingImageDecodes(), 1);
    EXPECT_FALSE(HasCategory(kImage));
    EXPECT_TRUE(HasCategory({"Response"}));
    ASSERT_TRUE(WaitForDecodes());
    EXPECT_EQ(Value(kImage, "Size"), "2100 x 2100");

    // Selected again, then another session before the decode is back.
    ShowOne(large.get());
    ASSERT_EQ(pane_->PendingImageDecodes(), 1);
    auto text = Session("text/plain", Bytes(10, 'x'));
    ShowOne(text.get());
    // Taken after the text session is shown, so a late refill for the large image would raise it.
    const int fills = pane_->FillCount();
    // A second pane's decode on the same worker comes back after the first's.
    auto* other = new CPaneSummary;
    ASSERT_TRUE(other->CreatePane(panel_, "Summary 2", 1014));
    auto larger = Session("image/png", Encode(Pattern(2200, 2100), wxBITMAP_TYPE_PNG));
    GridRowEntry otherEntry{2, larger.get(), nullptr};
    other->ShowRecord(&otherEntry, false);
    ASSERT_TRUE(testsupport::PumpEventsUntil([other] { return other->PendingImageDecodes() == 0; },
                                             std::chrono::seconds(30)));
    // pane_'s result arrived after another session was shown, so there was no refill, and the grid
    // still shows the text session.
    EXPECT_EQ(pane_->FillCount(), fills);
    EXPECT_FALSE(HasCategory(kImage));
    EXPECT_EQ(Value({"Response"}, "Content type"), "text/plain");
    other->DestroyPane();
}

}  // namespace
