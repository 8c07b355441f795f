#include <gtest/gtest.h>
#include <wx/control.h>

#include <optional>

#include "grid/cell_text_cache.h"
#include "grid_fixture.h"
#include "widgets/wx_color.h"

using namespace testsupport;

namespace {

// Captions of every kind the cells draw: short and long, cut with an
// ellipsis, not Latin, empty; a badge and a traffic chip.
class MixedSource : public CellSource {
public:
    CellClass GetCellClass(const ReportRecord&, int) const override { return CellClass::Text; }
    void GetCaption(const ReportRecord& record, int item, std::string& out) const override {
        static const char* const kTexts[] = {"short",
                                             "https://www.example.org/a/long/path/that/cannot/fit/in/a/cell?page=1",
                                             "Größe – 日本語 ✓ and more text after it",
                                             "",
                                             "200",
                                             "application/json; charset=utf-8"};
        out = kTexts[(CountingSource::Key(record) + item) % 6];
    }
    void GetBadgeText(const ReportRecord& record, int item, std::string& out) const override {
        out = item == 2 && CountingSource::Key(record) % 4 == 0 ? "h2" : "";
    }
    void GetItemButtons(const ReportRecord& record, int item, std::vector<ItemButton>& out) const override {
        out.clear();
        if (item == 0 && CountingSource::Key(record) % 3 == 0)
            out.push_back({.id = 7, .caption = "12 msg", .look = ItemButtonLook::Chip});
    }
};

class GridPaintTest : public GridFixture {
protected:
    MixedSource mixed_;  // outlives the grid, which may paint until it is gone
};

// How many pixels of two pictures of the same size differ.
int DifferingPixels(const wxImage& a, const wxImage& b) {
    if (a.GetSize() != b.GetSize()) return -1;
    int count = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) count += PixelAt(a, x, y) != PixelAt(b, x, y);
    return count;
}

// The texts the cache measured and shaped draw the pixels the toolkit's own
// measuring, cutting and drawing give, on the first paint and from the cache:
// cells of each alignment and header captions of each alignment, cut or not.
TEST_F(GridPaintTest, CachedCellTextsDrawTheToolkitsPixels) {
    ReportModel& model = grid_->GetModel();
    model.SetCellSource(&mixed_);
    model.GetColumn(2)->SetAlignment(CellAlignment::Center);
    model.GetColumn(1)->SetHeaderAlignment(CellAlignment::Right);
    model.GetColumn(2)->SetHeaderAlignment(CellAlignment::Center);
    model.AddColumn(3, "A caption too long for its header", 60);
    grid_->RefreshLayout();
    AddRows(12);
    model.SetCellStyle(*Row(1), 0, CellStyle{0x0000FF, true});
    model.SetCellStyle(*Row(2), 1, CellStyle{0x008000, true});
    for (ThemeId theme : {ThemeId::Light, ThemeId::Dark}) {
        SCOPED_TRACE(static_cast<int>(theme));
        SetTheme(theme);
        grid_->ApplyTheme();
        model.SelectRows({Row(3)});
        ReportPaintManager& manager = grid_->GetPaintManager();
        manager.SetTextCacheUsed(false);
        const wxImage reference = Paint();
        manager.SetTextCacheUsed(true);
        const wxImage first = Paint();
        EXPECT_GT(manager.GetTextCache().Size(), 10u);
        const wxImage cached = Paint();
        EXPECT_EQ(DifferingPixels(first, reference), 0);
        EXPECT_EQ(DifferingPixels(cached, reference), 0);
    }
}

