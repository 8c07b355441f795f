#pragma once
// A text cell that shows a short badge text right-aligned after its text (the
// view draws the badge in a smaller, grey font when the cell is wide enough).
// The sessions grids' application cell and the name/value and tree grids use it.
#include <string>
#include <string_view>

#include "widgets/core/report_cells.h"

namespace velmora::ui {

class CXTPReportRecordItemBadgeQel : public CXTPReportRecordItemTextQel {
public:
    using CXTPReportRecordItemTextQel::CXTPReportRecordItemTextQel;

    // Null or empty: no badge.
    virtual void SetBadgeText(std::string_view text) { badge_ = text; }
    void SetBadgeText(const char* text) { SetBadgeText(text ? std::string_view(text) : std::string_view()); }
    virtual const std::string& GetBadgeText() const { return badge_; }

private:
    std::string badge_;
};

}  // namespace velmora::ui
