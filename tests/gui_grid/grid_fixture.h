/*
 * A fixture that puts a CGrid with three columns into the theme fixture's panel. A CountingSource
 * captions every cell and records which records it was asked about, and a RecordingPaintManager
 * keeps each cell and tree glyph it draws before drawing them. MakeGrid wires the source, columns
 * and paint manager. AddRows appends records keyed by running numbers and repopulates. Paint
 * clears what was recorded and renders into an image, so a test sees only that paint's cells,
 * glyphs and asked records. CountingObserver counts layout changes reported to it.
 */
#pragma once
// A CGrid in the theme fixture's panel, with a cell source that counts the
// records it is asked about.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "grid/c_grid.h"
#include "gui_theme/theme_fixture.h"

// Every cell a text "r<key>c<item>"; records are keyed by their number.
class CountingSource : public CellSource {
public:
    CellClass GetCellClass(const ReportRecord&, int) const override { return CellClass::Text; }
    void GetCaption(const ReportRecord& record, int item, std::string& out) const override {
        // asked is mutable because GetCaption is const, and it is a set, so a record asked for
        // several cells counts once.
        asked.insert(&record);
        // With long_ set, every caption is 200 'W's. Otherwise key 3, item 2 gives "r3c2".
        out = long_ ? std::string(200, 'W') : "r" + std::to_string(Key(record)) + "c" + std::to_string(item);
    }
    // Only item 0 gets the configured icon, and every other item answers -1.
    int GetIcon(const ReportRecord& record, int item) const override { return item == 0 ? icon : -1; }
    std::string GetTooltip(const ReportRecord& record, int item) const override { return item == 1 ? tooltip : ""; }
    void GetItemButtons(const ReportRecord&, int item, std::vector<ItemButton>& out) const override {
        out.clear();
        // out is cleared first, so only the chosen column gets the single button with id 1001 and
        // caption "3 msg".
        if (item == buttonItem) out.push_back({.id = 1001, .caption = "3 msg", .enabled = buttonEnabled});
    }
    // The key is the void* the record was added with, which AddRows fills with plain numbers.
    static intptr_t Key(const ReportRecord& record) { return reinterpret_cast<intptr_t>(record.GetKey()); }

    mutable std::set<const ReportRecord*> asked;
    bool long_ = false;
    int icon = -1;
    std::string tooltip;   // of every cell of item 1
    int buttonItem = -1;   // the column whose cells have a button 1001
    bool buttonEnabled = true;
};

// Records what the view hands the paint manager.
class RecordingPaintManager : public ReportPaintManager {
public:
    using ReportPaintManager::ReportPaintManager;
    void DrawCell(wxDC& dc, const ReportCellPaint& cell) override {
        cells.push_back(cell);
        ReportPaintManager::DrawCell(dc, cell);
    }
    void DrawTreeGlyph(wxDC& dc, const wxRect& rect, bool expanded) override {
        glyphs.push_back({rect, expanded});
        ReportPaintManager::DrawTreeGlyph(dc, rect, expanded);
    }
    // A fixed indent of 25, independent of the theme, so glyph and cell positions can be checked
    // against known numbers.
    int GetTreeIndent() const override { return 25; }
    // Returns the first recorded cell with that key and item, or null if the last paint did not
    // draw it.
    const ReportCellPaint* Find(intptr_t key, int item) const {
        for (const auto& cell : cells) {
            if (CountingSource::Key(*cell.record) == key && cell.item == item) return &cell;
        }
        return nullptr;
    }

    std::vector<ReportCellPaint> cells;
    std::vector<std::pair<wxRect, bool>> glyphs;
};

class CountingObserver : public LayoutObserver {
public:
    void OnLayoutChanged() override { ++calls; }
    int calls = 0;
};

class GridFixture : public ThemeFixture {
protected:
    inline static const wxSize kSize{400, 300};

    void SetUp() override {
        ThemeFixture::SetUp();
        MakeGrid(nullptr);
    }

    // A new grid (the old one destroyed) with `owner` for its commands.
    void MakeGrid(wxEvtHandler* owner) {
        // The old grid is destroyed before a new one takes the same id 4321 in the same panel.
        if (grid_) grid_->Destroy();
        grid_ = new CGrid(&observer_);
        ASSERT_TRUE(grid_->Create(panel_, 4321, owner, wxPoint(0, 0), kSize));
        ReportModel& model = grid_->GetModel();
        model.SetCellSource(&source_);
        model.AddColumn(0, "Name", 120);
        // Only the Size column is right aligned, which gives tests one cell alignment that differs
        // from the rest.
        model.AddColumn(1, "Size", 100)->SetAlignment(CellAlignment::Right);
        model.AddColumn(2, "Host", 120);
        // The layout is refreshed once the columns exist, so the geometry knows them before any
        // paint.
        grid_->RefreshLayout();
        auto manager = std::make_unique<RecordingPaintManager>(GetTheme());
        paint_ = manager.get();
        // The grid owns the paint manager, and paint_ stays a non-owning pointer for reading the
        // recordings.
        grid_->SetPaintManager(std::move(manager));
    }

    void AddRows(int count) {
        ReportModel& model = grid_->GetModel();
        // Keys continue from the current total, so two calls of AddRows(3) give keys 0 to 5.
        const intptr_t first = static_cast<intptr_t>(model.GetRecordTotal());
        for (intptr_t i = 0; i < count; ++i) model.AddRecord(reinterpret_cast<void*>(first + i));
        grid_->Populate();
    }

    ReportRecord* Row(int index) { return grid_->GetModel().GetRowRecord(index); }

    wxImage Paint(const wxRect& update = wxRect(wxPoint(0, 0), kSize)) {
        source_.asked.clear();
        paint_->cells.clear();
        paint_->glyphs.clear();
        // The image is kSize over a fixed fill colour. The update rectangle defaults to the whole
        // grid but can limit the paint to a region.
        return testsupport::RenderToImage(kSize, 0x00FF00FF, [&](wxDC& dc) { grid_->PaintTo(dc, update); });
    }

    wxRect RowsRect() const {
        // Converts the grid's ViewRect into a wxRect for pixel and rectangle checks.
        const ViewRect r = grid_->GetGeometry().GetRowsRect();
        return {r.x, r.y, r.width, r.height};
    }

    CountingSource source_;
    CountingObserver observer_;
    CGrid* grid_ = nullptr;
    RecordingPaintManager* paint_ = nullptr;
};