// The cache measures a text on the layout that draws it to the extent the
// toolkit measures, in the cells' fonts.
TEST_F(GridPaintTest, TheCacheMeasuresTextsAsTheToolkitDoes) {
    const wxFont normal = grid_->GetPaintManager().GetTextFont();
    const wxFont bold = normal.Bold();
    const wxFont large = normal.Scaled(1.7f);
    const std::vector<std::string> texts = {"r1c0", "W", "200 ", "https://www.example.org/a/long/path?page=1",
                                            "Größe – 日本語 ✓", "iiiiiiil", "\xE2\x96\xB8", "a\tb", " spaced  out ",
                                            "שלום עולם", "GET مرحبا /path", "one\xE2\x80\xA8two", "AV To ffi"};
    testsupport::RenderToImage(kSize, 0xFFFFFF, [&](wxDC& dc) {
        CellTextCache cache;
        const std::pair<CellTextCache::FontSlot, const wxFont*> fonts[] = {
            {CellTextCache::FontSlot::Text, &normal},
            {CellTextCache::FontSlot::Bold, &bold},
            {CellTextCache::FontSlot::Smaller, &large}};
        for (const auto& [slot, font] : fonts) {
            dc.SetFont(*font);
            for (const std::string& text : texts) {
                SCOPED_TRACE(text);
                const wxSize toolkit = dc.GetTextExtent(wxString::FromUTF8(text));
                EXPECT_EQ(cache.Measure(dc, slot, *font, text), toolkit);
                EXPECT_EQ(cache.Measure(dc, slot, *font, text), toolkit) << "kept";
            }
        }
    });
}

// The cache draws a text with the pixels the toolkit's own drawing gives,
// when it shapes the text and from what it kept: scripts that take other
// fonts, right to left and mixed directions, tabs, a line separator,
// combining marks, ligatures and kerning, a character no font has, in the
// cells' fonts.
TEST_F(GridPaintTest, TheCacheDrawsTextsAsTheToolkitDoes) {
    const wxFont normal = grid_->GetPaintManager().GetTextFont();
    const wxFont bold = normal.Bold();
    const wxFont large = normal.Scaled(1.7f);
    const std::vector<std::string> texts = {"https://www.example.org/a?b=1&c=2", "Größe – 日本語 ✓ 🙂", "שלום 123 עולם",
                                            "GET مرحبا /path 200", "a\tb\tc", "one\xE2\x80\xA8two",
                                            "e\xCC\x81te\xCC\x81", "\xEE\x80\x80 private", "  AV To ffi fl",
                                            "404 1,234 (3.5%) #7 12:34:56.789 -> [] {~}"};
    const std::pair<CellTextCache::FontSlot, const wxFont*> fonts[] = {{CellTextCache::FontSlot::Text, &normal},
                                                                      {CellTextCache::FontSlot::Bold, &bold},
                                                                      {CellTextCache::FontSlot::Smaller, &large}};
    const wxSize size(kSize.x, 40 * static_cast<int>(texts.size()));
    const wxColour ink(0x20, 0x40, 0xA0);
    const auto drawAll = [&](CellTextCache* cache) {
        return testsupport::RenderToImage(size, 0xFFFFFF, [&](wxDC& dc) {
            dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
            for (size_t f = 0; f < std::size(fonts); ++f) {
                const auto& [slot, font] = fonts[f];
                dc.SetFont(*font);
                const int x = 5 + 130 * static_cast<int>(f);
                for (size_t i = 0; i < texts.size(); ++i) {
                    const int y = 3 + 40 * static_cast<int>(i);
                    if (cache != nullptr) {
                        cache->Draw(dc, slot, *font, texts[i], x, y, ink);
                    } else {
                        dc.SetTextForeground(ink);
                        dc.DrawText(wxString::FromUTF8(texts[i]), x, y);
                    }
                }
            }
        });
    };
    const wxImage reference = drawAll(nullptr);
    ASSERT_FALSE(InkBounds(reference, 0xFFFFFF).IsEmpty());
    CellTextCache cache;
    EXPECT_EQ(DifferingPixels(drawAll(&cache), reference), 0) << "shaped";
    EXPECT_EQ(cache.Size(), texts.size() * 3);
    EXPECT_EQ(DifferingPixels(drawAll(&cache), reference), 0) << "kept";
}

// A text drawn again is laid as the mask of its coverage, and keeps the
// toolkit's pixels wherever it goes: at odd and even places, partly left of
// or above the image, under a clip cutting through it, in a colour seen
// through; texts whose glyphs overlap, and texts with glyphs in colour or
// missing from every font, which are drawn glyph by glyph.
TEST_F(GridPaintTest, TextsDrawnAgainKeepTheToolkitsPixelsWhereverTheyGo) {
    const wxFont normal = grid_->GetPaintManager().GetTextFont();
    const wxFont bold = normal.Bold();
    const std::vector<std::string> texts = {"GET", "https://www.example.org/a?b=1&c=2", "AV To ffi fl //wwvvyy",
                                            "200 ", "Größe – 日本語 ✓ 🙂", "\xEE\x80\x80 private"};
    struct Place {
        int x, y;
        wxRect clip;  // empty: none
    };
    const Place places[] = {{5, 6, {}}, {130, 7, {}}, {-9, 5, {}}, {260, -6, {}}, {390, 6, wxRect(400, 0, 23, 11)}};
    const wxColour inks[] = {wxColour(0x20, 0x40, 0xA0), wxColour(0xC0, 0x10, 0x10, 0x80)};
    const wxSize size(kSize.x, 30 * static_cast<int>(texts.size()) * 2);
    const auto drawAll = [&](CellTextCache* cache) {
        return testsupport::RenderToImage(size, 0xFFFFFF, [&](wxDC& dc) {
            dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
            int band = 0;
            for (const auto& [slot, font] : {std::pair{CellTextCache::FontSlot::Text, &normal},
                                             std::pair{CellTextCache::FontSlot::Bold, &bold}}) {
                dc.SetFont(*font);
                for (const std::string& text : texts) {
                    for (const Place& place : places) {
                        for (const wxColour& ink : inks) {
                            const int x = place.x + (&ink == &inks[1] ? 1 : 0), y = band + place.y;
                            std::optional<wxDCClipper> clip;
                            if (!place.clip.IsEmpty()) clip.emplace(dc, place.clip.Intersect(wxRect(0, band, 9999, 30)));
                            if (cache != nullptr) {
                                cache->Draw(dc, slot, *font, text, x, y, ink);
                            } else {
                                dc.SetTextForeground(ink);
                                dc.DrawText(wxString::FromUTF8(text), x, y);
                            }
                        }
                    }
                    band += 30;
                }
            }
        });
    };
    const wxImage reference = drawAll(nullptr);
    ASSERT_FALSE(InkBounds(reference, 0xFFFFFF).IsEmpty());
    CellTextCache cache;
    EXPECT_EQ(DifferingPixels(drawAll(&cache), reference), 0) << "shaped, then masked";
    EXPECT_GE(cache.MaskedTexts(), 6u) << "the masks were not used";
    EXPECT_LT(cache.MaskedTexts(), cache.Size()) << "colour glyphs and missing ones have no mask";
    EXPECT_EQ(DifferingPixels(drawAll(&cache), reference), 0) << "kept masks";
}

// The cache cuts a text where the toolkit cuts it (taken as plain text: an
// ampersand stays, a tab is not widened), at every width from nothing to
// beyond the whole text, in the cells' fonts; asking again gives the same.
TEST_F(GridPaintTest, TheCacheCutsTextsAsTheToolkitDoes) {
    const wxFont normal = grid_->GetPaintManager().GetTextFont();
    const wxFont bold = normal.Bold();
    const std::vector<std::string> texts = {"https://host.example/api?page=2&sort=name&filter=xxxx",
                                            "Größe – 日本語 ✓ and more", "a\tb\tc tabbed", "WWWWWWWW",
                                            "e\xCC\x81te\xCC\x81 combining", "q\xCC\x83q\xCC\x83x\xCC\xA3 marks", "ab"};
    testsupport::RenderToImage(kSize, 0xFFFFFF, [&](wxDC& dc) {
        CellTextCache cache;
        for (const auto& [slot, font] : {std::pair{CellTextCache::FontSlot::Text, &normal},
                                         std::pair{CellTextCache::FontSlot::Bold, &bold}}) {
            dc.SetFont(*font);
            for (const std::string& text : texts) {
                const int whole = dc.GetTextExtent(wxString::FromUTF8(text)).x;
                for (int width = -1; width <= whole + 2; ++width) {
                    SCOPED_TRACE(testing::Message() << text << " at " << width);
                    const std::string toolkit = wxControl::Ellipsize(wxString::FromUTF8(text), dc, wxELLIPSIZE_END,
                                                                     width, wxELLIPSIZE_FLAGS_NONE)
                                                    .utf8_string();
                    ASSERT_EQ(std::string(cache.Ellipsize(dc, slot, *font, text, width)), toolkit);
                    ASSERT_EQ(std::string(cache.Ellipsize(dc, slot, *font, text, width)), toolkit) << "kept";
                }
            }
        }
        // A cut address keeps its ampersands.
        dc.SetFont(normal);
        const std::string address = texts[0];
        const int upToTheLast = dc.GetTextExtent(wxString::FromUTF8(address.substr(0, address.rfind('&') + 3))).x;
        const std::string cut(cache.Ellipsize(dc, CellTextCache::FontSlot::Text, normal, address, upToTheLast + 20));
        EXPECT_EQ(cut.find("?page=2&sort=name&f"), 24u) << cut;
        EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    });
}

// A caption measured while it fitted is cut with an ellipsis once its column
// is narrowed, and drawn whole again once it is widened.
TEST_F(GridPaintTest, ACaptionTheCacheSawWhileItFittedIsCutWhenItsColumnNarrows) {
    ReportModel& model = grid_->GetModel();
    model.SetCellSource(&mixed_);
    AddRows(6);
    ReportPaintManager& manager = grid_->GetPaintManager();
    const COLORREF back = manager.Colors().Back();
    model.GetColumn(0)->SetWidth(60);
    model.GetColumn(1)->SetWidth(60);
    ReportColumn* host = model.GetColumn(2);
    const auto hostCell = [&](const wxImage& image, int row) {
        const ViewRect rect = grid_->GetGeometry().CellRect(grid_->GetGeometry().RowRect(row), 2);
        return std::make_pair(wxRect(rect.x, rect.y, rect.width, rect.height),
                              InkBounds(image.GetSubImage(wxRect(rect.x, rect.y, kSize.x - rect.x, rect.height)), back));
    };
    // Row 3's Host cell: "application/json; charset=utf-8".
    const auto paintAt = [&](int width) {
        host->SetWidth(width);
        grid_->RefreshLayout();
        return Paint();
    };
    const wxImage wide = paintAt(270);
    const auto [wideCell, wideInk] = hostCell(wide, 3);
    ASSERT_FALSE(wideInk.IsEmpty());
    ASSERT_LT(wideInk.GetRight(), wideCell.width - 20) << "the caption does not fit the wide column";
    const wxImage narrow = paintAt(70);
    const auto [narrowCell, narrowInk] = hostCell(narrow, 3);
    ASSERT_FALSE(narrowInk.IsEmpty());
    EXPECT_LT(narrowInk.GetRight(), narrowCell.width) << "drawn past its cell";
    EXPECT_GT(narrowInk.GetRight(), narrowCell.width - 20) << "cut short of the ellipsis";
    manager.SetTextCacheUsed(false);
    EXPECT_EQ(DifferingPixels(Paint(), narrow), 0) << "not the toolkit's ellipsis";
    manager.SetTextCacheUsed(true);
    const wxImage again = paintAt(270);
    EXPECT_EQ(DifferingPixels(again, wide), 0);
    EXPECT_EQ(hostCell(again, 3).second, wideInk);
}

TEST_F(GridPaintTest, APaintPassAsksOnlyForTheRowsOnScreen) {
    for (int total : {10, 1000000}) {
        SCOPED_TRACE(total);
        MakeGrid(nullptr);
        AddRows(total);
        grid_->ScrollToRow(total / 2);
        const int page = grid_->GetGeometry().GetPageRows();
        Paint();
        const size_t onScreen = static_cast<size_t>(std::min(total - grid_->GetTopRow(), page + 1));
        EXPECT_EQ(source_.asked.size(), onScreen);
        for (const ReportRecord* record : source_.asked) {
            const int row = grid_->GetModel().GetRowIndex(record);
            EXPECT_GE(row, grid_->GetTopRow());
            EXPECT_LE(row, grid_->GetTopRow() + page);
        }
        // An update area over two rows asks for those two only.
        const ViewRect second = grid_->GetGeometry().RowRect(grid_->GetTopRow() + 1);
        Paint(wxRect(0, second.y + 2, 50, second.height));
        EXPECT_EQ(source_.asked.size(), 2u);
    }
}

TEST_F(GridPaintTest, HeaderCaptionsFollowTheirAlignmentAndTheSortArrow) {
    const ViewRect header = grid_->GetGeometry().GetHeaderRect();
    const COLORREF back = grid_->GetPaintManager().Colors().Standard().headerBack;
    const COLORREF glyph = grid_->GetPaintManager().Colors().Standard().glyph;
    auto inkIn = [&](const wxImage& image, int left, int width) {
        return InkBounds(image.GetSubImage(wxRect(left + 1, header.y + 1, width - 3, header.height - 3)), back);
    };
    ReportColumn* size = grid_->GetModel().GetColumn(1);  // x 120 to 220

    wxImage image = Paint();
    const wxRect leftInk = inkIn(image, 120, 100);
    ASSERT_FALSE(leftInk.IsEmpty());
    EXPECT_LT(leftInk.x, 20);

    size->SetHeaderAlignment(CellAlignment::Right);
    image = Paint();
    const wxRect rightInk = inkIn(image, 120, 100);
    EXPECT_GT(rightInk.x, leftInk.x + 20);
    EXPECT_GT(rightInk.GetRight(), 80);

    // The arrow at the right end of the sorted column only (left-aligned
    // captions keep that place free of text).
    size->SetHeaderAlignment(CellAlignment::Left);
    const wxRect arrowPlace(195, header.y + 1, 24, header.height - 2);
    const wxRect otherPlace(315, header.y + 1, 20, header.height - 2);  // short of the separator at 339
    EXPECT_TRUE(InkBounds(Paint().GetSubImage(arrowPlace), back).IsEmpty());
    grid_->GetModel().SetSortColumn(1, false);
    image = Paint();
    EXPECT_TRUE(AreaHasColor(image, arrowPlace, glyph));
    EXPECT_TRUE(InkBounds(image.GetSubImage(otherPlace), back).IsEmpty());
    grid_->GetModel().SetSortColumn(2, true);
    image = Paint();
    EXPECT_FALSE(AreaHasColor(image, arrowPlace, glyph));
    EXPECT_TRUE(AreaHasColor(image, otherPlace, glyph));
}

TEST_F(GridPaintTest, CellsGetTheirColourBoldIconBlankAndEllipsis) {
    AddRows(3);
    ReportModel& model = grid_->GetModel();
    model.SetCellStyle(*Row(1), 2, CellStyle{0x0000FF, true});
    wxImage green(12, 12);
    green.SetRGB(wxRect(0, 0, 12, 12), 0, 255, 0);
    grid_->SetRowIcons({wxBitmap(green)});
    source_.icon = 0;
    const wxImage image = Paint();

    const ReportCellPaint* styled = paint_->Find(1, 2);
    ASSERT_NE(styled, nullptr);
    EXPECT_EQ(styled->textColor, 0x0000FFu);
    EXPECT_TRUE(styled->bold);
    const ReportCellPaint* plain = paint_->Find(1, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->textColor, grid_->GetPaintManager().Colors().Text());
    EXPECT_FALSE(plain->bold);

    // The right-aligned column's blank is drawn, not part of the caption.
    const ReportCellPaint* right = paint_->Find(1, 1);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->text, "r1c1 ");
    EXPECT_EQ(model.GetCaption(*Row(1), 1), "r1c1");

    // The icon sits in its cell, the text after it.
    const ViewRect row = grid_->GetGeometry().RowRect(0);
    EXPECT_TRUE(AreaHasColor(image, wxRect(0, row.y, 30, row.height), 0x00FF00));
    EXPECT_FALSE(AreaHasColor(image, wxRect(30, row.y, 370, row.height), 0x00FF00));
    EXPECT_GT(plain->textRect.x, 12);

    // A caption too long for its cell ends in an ellipsis inside the cell.
    source_.long_ = true;
    const COLORREF back = grid_->GetPaintManager().Colors().Back();
    const wxImage longImage = Paint();
    const wxRect ink = InkBounds(longImage.GetSubImage(wxRect(240, row.y, 160, row.height)), back);
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_GT(ink.GetRight(), 80);   // drawn across the Host column (220 to 340)
    EXPECT_LT(ink.GetRight(), 100);  // and not past it
}

TEST_F(GridPaintTest, SelectedRowsInBothThemes) {
    for (ThemeId theme : {ThemeId::Light, ThemeId::Dark}) {
        SCOPED_TRACE(static_cast<int>(theme));
        SetTheme(theme);
        grid_->ApplyTheme();
        if (grid_->GetModel().GetRowCount() == 0) AddRows(3);
        grid_->GetModel().SelectRows({Row(1)});
        const ReportViewPalette& palette = ReportViewPaletteFor(theme);
        const wxImage image = Paint();
        const ViewRect selected = grid_->GetGeometry().RowRect(1);
        const ViewRect other = grid_->GetGeometry().RowRect(2);
        // The grid has no focus here, so the selection is drawn unfocused.
        EXPECT_EQ(PixelAt(image, 390, selected.y + 1), palette.selectedRow);
        EXPECT_EQ(PixelAt(image, 390, other.y + 1), palette.windowBack);
        EXPECT_EQ(paint_->Find(1, 0)->textColor, palette.selectedRowText);
    }
}

TEST_F(GridPaintTest, PinnedRowsStayWhileTheRowsScroll) {
    ReportModel& model = grid_->GetModel();
    model.AddPinnedRecord(reinterpret_cast<void*>(-1), RecordPin::Header);
    model.AddPinnedRecord(reinterpret_cast<void*>(-2), RecordPin::Footer);
    model.SetFooterRowsShown(true);
    AddRows(200);
    Paint();
    const wxRect headerAt = paint_->Find(-1, 0)->rect;
    const wxRect footerAt = paint_->Find(-2, 0)->rect;
    EXPECT_EQ(headerAt.y, grid_->GetGeometry().GetHeaderRect().Bottom());
    EXPECT_EQ(footerAt.GetBottom() + 1, grid_->GetGeometry().GetClientHeight());
    const wxRect firstRow = paint_->Find(0, 0)->rect;
    EXPECT_EQ(firstRow.y, headerAt.GetBottom() + 1);

    grid_->ScrollToRow(50);
    Paint();
    EXPECT_EQ(paint_->Find(-1, 0)->rect, headerAt);
    EXPECT_EQ(paint_->Find(-2, 0)->rect, footerAt);
    EXPECT_EQ(paint_->Find(0, 0), nullptr);
    EXPECT_EQ(paint_->Find(50, 0)->rect, firstRow);
}

TEST_F(GridPaintTest, EmptyTextWhileNoRowExists) {
    const COLORREF back = grid_->GetPaintManager().Colors().Back();
    grid_->SetEmptyText("No sessions");
    EXPECT_FALSE(InkBounds(Paint().GetSubImage(RowsRect()), back).IsEmpty());
    AddRows(1);
    grid_->GetModel().RemoveRecord(Row(0));
    grid_->Populate();
    EXPECT_FALSE(InkBounds(Paint().GetSubImage(RowsRect()), back).IsEmpty());
    AddRows(1);
    const wxImage withRow = Paint();
    const ViewRect row = grid_->GetGeometry().RowRect(0);
    wxRect below = RowsRect();
    below.y = row.Bottom();
    below.height -= row.height;
    EXPECT_TRUE(InkBounds(withRow.GetSubImage(below), back).IsEmpty());
}

TEST_F(GridPaintTest, IndentAndGlyphComeFromThePaintManager) {
    ReportModel& model = grid_->GetModel();
    model.SetTreeColumn(0);
    ReportRecord* parent = model.AddRecord(reinterpret_cast<void*>(0));
    ReportRecord* child = model.AddRecord(reinterpret_cast<void*>(1), parent);
    model.AddRecord(reinterpret_cast<void*>(2), child);
    grid_->Populate();
    model.SetExpanded(parent, true);
    grid_->Populate();
    Paint();
    // Both parents get a glyph, one indent (25) apart; their text follows it.
    ASSERT_EQ(paint_->glyphs.size(), 2u);
    EXPECT_TRUE(paint_->glyphs[0].second);
    EXPECT_FALSE(paint_->glyphs[1].second);
    EXPECT_EQ(paint_->glyphs[1].first.x - paint_->glyphs[0].first.x, 25);
    EXPECT_EQ(paint_->Find(1, 0)->textRect.x - paint_->Find(0, 0)->textRect.x, 25);
    // Other columns have no indent.
    EXPECT_EQ(paint_->Find(1, 2)->textRect.x, paint_->Find(0, 2)->textRect.x);
}

}  // namespace
